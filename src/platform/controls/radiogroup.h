#pragma once

#include "platform/base/stringlist.h"
#include "platform/controls/panel.h"

class QRadioButton;

// A group box holding one radio button per line of Items, laid out in Columns; ItemIndex is the
// checked line (-1 none). The behaviour shared by TRadioGroup and TDBRadioGroup. Choosing a line
// runs OnClick.
class TCustomRadioGroup : public TCustomGroupBox
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCustomRadioGroup(TComponent* AOwner = nullptr);

    TStrings* Items() const { return m_items; }
    void SetItems(TStrings* items);
    qint32 ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(qint32 index);
    qint32 Columns() const { return m_columns; }
    void SetColumns(qint32 n);

    void Loaded() override;
    // The button of line `index`, for tests and the screenshot.
    QRadioButton* button(int index) const;

protected:
    void boundsChanged() override;
    void fontChanged() override;
    // Told when the user checked a line; the default runs OnClick.
    virtual void itemChosen();

private:
    void rebuild();
    void arrange();

    TStringList* m_items;
    QList<QRadioButton*> m_buttons;
    qint32 m_itemIndex = -1;
    qint32 m_columns = 1;
    bool m_pushing = false;
};

// A radio group on a form.
class TRadioGroup : public TCustomRadioGroup
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(qint32 Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(TStrings* Items READ Items WRITE SetItems)
    Q_PROPERTY(qint32 ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(qint32 TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnEnter READ OnEnter WRITE SetOnEnter)
    Q_PROPERTY(TMethod OnExit READ OnExit WRITE SetOnExit)

public:
    Q_INVOKABLE explicit TRadioGroup(TComponent* AOwner = nullptr);
};
