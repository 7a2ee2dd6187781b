/*
 * Builds a modal four-tab dialog over a copy of one stored task and writes the edited task back to
 * the TaskStore. edited() rebuilds a ScheduledTask from m_task plus the current field values.
 * Apply and OK both save that result and adopt it as m_task; Apply then refreshes the schedule
 * tab, while OK closes with mrOk. "Edit..." runs the schedule editor on the edited copy but takes
 * back only the trigger and the settings. PropriedadesTarefa looks the task up by name and reports
 * whether the dialog ended with OK.
 */
#include "designer/propsdlg.h"

#include "platform/base/errors.h"
#include "platform/base/stringlist.h"
#include "platform/controls/application.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combobox.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/edit.h"
#include "platform/controls/label.h"
#include "platform/controls/listbox.h"
#include "platform/controls/memo.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/panel.h"
#include "platform/controls/showexception.h"
#include "platform/scheduler/agentcommand.h"
#include "platform/scheduler/taskstore.h"

#include <QLocale>

namespace {
// Caption column at left 12 and width 110; value labels made here are moved to column 124
// afterwards.
TLabel* label(TComponent* owner, TWinControl* parent, int top, const QString& caption)
{
    auto* l = new TLabel(owner);
    l->SetParent(parent);
    l->SetBounds(12, top, 110, 18);
    l->SetCaption(caption);
    return l;
}

// Edits start at left 124 and sit 3 px above the given top, so their text lines up with a label
// created at the same top; the height stays the control's own.
TEdit* edit(TComponent* owner, TWinControl* parent, const char* name, int top, bool readOnly)
{
    auto* e = new TEdit(owner);
    e->SetName(QString::fromLatin1(name));
    e->SetParent(parent);
    e->SetBounds(124, top - 3, 330, e->Height());
    e->SetReadOnly(readOnly);
    return e;
}

// The sheet is owned by the dialog but shown inside the page control.
TTabSheet* sheet(TPropsDlg* owner, TPageControl* pages, const char* name, const QString& caption)
{
    auto* s = new TTabSheet(owner);
    s->SetName(QString::fromLatin1(name));
    s->SetCaption(caption);
    s->SetPageControl(pages);
    return s;
}

// An invalid QDateTime shows "Never"; otherwise the time comes first, then the date, both in the
// locale's long format and joined by ", ".
QString runTime(const QDateTime& when)
{
    return when.isValid() ? QLocale().toString(when.time(), QLocale::LongFormat) + QStringLiteral(", ")
                                + QLocale().toString(when.date(), QLocale::LongFormat)
                          : QStringLiteral("Never");
}
}

