#pragma once

#include "platform/base/errors.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

// A task the scheduler refuses (a name or value it cannot store, a schedule it cannot express,
// the service manager failing).
class ESchedulerError : public EComponentModelError { using EComponentModelError::EComponentModelError; };

// When a task runs. The kinds keep the numbers the task scheduler of the original system used
// (they are what the wizard's radio buttons carry as Tag); bit sets keep its bit values.
struct TaskTrigger {
    enum Kind { Once = 0, Daily = 1, Weekly = 2, MonthlyDate = 3, MonthlyDayOfWeek = 4, AtBoot = 6, AtLogon = 7 };
    // Weekday bits: Sunday 1, Monday 2, ... Saturday 64.
    static constexpr quint32 kSunday = 1;
    // The last week of a month for MonthlyDayOfWeek.
    static constexpr int kLastWeek = 5;

    Kind kind = Once;
    QDate startDate;
    QTime startTime;
    int daysInterval = 1;  // Daily: every n days
    int weeksInterval = 1; // Weekly: every n weeks
    quint32 daysOfWeek = 0; // Weekly and MonthlyDayOfWeek
    quint32 days = 0;       // MonthlyDate: bit 0 is day 1, bit 30 day 31
    quint32 months = 0;     // Monthly kinds: January 1, February 2, ... December 2048
    int whichWeek = 1;      // MonthlyDayOfWeek: 1 to 4, or kLastWeek

    bool operator==(const TaskTrigger&) const = default;
    // The schedule in words, as the task list shows it.
    QString text() const;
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

    bool operator==(const ScheduledTask&) const = default;
};

// What the service manager says about a stored task.
struct TaskState {
    enum Status { Ready, Running, Disabled, HasNotRun, Unknown };
    Status status = Unknown;
    QDateTime nextRun; // invalid: never
    QDateTime lastRun; // invalid: never
};
