#include "platform/scheduler/systemdunits.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

namespace SystemdUnits {

namespace {
const QString kTaskKey = QStringLiteral("X-Tessary-Task=");
// A unit name is at most 255 bytes; ".service" is the longer suffix.
constexpr int kMaxUnitBaseName = 255 - 8;
const char* const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// The wizard's spin edits: every 1 to 255 days, every 1 to 52 weeks.
constexpr int kMaxDaysInterval = 255;
constexpr int kMaxWeeksInterval = 52;
// systemd-analyze reads a few small files; it answers within seconds.
constexpr int kVerifyTimeoutMs = 30000;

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
        {QStringLiteral("priority"), task.settings.priority},
        {QStringLiteral("flags"), qint64(task.settings.flags)},
        {QStringLiteral("idleWait"), qint64(task.settings.idleWait)},
        {QStringLiteral("binaryData"), QJsonArray::fromStringList(task.settings.binaryData)},
        {QStringLiteral("timeLimit"), task.timeLimit},
    };
}
} // namespace

QString markerName(const QString& unitBase)
{
    return QString::fromLatin1(QCryptographicHash::hash(unitBase.toUtf8(), QCryptographicHash::Sha1).toHex());
}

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

namespace {
QString calendarLine(const QString& expression, const QString& at)
{
    return QStringLiteral("OnCalendar=") + expression + QLatin1Char(' ') + at;
}

// Given dates, one calendar line for each month they fall in: "OnCalendar=2026-12-14,16,18 10:30:00".
QStringList datedLines(QList<QDate> dates, const QString& at)
{
    std::sort(dates.begin(), dates.end());
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    QStringList lines;
    for (qsizetype i = 0; i < dates.size();) {
        const QDate month = dates[i];
        QStringList days;
        for (; i < dates.size() && dates[i].year() == month.year() && dates[i].month() == month.month(); ++i)
            days << QStringLiteral("%1").arg(dates[i].day(), 2, 10, QLatin1Char('0'));
        lines << calendarLine(QStringLiteral("%1-%2-%3")
                                  .arg(month.year(), 4, 10, QLatin1Char('0'))
                                  .arg(month.month(), 2, 10, QLatin1Char('0'))
                                  .arg(days.join(QLatin1Char(','))),
                              at);
    }
    return lines;
}

// A schedule that repeats within months (`weekdays` "Mon,Wed" or empty, the `months` bits,
// `days` the day-of-month part), from `start` on. Once the start is past it is the one calendar
// line; a start still to come keeps the start month's own dates (those `runsOn` accepts from the
// start day on), then the start year's later months, then every month of the years after.
QStringList fromStart(const QDate& start, const QDate& today, const QString& weekdays, quint32 months,
                      const QString& days, const std::function<bool(const QDate&)>& runsOn, const QString& at)
{
    const QString prefix = weekdays.isEmpty() ? QString() : weekdays + QLatin1Char(' ');
    if (start <= today)
        return {calendarLine(prefix + QStringLiteral("*-%1-%2").arg(monthList(months), days), at)};
    QList<QDate> first;
    if (months & (1u << (start.month() - 1))) {
        for (QDate d = start; d.month() == start.month(); d = d.addDays(1)) {
            if (runsOn(d))
                first << d;
        }
    }
    QStringList lines = datedLines(first, at);
    const quint32 later = months & 0xFFF & ~((1u << start.month()) - 1);
    if (later)
        lines << calendarLine(prefix
                                  + QStringLiteral("%1-%2-%3")
                                        .arg(start.year(), 4, 10, QLatin1Char('0'))
                                        .arg(numberList(later, 12), days),
                              at);
    lines << calendarLine(
        prefix
            + QStringLiteral("%1/1-%2-%3").arg(start.year() + 1, 4, 10, QLatin1Char('0')).arg(monthList(months), days),
        at);
    return lines;
}

// Every `step` days from each of `firsts`, written as dates from `today` (or the start, when
// later) for kEnumeratedYears years.
QStringList everyNDays(const QList<QDate>& firsts, int step, const QDate& from, const QString& at)
{
    const QDate until = from.addYears(kEnumeratedYears);
    QList<QDate> dates;
    for (const QDate& first : firsts) {
        QDate d = first;
        if (d < from)
            d = d.addDays((first.daysTo(from) + step - 1) / step * step);
        for (; d < until; d = d.addDays(step))
            dates << d;
    }
    return datedLines(dates, at);
}

int weekdayBit(const QDate& date)
{
    return date.dayOfWeek() % 7; // Sunday 0 .. Saturday 6, as the day bits count
}

// Where the timer of an at-boot task keeps that it ran in this boot (%b: the boot's id), so a new
// login in the same boot does not run it again. The name is a digest of the unit's: hex digits
// only, the same text in a condition and in a command line.
QString bootMarker(const QString& unitBase)
{
    return QStringLiteral("%S/tessary/boot/%b/") + markerName(unitBase);
}
} // namespace

