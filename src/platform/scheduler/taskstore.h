#pragma once

#include "platform/scheduler/scheduledtask.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// The tasks of the user: listed, saved (a new task or a replaced one), run now and deleted.
// Failures raise ESchedulerError with the reason.
class TaskStore
{
public:
    virtual ~TaskStore() = default;
    virtual QList<ScheduledTask> tasks() const = 0;
    virtual bool contains(const QString& name) const = 0;
    virtual void save(const ScheduledTask& task) = 0;
    virtual void remove(const QString& name) = 0;
    virtual void runNow(const QString& name) = 0;
    virtual TaskState state(const QString& name) const = 0;
};

// The service manager that carries the timers out: for the user's own systemd instance, the
// `systemctl --user` commands. Tests give a store one that only records.
class TimerManager
{
public:
    virtual ~TimerManager() = default;
    // Raises, saying what is missing, when no service manager answers: a task saved then would
    // never run.
    virtual void checkReachable() {}
    // systemd's check of unit files not yet in place; raises with its refusal.
    virtual void verify(const QStringList& unitFiles);
    // The unit files changed on disk.
    virtual void reload() = 0;
    // Enables the timer; `start` starts it too (a dated timer), else it waits for its event.
    virtual void enable(const QString& timerUnit, bool start) = 0;
    // Stops and disables the timer.
    virtual void disable(const QString& timerUnit) = 0;
    // Forgets when the timer last ran, so a changed schedule does not catch up on the old one's runs.
    virtual void forgetRuns(const QString& timerUnit) = 0;
    virtual void start(const QString& serviceUnit) = 0;
    virtual TaskState state(const QString& timerUnit, const QString& serviceUnit) const = 0;
};

// `systemctl --user`, each call a process with an argument list (no shell), waited for at most
// kTimeoutMs; a failing call raises with systemctl's own message.
class SystemctlUser : public TimerManager
{
public:
    static constexpr int kTimeoutMs = 30000;
    void checkReachable() override;
    void reload() override;
    void enable(const QString& timerUnit, bool start) override;
    void disable(const QString& timerUnit) override;
    void forgetRuns(const QString& timerUnit) override;
    void start(const QString& serviceUnit) override;
    TaskState state(const QString& timerUnit, const QString& serviceUnit) const override;

    // systemctl's text of a time: "@seconds" where --timestamp=unix is honoured, else the form it
    // prints in UTC ("Sun 2026-12-13 19:32:24 UTC"); empty or "n/a" is never.
    static QDateTime parseTimestamp(const QString& value);

private:
    QString run(const QStringList& arguments) const;
};

// Tasks kept as a pair of systemd user units in one folder (by default the user's
// ~/.config/systemd/user): "tessary-<name>.service" starts the program, "tessary-<name>.timer"
// holds the schedule. The task itself is kept whole in the service file, so it reads back exactly.
// A save is checked by systemd before anything is written and is taken back whole when the service
// manager refuses it.
class SystemdTaskStore : public TaskStore
{
public:
    SystemdTaskStore(QString folder, std::unique_ptr<TimerManager> manager);
    // The store of the user running the program.
    static std::unique_ptr<TaskStore> forCurrentUser();
    static QString defaultFolder();

    QList<ScheduledTask> tasks() const override;
    bool contains(const QString& name) const override;
    void save(const ScheduledTask& task) override;
    void remove(const QString& name) override;
    void runNow(const QString& name) override;
    TaskState state(const QString& name) const override;

    QString folder() const { return m_folder; }
    // The file every run of the unit touches first ("tessary-<name>"), in a hidden folder of the
    // store's own folder, which systemd does not read as units.
    QString runMarker(const QString& unit) const;

private:
    QString m_folder;
    std::unique_ptr<TimerManager> m_manager;
};

// The store the designer uses; tests replace it with one over a temporary folder.
std::function<std::unique_ptr<TaskStore>()>& taskStoreFactory();
