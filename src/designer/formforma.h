#pragma once

#include "platform/controls/form.h"

#include <QPointer>
#include <QRect>
#include <QString>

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

// The report form: one live form, shown as an MDI child of the main window, that holds a report
// component with its bands and whatever controls, datasets, charts and scripts the user placed on
// it. Its content is what a report file stores. Exactly one exists at a time (FormForma).
//
// A new instance is bare; ApplyDesign gives it the design every new report starts from (the
// report component RLReport1 with a header, a detail and a footer band). Streams compare
// against a bare instance, so the design's values are stored like the user's.
class TFormForma : public TForm
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormForma(TComponent* AOwner = nullptr);
    ~TFormForma() override;

    // Creates a report form owned by `owner` with the design applied and OnCreate run.
    static TFormForma* Create(TComponent* owner);
    void ApplyDesign();
    // Binds OnCreate, OnKeyDown and OnResize to this form's handlers (cleared while the form is
    // written, so that a stored report never names them).
    void BindDesignEvents();

    // How the form was opened.
    ReportPurpose Modo = ReportPurpose::None;
    // Shown when the form is shown; Running from the start of a run; Closed after every close.
    RunSituation SituacaoExecucao = RunSituation::Shown;
    // The main window's caption when the form was created.
    QString TituloAnterior;
    // The report changed since it was created, loaded or written.
    bool Modificado = false;
    // Set by a close whose save was cancelled or failed: the report stayed open.
    bool closeSaveRefused() const { return m_closeSaveRefused; }
    // The save question asked when a modified report closes.
    QString MsgSalvarAlteracoes;
    // The user cancelled the parameter values dialog of a run of this form; its close keeps a
    // design open.
    bool ParametrosCancelados = false;
    // A drag of the form's caption bar is under way, and where the form was when it began.
    bool ArrastandoTitulo = false;
    qint32 EsquerdaAnterior = 0;
    qint32 TopoAnterior = 0;

    // Opens what the stored report asked to be open (applyStoredStates), records the datasets'
    // filters, runs the marked queries and opens every dataset; false (with the filters put
    // back) when either step fails. An error on the way puts the filters back and propagates.
    bool AbreDados();
    // Closes the datasets and puts the recorded filters back.
    void FechaDados();

    // Gives the form the bounds the report stores: those of its design or of the stream it was
    // read from (the writers do, once the form is a normal window). The form is always shown
    // maximized inside the main window, so its geometry there says nothing about the report and
    // must not change what a save writes.
    void applyStoredBounds()
    {
        SetBounds(m_storedBounds.x(), m_storedBounds.y(), m_storedBounds.width(), m_storedBounds.height());
    }

    // The non-client hit-test result of the caption bar.
    static constexpr int kHitCaption = 2;
    // Told the hit-test result of each mouse event on the form's frame; clears the design
    // selection when a drag by the caption really moved the form.
    void MensagemNCHitTest(int hitTest);

    // Event handlers; "FormShow" and "FormClose" are named in every stored report.
    Q_INVOKABLE void FormCreate(QObject* Sender);
    Q_INVOKABLE void FormShow(QObject* Sender);
    Q_INVOKABLE void FormResize(QObject* Sender);
    Q_INVOKABLE void FormKeyDown(QObject* Sender, quint16& Key, TShiftState Shift);
    Q_INVOKABLE void FormClose(QObject* Sender, TCloseAction& Action);

protected:
    void Loaded() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void DoShow() override;

private:
    // Ends a close that keeps the report open: back inside the main window, maximized.
    void stayOpenInMainWindow(TCloseAction& action);

    bool m_closeSaveRefused = false;
    QRect m_storedBounds;
};

// The report form that is open, or null when none is: the form of the open report's session
// (reportSession()), for the few callers that have no session at hand, the form itself among
// them. setFormForma hands a form to that session, as an opener does.
TFormForma* FormForma();
void setFormForma(TFormForma* form);
