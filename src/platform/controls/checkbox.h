/*
 * Declares the check box shared by the plain and data-aware boxes, and the radio button. Both keep
 * their state in their own fields and push it into the Qt widget, with a pushing flag that makes
 * them ignore the widget's echo. TCustomCheckBox sends every state change through SetState and
 * then the virtual stateChanged, which a subclass can override to react in place of running
 * OnClick.
 */
#pragma once

#include "platform/controls/controltypes.h"
#include "platform/controls/control.h"

class QAbstractButton;
class QCheckBox;
class QRadioButton;

// A box with a tick and a caption: the behaviour shared by TCheckBox and the data-aware
// TDBCheckBox. Every change of the state, by the user or the program, runs OnClick (the classic
// check box does the same).
class TCustomCheckBox : public TWinControl
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCustomCheckBox(TComponent* AOwner = nullptr);

    // Grayed reads as not checked. TCheckBox marks Checked as not stored, so State alone carries
    // the value.
    bool Checked() const { return m_state == Controls::cbChecked; }
    // This can only give checked or unchecked; grayed needs SetState.
    void SetChecked(bool on) { SetState(on ? Controls::cbChecked : Controls::cbUnchecked); }
    Controls::TCheckBoxState State() const { return m_state; }
    // Outside loading, grayed without AllowGrayed becomes unchecked; an unchanged state is
    // ignored.
    void SetState(Controls::TCheckBoxState state);
    bool AllowGrayed() const { return m_allowGrayed; }
    void SetAllowGrayed(bool on);
    // taLeftJustify puts the caption left of the box.
    Controls::TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(Controls::TAlignment a);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool on) { m_wordWrap = on; }

    // The control's own widget, cast to its Qt check box.
    QCheckBox* checkBox() const;

protected:
    void captionChanged() override;
    // Told after the state changed; the default runs OnClick.
    virtual void stateChanged();

private:
    Controls::TCheckBoxState m_state = Controls::cbUnchecked;
    Controls::TAlignment m_alignment = Controls::taRightJustify;
    bool m_allowGrayed = false;
    bool m_wordWrap = false;
    // Raised while SetState writes the widget, so the widget's stateChanged signal is not taken
    // for a user change.
    bool m_pushing = false;
};

// A check box on a form.
class TCheckBox : public TCustomCheckBox
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(Controls::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AllowGrayed READ AllowGrayed WRITE SetAllowGrayed)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked STORED false)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(Controls::TCheckBoxState State READ State WRITE SetState)
    Q_PROPERTY(qint32 TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnEnter READ OnEnter WRITE SetOnEnter)
    Q_PROPERTY(TMethod OnExit READ OnExit WRITE SetOnExit)
    Q_PROPERTY(TMethod OnKeyDown READ OnKeyDown WRITE SetOnKeyDown)
    Q_PROPERTY(TMethod OnKeyPress READ OnKeyPress WRITE SetOnKeyPress)

public:
    Q_INVOKABLE explicit TCheckBox(TComponent* AOwner = nullptr);
};

// A round option button. Checking one clears the other radio buttons of the same parent.
class TRadioButton : public TWinControl
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(Controls::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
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
    Q_INVOKABLE explicit TRadioButton(TComponent* AOwner = nullptr);

    bool Checked() const { return m_checked; }
    // Checking clears the other radio buttons of the same parent and runs Click; unchecking does
    // neither.
    void SetChecked(bool on);
    Controls::TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(Controls::TAlignment a);

    QRadioButton* radioButton() const;

protected:
    void captionChanged() override;

private:
    bool m_checked = false;
    // Raised while SetChecked writes the widget, so the toggled signal it causes is ignored.
    bool m_pushing = false;
    // taRightJustify keeps the caption right of the button, Qt's usual order.
    Controls::TAlignment m_alignment = Controls::taRightJustify;
};
