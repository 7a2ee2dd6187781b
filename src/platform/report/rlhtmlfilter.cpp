/*
 * Only sets the "HTML Document" display name of the filter.
 */
#include "platform/report/rlhtmlfilter.h"

TRLHTMLFilter::TRLHTMLFilter(TComponent* AOwner) : TRLCustomFilter(AOwner, QStringLiteral("HTML Document")) {}
