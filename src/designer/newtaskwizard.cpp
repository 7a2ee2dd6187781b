/*
 * Builds and drives the wizard that makes one scheduled task for the agent arguments it is given,
 * then stores it. The constructor builds every page's controls, reads the schedule settings, fills
 * the disabled command fields and shows the start page. A timer, started when the form is shown,
 * keeps calling UpdateButtons so the buttons follow what is typed and checked. btnNextClick moves
 * forward: leaving the name page makes the task in m_task, and leaving the details page turns that
 * panel's controls into its trigger through takeTrigger. On the finish page it saves the task and
 * ends the modal loop with mrOk, which is what CriaTarefa reports.
 */
#include "designer/newtaskwizard.h"

#include "designer/formprojeto.h"
#include "data/datasettings.h"
#include "designer/schedulecontrols.h"
#include "document/schedulesettings.h"
#include "designer/taskscheduledlg.h"
#include "document/programfiles.h"
#include "platform/base/errors.h"
#include "platform/base/inifile.h"
#include "platform/base/stringlist.h"
#include "platform/controls/application.h"
#include "platform/controls/buttons.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/combobox.h"
#include "platform/controls/controltypes.h"
#include "platform/controls/datetimepicker.h"
#include "platform/controls/edit.h"
#include "platform/controls/label.h"
#include "platform/controls/panel.h"
#include "platform/controls/showexception.h"
#include "platform/controls/systemcontrols.h"
#include "platform/controls/userservices.h"
#include "platform/scheduler/agentcommand.h"
#include "platform/scheduler/systemdunits.h"
#include "platform/scheduler/taskstore.h"
#include "platform/translations/languagecontroller.h"
#include "platform/translations/languagemanager.h"

#include <QDateTime>

namespace {
// Passed to messageDialog as the dialog's kind and buttons, and compared with its answer; only
// kAnswerYes lets a duplicate name through.
constexpr int kMessageConfirmation = 3;
constexpr quint32 kButtonsYesNo = 0x1 | 0x2;
constexpr int kAnswerYes = 6;

// Creates a control at a given left, top and width but keeps the height the control starts with,
// so edits, buttons and check boxes size themselves.
template <class T> T* make(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width)
{
    auto* control = new T(owner);
    control->SetName(QString::fromLatin1(name));
    control->SetParent(parent);
    control->SetBounds(left, top, width, control->Height());
    return control;
}

// Every label gets the same 420 by 18 box; the prompt on the name page is the one label that
// resizes itself afterwards.
TLabel* label(TComponent* owner, TWinControl* parent, const char* name, int left, int top, const QString& caption)
{
    auto* l = new TLabel(owner);
    l->SetName(QString::fromLatin1(name));
    l->SetParent(parent);
    l->SetBounds(left, top, 420, 18);
    l->SetCaption(caption);
    return l;
}

// Pages and trigger panels fill their parent and start hidden; showPage and the name page's exit
// decide which one is visible.
TPanel* panel(TComponent* owner, TWinControl* parent, const char* name)
{
    auto* p = new TPanel(owner);
    p->SetName(QString::fromLatin1(name));
    p->SetParent(parent);
    p->SetAlign(TControl::alClient);
    p->SetCaption(QString());
    p->SetVisible(false);
    return p;
}

// Both the time and the date pickers start at the moment the wizard is built, so an untouched
// picker schedules for now or today.
TDateTimePicker* picker(TComponent* owner, TWinControl* parent, const char* name, int top, Controls::TDateTimeKind kind)
{
    auto* p = make<TDateTimePicker>(owner, parent, name, 150, top, 140);
    p->SetKind(kind);
    p->SetDateTime(Controls::toDateTimeValue(QDateTime::currentDateTime()));
    return p;
}

} // namespace

