#include "platform/controls/form.h"

#include "platform/base/errors.h"
#include "platform/base/reader.h"
#include "platform/controls/dialogkeycontrol.h"
#include "platform/controls/programhost.h"
#include "platform/controls/showexception.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTreeView>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

namespace {
// The windows keepAboveMainForm made transient for the main form.
QList<QPointer<QWidget>>& stayOnTopWindows()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

// The program's main form, or nullptr.
TCustomForm* mainForm()
{
    const TProgramHost* program = TProgramHost::current();
    return program ? program->MainForm() : nullptr;
}
} // namespace

// The top-level widget of a form: a close request from the window system goes through the
// form's Close, which decides whether the window hides, minimizes or goes away.
class FormWindow : public QWidget
{
public:
    TCustomForm* form = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        bool accept = false;
        if (form)
            form->widgetCloseRequested(accept);
        event->setAccepted(accept);
    }
};

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner, new FormWindow)
{
    static_cast<FormWindow*>(widget())->form = this;
    initVisible(false);
    SetParentFont(false);
    SetControlStyle(ControlStyle() | csAcceptsControls);
    SetBounds(0, 0, 320, 240);
}

TCustomForm::~TCustomForm()
{
    if (m_modalLoop)
        m_modalLoop->quit();
    fire(m_onDestroy);
    leaveMdiArea();
}

namespace {
// While it exists, drops the paint requests queued for a widget and the widgets inside it.
class AreaPaintFilter : public QObject
{
public:
    explicit AreaPaintFilter(QWidget* area) : m_area(area) { qApp->installEventFilter(this); }
    ~AreaPaintFilter() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::UpdateLater || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        return widget == m_area || m_area->isAncestorOf(widget);
    }

private:
    QWidget* m_area;
};

