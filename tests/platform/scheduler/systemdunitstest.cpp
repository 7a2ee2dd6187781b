/*
 * Checks how SystemdUnits turns a TaskTrigger into timer lines and a ScheduledTask into service
 * text. Calendar schedules are compared with the runs systemd-analyze computes and with a
 * day-by-day walk of the calendar. Other tests cover day intervals written as explicit dates,
 * refusal of schedules that cannot be kept, escaping of typed text in unit names and ExecStart,
 * and reading a service back into an equal task. systemd's own verify is run on written files.
 * Tests that need systemd-analyze skip when it is not installed.
 */
#include "platform/scheduler/systemdunits.h"

#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

namespace {

// A trigger of the given kind, starting at 10:30 on a fixed Monday, with every other field left at
// its default.
TaskTrigger trigger(TaskTrigger::Kind kind)
{
    TaskTrigger t;
    t.kind = kind;
    t.startDate = QDate(2024, 3, 4); // a Monday
    t.startTime = QTime(10, 30);
    return t;
}

bool haveSystemdAnalyze()
{
    return !QStandardPaths::findExecutable(QStringLiteral("systemd-analyze")).isEmpty();
}

// The first `count` times systemd itself would run a timer with these lines, from now on (its
// `calendar --iterations`, every expression at once, merged).
QList<QDateTime> systemdElapses(const QStringList& lines, int count)
{
    // mid(11) drops the 11 characters of "OnCalendar=", leaving the bare calendar expression.
    QStringList expressions;
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("OnCalendar=")))
            expressions << line.mid(11);
    }
    QProcess analyze;
    // All expressions go to one call, which lists up to count elapses for each. Each of the
    // timer's first count runs is among the first count of some expression, so sorting the whole
    // list and keeping count entries gives the timer's own first runs.
    analyze.start(QStringLiteral("systemd-analyze"),
                  QStringList{QStringLiteral("calendar"), QStringLiteral("--iterations=%1").arg(count)} + expressions);
    // EXPECT rather than ASSERT: a failed run still returns whatever was read, and the caller's
    // comparison shows the difference.
    EXPECT_TRUE(analyze.waitForFinished(60000));
    EXPECT_EQ(analyze.exitCode(), 0) << analyze.readAllStandardError().toStdString();
    QList<QDateTime> elapses;
    // Matches both the first elapse and each following iteration. It skips the weekday word and
    // captures the date and time, read as local time.
    static const QRegularExpression elapse(QStringLiteral("(?:Next elapse|Iter\\. #\\d+): \\w+ (\\S+ \\S+)"));
    for (const QString& out : QString::fromUtf8(analyze.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = elapse.match(out);
        if (m.hasMatch())
            elapses << QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    std::sort(elapses.begin(), elapses.end());
    return elapses.mid(0, count);
}

// The first `count` runs after now of a schedule that runs at `at` on the days `runsOn` takes,
// found by walking the calendar day by day.
QList<QDateTime> expectedRuns(const std::function<bool(const QDate&)>& runsOn, const QTime& at, int count)
{
    // Walks from today for at most three years and keeps only moments after now, so today's run
    // counts only while its time has not passed. A schedule with fewer runs in three years gives a
    // shorter list.
    const QDateTime now = QDateTime::currentDateTime();
    QList<QDateTime> runs;
    for (QDate d = now.date(); runs.size() < count && d < now.date().addYears(3); d = d.addDays(1)) {
        if (runsOn(d) && QDateTime(d, at) > now)
            runs << QDateTime(d, at);
    }
    return runs;
}

int weekday(const QDate& d)
{
    // dayOfWeek gives 1 for Monday to 7 for Sunday, so % 7 moves only Sunday, to 0. The daysOfWeek
    // masks below use bit weekday(d): 2 is Monday, 4 Tuesday, 32 Friday and 64 Saturday.
    return d.dayOfWeek() % 7; // Sunday 0
}

TEST(SystemdUnits, TimersRunOnTheDaysAskedFromTheStartDateOn)
{
    if (!haveSystemdAnalyze())
        GTEST_SKIP() << "systemd-analyze is not installed";
    const QDate today = QDate::currentDate();
    const QTime at(10, 30);
    const auto make = [&](TaskTrigger::Kind kind, const QDate& start) {
        TaskTrigger t;
        t.kind = kind;
        t.startDate = start;
        t.startTime = at;
        return t;
    };
    // Start dates 40 days back and 45 days ahead check schedules both after they began and before
    // they begin.
    const QDate past = today.addDays(-40), future = today.addDays(45);
    auto everyThirdDay = make(TaskTrigger::Daily, past);
    everyThirdDay.daysInterval = 3;
    auto everyTwoDaysLater = make(TaskTrigger::Daily, future);
    everyTwoDaysLater.daysInterval = 2;
    auto dailyLater = make(TaskTrigger::Daily, future);
    auto mondayFriday = make(TaskTrigger::Weekly, future);
    mondayFriday.daysOfWeek = 2 | 32;
    auto fortnightly = make(TaskTrigger::Weekly, past);
    fortnightly.daysOfWeek = 2 | 32; // Monday and Friday of every other week
    fortnightly.weeksInterval = 2;
    auto firstAndLast = make(TaskTrigger::MonthlyDate, today);
    // Day n of the month is bit n - 1, so 1u and 1u << 30 are the 1st and the 31st. 0xFFF takes
    // all twelve months, and a month without a 31st runs on the 1st alone.
    firstAndLast.days = 1u | (1u << 30);
    firstAndLast.months = 0xFFF;
    auto fifteenthLater = make(TaskTrigger::MonthlyDate, future);
    fifteenthLater.days = 1u << 14;
    // Months are bits 0 to 11, so future.month() % 12 is the bit of the month that follows. A
    // start in March leaves out bit 3, April, and one in December leaves out bit 0, January, as
    // the month test in runsOn expects.
    fifteenthLater.months = 0xFFF & ~(1u << (future.month() % 12)); // all but the month after the start's
    auto lastSaturday = make(TaskTrigger::MonthlyDayOfWeek, past);
    // The last Saturday of each month, which runsOn finds as a Saturday within the month's last
    // seven days.
    lastSaturday.whichWeek = TaskTrigger::kLastWeek;
    lastSaturday.daysOfWeek = 64;
    lastSaturday.months = 0xFFF;
    auto secondTuesdayLater = make(TaskTrigger::MonthlyDayOfWeek, future);
    // whichWeek 2 with mask 4 is the second Tuesday, the one on days 8 to 14.
    secondTuesdayLater.whichWeek = 2;
    secondTuesdayLater.daysOfWeek = 4;
    secondTuesdayLater.months = 0xFFF;

    // weekOfPast is the Sunday that opens past's week. runsOn counts whole weeks from it and runs
    // on even ones, so a week's Monday and Friday run or skip together. With past on a Wednesday,
    // the days 0 to 6 after that Sunday are week 0 and run from past on, and days 7 to 13 are
    // skipped.
    const QDate weekOfPast = past.addDays(-weekday(past));
    const struct {
        const char* what;
        TaskTrigger trigger;
        std::function<bool(const QDate&)> runsOn;
        int count;
    } cases[] = {
        {"once, later", make(TaskTrigger::Once, future), [&](const QDate& d) { return d == future; }, 1},
        {"daily from today", make(TaskTrigger::Daily, today), [](const QDate&) { return true; }, 5},
        {"daily from a later day", dailyLater, [&](const QDate& d) { return d >= future; }, 40},
        {"every third day from a past day", everyThirdDay,
         [&](const QDate& d) { return d >= past && past.daysTo(d) % 3 == 0; }, 25},
        {"every second day from a later day", everyTwoDaysLater,
         [&](const QDate& d) { return d >= future && future.daysTo(d) % 2 == 0; }, 25},
        {"Monday and Friday from a later day", mondayFriday,
         [&](const QDate& d) { return d >= future && (weekday(d) == 1 || weekday(d) == 5); }, 12},
        {"Monday and Friday every other week", fortnightly,
         [&](const QDate& d) {
             // d >= past drops the Monday of week 0 that comes before the start.
             return d >= past && (weekday(d) == 1 || weekday(d) == 5) && weekOfPast.daysTo(d) / 7 % 2 == 0;
         },
         12},
        {"days 1 and 31", firstAndLast, [](const QDate& d) { return d.day() == 1 || d.day() == 31; }, 8},
        {"the 15th from a later day, one month left out", fifteenthLater,
         [&](const QDate& d) { return d >= future && d.day() == 15 && d.month() != future.month() % 12 + 1; }, 14},
        {"the last Saturday", lastSaturday,
         [](const QDate& d) { return weekday(d) == 6 && d.day() > d.daysInMonth() - 7; }, 6},
        {"the second Tuesday from a later day", secondTuesdayLater,
         [&](const QDate& d) { return d >= future && weekday(d) == 2 && (d.day() - 1) / 7 == 1; }, 6},
    };
    for (const auto& c : cases) {
        // The lines are written from today, the day expectedRuns walks from.
        const QStringList lines = SystemdUnits::timerLines(c.trigger, today);
        // On a mismatch the message names the case and shows the first 600 characters of its
        // lines.
        EXPECT_EQ(systemdElapses(lines, c.count), expectedRuns(c.runsOn, at, c.count))
            << c.what << "\n"
            << lines.join(QLatin1Char('\n')).left(600).toStdString();
    }
}

// An interval in days is written as explicit dates, one OnCalendar line a month, for a fixed
// number of years.
TEST(SystemdUnits, IntervalsAreWrittenAsDatesForYearsAhead)
{
    auto everyTwoDays = trigger(TaskTrigger::Daily);
    everyTwoDays.daysInterval = 2;
    const QDate today(2026, 12, 13);
    const QStringList lines = SystemdUnits::timerLines(everyTwoDays, today);
    // Aligned on the start date (2024-03-04), from today on: one line a month.
    EXPECT_EQ(lines.first(), QStringLiteral("OnCalendar=2026-12-13,15,17,19,21,23,25,27,29,31 10:30:00"));
    // The step carries over the year's end: two days after the 31st of December is the 2nd of
    // January.
    EXPECT_EQ(lines.at(1), QStringLiteral("OnCalendar=2027-01-02,04,06,08,10,12,14,16,18,20,22,24,26,28,30 10:30:00"));
    // The lines reach the December that is kEnumeratedYears after today's year.
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("OnCalendar=%1-12-").arg(2026 + SystemdUnits::kEnumeratedYears)))
        << lines.last().toStdString();
}