TNewTaskWizard::TNewTaskWizard(TaskStore& store, const QStringList& arguments, const QString& taskName,
                               TComponent* AOwner)
    : TForm(AOwner), m_store(store), m_arguments(arguments)
{
    // The handlers below are bound by method name through TMethod, so renaming a Q_INVOKABLE slot
    // silently unbinds its button or timer.
    SetName(QStringLiteral("NewTaskWizard"));
    SetCaption(QStringLiteral("Tessary Report Agente"));
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetBounds(0, 0, 520, 380);
    // Must come first: the lines below write into edits that build creates.
    build();

    const TIniFile ini(programSettingsFile());
    // PastaAgente comes from these settings and must be set before the application, working-folder
    // and command edits are filled from it.
    m_settings = ScheduleSettings::read(ini, executableFolder());
    PastaAgente = m_settings.agentFolder;
    edtParameters->SetText(AgentCommand::joinQuoted(arguments));
    edtApplication->SetText(AgentCommand::program(PastaAgente));
    edtCreator->SetText(AgentCommand::kCreator);
    edtTaskName->SetText(taskName);
    edtWorkDir->SetText(PastaAgente);
    // Calls UpdateButtons, which needs the buttons and edits from build.
    showPage(StartPage);

    // "&Proximo >" follows the page's contents while the wizard waits for the user.
    m_idle = new TTimer(this);
    // About six checks a second; the timer is only enabled in DoShow, so nothing polls before the
    // form is visible.
    m_idle->SetInterval(150);
    m_idle->SetOnTimer(TMethod{this, QStringLiteral("UpdateButtons")});
    // Uses the same "NewTaskWizard" section that languageText reads for the captions set in
    // UpdateButtons and btnNextClick.
    auto* translation = new TLanguageController(this, QStringLiteral("NewTaskWizard"));
    translation->SetName(QStringLiteral("DKLanguageController1"));
}

TNewTaskWizard::~TNewTaskWizard() = default;