TPropsDlg::TPropsDlg(TaskStore& store, const ScheduledTask& task, TComponent* AOwner)
    : TForm(AOwner), m_store(store), m_task(task)
{
    SetName(QStringLiteral("PropsDlg"));
    SetCaption(QStringLiteral("%1 Properties").arg(task.name));
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetBounds(0, 0, 560, 400);

    auto* buttons = new TPanel(this);
    buttons->SetParent(this);
    buttons->SetAlign(TControl::alBottom);
    buttons->SetHeight(40);
    buttons->SetCaption(QString());
    // Each entry stores its new button through the member pointer, so btnOk, btnCancel and
    // btnApply are set after the loop; lefts 200, 290 and 380 with width 84 leave 6 px gaps (200 +
    // 84 = 284).
    const struct {
        TButton** button;
        const char* name;
        const char* caption;
        int left;
    } defs[] = {
        {&btnOk, "btnOk", "OK", 200}, {&btnCancel, "btnCancel", "Cancel", 290}, {&btnApply, "btnApply", "&Apply", 380}};
    for (const auto& d : defs) {
        *d.button = new TButton(this);
        (*d.button)->SetName(QString::fromLatin1(d.name));
        (*d.button)->SetParent(buttons);
        (*d.button)->SetBounds(d.left, 8, 84, 25);
        (*d.button)->SetCaption(QString::fromLatin1(d.caption));
    }
    // OK and Apply save through their handlers; Cancel only sets mrCancel and is the dialog's
    // cancel button, so it closes without saving.
    btnOk->SetOnClick(TMethod{this, QStringLiteral("btnOkClick")});
    btnCancel->SetModalResult(ModalResults::mrCancel);
    btnCancel->SetCancel(true);
    btnApply->SetOnClick(TMethod{this, QStringLiteral("btnApplyClick")});

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetParent(this);
    PageControl1->SetAlign(TControl::alClient);
    TabSheet1 = sheet(this, PageControl1, "TabSheet1", QStringLiteral("Task"));
    TabSheet2 = sheet(this, PageControl1, "TabSheet2", QStringLiteral("Schedule"));
    TabSheet3 = sheet(this, PageControl1, "TabSheet3", QStringLiteral("Settings"));
    TabSheet4 = sheet(this, PageControl1, "TabSheet4", QStringLiteral("Custom"));

    // The task name is shown as a plain label, widened to 440 so that long names fit.
    lblName = label(this, TabSheet1, 12, task.name);
    lblName->SetWidth(440);
    label(this, TabSheet1, 48, QStringLiteral("&Application:"));
    // The application path is read-only here, so it changes only through "Browse...".
    edtApplication = edit(this, TabSheet1, "edtApplication", 48, true);
    label(this, TabSheet1, 80, QStringLiteral("&Parameters:"));
    btnBrowse = new TButton(this);
    btnBrowse->SetName(QStringLiteral("btnBrowse"));
    btnBrowse->SetParent(TabSheet1);
    btnBrowse->SetBounds(460, 45, 84, 25);
    btnBrowse->SetCaption(QStringLiteral("&Browse..."));
    btnBrowse->SetOnClick(TMethod{this, QStringLiteral("btnBrowseClick")});
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->SetName(QStringLiteral("OpenDialog1"));
    OpenDialog1->SetFilter(QStringLiteral("Applications (*)|*|All Files (*.*)|*.*"));
    edtParameters = edit(this, TabSheet1, "edtParameters", 80, false);
    label(this, TabSheet1, 112, QStringLiteral("&Work Dir:"));
    edtWorkDir = edit(this, TabSheet1, "edtWorkDir", 112, false);
    label(this, TabSheet1, 144, QStringLiteral("&Creator:"));
    edtCreator = edit(this, TabSheet1, "edtCreator", 144, false);
    edtApplication->SetText(task.application);
    // The argument list becomes one quoted string; edited() splits it back, and that split raises
    // on text that is not shell words.
    edtParameters->SetText(AgentCommand::joinQuoted(task.arguments));
    edtWorkDir->SetText(task.workingDirectory);
    edtCreator->SetText(task.creator);

    label(this, TabSheet2, 12, QStringLiteral("Next Run Time:"));
    // Each value label shares its row top with its caption label and is moved into the value
    // column.
    lblNextRun = label(this, TabSheet2, 12, QString());
    lblNextRun->SetLeft(124);
    lblNextRun->SetWidth(330);
    label(this, TabSheet2, 40, QStringLiteral("Last Run Time:"));
    lblLastRun = label(this, TabSheet2, 40, QString());
    lblLastRun->SetLeft(124);
    lblLastRun->SetWidth(330);
    label(this, TabSheet2, 76, QStringLiteral("&Schedule:"));
    cmbSchedule = new TComboBox(this);
    cmbSchedule->SetName(QStringLiteral("cmbSchedule"));
    cmbSchedule->SetParent(TabSheet2);
    cmbSchedule->SetBounds(124, 72, 330, cmbSchedule->Height());
    // The drop-down list holds only the current trigger's text; the schedule is changed through
    // "Edit...".
    cmbSchedule->SetStyle(Controls::csDropDownList);
    btnEdit = new TButton(this);
    btnEdit->SetName(QStringLiteral("btnEdit"));
    btnEdit->SetParent(TabSheet2);
    btnEdit->SetBounds(460, 70, 84, 25);
    btnEdit->SetCaption(QStringLiteral("&Edit..."));
    btnEdit->SetOnClick(TMethod{this, QStringLiteral("btnEditClick")});
    // Must run after lblNextRun, lblLastRun and cmbSchedule exist, because it writes to all three.
    fillSchedule();

    // The settings controls are built on the third tab before the check handler is hooked and the
    // values are filled in.
    settings.build(this, TabSheet3);
    settings.clbFlags->SetOnClickCheck(TMethod{this, QStringLiteral("clbFlagsClickCheck")});
    settings.fill(task.settings);

    label(this, TabSheet4, 12, QStringLiteral("&Comments:"));
    memComments = new TMemo(this);
    memComments->SetName(QStringLiteral("memComments"));
    memComments->SetParent(TabSheet4);
    memComments->SetBounds(12, 34, 520, 110);
    memComments->Lines()->SetText(task.comment);
    label(this, TabSheet4, 156, QStringLiteral("&Binary Data:"));
    memBinaryData = new TMemo(this);
    memBinaryData->SetName(QStringLiteral("memBinaryData"));
    memBinaryData->SetParent(TabSheet4);
    memBinaryData->SetBounds(12, 178, 520, 110);
    // Each stored binary-data string becomes one memo line.
    for (const QString& line : task.settings.binaryData)
        memBinaryData->Lines()->Add(line);

    PageControl1->SetActivePage(TabSheet1);
}

