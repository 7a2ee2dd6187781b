#include "platform/controls/control.h"

#include "platform/base/errors.h"
#include "platform/controls/showexception.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>

#include <algorithm>
#include <utility>

namespace Input {
TShiftState shiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState s;
    s.setFlag(ssShift, modifiers.testFlag(Qt::ShiftModifier));
    s.setFlag(ssAlt, modifiers.testFlag(Qt::AltModifier));
    s.setFlag(ssCtrl, modifiers.testFlag(Qt::ControlModifier));
    s.setFlag(ssLeft, buttons.testFlag(Qt::LeftButton));
    s.setFlag(ssRight, buttons.testFlag(Qt::RightButton));
    s.setFlag(ssMiddle, buttons.testFlag(Qt::MiddleButton));
    return s;
}

quint16 virtualKeyOf(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return quint16(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return quint16(0x70 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Tab:
        return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Shift:
        return 0x10;
    case Qt::Key_Control:
        return 0x11;
    case Qt::Key_Alt:
        return 0x12;
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_PageUp:
        return 0x21;
    case Qt::Key_PageDown:
        return 0x22;
    case Qt::Key_End:
        return 0x23;
    case Qt::Key_Home:
        return 0x24;
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return 0x28;
    case Qt::Key_Insert:
        return 0x2D;
    case Qt::Key_Delete:
        return 0x2E;
    default:
        return 0;
    }
}
}

TControl::TControl(TComponent* AOwner) : TControl(AOwner, new QWidget) {}

TControl::TControl(TComponent* AOwner, QWidget* widget) : TComponent(AOwner)
{
    m_controlStyle = TControlStyle(csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks);
    m_font = new TFont(this);
    connect(m_font, &TFont::Changed, this, [this] {
        // A font read from a stream leaves ParentFont as the stream states it.
        if (!m_syncingFromWidget && !isLoading())
            m_parentFont = false;
        fontChanged();
    });
    attachWidget(widget);
}

TControl::~TControl()
{
    if (m_parent)
        m_parent->removeControl(this);
    m_parent = nullptr;
    delete m_widget.data();
}

void TControl::attachWidget(QWidget* widget)
{
    m_widget = widget;
    widget->setProperty("tessaryControl", QVariant::fromValue<QObject*>(this));
    widget->installEventFilter(this);
    widget->setAttribute(Qt::WA_DeleteOnClose, false);
    widget->hide();
    m_bounds = QRect(0, 0, 0, 0);
}

TControl* TControl::controlOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant ref = w->property("tessaryControl");
        if (ref.isValid())
            return qobject_cast<TControl*>(ref.value<QObject*>());
    }
    return nullptr;
}

void TControl::SetBounds(qint32 left, qint32 top, qint32 width, qint32 height)
{
    const QRect r(left, top, std::max(0, width), std::max(0, height));
    if (r == m_bounds)
        return;
    m_bounds = r;
    if (m_widget) {
        m_syncingFromWidget = true;
        if (m_widget->isWindow()) {
            m_widget->move(r.topLeft());
            m_widget->resize(r.size());
        } else {
            m_widget->setGeometry(r);
        }
        m_syncingFromWidget = false;
    }
    boundsChanged();
}

void TControl::boundsChanged()
{
    if (!m_parent)
        return;
    if (m_align != alNone)
        m_parent->AlignControls();
    m_parent->childPlacementChanged(this);
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == m_parent)
        return;
    if (parent == this)
        throw EInvalidOperation(QStringLiteral("A control cannot have itself as its parent"));
    for (TWinControl* p = parent; p; p = p->Parent()) {
        if (p == this)
            throw EInvalidOperation(QStringLiteral("A control cannot have one of its children as its parent"));
    }
    if (m_parent)
        m_parent->removeControl(this);
    m_parent = parent;
    if (parent) {
        parent->insertControl(this);
        inheritFromParent();
    } else if (m_widget && !m_widget->isWindow()) {
        m_widget->setParent(nullptr);
    }
    applyVisibility();
    if (parent && m_align != alNone)
        parent->AlignControls();
}

bool TControl::IsPropertyStored(const char* name) const
{
    if (qstrcmp(name, "Color") == 0)
        return !m_parentColor;
    if (qstrcmp(name, "Font") == 0)
        return !m_parentFont;
    return TComponent::IsPropertyStored(name);
}

TComponent* TControl::GetParentComponent() const
{
    return m_parent;
}

void TControl::SetParentComponent(TComponent* parent)
{
    if (auto* wc = qobject_cast<TWinControl*>(parent))
        SetParent(wc);
}