void TNewTaskWizard::build()
{
    auto* buttons = new TPanel(this);
    buttons->SetParent(this);
    buttons->SetAlign(TControl::alBottom);
    buttons->SetHeight(40);
    buttons->SetCaption(QString());
    btnBack = make<TButton>(this, buttons, "btnBack", 200, 8, 95);
    btnBack->SetCaption(QStringLiteral("< &Voltar"));
    btnBack->SetOnClick(TMethod{this, QStringLiteral("btnBackClick")});
    btnNext = make<TButton>(this, buttons, "btnNext", 300, 8, 95);
    btnNext->SetCaption(QStringLiteral("&Proximo >"));
    btnNext->SetOnClick(TMethod{this, QStringLiteral("btnNextClick")});
    btnCancel = make<TButton>(this, buttons, "btnCancel", 410, 8, 95);
    btnCancel->SetCaption(QStringLiteral("Cancelar"));
    // Cancel closes the modal form with mrCancel without passing through btnNextClick, so nothing
    // is stored.
    btnCancel->SetModalResult(ModalResults::mrCancel);
    btnCancel->SetCancel(true);

    // Order must match the Page enum, since pages[i] is indexed by Page values everywhere.
    const char* names[] = {"tsStartPage", "tsCustomData", "tsTaskName", "tsTriggerDetails", "tsFinished"};
    for (int i = 0; i < PageCount; ++i)
        pages[i] = panel(this, this, names[i]);

    label(this, pages[StartPage], "lblWelcome", 20, 20,
          QStringLiteral("Este wizard ajuda você programar uma tarefa para %s"));
    label(this, pages[StartPage], "lblContinue", 20, 50, QStringLiteral("Click Próximo para continuar."));

    const char* dataNames[] = {"edtApplication", "edtParameters", "edtWorkDir", "edtCreator"};
    const char* labelNames[] = {"lblApplication", "lblParameters", "lblWorkDir", "lblCreator"};
    const char* dataLabels[] = {"&Aplicação:", "&Parametros:", "&Work Dir:", "&Criador:"};
    TEdit** dataEdits[] = {&edtApplication, &edtParameters, &edtWorkDir, &edtCreator};
    // The four command fields are shown only; edtApplication's text is what the task takes as its
    // program, while arguments come from m_arguments, not from edtParameters.
    for (int i = 0; i < 4; ++i) {
        label(this, pages[CustomData], labelNames[i], 20, 24 + 36 * i, QString::fromUtf8(dataLabels[i]));
        *dataEdits[i] = make<TEdit>(this, pages[CustomData], dataNames[i], 120, 20 + 36 * i, 370);
        (*dataEdits[i])->SetEnabled(false);
    }

    // Two lines: the prompt is longer than the page is wide.
    TLabel* prompt =
        label(this, pages[TaskName], "lblTaskNamePrompt", 20, 8,
              QStringLiteral(
                  "&Escreva um nome para esta tarefa. O nome da tarefa pode ser o mesmo nome que o nome do programa."));
    prompt->SetWordWrap(true);
    prompt->SetBounds(20, 8, 470, 36);
    edtTaskName = make<TEdit>(this, pages[TaskName], "edtTaskName", 20, 46, 470);
    const struct {
        TRadioButton** radio;
        const char* name;
        const char* caption;
        int tag;
    } kinds[] = {{&rbDaily, "rbDaily", "Diário", TaskTrigger::Daily},
                 {&rbWeekly, "rbWeekly", "Semanal", TaskTrigger::Weekly},
                 {&rbMonthly, "rbMonthly", "Mensal", TaskTrigger::MonthlyDate},
                 {&rbOnce, "rbOnce", "Uma vez somente", TaskTrigger::Once},
                 {&rbStartup, "rbStartup", "Quando o computador iniciar", TaskTrigger::AtBoot},
                 {&rbLogon, "rbLogon", "Quando me logar", TaskTrigger::AtLogon}};
    // Six radios, 26 apart, run from 82 to 212 on the name page.
    int top = 82;
    for (const auto& k : kinds) {
        *k.radio = make<TRadioButton>(this, pages[TaskName], k.name, 30, top, 300);
        (*k.radio)->SetCaption(QString::fromUtf8(k.caption));
        (*k.radio)->SetTag(k.tag);
        top += 26;
    }

    TPanel* details = pages[TriggerDetails];
    pnlOnce = panel(this, details, "pnlOnce");
    label(this, pnlOnce, "lblOnceTime", 20, 24, QStringLiteral("&Iniciar em:"));
    dtpOnceTime = picker(this, pnlOnce, "dtpOnceTime", 20, Controls::dtkTime);
    label(this, pnlOnce, "lblOnceDate", 20, 60, QStringLiteral("&Data Inicio"));
    dtpOnceDate = picker(this, pnlOnce, "dtpOnceDate", 56, Controls::dtkDate);

    pnlDaily = panel(this, details, "pnlDaily");
    label(this, pnlDaily, "lblDailyTime", 20, 24, QStringLiteral("&Iniciar em:"));
    dtpDailyTime = picker(this, pnlDaily, "dtpDailyTime", 20, Controls::dtkTime);
    label(this, pnlDaily, "lblDailyDate", 20, 60, QStringLiteral("&Data Inicio"));
    dtpDailyDate = picker(this, pnlDaily, "dtpDailyDate", 56, Controls::dtkDate);
    rbToday = make<TRadioButton>(this, pnlDaily, "rbToday", 20, 100, 200);
    rbToday->SetCaption(QStringLiteral("&Hoje"));
    rbToday->SetChecked(true);
    rbEvery = make<TRadioButton>(this, pnlDaily, "rbEvery", 20, 130, 110);
    rbEvery->SetCaption(QStringLiteral("&para dia(s)"));
    edtDays = make<TEdit>(this, pnlDaily, "edtDays", 150, 128, 60);
    edtDays->SetText(QStringLiteral("1"));
    edtDays->SetNumbersOnly(true);
    label(this, pnlDaily, "lblDays", 220, 132, QStringLiteral("dia(s)"));

    pnlWeekly = panel(this, details, "pnlWeekly");
    label(this, pnlWeekly, "lblWeeklyTime", 20, 24, QStringLiteral("&Iniciar em:"));
    dtpWeeklyTime = picker(this, pnlWeekly, "dtpWeeklyTime", 20, Controls::dtkTime);
    label(this, pnlWeekly, "lblEvery", 20, 60, QStringLiteral("Every"));
    m_schedule.weeks = edtWeeks = make<TEdit>(this, pnlWeekly, "edtWeeks", 150, 56, 60);
    edtWeeks->SetText(QStringLiteral("1"));
    edtWeeks->SetNumbersOnly(true);
    label(this, pnlWeekly, "lblWeeks", 220, 60, QStringLiteral("weeks"));
    for (int i = 0; i < 7; ++i) {
        // Seven day boxes in rows of four: i = 5 gives column 1, row 1, so left 140 and top 128,
        // and Tag 1 << 5 = 32.
        cbDays[i] = make<TCheckBox>(this, pnlWeekly, "", 20 + 120 * (i % 4), 100 + 28 * (i / 4), 115);
        cbDays[i]->SetName(QStringLiteral("cbDay%1").arg(i));
        cbDays[i]->SetCaption(QString::fromLatin1(kScheduleDayNames[i]));
        // The tags are single bits so a set of chosen days can be combined into one mask.
        cbDays[i]->SetTag(qint64(1) << i);
    }

    pnlMonthly = panel(this, details, "pnlMonthly");
    label(this, pnlMonthly, "lblMonthlyTime", 20, 14, QStringLiteral("&Iniciar em:"));
    dtpMonthlyTime = picker(this, pnlMonthly, "dtpMonthlyTime", 10, Controls::dtkTime);
    rbDay = make<TRadioButton>(this, pnlMonthly, "rbDay", 20, 46, 70);
    rbDay->SetCaption(QStringLiteral("&Day"));
    rbDay->SetChecked(true);
    // m_schedule keeps pointers to the controls the trigger is read from; takeTrigger copies it
    // and adds the time, date and days controls for the chosen kind.
    m_schedule.dayOfMonth = edtDay = make<TEdit>(this, pnlMonthly, "edtDay", 100, 44, 50);
    edtDay->SetText(QStringLiteral("1"));
    edtDay->SetNumbersOnly(true);
    rbThe = make<TRadioButton>(this, pnlMonthly, "rbThe", 20, 76, 70);
    rbThe->SetCaption(QStringLiteral("T&he"));
    m_schedule.week = cmbWeek = make<TComboBox>(this, pnlMonthly, "cmbWeek", 100, 74, 100);
    cmbWeek->SetStyle(Controls::csDropDownList);
    for (const char* w : kScheduleWeekNames)
        cmbWeek->Items()->Add(QString::fromLatin1(w));
    cmbWeek->SetItemIndex(0);
    m_schedule.weekday = cmbWeekDay = make<TComboBox>(this, pnlMonthly, "cmbWeekDay", 210, 74, 120);
    cmbWeekDay->SetStyle(Controls::csDropDownList);
    for (const char* d : kScheduleDayNames)
        cmbWeekDay->Items()->Add(QString::fromLatin1(d));
    cmbWeekDay->SetItemIndex(0);
    for (int i = 0; i < 12; ++i) {
        // Twelve month boxes, four per row, three rows starting at top 112; month i carries bit 1
        // << i, e.g. 11 gives 2048.
        cbMonths[i] = make<TCheckBox>(this, pnlMonthly, "", 20 + 120 * (i % 4), 112 + 28 * (i / 4), 115);
        cbMonths[i]->SetName(QStringLiteral("cbMonth%1").arg(i));
        cbMonths[i]->SetCaption(QString::fromLatin1(kScheduleMonthNames[i]));
        cbMonths[i]->SetTag(qint64(1) << i);
    }
    m_schedule.weekdays = cbDays;
    m_schedule.months = cbMonths;

    label(this, pages[Finished], "lblScheduled", 20, 20,
          QStringLiteral("Você programou com sucesso a seguinte tarefa:"));
    // Filled by showPage from m_task whenever a page is shown.
    lblTaskName = label(this, pages[Finished], "lblTaskName", 40, 44, QString());
    label(this, pages[Finished], "lblWillRun", 20, 80, QStringLiteral("Windows executará esta tarefa:"));
    lblSchedule = label(this, pages[Finished], "lblSchedule", 40, 104, QString());
    label(this, pages[Finished], "lblFinish", 20, 150,
          QStringLiteral("Click Finilizar para confirmar esta tarefa do Tessary Report Agente"));
    label(this, pages[Finished], "lblAdvanced", 20, 190,
          QStringLiteral("Click  para configurações adicionais para esta tarefa."));
    btnAdvanced = make<TButton>(this, pages[Finished], "btnAdvanced", 20, 216, 110);
    btnAdvanced->SetCaption(QStringLiteral("&Avançado..."));
    btnAdvanced->SetOnClick(TMethod{this, QStringLiteral("btnAdvancedClick")});
}

