#include "designer/propsdlg.h"

#include "platform/base/errors.h"
#include "platform/base/stringlist.h"
#include "platform/controls/application.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combobox.h"
#include "platform/controls/edit.h"
#include "platform/controls/label.h"
#include "platform/controls/memo.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/panel.h"
#include "platform/controls/showexception.h"
#include "platform/scheduler/agentcommand.h"
#include "platform/scheduler/taskstore.h"

#include <QLocale>

namespace {
TLabel* label(TComponent* owner, TWinControl* parent, int top, const QString& caption)
{
    auto* l = new TLabel(owner);
    l->SetParent(parent);
    l->SetBounds(12, top, 110, 18);
    l->SetCaption(caption);
    return l;
}

TEdit* edit(TComponent* owner, TWinControl* parent, const char* name, int top, bool readOnly)
{
    auto* e = new TEdit(owner);
    e->SetName(QString::fromLatin1(name));
    e->SetParent(parent);
    e->SetBounds(124, top - 3, 330, e->Height());
    e->SetReadOnly(readOnly);
    return e;
}

TTabSheet* sheet(TPropsDlg* owner, TPageControl* pages, const char* name, const QString& caption)
{
    auto* s = new TTabSheet(owner);
    s->SetName(QString::fromLatin1(name));
    s->SetCaption(caption);
    s->SetPageControl(pages);
    return s;
}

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
    SetBounds(0, 0, 490, 340);

    auto* buttons = new TPanel(this);
    buttons->SetParent(this);
    buttons->SetAlign(TControl::alBottom);
    buttons->SetHeight(40);
    buttons->SetCaption(QString());
    const struct {
        TButton** button;
        const char* name;
        const char* caption;
        int left;
    } defs[] = {{&btnOk, "btnOk", "OK", 200}, {&btnCancel, "btnCancel", "Cancel", 290}, {&btnApply, "btnApply", "&Apply", 380}};
    for (const auto& d : defs) {
        *d.button = new TButton(this);
        (*d.button)->SetName(QString::fromLatin1(d.name));
        (*d.button)->SetParent(buttons);
        (*d.button)->SetBounds(d.left, 8, 84, 25);
        (*d.button)->SetCaption(QString::fromLatin1(d.caption));
    }
    btnOk->SetOnClick(TMethod{this, QStringLiteral("btnOkClick")});
    btnCancel->SetModalResult(ModalResults::mrCancel);
    btnApply->SetOnClick(TMethod{this, QStringLiteral("btnApplyClick")});

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetParent(this);
    PageControl1->SetAlign(TControl::alClient);
    TabSheet1 = sheet(this, PageControl1, "TabSheet1", QStringLiteral("Task"));
    TabSheet2 = sheet(this, PageControl1, "TabSheet2", QStringLiteral("Schedule"));
    TabSheet4 = sheet(this, PageControl1, "TabSheet4", QStringLiteral("Custom"));

    lblName = label(this, TabSheet1, 12, task.name);
    lblName->SetWidth(440);
    label(this, TabSheet1, 48, QStringLiteral("&Application:"));
    edtApplication = edit(this, TabSheet1, "edtApplication", 48, true);
    label(this, TabSheet1, 80, QStringLiteral("&Parameters:"));
    edtParameters = edit(this, TabSheet1, "edtParameters", 80, true);
    label(this, TabSheet1, 112, QStringLiteral("&Work Dir:"));
    edtWorkDir = edit(this, TabSheet1, "edtWorkDir", 112, false);
    label(this, TabSheet1, 144, QStringLiteral("&Creator:"));
    edtCreator = edit(this, TabSheet1, "edtCreator", 144, false);
    edtApplication->SetText(task.application);
    edtParameters->SetText(AgentCommand::joinQuoted(task.arguments));
    edtWorkDir->SetText(task.workingDirectory);
    edtCreator->SetText(task.creator);

    TaskState state;
    try {
        state = store.state(task.name);
    } catch (const std::exception&) {
        state = TaskState{};
    }
    label(this, TabSheet2, 12, QStringLiteral("Next Run Time:"));
    lblNextRun = label(this, TabSheet2, 12, runTime(state.nextRun));
    lblNextRun->SetLeft(124);
    lblNextRun->SetWidth(330);
    label(this, TabSheet2, 40, QStringLiteral("Last Run Time:"));
    lblLastRun = label(this, TabSheet2, 40, runTime(state.lastRun));
    lblLastRun->SetLeft(124);
    lblLastRun->SetWidth(330);
    label(this, TabSheet2, 76, QStringLiteral("&Schedule:"));
    cmbSchedule = new TComboBox(this);
    cmbSchedule->SetName(QStringLiteral("cmbSchedule"));
    cmbSchedule->SetParent(TabSheet2);
    cmbSchedule->SetBounds(124, 72, 330, cmbSchedule->Height());
    cmbSchedule->SetStyle(Controls::csDropDownList);
    cmbSchedule->Items()->Add(task.trigger.text());
    cmbSchedule->SetItemIndex(0);

    label(this, TabSheet4, 12, QStringLiteral("&Comments:"));
    memComments = new TMemo(this);
    memComments->SetName(QStringLiteral("memComments"));
    memComments->SetParent(TabSheet4);
    memComments->SetBounds(12, 34, 440, 180);
    memComments->Lines()->SetText(task.comment);

    PageControl1->SetActivePage(TabSheet1);
}

std::function<int(TPropsDlg&)>& TPropsDlg::ShowModalProc()
{
    static std::function<int(TPropsDlg&)> proc = [](TPropsDlg& dialog) { return dialog.ShowModal(); };
    return proc;
}

ScheduledTask TPropsDlg::edited() const
{
    ScheduledTask task = m_task;
    task.workingDirectory = edtWorkDir->Text();
    task.creator = edtCreator->Text();
    // One comment line: the lines the user typed, joined.
    task.comment = memComments->Lines()->Text().split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
    return task;
}

void TPropsDlg::btnApplyClick(QObject*)
{
    runGuarded([this] {
        m_store.save(edited());
        m_task = edited();
    });
}

void TPropsDlg::btnOkClick(QObject*)
{
    runGuarded([this] {
        m_store.save(edited());
        m_task = edited();
        SetModalResult(ModalResults::mrOk);
    });
}

bool PropriedadesTarefa(TaskStore& store, const QString& name)
{
    const QList<ScheduledTask> tasks = store.tasks();
    const auto found = std::find_if(tasks.cbegin(), tasks.cend(), [&](const ScheduledTask& t) { return t.name == name; });
    if (found == tasks.cend())
        throw EInvalidOperation(QStringLiteral("There is no task \"%1\"").arg(name));
    TPropsDlg dialog(store, *found, Application());
    return TPropsDlg::ShowModalProc()(dialog) == ModalResults::mrOk;
}
