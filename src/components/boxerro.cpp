/*
 * Builds the dark red error box from a Design record with a single OK button. Error messages reach
 * it either through the replaceable MsgErroProc or directly through ShowBoxErro.
 */
#include "components/boxerro.h"

#include "platform/controls/userservices.h"

#include <QPushButton>

// Set during static initialization: the variable is bound to userServices().errorBox with
// ShowBoxErro as its value, so assigning MsgErroProc changes the error service for every caller.
TMsgErroProc& MsgErroProc = installService(userServices().errorBox, ShowBoxErro);

TBoxErro::TBoxErro(TComponent* AOwner)
    : TMessageBoxForm(AOwner, Design{.formColor = QColor(187, 0, 0),
                                     .discColor = QColor(255, 0, 0),
                                     .memoTextColor = Qt::white,
                                     .symbol = QStringLiteral("e"),
                                     .symbolColor = Qt::black,
                                     .symbolBackground = QColor(255, 0, 0),
                                     .symbolFont = QStringLiteral("Geometr231 Hv BT"),
                                     .symbolPixelHeight = 48,
                                     .disc = QRect(8, 8, 65, 65),
                                     .clientWidth = 541})
{
    setUniqueName(QStringLiteral("BoxErro"));
    addButton(QStringLiteral("BOk"), QStringLiteral("OK"), QStringLiteral("Fecha\nDiálogo"), 256, ModalResults::mrOk,
              true);
    translate(QStringLiteral("boxErro"));
}

void ShowBoxErro(const QString& Caption, const QString& Message, bool Beep)
{
    TMessageBoxForm::run<TBoxErro>(Caption, Message, Beep, [](TBoxErro&) {});
}

void MsgErro(const QString& Caption, const QString& Message, bool Beep)
{
    // An empty MsgErroProc, for example one cleared by a test, falls back to the real box rather
    // than dropping the message.
    if (MsgErroProc)
        MsgErroProc(Caption, Message, Beep);
    else
        ShowBoxErro(Caption, Message, Beep);
}
