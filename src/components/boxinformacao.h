#pragma once

#include "components/messageboxform.h"

#include <functional>

// The yellow information box with "!!" and an OK button.
class TBoxInformacao : public TMessageBoxForm
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TBoxInformacao(TComponent* AOwner = nullptr);
};

// Shows the information box modally with the caller's caption and message; beeps first when
// asked. Every call goes through MsgInformacaoProc, so a test can answer the box.
void MsgInformacao(const QString& Caption, const QString& Message, bool Beep);
// The box itself, whatever MsgInformacaoProc holds.
void ShowBoxInformacao(const QString& Caption, const QString& Message, bool Beep);

using TMsgInformacaoProc = std::function<void(const QString& Caption, const QString& Message, bool Beep)>;
// The service userServices().informationBox, which callers that must not depend on this file's box
// call; holds ShowBoxInformacao from program start.
extern TMsgInformacaoProc& MsgInformacaoProc;
