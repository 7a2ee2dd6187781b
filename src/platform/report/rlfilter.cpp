/*
 * The protected constructors set the DisplayName a subclass shows in the preview, while the public
 * ones leave it empty.
 */
#include "platform/report/rlfilter.h"

TRLCustomFilter::TRLCustomFilter(TComponent* AOwner) : TComponent(AOwner) {}

TRLCustomFilter::TRLCustomFilter(TComponent* AOwner, const QString& displayName)
    : TComponent(AOwner), m_displayName(displayName)
{
}

TRLCustomPrintFilter::TRLCustomPrintFilter(TComponent* AOwner) : TRLCustomFilter(AOwner) {}

TRLCustomPrintFilter::TRLCustomPrintFilter(TComponent* AOwner, const QString& displayName)
    : TRLCustomFilter(AOwner, displayName)
{
}