void TNewTaskWizard::DoShow()
{
    // The buttons follow the pages while a person works the wizard.
    m_idle->SetEnabled(true);
    // Enabling the timer before the base call means the buttons are updated even if showing the
    // form triggers other work first.
    TForm::DoShow();
}

int TNewTaskWizard::kind() const
{
    // The first checked radio decides; its Tag is the kind, except that the monthly radio becomes
    // MonthlyDayOfWeek when "T&he" is checked on its panel.
    for (TRadioButton* radio : {rbDaily, rbWeekly, rbMonthly, rbOnce, rbStartup, rbLogon}) {
        if (radio->Checked())
            return radio->Tag() == TaskTrigger::MonthlyDate && rbThe->Checked() ? int(TaskTrigger::MonthlyDayOfWeek)
                                                                                : int(radio->Tag());
    }
    // Reached only when no radio is checked; canGoNext keeps the name page from being left in that
    // state.
    return TaskTrigger::Once;
}

bool TNewTaskWizard::canGoNext() const
{
    const auto anyChecked = [](const auto& boxes) {
        return std::any_of(boxes.cbegin(), boxes.cend(), [](const TCheckBox* b) { return b->Checked(); });
    };
    // E.g. weekly with no day ticked, or monthly with no month ticked, keeps "&Proximo >"
    // disabled; the other kinds need nothing more.
    switch (m_page) {
    case TaskName: {
        const bool chosen = rbDaily->Checked() || rbWeekly->Checked() || rbMonthly->Checked() || rbOnce->Checked()
                            || rbStartup->Checked() || rbLogon->Checked();
        // A blank name is refused but a name that exists is allowed here; btnNextClick asks about
        // it.
        return chosen && !edtTaskName->Text().isEmpty();
    }
    case TriggerDetails:
        if (kind() == TaskTrigger::Weekly)
            return anyChecked(cbDays);
        if (kind() == TaskTrigger::MonthlyDate || kind() == TaskTrigger::MonthlyDayOfWeek)
            return anyChecked(cbMonths);
        return true;
    default:
        return true;
    }
}

