/*
 * Builds the schedule dialog in code and moves one task's trigger and settings between the task
 * and its controls. The constructor lays out both tabs, hands the schedule controls to m_schedule
 * and fills them through fillTrigger and TaskSettingsPage::fill. KindChange and updateIdle then
 * keep enabled only the controls that the chosen kind and flags use. On OK the trigger is read
 * back through m_schedule and passed to SystemdUnits::timerLines, and only after that is it
 * written, with the settings, into the kept task, which EditaAgenda copies out to the caller.
 */
#include "designer/taskscheduledlg.h"

#include "designer/schedulecontrols.h"

#include "platform/base/stringlist.h"
#include "platform/controls/application.h"
#include "platform/controls/buttons.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/combobox.h"
#include "platform/controls/controltypes.h"
#include "platform/controls/datetimepicker.h"
#include "platform/controls/edit.h"
#include "platform/controls/graphics.h"
#include "platform/controls/label.h"
#include "platform/controls/listbox.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/panel.h"
#include "platform/controls/showexception.h"
#include "platform/scheduler/systemdunits.h"

#include <QDateTime>

namespace {
// The kinds in the order of the schedule list.
constexpr TaskTrigger::Kind kKinds[] = {TaskTrigger::Daily, TaskTrigger::Weekly, TaskTrigger::MonthlyDate,
                                        TaskTrigger::Once,  TaskTrigger::AtBoot, TaskTrigger::AtLogon};
// The idle times are minutes in 16 bits each.
constexpr int kMaxIdleMinutes = 65535;

// Creates a control owned by `owner` and placed inside `parent`; an empty name leaves it unnamed.
// The height stays the control's own, so only left, top and width are set.
template <class T> T* make(TComponent* owner, TWinControl* parent, const QString& name, int left, int top, int width)
{
    auto* control = new T(owner);
    if (!name.isEmpty())
        control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(left, top, width, control->Height());
    return control;
}

// An unnamed label 130 wide with its caption; every caller here ignores the returned pointer.
TLabel* label(TComponent* owner, TWinControl* parent, int left, int top, const QString& caption)
{
    auto* l = make<TLabel>(owner, parent, QString(), left, top, 130);
    l->SetCaption(caption);
    return l;
}

} // namespace

// --- Settings ---------------------------------------------------------------------------------

void TaskSettingsPage::build(TComponent* owner, TWinControl* parent)
{
    label(owner, parent, 12, 14, QStringLiteral("P&riority:"));
    cmbPriority = make<TComboBox>(owner, parent, QStringLiteral("cmbPriority"), 110, 10, 150);
    cmbPriority->SetStyle(Controls::csDropDownList);
    // The item index is the priority value that fill and taken exchange, so these four names must
    // stay in this order.
    for (const char* p : {"Idle", "Normal", "High", "Real Time"})
        cmbPriority->Items()->Add(QString::fromLatin1(p));
    label(owner, parent, 12, 44, QStringLiteral("&Flags:"));
    clbFlags = make<TCheckListBox>(owner, parent, QStringLiteral("clbFlags"), 12, 62, 500);
    clbFlags->SetHeight(140);
    clbFlags->SetColumns(2);
    // Item i of the list stands for bit i of TaskSettings::flags in fill and taken, so the order
    // of these names is the order of the bits.
    for (const char* f : {"Interactive", "Delete When Done", "Disabled", "Hidden", "Run Only If Logged On",
                          "Start Only If Idle", "System Required", "Kill On Idle End", "Restart On Idle Resume",
                          "Dont Start If On Batteries", "Kill If Going On Batteries", "Run If Connected To Internet"})
        clbFlags->Items()->Add(QString::fromLatin1(f));
    grpIdle = make<TGroupBox>(owner, parent, QStringLiteral("grpIdle"), 12, 210, 500);
    grpIdle->SetHeight(70);
    grpIdle->SetCaption(QStringLiteral(" Idle Time: "));
    label(owner, grpIdle, 10, 22, QStringLiteral("Minimum idle time:"));
    edtIdleMin = make<TEdit>(owner, grpIdle, QStringLiteral("edtIdleMin"), 150, 18, 60);
    edtIdleMin->SetNumbersOnly(true);
    label(owner, grpIdle, 220, 22, QStringLiteral("minute(s)"));
    label(owner, grpIdle, 10, 46, QStringLiteral("Wait for idle-time:"));
    edtIdleWait = make<TEdit>(owner, grpIdle, QStringLiteral("edtIdleWait"), 150, 42, 60);
    edtIdleWait->SetNumbersOnly(true);
    label(owner, grpIdle, 220, 46, QStringLiteral("minute(s)"));
}

