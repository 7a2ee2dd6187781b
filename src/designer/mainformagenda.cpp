/*
 * The scheduled-task window: a toolbar, a panel naming the host, a list of tasks with trigger,
 * next and last run, status and creator, and two popup menus, one for selected tasks and one for
 * the view. The constructor replaces the designer hub's schedule service with a lambda. That
 * lambda stores the arguments and task name, runs the new-task wizard, refreshes, and shows this
 * window modally. The destructor puts the previous service back. FormCreate takes the task store
 * from taskStoreFactory. Each refresh rebuilds the rows from the store, and updateActions enables
 * commands by how many rows are selected.
 */
#include "designer/mainformagenda.h"

#include "designer/frmlistaarquivos.h"
#include "designer/newtaskwizard.h"
#include "designer/propsdlg.h"
#include "platform/base/errors.h"
#include "platform/controls/buttons.h"
#include "platform/controls/listview.h"
#include "platform/controls/menus.h"
#include "platform/controls/panel.h"
#include "platform/controls/showexception.h"
#include "platform/controls/userservices.h"
#include "platform/scheduler/agentcommand.h"
#include "platform/scheduler/taskstore.h"
#include "platform/translations/languagecontroller.h"
#include "platform/translations/languagemanager.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLocale>
#include <QSysInfo>

namespace {
// The window's translation section, also for the texts its code sets.
constexpr const char* kSection = "BoxAgendar";
constexpr int kMessageWarning = 0;
constexpr quint32 kButtonsYesNo = 0x1 | 0x2;
// These three values go to and come back from userServices().messageDialog in acDeleteExecute;
// only an answer equal to kAnswerYes goes on to delete.
constexpr int kAnswerYes = 6;

QString runTime(const QDateTime& when)
{
    // An invalid date, such as a run that never happened, shows "Nunca"; any other date uses the
    // current locale's short format.
    return when.isValid() ? QLocale().toString(when, QLocale::ShortFormat) : QStringLiteral("Nunca");
}

TMenuItem* menuItem(TMainFormAgenda* owner, TPopupMenu* menu, const char* name, const QString& caption,
                    const char* handler)
{
    // The item is added under the menu's items and bound to its handler by name.
    TMenuItem* item = NewMenuItem(owner, menu->Items(), name, caption);
    item->SetOnClick(TMethod{owner, QString::fromLatin1(handler)});
    return item;
}

TPopupMenu* popupMenu(TMainFormAgenda* owner, const char* name)
{
    auto* menu = new TPopupMenu(owner);
    menu->SetName(QString::fromLatin1(name));
    return menu;
}
}

