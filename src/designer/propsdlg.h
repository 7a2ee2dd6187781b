#pragma once

#include "platform/controls/form.h"
#include "platform/scheduler/scheduledtask.h"

#include <functional>

class TButton;
class TComboBox;
class TEdit;
class TLabel;
class TMemo;
class TPageControl;
class TTabSheet;
class TaskStore;

// The properties of one stored task: its command (the program and its arguments are shown, not
// edited: they are what the browser built for the report), working folder, creator, schedule
// with next and last run, and its comments. "OK" and "&Apply" store the changes.
class TPropsDlg : public TForm
{
    Q_OBJECT

public:
    TPropsDlg(TaskStore& store, const ScheduledTask& task, TComponent* AOwner = nullptr);

    TPageControl* PageControl1 = nullptr;
    TTabSheet *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet4 = nullptr;
    TLabel* lblName = nullptr;
    TEdit *edtApplication = nullptr, *edtParameters = nullptr, *edtWorkDir = nullptr, *edtCreator = nullptr;
    TLabel *lblNextRun = nullptr, *lblLastRun = nullptr;
    TComboBox* cmbSchedule = nullptr;
    TMemo* memComments = nullptr;
    TButton *btnOk = nullptr, *btnCancel = nullptr, *btnApply = nullptr;

    // The task as the dialog's fields give it now.
    ScheduledTask edited() const;
    Q_INVOKABLE void btnApplyClick(QObject* Sender);
    Q_INVOKABLE void btnOkClick(QObject* Sender);

    static std::function<int(TPropsDlg&)>& ShowModalProc();

private:
    TaskStore& m_store;
    ScheduledTask m_task;
};

// Shows the properties of the stored task `name`; true when changes were stored.
bool PropriedadesTarefa(TaskStore& store, const QString& name);