TEST(SystemdUnits, AtBootAndAtLogonWaitForTheirEvent)
{
    for (const auto kind : {TaskTrigger::AtBoot, TaskTrigger::AtLogon}) {
        // Both start events give only OnStartupSec=0, with no calendar line, and runsOnDates tells
        // them apart from the dated kinds.
        EXPECT_EQ(SystemdUnits::timerLines(trigger(kind)), QStringList{QStringLiteral("OnStartupSec=0")});
        EXPECT_FALSE(SystemdUnits::runsOnDates(trigger(kind)));
    }
    EXPECT_TRUE(SystemdUnits::runsOnDates(trigger(TaskTrigger::Once)));
}

TEST(SystemdUnits, SchedulesThatCannotBeKeptAreRefused)
{
    // Each trigger leaves one needed field unset or out of range: a weekly trigger with no day, a
    // monthly date with days but no months or months but no days, an interval of 0 days, and week
    // 6 of a month.
    auto noDay = trigger(TaskTrigger::Weekly);
    auto noMonth = trigger(TaskTrigger::MonthlyDate);
    noMonth.days = 1;
    auto noDate = trigger(TaskTrigger::MonthlyDate);
    noDate.months = 1;
    auto noInterval = trigger(TaskTrigger::Daily);
    noInterval.daysInterval = 0;
    auto noWeek = trigger(TaskTrigger::MonthlyDayOfWeek);
    noWeek.daysOfWeek = 1;
    noWeek.months = 1;
    noWeek.whichWeek = 6;
    for (const TaskTrigger& t : {noDay, noMonth, noDate, noInterval, noWeek})
        EXPECT_THROW(SystemdUnits::timerLines(t), ESchedulerError) << t.text().toStdString();
}