TMainFormAgenda::TMainFormAgenda(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("MainFormAgenda"));
    SetCaption(QStringLiteral("Tessary Report Agente"));
    SetBorderIcons(TBorderIcons(biSystemMenu | biMaximize));
    SetPosition(poMainFormCenter);
    SetBounds(0, 0, 760, 420);

    ToolBar = new TPanel(this);
    ToolBar->SetName(QStringLiteral("ToolBar"));
    ToolBar->SetParent(this);
    ToolBar->SetAlign(TControl::alTop);
    ToolBar->SetHeight(30);
    ToolBar->SetCaption(QString());
    btnNew = NewToolButton(this, ToolBar, "btnNew", QStringLiteral("Nova Tarefa"), QString(), 90, "acNewExecute");
    // Hidden, so a new task is made only through the hub's schedule service.
    btnNew->SetVisible(false);
    btnRun = NewToolButton(this, ToolBar, "btnRun", QStringLiteral("Executar"), QString(), 90, "acRunExecute");
    btnDelete = NewToolButton(this, ToolBar, "btnDelete", QStringLiteral("Excluir"), QString(), 90, "acDeleteExecute");
    btnProperties = NewToolButton(this, ToolBar, "btnProperties", QStringLiteral("Propriedades"), QString(), 90,
                                  "acPropertiesExecute");
    btnRefresh = NewToolButton(this, ToolBar, "btnRefresh", QStringLiteral("Refresh"),
                               QStringLiteral("Refreshes na lista de Tarefas"), 90, "acRefreshExecute");
    // A way out of the modal window that does not depend on the window manager's close box.
    btnClose = NewToolButton(this, ToolBar, "btnClose", QStringLiteral("Sair"), QString(), 90, "btnCloseClick");
    // A hidden button takes no room on the bar: the shown ones close up from its left.
    int left = 2;
    // With btnNew hidden and each width 90 as passed, btnRun lands at 2, btnDelete at 92,
    // btnProperties at 182.
    for (TControl* button : ToolBar->controls()) {
        if (!button->Visible())
            continue;
        button->SetLeft(left);
        left += button->Width();
    }

    pnlTarget = new TPanel(this);
    pnlTarget->SetName(QStringLiteral("pnlTarget"));
    pnlTarget->SetParent(this);
    pnlTarget->SetAlign(TControl::alTop);
    pnlTarget->SetHeight(22);

    ListView = new TListView(this);
    ListView->SetName(QStringLiteral("ListView"));
    ListView->SetParent(this);
    ListView->SetAlign(TControl::alClient);
    ListView->SetMultiSelect(true);
    // The column titles are no property the translation can reach: they follow the language in use
    // when the window is made.
    ListView->SetColumns(
        {languageText(kSection, "ColunaNome", "Nome"), languageText(kSection, "ColunaHorario", "Horário"),
         languageText(kSection, "ColunaProxima", "Proxima Execução"),
         languageText(kSection, "ColunaUltima", "Última Execusão"), languageText(kSection, "ColunaStatus", "Status"),
         languageText(kSection, "ColunaCriador", "Criado por")});
    ListView->SetOnChange(TMethod{this, QStringLiteral("ListViewChange")});
    ListView->SetOnDblClick(TMethod{this, QStringLiteral("ListViewDblClick")});
    // A right click passes its screen position, where the popup opens.
    connect(ListView, &TListView::contextMenuRequested, this, [this](const QPoint& at) { ListViewMouseDown(at); });

    popSelected = popupMenu(this, "popSelected");
    miRun = menuItem(this, popSelected, "miRun", QStringLiteral("Executar"), "acRunExecute");
    miDelete = menuItem(this, popSelected, "miDelete", QStringLiteral("Excluir"), "acDeleteExecute");
    miProperties = menuItem(this, popSelected, "miProperties", QStringLiteral("Propriedades"), "acPropertiesExecute");
    popView = popupMenu(this, "popView");
    menuItem(this, popView, "miNew", QStringLiteral("Nova Tarefa"), "acNewExecute")->SetVisible(false);
    miLargeIcons = menuItem(this, popView, "miLargeIcons", QStringLiteral("Icones Grandes"), "acLargeIconsExecute");
    miSmallIcons = menuItem(this, popView, "miSmallIcons", QStringLiteral("Icones Peq."), "acSmallIconsExecute");
    miList = menuItem(this, popView, "miList", QStringLiteral("Listagem"), "acListExecute");
    miDetails = menuItem(this, popView, "miDetails", QStringLiteral("Detales"), "acDetailsExecute");
    menuItem(this, popView, "miRefresh", QStringLiteral("Atualizar"), "acRefreshExecute");
    // Starts in details view and checks the matching menu item.
    setViewStyle(Controls::vsReport);

    SetOnCreate(TMethod{this, QStringLiteral("FormCreate")});
    SetVisible(false);

    // "&Agendar" of the report-file browser: the task about to be created, the new-task wizard,
    // then this window, modally.
    m_hub = designerHub();
    // Kept so the destructor can restore it.
    m_previousSchedule = m_hub->services().schedule;
    // The QPointer makes a call after this window is destroyed do nothing.
    m_hub->services().schedule = [window = QPointer<TMainFormAgenda>(this)](const QStringList& arguments,
                                                                            const QString& taskName) {
        if (!window)
            return;
        window->Argumentos = arguments;
        // Parametros holds a single string: all arguments joined and quoted by
        // AgentCommand::joinQuoted.
        window->Parametros = QStringList{AgentCommand::joinQuoted(arguments)};
        window->NomeTarefa = taskName;
        window->acNewExecute(window);
        // Tasks change outside the program too: the window shows them as they are now.
        window->acRefreshExecute(window);
        window->ShowModal();
    };
    auto* translation = new TLanguageController(this, QStringLiteral("BoxAgendar"));
    translation->SetName(QStringLiteral("DKLanguageController1"));
}

