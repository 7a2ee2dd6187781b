/*
 * Turns a stored trigger into the words the task list shows and tells which stored kind numbers
 * are valid. The bit sets are read through name tables that are indexed by bit position.
 */
#include "platform/scheduler/scheduledtask.h"

namespace {
const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kWeeks[] = {"first", "second", "third", "fourth", "last"};

// Bit i picks table[i]; bits at or above `count` are ignored, and when no bits are set the result
// is an empty string.
QString names(quint32 bits, const char* const* table, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i) {
        if (bits & (1u << i))
            list << QString::fromLatin1(table[i]);
    }
    return list.join(QStringLiteral(", "));
}

QString dayNumbers(quint32 bits)
{
    QStringList list;
    // Bit 0 is day 1, so the bits 0b101 give "1, 3".
    for (int i = 0; i < 31; ++i) {
        if (bits & (1u << i))
            list << QString::number(i + 1);
    }
    return list.join(QStringLiteral(", "));
}
}

bool TaskTrigger::isKind(qint64 kind)
{
    switch (kind) {
    case Once:
    case Daily:
    case Weekly:
    case MonthlyDate:
    case MonthlyDayOfWeek:
    case AtBoot:
    case AtLogon:
        return true;
    // 5 names no kind, so a stored 5 is refused like any other unknown number.
    default:
        return false;
    }
}

QString TaskTrigger::text() const
{
    // Seconds only where there are some, so the text says to the second when the task runs.
    const QTime time = startTime.isValid() ? startTime : QTime(0, 0);
    // An unset time reads as midnight; 10:30:00 shows as "At 10:30" and 10:30:15 as "At 10:30:15".
    const QString at = QStringLiteral("At %1").arg(
        time.toString(time.second() ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm")));
    switch (kind) {
    case Once:
        return at + QStringLiteral(" on ") + startDate.toString(QStringLiteral("yyyy-MM-dd"));
    case Daily:
        // An interval of zero or below also reads as every day.
        return daysInterval <= 1 ? at + QStringLiteral(" every day")
                                 : at + QStringLiteral(" every %1 days").arg(daysInterval);
    case Weekly:
        // daysOfWeek 10 (Monday 2 and Wednesday 8) with weeksInterval 2 gives "At 08:00 every Mon,
        // Wed of every 2 weeks".
        return at + QStringLiteral(" every %1 of ").arg(names(daysOfWeek, kDays, 7))
               + (weeksInterval <= 1 ? QStringLiteral("every week")
                                     : QStringLiteral("every %1 weeks").arg(weeksInterval));
    case MonthlyDate:
        return at + QStringLiteral(" on day %1 of %2").arg(dayNumbers(days), names(months, kMonths, 12));
    case MonthlyDayOfWeek:
        return at
               + QStringLiteral(" on the %1 %2 of %3")
                     .arg(QString::fromLatin1(kWeeks[qBound(1, whichWeek, kLastWeek) - 1]), names(daysOfWeek, kDays, 7),
                          names(months, kMonths, 12));
    case AtBoot:
        return QStringLiteral("At system startup");
    case AtLogon:
        return QStringLiteral("At logon");
    }
    // Every enumerator returns above, so only a number outside the enum reaches this line, and it
    // gives no text.
    return QString();
}