TEST(SystemdUnits, TypedTextStaysOneValueInTheUnitFiles)
{
    ScheduledTask task;
    task.name = QStringLiteral("Vendas#05_03_2024 14_07_09");
    task.application = QStringLiteral("/opt/agente/TessaryReportAgente");
    task.arguments = {QStringLiteral("/home/ana/Rel"), QStringLiteral("Vendas.qvx"),
                      QStringLiteral("x\"; $HOME %h \\ 50%")};
    task.workingDirectory = QStringLiteral("/opt/agente");
    task.trigger = trigger(TaskTrigger::Daily);

    // The base name is tessary- and then the task name with characters escaped as \x and the hex
    // of their UTF-8 bytes: # becomes \x23 and a blank \x20, while letters, digits and _ stay as
    // they are.
    EXPECT_EQ(SystemdUnits::unitBaseName(task.name), QStringLiteral("tessary-Vendas\\x2305_03_2024\\x2014_07_09"));
    // Here a leading ., a /, a - and both UTF-8 bytes of ç are escaped.
    EXPECT_EQ(SystemdUnits::unitBaseName(QStringLiteral(".a/b-ç")),
              QStringLiteral("tessary-\\x2ea\\x2fb\\x2d\\xc3\\xa7"));
    const QString service = SystemdUnits::serviceText(task);
    EXPECT_TRUE(service.contains(QStringLiteral("\nExecStart=\"/opt/agente/TessaryReportAgente\" \"/home/ana/Rel\" "
                                                "\"Vendas.qvx\" \"x\\\"; $$HOME %%h \\\\ 50%%\"\n")))
        << service.toStdString();
    // readService must give back an equal task, so every field written is read again.
    EXPECT_EQ(SystemdUnits::readService(service), task) << "the task reads back whole";
    // A unit without stored task data reads as no task.
    EXPECT_FALSE(SystemdUnits::readService(QStringLiteral("[Unit]\nDescription=someone else's\n")));
    EXPECT_FALSE(service.contains(QLatin1String("TimeoutStartSec"))) << "no limit, no time-out";
    task.timeLimit = 3600;
    EXPECT_TRUE(SystemdUnits::serviceText(task).contains(QStringLiteral("\nTimeoutStartSec=3660s\n")))
        << "the service manager ends a run a minute after the limit the program keeps itself";
    EXPECT_EQ(SystemdUnits::readService(SystemdUnits::serviceText(task)), task);

    // Numbers of a damaged file that are no kind or priority make no task (a kind out of range
    // was undefined behaviour).
    const QString stored = SystemdUnits::serviceText(task);
    for (const auto& [from, to] : {std::pair{"\"kind\":1", "\"kind\":5"}, std::pair{"\"kind\":1", "\"kind\":8"},
                                   std::pair{"\"kind\":1", "\"kind\":-1"}, std::pair{"\"kind\":1", "\"kind\":1.5"},
                                   std::pair{"\"kind\":1", "\"kind\":\"1\""}, std::pair{"\"kind\":1,", ""},
                                   std::pair{"\"priority\":1", "\"priority\":4"}}) {
        QString damaged = stored;
        // Each text to replace must be in the stored unit, or the case would read an undamaged
        // file.
        ASSERT_TRUE(damaged.contains(QLatin1String(from))) << from;
        damaged.replace(QLatin1String(from), QLatin1String(to));
        EXPECT_FALSE(SystemdUnits::readService(damaged)) << to;
    }

    // Each entry spoils one field of a copy of the valid task, and serviceText must throw for all.
    // The 100 ç of the long name escape to 200 \x groups, which is over 800 characters.
    const struct {
        const char* what;
        void (*spoil)(ScheduledTask&);
    } refused[] = {
        {"a line break in a value",
         [](ScheduledTask& t) { t.arguments << QStringLiteral("a\nExecStartPre=/bin/evil"); }},
        {"a line break in the name", [](ScheduledTask& t) { t.name += QStringLiteral("\r"); }},
        {"no name", [](ScheduledTask& t) { t.name = QStringLiteral("  "); }},
        {"a relative working folder", [](ScheduledTask& t) { t.workingDirectory = QStringLiteral("agente"); }},
        {"no program", [](ScheduledTask& t) { t.application.clear(); }},
        {"a name too long for a unit", [](ScheduledTask& t) { t.name = QString(100, QChar(0x00E7)); }},
        {"a working folder ending in \\",
         [](ScheduledTask& t) { t.workingDirectory = QStringLiteral("/opt/agente\\"); }},
        {"a working folder with ..", [](ScheduledTask& t) { t.workingDirectory = QStringLiteral("/opt/../agente"); }},
        {"a working folder ending in a blank",
         [](ScheduledTask& t) { t.workingDirectory = QStringLiteral("/opt/a "); }},
    };
    // Each case spoils its own copy, so each starts from the valid task.
    for (const auto& r : refused) {
        ScheduledTask spoilt = task;
        r.spoil(spoilt);
        EXPECT_THROW(SystemdUnits::serviceText(spoilt), ESchedulerError) << r.what;
    }
}

