/*
 * Keeps the design surface's state: the base control, edit mode and an ordered selection of
 * controls beneath the base control, firing the owner's events when edit mode is written or the
 * selection actually changes.
 */
#include "designer/rtdesigner.h"

#include "platform/controls/control.h"
#include "platform/controls/eventfire.h"
#include "platform/controls/wincontrol.h"

TRTDesigner::TRTDesigner(TComponent* AOwner) : TComponent(AOwner) {}

TRTDesigner::~TRTDesigner() = default;

void TRTDesigner::SetBaseControl(TWinControl* control)
{
    m_baseControl = control;
}

void TRTDesigner::SetEditMode(bool on)
{
    m_editMode = on;
    if (!on)
        ClearSelection();
    fireEvent(m_onEditModeChange, this);
}

void TRTDesigner::ClearSelection()
{
    // An empty selection fires no change event.
    if (m_selection.isEmpty())
        return;
    m_selection.clear();
    selectionChanged();
}

bool TRTDesigner::isDesignable(TControl* control) const
{
    if (!control || !m_baseControl || control == m_baseControl)
        return false;
    // Walks up the parent chain, so a grandchild of the base control counts as well.
    for (TWinControl* parent = control->Parent(); parent; parent = parent->Parent()) {
        if (parent == m_baseControl)
            return true;
    }
    return false;
}

void TRTDesigner::AddToSelection(TControl* control)
{
    if (!isDesignable(control) || m_selection.contains(control))
        return;
    m_selection.append(control);
    selectionChanged();
}

void TRTDesigner::RemoveFromSelection(TControl* control)
{
    // removeAll drops every entry of the control; the event fires only when one was there.
    if (m_selection.removeAll(control) > 0)
        selectionChanged();
}

QList<TControl*> TRTDesigner::Selection() const
{
    QList<TControl*> out;
    for (const QPointer<TControl>& c : m_selection) {
        if (c)
            out.append(c);
    }
    return out;
}

void TRTDesigner::selectionChanged()
{
    fireEvent(m_onSelectionChanged, this);
}