void TControl::SetName(const QString& newName)
{
    const QString oldName = Name();
    const bool changeText = m_controlStyle.testFlag(csSetCaption) && !isLoading() && oldName == m_caption
                            && !(Owner() && Owner()->isLoading());
    TComponent::SetName(newName);
    if (changeText)
        SetCaption(newName);
}

void TControl::SetVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    applyVisibility();
    if (m_parent && m_align != alNone)
        m_parent->AlignControls();
    if (m_parent)
        m_parent->childPlacementChanged(this);
}

void TControl::applyVisibility()
{
    if (!m_widget || m_widget->isWindow())
        return;
    m_widget->setVisible(m_parent && (m_visible || isDesigning()));
}

void TControl::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (m_widget)
        m_widget->setEnabled(enabled || isDesigning());
}

void TControl::SetHint(const QString& hint)
{
    m_hint = hint;
    if (m_widget)
        m_widget->setToolTip(m_showHint ? hint : QString());
}

void TControl::SetShowHint(bool on)
{
    m_showHint = on;
    SetHint(m_hint);
}

void TControl::SetCursor(TCursor cursor)
{
    m_cursor = cursor;
    if (m_widget)
        m_widget->setCursor(cursor.toQt());
}

void TControl::SetAlign(TAlign align)
{
    if (m_align == align)
        return;
    m_align = align;
    if (m_parent)
        m_parent->AlignControls();
}

void TControl::SetCaption(const QString& caption)
{
    if (m_caption == caption)
        return;
    m_caption = caption;
    captionChanged();
}

void TControl::captionChanged()
{
    if (m_widget && m_widget->isWindow())
        m_widget->setWindowTitle(m_caption);
}

void TControl::SetColor(TColor color)
{
    // A colour read from a stream leaves ParentColor as the stream states it.
    if (!isLoading())
        m_parentColor = false;
    if (m_color == color)
        return;
    m_color = color;
    colorChanged();
}

void TControl::SetParentColor(bool on)
{
    m_parentColor = on;
    if (on)
        inheritFromParent();
}

void TControl::colorChanged()
{
    if (!m_widget)
        return;
    QPalette pal = m_widget->palette();
    const QColor c = m_color.toQColor();
    if (c.isValid() && c.alpha() > 0) {
        pal.setColor(QPalette::Window, c);
        pal.setColor(QPalette::Base, c);
        pal.setColor(QPalette::Button, c);
        m_widget->setAutoFillBackground(true);
    } else {
        m_widget->setAutoFillBackground(false);
    }
    m_widget->setPalette(pal);
    if (auto* wc = qobject_cast<TWinControl*>(this))
        wc->parentFontOrColorChanged();
}

void TControl::SetFont(TFont* font)
{
    if (font && font != m_font)
        m_font->Assign(font);
}

void TControl::SetParentFont(bool on)
{
    m_parentFont = on;
    if (on)
        inheritFromParent();
}

void TControl::fontChanged()
{
    if (!m_widget)
        return;
    m_widget->setFont(m_font->toQFont());
    QPalette pal = m_widget->palette();
    const QColor c = m_font->Color().toQColor();
    if (c.isValid()) {
        pal.setColor(QPalette::WindowText, c);
        pal.setColor(QPalette::Text, c);
        pal.setColor(QPalette::ButtonText, c);
    }
    m_widget->setPalette(pal);
    if (auto* wc = qobject_cast<TWinControl*>(this))
        wc->parentFontOrColorChanged();
}

void TControl::inheritFromParent()
{
    if (!m_parent)
        return;
    if (m_parentFont) {
        m_syncingFromWidget = true;
        m_font->Assign(m_parent->Font());
        m_syncingFromWidget = false;
    }
    if (m_parentColor && m_color != m_parent->Color()) {
        m_color = m_parent->Color();
        colorChanged();
        m_parentColor = true;
    }
}

void TControl::parentFontOrColorChanged() {}

void TControl::BringToFront()
{
    if (m_parent) {
        QList<TControl*>& list = isWindowed() ? m_parent->m_windowedChildren : m_parent->m_graphicChildren;
        list.removeOne(this);
        list.append(this);
        m_parent->restack();
    } else if (m_widget) {
        m_widget->raise();
    }
}

void TControl::SendToBack()
{
    if (m_parent) {
        QList<TControl*>& list = isWindowed() ? m_parent->m_windowedChildren : m_parent->m_graphicChildren;
        list.removeOne(this);
        list.prepend(this);
        m_parent->restack();
    } else if (m_widget) {
        m_widget->lower();
    }
}

