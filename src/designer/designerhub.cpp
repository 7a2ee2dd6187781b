#include "designer/designerhub.h"

#include "platform/surface/rtdesigner.h"
#include "platform/controls/application.h"

#include <QAction>

namespace {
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
};
}

DesignerHub::DesignerHub(QObject* parent) : QObject(parent)
{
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

void DesignerHub::beginDesign(TWinControl* form)
{
    if (!m_surface)
        return;
    m_surface->SetBaseControl(form);
    m_surface->SetEditMode(true);
}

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
    if (PropertyEditorPort* editor = propertyEditor())
        editor->SelecionaComponente(componentName, true);
}

void DesignerHub::refreshPropertyEditor()
{
    if (PropertyEditorPort* editor = propertyEditor())
        editor->AtualizaComponentes();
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

void DesignerHub::AdicionaComponente(const QString& name, const QString& className)
{
    if (PropertyEditorPort* editor = propertyEditor())
        editor->AdicionaComponente(name, className);
}

void DesignerHub::RemoveComponente(const QString& name, bool prefix)
{
    if (PropertyEditorPort* editor = propertyEditor())
        editor->RemoveComponente(name, prefix);
}

int DesignerHub::IndiceComponente(const QString& name) const
{
    PropertyEditorPort* editor = propertyEditor();
    return editor ? editor->IndiceComponente(name) : -1;
}

TComponent* DesignerHub::ComponenteSelecionado() const
{
    PropertyEditorPort* editor = propertyEditor();
    return editor ? editor->ComponenteSelecionado() : nullptr;
}

bool DesignerHub::SelecionaComponente(const QString& name, bool force)
{
    PropertyEditorPort* editor = propertyEditor();
    return editor && editor->SelecionaComponente(name, force);
}

QAction* DesignerHub::action(DesignerCommand command) const
{
    return m_actions[size_t(command)];
}

void DesignerHub::request(DesignerCommand command)
{
    QAction* a = action(command);
    if (a->isEnabled())
        a->trigger();
}

DesignerHub* designerHub()
{
    static QPointer<DesignerHub> hub;
    if (!hub)
        hub = new DesignerHub(Application());
    return hub;
}
