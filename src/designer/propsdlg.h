#pragma once

#include "designer/taskscheduledlg.h"
#include "platform/controls/form.h"
#include "platform/scheduler/scheduledtask.h"

#include <functional>

class TButton;
class TComboBox;
class TEdit;
class TLabel;
class TMemo;
class TOpenDialog;
class TPageControl;
class TTabSheet;
class TaskStore;

// The properties of one stored task, on four tabs: the task (program, its arguments as shell
// words, working folder, creator), the schedule (next and last run, the schedule with "&Edit..."
// to change it), the settings and the comments. "OK" and "&Apply" store the task under its name,
// so a wrong time or value is corrected without deleting the task.
class TPropsDlg : public TForm
{
    Q_OBJECT

public:
    TPropsDlg(TaskStore& store, const ScheduledTask& task, TComponent* AOwner = nullptr);

    TPageControl* PageControl1 = nullptr;
    TTabSheet *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr, *TabSheet4 = nullptr;
    TLabel* lblName = nullptr;
    TEdit *edtApplication = nullptr, *edtParameters = nullptr, *edtWorkDir = nullptr, *edtCreator = nullptr;
    TButton *btnBrowse = nullptr, *btnEdit = nullptr;
    TLabel *lblNextRun = nullptr, *lblLastRun = nullptr;
    TComboBox* cmbSchedule = nullptr;
    TaskSettingsPage settings;
    TMemo *memComments = nullptr, *memBinaryData = nullptr;
    TButton *btnOk = nullptr, *btnCancel = nullptr, *btnApply = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;

    // The task as the dialog's fields give it now; raises on parameters that are no shell words.
    ScheduledTask edited() const;
    Q_INVOKABLE void btnApplyClick(QObject* Sender);
    Q_INVOKABLE void btnOkClick(QObject* Sender);
    Q_INVOKABLE void btnEditClick(QObject* Sender);
    Q_INVOKABLE void btnBrowseClick(QObject* Sender);
    Q_INVOKABLE void clbFlagsClickCheck(QObject* Sender);

private:
    void fillSchedule();

    TaskStore& m_store;
    ScheduledTask m_task;
};

// Shows the properties of the stored task `name`; true when changes were stored.
bool PropriedadesTarefa(TaskStore& store, const QString& name);
