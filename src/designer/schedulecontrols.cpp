/*
 * Turns the schedule controls into a task trigger: start date and time, then the fields of the
 * chosen kind, with numbers bounded and check boxes combined into bit masks by their tags.
 */
#include "designer/schedulecontrols.h"

#include "platform/controls/checkbox.h"
#include "platform/controls/combobox.h"
#include "platform/controls/controltypes.h"
#include "platform/controls/datetimepicker.h"
#include "platform/controls/edit.h"

#include <QDateTime>

const char* const kScheduleDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kScheduleMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                             "July",    "August",   "September", "October", "November", "December"};
const char* const kScheduleWeekNames[5] = {"First", "Second", "Third", "Forth", "Last"};

int scheduleNumber(const TEdit* edit, int low, int high)
{
    bool ok = false;
    const int value = edit->Text().trimmed().toInt(&ok);
    // For example, "300" within 1..255 gives 255, and "abc" gives 1.
    return ok ? qBound(low, value, high) : low;
}

TaskTrigger ScheduleControls::trigger(TaskTrigger::Kind kind) const
{
    TaskTrigger t;
    t.kind = kind;
    t.startDate = date ? Controls::fromDateTimeValue(date->DateTime()).date() : QDate::currentDate();
    if (time) {
        // To the second, as the picker shows it.
        const QTime at = Controls::fromDateTimeValue(time->DateTime()).time();
        t.startTime = QTime(at.hour(), at.minute(), at.second());
    }
    switch (kind) {
    case TaskTrigger::Daily:
        t.daysInterval = days ? scheduleNumber(days, 1, 255) : 1;
        break;
    case TaskTrigger::Weekly:
        t.weeksInterval = scheduleNumber(weeks, 1, 52);
        for (const TCheckBox* box : weekdays)
            t.daysOfWeek |= box->Checked() ? quint32(box->Tag()) : 0;
        break;
    case TaskTrigger::MonthlyDate:
    case TaskTrigger::MonthlyDayOfWeek:
        if (kind == TaskTrigger::MonthlyDate) {
            // One bit per day of the month: day 1 sets bit 0, day 31 sets bit 30.
            t.days = 1u << (scheduleNumber(dayOfMonth, 1, 31) - 1);
        } else {
            // The combo's index is zero-based, so its first entry is week 1.
            t.whichWeek = week->ItemIndex() + 1;
            // With no weekday chosen, the index -1 is raised to 0, so the first day's bit is set.
            t.daysOfWeek = 1u << qMax(0, weekday->ItemIndex());
        }
        for (const TCheckBox* box : months)
            t.months |= box->Checked() ? quint32(box->Tag()) : 0;
        break;
    default:
        break;
    }
    return t;
}