void TaskSettingsPage::fill(const TaskSettings& s)
{
    // A priority outside the four items is shown clamped; a priority of 7 selects item 3.
    cmbPriority->SetItemIndex(qBound(0, s.priority, 3));
    for (int i = 0; i < TaskSettings::FlagCount; ++i)
        clbFlags->SetChecked(i, s.flags & (1u << i));
    // idleWait packs two 16-bit minute counts: the low half is the minimum idle time and the high
    // half is the wait. For example, 0x000A0005 shows 5 and 10.
    edtIdleMin->SetText(QString::number(s.idleWait & 0xFFFF));
    edtIdleWait->SetText(QString::number(s.idleWait >> 16));
    // The idle edits follow the flags that were just checked.
    updateIdle();
}

TaskSettings TaskSettingsPage::taken(TaskSettings s) const
{
    // With nothing selected, ItemIndex gives -1, which is taken as item 0.
    s.priority = qMax(0, cmbPriority->ItemIndex());
    // The flags are rebuilt from the check list alone, so bits from FlagCount upward come out
    // cleared.
    s.flags = 0;
    for (int i = 0; i < TaskSettings::FlagCount; ++i)
        s.flags |= clbFlags->Checked(i) ? 1u << i : 0;
    // Each count is read with the bounds 0 and kMaxIdleMinutes, the largest value 16 bits hold.
    // The two are packed the way fill unpacks them: the wait in the high half and the minimum in
    // the low half.
    s.idleWait = quint32(scheduleNumber(edtIdleWait, 0, kMaxIdleMinutes)) << 16
                 | quint32(scheduleNumber(edtIdleMin, 0, kMaxIdleMinutes));
    return s;
}

void TaskSettingsPage::updateIdle()
{
    // The flag's bit number doubles as its item index in the check list.
    const bool idle = clbFlags->Checked(TaskSettings::StartOnlyIfIdle);
    for (TEdit* edit : {edtIdleMin, edtIdleWait}) {
        edit->SetEnabled(idle);
        // Disabled edits take the button-face colour so they look read-only.
        edit->SetColor(idle ? Colors::clWindow : Colors::clBtnFace);
    }
}

// --- The dialog ---------------------------------------------------------------------------------

