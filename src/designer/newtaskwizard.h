#pragma once

#include "designer/schedulecontrols.h"
#include "document/schedulesettings.h"
#include "platform/controls/form.h"
#include "platform/scheduler/scheduledtask.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class TButton;
class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TLabel;
class TPanel;
class TRadioButton;
class TTimer;
class TaskStore;

// The new-task wizard: the task that starts the report agent for the report scheduled in the
// browser, page by page (start, the agent's command, name and kind of schedule, the schedule's
// details, finish, where "&Avançado..." edits the schedule and settings in full). The task is
// stored only when the wizard closes with "&Finalizar"; cancel, or
// going back from the details, leaves the store as it was. Tasks run as the user who made them,
// so there is no account page.
class TNewTaskWizard : public TForm
{
    Q_OBJECT

public:
    enum Page {
        StartPage,
        CustomData,
        TaskName,
        TriggerDetails,
        Finished,
        PageCount
    };

    TNewTaskWizard(TaskStore& store, const QStringList& arguments, const QString& taskName,
                   TComponent* AOwner = nullptr);
    ~TNewTaskWizard() override;

    std::array<TPanel*, PageCount> pages{};
    TEdit *edtApplication = nullptr, *edtParameters = nullptr, *edtWorkDir = nullptr, *edtCreator = nullptr;
    TEdit* edtTaskName = nullptr;
    // "Diário", "Semanal", "Mensal", "Uma vez somente", "Quando o computador iniciar", "Quando me
    // logar"; each carries its kind as Tag.
    TRadioButton *rbDaily = nullptr, *rbWeekly = nullptr, *rbMonthly = nullptr, *rbOnce = nullptr, *rbStartup = nullptr,
                 *rbLogon = nullptr;
    TPanel *pnlOnce = nullptr, *pnlDaily = nullptr, *pnlWeekly = nullptr, *pnlMonthly = nullptr;
    TDateTimePicker *dtpOnceTime = nullptr, *dtpOnceDate = nullptr, *dtpDailyTime = nullptr, *dtpDailyDate = nullptr,
                    *dtpWeeklyTime = nullptr, *dtpMonthlyTime = nullptr;
    TRadioButton *rbToday = nullptr, *rbEvery = nullptr, *rbDay = nullptr, *rbThe = nullptr;
    TEdit *edtDays = nullptr, *edtWeeks = nullptr, *edtDay = nullptr;
    TComboBox *cmbWeek = nullptr, *cmbWeekDay = nullptr;
    std::array<TCheckBox*, 7> cbDays{};    // Tag: the weekday's bit
    std::array<TCheckBox*, 12> cbMonths{}; // Tag: the month's bit
    TLabel *lblTaskName = nullptr, *lblSchedule = nullptr;
    TButton *btnBack = nullptr, *btnNext = nullptr, *btnCancel = nullptr;
    // On the finish page: the schedule and settings of the task about to be stored.
    TButton* btnAdvanced = nullptr;

    // The agent folder ("EXECUTA" of section "GERAR", else the program's own folder).
    QString PastaAgente;

    Page page() const { return m_page; }
    // The task being made; empty until the name page is left forward.
    const std::optional<ScheduledTask>& task() const { return m_task; }
    // Whether "&Proximo >" may be used on the page shown.
    bool canGoNext() const;
    // The kind chosen on the name page (4 for "T&he" on the monthly panel).
    int kind() const;

    Q_INVOKABLE void btnNextClick(QObject* Sender);
    Q_INVOKABLE void btnBackClick(QObject* Sender);
    Q_INVOKABLE void btnAdvancedClick(QObject* Sender);
    Q_INVOKABLE void UpdateButtons(QObject* Sender);

protected:
    void DoShow() override;

private:
    void build();
    void showPage(Page page);
    // Takes the details page into the task's trigger; raises when the timer cannot keep it.
    void takeTrigger();

    TaskStore& m_store;
    QStringList m_arguments;
    Page m_page = StartPage;
    std::optional<ScheduledTask> m_task;
    ScheduleControls m_schedule;
    ScheduleSettings m_settings;
    TTimer* m_idle = nullptr;
};

// Runs the wizard for the agent `arguments` under the proposed `taskName`; true when a task was
// stored.
bool CriaTarefa(TaskStore& store, const QStringList& arguments, const QString& taskName);
