#pragma once

#include "document/editchannel.h"
#include "platform/controls/form.h"

#include <QRect>

// How a report form was opened: for design ("Editar" where the old texts spoke of it), or only to
// be run ("Exe": the browser's run and scheduling, the agent). A form just created is neither
// until its opener says.
enum class ReportPurpose {
    None,
    Design,
    RunOnly,
};

// Where a report form stands for its close event.
enum class RunSituation {
    Shown,   // new or shown, and neither run nor closed since: its close ends a command-line program
    Running, // a run began since: the close ends that run (no save question; a design stays open)
    Closed,  // closed at least once
};

// The root component of a report: the live form that holds a report component with its bands and
// whatever controls, datasets, charts and scripts the user placed on it. Its content is what a
// report file stores; the stream names its class "TFormForma", which is the designer's window
// built on this class. A program without windows (the report agent) reads and runs a report on
// this class alone.
//
// A new instance is bare; ApplyDesign gives it the design every new report starts from (the
// report component RLReport1 with a header, a detail and a footer band). Streams compare
// against a bare instance, so the design's values are stored like the user's.
//
// The five handlers every report names ("FormShow" and "FormClose" in its stream, the others bound
// by ApplyDesign) are here, so any root reads every report; the window's own behaviour overrides
// them.
class TReportForm : public TForm
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TReportForm(TComponent* AOwner = nullptr);
    ~TReportForm() override;

    void ApplyDesign();
    // Binds OnCreate, OnKeyDown and OnResize to this form's handlers. A stored report never names
    // them (the document's writer leaves them out).
    void BindDesignEvents();

    // How the form was opened.
    ReportPurpose Modo = ReportPurpose::None;
    // Shown when the form is shown; Running from the start of a run; Closed after every close.
    RunSituation SituacaoExecucao = RunSituation::Shown;
    // The report changed since it was created, loaded or written: read from its edit channel.
    bool Modificado() const { return m_edits.modified(); }
    // Every change the designer makes to the report goes through here.
    EditChannel& edits() { return m_edits; }
    // The user cancelled the parameter values dialog of a run of this form; its close keeps a
    // design open.
    bool ParametrosCancelados = false;

    // Opens what the stored report asked to be open (applyStoredStates), records the datasets'
    // filters, runs the marked queries and opens every dataset; false (with the filters put
    // back) when either step fails. An error on the way puts the filters back and propagates.
    bool AbreDados();
    // Closes the datasets and puts the recorded filters back.
    void FechaDados();

    // The bounds the report stores: those of its design or of the stream it was read from. The
    // form is shown maximized inside the main window, so its geometry there says nothing about
    // the report and must not change what a save writes.
    QRect storedBounds() const { return m_storedBounds; }
    void setStoredBounds(const QRect& bounds) { m_storedBounds = bounds; }

    // The handlers every stored report names. Here: a new form counts as unchanged, a shown one
    // as not run, and a close closes the datasets.
    Q_INVOKABLE virtual void FormCreate(QObject* Sender);
    Q_INVOKABLE virtual void FormShow(QObject* Sender);
    Q_INVOKABLE virtual void FormResize(QObject* Sender);
    Q_INVOKABLE virtual void FormKeyDown(QObject* Sender, quint16& Key, TShiftState Shift);
    Q_INVOKABLE virtual void FormClose(QObject* Sender, TCloseAction& Action);

protected:
    void Loaded() override;

private:
    QRect m_storedBounds;
    EditChannel m_edits;
};