// Writes a real unit pair for each trigger kind, lets systemd verify them, and then shows that a
// unit whose program does not exist is refused.
TEST(SystemdUnits, SystemdAcceptsEveryUnitWrittenAndRefusesAMissingProgram)
{
    if (!haveSystemdAnalyze())
        GTEST_SKIP() << "systemd-analyze is not installed";
    QTemporaryDir dir;
    // The folder name has a blank, so the program path must stay one word in ExecStart.
    const QString agent = dir.filePath(QStringLiteral("agente dir/TessaryReportAgente"));
    QDir().mkpath(QFileInfo(agent).path());
    QFile program(agent);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\n");
    program.close();
    // The script is made executable, so only the missing program further on is refused.
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ScheduledTask task;
    task.application = agent;
    task.arguments = {QStringLiteral("/r/Rel"), QStringLiteral("Vendas.qvx"), QStringLiteral("a \"b\" 50% $x \\")};
    task.workingDirectory = QFileInfo(agent).path();
    // With a priority and a flag set, these settings are part of every unit verified and read
    // back.
    task.settings.priority = TaskSettings::Idle;
    task.settings.flags = 1u << TaskSettings::DontStartIfOnBatteries;
    auto weekly = trigger(TaskTrigger::Weekly);
    weekly.daysOfWeek = 2;
    weekly.weeksInterval = 3;
    // One unit pair per trigger kind; the weekly one runs on Mondays every third week.
    for (const TaskTrigger& t : {trigger(TaskTrigger::Once), trigger(TaskTrigger::Daily), weekly,
                                 trigger(TaskTrigger::AtBoot), trigger(TaskTrigger::AtLogon)}) {
        task.trigger = t;
        // systemd-analyze reads "FILE:NAME" as a file checked under another name: a ":" in the
        // task's name must not take its unit apart.
        task.name = QStringLiteral("Vendas: 13/12/2026 10:30 %1 \\").arg(int(t.kind));
        // The kind number in the name gives each trigger its own pair of files.
        const QString base = dir.filePath(SystemdUnits::unitBaseName(task.name));
        QFile service(base + QStringLiteral(".service")), timer(base + QStringLiteral(".timer"));
        ASSERT_TRUE(service.open(QIODevice::WriteOnly) && timer.open(QIODevice::WriteOnly));
        service.write(SystemdUnits::serviceText(task, dir.filePath(QStringLiteral("runs 50%/$x"))).toUtf8());
        timer.write(SystemdUnits::timerText(task).toUtf8());
        service.close();
        timer.close();
        // Both files go to verify together, the timer next to its service.
        EXPECT_NO_THROW(SystemdUnits::verify({service.fileName(), timer.fileName()})) << t.text().toStdString();
        EXPECT_EQ(SystemdUnits::readService(SystemdUnits::serviceText(task)), task);
    }
    // A name ending in "\" does not carry the description on into the next line.
    EXPECT_TRUE(
        SystemdUnits::serviceText(task).contains(QStringLiteral("\nDescription=Vendas: 13/12/2026 10:30 7 \\\\\n")));

    // A program inside a folder that does not exist: verify must throw and name that path.
    task.application = dir.filePath(QStringLiteral("nowhere/TessaryReportAgente"));
    const QString service = dir.filePath(QStringLiteral("tessary-missing.service"));
    QFile file(service);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(SystemdUnits::serviceText(task).toUtf8());
    file.close();
    // try and catch are used instead of EXPECT_THROW so the message can be checked; ADD_FAILURE
    // marks a unit that was accepted.
    try {
        SystemdUnits::verify({service});
        ADD_FAILURE() << "a unit whose program is not there was accepted";
    } catch (const ESchedulerError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("nowhere/TessaryReportAgente"))) << e.message().toStdString();
    }
}

} // namespace
