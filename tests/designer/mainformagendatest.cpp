/*
 * Drives the new-task wizard and the scheduler window end to end over a systemd task store kept in
 * a temporary folder, whose timer manager records each command into `calls`. The fixture answers
 * the modal shows of the wizard and of the window itself. Scheduling through the designer hub's
 * `schedule` service therefore runs the wizard through the current `drive` callback, then
 * snapshots the rows the window lists. Questions are answered with `answer` and exceptions gather
 * in `errors`. The settings file, the store factory and the schedule service are global, so
 * TearDown puts each one back.
 */
#include "data/datasettings.h"
#include "designer/formprojeto.h"
#include "designer/designerhub.h"
#include "designer/frmlistaarquivos.h"
#include "designer/mainformagenda.h"
#include "designer/newtaskwizard.h"
#include "designer/propsdlg.h"
#include "document/schedulesettings.h"
#include "designer/taskscheduledlg.h"
#include "document/programfiles.h"
#include "platform/base/inifile.h"
#include "platform/base/stringlist.h"
#include "platform/controls/application.h"
#include "platform/controls/buttons.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/combobox.h"
#include "platform/controls/edit.h"
#include "platform/controls/label.h"
#include "platform/controls/listbox.h"
#include "platform/controls/datetimepicker.h"
#include "platform/controls/controltypes.h"
#include "platform/controls/listview.h"
#include "platform/controls/memo.h"
#include "platform/controls/menus.h"
#include "platform/controls/userservices.h"
#include "platform/scheduler/taskstore.h"
#include "recordingtimermanager.h"

