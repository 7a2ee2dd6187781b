/*
 * Constructs the rich-text export filter, giving the base class its display name.
 */
#include "platform/report/rlrichfilter.h"

TRLRichFilter::TRLRichFilter(TComponent* AOwner) : TRLCustomFilter(AOwner, QStringLiteral("Rich Text Format")) {}
