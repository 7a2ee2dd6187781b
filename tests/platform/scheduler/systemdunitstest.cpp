#include "platform/scheduler/systemdunits.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

TaskTrigger trigger(TaskTrigger::Kind kind)
{
    TaskTrigger t;
    t.kind = kind;
    t.startDate = QDate(2024, 3, 4); // a Monday
    t.startTime = QTime(10, 30);
    return t;
}

// systemd's own reading of a calendar expression, when the tool is there: an expression it
// refuses would make a timer that never runs.
bool systemdAccepts(const QString& calendar)
{
    QProcess analyze;
    analyze.start(QStringLiteral("systemd-analyze"), {QStringLiteral("calendar"), calendar});
    return analyze.waitForFinished(10000) && analyze.exitStatus() == QProcess::NormalExit && analyze.exitCode() == 0;
}

TEST(SystemdUnits, EachKindOfScheduleBecomesTheTimerThatRunsIt)
{
    auto monthlyDays = trigger(TaskTrigger::MonthlyDate);
    monthlyDays.days = 1u | (1u << 30); // days 1 and 31
    monthlyDays.months = 0xFFF;
    auto lastSaturday = trigger(TaskTrigger::MonthlyDayOfWeek);
    lastSaturday.whichWeek = TaskTrigger::kLastWeek;
    lastSaturday.daysOfWeek = 64;
    lastSaturday.months = 1 | 4;
    auto secondMonday = lastSaturday;
    secondMonday.whichWeek = 2;
    secondMonday.daysOfWeek = 2;
    auto everyThirdDay = trigger(TaskTrigger::Daily);
    everyThirdDay.daysInterval = 3;
    auto weekly = trigger(TaskTrigger::Weekly);
    weekly.daysOfWeek = 2 | 8;
    auto fortnightly = trigger(TaskTrigger::Weekly);
    fortnightly.daysOfWeek = 32; // Friday
    fortnightly.weeksInterval = 2;

    const struct {
        const char* what;
        TaskTrigger trigger;
        QStringList lines;
    } cases[] = {
        {"once", trigger(TaskTrigger::Once), {QStringLiteral("OnCalendar=2024-03-04 10:30:00")}},
        {"daily", trigger(TaskTrigger::Daily), {QStringLiteral("OnCalendar=*-*-* 10:30:00")}},
        {"every third day", everyThirdDay,
         {QStringLiteral("OnCalendar=2024-03-04 10:30:00"), QStringLiteral("OnUnitActiveSec=3d")}},
        {"Monday and Wednesday", weekly, {QStringLiteral("OnCalendar=Mon,Wed *-*-* 10:30:00")}},
        {"every other Friday", fortnightly,
         {QStringLiteral("OnCalendar=2024-03-08 10:30:00"), QStringLiteral("OnUnitActiveSec=14d")}},
        {"days 1 and 31", monthlyDays, {QStringLiteral("OnCalendar=*-*-01,31 10:30:00")}},
        {"last Saturday", lastSaturday, {QStringLiteral("OnCalendar=Sat *-01,03~07/1 10:30:00")}},
        {"second Monday", secondMonday, {QStringLiteral("OnCalendar=Mon *-01,03-08..14 10:30:00")}},
        {"at boot", trigger(TaskTrigger::AtBoot), {QStringLiteral("OnBootSec=1min")}},
        {"at logon", trigger(TaskTrigger::AtLogon), {QStringLiteral("OnStartupSec=1min")}},
    };
    const bool haveSystemd = !QStandardPaths::findExecutable(QStringLiteral("systemd-analyze")).isEmpty();
    for (const auto& c : cases) {
        EXPECT_EQ(SystemdUnits::timerLines(c.trigger), c.lines) << c.what;
        for (const QString& line : c.lines) {
            if (haveSystemd && line.startsWith(QStringLiteral("OnCalendar="))) {
                EXPECT_TRUE(systemdAccepts(line.mid(11))) << line.toStdString();
            }
        }
    }
}

TEST(SystemdUnits, SchedulesThatCannotBeKeptAreRefused)
{
    auto noDay = trigger(TaskTrigger::Weekly);
    auto twoDaysFortnightly = trigger(TaskTrigger::Weekly);
    twoDaysFortnightly.daysOfWeek = 2 | 4;
    twoDaysFortnightly.weeksInterval = 2;
    auto noMonth = trigger(TaskTrigger::MonthlyDate);
    noMonth.days = 1;
    auto noDate = trigger(TaskTrigger::MonthlyDate);
    noDate.months = 1;
    for (const TaskTrigger& t : {noDay, twoDaysFortnightly, noMonth, noDate})
        EXPECT_THROW(SystemdUnits::timerLines(t), ESchedulerError) << t.text().toStdString();
}

TEST(SystemdUnits, TypedTextStaysOneValueInTheUnitFiles)
{
    ScheduledTask task;
    task.name = QStringLiteral("Vendas#05_03_2024 14_07_09");
    task.application = QStringLiteral("/opt/agente/TessaryReportAgente");
    task.arguments = {QStringLiteral("/home/ana/Rel"), QStringLiteral("Vendas.qvx"), QStringLiteral("x\"; $HOME %h \\ 50%")};
    task.workingDirectory = QStringLiteral("/opt/agente");
    task.trigger = trigger(TaskTrigger::Daily);

    EXPECT_EQ(SystemdUnits::unitBaseName(task.name), QStringLiteral("tessary-Vendas\\x2305_03_2024\\x2014_07_09"));
    EXPECT_EQ(SystemdUnits::unitBaseName(QStringLiteral(".a/b-ç")), QStringLiteral("tessary-\\x2ea\\x2fb\\x2d\\xc3\\xa7"));
    const QString service = SystemdUnits::serviceText(task);
    EXPECT_TRUE(service.contains(QStringLiteral("\nExecStart=\"/opt/agente/TessaryReportAgente\" \"/home/ana/Rel\" "
                                                "\"Vendas.qvx\" \"x\\\"; $$HOME %%h \\\\ 50%%\"\n")))
        << service.toStdString();
    EXPECT_EQ(SystemdUnits::readService(service), task) << "the task reads back whole";
    EXPECT_FALSE(SystemdUnits::readService(QStringLiteral("[Unit]\nDescription=someone else's\n")));

    const struct {
        const char* what;
        void (*spoil)(ScheduledTask&);
    } refused[] = {
        {"a line break in a value", [](ScheduledTask& t) { t.arguments << QStringLiteral("a\nExecStartPre=/bin/evil"); }},
        {"a line break in the name", [](ScheduledTask& t) { t.name += QStringLiteral("\r"); }},
        {"no name", [](ScheduledTask& t) { t.name = QStringLiteral("  "); }},
        {"a relative working folder", [](ScheduledTask& t) { t.workingDirectory = QStringLiteral("agente"); }},
        {"no program", [](ScheduledTask& t) { t.application.clear(); }},
        {"a name too long for a unit", [](ScheduledTask& t) { t.name = QString(100, QChar(0x00E7)); }},
    };
    for (const auto& r : refused) {
        ScheduledTask spoilt = task;
        r.spoil(spoilt);
        EXPECT_THROW(SystemdUnits::serviceText(spoilt), ESchedulerError) << r.what;
    }
}

} // namespace
