#pragma once

#include "platform/scheduler/scheduledtask.h"

#include <array>

class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TEdit;

// The controls a task's schedule is read from, as the new-task wizard's details page and the
// schedule dialog each lay them out. A control a page does not offer is left null.
struct ScheduleControls {
    // Null: no start time.
    TDateTimePicker* time = nullptr;
    // Null: the schedule starts today.
    TDateTimePicker* date = nullptr;
    // Null: every day.
    TEdit* days = nullptr;
    TEdit* weeks = nullptr;
    std::array<TCheckBox*, 7> weekdays{}; // Tag: the weekday's bit
    TEdit* dayOfMonth = nullptr;
    TComboBox *week = nullptr, *weekday = nullptr;
    std::array<TCheckBox*, 12> months{}; // Tag: the month's bit

    // The schedule of `kind` as the controls give it: times to the second, numbers out of range
    // brought within it, a number that is no number taken as its lowest value.
    TaskTrigger trigger(TaskTrigger::Kind kind) const;
};

// The names the schedule pages show for the weekdays (Sunday first), the months and the weeks of
// a month.
extern const char* const kScheduleDayNames[7];
extern const char* const kScheduleMonthNames[12];
extern const char* const kScheduleWeekNames[5];

// A whole number typed in `edit`, kept within low..high; `low` when it is no number.
int scheduleNumber(const TEdit* edit, int low, int high);