void TNewTaskWizard::UpdateButtons(QObject*)
{
    btnBack->SetEnabled(m_page != StartPage);
    btnNext->SetEnabled(canGoNext());
    // On the finish page the next button turns into the finish button, which saves the task.
    btnNext->SetCaption(m_page == Finished ? languageText("NewTaskWizard", "BotaoFinalizar", "&Finalizar")
                                           : languageText("NewTaskWizard", "BotaoProximo", "&Proximo>"));
    // Each entry field is enabled only when the radio it belongs to is checked.
    edtDays->SetEnabled(rbEvery->Checked());
    edtDay->SetEnabled(rbDay->Checked());
    cmbWeek->SetEnabled(rbThe->Checked());
    cmbWeekDay->SetEnabled(rbThe->Checked());
}

void TNewTaskWizard::showPage(Page page)
{
    m_page = page;
    // Exactly one page is visible at a time.
    for (int i = 0; i < PageCount; ++i)
        pages[i]->SetVisible(i == page);
    // Redone on every page change so that edits made through "&Avançado..." show on the finish
    // page when it is shown again.
    if (m_task) {
        lblTaskName->SetCaption(m_task->name);
        lblSchedule->SetCaption(m_task->trigger.text());
    }
    UpdateButtons(this);
}

void TNewTaskWizard::takeTrigger()
{
    const TaskTrigger::Kind k = TaskTrigger::Kind(kind());
    // Each kind has a panel with its own start time, and a start date only once or daily.
    ScheduleControls c = m_schedule;
    // The days edit is passed on only when "&para dia(s)" is chosen; with "&Hoje" the controls
    // carry no days field.
    c.days = rbToday->Checked() ? nullptr : edtDays;
    switch (k) {
    case TaskTrigger::Once:
        c.time = dtpOnceTime, c.date = dtpOnceDate;
        break;
    case TaskTrigger::Daily:
        c.time = dtpDailyTime, c.date = dtpDailyDate;
        break;
    case TaskTrigger::Weekly:
        c.time = dtpWeeklyTime;
        break;
    case TaskTrigger::MonthlyDate:
    case TaskTrigger::MonthlyDayOfWeek:
        c.time = dtpMonthlyTime;
        break;
    default:
        break;
    }
    // Boot and logon kinds reach this with no time or date controls set.
    const TaskTrigger t = c.trigger(k);
    // A schedule the timer cannot keep is refused here, on its page.
    SystemdUnits::timerLines(t);
    m_task->trigger = t;
}