TMainFormAgenda::~TMainFormAgenda()
{
    // No hub means nothing was replaced, so there is nothing to restore.
    if (m_hub)
        m_hub->services().schedule = m_previousSchedule;
}

QString TMainFormAgenda::statusName(int status)
{
    switch (status) {
    case TaskState::Ready:
        return QStringLiteral("Ready");
    case TaskState::Running:
        return QStringLiteral("Running");
    case TaskState::Disabled:
        return QStringLiteral("Disabled");
    case TaskState::HasNotRun:
        return QStringLiteral("Has not run");
    case TaskState::Terminated:
        return QStringLiteral("Terminated");
    // Any status outside the five listed reads "Unknown".
    default:
        return QStringLiteral("Unknown");
    }
}

void TMainFormAgenda::FormCreate(QObject*)
{
    // The store is the scheduler's activation: without it the list stays empty and the commands
    // say why.
    m_store = taskStoreFactory()();
    // Runs after the store is set, so the first list reflects it.
    acRefreshExecute(this);
}

void TMainFormAgenda::acRefreshExecute(QObject*)
{
    // Rebuilding from scratch drops the selection, hence updateActions at the end.
    ListView->Clear();
    pnlTarget->SetCaption(
        languageText(kSection, "TarefasEm", " Tarefas programadas em %1").arg(QSysInfo::machineHostName()));
    if (m_store) {
        // Each row is filled through the index AddItem returns.
        for (const ScheduledTask& task : m_store->tasks())
            fillItem(ListView->AddItem(task.name));
    }
    updateActions();
}

void TMainFormAgenda::setViewStyle(int style)
{
    ListView->SetViewStyle(Controls::TViewStyle(style));
    miLargeIcons->SetChecked(style == Controls::vsIcon);
    miSmallIcons->SetChecked(style == Controls::vsSmallIcon);
    miList->SetChecked(style == Controls::vsList);
    miDetails->SetChecked(style == Controls::vsReport);
}

void TMainFormAgenda::acLargeIconsExecute(QObject*)
{
    setViewStyle(Controls::vsIcon);
}

void TMainFormAgenda::acSmallIconsExecute(QObject*)
{
    setViewStyle(Controls::vsSmallIcon);
}

void TMainFormAgenda::acListExecute(QObject*)
{
    setViewStyle(Controls::vsList);
}

void TMainFormAgenda::acDetailsExecute(QObject*)
{
    setViewStyle(Controls::vsReport);
}

void TMainFormAgenda::ListViewMouseDown(const QPoint& screenPos)
{
    updateActions();
    runGuarded([&] { userServices().popupMenu(ListView->SelCount() > 0 ? popSelected : popView, screenPos); });
}

void TMainFormAgenda::fillItem(int index)
{
    const QString name = ListView->Caption(index);
    // The store is read again for every row and the task is found by name; a name no longer there
    // leaves the row without sub-items.
    const QList<ScheduledTask> tasks = m_store->tasks();
    const auto task =
        std::find_if(tasks.cbegin(), tasks.cend(), [&](const ScheduledTask& t) { return t.name == name; });
    if (task == tasks.cend())
        return;
    // The service manager may be unreachable (no user session bus): the task is still listed.
    TaskState state;
    // Any std::exception while reading the state falls back to a default TaskState.
    try {
        state = m_store->state(name);
    } catch (const std::exception&) {
        state = TaskState{};
    }
    // Order follows the column titles after the name.
    ListView->SetSubItems(index, {task->trigger.text(), runTime(state.nextRun), runTime(state.lastRun),
                                  statusName(state.status), task->creator});
    // The program's icon, found by its name (the file need not be there).
    ListView->SetIcon(index, QFileIconProvider().icon(QFileInfo(task->application)));
}