void TControl::Repaint()
{
    if (m_widget)
        m_widget->update();
}

QPoint TControl::ClientToScreen(const QPoint& p) const
{
    return m_widget ? m_widget->mapToGlobal(p) : p;
}

QPoint TControl::ScreenToClient(const QPoint& p) const
{
    return m_widget ? m_widget->mapFromGlobal(p) : p;
}

void TControl::Click()
{
    fire(m_onClick);
}

void TControl::DblClick()
{
    fire(m_onDblClick);
}

bool TControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_widget)
        return TComponent::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        if (!m_syncingFromWidget) {
            const QRect g = m_widget->isWindow() ? QRect(m_widget->pos(), m_widget->size()) : m_widget->geometry();
            if (g != m_bounds) {
                m_bounds = g;
                // A resize by the window system runs OnResize from the event loop.
                runGuarded([this] { boundsChanged(); });
            }
        }
        return false;
    default: {
        // Handlers run from here are called by the event loop: their errors end in the error box.
        bool consumed = false;
        runGuarded([&] { consumed = widgetEvent(event); });
        return consumed;
    }
    }
}

bool TControl::widgetEvent(QEvent* event)
{
    if (isDesigning())
        return false;
    if (event->type() == QEvent::MouseButtonRelease && m_controlStyle.testFlag(csClickEvents)) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton && m_widget->rect().contains(me->position().toPoint()))
            Click();
    } else if (event->type() == QEvent::MouseButtonDblClick && m_controlStyle.testFlag(csDoubleClicks)) {
        DblClick();
    }
    return false;
}

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}

TGraphicControl::TGraphicControl(TComponent* AOwner, QWidget* widget) : TControl(AOwner, widget) {}

TWinControl::TWinControl(TComponent* AOwner) : TWinControl(AOwner, new QWidget) {}

TWinControl::TWinControl(TComponent* AOwner, QWidget* widget) : TControl(AOwner, widget) {}

TWinControl::~TWinControl()
{
    // Nothing this control owns is announced to the rest as it goes: all of it is going.
    markDestroying();
    // Children go first, while this control's widget still holds theirs; graphic ones, then
    // windowed ones, each from the front: the order their widgets stand in the holder's list
    // (stackOnTop), so every removal, from our lists and from Qt's, finds its entry first.
    while (ControlCount() > 0) {
        TControl* child = m_graphicChildren.isEmpty() ? m_windowedChildren.first() : m_graphicChildren.first();
        delete child;
    }
}