TTaskScheduleDlg::TTaskScheduleDlg(const ScheduledTask& task, const QString& caption, TComponent* AOwner)
    : TForm(AOwner), m_task(task)
{
    SetName(QStringLiteral("TaskScheduleDlg"));
    SetCaption(caption);
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetBounds(0, 0, 560, 400);

    auto* buttons = new TPanel(this);
    buttons->SetParent(this);
    buttons->SetAlign(TControl::alBottom);
    buttons->SetHeight(40);
    buttons->SetCaption(QString());
    btnOk = make<TButton>(this, buttons, QStringLiteral("btnOk"), 360, 8, 84);
    btnOk->SetCaption(QStringLiteral("OK"));
    // OK has no modal result of its own: btnOkClick sets mrOk only after the schedule passes its
    // check.
    btnOk->SetOnClick(TMethod{this, QStringLiteral("btnOkClick")});
    btnCancel = make<TButton>(this, buttons, QStringLiteral("btnCancel"), 452, 8, 84);
    btnCancel->SetCaption(QStringLiteral("Cancel"));
    // Cancel closes with mrCancel and, being the Cancel button, also answers Escape.
    btnCancel->SetModalResult(ModalResults::mrCancel);
    btnCancel->SetCancel(true);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetParent(this);
    PageControl1->SetAlign(TControl::alClient);
    tsSchedule = new TTabSheet(this);
    tsSchedule->SetName(QStringLiteral("tsSchedule"));
    tsSchedule->SetCaption(QStringLiteral("Schedule"));
    tsSchedule->SetPageControl(PageControl1);
    tsSettings = new TTabSheet(this);
    tsSettings->SetName(QStringLiteral("tsSettings"));
    tsSettings->SetCaption(QStringLiteral("Settings"));
    tsSettings->SetPageControl(PageControl1);

    TWinControl* page = tsSchedule;
    label(this, page, 12, 14, QStringLiteral("Schedule Task:"));
    cmbKind = make<TComboBox>(this, page, QStringLiteral("cmbKind"), 110, 10, 170);
    cmbKind->SetStyle(Controls::csDropDownList);
    // The items follow kKinds one for one. "Monthly" covers both monthly kinds, which rbDay and
    // rbThe tell apart.
    for (const char* k : {"Daily", "Weekly", "Monthly", "Once", "At System Startup", "At Logon"})
        cmbKind->Items()->Add(QString::fromLatin1(k));
    cmbKind->SetOnChange(TMethod{this, QStringLiteral("KindChange")});
    label(this, page, 300, 14, QStringLiteral("Start time:"));
    // Each schedule control is also handed to m_schedule, from which trigger() builds the
    // TaskTrigger.
    m_schedule.time = dtpStartTime = make<TDateTimePicker>(this, page, QStringLiteral("dtpStartTime"), 380, 10, 100);
    dtpStartTime->SetKind(Controls::dtkTime);
    label(this, page, 12, 46, QStringLiteral("Start date:"));
    m_schedule.date = dtpStartDate = make<TDateTimePicker>(this, page, QStringLiteral("dtpStartDate"), 110, 42, 140);
    dtpStartDate->SetKind(Controls::dtkDate);

    label(this, page, 12, 82, QStringLiteral("Every"));
    m_schedule.days = edtDays = make<TEdit>(this, page, QStringLiteral("edtDays"), 110, 78, 50);
    label(this, page, 170, 82, QStringLiteral("day(s)"));
    label(this, page, 12, 112, QStringLiteral("Every"));
    m_schedule.weeks = edtWeeks = make<TEdit>(this, page, QStringLiteral("edtWeeks"), 110, 108, 50);
    label(this, page, 170, 112, QStringLiteral("week(s) on:"));
    for (int i = 0; i < 7; ++i) {
        // Seven boxes in rows of five: box i sits in column i % 5 and row i / 5, so box 6 lands at
        // left 117, top 160.
        cbDays[i] =
            make<TCheckBox>(this, page, QStringLiteral("cbDay%1").arg(i), 12 + 105 * (i % 5), 136 + 24 * (i / 5), 100);
        cbDays[i]->SetCaption(QString::fromLatin1(kScheduleDayNames[i]));
        // The tag holds the box's bit in TaskTrigger::daysOfWeek, and fillTrigger tests it against
        // that mask.
        cbDays[i]->SetTag(qint64(1) << i);
    }
    rbDay = make<TRadioButton>(this, page, QStringLiteral("rbDay"), 12, 192, 60);
    rbDay->SetCaption(QStringLiteral("&Day"));
    m_schedule.dayOfMonth = edtDay = make<TEdit>(this, page, QStringLiteral("edtDay"), 80, 190, 50);
    // The numbers of the schedule take digits only as they are typed.
    for (TEdit* number : {edtDays, edtWeeks, edtDay})
        number->SetNumbersOnly(true);
    rbThe = make<TRadioButton>(this, page, QStringLiteral("rbThe"), 150, 192, 60);
    rbThe->SetCaption(QStringLiteral("T&he"));
    m_schedule.week = cmbWeek = make<TComboBox>(this, page, QStringLiteral("cmbWeek"), 215, 190, 90);
    cmbWeek->SetStyle(Controls::csDropDownList);
    for (const char* w : kScheduleWeekNames)
        cmbWeek->Items()->Add(QString::fromLatin1(w));
    m_schedule.weekday = cmbWeekDay = make<TComboBox>(this, page, QStringLiteral("cmbWeekDay"), 315, 190, 110);
    cmbWeekDay->SetStyle(Controls::csDropDownList);
    for (const char* d : kScheduleDayNames)
        cmbWeekDay->Items()->Add(QString::fromLatin1(d));
    for (int i = 0; i < 12; ++i) {
        // The same grid holds the twelve months in three rows from top 222; month 11 lands at left
        // 117, top 270, and each tag is that month's bit in TaskTrigger::months.
        cbMonths[i] = make<TCheckBox>(this, page, QStringLiteral("cbMonth%1").arg(i), 12 + 105 * (i % 5),
                                      222 + 24 * (i / 5), 100);
        cbMonths[i]->SetCaption(QString::fromLatin1(kScheduleMonthNames[i]));
        cbMonths[i]->SetTag(qint64(1) << i);
    }
    m_schedule.weekdays = cbDays;
    m_schedule.months = cbMonths;
    // Switching between a day of the month and a week-and-weekday re-runs KindChange so the
    // matching controls are enabled.
    for (TRadioButton* r : {rbDay, rbThe})
        r->SetOnClick(TMethod{this, QStringLiteral("KindChange")});

    // The settings tab is built before anything is filled, because fill writes into its controls.
    // Clicks on the flags list keep the idle edits' state current.
    settings.build(this, tsSettings);
    settings.clbFlags->SetOnClickCheck(TMethod{this, QStringLiteral("clbFlagsClickCheck")});
    // Filling comes only after every control exists, because fillTrigger ends with KindChange,
    // which touches all of them.
    fillTrigger(task.trigger);
    settings.fill(task.settings);
    PageControl1->SetActivePage(tsSchedule);
}