void TMainFormAgenda::updateActions()
{
    const int selected = ListView->SelCount();
    // Properties need exactly one selected row; run and delete need at least one.
    btnProperties->SetEnabled(selected == 1);
    btnRun->SetEnabled(selected >= 1);
    btnDelete->SetEnabled(selected >= 1);
    miProperties->SetEnabled(selected == 1);
    miRun->SetEnabled(selected >= 1);
    miDelete->SetEnabled(selected >= 1);
}

void TMainFormAgenda::ListViewChange(QObject*)
{
    updateActions();
}

void TMainFormAgenda::btnCloseClick(QObject*)
{
    Close();
}

bool TMainFormAgenda::widgetEvent(QEvent* event)
{
    // Only a plain Esc counts; with a modifier the key goes on to TForm. Clicking btnClose makes
    // Esc act exactly as "Sair".
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        btnClose->Click();
        return true;
    }
    return TForm::widgetEvent(event);
}

void TMainFormAgenda::ListViewDblClick(QObject*)
{
    // Going by the button's state opens properties only when exactly one row is selected.
    if (btnProperties->Enabled())
        acPropertiesExecute(this);
}

void TMainFormAgenda::acNewExecute(QObject*)
{
    runGuarded([this] {
        // Thrown inside runGuarded, so the user sees the message and the window carries on.
        if (!m_store)
            throw EInvalidOperation(
                QStringLiteral("Desculpe mas o Agendador do Tessary será desativado por falta de Direito"));
        // The list is refreshed only when CriaTarefa returns true.
        if (CriaTarefa(*m_store, Argumentos, NomeTarefa))
            acRefreshExecute(this);
    });
}

void TMainFormAgenda::acRunExecute(QObject*)
{
    runGuarded([this] {
        for (int i = 0; i < ListView->Count(); ++i) {
            // Selected tasks run in list order; an exception stops the loop, runGuarded shows it,
            // and the rest and the refresh are skipped.
            if (ListView->Selected(i))
                m_store->runNow(ListView->Caption(i));
        }
        acRefreshExecute(this);
    });
}

void TMainFormAgenda::acDeleteExecute(QObject*)
{
    // Nothing happens without a store or a selection.
    if (!m_store || ListView->SelCount() == 0)
        return;
    if (userServices().messageDialog(
            languageText(kSection, "MsgApagarTarefas", "Você realmente quer apagar esta tarefa(s)?"), kMessageWarning,
            kButtonsYesNo)
        != kAnswerYes)
        return;
    // From the last to the first, so the indexes still to come stay valid.
    for (int i = ListView->Count() - 1; i >= 0; --i) {
        if (!ListView->Selected(i))
            continue;
        try {
            // The row goes only after the store removed its task; a failure leaves it listed.
            m_store->remove(ListView->Caption(i));
            ListView->DeleteItem(i);
        } catch (const std::exception&) {
            // One task that cannot go does not keep the others.
        }
    }
    // Deleted rows change the selection count, so the commands are set again.
    updateActions();
}

void TMainFormAgenda::acPropertiesExecute(QObject*)
{
    runGuarded([this] {
        // Only the first selected row is handled; the return ends the loop after it.
        for (int i = 0; i < ListView->Count(); ++i) {
            if (!ListView->Selected(i))
                continue;
            // The row is refilled only when PropriedadesTarefa returns true.
            if (PropriedadesTarefa(*m_store, ListView->Caption(i)))
                fillItem(i);
            return;
        }
    });
}
