/*
 * Constructs the draft filter, giving the print filter base the name "Draft Printer".
 */
#include "platform/report/rldraftfilter.h"

TRLDraftFilter::TRLDraftFilter(TComponent* AOwner) : TRLCustomPrintFilter(AOwner, QStringLiteral("Draft Printer")) {}