void TTaskScheduleDlg::fillTrigger(const TaskTrigger& t)
{
    // MonthlyDayOfWeek has no item of its own: it shows as "Monthly", with rbThe checked below.
    const TaskTrigger::Kind listed = t.kind == TaskTrigger::MonthlyDayOfWeek ? TaskTrigger::MonthlyDate : t.kind;
    // The item index is the kind's position in kKinds.
    cmbKind->SetItemIndex(int(std::find(std::begin(kKinds), std::end(kKinds), listed) - std::begin(kKinds)));
    // A task without a valid start date shows today, and one without a valid start time shows
    // midnight.
    const QDate date = t.startDate.isValid() ? t.startDate : QDate::currentDate();
    dtpStartDate->SetDateTime(Controls::toDateTimeValue(QDateTime(date, QTime(0, 0))));
    dtpStartTime->SetDateTime(
        Controls::toDateTimeValue(QDateTime(date, t.startTime.isValid() ? t.startTime : QTime(0, 0))));
    edtDays->SetText(QString::number(t.daysInterval));
    edtWeeks->SetText(QString::number(t.weeksInterval));
    for (TCheckBox* box : cbDays)
        box->SetChecked(t.daysOfWeek & quint32(box->Tag()));
    for (TCheckBox* box : cbMonths)
        box->SetChecked(t.months & quint32(box->Tag()));
    // The edit shows the lowest day set in the days mask, where bit 0 is day 1: days = 0b100 gives
    // 3. If none of days 1 to 30 is set, the loop ends at 31; an empty mask shows 1.
    int day = 1;
    while (day < 31 && !(t.days & (1u << (day - 1))))
        ++day;
    edtDay->SetText(QString::number(t.days ? day : 1));
    rbThe->SetChecked(t.kind == TaskTrigger::MonthlyDayOfWeek);
    rbDay->SetChecked(t.kind != TaskTrigger::MonthlyDayOfWeek);
    // whichWeek counts from 1; it is clamped to 1..kLastWeek before becoming the 0-based item, so
    // a whichWeek of 0 selects the first item.
    cmbWeek->SetItemIndex(qBound(1, t.whichWeek, TaskTrigger::kLastWeek) - 1);
    // The weekday combo shows the lowest bit set in daysOfWeek; with no bit set among 0 to 5, it
    // falls to item 6.
    int weekday = 0;
    while (weekday < 6 && !(t.daysOfWeek & (1u << weekday)))
        ++weekday;
    cmbWeekDay->SetItemIndex(weekday);
    // Enables the controls of the kind just selected.
    KindChange(this);
}

