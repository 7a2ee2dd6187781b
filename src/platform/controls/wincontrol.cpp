#include "platform/controls/wincontrol.h"

#include "platform/base/errors.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include <algorithm>
#include <utility>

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
// the children that can take the focus (it links no widget that refuses it).
void TWinControl::updateFocusChain()
{
    QWidget* previous = nullptr;
    for (TControl* c : std::as_const(m_tabList)) {
        QWidget* w = c->widget();
        if (!w || w->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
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