void TNewTaskWizard::btnNextClick(QObject*)
{
    runGuarded([this] {
        // Guards against a click that came in before the timer disabled the button.
        if (!canGoNext())
            return;
        switch (m_page) {
        case TaskName: {
            // The name is checked against the store only when the task is first made; coming back
            // from the finish page of a boot or logon task reuses the task made before.
            if (!m_task) {
                const QString name = edtTaskName->Text();
                if (m_store.contains(name)) {
                    // Any answer but yes leaves the wizard on the name page with no task made.
                    if (userServices().messageDialog(
                            languageText("NewTaskWizard", "MsgTarefaExiste",
                                         "Uma tarefa com o nome %1 já existe. Você quer substitui-la?")
                                .arg(name),
                            kMessageConfirmation, kButtonsYesNo)
                        != kAnswerYes)
                        return;
                }
                m_task = ScheduledTask{};
                m_task->name = name;
            }
            // Refilled on every pass, and the trigger is reset to only its kind and today's date,
            // so details from an earlier pass do not carry over.
            m_task->application = edtApplication->Text();
            m_task->arguments = m_arguments;
            m_task->creator = edtCreator->Text();
            m_task->comment = AgentCommand::kComment;
            m_task->workingDirectory = PastaAgente;
            m_task->trigger = TaskTrigger{};
            m_task->trigger.kind = TaskTrigger::Kind(kind());
            m_task->trigger.startDate = QDate::currentDate();
            // Only the panel for the chosen kind is shown on the details page; both monthly kinds
            // share one panel.
            pnlOnce->SetVisible(kind() == TaskTrigger::Once);
            pnlDaily->SetVisible(kind() == TaskTrigger::Daily);
            pnlWeekly->SetVisible(kind() == TaskTrigger::Weekly);
            pnlMonthly->SetVisible(kind() == TaskTrigger::MonthlyDate || kind() == TaskTrigger::MonthlyDayOfWeek);
            // Start and logon need no details.
            showPage(kind() >= TaskTrigger::AtBoot ? Finished : TriggerDetails);
            return;
        }
        case TriggerDetails:
            // Raises on a schedule the timer cannot keep, leaving the wizard on the details page.
            takeTrigger();
            showPage(Finished);
            return;
        case Finished:
            // The agent would only stop on it: said here, before anything is stored.
            if (m_settings.generatedFolder.isEmpty())
                throw EInvalidOperation(
                    QStringLiteral("The scheduled runs have no folder for their reports: set CAMINHO in section "
                                   "GERAR (or RELATORIOS in section BANCO) of %1")
                        .arg(programSettingsFile()));
            // The time limit is taken at save time from the settings read in the constructor,
            // overriding any value set through "&Avançado...".
            m_task->timeLimit = m_settings.timeLimit;
            // Only place the store is written; after it mrOk ends the modal loop.
            m_store.save(*m_task);
            SetModalResult(ModalResults::mrOk);
            return;
        default:
            // Covers StartPage to CustomData and CustomData to TaskName, which need no checks.
            showPage(Page(m_page + 1));
            return;
        }
    });
}

void TNewTaskWizard::btnAdvancedClick(QObject*)
{
    // The button sits on the finish page, where a task always exists; the check keeps a stray call
    // from dereferencing an empty task.
    if (!m_task)
        return;
    runGuarded([this] {
        // A true result means the properties were accepted, so the finish page's labels are
        // refreshed.
        if (EditaAgenda(*m_task,
                        languageText("NewTaskWizard", "TituloPropriedades", "%1 Propriedades").arg(m_task->name)))
            showPage(Finished);
    });
}

void TNewTaskWizard::btnBackClick(QObject*)
{
    switch (m_page) {
    case StartPage:
        return;
    case TriggerDetails:
        // Nothing is stored yet: the task is made again from the name.
        m_task.reset();
        showPage(TaskName);
        return;
    case Finished:
        // Boot and logon tasks skipped the details page, so going back returns to the name page
        // and keeps the task.
        showPage(kind() >= TaskTrigger::AtBoot ? TaskName : TriggerDetails);
        return;
    default:
        // TaskName goes back to CustomData and CustomData to StartPage.
        showPage(Page(m_page - 1));
        return;
    }
}

bool CriaTarefa(TaskStore& store, const QStringList& arguments, const QString& taskName)
{
    // Lives on the stack for the modal run; true comes only from the finish page, right after the
    // save.
    TNewTaskWizard wizard(store, arguments, taskName, Application());
    return wizard.ShowModal() == ModalResults::mrOk;
}
