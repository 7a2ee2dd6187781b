/*
 * Converts between Qt dates and script date-times, days since 1899-12-30 with the time of day as
 * fraction: the floor picks the date, the fraction the milliseconds.
 */
#include "platform/script/lang/datetime.h"

#include <cmath>

namespace Script {

namespace {
const QDate& epoch()
{
    static const QDate day(1899, 12, 30);
    return day;
}
}

double toScriptDate(const QDate& value)
{
    return double(epoch().daysTo(value));
}

double toScriptDateTime(const QDateTime& value)
{
    const QTime t = value.time();
    return toScriptDate(value.date()) + t.msecsSinceStartOfDay() / 86400000.0;
}

QDate dateOf(double days)
{
    return epoch().addDays(qint64(std::floor(days)));
}

QTime timeOf(double days)
{
    const double fraction = days - std::floor(days);
    qint64 ms = std::llround(fraction * 86400000.0);
    // Rounding can reach a full day, which QTime cannot hold, so it is clamped to 23:59:59.999.
    if (ms >= 86400000)
        ms = 86399999;
    return QTime::fromMSecsSinceStartOfDay(int(ms));
}

QDateTime fromScriptDateTime(double days)
{
    return QDateTime(dateOf(days), timeOf(days));
}

} // namespace Script
