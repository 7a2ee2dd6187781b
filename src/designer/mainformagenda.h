#pragma once

#include "platform/controls/form.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class DesignerHub;
class TListView;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TSpeedButton;
class TaskStore;

// The scheduler window ("Tessary Report Agente"): the user's scheduled tasks with their schedule,
// next and last run, status and creator, to run now, delete or inspect; and the host through
// which the report-file browser creates the task that starts the report agent for a report.
// Created hidden at start-up when the scheduler is switched on; the browser shows it modally.
class TMainFormAgenda : public TForm
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TMainFormAgenda(TComponent* AOwner = nullptr);
    ~TMainFormAgenda() override;

    // The task about to be created, set by the browser: the agent command line as one line of
    // shell words (shown), the arguments themselves, and the task name.
    QStringList Parametros;
    QStringList Argumentos;
    QString NomeTarefa;

    TPanel* pnlTarget = nullptr;
    TPanel* ToolBar = nullptr;
    TSpeedButton *btnNew = nullptr, *btnRun = nullptr, *btnDelete = nullptr, *btnProperties = nullptr,
                 *btnRefresh = nullptr, *btnClose = nullptr;
    TListView* ListView = nullptr;
    // The right click's menus: on a task ("Executar", "Excluir", "Propriedades") and elsewhere on
    // the list (the view styles, "Atualizar").
    TPopupMenu *popSelected = nullptr, *popView = nullptr;
    TMenuItem *miRun = nullptr, *miDelete = nullptr, *miProperties = nullptr;
    TMenuItem *miLargeIcons = nullptr, *miSmallIcons = nullptr, *miList = nullptr, *miDetails = nullptr;

    // The tasks, from taskStoreFactory() at creation; null when it could not be made.
    TaskStore* store() const { return m_store.get(); }

    Q_INVOKABLE void FormCreate(QObject* Sender);
    Q_INVOKABLE void acRefreshExecute(QObject* Sender);
    Q_INVOKABLE void acNewExecute(QObject* Sender);
    Q_INVOKABLE void acRunExecute(QObject* Sender);
    Q_INVOKABLE void acDeleteExecute(QObject* Sender);
    Q_INVOKABLE void acPropertiesExecute(QObject* Sender);
    Q_INVOKABLE void ListViewChange(QObject* Sender);
    Q_INVOKABLE void btnCloseClick(QObject* Sender);
    Q_INVOKABLE void ListViewDblClick(QObject* Sender);
    Q_INVOKABLE void acLargeIconsExecute(QObject* Sender);
    Q_INVOKABLE void acSmallIconsExecute(QObject* Sender);
    Q_INVOKABLE void acListExecute(QObject* Sender);
    Q_INVOKABLE void acDetailsExecute(QObject* Sender);
    // A right click on the list at `screenPos`: the task menu when a task is selected, else the
    // view menu.
    void ListViewMouseDown(const QPoint& screenPos);

    // Enables the actions for the selection: properties for exactly one task, run and delete for
    // at least one.
    void updateActions();
    // The status name of a task state.
    static QString statusName(int status);

protected:
    // Esc leaves the window as "Sair" does.
    bool widgetEvent(QEvent* event) override;

private:
    void fillItem(int index);
    // Shows the list in `style` and checks the view menu's item of that style.
    void setViewStyle(int style);

    std::unique_ptr<TaskStore> m_store;
    // The hub whose scheduling step this window took over, and what the step did before, given
    // back when the window goes (unless the hub went first, at the program's end).
    QPointer<DesignerHub> m_hub;
    std::function<void(const QStringList&, const QString&)> m_previousSchedule;
};