QStringList timerLines(const TaskTrigger& t, const QDate& today)
{
    const QString at = timeText(t.startTime);
    const QDate start = t.startDate.isValid() ? t.startDate : today;
    const QDate from = qMax(start, today);
    switch (t.kind) {
    case TaskTrigger::Once:
        return {calendarLine(dateText(start), at)};
    case TaskTrigger::Daily:
        if (t.daysInterval < 1 || t.daysInterval > kMaxDaysInterval)
            throw ESchedulerError(QStringLiteral("A task every %1 days cannot be kept").arg(t.daysInterval));
        if (t.daysInterval == 1)
            return fromStart(
                start, today, QString(), 0xFFF, QStringLiteral("*"), [](const QDate&) { return true; }, at);
        return everyNDays({start}, t.daysInterval, from, at);
    case TaskTrigger::Weekly: {
        const QStringList days = dayNames(t.daysOfWeek);
        if (days.isEmpty())
            throw ESchedulerError(QStringLiteral("A weekly task needs at least one day of the week"));
        if (t.weeksInterval < 1 || t.weeksInterval > kMaxWeeksInterval)
            throw ESchedulerError(QStringLiteral("A task every %1 weeks cannot be kept").arg(t.weeksInterval));
        if (t.weeksInterval == 1)
            return fromStart(
                start, today, days.join(QLatin1Char(',')), 0xFFF, QStringLiteral("*"),
                [&](const QDate& d) { return t.daysOfWeek & (1u << weekdayBit(d)); }, at);
        // Weeks count from the one the start date falls in (weeks begin on Sunday); a chosen day
        // of that week before the start date waits for the next week that runs.
        const QDate weekStart = start.addDays(-weekdayBit(start));
        const int step = 7 * t.weeksInterval;
        QList<QDate> firsts;
        for (int bit = 0; bit < 7; ++bit) {
            if (!(t.daysOfWeek & (1u << bit)))
                continue;
            QDate first = weekStart.addDays(bit);
            if (first < start)
                first = first.addDays(step);
            firsts << first;
        }
        return everyNDays(firsts, step, from, at);
    }
    case TaskTrigger::MonthlyDate: {
        const QString days = numberList(t.days, 31);
        if (days.isEmpty())
            throw ESchedulerError(QStringLiteral("A monthly task needs at least one day"));
        return fromStart(
            start, today, QString(), t.months, days, [&](const QDate& d) { return t.days & (1u << (d.day() - 1)); },
            at);
    }
    case TaskTrigger::MonthlyDayOfWeek: {
        const QStringList days = dayNames(t.daysOfWeek);
        if (days.isEmpty())
            throw ESchedulerError(QStringLiteral("A monthly task needs a day of the week"));
        if (t.whichWeek < 1 || t.whichWeek > TaskTrigger::kLastWeek)
            throw ESchedulerError(QStringLiteral("No week %1 in a month").arg(t.whichWeek));
        const bool last = t.whichWeek == TaskTrigger::kLastWeek;
        // The last week is the last seven days, counted from the month's end.
        const QString week = last ? QStringLiteral("~07/1")
                                  : QStringLiteral("%1..%2")
                                        .arg(1 + 7 * (t.whichWeek - 1), 2, 10, QLatin1Char('0'))
                                        .arg(7 * t.whichWeek, 2, 10, QLatin1Char('0'));
        const auto runsOn = [&](const QDate& d) {
            const bool inWeek = last ? d.day() > d.daysInMonth() - 7 : (d.day() - 1) / 7 + 1 == t.whichWeek;
            return inWeek && (t.daysOfWeek & (1u << weekdayBit(d)));
        };
        QStringList lines = fromStart(start, today, days.join(QLatin1Char(',')), t.months, week, runsOn, at);
        // "*-01,03~07/1" is systemd's way of counting from the month's end: no "-" before "~".
        for (QString& line : lines)
            line.replace(QStringLiteral("-~"), QStringLiteral("~"));
        return lines;
    }
    case TaskTrigger::AtBoot:
    case TaskTrigger::AtLogon:
        // When the user's service manager starts: at logon (at boot when the user lingers). The
        // timer is only enabled when saved, so this does not run at once.
        return {QStringLiteral("OnStartupSec=0")};
    }
    throw ESchedulerError(QStringLiteral("Unknown kind of schedule %1").arg(int(t.kind)));
}

