/*
 * Implements a pair of arrow buttons that step a clamped position and show it in an associated
 * control. The button slots call Step, which computes the next value, lets OnChanging veto it,
 * stores it through SetPosition and then fires OnClick. SetAssociate registers a free notification
 * so Notification can drop a destroyed associate. While loading, clamping, placing and text
 * updates are skipped.
 */
#include "platform/controls/updown.h"

#include "platform/controls/showexception.h"

#include <QLocale>
#include <QToolButton>

using namespace Controls;

TUpDown::TUpDown(TComponent* AOwner) : TWinControl(AOwner)
{
    // The arrow buttons report presses through Step, so the control's own click events are turned
    // off.
    SetControlStyle(ControlStyle() & ~csClickEvents);
    m_up = new QToolButton(widget());
    m_down = new QToolButton(widget());
    for (QToolButton* b : {m_up, m_down}) {
        // Holding an arrow down repeats the step.
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->show();
    }
    connect(m_up, &QToolButton::clicked, this, guarded([this] {
                if (!isDesigning())
                    Step(btNext);
            }));
    connect(m_down, &QToolButton::clicked, this, guarded([this] {
                if (!isDesigning())
                    Step(btPrev);
            }));
    SetBounds(0, 0, 17, 25);
    // This sets the arrow types and lays out the buttons for the initial size.
    SetOrientation(udVertical);
}

void TUpDown::layoutButtons()
{
    const int w = Width(), h = Height();
    if (m_orientation == udVertical) {
        m_up->setGeometry(0, 0, w, h / 2);
        // The down button takes the odd pixel: at a height of 25, the up button gets 12 px and the
        // down button 13.
        m_down->setGeometry(0, h / 2, w, h - h / 2);
    } else {
        // Horizontally, the down (left) arrow is placed first.
        m_down->setGeometry(0, 0, w / 2, h);
        m_up->setGeometry(w / 2, 0, w - w / 2, h);
    }
}

void TUpDown::boundsChanged()
{
    layoutButtons();
    TWinControl::boundsChanged();
}

void TUpDown::SetOrientation(TUDOrientation o)
{
    m_orientation = o;
    m_up->setArrowType(o == udVertical ? Qt::UpArrow : Qt::RightArrow);
    m_down->setArrowType(o == udVertical ? Qt::DownArrow : Qt::LeftArrow);
    layoutButtons();
}

void TUpDown::SetAlignButton(TUDAlignButton a)
{
    m_alignButton = a;
    // The associate is assigned again so the buttons move to its other side.
    SetAssociate(m_associate);
}

void TUpDown::SetAssociate(TWinControl* control)
{
    // The old associate's notification is removed only when it is really being replaced.
    if (m_associate && m_associate != control)
        m_associate->RemoveFreeNotification(this);
    m_associate = control;
    if (!control)
        return;
    // Notification clears m_associate when the control is destroyed.
    control->FreeNotification(this);
    if (isLoading())
        return;
    // The buttons stand against the edit's side, with the edit's height.
    if (control->Parent() == Parent()) {
        if (m_alignButton == udRight)
            SetBounds(control->Left() + control->Width(), control->Top(), Width(), control->Height());
        else
            SetBounds(control->Left() - Width(), control->Top(), Width(), control->Height());
    }
    showInAssociate();
}

void TUpDown::Notification(TComponent* component, Operation operation)
{
    TWinControl::Notification(component, operation);
    if (operation == Operation::Remove && component == m_associate)
        m_associate = nullptr;
}

void TUpDown::SetMin(qint32 v)
{
    // The position is not clamped again when the bounds change.
    m_min = v;
}

void TUpDown::SetMax(qint32 v)
{
    m_max = v;
}

void TUpDown::SetPosition(qint32 v)
{
    // The bounds may be given in either order: with Min 10 and Max 0, values are clamped to 0..10.
    // While loading, the value is stored unclamped.
    if (!isLoading())
        v = std::clamp(v, std::min(m_min, m_max), std::max(m_min, m_max));
    m_position = v;
    showInAssociate();
}

void TUpDown::SetThousands(bool on)
{
    m_thousands = on;
    showInAssociate();
}

void TUpDown::showInAssociate()
{
    if (!m_associate || isLoading())
        return;
    // With Thousands on, the number is grouped by the current locale; otherwise it is plain
    // digits.
    m_associate->SetText(m_thousands ? QLocale().toString(m_position) : QString::number(m_position));
}

void TUpDown::Step(TUDBtnType button)
{
    const qint32 lo = std::min(m_min, m_max), hi = std::max(m_min, m_max);
    // At position 100 with Max 100 and Increment 1, next is 101. With Wrap it becomes 0 (lo);
    // without Wrap it stays at 100.
    qint32 next = m_position + (button == btNext ? m_increment : -m_increment);
    if (next > hi)
        next = m_wrap ? lo : hi;
    else if (next < lo)
        next = m_wrap ? hi : lo;
    bool allowChange = true;
    if (m_onChanging.isAssigned())
        fire(m_onChanging, byRef(allowChange));
    if (!allowChange)
        return;
    // SetPosition also updates the associate's text.
    SetPosition(next);
    // OnClick fires after the position has changed, with the button that was pressed.
    fire(m_onClickButton, button);
}
