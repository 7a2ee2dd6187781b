#pragma once

#include <QString>

#include <functional>

// The dialogs a script opens (MessageDlg, InputBox, InputQuery). Each goes through a procedure
// variable, a name of the controls layer's service (userServices().messageDialog, .inputQuery),
// so tests answer them; ShowMessage goes through the controls layer's ShowMessageProc.

// The message dialog: its text, its kind (0 warning, 1 error, 2 information, 3 confirmation,
// 4 custom) and its buttons as a set of bits (bit 0 Yes, 1 No, 2 OK, 3 Cancel, 4 Abort, 5 Retry,
// 6 Ignore, 7 All, 8 NoToAll, 9 YesToAll, 10 Help). Answers the modal result of the button
// chosen (mrYes = 6, ...), mrCancel (2) when closed.
extern std::function<int(const QString& message, int kind, quint32 buttons)>& MessageDlgProc;
// Asks for a line of text; false when cancelled, `value` unchanged then.
extern std::function<bool(const QString& caption, const QString& prompt, QString& value)>& InputQueryProc;