bool runsOnDates(const TaskTrigger& trigger)
{
    return trigger.kind != TaskTrigger::AtBoot && trigger.kind != TaskTrigger::AtLogon;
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
    if (task.timeLimit < 0)
        throw ESchedulerError(QStringLiteral("A time limit of %1 seconds cannot be kept").arg(task.timeLimit));
    // WorkingDirectory= takes its value as it stands: no quotes, no escapes. A final "\" would
    // carry the line on and swallow the next setting, a final blank is cut off, and systemd refuses
    // a path with "." or ".." in it.
    const QString& folder = task.workingDirectory;
    if (!folder.isEmpty()
        && (!folder.startsWith(QLatin1Char('/')) || QDir::cleanPath(folder) != folder
            || folder.endsWith(QLatin1Char('\\')) || folder.trimmed() != folder))
        throw ESchedulerError(
            QStringLiteral("The working folder \"%1\" is not an absolute path as systemd takes it").arg(folder));
}

QString plainValue(const QString& value)
{
    QString text = noSpecifiers(value);
    if (text.endsWith(QLatin1Char('\\')))
        text += QLatin1Char('\\');
    return text;
}

QString serviceText(const ScheduledTask& task, const QString& runMarker)
{
    check(task);
    QStringList words{execWord(task.application)};
    for (const QString& argument : task.arguments)
        words << execWord(argument);
    QString text = QStringLiteral("# A scheduled run of the Tessary report agent.\n[Unit]\n");
    text += QStringLiteral("Description=") + plainValue(task.name) + QLatin1Char('\n');
    // A key systemd ignores; JSON escapes every control character and ends the line with "}".
    text +=
        kTaskKey + QString::fromUtf8(QJsonDocument(toJson(task)).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
    if (task.settings.has(TaskSettings::DontStartIfOnBatteries))
        text += QStringLiteral("ConditionACPower=true\n");
    text += QStringLiteral("\n[Service]\nType=oneshot\n");
    if (!task.workingDirectory.isEmpty())
        text += QStringLiteral("WorkingDirectory=") + noSpecifiers(task.workingDirectory) + QLatin1Char('\n');
    if (task.settings.priority == TaskSettings::Idle)
        text += QStringLiteral("Nice=19\nIOSchedulingClass=idle\n");
    // The program keeps its own limit; this one ends a run that did not.
    if (task.timeLimit > 0)
        text += QStringLiteral("TimeoutStartSec=%1s\n").arg(qint64(task.timeLimit) + kStopGraceSeconds);
    if (task.trigger.kind == TaskTrigger::AtBoot) {
        // Noted for the timer's condition: this boot has had its run. "-": a marker that cannot be
        // written does not keep the report from running.
        const QString marker = bootMarker(unitBaseName(task.name));
        text += QStringLiteral("ExecStartPre=-/usr/bin/mkdir -p \"%1\"\n").arg(marker.section(QLatin1Char('/'), 0, -2));
        text += QStringLiteral("ExecStartPre=-/usr/bin/touch \"%1\"\n").arg(marker);
    }
    if (!runMarker.isEmpty()) {
        text += QStringLiteral("ExecStartPre=-/usr/bin/mkdir -p ") + execWord(QFileInfo(runMarker).path())
                + QLatin1Char('\n');
        text += QStringLiteral("ExecStartPre=-/usr/bin/touch ") + execWord(runMarker) + QLatin1Char('\n');
    }
    text += QStringLiteral("ExecStart=") + words.join(QLatin1Char(' ')) + QLatin1Char('\n');
    return text;
}

QString timerText(const ScheduledTask& task, const QDate& today)
{
    check(task);
    QString text = QStringLiteral("# When the Tessary task of the same name runs.\n[Unit]\n");
    text += QStringLiteral("Description=") + plainValue(task.name) + QLatin1Char('\n');
    if (task.trigger.kind == TaskTrigger::AtBoot)
        text += QStringLiteral("ConditionPathExists=!") + bootMarker(unitBaseName(task.name)) + QLatin1Char('\n');
    text += QStringLiteral("\n[Timer]\n") + timerLines(task.trigger, today).join(QLatin1Char('\n')) + QLatin1Char('\n');
    // On time to the second, so the run is when the window says; a dated run missed while the
    // computer was off or the user logged out runs when the timer is back.
    text += QStringLiteral("AccuracySec=1s\n");
    if (runsOnDates(task.trigger))
        text += QStringLiteral("Persistent=true\n");
    text += QStringLiteral("\n[Install]\nWantedBy=timers.target\n");
    return text;
}

void verify(const QStringList& unitFiles)
{
    if (QStandardPaths::findExecutable(QStringLiteral("systemd-analyze")).isEmpty())
        throw ESchedulerError(QStringLiteral("systemd-analyze is not installed: the task cannot be checked"));
    // systemd-analyze reads an argument "FILE:NAME" as the file FILE checked under the unit name
    // NAME, so a unit whose name holds ":" (a task named "Vendas 10:30") would be taken apart.
    // Each file is checked through a link of a plain name, under its own name, from the links' folder.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw ESchedulerError(
            QStringLiteral("Cannot make a folder to check the task in: %1").arg(scratch.errorString()));
    QStringList arguments{QStringLiteral("verify"), QStringLiteral("--man=no"),
                          QStringLiteral("--recursive-errors=no")};
    for (int i = 0; i < unitFiles.size(); ++i) {
        const QFileInfo unit(unitFiles[i]);
        const QString plain = QStringLiteral("unit%1.%2").arg(i).arg(unit.suffix());
        if (!QFile::link(unit.absoluteFilePath(), scratch.filePath(plain)))
            throw ESchedulerError(QStringLiteral("Cannot check \"%1\": no link to it can be made").arg(unitFiles[i]));
        arguments << plain + QLatin1Char(':') + unit.fileName();
    }
    QProcess analyze;
    analyze.setWorkingDirectory(scratch.path());
    // Offline and on these files alone: a broken unit elsewhere on the system is not this task's fault.
    analyze.start(QStringLiteral("systemd-analyze"), arguments);
    if (!analyze.waitForFinished(kVerifyTimeoutMs)) {
        analyze.kill();
        analyze.waitForFinished();
        throw ESchedulerError(QStringLiteral("systemd-analyze verify did not answer"));
    }
    if (analyze.exitStatus() != QProcess::NormalExit || analyze.exitCode() != 0) {
        const QString message = QString::fromLocal8Bit(analyze.readAllStandardError()).trimmed();
        throw ESchedulerError(QStringLiteral("systemd refuses the task: %1").arg(message));
    }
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
        // Numbers a damaged file may hold anything in: a kind or a priority out of range is no task.
        const qint64 kind = o.value(QStringLiteral("kind")).toInteger(-1);
        if (!TaskTrigger::isKind(kind))
            return std::nullopt;
        t.kind = TaskTrigger::Kind(kind);
        t.startDate = QDate::fromString(o.value(QStringLiteral("startDate")).toString(), Qt::ISODate);
        // To the second, as the timer runs it ("10:30.5" reads as a time with milliseconds).
        const QTime time = QTime::fromString(o.value(QStringLiteral("startTime")).toString(), Qt::ISODate);
        t.startTime = time.isValid() ? QTime(time.hour(), time.minute(), time.second()) : time;
        t.daysInterval = o.value(QStringLiteral("daysInterval")).toInt(1);
        t.weeksInterval = o.value(QStringLiteral("weeksInterval")).toInt(1);
        t.daysOfWeek = quint32(o.value(QStringLiteral("daysOfWeek")).toInteger());
        t.days = quint32(o.value(QStringLiteral("days")).toInteger());
        t.months = quint32(o.value(QStringLiteral("months")).toInteger());
        t.whichWeek = o.value(QStringLiteral("whichWeek")).toInt(1);
        TaskSettings& settings = task.settings;
        settings.priority = o.value(QStringLiteral("priority")).toInt(TaskSettings::Normal);
        if (settings.priority < TaskSettings::Idle || settings.priority > TaskSettings::RealTime)
            return std::nullopt;
        settings.flags = quint32(o.value(QStringLiteral("flags")).toInteger());
        settings.idleWait = quint32(o.value(QStringLiteral("idleWait")).toInteger());
        for (const QJsonValue& v : o.value(QStringLiteral("binaryData")).toArray())
            settings.binaryData << v.toString();
        task.timeLimit = qMax(0, o.value(QStringLiteral("timeLimit")).toInt(0));
        if (task.name.isEmpty())
            return std::nullopt;
        return task;
    }
    return std::nullopt;
}

} // namespace SystemdUnits
