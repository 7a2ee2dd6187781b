#pragma once

// A real systemd user manager for tests: a private `systemd --user` started in a mount namespace
// of its own (where a scratch /run/systemd/system lets it believe systemd runs the machine,
// without the machine changing), with its own home and runtime folder. While it runs, this
// process's HOME and XDG_RUNTIME_DIR point at it, so `systemctl --user` and the task store reach
// it. It needs root (for the namespace) and unshare; start() says why when it cannot start.

#include "platform/scheduler/taskstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

#include <unistd.h>

class PrivateUserManager
{
public:
    // How long the manager may take to come up.
    static constexpr int kStartMs = 15000;

    ~PrivateUserManager() { stop(); }

    // Starts the manager; false, with the reason in `why`, where it cannot run here.
    bool start(QString* why)
    {
        if (geteuid() != 0)
            return fail(why, QStringLiteral("a private systemd user manager needs root (for its mount namespace)"));
        for (const char* tool : {"unshare", "systemctl", "systemd-analyze"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return fail(why, QString::fromLatin1(tool) + QStringLiteral(" is not installed"));
        }
        if (!QFileInfo::exists(QStringLiteral("/lib/systemd/systemd")))
            return fail(why, QStringLiteral("/lib/systemd/systemd is not installed"));
        if (!m_dir.isValid())
            return fail(why, QStringLiteral("no temporary folder"));
        home = m_dir.filePath(QStringLiteral("home"));
        runtime = m_dir.filePath(QStringLiteral("run"));
        QDir().mkpath(home);
        QDir().mkpath(runtime);
        if (!withBus) {
            // No session bus: what the manager is on a desktop without a user bus.
            const QString units = home + QStringLiteral("/.config/systemd/user");
            QDir().mkpath(units);
            for (const char* unit : {"dbus.socket", "dbus.service"})
                QFile::link(QStringLiteral("/dev/null"), units + QLatin1Char('/') + QString::fromLatin1(unit));
        }
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString script = m_dir.filePath(QStringLiteral("start.sh"));
        writeExecutable(script, "#!/bin/sh\nset -e\nmkdir -p /run/systemd\nmount -t tmpfs tmpfs /run/systemd\n"
                                "mkdir -p /run/systemd/system\nexec /lib/systemd/systemd --user\n");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        for (const char* name : kPrivateVariables)
            environment.remove(QString::fromLatin1(name));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // A manager started again (a restart) must not be taken as up by its predecessor's socket.
        QFile::remove(runtime + QStringLiteral("/systemd/private"));
        m_process.start(QStringLiteral("unshare"),
                        {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"), script});
        const QString socket = runtime + QStringLiteral("/systemd/private");
        const bool up =
            m_process.waitForStarted()
            && waitFor([&] { return QFileInfo::exists(socket) || m_process.state() == QProcess::NotRunning; }, kStartMs)
            && m_process.state() != QProcess::NotRunning;
        if (!up)
            return fail(why, QStringLiteral("the user manager did not start: ")
                                 + QString::fromLocal8Bit(m_process.readAll()));
        for (const char* name : kPrivateVariables) {
            m_saved << qMakePair(QByteArray(name), qgetenv(name));
            qunsetenv(name);
        }
        m_saved << qMakePair(QByteArray("HOME"), qgetenv("HOME"))
                << qMakePair(QByteArray("XDG_RUNTIME_DIR"), qgetenv("XDG_RUNTIME_DIR"));
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        m_running = true;
        return true;
    }

    void stop()
    {
        if (!m_running)
            return;
        m_running = false;
        for (const auto& [name, value] : m_saved) {
            if (value.isNull())
                qunsetenv(name.constData());
            else
                qputenv(name.constData(), value);
        }
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // The folder the user's units live in.
    QString unitFolder() const { return home + QStringLiteral("/.config/systemd/user"); }

    static bool waitFor(const std::function<bool()>& done, int ms)
    {
        for (int waited = 0; waited < ms; waited += 100) {
            if (done())
                return true;
            QThread::msleep(100);
        }
        return done();
    }

    // Saves `task` to run once, some seconds from now, and returns its state right after the
    // save. A timer started after its time never fires, and on a loaded machine the save itself
    // (systemd's checks) can take that long: a task whose timer missed its time is saved again
    // further ahead; one whose timer fired meanwhile keeps that run, so no task runs twice.
    static TaskState saveToRunSoon(TaskStore& store, ScheduledTask& task)
    {
        for (int ahead = 10;; ahead *= 2) {
            const QDateTime soon = QDateTime::currentDateTime().addSecs(ahead);
            task.trigger.kind = TaskTrigger::Once;
            task.trigger.startDate = soon.date();
            task.trigger.startTime = QTime(soon.time().hour(), soon.time().minute(), soon.time().second());
            store.save(task);
            TaskState state = store.state(task.name);
            if (state.nextRun.isValid() || ahead >= 160)
                return state;
            // Past its time: fired (its run starts at once) or missed.
            waitFor([&] { return (state = store.state(task.name)).status != TaskState::HasNotRun; }, 2000);
            if (state.status != TaskState::HasNotRun)
                return state;
        }
    }

    static void writeExecutable(const QString& path, const QByteArray& text)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString home, runtime;
    // Whether the manager offers a session bus (set before start()).
    bool withBus = true;

private:
    // Variables that would lead systemctl or the store to the machine's own user session.
    static constexpr const char* kPrivateVariables[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                                        "DBUS_SESSION_BUS_ADDRESS"};

    static bool fail(QString* why, const QString& reason)
    {
        if (why)
            *why = reason;
        return false;
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    QList<QPair<QByteArray, QByteArray>> m_saved;
    bool m_running = false;
};
