/*
 * Assigns each user service in userServices() its real implementation from this layer, overwriting
 * whatever was put there before, with the mail sender wrapping
 * TFormSendMailOptions::EnviarPorEmail.
 */
#include "components/componentservices.h"

#include "components/boxerro.h"
#include "components/boxinformacao.h"
#include "components/boxpergunta.h"
#include "components/extensos.h"
#include "components/sendmailoptions.h"
#include "platform/controls/userservices.h"

void installComponentServices()
{
    TUserServices& s = userServices();
    s.errorBox = ShowBoxErro;
    s.informationBox = ShowBoxInformacao;
    s.questionBox = ShowBoxPergunta;
    s.amountInWords = ExtensoValor;
    s.sendByMail = [](TRLGraphicStorage& pages) { TFormSendMailOptions::EnviarPorEmail(pages); };
}
