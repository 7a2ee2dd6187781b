#pragma once

#include "platform/scheduler/scheduledtask.h"

#include <QString>
#include <QStringList>
#include <optional>

// The text of the systemd units that stand for a task, and the way back. Every value a user
// typed is escaped for the place it lands in, so it stays one value.
namespace SystemdUnits {

// "tessary-" and the task name escaped as systemd-escape does (every byte outside [A-Za-z0-9:_.]
// as \xNN, a leading "." too), without suffix.
QString unitBaseName(const QString& taskName);
// The timer's schedule lines ("OnCalendar=...", "OnUnitActiveSec=...", "OnBootSec=...").
QStringList timerLines(const TaskTrigger& trigger);
// One ExecStart word: in double quotes, with \ and " escaped, "%" doubled (a specifier
// otherwise) and "$" doubled (a variable otherwise).
QString execWord(const QString& word);
QString serviceText(const ScheduledTask& task);
QString timerText(const ScheduledTask& task);
// The task kept in a service file this store wrote; nothing for any other file.
std::optional<ScheduledTask> readService(const QString& text);
// Raises when a task cannot be stored: an empty name, or a line break or other control
// character in any text (it would end the unit file's line and start a setting of its own).
void check(const ScheduledTask& task);

} // namespace SystemdUnits
