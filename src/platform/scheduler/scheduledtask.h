#pragma once

#include "platform/base/errors.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

// A task the scheduler refuses (a name or value it cannot store, a schedule it cannot express,
// the service manager failing).
class ESchedulerError : public EComponentModelError
{
    using EComponentModelError::EComponentModelError;
};

// When a task runs. The kinds keep the numbers the task scheduler of the original system used
// (they are what the wizard's radio buttons carry as Tag); bit sets keep its bit values.
struct TaskTrigger {
    enum Kind {
        Once = 0,
        Daily = 1,
        Weekly = 2,
        MonthlyDate = 3,
        MonthlyDayOfWeek = 4,
        AtBoot = 6,
        AtLogon = 7
    };
    // Whether `kind` is one of the kinds above (a stored number may be anything).
    static bool isKind(qint64 kind);
    // Weekday bits: Sunday 1, Monday 2, ... Saturday 64.
    static constexpr quint32 kSunday = 1;
    // The last week of a month for MonthlyDayOfWeek.
    static constexpr int kLastWeek = 5;

    Kind kind = Once;
    QDate startDate;
    QTime startTime;
    int daysInterval = 1;   // Daily: every n days
    int weeksInterval = 1;  // Weekly: every n weeks
    quint32 daysOfWeek = 0; // Weekly and MonthlyDayOfWeek
    quint32 days = 0;       // MonthlyDate: bit 0 is day 1, bit 30 day 31
    quint32 months = 0;     // Monthly kinds: January 1, February 2, ... December 2048
    int whichWeek = 1;      // MonthlyDayOfWeek: 1 to 4, or kLastWeek

    bool operator==(const TaskTrigger&) const = default;
    // The schedule in words, as the task list shows it.
    QString text() const;
};

// How a task runs, as the properties dialog's settings give it. Every setting is kept with the
// task; the ones a user's service manager can carry out act on the run: Disabled (the timer is not
// enabled), Idle priority (the lowest CPU and disk priority) and DontStartIfOnBatteries (a run is
// skipped on battery). A user's manager cannot raise a priority, so High and Real Time run as Normal.
struct TaskSettings {
    enum Priority {
        Idle,
        Normal,
        High,
        RealTime
    };
    // Bit i of `flags` is flag i, in the order of the dialog's check list.
    enum Flag {
        Interactive,
        DeleteWhenDone,
        Disabled,
        Hidden,
        RunOnlyIfLoggedOn,
        StartOnlyIfIdle,
        SystemRequired,
        KillOnIdleEnd,
        RestartOnIdleResume,
        DontStartIfOnBatteries,
        KillIfGoingOnBatteries,
        RunIfConnectedToInternet,
        FlagCount
    };
    int priority = Normal;
    quint32 flags = 0;
    // The wait for idle time in minutes in the high 16 bits, the minimum idle time in the low 16.
    quint32 idleWait = 0;
    QStringList binaryData;

    bool has(Flag flag) const { return flags & (1u << flag); }
    bool operator==(const TaskSettings&) const = default;
};

// A task that starts a program with its arguments on a schedule.
struct ScheduledTask {
    QString name;
    QString application;
    QStringList arguments;
    QString workingDirectory;
    QString creator;
    QString comment;
    TaskTrigger trigger;
    TaskSettings settings;
    // Seconds one run of the program may take before it stops itself; 0: no limit. The service
    // manager ends a run that still goes on a while after it (SystemdUnits::kStopGraceSeconds).
    int timeLimit = 0;

    bool operator==(const ScheduledTask&) const = default;
};

// What the service manager says about a stored task.
struct TaskState {
    // Terminated: the last run failed.
    enum Status {
        Ready,
        Running,
        Disabled,
        HasNotRun,
        Terminated,
        Unknown
    };
    Status status = Unknown;
    QDateTime nextRun; // invalid: never
    QDateTime lastRun; // invalid: never
    // How the last run ended, as systemd words it ("success", "exit-code 2"); empty: never ran.
    QString lastResult;
};
