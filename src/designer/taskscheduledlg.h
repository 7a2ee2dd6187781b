#pragma once

#include "designer/schedulecontrols.h"
#include "platform/controls/form.h"
#include "platform/scheduler/scheduledtask.h"

#include <array>
#include <functional>

class TButton;
class TCheckBox;
class TCheckListBox;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TLabel;
class TPageControl;
class TRadioButton;
class TTabSheet;
class TWinControl;

// The settings of a task as one page of controls (priority, the flags check list, idle times),
// built on a tab of the properties dialog and of the schedule dialog alike.
class TaskSettingsPage
{
public:
    void build(TComponent* owner, TWinControl* parent);
    void fill(const TaskSettings& settings);
    // The settings as the controls give them, over `settings` (the binary data stays).
    TaskSettings taken(TaskSettings settings) const;
    // The idle times are editable only with "Start Only If Idle".
    void updateIdle();

    TComboBox* cmbPriority = nullptr;
    TCheckListBox* clbFlags = nullptr;
    TGroupBox* grpIdle = nullptr;
    TEdit *edtIdleMin = nullptr, *edtIdleWait = nullptr;
};

// The schedule and settings of one task, on two tabs: the kind of schedule with its start date,
// time and details, and the settings. OK keeps the changes in task() only when the timer can keep
// the schedule; the caller stores the task.
class TTaskScheduleDlg : public TForm
{
    Q_OBJECT

public:
    TTaskScheduleDlg(const ScheduledTask& task, const QString& caption, TComponent* AOwner = nullptr);

    const ScheduledTask& task() const { return m_task; }

    TPageControl* PageControl1 = nullptr;
    TTabSheet *tsSchedule = nullptr, *tsSettings = nullptr;
    // "Daily", "Weekly", "Monthly", "Once", "At System Startup", "At Logon" (the kinds by item).
    TComboBox* cmbKind = nullptr;
    TDateTimePicker *dtpStartDate = nullptr, *dtpStartTime = nullptr;
    TEdit *edtDays = nullptr, *edtWeeks = nullptr, *edtDay = nullptr;
    std::array<TCheckBox*, 7> cbDays{};    // Tag: the weekday's bit
    std::array<TCheckBox*, 12> cbMonths{}; // Tag: the month's bit
    TRadioButton *rbDay = nullptr, *rbThe = nullptr;
    TComboBox *cmbWeek = nullptr, *cmbWeekDay = nullptr;
    TaskSettingsPage settings;
    TButton *btnOk = nullptr, *btnCancel = nullptr;

    // The schedule as the controls give it.
    TaskTrigger trigger() const;

    Q_INVOKABLE void btnOkClick(QObject* Sender);
    Q_INVOKABLE void KindChange(QObject* Sender);
    Q_INVOKABLE void clbFlagsClickCheck(QObject* Sender);

private:
    void fillTrigger(const TaskTrigger& trigger);

    ScheduledTask m_task;
    ScheduleControls m_schedule;
};

// Edits the schedule and settings of `task` under `caption`; true, with `task` changed, on OK.
bool EditaAgenda(ScheduledTask& task, const QString& caption);
