#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>

class QAction;
class TFormForma;
class TRTDesigner;
class TComponent;
class TWinControl;

// The commands a report form hands to the designer instead of reaching into the main window.
enum class DesignerCommand {
    Copy,   // copy the selected components
    Paste,  // paste components
    Remove, // remove the selected components
    Undo,   // restore the last removed components
};

// What the designer asks of the property editor window and its component list (entries
// "Name: Class", names compared case-sensitively).
class PropertyEditorPort
{
public:
    virtual ~PropertyEditorPort() = default;
    // Rebuilds the list of the report form's components.
    virtual void AtualizaComponentes() = 0;
    // Adds the entry "name: className" unless the list has an entry of that name.
    virtual void AdicionaComponente(const QString& name, const QString& className) = 0;
    // Removes every entry of that name; with `prefix`, every entry that begins with it (a
    // dataset's fields go with it).
    virtual void RemoveComponente(const QString& name, bool prefix) = 0;
    // The position of the entry of that name, or -1.
    virtual int IndiceComponente(const QString& name) const = 0;
    // The chosen component; the report form when no entry is chosen, null without a report.
    virtual TComponent* ComponenteSelecionado() const = 0;
    // Chooses the component of that name; `force` chooses it again when it is already chosen.
    // True only when it was chosen already (and `force` was off).
    virtual bool SelecionaComponente(const QString& name, bool force) = 0;
    virtual void showEditor() = 0;
    virtual void closeEditor() = 0;
};

// What a report form needs of the window that holds it while it closes: the main window
// implements it. A report form knows only this and the hub, never the main window's class.
class ReportHost
{
public:
    virtual ~ReportHost() = default;
    virtual QString mainCaption() const = 0;
    virtual void setMainCaption(const QString& caption) = 0;
    // Saves a modified report the user chose to keep as it closes. False when the save went to
    // the repository, which ends the close there; throws when the save was cancelled or failed.
    virtual bool saveReportOnClose(TFormForma& form) = 0;
    // A report opened only to run has closed: the main window forgets its file and name.
    virtual void runOnlyReportClosed() = 0;
    // A report opened for design has closed or ended its run; it counts as open for design.
    virtual void designReportClosed() = 0;
    // A report form closed outside a run; a program started with more than six arguments (to
    // work on that one report) ends.
    virtual void commandLineReportClosed() = 0;
};

// The one place where the designer's parts meet: the open report form, the design surface that
// edits it, the property editor that shows its components, and the designer's commands as
// QActions. The report form emits commands and reads the design state through the hub; the
// main window attaches the surface, the property editor and itself as the report's host. Parts
// that are not attached are skipped, so a report form works in a test without any of them.
class DesignerHub : public QObject
{
    Q_OBJECT

public:
    explicit DesignerHub(QObject* parent = nullptr);
    ~DesignerHub() override;

    // --- Attach points -------------------------------------------------------------------------
    void setSurface(TRTDesigner* surface);
    TRTDesigner* surface() const;
    // `window` is the QObject behind `port`; the port is dropped when the window is freed.
    void setPropertyEditor(QObject* window, PropertyEditorPort* port);
    PropertyEditorPort* propertyEditor() const { return m_editorWindow ? m_editor : nullptr; }
    void setReportHost(QObject* window, ReportHost* host);
    ReportHost* reportHost() const { return m_hostWindow ? m_host : nullptr; }

    // --- Design session ------------------------------------------------------------------------
    // The report form becomes the surface's base control with edit mode on.
    void beginDesign(TWinControl* form);
    // Clears the selection, turns edit mode off and lets the surface forget the form, with
    // pending events run between the steps so the surface repaints as it lets go.
    void endDesign();
    bool editMode() const;
    void setEditMode(bool on);
    void clearSelection();

    // --- Property editor -----------------------------------------------------------------------
    void selectInPropertyEditor(const QString& componentName);
    void refreshPropertyEditor();
    void showPropertyEditor();
    void closePropertyEditor();
    // The component list's operations; without a property editor they do nothing (and the
    // chosen component is the report form's absence: null).
    void AtualizaComponentes() { refreshPropertyEditor(); }
    void AdicionaComponente(const QString& name, const QString& className);
    void RemoveComponente(const QString& name, bool prefix);
    int IndiceComponente(const QString& name) const;
    TComponent* ComponenteSelecionado() const;
    bool SelecionaComponente(const QString& name, bool force);

    // --- Commands ------------------------------------------------------------------------------
    // The action of a command: menus, keys and the report form all trigger it; whoever carries
    // the command out connects to its triggered signal.
    QAction* action(DesignerCommand command) const;
    // Triggers the command's action when it is enabled.
    void request(DesignerCommand command);

private:
    QPointer<TRTDesigner> m_surface;
    QPointer<QObject> m_editorWindow;
    PropertyEditorPort* m_editor = nullptr;
    QPointer<QObject> m_hostWindow;
    ReportHost* m_host = nullptr;
    std::array<QAction*, 4> m_actions{};
};

// The designer's hub, created on first use and owned by the application object, so it goes with
// the program's other objects at shutdown.
DesignerHub* designerHub();
