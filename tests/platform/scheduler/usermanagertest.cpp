// The task store against a real systemd user manager: a private `systemd --user` started for the
// test in a mount namespace of its own (so it may believe systemd runs the machine without the
// machine changing), with its own home and runtime folder. It needs root and unshare; where the
// manager cannot start, the tests say why and skip.
#include "platform/scheduler/systemdunits.h"
#include "platform/scheduler/taskstore.h"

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

// How long the manager may take to come up, and a timer or a started run to leave its file.
constexpr int kStartMs = 15000;
constexpr int kRunMs = 40000;

bool waitFor(const std::function<bool()>& done, int ms)
{
    for (int waited = 0; waited < ms; waited += 100) {
        if (done())
            return true;
        QThread::msleep(100);
    }
    return done();
}

void writeExecutable(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

class UserManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "a private systemd user manager needs root (for its mount namespace)";
        for (const char* tool : {"unshare", "systemctl", "systemd-analyze"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        }
        if (!QFileInfo::exists(QStringLiteral("/lib/systemd/systemd")))
            GTEST_SKIP() << "/lib/systemd/systemd is not installed";
        ASSERT_TRUE(m_dir.isValid());
        m_home = m_dir.filePath(QStringLiteral("home"));
        m_runtime = m_dir.filePath(QStringLiteral("run"));
        QDir().mkpath(m_home);
        QDir().mkpath(m_runtime);
        QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A user manager starts only where systemd runs the machine (/run/systemd/system exists):
        // inside the namespace it does, on a scratch /run/systemd.
        const QString start = m_dir.filePath(QStringLiteral("start.sh"));
        writeExecutable(start, "#!/bin/sh\nset -e\nmkdir -p /run/systemd\nmount -t tmpfs tmpfs /run/systemd\n"
                               "mkdir -p /run/systemd/system\nexec /lib/systemd/systemd --user\n");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "DBUS_SESSION_BUS_ADDRESS"})
            environment.remove(QString::fromLatin1(name));
        m_manager.setProcessEnvironment(environment);
        m_manager.setProcessChannelMode(QProcess::MergedChannels);
        m_manager.start(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("--propagation"),
                                                    QStringLiteral("private"), start});
        const QString socket = m_runtime + QStringLiteral("/systemd/private");
        if (!m_manager.waitForStarted() || !waitFor([&] { return QFileInfo::exists(socket) || m_manager.state() == QProcess::NotRunning; }, kStartMs)
            || m_manager.state() == QProcess::NotRunning)
            GTEST_SKIP() << "the user manager did not start: " << m_manager.readAll().toStdString();

        // Everything the store runs reaches that manager, and its folder is that home's.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "DBUS_SESSION_BUS_ADDRESS"})
            qunsetenv(name);
        m_savedHome = qgetenv("HOME");
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("HOME", m_home.toUtf8());
        qputenv("XDG_RUNTIME_DIR", m_runtime.toUtf8());
        m_agent = m_dir.filePath(QStringLiteral("agente/TessaryReportAgente"));
        QDir().mkpath(QFileInfo(m_agent).path());
        // Writes the arguments it got, one a line, where the test looks.
        writeExecutable(m_agent, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$HOME/ran.$$\"\n"
                                 "mv \"$HOME/ran.$$\" \"$HOME/ran.txt\"\n");
        m_running = true;
    }

    void TearDown() override
    {
        if (!m_running)
            return;
        qputenv("HOME", m_savedHome);
        qputenv("XDG_RUNTIME_DIR", m_savedRuntime);
        m_manager.terminate();
        if (!m_manager.waitForFinished(10000)) {
            m_manager.kill();
            m_manager.waitForFinished();
        }
    }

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

    QTemporaryDir m_dir;
    QString m_home, m_runtime, m_agent;
    QByteArray m_savedHome, m_savedRuntime;
    QProcess m_manager;
    bool m_running = false;
};

TEST_F(UserManager, ATaskIsListedWithItsNextRunFiresRunsNowAndGoes)
{
    std::unique_ptr<TaskStore> store = SystemdTaskStore::forCurrentUser();
    ASSERT_EQ(static_cast<SystemdTaskStore*>(store.get())->folder(), m_home + QStringLiteral("/.config/systemd/user"));

    // Once, a few seconds from now: listed with that next run, then it fires.
    const QDateTime when = QDateTime::currentDateTime().addSecs(4);
    TaskTrigger once;
    once.kind = TaskTrigger::Once;
    once.startDate = when.date();
    once.startTime = QTime(when.time().hour(), when.time().minute(), when.time().second());
    const ScheduledTask vendas = task(QStringLiteral("Vendas#13_12_2026 19_40_00"), once);
    store->save(vendas);
    EXPECT_EQ(store->tasks(), QList<ScheduledTask>{vendas});
    TaskState state = store->state(vendas.name);
    EXPECT_EQ(state.nextRun, QDateTime(once.startDate, once.startTime));
    EXPECT_EQ(state.status, TaskState::HasNotRun);
    EXPECT_TRUE(ranWith().isEmpty()) << "nothing runs when a task is saved";

    ASSERT_TRUE(waitFor([&] { return !ranWith().isEmpty(); }, kRunMs)) << "the timer did not fire";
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
    EXPECT_TRUE(QDir(static_cast<SystemdTaskStore*>(store.get())->folder()).entryList({QStringLiteral("tessary-*")}).isEmpty());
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