#include <QFile>
#include <QTreeWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The scheduler window over a task store in a temporary folder, the agent in "/opt/agente"; the
// wizard, the properties dialog, the window's modal show and the question are the test's.
class Scheduler : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        settings = dir.filePath(QStringLiteral("tessary.ini"));
        // Default settings: the agent in /opt/agente and CAMINHO pointing at the fixture's gerados
        // folder. Tests that need other values rewrite the file, and later scheduling picks up the
        // rewritten one, as the settings test shows.
        writeSettings("/opt/agente");
        setProgramSettingsFile(settings);
        folder = dir.filePath(QStringLiteral("units"));
        // The factory is shared process state; it is saved here so TearDown can restore it for the
        // tests that follow.
        savedFactory = taskStoreFactory();
        // Each store made for the window keeps its units under `folder`, and its timer manager
        // appends commands such as "start tessary-A.service" to `calls`, which tests compare after
        // runs and edits.
        taskStoreFactory() = [this] {
            return std::make_unique<SystemdTaskStore>(folder, std::make_unique<RecordingTimerManager>(calls));
        };
        // The wizard's modal show runs whatever `drive` holds at that moment and returns the
        // wizard's own modal result, so what gets stored depends on how far `drive` took it.
        answerModal<TNewTaskWizard>([this](TNewTaskWizard& wizard) {
            drive(wizard);
            return wizard.ModalResult();
        });
        // Every show of the window is counted. Its rows are snapshotted as caption followed by
        // sub-items, and the snapshot is cleared first so it holds only the latest show.
        answerModal<TMainFormAgenda>([this](TMainFormAgenda& window) {
            ++windowShown;
            listed.clear();
            for (int i = 0; i < window.ListView->Count(); ++i)
                listed << QStringList{window.ListView->Caption(i)} + window.ListView->SubItems(i);
            return 1;
        });
        savedSchedule = designerHub()->services().schedule;
        // Every question is recorded and answered with the current `answer`. Tests set 6 to go
        // ahead and 7 to refuse before the step that asks.
        services->messageDialog = [this](const QString& message, int, quint32) {
            questions << message;
            return answer;
        };
        services->showException = [this](const QString& message) { errors << message; };
        // The window is held in a QPointer, so if something destroys it during a test the pointer
        // becomes null and the delete in TearDown does nothing.
        scheduler = new TMainFormAgenda(Application());
        scheduler->DoCreate();
    }

    void TearDown() override
    {
        delete scheduler;
        taskStoreFactory() = savedFactory;
        designerHub()->services().schedule = savedSchedule;
        setProgramSettingsFile(QString());
    }

    // Section GERAR with the agent's folder, and the generated-reports folder unless `gerar` says
    // otherwise (its lines replace the folder's).
    void writeSettings(const QByteArray& agentFolder, const QByteArray& gerar = QByteArray(),
                       const QByteArray& rest = QByteArray())
    {
        // A null `gerar` (the default) writes the CAMINHO line for the fixture's gerados folder. A
        // non-null one, even empty, replaces that line entirely. For example, writeSettings("",
        // "", "[BANCO]...") writes an empty EXECUTA, no CAMINHO, and then the [BANCO] section.
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            "[GERAR]\nEXECUTA=" + agentFolder + "\n"
            + (gerar.isNull() ? "CAMINHO=" + QFile::encodeName(dir.filePath(QStringLiteral("gerados"))) + "\n" : gerar)
            + rest);
    }

    static void next(TNewTaskWizard& wizard) { wizard.btnNext->Click(); }

    // Through the pages to the name page with the kind chosen.
    static void toTaskName(TNewTaskWizard& wizard, TRadioButton* kind)
    {
        // Two Next clicks lead from the start page to the name page. If the page order changes,
        // the ASSERT returns from this helper only, and the test goes on to fail at its own
        // checks.
        next(wizard);
        next(wizard);
        ASSERT_EQ(wizard.page(), TNewTaskWizard::TaskName);
        // A null kind leaves the choice to the caller, which can first check that Next is refused
        // while no kind is picked.
        if (kind)
            kind->SetChecked(true);
    }

    TaskStore& store() const { return *scheduler->store(); }

    // Looks a task up by name in the store's current list. A missing name is a non-fatal failure
    // and yields a default task, so the caller's field checks fail too.
    ScheduledTask stored(const QString& name) const
    {
        for (const ScheduledTask& t : store().tasks()) {
            if (t.name == name)
                return t;
        }
        ADD_FAILURE() << "no task " << name.toStdString();
        return {};
    }

    // Logon tasks of these names made through the wizard, and the scheduler window listing them.
    TMainFormAgenda& logonTasksListed(std::initializer_list<const char*> names)
    {
        // Each name goes through the wizard as an at-logon task. Logon has no details page, so one
        // Next reaches the finish page and the second one stores the task.
        for (const char* name : names) {
            schedule(QString::fromLatin1(name), [](TNewTaskWizard& w) {
                toTaskName(w, w.rbLogon);
                next(w);
                next(w);
            });
        }
        TMainFormAgenda& window = *scheduler;
        // The refresh makes the window reread the store, so its list shows every task just made.
        window.acRefreshExecute(nullptr);
        return window;
    }

    // Schedules a report as the browser does, with the wizard driven by `how`.
    void schedule(const QString& name, std::function<void(TNewTaskWizard&)> how)
    {
        // The callback must be in `drive` before the call, because the wizard's modal answer runs
        // it from inside the schedule service.
        drive = std::move(how);
        // The three arguments are a folder, a report file and a text holding a quote and a
        // semicolon, which shows how each argument is quoted as a shell word.
        designerHub()->services().schedule(
            {QStringLiteral("/home/ana/Rel"), QStringLiteral("Vendas.qvx"), QStringLiteral("SP'; rm ~")}, name);
    }

    QPointer<TMainFormAgenda> scheduler;
    TScopedUserServices services;
    QTemporaryDir dir;
    QString settings, folder;
    QStringList calls, questions, errors;
    QList<QStringList> listed;
    int windowShown = 0;
    // 6 lets a question go ahead; 7 refuses it.
    int answer = 6;
    std::function<void(TNewTaskWizard&)> drive = [](TNewTaskWizard&) {};
    std::function<std::unique_ptr<TaskStore>()> savedFactory;
    std::function<void(const QStringList&, const QString&)> savedSchedule;
};

