/*
 * Validates spreadsheet margins, copies page setups between objects of the same type and builds
 * the filter with its own page setup as a child.
 */
#include "platform/report/rlxlsfilter.h"

#include "platform/base/errors.h"

#include <cmath>

TRLXLSPageSetup::TRLXLSPageSetup(QObject* parent) : TPersistent(parent) {}

double TRLXLSPageSetup::checkedMargin(double mm)
{
    // NaN, infinities, negatives and anything over kMaxMarginMM throw EConvertError, so the
    // caller's field keeps its old value.
    if (!std::isfinite(mm) || mm < 0 || mm > kMaxMarginMM)
        throw EConvertError(QStringLiteral("Invalid spreadsheet margin: %1 mm (0 to %2)").arg(mm).arg(kMaxMarginMM));
    return mm;
}

void TRLXLSPageSetup::Assign(const TPersistent* source)
{
    // Only another spreadsheet page setup is copied here; any other source goes to the base
    // Assign.
    if (qobject_cast<const TRLXLSPageSetup*>(source)) {
        assignPublishedProperties(source);
        return;
    }
    TPersistent::Assign(source);
}

TPersistent* TRLXLSPageSetup::GetOwner() const
{
    return qobject_cast<TPersistent*>(parent());
}

TRLXLSFilter::TRLXLSFilter(TComponent* AOwner)
    : TRLCustomFilter(AOwner, QStringLiteral("Excel Spreadsheet")), m_pageSetup(new TRLXLSPageSetup(this))
{
}
