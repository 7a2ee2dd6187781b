#pragma once

#include "platform/base/component.h"
#include "platform/base/method.h"

#include <QList>
#include <QPointer>

class TControl;
class TWinControl;

// Stand-in for the design surface until the real one (selection drawing, grab handles, drags,
// clipboard and undo) takes its place. It keeps the state the rest of the designer reads and
// writes, under the names and with the rules of the real component, so replacing it changes
// only the include: the base control whose children are designed, edit mode, and the ordered
// selection, which never holds the base control. It draws nothing and handles no input.
class TRTDesigner : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(bool EditMode READ EditMode WRITE SetEditMode)
    Q_PROPERTY(TMethod OnEditModeChange READ OnEditModeChange WRITE SetOnEditModeChange)
    Q_PROPERTY(TMethod OnSelectionChanged READ OnSelectionChanged WRITE SetOnSelectionChanged)

public:
    Q_INVOKABLE explicit TRTDesigner(TComponent* AOwner = nullptr);
    ~TRTDesigner() override;

    TWinControl* BaseControl() const { return m_baseControl; }
    // Callers clear the selection before they change the base control.
    void SetBaseControl(TWinControl* control);
    bool EditMode() const { return m_editMode; }
    // Switching edit mode off clears the selection; OnEditModeChange follows every write.
    void SetEditMode(bool on);

    void ClearSelection();
    // A control joins the selection once, and only when it is designable: a child (at any depth)
    // of the base control, never the base control itself.
    void AddToSelection(TControl* control);
    void RemoveFromSelection(TControl* control);
    int SelectedCount() const { return int(Selection().size()); }
    // The selected control at `index` in selection order; nullptr when out of range.
    TControl* GetSelectedControl(int index) const { return Selection().value(index); }
    // The selected controls in the order they were selected (a freed control has left it).
    QList<TControl*> Selection() const;
    // Re-places the grab handles after the selected control changed outside the designer.
    void UpdateGrabHandles() {}

    TMethod OnEditModeChange() const { return m_onEditModeChange; }
    void SetOnEditModeChange(const TMethod& m) { m_onEditModeChange = m; }
    TMethod OnSelectionChanged() const { return m_onSelectionChanged; }
    void SetOnSelectionChanged(const TMethod& m) { m_onSelectionChanged = m; }

private:
    bool isDesignable(TControl* control) const;
    void selectionChanged();

    QPointer<TWinControl> m_baseControl;
    bool m_editMode = false;
    QList<QPointer<TControl>> m_selection;
    TMethod m_onEditModeChange;
    TMethod m_onSelectionChanged;
};
