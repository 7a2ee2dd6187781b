/*
 * Builds the green yes/no box and turns a click into the numeric answer Resposta. FormShow resets
 * the answer to 0 when the box appears. Each button's handler sets it to 6 or 7 and then sets the
 * modal result. ShowBoxPergunta reads it after the modal run and turns a 0 left by any other way
 * of closing into 7. MsgPergunta routes the question through the replaceable MsgPerguntaProc.
 */
#include "components/boxpergunta.h"

#include "platform/controls/userservices.h"

#include <QPushButton>

// Bound to userServices().questionBox during static initialization and holding ShowBoxPergunta, so
// assigning it changes the question service for every caller.
TMsgPerguntaProc& MsgPerguntaProc = installService(userServices().questionBox, ShowBoxPergunta);

TBoxPergunta::TBoxPergunta(TComponent* AOwner)
    : TMessageBoxForm(AOwner, Design{.formColor = QColor(0, 128, 0),
                                     .discColor = QColor(0, 128, 0),
                                     .memoTextColor = Qt::white,
                                     .symbol = QStringLiteral("S/N"),
                                     .symbolColor = Qt::white,
                                     .symbolBackground = QColor(),
                                     .symbolFont = QStringLiteral("Times New Roman"),
                                     .symbolPixelHeight = 37,
                                     .disc = QRect(0, 8, 73, 73),
                                     .clientWidth = 541})
{
    setUniqueName(QStringLiteral("BoxPergunta"));
    QPushButton* sim = addButton(QStringLiteral("BSim"), QStringLiteral("&Sim"),
                                 QStringLiteral("Responde\n'Sim' a este\nDiálogo"), 184, ModalResults::mrYes, true);
    QPushButton* nao = addButton(QStringLiteral("BNao"), QStringLiteral("&Não"),
                                 QStringLiteral("Responde\n'Não' a este\nDiálogo"), 304, ModalResults::mrNo, false);
    // The click handlers run before the button's modal result ends the loop.
    disconnect(sim, &QPushButton::clicked, this, nullptr);
    disconnect(nao, &QPushButton::clicked, this, nullptr);
    connect(sim, &QPushButton::clicked, this, [this] {
        BSimClick(this);
        SetModalResult(ModalResults::mrYes);
    });
    connect(nao, &QPushButton::clicked, this, [this] {
        BNaoClick(this);
        SetModalResult(ModalResults::mrNo);
    });
    setCancelButton(nao);
    translate(QStringLiteral("boxPergunta"));
    // FormShow is hooked by its name, so renaming the method breaks the hook; it resets Resposta
    // so that each showing starts unanswered.
    SetOnShow(TMethod{this, QStringLiteral("FormShow")});
}

void TBoxPergunta::FormShow(QObject*)
{
    Resposta = 0;
}

void TBoxPergunta::BSimClick(QObject*)
{
    Resposta = kYes;
}

void TBoxPergunta::BNaoClick(QObject*)
{
    Resposta = kNo;
}

quint16 ShowBoxPergunta(const QString& Caption, const QString& Message, bool Beep)
{
    quint16 answer = TBoxPergunta::kNo;
    // Example: a click on Sim sets Resposta to 6 and then mrYes, and this callback copies 6 into
    // answer. A close by the title bar leaves 0, which becomes 7.
    TMessageBoxForm::run<TBoxPergunta>(Caption, Message, Beep, [&answer](TBoxPergunta& box) {
        // Closed by the close box or the system menu: no answer means "no".
        if (box.Resposta == 0)
            box.Resposta = TBoxPergunta::kNo;
        answer = box.Resposta;
    });
    return answer;
}

quint16 MsgPergunta(const QString& Caption, const QString& Message, bool Beep)
{
    if (MsgPerguntaProc)
        return MsgPerguntaProc(Caption, Message, Beep);
    return ShowBoxPergunta(Caption, Message, Beep);
}
