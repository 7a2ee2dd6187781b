/*
 * Builds the designer's named command actions and holds the design surface and the windows and
 * ports that the setters register, none of them owned. It starts and ends design on a form, and
 * routes report edits through the open form's edit channel. It also keeps a list of "name: class"
 * entries that the property editor chooses from. designerHub() creates one hub on first use, as a
 * child of Application().
 */
#include "designer/designerhub.h"

#include "designer/formforma.h"

#include "platform/surface/rtdesigner.h"
#include "platform/controls/application.h"
#include "platform/base/component.h"

#include <QAction>

#include <algorithm>

namespace {
// Pairs a command with its action's object name and its visible text.
struct CommandDesign {
    DesignerCommand command;
    const char* name;
    const char* text;
};
// In the order of DesignerCommand.
const CommandDesign kCommands[] = {
    {DesignerCommand::Copy, "Copy", "Copiar"},
    {DesignerCommand::Paste, "Paste", "Colar"},
    {DesignerCommand::Remove, "Remove", "Remover"},
    {DesignerCommand::Undo, "Undo", "Desfazer"},
    {DesignerCommand::NewPage, "NewPage", "Nova Página"},
    {DesignerCommand::NewReport, "NewReport", "Novo Relatório"},
    {DesignerCommand::StopRun, "StopRun", "Parar"},
    {DesignerCommand::Run, "Run", "Executar"},
    {DesignerCommand::OpenFromRepository, "OpenFromRepository", "Abrir do Banco"},
};
}

DesignerHub::DesignerHub(QObject* parent) : QObject(parent)
{
    // Fails the build when the table and the action array differ in length; each entry then fills
    // the slot indexed by its command, and the hub owns each action as its parent.
    static_assert(std::size(kCommands) == std::tuple_size_v<decltype(m_actions)>);
    for (const CommandDesign& c : kCommands) {
        auto* action = new QAction(QString::fromUtf8(c.text), this);
        action->setObjectName(QString::fromLatin1(c.name));
        m_actions[size_t(c.command)] = action;
    }
}

DesignerHub::~DesignerHub() = default;

void DesignerHub::setSurface(TRTDesigner* surface)
{
    m_surface = surface;
}

TRTDesigner* DesignerHub::surface() const
{
    return m_surface;
}

void DesignerHub::setDesignRoom(QObject* window, ComponentPalette* palette, DesignCommands* commands)
{
    m_roomWindow = window;
    m_palette = palette;
    m_designCommands = commands;
}

void DesignerHub::setPropertyEditor(QObject* window, PropertyEditorPort* port)
{
    m_editorWindow = window;
    m_editor = port;
}

void DesignerHub::setReportHost(QObject* window, ReportHost* host)
{
    m_hostWindow = window;
    m_host = host;
}

void DesignerHub::setReportBrowser(QObject* window, ReportBrowserPort* browser)
{
    m_browserWindow = window;
    m_browser = browser;
}

void DesignerHub::setReportRepository(QObject* window, ReportRepositoryPort* repository)
{
    m_repositoryWindow = window;
    m_repository = repository;
}

void DesignerHub::setSession(QObject* window, ReportSession* session)
{
    m_sessionObject = window;
    m_session = session;
}

// The component list is rebuilt even without a surface; with one, the form becomes the base
// control before edit mode turns on, and listeners hear componentsChanged last.
void DesignerHub::beginDesign(TWinControl* form)
{
    m_list.setRoot(form);
    m_list.AtualizaComponentes();
    if (!m_surface)
        return;
    m_surface->SetBaseControl(form);
    m_surface->SetEditMode(true);
    Q_EMIT componentsChanged();
}

// Takes the surface down in reverse order: selection cleared, edit mode off, base control dropped,
// with queued events processed after each step before the next begins.
void DesignerHub::endDesign()
{
    if (!m_surface)
        return;
    m_surface->ClearSelection();
    Application()->ProcessMessages();
    m_surface->SetEditMode(false);
    Application()->ProcessMessages();
    m_surface->SetBaseControl(nullptr);
    Application()->ProcessMessages();
}

bool DesignerHub::editMode() const
{
    return m_surface && m_surface->EditMode();
}

void DesignerHub::setEditMode(bool on)
{
    if (m_surface)
        m_surface->SetEditMode(on);
}

