#pragma once

// A control that a form presses from the keyboard: Esc that no control took presses the form's
// first shown, enabled one whose Cancel is set, so a dialog is given up wherever its focus is.
// Buttons implement it, so the form finds them without knowing their class.
class TDialogKeyControl
{
public:
    // Esc on the form presses this control.
    virtual bool Cancel() const = 0;

protected:
    ~TDialogKeyControl() = default;
};