TEST_F(Scheduler, TheBrowsersSchedulingStoresTheAgentsTaskThroughTheWizard)
{
    // The name handed to the schedule service is proposed as the task name. The arguments are
    // joined into one parameter line where the third becomes 'SP'\''; rm ~': the single-quoted
    // word is closed, an escaped quote follows, and the word is reopened.
    schedule(QStringLiteral("Vendas#05_03_2024 14_07_09"), [](TNewTaskWizard& w) {
        EXPECT_EQ(w.edtApplication->Text(), QStringLiteral("/opt/agente/TessaryReportAgente"));
        EXPECT_EQ(w.edtParameters->Text(), QStringLiteral("/home/ana/Rel Vendas.qvx 'SP'\\''; rm ~'"));
        EXPECT_EQ(w.edtWorkDir->Text(), QStringLiteral("/opt/agente"));
        EXPECT_EQ(w.edtCreator->Text(), QStringLiteral("Tessary Report Agente"));
        EXPECT_EQ(w.edtTaskName->Text(), QStringLiteral("Vendas#05_03_2024 14_07_09"));
        toTaskName(w, nullptr);
        // The wizard is on the name page here with no kind picked, so Next stays disabled.
        EXPECT_FALSE(w.canGoNext()) << "no kind chosen";
        w.rbDaily->SetChecked(true);
        next(w);
        ASSERT_EQ(w.page(), TNewTaskWizard::TriggerDetails);
        w.rbEvery->SetChecked(true);
        // "Every 3 days" on the details page is stored as daysInterval 3 and shows as "every 3
        // days" in the finish text.
        w.edtDays->SetText(QStringLiteral("3"));
        next(w);
        ASSERT_EQ(w.page(), TNewTaskWizard::Finished);
        EXPECT_EQ(w.lblTaskName->Caption(), QStringLiteral("Vendas#05_03_2024 14_07_09"));
        EXPECT_TRUE(w.lblSchedule->Caption().contains(QStringLiteral("every 3 days")));
        next(w);
    });

    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    const ScheduledTask task = stored(QStringLiteral("Vendas#05_03_2024 14_07_09"));
    EXPECT_EQ(task.application, QStringLiteral("/opt/agente/TessaryReportAgente"));
    // The store keeps the original three arguments as a list, not the quoted line, so the quoting
    // is undone exactly.
    EXPECT_EQ(task.arguments, (QStringList{QStringLiteral("/home/ana/Rel"), QStringLiteral("Vendas.qvx"),
                                           QStringLiteral("SP'; rm ~")}));
    EXPECT_EQ(task.workingDirectory, QStringLiteral("/opt/agente"));
    EXPECT_EQ(task.comment, QStringLiteral("Agendado por Tessary Report"));
    EXPECT_EQ(task.trigger.kind, TaskTrigger::Daily);
    EXPECT_EQ(task.trigger.daysInterval, 3);
    // Parametros keeps the quoted parameter line, one entry per scheduled report.
    EXPECT_EQ(scheduler->Parametros, QStringList{QStringLiteral("/home/ana/Rel Vendas.qvx 'SP'\\''; rm ~'")});

    // Then the window, listing the new task: never run yet.
    EXPECT_EQ(windowShown, 1);
    // A row is the caption (the task name) followed by the sub-items. Entries 2 and 3 both read
    // "Nunca" for this task, and entry 5 holds the creator text from the wizard.
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].value(0), task.name);
    EXPECT_EQ(listed[0].value(2), QStringLiteral("Nunca"));
    EXPECT_EQ(listed[0].value(3), QStringLiteral("Nunca"));
    EXPECT_EQ(listed[0].value(5), QStringLiteral("Tessary Report Agente"));
}

