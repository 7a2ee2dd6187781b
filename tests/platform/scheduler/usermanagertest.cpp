// The task store against a real systemd user manager (a private one, see privateusermanager.h);
// where it cannot start, the tests say why and skip.
#include "platform/scheduler/systemdunits.h"
#include "platform/scheduler/taskstore.h"
#include "privateusermanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// How long a started run may take to leave its file.
constexpr int kRunMs = 40000;
// How long a timer saved to run soon may take to fire and leave its file: the time it was saved
// for is further ahead where saving took long.
constexpr int kFiredMs = 240000;

bool waitFor(const std::function<bool()>& done, int ms)
{
    return PrivateUserManager::waitFor(done, ms);
}

class UserManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_manager.withBus = withBus();
        QString why;
        if (!m_manager.start(&why))
            GTEST_SKIP() << why.toStdString();
        m_home = m_manager.home;
        ASSERT_TRUE(m_dir.isValid());
        m_agent = m_dir.filePath(QStringLiteral("agente/TessaryReportAgente"));
        QDir().mkpath(QFileInfo(m_agent).path());
        // Writes the arguments it got, one a line, where the test looks.
        PrivateUserManager::writeExecutable(
            m_agent, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$HOME/ran.$$\"\n"
                     "mv \"$HOME/ran.$$\" \"$HOME/ran.txt\"\n");
    }

    void TearDown() override { m_manager.stop(); }
    virtual bool withBus() const { return true; }

    ScheduledTask task(const QString& name, const TaskTrigger& trigger) const
    {
        ScheduledTask t;
        t.name = name;
        t.application = m_agent;
        t.arguments = {QStringLiteral("/r/Rel"), QStringLiteral("Vendas.qvx"), QStringLiteral("São Paulo"),
                       QStringLiteral("it's \"50%\" $HOME")};
        t.workingDirectory = QFileInfo(m_agent).path();
        t.creator = QStringLiteral("Tessary Report Agente");
        t.trigger = trigger;
        return t;
    }

    QStringList ranWith() const
    {
        QFile file(m_home + QStringLiteral("/ran.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    PrivateUserManager m_manager;
    QTemporaryDir m_dir;
    QString m_home, m_agent;
};

TEST_F(UserManager, ATaskIsListedWithItsNextRunFiresRunsNowAndGoes)
{
    std::unique_ptr<TaskStore> store = SystemdTaskStore::forCurrentUser();
    ASSERT_EQ(static_cast<SystemdTaskStore*>(store.get())->folder(), m_home + QStringLiteral("/.config/systemd/user"));

    // Once, some seconds from now: listed with that next run, then it fires. (A ":" in the name,
    // as the name of a task may hold.)
    ScheduledTask vendas = task(QStringLiteral("Vendas: 13/12/2026 19:40"), {});
    TaskState state = PrivateUserManager::saveToRunSoon(*store, vendas);
    EXPECT_EQ(store->tasks(), QList<ScheduledTask>{vendas});
    // Unless the save itself took until its time (a loaded machine), it waits for it.
    if (state.status == TaskState::HasNotRun) {
        EXPECT_EQ(state.nextRun, QDateTime(vendas.trigger.startDate, vendas.trigger.startTime));
        EXPECT_TRUE(ranWith().isEmpty()) << "nothing runs when a task is saved";
    }

    ASSERT_TRUE(waitFor([&] { return !ranWith().isEmpty(); }, kFiredMs)) << "the timer did not fire";
    EXPECT_EQ(ranWith(), vendas.arguments) << "each value reaches the agent as one argument, as typed";
    ASSERT_TRUE(waitFor([&] { return store->state(vendas.name).status != TaskState::Running; }, kRunMs));
    state = store->state(vendas.name);
    EXPECT_TRUE(state.lastRun.isValid());
    EXPECT_FALSE(state.nextRun.isValid()) << "a task run once has no next run";
    EXPECT_EQ(state.lastResult, QStringLiteral("success"));

    // Run now: the last run is that run, not the timer's.
    QFile::remove(m_home + QStringLiteral("/ran.txt"));
    QThread::msleep(1100);
    const QDateTime runNow = QDateTime::currentDateTime().addSecs(-1);
    store->runNow(vendas.name);
    EXPECT_TRUE(waitFor([&] { return !ranWith().isEmpty(); }, kRunMs)) << "run now did not run";
    EXPECT_GE(store->state(vendas.name).lastRun, runNow);

    // Every day: the next run is the next of that time of day, from the start date on.
    TaskTrigger daily;
    daily.kind = TaskTrigger::Daily;
    daily.startDate = QDate::currentDate().addDays(3);
    daily.startTime = QTime(6, 15);
    ScheduledTask later = vendas;
    later.trigger = daily;
    store->save(later);
    EXPECT_EQ(store->state(vendas.name).nextRun, QDateTime(daily.startDate, daily.startTime));

    store->remove(vendas.name);
    EXPECT_TRUE(store->tasks().isEmpty());
    EXPECT_EQ(store->state(vendas.name).status, TaskState::Disabled);
    EXPECT_TRUE(
        QDir(static_cast<SystemdTaskStore*>(store.get())->folder()).entryList({QStringLiteral("tessary-*")}).isEmpty());
}

// The service manager restarts (a logout, a reboot), and forgets the runs it started: a dated
// task that never ran still has no last run and "Has not run" (its timer's stamp, made when the
// timer first started, is no run), and a task that ran keeps its last run.
TEST_F(UserManager, AfterTheServiceManagerRestartsOnlyRealRunsAreShown)
{
    std::unique_ptr<TaskStore> store = SystemdTaskStore::forCurrentUser();
    const QTime later = QTime::currentTime().addSecs(3 * 3600);
    if (later < QTime::currentTime())
        GTEST_SKIP() << "too close to midnight for a time still to come today";
    TaskTrigger daily;
    daily.kind = TaskTrigger::Daily;
    daily.startDate = QDate::currentDate();
    daily.startTime = QTime(later.hour(), later.minute(), later.second());
    const ScheduledTask waiting = task(QStringLiteral("Diária: 06:15"), daily);
    store->save(waiting);
    ScheduledTask ran = task(QStringLiteral("Uma vez"), {});
    PrivateUserManager::saveToRunSoon(*store, ran);
    ASSERT_TRUE(waitFor([&] { return !ranWith().isEmpty(); }, kFiredMs)) << "the timer did not fire";
    ASSERT_TRUE(waitFor([&] { return store->state(ran.name).status != TaskState::Running; }, kRunMs));
    const QDateTime lastRun = store->state(ran.name).lastRun;
    ASSERT_TRUE(lastRun.isValid());
    EXPECT_EQ(store->state(waiting.name).status, TaskState::HasNotRun);

    m_manager.stop();
    QString why;
    ASSERT_TRUE(m_manager.start(&why)) << why.toStdString();
    store = SystemdTaskStore::forCurrentUser();
    const TaskState never = store->state(waiting.name);
    EXPECT_FALSE(never.lastRun.isValid()) << "a run that never happened: " << never.lastRun.toString().toStdString();
    EXPECT_EQ(never.status, TaskState::HasNotRun);
    EXPECT_EQ(never.nextRun, QDateTime(daily.startDate, daily.startTime));
    const TaskState before = store->state(ran.name);
    EXPECT_LE(qAbs(before.lastRun.secsTo(lastRun)), 1) << before.lastRun.toString().toStdString();
    EXPECT_EQ(before.status, TaskState::Ready);
}

// A desktop without a user bus, where some systemctl verbs fail.
class UserManagerWithoutBus : public UserManager
{
protected:
    bool withBus() const override { return false; }
};

TEST_F(UserManagerWithoutBus, AChangedScheduleHasNotRunYet)
{
    // Every day from today at a time still to come: saved, then saved again at another time, as
    // the properties dialog does. Neither save is a run, so the task still has no last run.
    std::unique_ptr<TaskStore> store = SystemdTaskStore::forCurrentUser();
    const QTime soon = QTime::currentTime().addSecs(3 * 3600);
    if (soon < QTime::currentTime())
        GTEST_SKIP() << "too close to midnight for a time still to come today";
    TaskTrigger daily;
    daily.kind = TaskTrigger::Daily;
    daily.startDate = QDate::currentDate();
    daily.startTime = QTime(soon.hour(), soon.minute());
    ScheduledTask t = task(QStringLiteral("Diaria"), daily);
    store->save(t);
    QThread::msleep(1100);
    t.trigger.startTime = t.trigger.startTime.addSecs(-60);
    store->save(t);
    const TaskState state = store->state(t.name);
    EXPECT_FALSE(state.lastRun.isValid()) << "a run that never happened: " << state.lastRun.toString().toStdString();
    EXPECT_EQ(state.status, TaskState::HasNotRun);
    EXPECT_EQ(state.nextRun, QDateTime(daily.startDate, t.trigger.startTime));
    EXPECT_TRUE(ranWith().isEmpty());
}

TEST_F(UserManager, LogonAndBootTasksDoNotRunWhenSavedAndARefusedTaskLeavesNothing)
{
    std::unique_ptr<TaskStore> store = SystemdTaskStore::forCurrentUser();
    for (const auto kind : {TaskTrigger::AtLogon, TaskTrigger::AtBoot}) {
        TaskTrigger t;
        t.kind = kind;
        store->save(task(QStringLiteral("Evento %1").arg(int(kind)), t));
    }
    QThread::msleep(2500);
    EXPECT_TRUE(ranWith().isEmpty()) << "a task that waits for a logon or a boot ran when it was saved";
    EXPECT_EQ(store->state(QStringLiteral("Evento 7")).status, TaskState::HasNotRun) << "enabled, waiting";

    // A program that is not there: systemd refuses the unit, nothing stays.
    ScheduledTask broken = task(QStringLiteral("Quebrada"), TaskTrigger{});
    broken.application = m_dir.filePath(QStringLiteral("nowhere/TessaryReportAgente"));
    EXPECT_THROW(store->save(broken), ESchedulerError);
    EXPECT_FALSE(store->contains(broken.name));
    EXPECT_EQ(store->tasks().size(), 2);
}

} // namespace
