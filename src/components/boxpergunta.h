#pragma once

#include "components/messageboxform.h"

#include <functional>

// The green yes/no question box with "S/N". Resposta holds the answer: 0 while the box is open,
// 6 after "&Sim", 7 after "&Não"; a box closed any other way answers 7.
class TBoxPergunta : public TMessageBoxForm
{
    Q_OBJECT

public:
    static constexpr quint16 kYes = 6;
    static constexpr quint16 kNo = 7;

    Q_INVOKABLE explicit TBoxPergunta(TComponent* AOwner = nullptr);

    quint16 Resposta = 0;

    Q_INVOKABLE void FormShow(QObject* Sender);
    Q_INVOKABLE void BSimClick(QObject* Sender);
    Q_INVOKABLE void BNaoClick(QObject* Sender);
};

// Asks a yes/no question modally: 6 when the user answered "&Sim", 7 in every other case.
// Every call goes through MsgPerguntaProc, so a test can answer it.
quint16 MsgPergunta(const QString& Caption, const QString& Message, bool Beep);
// The box itself, whatever MsgPerguntaProc holds.
quint16 ShowBoxPergunta(const QString& Caption, const QString& Message, bool Beep);

using TMsgPerguntaProc = std::function<quint16(const QString& Caption, const QString& Message, bool Beep)>;
// The service userServices().questionBox; holds ShowBoxPergunta from program start.
extern TMsgPerguntaProc& MsgPerguntaProc;
