#pragma once

#include "platform/scheduler/scheduledtask.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// The text of the systemd units that stand for a task, and the way back. Every value a user
// typed is escaped for the place it lands in, so it stays one value.
namespace SystemdUnits {

// A calendar expression repeats within a month only, so a schedule every n days or every n weeks
// is written as its dates, month by month (one line a month), for this many years ahead of the day
// it is saved; saving the task again writes them from that day on.
constexpr int kEnumeratedYears = 30;
// How long after a task's time limit the service manager ends a run that goes on: the program
// stops itself at the limit (and says so in its own log); this is for one that could not.
constexpr int kStopGraceSeconds = 60;

// "tessary-" and the task name escaped as systemd-escape does (every byte outside [A-Za-z0-9:_.]
// as \xNN, a leading "." too), without suffix.
QString unitBaseName(const QString& taskName);
// A plain file name (hex digits) for markers that stand for a unit: the same text in a condition
// and in a command line, whatever the unit's name holds.
QString markerName(const QString& unitBase);
// The timer's schedule lines, as calendar times from `today` on, so they survive a logout or a
// reboot and never run before the start date: "OnCalendar=..." lines for dated schedules,
// "OnStartupSec=0" for the ones that wait for the user's service manager to start (at boot, at
// logon). Raises when the schedule cannot be kept.
QStringList timerLines(const TaskTrigger& trigger, const QDate& today = QDate::currentDate());
// Whether the timer's next run is a date: such a timer is started when it is saved, where one that
// waits for an event is only enabled, so nothing runs at the moment a task is saved.
bool runsOnDates(const TaskTrigger& trigger);
// One ExecStart word: in double quotes, with \ and " escaped, "%" doubled (a specifier
// otherwise) and "$" doubled (a variable otherwise).
QString execWord(const QString& word);
// A value systemd takes as it stands (Description=): "%" doubled, and a final "\" doubled so it
// does not carry the line on into the next setting.
QString plainValue(const QString& value);
// The service of a task. With `runMarker`, every run first touches that file, so its time tells
// when the task last really ran, also after the service manager restarted (which forgets the
// service's runs, and starts a dated timer with a last trigger at the time it first started).
QString serviceText(const ScheduledTask& task, const QString& runMarker = QString());
QString timerText(const ScheduledTask& task, const QDate& today = QDate::currentDate());
// The task kept in a service file this store wrote; nothing for any other file.
std::optional<ScheduledTask> readService(const QString& text);
// Raises when a task cannot be stored: an empty name, a line break or other control character in
// any text (it would end the unit file's line and start a setting of its own), a working folder
// systemd would not take as it stands.
void check(const ScheduledTask& task);
// systemd's own check of unit files (`systemd-analyze verify`, which also finds a program that is
// not there); raises with its message when it refuses them or cannot run.
void verify(const QStringList& unitFiles);

} // namespace SystemdUnits
