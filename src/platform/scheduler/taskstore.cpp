#include "platform/scheduler/taskstore.h"

#include "platform/base/wholefile.h"
#include "platform/scheduler/systemdunits.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimeZone>
#include <QTemporaryDir>

#include <algorithm>

namespace {
QString property(const QString& output, const QString& name)
{
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(name + QLatin1Char('=')))
            return line.mid(name.size() + 1).trimmed();
    }
    return {};
}

void writeUnit(const QString& path, const QString& text)
{
    QString error;
    if (!writeWholeFile(path, text.toUtf8(), &error))
        throw ESchedulerError(QStringLiteral("Cannot write \"%1\": %2").arg(path, error));
}
} // namespace

// --- systemctl --user ---------------------------------------------------------------------------

QString SystemctlUser::run(const QStringList& arguments) const
{
    QProcess process;
    // Times in UTC, the one zone whose printed name is unambiguous.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    environment.insert(QStringLiteral("SYSTEMD_PAGER"), QString());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("systemctl"), QStringList{QStringLiteral("--user")} + arguments);
    if (!process.waitForStarted())
        throw ESchedulerError(QStringLiteral("Cannot start systemctl: %1").arg(process.errorString()));
    if (!process.waitForFinished(kTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        throw ESchedulerError(QStringLiteral("systemctl %1 did not answer").arg(arguments.join(QLatin1Char(' '))));
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString message = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        throw ESchedulerError(QStringLiteral("systemctl %1 failed: %2").arg(arguments.join(QLatin1Char(' ')), message));
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

void TimerManager::verify(const QStringList& unitFiles)
{
    SystemdUnits::verify(unitFiles);
}

void SystemctlUser::checkReachable()
{
    try {
        run({QStringLiteral("show"), QStringLiteral("-p"), QStringLiteral("Version")});
    } catch (const ESchedulerError& e) {
        throw ESchedulerError(
            QStringLiteral("No systemd user service manager answers, and scheduled reports are its timers: it is "
                           "started by a desktop login (a container or a session without systemd has none). No "
                           "task was made. (%1)")
                .arg(e.message()));
    }
}

void SystemctlUser::reload()
{
    run({QStringLiteral("daemon-reload")});
}

void SystemctlUser::enable(const QString& timerUnit, bool start)
{
    QStringList arguments{QStringLiteral("enable")};
    if (start)
        arguments << QStringLiteral("--now");
    run(arguments << QStringLiteral("--") << timerUnit);
}

void SystemctlUser::disable(const QString& timerUnit)
{
    run({QStringLiteral("disable"), QStringLiteral("--now"), QStringLiteral("--"), timerUnit});
}

void SystemctlUser::forgetRuns(const QString& timerUnit)
{
    // A timer that never ran has nothing to forget, and systemctl says so with a failure.
    try {
        run({QStringLiteral("clean"), QStringLiteral("--what=state"), QStringLiteral("--"), timerUnit});
    } catch (const ESchedulerError&) {
    }
    // Without a user bus "clean" fails as well, and the stamp of the timer's first start stays: the
    // timer, started again, would count it as a run (shown as the last run, and caught up on by a
    // changed schedule). The timer is stopped here, so its stamp file may simply go.
    const QString stamp = QStringLiteral("/systemd/timers/stamp-") + timerUnit;
    QStringList folders{QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                        QDir::homePath() + QStringLiteral("/.local/share")};
    folders.removeDuplicates();
    for (const QString& folder : folders)
        QFile::remove(folder + stamp);
}

void SystemctlUser::start(const QString& serviceUnit)
{
    // Without waiting for the agent to finish: a report may take long.
    run({QStringLiteral("start"), QStringLiteral("--no-block"), QStringLiteral("--"), serviceUnit});
}

QDateTime SystemctlUser::parseTimestamp(const QString& value)
{
    if (value.startsWith(QLatin1Char('@'))) {
        bool ok = false;
        const qint64 seconds = value.mid(1).toLongLong(&ok);
        return ok && seconds > 0 ? QDateTime::fromSecsSinceEpoch(seconds) : QDateTime();
    }
    // "Sun 2026-12-13 19:32:24 UTC": the weekday is redundant, the zone is the one asked for.
    const QStringList parts = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4 || parts[3] != QLatin1String("UTC"))
        return {};
    QDateTime when =
        QDateTime::fromString(parts[1] + QLatin1Char(' ') + parts[2], QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!when.isValid())
        return {};
    when = QDateTime(when.date(), when.time(), QTimeZone::utc());
    return when.toLocalTime();
}

TaskState SystemctlUser::state(const QString& timerUnit, const QString& serviceUnit) const
{
    TaskState state;
    const QString timer = run({QStringLiteral("show"), QStringLiteral("--timestamp=unix"), QStringLiteral("-p"),
                               QStringLiteral("NextElapseUSecRealtime"), QStringLiteral("-p"),
                               QStringLiteral("UnitFileState"), QStringLiteral("--"), timerUnit});
    const QString service =
        run({QStringLiteral("show"), QStringLiteral("--timestamp=unix"), QStringLiteral("-p"),
             QStringLiteral("ActiveState"), QStringLiteral("-p"), QStringLiteral("ExecMainStartTimestamp"),
             QStringLiteral("-p"), QStringLiteral("Result"), QStringLiteral("-p"), QStringLiteral("ExecMainStatus"),
             QStringLiteral("--"), serviceUnit});
    state.nextRun = parseTimestamp(property(timer, QStringLiteral("NextElapseUSecRealtime")));
    // The service's own start, by the timer or a run now. The timer's last trigger is no run: a
    // persistent timer starts with one at the time it first started, once the service manager
    // restarted, and a trigger whose condition fails runs nothing.
    const QDateTime started = parseTimestamp(property(service, QStringLiteral("ExecMainStartTimestamp")));
    state.lastRun = started;
    const QString result = property(service, QStringLiteral("Result"));
    const QString status = property(service, QStringLiteral("ExecMainStatus"));
    if (started.isValid())
        state.lastResult = result == QLatin1String("exit-code") ? result + QLatin1Char(' ') + status : result;

    const QString active = property(service, QStringLiteral("ActiveState"));
    if (active == QLatin1String("active") || active == QLatin1String("activating"))
        state.status = TaskState::Running;
    else if (property(timer, QStringLiteral("UnitFileState")) != QLatin1String("enabled"))
        state.status = TaskState::Disabled;
    else if (!state.lastRun.isValid())
        state.status = TaskState::HasNotRun;
    else if (started.isValid() && result != QLatin1String("success"))
        state.status = TaskState::Terminated;
    else
        state.status = TaskState::Ready;
    return state;
}

// --- The store ------------------------------------------------------------------------------------

SystemdTaskStore::SystemdTaskStore(QString folder, std::unique_ptr<TimerManager> manager)
    : m_folder(std::move(folder)), m_manager(std::move(manager))
{
}

QString SystemdTaskStore::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/systemd/user");
}

std::unique_ptr<TaskStore> SystemdTaskStore::forCurrentUser()
{
    return std::make_unique<SystemdTaskStore>(defaultFolder(), std::make_unique<SystemctlUser>());
}

QList<ScheduledTask> SystemdTaskStore::tasks() const
{
    QList<ScheduledTask> found;
    const QStringList files = QDir(m_folder).entryList({QStringLiteral("tessary-*.service")}, QDir::Files);
    for (const QString& file : files) {
        QString error;
        const std::optional<QByteArray> bytes = readWholeFile(m_folder + QLatin1Char('/') + file, &error);
        if (!bytes)
            continue; // a unit that cannot be read is not one of ours to list
        if (std::optional<ScheduledTask> task = SystemdUnits::readService(QString::fromUtf8(*bytes)))
            found << *task;
    }
    std::sort(found.begin(), found.end(), [](const ScheduledTask& a, const ScheduledTask& b) {
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    return found;
}

bool SystemdTaskStore::contains(const QString& name) const
{
    return QFileInfo::exists(m_folder + QLatin1Char('/') + SystemdUnits::unitBaseName(name)
                             + QStringLiteral(".service"));
}

QString SystemdTaskStore::runMarker(const QString& unit) const
{
    return m_folder + QStringLiteral("/.tessary-runs/") + SystemdUnits::markerName(unit);
}

void SystemdTaskStore::save(const ScheduledTask& task)
{
    // Both texts first: a task that cannot be expressed leaves nothing behind.
    const QString unit = SystemdUnits::unitBaseName(task.name);
    const QString service = SystemdUnits::serviceText(task, runMarker(unit));
    const QString timer = SystemdUnits::timerText(task);
    const QString timerUnit = unit + QStringLiteral(".timer");
    const QStringList names{unit + QStringLiteral(".service"), timerUnit};
    const QStringList texts{service, timer};

    m_manager->checkReachable();
    // systemd checks the pair aside, under their own names, before any file of the user's changes.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw ESchedulerError(
            QStringLiteral("Cannot make a folder to check the task in: %1").arg(scratch.errorString()));
    QStringList scratchFiles;
    for (int i = 0; i < names.size(); ++i) {
        scratchFiles << scratch.filePath(names[i]);
        writeUnit(scratchFiles.last(), texts[i]);
    }
    m_manager->verify(scratchFiles);

    if (!QDir().mkpath(m_folder))
        throw ESchedulerError(QStringLiteral("Cannot create the folder \"%1\"").arg(m_folder));
    QStringList files;
    for (const QString& name : names)
        files << m_folder + QLatin1Char('/') + name;
    // What the files held before, so a task the service manager refuses is not left half made:
    // a new one goes again, a replaced one comes back as it was.
    QList<std::optional<QByteArray>> before;
    for (const QString& file : files) {
        QString error;
        before << (QFileInfo::exists(file) ? readWholeFile(file, &error) : std::nullopt);
    }
    const std::optional<ScheduledTask> old =
        before[0] ? SystemdUnits::readService(QString::fromUtf8(*before[0])) : std::nullopt;
    const auto enableAsSet = [this, &timerUnit](const ScheduledTask& t) {
        if (!t.settings.has(TaskSettings::Disabled))
            m_manager->enable(timerUnit, SystemdUnits::runsOnDates(t.trigger));
    };
    try {
        // The old timer stops first: a changed schedule starts afresh, without catching up on
        // the old one's runs.
        if (before[1])
            m_manager->disable(timerUnit);
        writeUnit(files[0], service);
        writeUnit(files[1], timer);
        m_manager->forgetRuns(timerUnit);
        m_manager->reload();
        enableAsSet(task);
    } catch (...) {
        for (int i = 0; i < files.size(); ++i) {
            QString error;
            if (before[i])
                (void)writeWholeFile(files[i], *before[i], &error);
            else
                QFile::remove(files[i]);
        }
        try {
            m_manager->reload();
            if (old)
                enableAsSet(*old);
        } catch (const std::exception&) {
            // the first error is the one to tell
        }
        throw;
    }
}

void SystemdTaskStore::remove(const QString& name)
{
    if (!contains(name))
        throw ESchedulerError(QStringLiteral("There is no task \"%1\"").arg(name));
    const QString unit = SystemdUnits::unitBaseName(name);
    m_manager->disable(unit + QStringLiteral(".timer"));
    // A task made later under the same name starts without this one's last run.
    m_manager->forgetRuns(unit + QStringLiteral(".timer"));
    QFile::remove(runMarker(unit));
    for (const QString& suffix : {QStringLiteral(".timer"), QStringLiteral(".service")}) {
        QFile file(m_folder + QLatin1Char('/') + unit + suffix);
        if (file.exists() && !file.remove())
            throw ESchedulerError(QStringLiteral("Cannot delete \"%1\": %2").arg(file.fileName(), file.errorString()));
    }
    m_manager->reload();
}

void SystemdTaskStore::runNow(const QString& name)
{
    if (!contains(name))
        throw ESchedulerError(QStringLiteral("There is no task \"%1\"").arg(name));
    m_manager->start(SystemdUnits::unitBaseName(name) + QStringLiteral(".service"));
}

TaskState SystemdTaskStore::state(const QString& name) const
{
    const QString unit = SystemdUnits::unitBaseName(name);
    TaskState state = m_manager->state(unit + QStringLiteral(".timer"), unit + QStringLiteral(".service"));
    // The service manager knows the runs since it started; the marker every run touches knows
    // the last one before that too.
    const QFileInfo marker(runMarker(unit));
    if (marker.exists()) {
        const QDateTime marked = marker.lastModified();
        if (!state.lastRun.isValid() || marked > state.lastRun)
            state.lastRun = marked;
        if (state.status == TaskState::HasNotRun)
            state.status = TaskState::Ready;
    }
    return state;
}

std::function<std::unique_ptr<TaskStore>()>& taskStoreFactory()
{
    static std::function<std::unique_ptr<TaskStore>()> factory = [] { return SystemdTaskStore::forCurrentUser(); };
    return factory;
}