TaskTrigger TTaskScheduleDlg::trigger() const
{
    // With nothing selected, the -1 index clamps to Daily.
    TaskTrigger::Kind kind = kKinds[qBound(0, cmbKind->ItemIndex(), 5)];
    // Monthly with rbThe checked means the week-and-weekday form.
    if (kind == TaskTrigger::MonthlyDate && rbThe->Checked())
        kind = TaskTrigger::MonthlyDayOfWeek;
    // m_schedule builds the trigger of `kind` from the controls handed to it in the constructor.
    return m_schedule.trigger(kind);
}

void TTaskScheduleDlg::KindChange(QObject*)
{
    const TaskTrigger::Kind kind = kKinds[qBound(0, cmbKind->ItemIndex(), 5)];
    // Startup and logon schedules take no date or time; every other kind, Once included, uses
    // both.
    const bool dated = kind != TaskTrigger::AtBoot && kind != TaskTrigger::AtLogon;
    const bool monthly = kind == TaskTrigger::MonthlyDate;
    dtpStartDate->SetEnabled(dated);
    dtpStartTime->SetEnabled(dated);
    edtDays->SetEnabled(kind == TaskTrigger::Daily);
    edtWeeks->SetEnabled(kind == TaskTrigger::Weekly);
    for (TCheckBox* box : cbDays)
        box->SetEnabled(kind == TaskTrigger::Weekly);
    for (TCheckBox* box : cbMonths)
        box->SetEnabled(monthly);
    rbDay->SetEnabled(monthly);
    rbThe->SetEnabled(monthly);
    // Within Monthly, only the side of the checked radio button can be edited.
    edtDay->SetEnabled(monthly && rbDay->Checked());
    cmbWeek->SetEnabled(monthly && rbThe->Checked());
    cmbWeekDay->SetEnabled(monthly && rbThe->Checked());
}

void TTaskScheduleDlg::clbFlagsClickCheck(QObject*)
{
    // Checking or clearing "Start Only If Idle" enables or disables the idle edits at once.
    settings.updateIdle();
}

void TTaskScheduleDlg::btnOkClick(QObject*)
{
    // If anything here throws, the steps after it are skipped: m_task stays as it was and no modal
    // result is set, so the dialog stays open.
    runGuarded([this] {
        const TaskTrigger t = trigger();
        // A schedule the timer cannot keep stays on its page with the reason.
        SystemdUnits::timerLines(t);
        // The task changes only after the check has passed. The settings are taken over the old
        // ones so that their other fields remain.
        m_task.trigger = t;
        m_task.settings = settings.taken(m_task.settings);
        SetModalResult(ModalResults::mrOk);
    });
}

bool EditaAgenda(ScheduledTask& task, const QString& caption)
{
    // The dialog lives on the stack, with the application as owner. The task is copied back only
    // on OK, so Cancel leaves the caller's task untouched.
    TTaskScheduleDlg dialog(task, caption, Application());
    if (dialog.ShowModal() != ModalResults::mrOk)
        return false;
    task = dialog.task();
    return true;
}