// Reads a stream into a form. Each control shown on a visible form costs Qt a look at every widget
// of the window (for the one under the mouse), and each one painted alone a look at every sibling
// above it: reading thousands of controls onto the shown form grew with their square. Shown
// together with their hidden area, they cost that once, and the area is painted once for all.
// A top-level form is not hidden: the window system would see it go and come back.
void readIntoForm(TComponent* root, const std::function<void()>& read)
{
    auto* form = qobject_cast<TCustomForm*>(root);
    if (!form) {
        read();
        return;
    }
    const QPointer<QWidget> area = form->widget();
    if (!area || area->isWindow() || !area->isVisible()) {
        read();
        return;
    }
    // Hiding the area takes the focus out of it; it comes back when the widget is still there.
    QWidget* focused = QApplication::focusWidget();
    const QPointer<QWidget> focus = focused && area->isAncestorOf(focused) ? focused : nullptr;
    area->hide();
    const auto restore = [area, focus] {
        if (!area)
            return;
        area->show();
        // Every control shown asked for a paint of its own; those of the area are dropped (Qt
        // would list each one apart, those out of sight too) and the area is painted whole.
        {
            AreaPaintFilter filter(area);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
        }
        area->update();
        if (focus && focus->isVisible())
            focus->setFocus(Qt::OtherFocusReason);
    };
    try {
        read();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

const bool kReadIntoFormInstalled = [] {
    TReader::SetRootReadWrapper(readIntoForm);
    return true;
}();
}

void TCustomForm::leaveMdiArea()
{
    if (!m_subWindow)
        return;
    const QPointer<QMdiArea> area = m_subWindow->mdiArea();
    const bool wasMaximized = m_subWindow->isVisible() && m_subWindow->isMaximized();
    m_subWindow->setWidget(nullptr);
    delete m_subWindow.data();
    // The area keeps one child maximized at a time and restored the one behind when this one was
    // maximized, to the normal size it never had. A maximized frame stays so: the child that
    // comes to the front is shown maximized again, unless the user minimized it.
    if (!area || !wasMaximized)
        return;
    const QList<QMdiSubWindow*> windows = area->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if ((*it)->isVisible()) {
            if (!(*it)->isMinimized())
                (*it)->showMaximized();
            break;
        }
}

void TCustomForm::DoCreate()
{
    fire(m_onCreate);
}

QWidget* TCustomForm::frameWidget() const
{
    return m_subWindow ? static_cast<QWidget*>(m_subWindow.data()) : widget();
}

void TCustomForm::SetFormStyle(TFormStyle style)
{
    if (m_formStyle == style)
        return;
    const bool wasVisible = Visible();
    m_formStyle = style;
    if (style == fsMDIForm && !m_mdiArea) {
        m_mdiArea = new QMdiArea(widget());
        m_mdiArea->setBackground(QBrush(QColor(0x80, 0x80, 0x80)));
        m_mdiArea->show();
        AlignControls();
    } else if (style != fsMDIForm && m_mdiArea) {
        delete m_mdiArea.data();
    }
    if (style != fsMDIChild && m_subWindow) {
        leaveMdiArea();
        widget()->setParent(nullptr);
    }
    applyWindowFlags();
    if (wasVisible)
        applyVisible(true);
}

void TCustomForm::embed()
{
    if (m_formStyle != fsMDIChild || m_subWindow)
        return;
    TCustomForm* main = mainForm();
    if (!main || main == this || !main->mdiArea())
        return; // without an MDI frame an MDI child is an ordinary window
    m_subWindow = main->mdiArea()->addSubWindow(widget());
    m_subWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    m_subWindow->installEventFilter(this);
    m_subWindow->setWindowTitle(Caption());
}

void TCustomForm::applyWindowFlags()
{
    if (m_subWindow)
        return;
    Qt::WindowFlags flags = Qt::Window;
    switch (m_borderStyle) {
    case bsNone:
        flags |= Qt::FramelessWindowHint;
        break;
    case bsDialog:
        flags = Qt::Dialog;
        break;
    case bsToolWindow:
    case bsSizeToolWin:
        flags = Qt::Tool;
        break;
    default:
        break;
    }
    // Staying on top means above the program's main window, not above everything: an ordinary
    // window becomes a tool window transient for the main form (keepAboveMainForm), so a modal
    // window opened later (a save dialog, a message box) still comes above it instead of being
    // hidden under it.
    if (m_formStyle == fsStayOnTop && (flags & Qt::WindowType_Mask) == Qt::Window)
        flags = (flags & ~Qt::WindowFlags(Qt::WindowType_Mask)) | Qt::Tool;
    // Caption buttons other than the usual three are asked of the window manager one by one;
    // the usual set is left to it, as every other window of the desktop gets it.
    const TBorderIcons usual(biSystemMenu | biMinimize | biMaximize);
    if (m_borderIcons != usual && m_borderStyle != bsNone && m_borderStyle != bsDialog) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (m_borderIcons & biSystemMenu)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (m_borderIcons & biMinimize)
            flags |= Qt::WindowMinimizeButtonHint;
        if (m_borderIcons & biMaximize)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    const bool visible = widget()->isVisible();
    widget()->setWindowFlags(flags);
    if (visible)
        widget()->show();
}

void TCustomForm::applyVisibility()
{
    if (Visible() && m_pendingControls)
        std::exchange(m_pendingControls, {})();
    applyVisible(Visible());
}

void TCustomForm::applyVisible(bool visible)
{
    QWidget* w = widget();
    if (!w)
        return;
    if (Parent()) { // a form placed inside another control behaves as a child control
        TWinControl::applyVisibility();
        return;
    }
    const bool wasShown = frameWidget()->isVisible();
    if (visible) {
        embed();
        if (!m_shownOnce && !m_subWindow
            && (m_position == poScreenCenter || m_position == poDesktopCenter || m_position == poMainFormCenter)) {
            if (QScreen* screen = QGuiApplication::primaryScreen()) {
                const QRect avail = screen->availableGeometry();
                SetBounds(avail.center().x() - Width() / 2, avail.center().y() - Height() / 2, Width(), Height());
            }
        }
        m_shownOnce = true;
        if (m_formStyle == fsStayOnTop && !m_subWindow)
            keepAboveMainForm();
        applyWindowState();
        // A window manager reads a window's transient parent when it maps the window, and one
        // mapped before its parent is not kept above it: a stay-on-top window shown before the
        // main window is mapped once more now.
        if (mainForm() == this && !wasShown)
            for (const QPointer<QWidget>& above : stayOnTopWindows())
                if (above && above->isVisible()) {
                    above->hide();
                    above->show();
                }
        if (!wasShown) {
            DoShow();
            layOutItemViews();
        }
    } else {
        frameWidget()->hide();
        if (wasShown)
            DoHide();
    }
}

void TCustomForm::layOutItemViews()
{
    // A list or tree filled by the show handler lays out its rows when it is first painted, and
    // only then decides on its scroll bars and stretches its last column: the window would be
    // painted again at once. Done now, the first paint shows the rows as they stay.
    for (QAbstractItemView* view : frameWidget()->findChildren<QAbstractItemView*>()) {
        if (!view->isVisible() || !view->updatesEnabled())
            continue;
        view->doItemsLayout();
        // The scroll bars' show or hide, queued by the new ranges.
        QCoreApplication::sendPostedEvents(view, QEvent::MetaCall);
        if (auto* tree = qobject_cast<QTreeView*>(view))
            QMetaObject::invokeMethod(tree->header(), "resizeSections");
        else if (auto* table = qobject_cast<QTableView*>(view))
            QMetaObject::invokeMethod(table->horizontalHeader(), "resizeSections");
    }
}

void TCustomForm::keepAboveMainForm()
{
    TCustomForm* main = mainForm();
    if (!main || main == this || !main->widget() || !widget())
        return;
    // A window transient for the main window stays above it, and below the modal windows the
    // program opens later.
    QWidget* top = main->widget()->window();
    top->winId();
    widget()->winId();
    if (QWindow* own = widget()->windowHandle(); own && top->windowHandle() && own != top->windowHandle()) {
        own->setTransientParent(top->windowHandle());
        QList<QPointer<QWidget>>& windows = stayOnTopWindows();
        windows.removeAll(nullptr);
        if (!windows.contains(widget()))
            windows.append(widget());
    }
}

void TCustomForm::applyWindowState()
{
    QWidget* frame = frameWidget();
    switch (m_windowState) {
    case wsMaximized:
        frame->showMaximized();
        break;
    case wsMinimized:
        frame->showMinimized();
        break;
    default:
        frame->showNormal();
        break;
    }
    if (m_subWindow)
        widget()->show();
}

TCustomForm::TWindowState TCustomForm::WindowState() const
{
    return m_windowState;
}

void TCustomForm::SetWindowState(TWindowState state)
{
    m_windowState = state;
    if (Visible() && frameWidget()->isVisible())
        applyWindowState();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle style)
{
    m_borderStyle = style;
    applyWindowFlags();
}

void TCustomForm::SetBorderIcons(TBorderIcons icons)
{
    m_borderIcons = icons;
    applyWindowFlags();
}

void TCustomForm::SetActiveControl(TWinControl* control)
{
    m_activeControl = control;
    if (control && frameWidget()->isVisible() && !isLoading())
        control->SetFocus();
}

void TCustomForm::SetModalResult(int result)
{
    m_modalResult = result;
    if (m_modalLoop && result != ModalResults::mrNone)
        m_modalLoop->quit();
}

void TCustomForm::Show()
{
    SetVisible(true);
    BringToFront();
}

void TCustomForm::Hide()
{
    SetVisible(false);
}

int TCustomForm::ShowModal()
{
    if (TProgramHost* program = TProgramHost::current())
        program->modalWindowOpening();
    if (const std::function<int(TCustomForm&)> answer = userServices().runModal)
        return answer(*this);
    return runModalLoop();
}

int TCustomForm::runModalLoop()
{
    if (Visible() || m_modalLoop)
        throw EInvalidOperation(QStringLiteral("Cannot make a visible window modal"));
    QPointer<TCustomForm> self(this);
    // A window manager can hand the focus back to the window below while the modal one is still
    // going away, when the toolkit still counts that window as blocked: it then has no active
    // window at all, and keys and accelerators reach nothing although the window has the focus.
    // The window that was active before the modal show is made the active one again then.
    struct ActiveWindowBack {
        QPointer<QWidget> previous = QApplication::activeWindow();
        ~ActiveWindowBack()
        {
            if (previous && previous->isVisible() && !QApplication::activeWindow()) {
                QT_WARNING_PUSH
                QT_WARNING_DISABLE_DEPRECATED
                QApplication::setActiveWindow(previous);
                QT_WARNING_POP
            }
        }
    } activeWindowBack;
    m_modalResult = ModalResults::mrNone;
    widget()->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    m_modalLoop = &loop;
    Show();
    for (;;) {
        if (m_modalResult == ModalResults::mrNone)
            loop.exec();
        if (!self)
            return ModalResults::mrCancel;
        if (!CloseQuery()) {
            m_modalResult = ModalResults::mrNone;
            continue;
        }
        TCloseAction action = caHide;
        DoClose(action);
        if (!self)
            return ModalResults::mrCancel;
        if (action == caNone) {
            m_modalResult = ModalResults::mrNone;
            continue;
        }
        break;
    }
    m_modalLoop = nullptr;
    const int result = m_modalResult;
    Hide();
    widget()->setWindowModality(Qt::NonModal);
    return result;
}

bool TCustomForm::CloseQuery()
{
    bool canClose = true;
    fire(m_onCloseQuery, byRef(canClose));
    return canClose;
}

void TCustomForm::Close()
{
    if (m_modalLoop) {
        SetModalResult(ModalResults::mrCancel);
        return;
    }
    if (m_closing || !CloseQuery())
        return;
    QPointer<TCustomForm> self(this);
    TCloseAction action =
        m_formStyle == fsMDIChild ? (m_borderIcons.testFlag(biMinimize) ? caMinimize : caNone) : caHide;
    m_closing = true;
    try {
        DoClose(action);
    } catch (...) {
        // A failing close handler leaves the form as it was, able to close later.
        if (self)
            m_closing = false;
        throw;
    }
    if (!self)
        return;
    m_closing = false;
    if (action != caNone && mainForm() == this) {
        TProgramHost::current()->Terminate();
        return;
    }
    switch (action) {
    case caHide:
        Hide();
        break;
    case caMinimize:
        SetWindowState(wsMinimized);
        break;
    case caFree:
        Release();
        break;
    case caNone:
        break;
    }
}

void TCustomForm::widgetCloseRequested(bool& accept)
{
    accept = false;
    runGuarded([this] { Close(); });
}

void TCustomForm::Release()
{
    deleteLater();
}

void TCustomForm::BringToFront()
{
    if (m_subWindow && m_subWindow->mdiArea())
        m_subWindow->mdiArea()->setActiveSubWindow(m_subWindow);
    else if (!Parent() && widget()->isVisible()) {
        widget()->raise();
        widget()->activateWindow();
    } else {
        TWinControl::BringToFront();
    }
}

bool TCustomForm::Active() const
{
    if (m_subWindow && m_subWindow->mdiArea())
        return m_subWindow->mdiArea()->activeSubWindow() == m_subWindow;
    return widget()->isActiveWindow();
}

void TCustomForm::DoShow()
{
    fire(m_onShow);
}

void TCustomForm::DoHide()
{
    fire(m_onHide);
}

void TCustomForm::DoClose(TCloseAction& action)
{
    fire(m_onClose, byRef(action));
}

// ---- Scrolling ------------------------------------------------------------------------------

namespace {
// Pixels one step of a scroll bar moves (the mouse wheel moves three steps a notch).
constexpr int kScrollStep = 20;
}

void TCustomForm::enableScrolling()
{
    if (m_scrollArea || m_mdiArea)
        return;
    auto* area = new QScrollArea(widget());
    area->setObjectName(QStringLiteral("FormScrollArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidgetResizable(false);
    area->verticalScrollBar()->setSingleStep(kScrollStep);
    area->horizontalScrollBar()->setSingleStep(kScrollStep);
    // The form's colour shows through: the area paints nothing of its own.
    area->viewport()->setAutoFillBackground(false);
    auto* client = new QWidget;
    client->setObjectName(QStringLiteral("FormClient"));
    client->setAutoFillBackground(false);
    area->setWidget(client);
    auto* layout = new QVBoxLayout(widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
    // The viewport takes its size after the form's (and again when a bar comes or goes).
    area->viewport()->installEventFilter(this);
    m_scrollArea = area;
    m_scrolledClient = client;
    // Controls placed before move into the scrolled area, where they keep their places.
    for (TControl* c : controls()) {
        if (QWidget* w = c->widget()) {
            const bool shown = !w->isHidden();
            insertChildWidget(c);
            w->setVisible(shown);
        }
    }
    SetAutoScroll(m_autoScroll);
    updateScrollRange();
}

bool TCustomForm::isScrolling() const
{
    return !m_scrollArea.isNull();
}

QScrollArea* TCustomForm::scrollArea() const
{
    return m_scrollArea;
}

void TCustomForm::SetAutoScroll(bool on)
{
    m_autoScroll = on;
    if (!m_scrollArea)
        return;
    const auto policy = on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    m_scrollArea->setHorizontalScrollBarPolicy(policy);
    m_scrollArea->setVerticalScrollBarPolicy(policy);
    scheduleScrollRange();
}

QWidget* TCustomForm::clientWidget() const
{
    return m_scrolledClient ? m_scrolledClient.data() : widget();
}

qint32 TCustomForm::ClientWidth() const
{
    return m_scrollArea ? m_scrollArea->viewport()->width() : Width();
}

qint32 TCustomForm::ClientHeight() const
{
    return m_scrollArea ? m_scrollArea->viewport()->height() : Height();
}

QPoint TCustomForm::ClientToScreen(const QPoint& p) const
{
    return m_scrolledClient ? m_scrolledClient->mapToGlobal(p) : TWinControl::ClientToScreen(p);
}

QPoint TCustomForm::ScreenToClient(const QPoint& p) const
{
    return m_scrolledClient ? m_scrolledClient->mapFromGlobal(p) : TWinControl::ScreenToClient(p);
}

QPoint TCustomForm::scrollPosition() const
{
    if (!m_scrollArea)
        return QPoint();
    return QPoint(m_scrollArea->horizontalScrollBar()->value(), m_scrollArea->verticalScrollBar()->value());
}

void TCustomForm::setScrollPosition(const QPoint& position)
{
    if (!m_scrollArea)
        return;
    updateScrollRange();
    m_scrollArea->horizontalScrollBar()->setValue(position.x());
    m_scrollArea->verticalScrollBar()->setValue(position.y());
}

void TCustomForm::insertChildWidget(TControl* child)
{
    TWinControl::insertChildWidget(child);
    scheduleScrollRange();
}

void TCustomForm::removeChildWidget(TControl* child)
{
    TWinControl::removeChildWidget(child);
    scheduleScrollRange();
}

void TCustomForm::childPlacementChanged(TControl*)
{
    scheduleScrollRange();
}

void TCustomForm::scheduleScrollRange()
{
    if (!m_scrollArea || m_scrollRangePending)
        return;
    m_scrollRangePending = true;
    QTimer::singleShot(0, this, [this] { updateScrollRange(); });
}

void TCustomForm::updateScrollRange()
{
    m_scrollRangePending = false;
    if (!m_scrollArea || !m_scrolledClient)
        return;
    // The area is at least the window's client area; with AutoScroll it reaches to the right and
    // bottom edges of the furthest control shown (aligned controls fill the window instead).
    QRect extent(QPoint(0, 0), m_scrollArea->viewport()->size());
    if (m_autoScroll) {
        for (TControl* c : controls()) {
            if (c->Visible() && c->Align() == alNone)
                extent |= QRect(0, 0, c->Left() + c->Width(), c->Top() + c->Height());
        }
    }
    if (m_scrolledClient->size() != extent.size())
        m_scrolledClient->resize(extent.size());
}

void TCustomForm::captionChanged()
{
    TWinControl::captionChanged();
    widget()->setWindowTitle(Caption());
    if (m_subWindow)
        m_subWindow->setWindowTitle(Caption());
}

void TCustomForm::SetBounds(qint32 left, qint32 top, qint32 width, qint32 height)
{
    // Resizing the widget inside a maximized sub-window would leave it at the stream's size in a
    // corner of the frame, with no resize to follow until the frame itself changes size.
    if (m_subWindow && m_subWindow->isMaximized() && widget()->isVisible())
        return;
    TWinControl::SetBounds(left, top, width, height);
}

void TCustomForm::boundsChanged()
{
    TWinControl::boundsChanged();
    if (!isLoading())
        fire(m_onResize);
}

void TCustomForm::AlignControls()
{
    TWinControl::AlignControls();
    if (!m_mdiArea)
        return;
    // The MDI client takes what the aligned panels leave.
    QRect area(0, 0, ClientWidth(), ClientHeight());
    for (TControl* c : controls()) {
        if (!c->Visible())
            continue;
        switch (c->Align()) {
        case alTop:
            area.setTop(std::max(area.top(), c->Top() + c->Height()));
            break;
        case alBottom:
            area.setBottom(std::min(area.bottom(), c->Top() - 1));
            break;
        case alLeft:
            area.setLeft(std::max(area.left(), c->Left() + c->Width()));
            break;
        case alRight:
            area.setRight(std::min(area.right(), c->Left() - 1));
            break;
        default:
            break;
        }
    }
    m_mdiArea->setGeometry(area);
}

void TCustomForm::Loaded()
{
    TWinControl::Loaded();
    AlignControls();
}

void TCustomForm::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const
{
    // Controls by parent first, then the components that have no parent (datasets, dialogs).
    TWinControl::GetChildren(proc, root);
    if (root != this)
        return;
    for (TComponent* c : components()) {
        if (!c->HasParent())
            proc(c);
    }
}

namespace {

// The control that answers Esc (or Enter) on `parent`'s form: the first shown, enabled one marked
// Cancel (or Default), looking into panels and pages but not into another form.
TControl* dialogKeyControlIn(const TWinControl& parent, bool (TDialogKeyControl::*marked)() const)
{
    for (TControl* control : parent.controls()) {
        if (!control->Visible() || !control->Enabled() || qobject_cast<TCustomForm*>(control))
            continue;
        if (auto* key = dynamic_cast<const TDialogKeyControl*>(control); key && (key->*marked)())
            return control;
        if (auto* inner = qobject_cast<TWinControl*>(control))
            if (TControl* found = dialogKeyControlIn(*inner, marked))
                return found;
    }
    return nullptr;
}

// The control that answers Enter: a focused button itself, else the form's default button.
TControl* enterControlIn(const TWinControl& form, QObject* receiver)
{
    for (auto* w = qobject_cast<QWidget*>(receiver); w && w != form.widget(); w = w->parentWidget()) {
        TControl* focused = TControl::controlOf(w);
        if (focused && dynamic_cast<const TDialogKeyControl*>(focused))
            return focused->Visible() && focused->Enabled() ? focused : nullptr;
    }
    return dialogKeyControlIn(form, &TDialogKeyControl::Default);
}

} // namespace

bool TCustomForm::widgetEvent(QEvent* event)
{
    // Esc that no control took (an edit leaves it) presses the form's Cancel button, so a dialog
    // is given up from the keyboard wherever its focus is; Enter that no control took presses the
    // focused button, or else the form's default button, so a dialog is confirmed from its edits.
    if (event->type() == QEvent::KeyPress && !isDesigning()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            TControl* pressed = nullptr;
            if (key->key() == Qt::Key_Escape)
                pressed = dialogKeyControlIn(*this, &TDialogKeyControl::Cancel);
            else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                pressed = enterControlIn(*this, widget()->focusWidget());
            if (pressed) {
                runGuarded([pressed] { pressed->Click(); });
                return true;
            }
        }
    }
    // An MDI frame is not the active form while the window system activates it: the active form is
    // the MDI child inside it (the report under design), so the frame's own activation events stay
    // quiet, as the classic forms keep them.
    if (m_formStyle != fsMDIForm) {
        switch (event->type()) {
        case QEvent::WindowActivate:
            fire(m_onActivate);
            break;
        case QEvent::WindowDeactivate:
            fire(m_onDeactivate);
            break;
        default:
            break;
        }
    }
    return TWinControl::widgetEvent(event);
}

bool TCustomForm::eventFilter(QObject* watched, QEvent* event)
{
    if (m_scrollArea && watched == m_scrollArea->viewport() && event->type() == QEvent::Resize) {
        updateScrollRange();
        return false;
    }
    if (m_subWindow && watched == m_subWindow) {
        if (event->type() == QEvent::Close) {
            event->ignore();
            runGuarded([this] { Close(); });
            return true;
        }
        if (event->type() == QEvent::WindowStateChange) {
            const Qt::WindowStates s = m_subWindow->windowState();
            m_windowState = s.testFlag(Qt::WindowMaximized)   ? wsMaximized
                            : s.testFlag(Qt::WindowMinimized) ? wsMinimized
                                                              : wsNormal;
        }
        return false;
    }
    return TWinControl::eventFilter(watched, event);
}

TForm::TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
