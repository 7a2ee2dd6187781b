#pragma once

#include "designer/formforma.h"
#include "document/reportdocument.h"
#include "document/runcontroller.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <utility>

class TComponent;
class TDataSource;

// A field chosen in the property editor's field list with its data source: the next data text or
// data memo placed from the palette is bound to it.
struct PendingField {
    QString field;
    QPointer<TDataSource> source;
};

// The open report as the shell knows it: its document (the form and the file it was read from and
// is saved to), what the user asked of the next run, whether it is being designed or run, the texts the design
// commands hand to the query tools and take back, and the field binding the property editor hands
// to the palette. The main window owns the one session,
// attaches it to the designer hub and shows it (caption, run and stop buttons, palette); other
// windows reach it through reportSession(). Flags are typed here; texts appear only where a file or
// a window needs them.
class ReportSession : public QObject
{
    Q_OBJECT

public:
    explicit ReportSession(QObject* parent = nullptr)
        : QObject(parent), m_document(new ReportDocument(this)), m_run(new RunController(this))
    {
    }

    // --- The report form -------------------------------------------------------------------------
    // The open report's document.
    ReportDocument& document() const { return *m_document; }
    // The report form, or null while no report is open. Guarded: a form freed by its owner reads
    // as null.
    TFormForma* form() const { return qobject_cast<TFormForma*>(m_document->root()); }
    // Whoever creates or opens a report form hands it over here; a form that closes for good
    // hands over null.
    void setForm(TFormForma* form) { m_document->setRoot(form); }
    // The components of class T the report form owns, in component order; none while no report is
    // open. A copy: the caller may add or free components while it goes through them.
    template <class T> QList<T*> components() const
    {
        QList<T*> found;
        if (TFormForma* open = form()) {
            for (TComponent* c : open->components())
                if (auto* t = qobject_cast<T*>(c))
                    found << t;
        }
        return found;
    }
    // The component of that name the report form owns; null when there is none or no report is
    // open.
    TComponent* component(const QString& name) const { return form() ? form()->FindComponent(name) : nullptr; }

    // --- The report's file and the next run ------------------------------------------------------
    // The report's file; empty for a new report that was never saved.
    const QString& file() const { return m_document->file(); }
    void setFile(const QString& path) { m_document->setFile(path); }
    // "NovoRelatorio.qvx" for a new report, the file's path for an opened one, empty when the
    // report-file browser was last shown or a run-only report closed.
    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    // The model the next new report starts from; empty for the report form's own design.
    const QString& model() const { return m_model; }
    void setModel(const QString& path) { m_model = path; }

    // A report was opened for design (and not closed as a run-only report since): the run
    // command runs it.
    bool isOpenForDesign() const { return m_openForDesign; }
    void setOpenForDesign(bool open) { m_openForDesign = open; }
    // The next run prints instead of previewing; every finished run clears it.
    bool printsNextRun() const { return m_printNextRun; }
    void setPrintsNextRun(bool print) { m_printNextRun = print; }

    // --- The run ---------------------------------------------------------------------------------
    // The run state: design or run.
    RunController& run() const { return *m_run; }
    RunMode runMode() const { return m_run->mode(); }
    // The first report component of the report being run, or null outside a run.
    TComponent* runReport() const { return m_runReport; }
    void setRunReport(TComponent* report) { m_runReport = report; }

    // --- What the design commands exchange with the query tools ------------------------------
    // The SQL last handed to the query builder or given back by it: the selected query's SQL
    // when the builder opens on a query, and where a builder opened on no query starts from.
    const QString& builderSql() const { return m_builderSql; }
    void setBuilderSql(const QString& sql) { m_builderSql = sql; }
    // The query's SQL that "Editar Sql" last handed to the strings editor.
    const QString& stringsText() const { return m_stringsText; }
    void setStringsText(const QString& text) { m_stringsText = text; }
    // The last configured search dialog's query without its WHERE markers.
    const QString& searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString& query) { m_searchQuery = query; }

    // --- What the property editor hands to the palette ---------------------------------------
    // The field binding chosen in the property editor's field list, which the palette's next
    // data text or data memo takes: taking it clears it, so it binds one placement.
    const PendingField& pendingField() const { return m_pendingField; }
    void setPendingField(const PendingField& pending) { m_pendingField = pending; }
    PendingField takePendingField() { return std::exchange(m_pendingField, PendingField{}); }

private:
    ReportDocument* m_document;
    QString m_name;
    QString m_model;
    bool m_openForDesign = false;
    bool m_printNextRun = false;
    RunController* m_run;
    QPointer<TComponent> m_runReport;
    QString m_builderSql;
    QString m_stringsText;
    QString m_searchQuery;
    PendingField m_pendingField;
};

// The session of the open report: the one the main window attached to the designer hub, or
// while none is attached (a window or a test working without the main window), a standing
// session of the hub's lifetime, so the report form's windows work the same either way.
ReportSession& reportSession();
