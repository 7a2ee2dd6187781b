/*
 * Converts the controls' alignment pair into Qt alignment flags and converts between QDateTime and
 * the TDateTime double counted from kDateTimeEpoch. Both date conversions measure the time of day
 * in milliseconds of kMsecsPerDay.
 */
#include "platform/controls/controltypes.h"

#include <cmath>

namespace Controls {
namespace {
const QDate kDateTimeEpoch(1899, 12, 30);
constexpr qint64 kMsecsPerDay = 24LL * 60 * 60 * 1000;
}

Qt::Alignment toQtAlignment(TAlignment alignment, TTextLayout layout)
{
    Qt::Alignment a;
    switch (alignment) {
    case taLeftJustify:
        a = Qt::AlignLeft;
        break;
    case taRightJustify:
        a = Qt::AlignRight;
        break;
    case taCenter:
        a = Qt::AlignHCenter;
        break;
    }
    switch (layout) {
    case tlTop:
        a |= Qt::AlignTop;
        break;
    case tlCenter:
        a |= Qt::AlignVCenter;
        break;
    case tlBottom:
        a |= Qt::AlignBottom;
        break;
    }
    return a;
}

double toDateTimeValue(const QDateTime& value)
{
    if (!value.isValid())
        return 0.0;
    // For 31 December 1899 at 18:00, days is 1 and fraction is 0.75, giving 1.75. An invalid
    // QDateTime yields 0.0, the same value as the epoch at midnight.
    const double days = double(kDateTimeEpoch.daysTo(value.date()));
    const double fraction = double(value.time().msecsSinceStartOfDay()) / double(kMsecsPerDay);
    // Before the epoch the fraction still counts forward from midnight: -1.25 is 29 Dec 1899, 6:00.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime fromDateTimeValue(double value)
{
    if (!std::isfinite(value))
        return QDateTime(kDateTimeEpoch, QTime(0, 0));
    const double whole = std::trunc(value);
    const double fraction = std::fabs(value - whole);
    qint64 msecs = std::llround(fraction * double(kMsecsPerDay));
    qint64 days = qint64(whole);
    // Rounding can reach a whole day. For example, 2.9999999999 rounds to kMsecsPerDay
    // milliseconds, which becomes day 3 at midnight, or day -3 for -2.9999999999.
    if (msecs >= kMsecsPerDay) {
        msecs -= kMsecsPerDay;
        days += value < 0 ? -1 : 1;
    }
    return QDateTime(kDateTimeEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(msecs)));
}
}
