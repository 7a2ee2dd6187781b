#include "platform/scheduler/systemdunits.h"

#include <QJsonArray>
#include <algorithm>
#include <bit>
#include <QJsonDocument>
#include <QJsonObject>

namespace SystemdUnits {

namespace {
const QString kTaskKey = QStringLiteral("X-Tessary-Task=");
// A unit name is at most 255 bytes; ".service" is the longer suffix.
constexpr int kMaxUnitBaseName = 255 - 8;
const char* const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

QString timeText(const QTime& time)
{
    return (time.isValid() ? time : QTime(0, 0)).toString(QStringLiteral("HH:mm:ss"));
}

QString dateText(const QDate& date)
{
    return (date.isValid() ? date : QDate::currentDate()).toString(QStringLiteral("yyyy-MM-dd"));
}

QStringList dayNames(quint32 bits)
{
    QStringList names;
    for (int i = 0; i < 7; ++i) {
        if (bits & (1u << i))
            names << QString::fromLatin1(kDayNames[i]);
    }
    return names;
}

QString numberList(quint32 bits, int count)
{
    QStringList numbers;
    for (int i = 0; i < count; ++i) {
        if (bits & (1u << i))
            numbers << QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    }
    return numbers.join(QLatin1Char(','));
}

QString monthList(quint32 months)
{
    if ((months & 0xFFF) == 0)
        throw ESchedulerError(QStringLiteral("A monthly task needs at least one month"));
    return (months & 0xFFF) == 0xFFF ? QStringLiteral("*") : numberList(months, 12);
}

// Unit files expand "%" specifiers in most values.
QString noSpecifiers(QString text)
{
    return text.replace(QLatin1Char('%'), QStringLiteral("%%"));
}

QJsonObject toJson(const ScheduledTask& task)
{
    const TaskTrigger& t = task.trigger;
    return QJsonObject{
        {QStringLiteral("name"), task.name},
        {QStringLiteral("application"), task.application},
        {QStringLiteral("arguments"), QJsonArray::fromStringList(task.arguments)},
        {QStringLiteral("workingDirectory"), task.workingDirectory},
        {QStringLiteral("creator"), task.creator},
        {QStringLiteral("comment"), task.comment},
        {QStringLiteral("kind"), int(t.kind)},
        {QStringLiteral("startDate"), t.startDate.toString(Qt::ISODate)},
        {QStringLiteral("startTime"), t.startTime.toString(Qt::ISODate)},
        {QStringLiteral("daysInterval"), t.daysInterval},
        {QStringLiteral("weeksInterval"), t.weeksInterval},
        {QStringLiteral("daysOfWeek"), qint64(t.daysOfWeek)},
        {QStringLiteral("days"), qint64(t.days)},
        {QStringLiteral("months"), qint64(t.months)},
        {QStringLiteral("whichWeek"), t.whichWeek},
    };
}
} // namespace

QString unitBaseName(const QString& taskName)
{
    QString escaped;
    const QByteArray utf8 = taskName.toUtf8();
    for (int i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':'
            || c == '_' || (c == '.' && i > 0);
        if (plain)
            escaped += QLatin1Char(c);
        else
            escaped += QStringLiteral("\\x%1").arg(uchar(c), 2, 16, QLatin1Char('0'));
    }
    return QStringLiteral("tessary-") + escaped;
}

QStringList timerLines(const TaskTrigger& t)
{
    const QString at = timeText(t.startTime);
    switch (t.kind) {
    case TaskTrigger::Once:
        return {QStringLiteral("OnCalendar=%1 %2").arg(dateText(t.startDate), at)};
    case TaskTrigger::Daily:
        if (t.daysInterval <= 1)
            return {QStringLiteral("OnCalendar=*-*-* %1").arg(at)};
        // Calendar expressions repeat within a month; a true interval runs from the first run.
        return {QStringLiteral("OnCalendar=%1 %2").arg(dateText(t.startDate), at),
                QStringLiteral("OnUnitActiveSec=%1d").arg(t.daysInterval)};
    case TaskTrigger::Weekly: {
        const QStringList days = dayNames(t.daysOfWeek);
        if (days.isEmpty())
            throw ESchedulerError(QStringLiteral("A weekly task needs at least one day of the week"));
        if (t.weeksInterval <= 1)
            return {QStringLiteral("OnCalendar=%1 *-*-* %2").arg(days.join(QLatin1Char(',')), at)};
        if (days.size() > 1)
            throw ESchedulerError(
                QStringLiteral("A task every %1 weeks can run on one day of the week only").arg(t.weeksInterval));
        // The first such day from the start date on, then every n weeks from there.
        QDate first = t.startDate.isValid() ? t.startDate : QDate::currentDate();
        const int bit = std::countr_zero(t.daysOfWeek & 0x7F);
        const int wanted = bit == 0 ? 7 : bit; // Qt counts Monday 1 to Sunday 7
        while (first.dayOfWeek() != wanted)
            first = first.addDays(1);
        return {QStringLiteral("OnCalendar=%1 %2").arg(dateText(first), at),
                QStringLiteral("OnUnitActiveSec=%1d").arg(7 * t.weeksInterval)};
    }
    case TaskTrigger::MonthlyDate: {
        const QString days = numberList(t.days, 31);
        if (days.isEmpty())
            throw ESchedulerError(QStringLiteral("A monthly task needs at least one day"));
        return {QStringLiteral("OnCalendar=*-%1-%2 %3").arg(monthList(t.months), days, at)};
    }
    case TaskTrigger::MonthlyDayOfWeek: {
        const QStringList days = dayNames(t.daysOfWeek);
        if (days.isEmpty())
            throw ESchedulerError(QStringLiteral("A monthly task needs a day of the week"));
        if (t.whichWeek < 1 || t.whichWeek > TaskTrigger::kLastWeek)
            throw ESchedulerError(QStringLiteral("No week %1 in a month").arg(t.whichWeek));
        // The last week is the last seven days, counted from the month's end.
        const QString week = t.whichWeek == TaskTrigger::kLastWeek
            ? QStringLiteral("~07/1")
            : QStringLiteral("-%1..%2").arg(1 + 7 * (t.whichWeek - 1), 2, 10, QLatin1Char('0'))
                  .arg(7 * t.whichWeek, 2, 10, QLatin1Char('0'));
        return {QStringLiteral("OnCalendar=%1 *-%2%3 %4").arg(days.join(QLatin1Char(',')), monthList(t.months), week, at)};
    }
    case TaskTrigger::AtBoot: return {QStringLiteral("OnBootSec=1min")};
    case TaskTrigger::AtLogon: return {QStringLiteral("OnStartupSec=1min")};
    }
    throw ESchedulerError(QStringLiteral("Unknown kind of schedule %1").arg(int(t.kind)));
}

QString execWord(const QString& word)
{
    QString escaped;
    for (const QChar c : word) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            escaped += QLatin1Char('\\');
        else if (c == QLatin1Char('%') || c == QLatin1Char('$'))
            escaped += c;
        escaped += c;
    }
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

void check(const ScheduledTask& task)
{
    if (task.name.trimmed().isEmpty())
        throw ESchedulerError(QStringLiteral("A task needs a name"));
    if (unitBaseName(task.name).size() > kMaxUnitBaseName)
        throw ESchedulerError(QStringLiteral("The task name \"%1\" is too long").arg(task.name));
    const auto hasControl = [](const QString& text) {
        return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
    };
    QStringList texts{task.name, task.application, task.workingDirectory, task.creator, task.comment};
    texts += task.arguments;
    for (const QString& text : texts) {
        if (hasControl(text))
            throw ESchedulerError(QStringLiteral("A task cannot hold a line break or another control character: \"%1\"")
                                      .arg(text.simplified()));
    }
    if (task.application.isEmpty())
        throw ESchedulerError(QStringLiteral("The task \"%1\" names no program").arg(task.name));
    if (!task.workingDirectory.isEmpty() && !task.workingDirectory.startsWith(QLatin1Char('/')))
        throw ESchedulerError(QStringLiteral("The working folder \"%1\" is not an absolute path").arg(task.workingDirectory));
}

QString serviceText(const ScheduledTask& task)
{
    check(task);
    QStringList words{execWord(task.application)};
    for (const QString& argument : task.arguments)
        words << execWord(argument);
    QString text = QStringLiteral("# A scheduled run of the Tessary report agent.\n[Unit]\n");
    text += QStringLiteral("Description=") + noSpecifiers(task.name) + QLatin1Char('\n');
    text += kTaskKey + QString::fromUtf8(QJsonDocument(toJson(task)).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
    text += QStringLiteral("\n[Service]\nType=oneshot\n");
    if (!task.workingDirectory.isEmpty())
        text += QStringLiteral("WorkingDirectory=") + noSpecifiers(task.workingDirectory) + QLatin1Char('\n');
    text += QStringLiteral("ExecStart=") + words.join(QLatin1Char(' ')) + QLatin1Char('\n');
    return text;
}

QString timerText(const ScheduledTask& task)
{
    check(task);
    QString text = QStringLiteral("# When the Tessary task of the same name runs.\n[Unit]\n");
    text += QStringLiteral("Description=") + noSpecifiers(task.name) + QLatin1Char('\n');
    text += QStringLiteral("\n[Timer]\n") + timerLines(task.trigger).join(QLatin1Char('\n')) + QLatin1Char('\n');
    text += QStringLiteral("\n[Install]\nWantedBy=timers.target\n");
    return text;
}

std::optional<ScheduledTask> readService(const QString& text)
{
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (!line.startsWith(kTaskKey))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line.mid(kTaskKey.size()).toUtf8()).object();
        if (o.isEmpty())
            return std::nullopt;
        ScheduledTask task;
        task.name = o.value(QStringLiteral("name")).toString();
        task.application = o.value(QStringLiteral("application")).toString();
        for (const QJsonValue& v : o.value(QStringLiteral("arguments")).toArray())
            task.arguments << v.toString();
        task.workingDirectory = o.value(QStringLiteral("workingDirectory")).toString();
        task.creator = o.value(QStringLiteral("creator")).toString();
        task.comment = o.value(QStringLiteral("comment")).toString();
        TaskTrigger& t = task.trigger;
        t.kind = TaskTrigger::Kind(o.value(QStringLiteral("kind")).toInt());
        t.startDate = QDate::fromString(o.value(QStringLiteral("startDate")).toString(), Qt::ISODate);
        t.startTime = QTime::fromString(o.value(QStringLiteral("startTime")).toString(), Qt::ISODate);
        t.daysInterval = o.value(QStringLiteral("daysInterval")).toInt(1);
        t.weeksInterval = o.value(QStringLiteral("weeksInterval")).toInt(1);
        t.daysOfWeek = quint32(o.value(QStringLiteral("daysOfWeek")).toInteger());
        t.days = quint32(o.value(QStringLiteral("days")).toInteger());
        t.months = quint32(o.value(QStringLiteral("months")).toInteger());
        t.whichWeek = o.value(QStringLiteral("whichWeek")).toInt(1);
        if (task.name.isEmpty())
            return std::nullopt;
        return task;
    }
    return std::nullopt;
}

} // namespace SystemdUnits