void DesignerHub::clearSelection()
{
    if (m_surface)
        m_surface->ClearSelection();
}

void DesignerHub::selectInPropertyEditor(const QString& componentName)
{
    componentList()->SelecionaComponente(componentName, true);
}

bool DesignerHub::edit(std::unique_ptr<ReportEdit> edit)
{
    // Pasted and restored components are read from a stream, not listed one by one as a
    // placement or a removal lists them: the component list is built again.
    const bool relist = edit->kind() == ReportEdit::Kind::Paste || edit->kind() == ReportEdit::Kind::Restore;
    TFormForma* form = FormForma();
    // With a report form open, the edit is submitted to that form's edit channel; with none, it is
    // applied directly. Either way, a Paste or Restore that changed the report relists the
    // components.
    const bool changed = form ? form->edits().submit(std::move(edit)) : edit->apply();
    if (changed && relist)
        refreshPropertyEditor();
    return changed;
}

bool DesignerHub::edit(ReportEdit::Kind kind, const std::function<bool()>& change)
{
    // Wraps the routine as a RoutineEdit of the given kind, so it takes the same path as any other
    // edit.
    return edit(std::make_unique<RoutineEdit>(kind, change));
}

// Any change, whatever its kind, rebuilds the list and emits componentsChanged.
void DesignerHub::reportChanged(ReportChange)
{
    refreshPropertyEditor();
}

void DesignerHub::refreshPropertyEditor()
{
    componentList()->AtualizaComponentes();
    Q_EMIT componentsChanged();
}

void DesignerHub::showPropertyEditor()
{
    if (PropertyEditorPort* editor = propertyEditor())
        editor->showEditor();
}

void DesignerHub::closePropertyEditor()
{
    if (PropertyEditorPort* editor = propertyEditor())
        editor->closeEditor();
}

QAction* DesignerHub::action(DesignerCommand command) const
{
    return m_actions[size_t(command)];
}

// A disabled action ignores the request.
void DesignerHub::request(DesignerCommand command)
{
    QAction* a = action(command);
    if (a->isEnabled())
        a->trigger();
}

DesignerHub* designerHub()
{
    // QPointer turns null if the hub is destroyed, and the next call then creates a new one.
    static QPointer<DesignerHub> hub;
    if (!hub)
        hub = new DesignerHub(Application());
    return hub;
}

// Rebuilds the entries from the root's components and forgets the choice; a component named Label1
// gives "Label1: " followed by its class name, and unnamed components are skipped.
void ComponentList::AtualizaComponentes()
{
    m_entries.clear();
    m_chosen.clear();
    if (!m_root)
        return;
    for (int i = 0; i < m_root->ComponentCount(); ++i) {
        TComponent* c = m_root->Components(i);
        // The icon buttons that stand for non-visual components are not listed.
        if (c->Tag() != kIconTag && !c->Name().isEmpty())
            m_entries << c->Name() + QStringLiteral(": ") + QLatin1String(c->metaObject()->className());
    }
}

// Answers true only when not forced and `name` is already chosen, e.g. a chosen "Label1" asked for
// "Label1" unforced. Otherwise it sets the choice to `name` if an entry starts with "name: ",
// clears it if none does, and answers false.
bool ComponentList::SelecionaComponente(const QString& name, bool force)
{
    if (!force && !m_chosen.isEmpty() && m_chosen == name)
        return true;
    const QString prefix = name + QStringLiteral(": ");
    const bool listed =
        std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const QString& e) { return e.startsWith(prefix); });
    // The report form itself has no entry: choosing it chooses none.
    m_chosen = listed ? name : QString();
    return false;
}

void ComponentList::AdicionaComponente(const QString& name, const QString& classText)
{
    m_entries << name + QStringLiteral(": ") + classText;
}

// The flag is ignored. Every entry with the prefix goes, so duplicates go too, and a choice of
// that name is cleared.
void ComponentList::RemoveComponente(const QString& name, bool)
{
    // An entry is "name: class"; matching up to the ": " keeps Label10 when Label1 goes.
    const QString entry = name + QStringLiteral(": ");
    m_entries.removeIf([&](const QString& e) { return e.startsWith(entry); });
    if (m_chosen == name)
        m_chosen.clear();
}
