#pragma once

#include "components/messageboxform.h"

#include <functional>

// The dark red error box with an "e" on a red disc and an OK button.
class TBoxErro : public TMessageBoxForm
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TBoxErro(TComponent* AOwner = nullptr);
};

// Shows the error box modally; every call goes through MsgErroProc, so a test can answer it.
void MsgErro(const QString& Caption, const QString& Message, bool Beep);
// The box itself, whatever MsgErroProc holds.
void ShowBoxErro(const QString& Caption, const QString& Message, bool Beep);

using TMsgErroProc = std::function<void(const QString& Caption, const QString& Message, bool Beep)>;
// The service userServices().errorBox, which layers that must not depend on this file's box call;
// holds ShowBoxErro from program start.
extern TMsgErroProc& MsgErroProc;
