#pragma once

#include "platform/base/stringlist.h"
#include "platform/controls/controltypes.h"
#include "platform/controls/control.h"

class QListWidget;

// A list of lines to choose from: the behaviour shared by TListBox, TCheckListBox and the
// data-aware list boxes. Items and the widget's rows follow each other: changing Items rebuilds
// the rows and keeps the chosen line where it still exists; choosing a row sets ItemIndex and
// runs OnClick.
class TCustomListBox : public TWinControl
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCustomListBox(TComponent* AOwner = nullptr);

    TStrings* Items() const { return m_items; }
    void SetItems(TStrings* items);
    // -1 when no line is chosen; a value out of range chooses nothing.
    qint32 ItemIndex() const;
    void SetItemIndex(qint32 index);
    bool Sorted() const { return m_items->Sorted(); }
    void SetSorted(bool on);
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool on);
    qint32 Columns() const { return m_columns; }
    void SetColumns(qint32 n);
    qint32 ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(qint32 h) { m_itemHeight = h; }
    bool IntegralHeight() const { return m_integralHeight; }
    void SetIntegralHeight(bool on) { m_integralHeight = on; }
    Controls::TListBoxStyle Style() const { return m_style; }
    void SetStyle(Controls::TListBoxStyle s) { m_style = s; }
    Controls::TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(Controls::TBorderStyle style);
    qint32 Count() const { return m_items->Count(); }
    bool Selected(int index) const;
    void SetSelected(int index, bool on);
    void Clear() { m_items->Clear(); }

    void Loaded() override;
    QListWidget* listWidget() const;

protected:
    // Builds the rows from Items; subclasses add check boxes.
    virtual void rebuildRows();
    // Told when the user chose a row.
    virtual void selectionChanged();
    bool m_rebuilding = false;

private:
    TStringList* m_items;
    qint32 m_pendingIndex = -1; // an ItemIndex read before the items
    qint32 m_columns = 0;
    qint32 m_itemHeight = 13;
    bool m_integralHeight = false;
    bool m_multiSelect = false;
    Controls::TListBoxStyle m_style = Controls::lbStandard;
    Controls::TBorderStyle m_borderStyle = Controls::bsSingle;
};

// A list box on a form.
class TListBox : public TCustomListBox
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(Controls::TBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(qint32 Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(bool IntegralHeight READ IntegralHeight WRITE SetIntegralHeight)
    Q_PROPERTY(qint32 ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(TStrings* Items READ Items WRITE SetItems)
    Q_PROPERTY(qint32 ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(bool MultiSelect READ MultiSelect WRITE SetMultiSelect)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)
    Q_PROPERTY(Controls::TListBoxStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(qint32 TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnDblClick READ OnDblClick WRITE SetOnDblClick)
    Q_PROPERTY(TMethod OnEnter READ OnEnter WRITE SetOnEnter)
    Q_PROPERTY(TMethod OnExit READ OnExit WRITE SetOnExit)
    Q_PROPERTY(TMethod OnKeyDown READ OnKeyDown WRITE SetOnKeyDown)
    Q_PROPERTY(TMethod OnKeyPress READ OnKeyPress WRITE SetOnKeyPress)

public:
    Q_INVOKABLE explicit TListBox(TComponent* AOwner = nullptr);
};

// A list box whose lines carry check boxes. Ticking a line runs OnClickCheck.
class TCheckListBox : public TCustomListBox
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool AllowGrayed READ AllowGrayed WRITE SetAllowGrayed)
    Q_PROPERTY(Controls::TBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(qint32 Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(qint32 ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(TStrings* Items READ Items WRITE SetItems)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)
    Q_PROPERTY(qint32 TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnClickCheck READ OnClickCheck WRITE SetOnClickCheck)
    Q_PROPERTY(TMethod OnDblClick READ OnDblClick WRITE SetOnDblClick)
    Q_PROPERTY(TMethod OnEnter READ OnEnter WRITE SetOnEnter)
    Q_PROPERTY(TMethod OnExit READ OnExit WRITE SetOnExit)

public:
    Q_INVOKABLE explicit TCheckListBox(TComponent* AOwner = nullptr);

    bool AllowGrayed() const { return m_allowGrayed; }
    void SetAllowGrayed(bool on) { m_allowGrayed = on; }
    bool Checked(int index) const;
    void SetChecked(int index, bool on);
    Controls::TCheckBoxState State(int index) const;
    void SetState(int index, Controls::TCheckBoxState state);

    TMethod OnClickCheck() const { return m_onClickCheck; }
    void SetOnClickCheck(const TMethod& m) { m_onClickCheck = m; }

protected:
    void rebuildRows() override;

private:
    // Tick states by line; kept across rebuilds for lines that stay at their index.
    QList<Controls::TCheckBoxState> m_states;
    bool m_allowGrayed = false;
    TMethod m_onClickCheck;
};
