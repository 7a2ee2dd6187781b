#pragma once

#include "platform/base/stringlist.h"
#include "platform/controls/controltypes.h"
#include "platform/controls/control.h"

class QComboBox;

// A text box with a drop-down list: the behaviour shared by TComboBox and the data-aware
// combo boxes. Items and the widget's list follow each other; Text is the edited text (or the
// chosen line for a drop-down list). Choosing a line runs OnClick and OnChange, typing OnChange.
class TCustomComboBox : public TWinControl
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCustomComboBox(TComponent* AOwner = nullptr);

    TStrings* Items() const { return m_items; }
    void SetItems(TStrings* items);
    qint32 ItemIndex() const;
    void SetItemIndex(qint32 index);
    Controls::TComboBoxStyle Style() const { return m_style; }
    void SetStyle(Controls::TComboBoxStyle style);
    bool Sorted() const { return m_items->Sorted(); }
    void SetSorted(bool on) { m_items->SetSorted(on); }
    qint32 DropDownCount() const { return m_dropDownCount; }
    void SetDropDownCount(qint32 n);
    qint32 MaxLength() const { return m_maxLength; }
    void SetMaxLength(qint32 n);
    qint32 ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(qint32 h) { m_itemHeight = h; }
    Controls::TEditCharCase CharCase() const { return m_charCase; }
    void SetCharCase(Controls::TEditCharCase c) { m_charCase = c; }

    TMethod OnChange() const { return m_onChange; }
    void SetOnChange(const TMethod& m) { m_onChange = m; }
    TMethod OnDropDown() const { return m_onDropDown; }
    void SetOnDropDown(const TMethod& m) { m_onDropDown = m; }
    TMethod OnSelect() const { return m_onSelect; }
    void SetOnSelect(const TMethod& m) { m_onSelect = m; }

    void Loaded() override;
    QComboBox* comboBox() const;

protected:
    void captionChanged() override;
    virtual void Change();
    // Told when the user chose a line from the list.
    virtual void Select();

private:
    void rebuild();
    // The widget as it stands, without making the text box its style asks for.
    QComboBox* widgetBox() const;
    bool isEditableStyle() const;
    // Makes the widget editable or not as the style says.
    void applyStyle();

    TStringList* m_items;
    qint32 m_pendingIndex = -1;
    qint32 m_dropDownCount = 8;
    qint32 m_maxLength = 0;
    qint32 m_itemHeight = 16;
    Controls::TComboBoxStyle m_style = Controls::csDropDown;
    Controls::TEditCharCase m_charCase = Controls::ecNormal;
    bool m_pushing = false;
    TMethod m_onChange;
    TMethod m_onDropDown;
    TMethod m_onSelect;
};

// A combo box on a form.
class TComboBox : public TCustomComboBox
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(Controls::TEditCharCase CharCase READ CharCase WRITE SetCharCase)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(qint32 DropDownCount READ DropDownCount WRITE SetDropDownCount)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(qint32 ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(qint32 MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)
    Q_PROPERTY(Controls::TComboBoxStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(qint32 TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TStrings* Items READ Items WRITE SetItems)
    Q_PROPERTY(qint32 ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(TMethod OnChange READ OnChange WRITE SetOnChange)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnDropDown READ OnDropDown WRITE SetOnDropDown)
    Q_PROPERTY(TMethod OnEnter READ OnEnter WRITE SetOnEnter)
    Q_PROPERTY(TMethod OnExit READ OnExit WRITE SetOnExit)
    Q_PROPERTY(TMethod OnKeyDown READ OnKeyDown WRITE SetOnKeyDown)
    Q_PROPERTY(TMethod OnKeyPress READ OnKeyPress WRITE SetOnKeyPress)
    Q_PROPERTY(TMethod OnSelect READ OnSelect WRITE SetOnSelect)

public:
    Q_INVOKABLE explicit TComboBox(TComponent* AOwner = nullptr);
};
