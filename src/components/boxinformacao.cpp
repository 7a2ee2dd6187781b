/*
 * Builds the yellow information box from a Design record and one OK button. MsgInformacao shows it
 * through the replaceable MsgInformacaoProc, and ShowBoxInformacao runs it modally with an empty
 * after-close callback, since the box has no answer to read.
 */
#include "components/boxinformacao.h"

#include "platform/controls/userservices.h"

#include <QPushButton>

// Set during static initialization: the variable is bound to userServices().informationBox with
// ShowBoxInformacao as its value, so assigning it changes what every caller of that service gets.
TMsgInformacaoProc& MsgInformacaoProc = installService(userServices().informationBox, ShowBoxInformacao);

TBoxInformacao::TBoxInformacao(TComponent* AOwner)
    : TMessageBoxForm(AOwner, Design{.formColor = QColor(255, 255, 0),
                                     .discColor = QColor(255, 255, 0),
                                     .memoTextColor = Qt::black,
                                     .symbol = QStringLiteral("!!"),
                                     .symbolColor = Qt::black,
                                     .symbolBackground = QColor(),
                                     .symbolFont = QStringLiteral("Times New Roman"),
                                     .symbolPixelHeight = 48,
                                     .disc = QRect(8, 8, 65, 73),
                                     .clientWidth = 540})
{
    setUniqueName(QStringLiteral("BoxInformacao"));
    addButton(QStringLiteral("BOk"), QStringLiteral("OK"), QStringLiteral("Fecha\nDiálogo"), 256, ModalResults::mrOk,
              true);
    translate(QStringLiteral("boxInformacao"));
}

void ShowBoxInformacao(const QString& Caption, const QString& Message, bool Beep)
{
    TMessageBoxForm::run<TBoxInformacao>(Caption, Message, Beep, [](TBoxInformacao&) {});
}

void MsgInformacao(const QString& Caption, const QString& Message, bool Beep)
{
    // An empty procedure falls back to showing the real box, so the message is never dropped.
    if (MsgInformacaoProc)
        MsgInformacaoProc(Caption, Message, Beep);
    else
        ShowBoxInformacao(Caption, Message, Beep);
}
