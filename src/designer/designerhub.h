#pragma once

#include "designer/shellservices.h"
#include "document/editchannel.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QWidget;
class ComponentPalette;
class DesignCommands;
class TClientDataSet;
class ReportSession;
class TComponent;
class TFormForma;
class TRTDesigner;
class TWinControl;

// The Tag of the icon buttons that stand on a report form for its non-visual components.
inline constexpr qint64 kIconTag = 65000;

// The commands a report form hands to the designer instead of reaching into the main window.
enum class DesignerCommand {
    Copy,               // copy the selected components
    Paste,              // paste components
    Remove,             // remove the selected components
    Undo,               // restore the last removed components
    NewPage,            // add a page to the selected page control
    NewReport,          // a new report from the default model (the main window's "new" button)
    StopRun,            // stop the run under way and close its report form (the main window's "stop")
    Run,                // run the open report (the main window's "run")
    OpenFromRepository, // open the repository's current report as a new report
};

// How the open report's content was replaced without an edit (DesignerHub::reportChanged).
enum class ReportChange {
    Read,     // the report was read (opened, read again): it is as its file holds it
    Restored, // what a run created was taken away: the report is as it was
};

// What the designer asks of the property editor window (it implements this when it is built).
class PropertyEditorPort
{
public:
    virtual ~PropertyEditorPort() = default;
    // Rebuilds the list of the report form's components.
    virtual void AtualizaComponentes() = 0;
    // Chooses the component of that name; `force` chooses it again when it is already chosen.
    // True only when it was chosen already (and `force` was off).
    virtual bool SelecionaComponente(const QString& name, bool force) = 0;
    virtual void showEditor() = 0;
    virtual void closeEditor() = 0;
    // Lists a component as "name: classText".
    virtual void AdicionaComponente(const QString& name, const QString& classText) = 0;
    // Takes out the entry of that name; `prefix` also takes the entries of its fields, named after
    // it (Clientes, ClientesCODIGO), but not a sibling numbered on from it (Label10 for Label1).
    virtual void RemoveComponente(const QString& name, bool prefix) = 0;
    // The name of the chosen entry; empty when none is chosen (the report form counts as chosen).
    virtual QString chosenComponentName() const = 0;
    // The screen x where the editor's window ends; the message list opens beside it.
    virtual int rightEdge() const { return 0; }
    // Chooses the component and edits its string-list property `path` through the editor's
    // property grid. False when the editor has no such row (nothing was shown then).
    virtual bool editStringsProperty(const QString& componentName, const QString& path)
    {
        Q_UNUSED(componentName);
        Q_UNUSED(path);
        return false;
    }
};

// The component list the hub keeps while no property editor window is attached, so the designer's
// commands still know which component was chosen last.
class ComponentList : public PropertyEditorPort
{
public:
    void AtualizaComponentes() override;
    bool SelecionaComponente(const QString& name, bool force) override;
    void showEditor() override {}
    void closeEditor() override {}
    void AdicionaComponente(const QString& name, const QString& classText) override;
    void RemoveComponente(const QString& name, bool prefix) override;
    QString chosenComponentName() const override { return m_chosen; }
    const QStringList& entries() const { return m_entries; }
    // The component whose entries are rebuilt by AtualizaComponentes.
    void setRoot(TComponent* root) { m_root = root; }

private:
    QStringList m_entries;
    QString m_chosen;
    QPointer<TComponent> m_root;
};

// What the main window asks of the report-file browser (it implements this when it is built).
class ReportBrowserPort
{
public:
    virtual ~ReportBrowserPort() = default;
    // Closes the browser (a start with eight arguments).
    virtual void closeBrowser() = 0;
    // The folder selected in the browser, proposed by a first save.
    virtual QString browserFolder() const = 0;
    // Opens a report file for design as the browser's own command does.
    virtual void openForEditing(const QString& path) = 0;
};

// The report repository (the database table of reports) as the main window opens from and saves
// to it; the repository window implements this while it exists.
class ReportRepositoryPort
{
public:
    virtual ~ReportRepositoryPort() = default;
    // The report of the current row.
    virtual QByteArray currentSource() const = 0;
    // Stores a report into the current row at once; throws when the row refuses it.
    virtual void storeSource(const QByteArray& source) = 0;
};

// What the report's windows need of the main window that holds the open report: the report form
// as it closes, the report-file browser as it opens, runs and schedules reports, and the editors
// for their dialogs. The main window implements it; no other window includes its class.
class ReportHost
{
public:
    virtual ~ReportHost() = default;
    virtual QString mainCaption() const = 0;
    virtual void setMainCaption(const QString& caption) = 0;
    // Saves a modified report the user chose to keep as it closes. False when the save went to
    // the repository, which ends the close there (the report stays open); throws when the save
    // was cancelled or failed (the row refused the report, the file could not be written).
    virtual bool saveReportOnClose(TFormForma& form) = 0;
    // A report opened only to run has closed: the main window forgets its file and name.
    virtual void runOnlyReportClosed() = 0;
    // A report opened for design has closed or ended its run; it counts as open for design.
    virtual void designReportClosed() = 0;
    // A report form closed outside a run; a program started with more than six arguments (to
    // work on that one report) ends.
    virtual void commandLineReportClosed() = 0;

