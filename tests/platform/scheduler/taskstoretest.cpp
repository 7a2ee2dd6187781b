/*
 * Checks SystemdTaskStore, which keeps each task as unit files in one folder and drives a timer
 * manager. RecordingTimerManager writes every call into a QStringList the test owns, so the order
 * of verify, disable, forget, reload, enable and start can be compared. The tests cover saving,
 * listing, replacing, running and removing tasks. They also cover refused tasks that leave nothing
 * behind, undoing a save the manager rejects, and a real SystemctlUser with no user manager to
 * answer.
 */
#include "platform/scheduler/taskstore.h"
#include "recordingtimermanager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A daily 6:00 task with fixed program, folder, creator and comment; only the name and arguments
// vary.
ScheduledTask task(const QString& name, const QStringList& arguments)
{
    ScheduledTask t;
    t.name = name;
    t.application = QStringLiteral("/opt/agente/TessaryReportAgente");
    t.arguments = arguments;
    t.workingDirectory = QStringLiteral("/opt/agente");
    t.creator = QStringLiteral("Tessary Report Agente");
    t.comment = QStringLiteral("Agendado por Tessary Report");
    t.trigger.kind = TaskTrigger::Daily;
    t.trigger.startTime = QTime(6, 0);
    return t;
}

TEST(TaskStore, CreatesListsRunsAndDeletesTasksInItsFolder)
{
    QTemporaryDir dir;
    QStringList calls;
    const QString folder = dir.filePath(QStringLiteral("systemd/user"));
    // The folder does not exist yet, and saving creates it. Every manager call lands in calls.
    SystemdTaskStore store(folder, std::make_unique<RecordingTimerManager>(calls));

    const ScheduledTask vendas = task(QStringLiteral("Vendas#05_03_2024 14_07_09"),
                                      {QStringLiteral("/r"), QStringLiteral("Vendas.qvx"), QStringLiteral("a'; b")});
    const ScheduledTask compras =
        task(QStringLiteral("Compras#01_01_2024"), {QStringLiteral("/r"), QStringLiteral("Compras.qvx")});
    store.save(vendas);
    store.save(compras);
    // Compras comes before Vendas although it was saved after it.
    EXPECT_EQ(store.tasks(), (QList<ScheduledTask>{compras, vendas}));
    EXPECT_TRUE(store.contains(vendas.name));
    // contains matches a whole task name, not the start of one.
    EXPECT_FALSE(store.contains(QStringLiteral("Vendas")));
    const QString unit = QStringLiteral("tessary-Vendas\\x2305_03_2024\\x2014_07_09");
    EXPECT_TRUE(QFile::exists(folder + QLatin1Char('/') + unit + QStringLiteral(".timer")));
    const QString timer = unit + QStringLiteral(".timer");
    // A first save verifies the units, forgets any runs kept for the timer, reloads, and then
    // enables and starts the timer.
    EXPECT_EQ(calls.mid(0, 4), (QStringList{QStringLiteral("verify"), QStringLiteral("forget ") + timer,
                                            QStringLiteral("reload"), QStringLiteral("enable --now ") + timer}));

    // Saving under a name that exists replaces the task: the old timer stops and forgets its runs
    // first. A task that waits for the logon is enabled, not started, so it does not run now; a
    // disabled one is not enabled at all.
    ScheduledTask changed = vendas;
    changed.trigger.kind = TaskTrigger::AtLogon;
    calls.clear();
    store.save(changed);
    EXPECT_EQ(store.tasks(), (QList<ScheduledTask>{compras, changed}));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("verify"), QStringLiteral("disable ") + timer,
                                  QStringLiteral("forget ") + timer, QStringLiteral("reload"),
                                  QStringLiteral("enable ") + timer}));
    changed.settings.flags = 1u << TaskSettings::Disabled;
    calls.clear();
    store.save(changed);
    EXPECT_FALSE(calls.contains(QStringLiteral("enable ") + timer)) << calls.join(QLatin1Char(',')).toStdString();

    calls.clear();
    // runNow starts the service itself, not its timer. remove disables and forgets the timer and
    // then reloads.
    store.runNow(vendas.name);
    store.remove(vendas.name);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("start ") + unit + QStringLiteral(".service"),
                                  QStringLiteral("disable ") + timer, QStringLiteral("forget ") + timer,
                                  QStringLiteral("reload")}));
    EXPECT_EQ(store.tasks(), QList<ScheduledTask>{compras});
    // Only Compras's service and timer remain.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);

    // Once removed, the name throws for remove and for runNow alike.
    EXPECT_THROW(store.remove(vendas.name), ESchedulerError);
    EXPECT_THROW(store.runNow(vendas.name), ESchedulerError);
}

