/*
 * Declares the up-down control. Its published properties map straight onto fields, and setters
 * with side effects are defined out of line. m_associate is a guarded pointer and is also cleared
 * through Notification. Position stays within the range spanned by Min and Max whenever it is set
 * after loading.
 */
#pragma once

#include "platform/controls/controltypes.h"
#include "platform/controls/control.h"

// Only pointers to the buttons are needed here.
class QToolButton;

// A pair of arrow buttons that step Position between Min and Max. With an Associate (an edit),
// the position is shown in it and the buttons sit against its side.
class TUpDown : public TWinControl
{
    Q_OBJECT
    Q_PROPERTY(Controls::TUDAlignButton AlignButton READ AlignButton WRITE SetAlignButton)
    Q_PROPERTY(bool ArrowKeys READ ArrowKeys WRITE SetArrowKeys)
    Q_PROPERTY(TWinControl* Associate READ Associate WRITE SetAssociate)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(qint32 Increment READ Increment WRITE SetIncrement)
    Q_PROPERTY(qint32 Max READ Max WRITE SetMax)
    Q_PROPERTY(qint32 Min READ Min WRITE SetMin)
    Q_PROPERTY(Controls::TUDOrientation Orientation READ Orientation WRITE SetOrientation)
    Q_PROPERTY(qint32 Position READ Position WRITE SetPosition)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(qint32 TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(bool Thousands READ Thousands WRITE SetThousands)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Wrap READ Wrap WRITE SetWrap)
    Q_PROPERTY(TMethod OnChanging READ OnChanging WRITE SetOnChanging)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)

public:
    // The default size is 17×25, vertical, with the buttons to the right of an associate.
    Q_INVOKABLE explicit TUpDown(TComponent* AOwner = nullptr);

    Controls::TUDAlignButton AlignButton() const { return m_alignButton; }
    // Moves the buttons to the associate's other side at once.
    void SetAlignButton(Controls::TUDAlignButton a);
    bool ArrowKeys() const { return m_arrowKeys; }
    void SetArrowKeys(bool on) { m_arrowKeys = on; }
    TWinControl* Associate() const { return m_associate; }
    // Passing nullptr detaches the current associate without changing its text.
    void SetAssociate(TWinControl* control);
    qint32 Increment() const { return m_increment; }
    void SetIncrement(qint32 v) { m_increment = v; }
    qint32 Min() const { return m_min; }
    // Changing Min or Max leaves the current Position as it is.
    void SetMin(qint32 v);
    qint32 Max() const { return m_max; }
    void SetMax(qint32 v);
    Controls::TUDOrientation Orientation() const { return m_orientation; }
    void SetOrientation(Controls::TUDOrientation o);
    qint32 Position() const { return m_position; }
    // Clamped to the range spanned by Min and Max except while loading; the value is shown in the
    // associate.
    void SetPosition(qint32 v);
    bool Thousands() const { return m_thousands; }
    void SetThousands(bool on);
    bool Wrap() const { return m_wrap; }
    // With Wrap, stepping past one end jumps to the other; without it, the position stops at that
    // end.
    void SetWrap(bool on) { m_wrap = on; }

    // One step up (btNext) or down (btPrev), as a press on an arrow does.
    void Step(Controls::TUDBtnType button);

    // OnChanging receives a bool by reference; clearing it cancels the step.
    TMethod OnChanging() const { return m_onChanging; }
    void SetOnChanging(const TMethod& m) { m_onChanging = m; }
    TMethod OnClick() const { return m_onClickButton; }
    void SetOnClick(const TMethod& m) { m_onClickButton = m; }

    // The buttons are exposed so their geometry and state can be reached directly.
    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

protected:
    void boundsChanged() override;
    // Drops the associate when it is freed.
    void Notification(TComponent* component, Operation operation) override;

private:
    void layoutButtons();
    void showInAssociate();

    QToolButton* m_up;
    QToolButton* m_down;
    // The guarded pointer also becomes null if the associate is destroyed.
    QPointer<TWinControl> m_associate;
    Controls::TUDAlignButton m_alignButton = Controls::udRight;
    Controls::TUDOrientation m_orientation = Controls::udVertical;
    bool m_arrowKeys = true;
    // Thousands grouping is on by default.
    bool m_thousands = true;
    bool m_wrap = false;
    qint32 m_increment = 1;
    qint32 m_min = 0;
    // The default range is 0 to 100, starting at 0.
    qint32 m_max = 100;
    qint32 m_position = 0;
    TMethod m_onChanging;
    TMethod m_onClickButton; // OnClick(Sender, Button)
};