    // The window the editors' dialogs open over.
    virtual QWidget* dialogOwner() const = 0;
    // Reads a report file into the open report form; false (and a message) when it cannot, with
    // what the form held kept as it was.
    virtual bool openReportFile(const QString& path) = 0;
    // The message that a report is open and must be closed first.
    virtual QString closeReportFirstText() const = 0;
    // The logged-on user's own report folder ("caminhopadrao" of the users file), trimmed; empty
    // when the users file is not open or names none.
    virtual QString userReportFolder() const = 0;
    // Reads the users file again, when it is open.
    virtual void reloadUsers() = 0;
    // The values the user gave for the parameters, as a run and a scheduling read them.
    virtual TClientDataSet& parameterValues() = 0;
};

// The one place where the designer's parts meet: the open report form, the design surface that
// edits it, the property editor that shows its components, the designer's commands as QActions,
// and the outside services the shell's windows use. The report form emits commands and reads the
// design state through the hub; the main window attaches the surface, the property editor and
// itself as the report's host. Parts that are not attached are skipped, so a report form works in
// a test without any of them.
class DesignerHub : public QObject
{
    Q_OBJECT

public:
    explicit DesignerHub(QObject* parent = nullptr);
    ~DesignerHub() override;

    // --- Attach points -------------------------------------------------------------------------
    void setSurface(TRTDesigner* surface);
    TRTDesigner* surface() const;
    // The component palette and the design commands `window` made on the surface; both are
    // dropped when the window is freed.
    void setDesignRoom(QObject* window, ComponentPalette* palette, DesignCommands* commands);
    ComponentPalette* palette() const { return m_roomWindow ? m_palette : nullptr; }
    DesignCommands* designCommands() const { return m_roomWindow ? m_designCommands : nullptr; }
    // `window` is the QObject behind `port`; the port is dropped when the window is freed.
    void setPropertyEditor(QObject* window, PropertyEditorPort* port);
    PropertyEditorPort* propertyEditor() const { return m_editorWindow ? m_editor : nullptr; }
    // The attached property editor, else the hub's own component list: every call of the
    // designer on the list of components goes through here.
    PropertyEditorPort* componentList() { return propertyEditor() ? propertyEditor() : &m_list; }
    ComponentList& ownComponentList() { return m_list; }
    void setReportHost(QObject* window, ReportHost* host);
    ReportHost* reportHost() const { return m_hostWindow ? m_host : nullptr; }
    // The report-file browser; null while none exists (reports kept in the database).
    void setReportBrowser(QObject* window, ReportBrowserPort* browser);
    ReportBrowserPort* reportBrowser() const { return m_browserWindow ? m_browser : nullptr; }
    // The report repository; null while its window does not exist.
    void setReportRepository(QObject* window, ReportRepositoryPort* repository);
    ReportRepositoryPort* reportRepository() const { return m_repositoryWindow ? m_repository : nullptr; }
    // The outside services the shell's windows use; a test gives its own and puts the old back.
    ShellServices& services() { return m_services; }
    // The session of the open report (its form, file, flags and run state), owned by the main
    // window (`window`); null while none is attached. Windows reach it through reportSession(),
    // which stands in a session of its own while none is.
    void setSession(QObject* window, ReportSession* session);
    ReportSession* session() const { return m_sessionObject ? m_session : nullptr; }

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
    void showPropertyEditor();
    void closePropertyEditor();

    // --- Changes to the report -----------------------------------------------------------------
    // Every change the designer makes to the open report goes through here as an edit: the
    // report's edit channel carries it out and records it, so the report counts as modified and
    // closing it offers to save it; an edit that places, pastes, removes or restores components
    // rebuilds the component list. Without an open report the edit is carried out and not
    // recorded. True when it changed the report.
    bool edit(std::unique_ptr<ReportEdit> edit);
    bool edit(ReportEdit::Kind kind, const std::function<bool()>& change);
    // The open report's content was replaced, not edited: the component list is rebuilt.
    void reportChanged(ReportChange change);

    // --- Commands ------------------------------------------------------------------------------
    // The action of a command: menus, keys and the report form all trigger it; whoever carries
    // the command out connects to its triggered signal.
    QAction* action(DesignerCommand command) const;
    // Triggers the command's action when it is enabled.
    void request(DesignerCommand command);

Q_SIGNALS:
    // The report's components were replaced or rebuilt (a report opened for design, read again).
    void componentsChanged();

private:
    // Rebuilds the component list (edit and reportChanged are the ways in).
    void refreshPropertyEditor();

    QPointer<TRTDesigner> m_surface;
    QPointer<QObject> m_editorWindow;
    PropertyEditorPort* m_editor = nullptr;
    QPointer<QObject> m_hostWindow;
    ReportHost* m_host = nullptr;
    QPointer<QObject> m_browserWindow;
    ReportBrowserPort* m_browser = nullptr;
    QPointer<QObject> m_repositoryWindow;
    ReportRepositoryPort* m_repository = nullptr;
    ShellServices m_services;
    QPointer<QObject> m_sessionObject;
    ReportSession* m_session = nullptr;
    QPointer<QObject> m_roomWindow;
    ComponentPalette* m_palette = nullptr;
    DesignCommands* m_designCommands = nullptr;
    std::array<QAction*, 9> m_actions{};
    ComponentList m_list;
};

// The designer's hub, created on first use and owned by the application object, so it goes with
// the program's other objects at shutdown.
DesignerHub* designerHub();