TEST_F(Scheduler, EachKindOfScheduleIsTakenFromItsPage)
{
    const struct {
        const char* what;
        std::function<void(TNewTaskWizard&)> choose;
        std::function<void(const TaskTrigger&)> expect;
    } cases[] = {
        {"at start-up, without a details page",
         [](TNewTaskWizard& w) {
             // At start-up has no details page, so one Next goes straight to Finished.
             w.rbStartup->SetChecked(true);
             next(w);
             EXPECT_EQ(w.page(), TNewTaskWizard::Finished);
         },
         [](const TaskTrigger& t) { EXPECT_EQ(t.kind, TaskTrigger::AtBoot); }},
        {"the last Saturday of January and March",
         [](TNewTaskWizard& w) {
             w.rbMonthly->SetChecked(true);
             next(w);
             w.rbThe->SetChecked(true);
             // Week index 4 is stored as whichWeek 5, and weekday index 6 as bit 6, 1 << 6 = 64.
             // Months 0 and 2 set bits 0 and 2, 1 + 4 = 5.
             w.cmbWeek->SetItemIndex(4);
             w.cmbWeekDay->SetItemIndex(6);
             EXPECT_FALSE(w.canGoNext()) << "no month checked";
             w.cbMonths[0]->SetChecked(true);
             w.cbMonths[2]->SetChecked(true);
             next(w);
         },
         [](const TaskTrigger& t) {
             EXPECT_EQ(t.kind, TaskTrigger::MonthlyDayOfWeek);
             EXPECT_EQ(t.whichWeek, 5);
             EXPECT_EQ(t.daysOfWeek, 64u);
             EXPECT_EQ(t.months, 5u);
         }},
        {"day 31 of every month",
         [](TNewTaskWizard& w) {
             w.rbMonthly->SetChecked(true);
             next(w);
             // Day 31 is stored as bit 30, 1 << 30 = 1073741824. Checking all twelve months sets
             // bits 0 to 11, which is 4095.
             w.edtDay->SetText(QStringLiteral("31"));
             for (TCheckBox* month : w.cbMonths)
                 month->SetChecked(true);
             next(w);
         },
         [](const TaskTrigger& t) {
             EXPECT_EQ(t.kind, TaskTrigger::MonthlyDate);
             EXPECT_EQ(t.days, 1073741824u);
             EXPECT_EQ(t.months, 4095u);
         }},
        {"Monday and Friday, after going back from the details once",
         [](TNewTaskWizard& w) {
             w.rbWeekly->SetChecked(true);
             next(w);
             EXPECT_FALSE(w.canGoNext()) << "no day checked";
             // Going back from the details page drops the task built so far. Next builds it again,
             // and the day boxes checked afterwards go into the new task.
             w.btnBack->Click();
             EXPECT_FALSE(w.task().has_value()) << "going back forgets the task";
             next(w);
             ASSERT_TRUE(w.task().has_value());
             // Day boxes 1 and 5 set bits 1 and 5: 2 | 32 = 34.
             w.cbDays[1]->SetChecked(true);
             w.cbDays[5]->SetChecked(true);
             next(w);
         },
         [](const TaskTrigger& t) {
             EXPECT_EQ(t.kind, TaskTrigger::Weekly);
             EXPECT_EQ(t.daysOfWeek, 2u | 32u);
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own name, Tarefa1 to Tarefa4, so no case meets the name-in-use
        // question.
        const QString name = QStringLiteral("Tarefa%1").arg(++n);
        // Every case is wrapped the same way: to the name page with no kind, then the case's own
        // steps, then the final Next that stores the task.
        schedule(name, [&c](TNewTaskWizard& w) {
            toTaskName(w, nullptr);
            c.choose(w);
            EXPECT_EQ(w.page(), TNewTaskWizard::Finished) << c.what;
            next(w);
        });
        c.expect(stored(name).trigger);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Scheduler, ANameInUseIsReplacedOnlyWhenTheUserSaysSo)
{
    const auto daily = [](TNewTaskWizard& w) {
        toTaskName(w, w.rbDaily);
        next(w);
        // The details page is passed with two more clicks. When the replacement is refused the
        // wizard is still on the name page, so this branch is skipped.
        if (w.page() == TNewTaskWizard::TriggerDetails) {
            next(w);
            next(w);
        }
    };
    // The first run stores Vendas as a daily task; the second one meets the same name.
    schedule(QStringLiteral("Vendas"), daily);
    answer = 7; // No
    TNewTaskWizard::Page stoppedOn = TNewTaskWizard::StartPage;
    schedule(QStringLiteral("Vendas"), [&](TNewTaskWizard& w) {
        daily(w);
        stoppedOn = w.page();
    });
    // A refused replacement keeps the wizard on the name page, where another name can be typed,
    // and asks exactly once.
    EXPECT_EQ(stoppedOn, TNewTaskWizard::TaskName);
    EXPECT_EQ(questions,
              QStringList{QStringLiteral("Uma tarefa com o nome Vendas já existe. Você quer substitui-la?")});

    answer = 6;
    schedule(QStringLiteral("Vendas"), [](TNewTaskWizard& w) {
        toTaskName(w, w.rbLogon);
        next(w);
        next(w);
    });
    // With 6 the old task is replaced under the same name rather than added beside it: still one
    // task, now at logon.
    EXPECT_EQ(store().tasks().size(), 1);
    EXPECT_EQ(stored(QStringLiteral("Vendas")).trigger.kind, TaskTrigger::AtLogon);
}

TEST_F(Scheduler, TheWindowRunsDeletesAndShowsTheSelectedTasks)
{
    TMainFormAgenda& window = logonTasksListed({"A", "B", "C"});
    ASSERT_EQ(window.ListView->Count(), 3);
    // With two rows chosen, Properties (which works on one task) is disabled, while Run and Delete
    // act on every selected task.
    window.ListView->SetSelected(0, true);
    window.ListView->SetSelected(2, true);
    EXPECT_FALSE(window.btnProperties->Enabled()) << "two tasks chosen";
    EXPECT_TRUE(window.btnRun->Enabled() && window.btnDelete->Enabled());

    calls.clear();
    // Run starts each selected task's service in row order: rows 0 and 2 give A and C.
    window.acRunExecute(nullptr);
    EXPECT_EQ(calls,
              (QStringList{QStringLiteral("start tessary-A.service"), QStringLiteral("start tessary-C.service")}));

    window.ListView->SetSelected(0, true);
    window.ListView->SetSelected(2, true);
    // With 7 the deletion is refused and all three tasks stay. With 6 both selected tasks go, and
    // only B is left.
    answer = 7;
    window.acDeleteExecute(nullptr);
    EXPECT_EQ(store().tasks().size(), 3);
    answer = 6;
    window.acDeleteExecute(nullptr);
    EXPECT_EQ(questions.last(), QStringLiteral("Você realmente quer apagar esta tarefa(s)?"));
    ASSERT_EQ(window.ListView->Count(), 1);
    EXPECT_EQ(window.ListView->Caption(0), QStringLiteral("B"));
    EXPECT_EQ(store().tasks().size(), 1);

    // The properties of the one task left: a comment changed and confirmed is stored.
    TScopedUserServices modalAnswers;
    // The nested services object supplies the properties dialog's answer. Ok stores the edited
    // comment against task B.
    answerModal<TPropsDlg>([](TPropsDlg& dialog) {
        EXPECT_EQ(dialog.Caption(), QStringLiteral("B Properties"));
        EXPECT_EQ(dialog.lblNextRun->Caption(), QStringLiteral("Never"));
        dialog.memComments->Lines()->SetText(QStringLiteral("Relatório mensal"));
        dialog.btnOk->Click();
        return dialog.ModalResult();
    });
    window.ListView->SetSelected(0, true);
    EXPECT_TRUE(window.btnProperties->Enabled());
    window.acPropertiesExecute(nullptr);
    EXPECT_EQ(stored(QStringLiteral("B")).comment, QStringLiteral("Relatório mensal"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// Without "EXECUTA" the agent is the one beside the program, named by its whole path (the service
// manager's path has no program folder). Without "CAMINHO" the runs write into the reports
// folder's "Gerados"; without that too, the wizard says what is missing and stores nothing. Every
// task carries the time limit of "TEMPO_LIMITE".
TEST_F(Scheduler, TheSettingsLeftEmptyGetSoundDefaultsOrAreAskedFor)
{
    const auto atLogon = [](TNewTaskWizard& w) {
        toTaskName(w, w.rbLogon);
        next(w);
        next(w);
    };
    // EXECUTA is empty, there is no CAMINHO line, and [BANCO] names a reports folder. The agent
    // becomes executableFolder() plus the agent name, the time limit falls back to 3600, and the
    // generated folder is derived as RELATORIOS + "/Gerados".
    writeSettings("", "", "[BANCO]\nRELATORIOS=/home/ana/relatorios\n");
    schedule(QStringLiteral("Semfolder"), [](TNewTaskWizard& w) {
        EXPECT_EQ(w.edtApplication->Text(), executableFolder() + QStringLiteral("TessaryReportAgente"));
        toTaskName(w, w.rbLogon);
        next(w);
        next(w);
    });
    const ScheduledTask task = stored(QStringLiteral("Semfolder"));
    EXPECT_EQ(task.application, executableFolder() + QStringLiteral("TessaryReportAgente"));
    // executableFolder() ends with a separator while the stored working directory does not, hence
    // the appended '/'.
    EXPECT_EQ(task.workingDirectory + QLatin1Char('/'), executableFolder());
    EXPECT_EQ(task.timeLimit, 3600);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    const TIniFile ini(settings);
    EXPECT_EQ(ScheduleSettings::read(ini, executableFolder()).generatedFolder,
              QStringLiteral("/home/ana/relatorios/Gerados"));

    // Now neither CAMINHO nor RELATORIOS is present, so scheduling raises one error and stores
    // nothing.
    writeSettings("/opt/agente", "TEMPO_LIMITE=90\n");
    schedule(QStringLiteral("Sem pasta de gerados"), atLogon);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QLatin1String("The scheduled runs have no folder for their reports: set CAMINHO")))
        << errors[0].toStdString();
    EXPECT_FALSE(store().contains(QStringLiteral("Sem pasta de gerados")));

    // With CAMINHO given, TEMPO_LIMITE=90 reaches the task, and `errors` stays at the one from the
    // step before.
    writeSettings("/opt/agente", "CAMINHO=/home/ana/gerados\nTEMPO_LIMITE=90\n");
    schedule(QStringLiteral("Noventa"), atLogon);
    EXPECT_EQ(stored(QStringLiteral("Noventa")).timeLimit, 90);
    EXPECT_EQ(errors.size(), 1);
}

// A right click on a task offers "Executar", "Excluir" and "Propriedades" as the toolbar does;
// elsewhere, the view styles and "Atualizar".
TEST_F(Scheduler, TheRightClickMenusActOnTheTasksAndTheView)
{
    TMainFormAgenda& window = logonTasksListed({"A", "B"});
    TPopupMenu* shown = nullptr;
    // The menu is captured instead of shown, so `shown` tells which menu a click chose.
    services->popupMenu = [&](TPopupMenu* menu, const QPoint&) { shown = menu; };
    // Only visible items are counted, matching what the user would see in the menu.
    const auto captions = [](TPopupMenu* menu) {
        QStringList texts;
        for (int i = 0; i < menu->Items()->Count(); ++i) {
            if (menu->Items()->Items(i)->Visible())
                texts << menu->Items()->Items(i)->Caption();
        }
        return texts;
    };

    // With nothing selected, a click on the list gives the view menu.
    window.ListViewMouseDown(QPoint(10, 10));
    ASSERT_EQ(shown, window.popView) << "no task chosen";
    EXPECT_EQ(captions(shown),
              (QStringList{QStringLiteral("Icones Grandes"), QStringLiteral("Icones Peq."), QStringLiteral("Listagem"),
                           QStringLiteral("Detales"), QStringLiteral("Atualizar")}));
    EXPECT_TRUE(window.miDetails->Checked());
    const struct {
        TMenuItem* item;
        Controls::TViewStyle style;
    } styles[] = {{window.miLargeIcons, Controls::vsIcon},
                  {window.miSmallIcons, Controls::vsSmallIcon},
                  {window.miList, Controls::vsList},
                  {window.miDetails, Controls::vsReport}};
    // Each style item switches the view. Only the report style shows the tree widget, and exactly
    // one style item is checked at a time.
    for (const auto& choice : styles) {
        choice.item->Click();
        EXPECT_EQ(window.ListView->ViewStyle(), choice.style);
        EXPECT_EQ(window.ListView->currentView() == static_cast<QWidget*>(window.ListView->treeWidget()),
                  choice.style == Controls::vsReport);
        for (const auto& other : styles)
            EXPECT_EQ(other.item->Checked(), other.item == choice.item);
    }

    window.ListView->SetSelected(0, true);
    window.ListView->SetSelected(1, true);
    // Two selected tasks give the task menu, where Propriedades is disabled as it is on the
    // toolbar.
    window.ListViewMouseDown(QPoint(10, 10));
    ASSERT_EQ(shown, window.popSelected);
    EXPECT_EQ(captions(shown),
              (QStringList{QStringLiteral("Executar"), QStringLiteral("Excluir"), QStringLiteral("Propriedades")}));
    EXPECT_FALSE(window.miProperties->Enabled()) << "two tasks chosen";
    calls.clear();
    window.miRun->Click();
    EXPECT_EQ(calls,
              (QStringList{QStringLiteral("start tessary-A.service"), QStringLiteral("start tessary-B.service")}));
    // The list is refreshed after a run: one task chosen again.
    window.ListView->SetSelected(1, true);
    window.ListViewMouseDown(QPoint(10, 10));
    ASSERT_EQ(shown, window.popSelected);
    EXPECT_TRUE(window.miProperties->Enabled());
    answer = 6;
    // Deleting B with answer 6 leaves only A in the store and the list.
    window.miDelete->Click();
    EXPECT_EQ(store().tasks().size(), 1);
    EXPECT_EQ(window.ListView->Caption(0), QStringLiteral("A"));
}

TEST_F(Scheduler, ASchedulesTimeAndSettingsAreCorrectedInPlace)
{
    // "EXECUTA" written the Windows way, with a final separator: the same folder.
    writeSettings("/opt/agente\\");
    TScopedUserServices modalAnswers;
    // A start date ten days on is set in the dialog, so the stored startDate can be compared with
    // that exact date.
    const QDate later = QDate::currentDate().addDays(10);
    // "&Avançado..." on the finish page: a start date and time, and the task made disabled.
    answerModal<TTaskScheduleDlg>([&](TTaskScheduleDlg& dialog) {
        EXPECT_EQ(dialog.Caption(), QStringLiteral("Vendas Propriedades"));
        EXPECT_EQ(dialog.trigger().kind, TaskTrigger::Daily);
        dialog.dtpStartDate->SetDateTime(Controls::toDateTimeValue(QDateTime(later, QTime(0, 0))));
        // To the second: the time the task runs is the time shown.
        dialog.dtpStartTime->SetDateTime(Controls::toDateTimeValue(QDateTime(later, QTime(6, 15, 30))));
        // A disabled task is stored without its timer being enabled, which the check on `calls`
        // below relies on.
        dialog.settings.clbFlags->SetChecked(TaskSettings::Disabled, true);
        dialog.btnOk->Click();
        return dialog.ModalResult();
    });
    QString finishText;
    schedule(QStringLiteral("Vendas"), [&](TNewTaskWizard& w) {
        EXPECT_EQ(w.edtApplication->Text(), QStringLiteral("/opt/agente/TessaryReportAgente"));
        toTaskName(w, w.rbDaily);
        next(w);
        next(w);
        ASSERT_EQ(w.page(), TNewTaskWizard::Finished);
        w.btnAdvanced->Click();
        // The finish text is read after the advanced dialog has closed, so it already shows the
        // edited start time.
        finishText = w.lblSchedule->Caption();
        next(w);
    });
    ScheduledTask task = stored(QStringLiteral("Vendas"));
    EXPECT_EQ(task.workingDirectory, QStringLiteral("/opt/agente"));
    EXPECT_EQ(task.trigger.startDate, later);
    EXPECT_EQ(task.trigger.startTime, QTime(6, 15, 30));
    // The finish page's text is the trigger's own text(), here "At 06:15:30 every day".
    EXPECT_EQ(finishText, task.trigger.text());
    EXPECT_EQ(finishText, QStringLiteral("At 06:15:30 every day"));
    EXPECT_TRUE(task.settings.has(TaskSettings::Disabled));
    EXPECT_FALSE(calls.contains(QStringLiteral("enable --now tessary-Vendas.timer")))
        << "a disabled task is not enabled";

    // The properties: "&Edit..." makes it weekly on Monday; a schedule the timer cannot keep is
    // refused in the schedule dialog, which stays open.
    answerModal<TTaskScheduleDlg>([&](TTaskScheduleDlg& dialog) {
        // Ok on a weekly schedule with no day checked is refused: the modal result stays 0 and one
        // error is added. Once Monday is checked, Ok closes the dialog.
        dialog.cmbKind->SetItemIndex(1); // Weekly
        dialog.KindChange(nullptr);
        dialog.btnOk->Click();
        EXPECT_EQ(dialog.ModalResult(), 0) << "a weekly task without a day";
        EXPECT_EQ(errors.size(), 1);
        dialog.cbDays[1]->SetChecked(true);
        dialog.btnOk->Click();
        return dialog.ModalResult();
    });
    answerModal<TPropsDlg>([&](TPropsDlg& dialog) {
        EXPECT_EQ(dialog.edtParameters->Text(), QStringLiteral("/home/ana/Rel Vendas.qvx 'SP'\\''; rm ~'"));
        EXPECT_TRUE(dialog.settings.clbFlags->Checked(TaskSettings::Disabled));
        EXPECT_FALSE(dialog.settings.edtIdleMin->Enabled());
        dialog.btnEdit->Click();
        EXPECT_EQ(dialog.cmbSchedule->Items()->Strings(0), QStringLiteral("At 06:15:30 every Mon of every week"));
        dialog.settings.clbFlags->SetChecked(TaskSettings::Disabled, false);
        dialog.settings.clbFlags->SetChecked(TaskSettings::StartOnlyIfIdle, true);
        // The flag handler is called directly so the idle-minutes field follows the newly checked
        // StartOnlyIfIdle flag.
        dialog.clbFlagsClickCheck(nullptr);
        EXPECT_TRUE(dialog.settings.edtIdleMin->Enabled());
        dialog.settings.edtIdleMin->SetText(QStringLiteral("10"));
        dialog.settings.edtIdleWait->SetText(QStringLiteral("20"));
        dialog.settings.cmbPriority->SetItemIndex(TaskSettings::Idle);
        dialog.memBinaryData->Lines()->SetText(QStringLiteral("dados"));
        // Parameters that are no shell words are refused, and nothing is stored.
        dialog.edtParameters->SetText(QStringLiteral("/r 'V.qvx"));
        // Apply with an unclosed quote adds the second error and stores nothing. The next text
        // takes single quotes, double quotes and backslash-escaped quotes each as one shell word.
        dialog.btnApply->Click();
        EXPECT_EQ(errors.size(), 2);
        dialog.edtParameters->SetText(QStringLiteral("/r V.qvx 'São Paulo' \"x \\\"y\\\"\""));
        dialog.btnOk->Click();
        return dialog.ModalResult();
    });
    // `calls` is cleared so only the commands from this properties session are checked.
    calls.clear();
    scheduler->acRefreshExecute(nullptr);
    scheduler->ListView->SetSelected(0, true);
    // The dialogs answer in turn: the properties dialog's Edit opens the schedule dialog, whose
    // answer sets Monday.
    scheduler->acPropertiesExecute(nullptr);

    // Editing an existing task keeps its name and replaces it in the store instead of adding a
    // second one.
    ASSERT_EQ(store().tasks().size(), 1) << "the task is changed under its name, not made again";
    task = stored(QStringLiteral("Vendas"));
    EXPECT_EQ(task.trigger.kind, TaskTrigger::Weekly);
    EXPECT_EQ(task.trigger.daysOfWeek, 2u);
    EXPECT_EQ(task.arguments, (QStringList{QStringLiteral("/r"), QStringLiteral("V.qvx"), QStringLiteral("São Paulo"),
                                           QStringLiteral("x \"y\"")}));
    // The idle wait is packed with the wait minutes in the high 16 bits and the idle minutes in
    // the low ones: (20 << 16) | 10 = 1310730.
    EXPECT_EQ(task.settings.idleWait, (20u << 16) | 10u);
    EXPECT_EQ(task.settings.priority, int(TaskSettings::Idle));
    EXPECT_EQ(task.settings.binaryData, QStringList{QStringLiteral("dados")});
    EXPECT_FALSE(task.settings.has(TaskSettings::Disabled));
    // Clearing Disabled makes the store enable the task's timer at once.
    EXPECT_TRUE(calls.contains(QStringLiteral("enable --now tessary-Vendas.timer")))
        << calls.join(QLatin1Char(',')).toStdString();
    // Still two errors: the weekly schedule with no day and the unparsable parameters.
    EXPECT_EQ(errors.size(), 2);
}

} // namespace