void TPropsDlg::fillSchedule()
{
    TaskState state;
    try {
        // A lookup that throws falls back to a default TaskState, so the dialog still opens.
        state = m_store.state(m_task.name);
    } catch (const std::exception&) {
        state = TaskState{};
    }
    lblNextRun->SetCaption(runTime(state.nextRun));
    lblLastRun->SetCaption(runTime(state.lastRun));
    // The list is rebuilt to exactly one entry, the trigger text, and that entry is selected.
    cmbSchedule->Items()->Clear();
    cmbSchedule->Items()->Add(m_task.trigger.text());
    cmbSchedule->SetItemIndex(0);
}

ScheduledTask TPropsDlg::edited() const
{
    // Starts from m_task, so the name, the trigger and anything without a control carry over
    // unchanged.
    ScheduledTask task = m_task;
    task.application = edtApplication->Text();
    task.arguments = AgentCommand::splitQuoted(edtParameters->Text());
    // A folder typed with a final "/" or with "\\" separators is the same folder.
    task.workingDirectory = AgentCommand::agentFolder(edtWorkDir->Text());
    task.creator = edtCreator->Text();
    // One comment line: the lines the user typed, joined.
    task.comment = memComments->Lines()->Text().split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
    // The current settings are the base that the page's values are applied to.
    task.settings = settings.taken(m_task.settings);
    // The binary data is kept only when there is some: an empty memo leaves it as it was.
    const QStringList binary = memBinaryData->Lines()->Text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!binary.isEmpty())
        task.settings.binaryData = binary;
    return task;
}

void TPropsDlg::btnEditClick(QObject*)
{
    runGuarded([this] {
        // The current field values go to the schedule editor; a false result changes nothing, and
        // nothing is saved here until OK or Apply.
        ScheduledTask task = edited();
        if (!EditaAgenda(task, QStringLiteral("%1 Properties").arg(task.name)))
            return;
        // Only the trigger and the settings are adopted, and the settings page is refilled because
        // the editor may have changed them.
        m_task.trigger = task.trigger;
        m_task.settings = task.settings;
        settings.fill(m_task.settings);
        cmbSchedule->Items()->Clear();
        cmbSchedule->Items()->Add(m_task.trigger.text());
        cmbSchedule->SetItemIndex(0);
    });
}

void TPropsDlg::btnBrowseClick(QObject*)
{
    // The dialog starts on the current path; cancelling it leaves the edit as it was.
    OpenDialog1->SetFileName(edtApplication->Text());
    if (OpenDialog1->Execute())
        edtApplication->SetText(OpenDialog1->FileName());
}

void TPropsDlg::clbFlagsClickCheck(QObject*)
{
    // Checking a flag refreshes the settings page through its updateIdle step.
    settings.updateIdle();
}

void TPropsDlg::btnApplyClick(QObject*)
{
    runGuarded([this] {
        // m_task is replaced only after save returns, so a failed save leaves it as it was;
        // fillSchedule then re-reads the run times from the store.
        const ScheduledTask task = edited();
        m_store.save(task);
        m_task = task;
        fillSchedule();
    });
}

void TPropsDlg::btnOkClick(QObject*)
{
    runGuarded([this] {
        // mrOk is set only after save returns, so a failed save keeps the dialog open with its
        // fields intact.
        const ScheduledTask task = edited();
        m_store.save(task);
        m_task = task;
        SetModalResult(ModalResults::mrOk);
    });
}

bool PropriedadesTarefa(TaskStore& store, const QString& name)
{
    // Linear search on the exact name; the first match wins, and no match raises EInvalidOperation
    // before any dialog is built.
    const QList<ScheduledTask> tasks = store.tasks();
    const auto found =
        std::find_if(tasks.cbegin(), tasks.cend(), [&](const ScheduledTask& t) { return t.name == name; });
    if (found == tasks.cend())
        throw EInvalidOperation(QStringLiteral("There is no task \"%1\"").arg(name));
    // The dialog gets a copy of the found task and lives only for this call.
    TPropsDlg dialog(store, *found, Application());
    return dialog.ShowModal() == ModalResults::mrOk;
}