TEST(TaskStore, ATaskThatCannotBeStoredLeavesNothingBehind)
{
    QTemporaryDir dir;
    QStringList calls;
    SystemdTaskStore store(dir.path(), std::make_unique<RecordingTimerManager>(calls));
    ScheduledTask weekly = task(QStringLiteral("Semanal"), {});
    weekly.trigger.kind = TaskTrigger::Weekly; // no day chosen
    EXPECT_THROW(store.save(weekly), ESchedulerError);
    EXPECT_THROW(store.save(task(QStringLiteral("Linha"), {QStringLiteral("a\nb")})), ESchedulerError);
    // Both refusals come before any file is written or any manager call is made.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(calls.isEmpty());

    // Files of others in the folder are not tasks of ours.
    QFile other(dir.filePath(QStringLiteral("tessary-manual.service")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("[Service]\nExecStart=/bin/true\n");
    other.close();
    // The file carries the tessary- prefix of the store's units but holds no task data, and it is
    // not listed.
    EXPECT_TRUE(store.tasks().isEmpty());
}

// A service manager that cannot be reached, as without a user session.
class UnreachableManager : public RecordingTimerManager
{
public:
    using RecordingTimerManager::RecordingTimerManager;
    // Only enable fails; every other call goes to RecordingTimerManager as before.
    void enable(const QString&, bool) override { throw ESchedulerError(QStringLiteral("Failed to connect to bus")); }
};

TEST(TaskStore, ATaskTheServiceManagerRefusesIsNotLeftHalfMade)
{
    QTemporaryDir dir;
    QStringList calls;
    SystemdTaskStore working(dir.path(), std::make_unique<RecordingTimerManager>(calls));
    const ScheduledTask first = task(QStringLiteral("Vendas"), {QStringLiteral("/r"), QStringLiteral("Vendas.qvx")});
    working.save(first);

    // A second store on the same folder, holding the first task, now meets the failing manager.
    SystemdTaskStore store(dir.path(), std::make_unique<UnreachableManager>(calls));
    EXPECT_THROW(store.save(task(QStringLiteral("Compras"), {})), ESchedulerError);
    ScheduledTask changed = first;
    changed.arguments << QStringLiteral("SP");
    EXPECT_THROW(store.save(changed), ESchedulerError);
    EXPECT_EQ(store.tasks(), QList<ScheduledTask>{first}) << "the new task is gone, the replaced one as it was";
    // The two files left are the first task's service and timer; nothing of Compras remains.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

// A computer where no user service manager answers (a container, a session without systemd):
// the save says what is missing before anything is written.
TEST(TaskStore, WithoutAUserServiceManagerASaveSaysWhyAndMakesNothing)
{
    QTemporaryDir dir;
    // XDG_RUNTIME_DIR points at an empty folder and the session bus address is unset, so no user
    // service manager can be reached.
    const QByteArray runtime = QFile::encodeName(dir.filePath(QStringLiteral("run")));
    QDir().mkpath(dir.filePath(QStringLiteral("run")));
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR"), savedBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", runtime);
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    const QString folder = dir.filePath(QStringLiteral("units"));
    // The real SystemctlUser here, not a recording one.
    SystemdTaskStore store(folder, std::make_unique<SystemctlUser>());
    try {
        store.save(task(QStringLiteral("Vendas"), {QStringLiteral("/r"), QStringLiteral("Vendas.qvx")}));
        ADD_FAILURE() << "saved without a service manager";
    } catch (const ESchedulerError& e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("No systemd user service manager answers")))
            << e.message().toStdString();
    }
    // The missing manager is found before the unit folder is even made.
    EXPECT_FALSE(QDir(folder).exists()) << "files were written";
    // Restores the environment. qgetenv gives a null array for an unset variable, so a variable
    // unset before the test stays unset.
    if (savedRuntime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
    if (!savedBus.isNull())
        qputenv("DBUS_SESSION_BUS_ADDRESS", savedBus);
}

} // namespace
