/*
 * Gives each new defaults component the dialog caption that the process's text object holds at
 * that moment.
 */
#include "components/xursearchdialogdefaults.h"

#include "components/xursearchdialogintl.h"

TXurSearchDialogDefaults::TXurSearchDialogDefaults(TComponent* AOwner) : TComponent(AOwner)
{
    m_dialogCaption = SearchDialogIntl().text(TXurSearchDialogIntl::CaptionDialog);
}