TControl* TWinControl::Controls(int index) const
{
    if (index < 0 || index >= ControlCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    const int graphic = int(m_graphicChildren.size());
    return index < graphic ? m_graphicChildren.at(index) : m_windowedChildren.at(index - graphic);
}

bool TWinControl::ContainsControl(const TControl* control) const
{
    for (const TControl* c = control; c; c = c->Parent()) {
        if (c == this)
            return true;
    }
    return false;
}

TControl* TWinControl::FindChildControl(const QString& name) const
{
    for (TControl* c : controls()) {
        if (c->Name().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return nullptr;
}

void TWinControl::insertControl(TControl* child)
{
    (child->isWindowed() ? m_windowedChildren : m_graphicChildren).append(child);
    insertChildWidget(child);
    stackOnTop(child);
    if (auto* windowed = qobject_cast<TWinControl*>(child)) {
        m_tabList.append(windowed);
        // An order given before the control had a parent is taken now; one read from a stream
        // waits for the end of the read, when every sibling has its own.
        if (windowed->m_pendingTabOrder >= 0 && !windowed->isLoading() && !isLoading()) {
            const int order = std::exchange(windowed->m_pendingTabOrder, -1);
            moveInTabList(windowed, order);
        }
    }
}

// A child just added is last in its group, so only its own widget moves: windowed controls go
// above everything, graphic ones just below the windowed ones. Raising every sibling instead
// made reading a form of n controls cost n^2 raises of n steps each.
void TWinControl::stackOnTop(TControl* child)
{
    QWidget* w = child->widget();
    QWidget* holder = w ? w->parentWidget() : nullptr;
    if (!holder)
        return;
    if (holder->children().constLast() != w)
        w->raise();
    if (child->isWindowed())
        return;
    for (TControl* c : std::as_const(m_windowedChildren)) {
        if (c->widget() && c->widget()->parentWidget() == holder) {
            w->stackUnder(c->widget());
            return;
        }
    }
}

void TWinControl::removeControl(TControl* child)
{
    // Searched in its own group first: a form of many graphic controls must not search the
    // windowed list for each of them.
    QList<TControl*>& own = child->isWindowed() ? m_windowedChildren : m_graphicChildren;
    if (!own.removeOne(child))
        (&own == &m_windowedChildren ? m_graphicChildren : m_windowedChildren).removeOne(child);
    m_tabList.removeOne(child);
    removeChildWidget(child);
}

void TWinControl::insertChildWidget(TControl* child)
{
    QWidget* w = child->widget();
    if (!w)
        return;
    w->setParent(clientWidget());
    w->setGeometry(child->BoundsRect());
}

void TWinControl::removeChildWidget(TControl*) {}

void TWinControl::restack()
{
    // Graphic controls stay below windowed ones, each group in list order.
    for (TControl* c : m_graphicChildren) {
        if (c->widget())
            c->widget()->raise();
    }
    for (TControl* c : m_windowedChildren) {
        if (c->widget())
            c->widget()->raise();
    }
}

void TWinControl::EnableAlign()
{
    if (m_alignDisabled > 0 && --m_alignDisabled == 0)
        AlignControls();
}

qint32 TWinControl::ClientWidth() const
{
    QWidget* client = clientWidget();
    return client && client != widget() ? client->width() : Width();
}

qint32 TWinControl::ClientHeight() const
{
    QWidget* client = clientWidget();
    return client && client != widget() ? client->height() : Height();
}

QRect TWinControl::alignRect() const
{
    return QRect(0, 0, ClientWidth(), ClientHeight());
}

void TWinControl::AlignControls()
{
    if (m_alignDisabled > 0 || m_aligning || isLoading())
        return;
    m_aligning = true;
    QRect area = alignRect();
    auto visibleAligned = [this](TAlign align) {
        QList<TControl*> list;
        for (TControl* c : controls()) {
            if (c->Align() == align && (c->Visible() || c->isDesigning()))
                list.append(c);
        }
        return list;
    };
    auto byTop = [](TControl* a, TControl* b) { return a->Top() < b->Top(); };
    auto byLeft = [](TControl* a, TControl* b) { return a->Left() < b->Left(); };

    QList<TControl*> tops = visibleAligned(alTop);
    std::stable_sort(tops.begin(), tops.end(), byTop);
    for (TControl* c : tops) {
        c->SetBounds(area.left(), area.top(), area.width(), c->Height());
        area.setTop(area.top() + c->Height());
    }
    QList<TControl*> bottoms = visibleAligned(alBottom);
    std::stable_sort(bottoms.begin(), bottoms.end(), [](TControl* a, TControl* b) { return a->Top() > b->Top(); });
    for (TControl* c : bottoms) {
        c->SetBounds(area.left(), area.bottom() + 1 - c->Height(), area.width(), c->Height());
        area.setBottom(area.bottom() - c->Height());
    }
    QList<TControl*> lefts = visibleAligned(alLeft);
    std::stable_sort(lefts.begin(), lefts.end(), byLeft);
    for (TControl* c : lefts) {
        c->SetBounds(area.left(), area.top(), c->Width(), area.height());
        area.setLeft(area.left() + c->Width());
    }
    QList<TControl*> rights = visibleAligned(alRight);
    std::stable_sort(rights.begin(), rights.end(), [](TControl* a, TControl* b) { return a->Left() > b->Left(); });
    for (TControl* c : rights) {
        c->SetBounds(area.right() + 1 - c->Width(), area.top(), c->Width(), area.height());
        area.setRight(area.right() - c->Width());
    }
    for (TControl* c : visibleAligned(alClient))
        c->SetBounds(area.left(), area.top(), area.width(), area.height());
    m_aligning = false;
}

void TWinControl::boundsChanged()
{
    TControl::boundsChanged();
    AlignControls();
}

void TWinControl::SetTabStop(bool on)
{
    m_tabStop = on;
    if (m_widget)
        m_widget->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}

int TWinControl::TabOrder() const
{
    return Parent() ? int(Parent()->m_tabList.indexOf(static_cast<const TControl*>(this))) : -1;
}

void TWinControl::SetTabOrder(int order)
{
    if (!Parent() || isLoading() || Parent()->isLoading()) {
        m_pendingTabOrder = order;
        return;
    }
    m_pendingTabOrder = -1;
    Parent()->moveInTabList(this, order);
}

void TWinControl::moveInTabList(TWinControl* child, int order)
{
    const int from = int(m_tabList.indexOf(child));
    if (from < 0)
        return;
    const int to = std::clamp(order, 0, int(m_tabList.size()) - 1);
    if (to == from)
        return;
    m_tabList.move(from, to);
    updateFocusChain();
}

// The children read with a tab order take their places, lowest place first, so each one's
// number is its place at the end; the others fill the gaps in the order they came.
void TWinControl::applyReadTabOrders()
{
    const int count = int(m_tabList.size());
    QList<TControl*> byOrder(count, nullptr);
    for (TControl* c : std::as_const(m_tabList)) {
        const int order = std::exchange(static_cast<TWinControl*>(c)->m_pendingTabOrder, -1);
        if (order >= 0 && order < count && !byOrder.at(order))
            byOrder[order] = c;
    }
    bool moved = false;
    for (int i = 0; i < count; ++i) {
        if (TControl* c = byOrder.at(i); c && m_tabList.at(i) != c) {
            m_tabList.move(m_tabList.indexOf(c), i);
            moved = true;
        }
    }
    if (moved)
        updateFocusChain();
}

// The Tab key follows the tab list: the toolkit's focus chain is laid out in that order over
// the children that can take the focus (it links no widget that refuses it). The chain is a ring
// through the parent, and the toolkit skips widgets that take no focus when it asks whether one
// widget already follows another: a ring in the right order but starting at another child counts
// as laid out, and a window shown then gives its first focus to that other child. So the parent
// takes the focus for a moment and the first child is put right behind it.
void TWinControl::updateFocusChain()
{
    QWidget* previous = nullptr;
    const Qt::FocusPolicy parentPolicy = m_widget ? m_widget->focusPolicy() : Qt::NoFocus;
    if (m_widget && parentPolicy == Qt::NoFocus) {
        m_widget->setFocusPolicy(Qt::TabFocus);
        previous = m_widget;
    }
    for (TControl* c : std::as_const(m_tabList)) {
        QWidget* w = c->widget();
        if (!w || w->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
    if (m_widget && parentPolicy == Qt::NoFocus)
        m_widget->setFocusPolicy(parentPolicy);
}

void TWinControl::Loaded()
{
    TControl::Loaded();
    applyReadTabOrders();
    // A control read into a parent that is not being read (a paste) keeps the place it was
    // given when it arrived, the last.
    if (Parent() && !Parent()->isLoading())
        m_pendingTabOrder = -1;
}

void TWinControl::SetFocus()
{
    if (m_widget)
        m_widget->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const
{
    return m_widget && m_widget->hasFocus();
}

bool TWinControl::CanFocus() const
{
    for (const TControl* c = this; c; c = c->Parent()) {
        if (!c->Visible() || !c->Enabled())
            return false;
    }
    return true;
}

void TWinControl::KeyDown(quint16& key, TShiftState shift)
{
    if (OnKeyDown().isAssigned())
        fire(OnKeyDown(), byRef(key), shift);
}

bool TWinControl::widgetEvent(QEvent* event)
{
    if (!isDesigning()) {
        // A key a child control left unhandled travels up the widgets; only the control that has
        // the focus sees it here (the form sees its children's keys through key preview).
        QWidget* focus = QApplication::focusWidget();
        if (event->type() == QEvent::KeyPress && (!focus || controlOf(focus) == this)) {
            auto* ke = static_cast<QKeyEvent*>(event);
            quint16 key = Input::virtualKeyOf(ke->key());
            if (key != 0) {
                KeyDown(key, Input::shiftStateOf(ke->modifiers()));
                if (key == 0)
                    return true;
            }
        } else if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            // A drop-down list's popup takes the focus and gives it back: for the control the
            // focus never went to another control, so neither OnExit nor OnEnter runs (a handler
            // that refilled the list there would lose the choice being made in it).
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                fire(event->type() == QEvent::FocusIn ? m_onEnter : m_onExit);
        }
    }
    return TControl::widgetEvent(event);
}

void TWinControl::parentFontOrColorChanged()
{
    for (TControl* c : controls())
        c->inheritFromParent();
}

void TWinControl::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const
{
    for (TControl* c : controls()) {
        if (c->Owner() == root)
            proc(c);
    }
}

void TWinControl::SetChildOrder(TComponent* child, int order)
{
    auto* control = qobject_cast<TControl*>(child);
    if (!control || control->Parent() != this)
        return;
    QList<TControl*>& list = control->isWindowed() ? m_windowedChildren : m_graphicChildren;
    list.removeOne(control);
    list.insert(qBound(0, order, int(list.size())), control);
    restack();
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}

TCustomControl::TCustomControl(TComponent* AOwner, QWidget* widget) : TWinControl(AOwner, widget) {}
