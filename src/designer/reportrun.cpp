// The main window's run and stop of a report, and the parameter list command. One class with
// formprojeto.cpp, split to keep each file short.
#include "designer/formprojeto.h"

#include "components/boxinformacao.h"
#include "data/parametros.h"
#include "data/formparametros.h"
#include "data/parametrosaceita.h"
#include "designer/designerhub.h"
#include "designer/editorseams.h"
#include "designer/formforma.h"
#include "designer/palette.h"
#include "document/runsteps.h"
#include "document/reportparameters.h"
#include "designer/product.h"
#include "document/programfiles.h"
#include "platform/base/abort.h"
#include "platform/base/errors.h"
#include "platform/base/stringlist.h"
#include "platform/controls/application.h"
#include "platform/controls/buttons.h"
#include "platform/controls/listbox.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/showexception.h"
#include "platform/db/clientdataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/zquery.h"
#include "platform/db/zreadonlyquery.h"
#include "platform/report/rlreport.h"
#include "platform/surface/rtdesigner.h"

#include <QAction>
#include <QFileInfo>
#include <QScopeGuard>

namespace {
QList<TListBox*> parameterLists(TComponent* form)
{
    QList<TListBox*> lists;
    for (TListBox* list : RunSteps::componentsOf<TListBox>(form)) {
        if (list->Name() == kListaParametros)
            lists << list;
    }
    return lists;
}

void showReportParts(TComponent* form, bool visible)
{
    for (TListBox* list : parameterLists(form))
        list->SetVisible(visible);
    for (TRLReport* report : RunSteps::componentsOf<TRLReport>(form))
        report->SetVisible(visible);
}

}

TComponent* PrimeiroRelatorio(TComponent* form)
{
    const QList<TRLReport*> reports = form ? RunSteps::componentsOf<TRLReport>(form) : QList<TRLReport*>();
    return reports.isEmpty() ? nullptr : reports.first();
}

QString TFormProjeto::preparedReportFile()
{
    return PastaTrabalho() + QStringLiteral("tessary.rpf");
}

void TFormProjeto::showWorkingForm(TReportForm& form)
{
    // A window inside the main window cannot be modal: the form leaves it while it works and
    // comes back afterwards, without its show and close events, which belong to the start
    // of a design and to the stop (showing would forget that a run is under way).
    const TMethod onShow = form.OnShow();
    const TMethod onClose = form.OnClose();
    const TForm::TFormStyle style = form.FormStyle();
    form.SetOnShow(TMethod{});
    form.SetOnClose(TMethod{});
    form.Hide();
    form.SetFormStyle(TForm::fsNormal);
    struct Restore {
        TReportForm& form;
        TMethod onShow, onClose;
        TForm::TFormStyle style;
        ~Restore()
        {
            form.SetFormStyle(style);
            form.Show();
            form.SetOnShow(onShow);
            form.SetOnClose(onClose);
        }
    } restore{form, onShow, onClose, style};
    form.ShowModal();
}

void TFormProjeto::showPages(TRLReport& report)
{
    if (m_session->printsNextRun()) {
        report.Print();
        return;
    }
    report.PreviewModal();
    report.SaveToFile(preparedReportFile());
}

TDataSource* TFormProjeto::askValues(TReportForm& form, TClientDataSet& definitions, const QStringList& names)
{
    // The values come back in memory; a report that names no parameter binds its master query to
    // no value.
    dados->Close();
    if (!AceitaParametros(definitions, form.Caption(), names, *dados))
        return nullptr;
    return DsDados;
}

void TFormProjeto::createRunData()
{
    m_session = new ReportSession(this);
    // Other windows start a new report, run it, stop the run or open the repository's report
    // through the hub, never through the buttons.
    DesignerHub* hub = designerHub();
    connect(hub->action(DesignerCommand::NewReport), &QAction::triggered, this,
            [this] { RelatrioSimples2Click(this); });
    connect(hub->action(DesignerCommand::StopRun), &QAction::triggered, this, [this] { BFormaParaClick(this); });
    connect(hub->action(DesignerCommand::Run), &QAction::triggered, this, [this] { BFormaExecutaClick(this); });
    connect(hub->action(DesignerCommand::OpenFromRepository), &QAction::triggered, this, [this] { AbreDoBanco(); });
    connect(&m_session->run(), &RunController::modeChanged, this, [this](RunMode mode) { showRunState(mode); });
    connect(&m_session->run(), &RunController::designRestored, this, [this] { showDesignAfterRun(); });
    dados = new TClientDataSet(this);
    dados->SetName(QStringLiteral("dados"));
    DsDados = new TDataSource(this);
    DsDados->SetName(QStringLiteral("DsDados"));
    DsDados->SetDataSet(dados);
}

void TFormProjeto::showRunState(RunMode mode)
{
    const bool runningNow = mode == RunMode::Run;
    BFormaExecuta->SetEnabled(!runningNow);
    BFormaPara->SetEnabled(runningNow);
    TelaComponentes->SetEnabled(!runningNow);
}

void TFormProjeto::endRun(bool keepDesign)
{
    // A design read back follows through designRestored; what else changed the components
    // (the run's own, freed from a form about to go) is shown here.
    TFormForma* form = m_session->form();
    const auto closeValues = qScopeGuard([this] { dados->Close(); });
    if (m_session->run().finish(keepDesign && form && form->Modo == ReportPurpose::Design))
        showDesignAfterRun();
}

void TFormProjeto::showDesignAfterRun()
{
    DesignerHub* hub = designerHub();
    hub->clearSelection();
    hub->reportChanged(ReportChange::Restored);
}

void TFormProjeto::endRunOnClose(bool keepDesign)
{
    if (!running())
        return;
    if (TFormForma* form = m_session->form()) {
        showReportParts(form, true);
        RunSteps::stopScripts(form);
    }
    m_session->setRunReport(nullptr);
    endRun(keepDesign);
    MostraIcones(true);
    if (keepDesign && m_session->form())
        designerHub()->setEditMode(true);
}

void TFormProjeto::BFormaExecutaClick(QObject*)
{
    runGuarded([this] { executaRelatorio(); });
}

void TFormProjeto::executaRelatorio()
{
    // Until this returns, the run holds the form's components: the end of the run (the stop this
    // makes at its end, or one pressed meanwhile) reads the design back only then.
    const RunController::CommandScope command(m_session->run());
    requireOpenReport();
    TFormForma* form = m_session->form();
    if (form->Modo != ReportPurpose::RunOnly && !m_session->isOpenForDesign())
        return;
    // A second run while one is under way would ask and open everything again; one whose
    // design is still to be read back would start from what the last run left.
    if (running() || m_session->run().restorePending())
        return;

    DesignerHub* hub = designerHub();
    ReportRun run(m_session->run());
    run.start(form);
    if (hub->surface()) {
        for (TRLReport* report : RunSteps::reports(form))
            hub->surface()->SetBaseControl(report->Parent());
    }
    // From here on the run changes the form: start noted the design its end puts back (a run's
    // default title is part of it), with the report's parts still shown.
    showReportParts(form, false);
    hub->closePropertyEditor();
    MostraIcones(false);
    hub->setEditMode(false);
    // From here on the form is running: whichever way the run ends (its stop, a cancelled values
    // dialog, a failure on the way), the close that follows ends a run, so a design stays open
    // and no save question comes in between.
    form->SituacaoExecucao = RunSituation::Running;

    m_session->setRunReport(PrimeiroRelatorio(form));
    // A dataset that did not open or a script that failed was reported, and a working form runs
    // on: the run stays where the stop ends it.
    switch (run.execute(*form, *this)) {
    case ReportRun::Outcome::Cancelled:
        form->ParametrosCancelados = true;
        BFormaParaClick(this);
        return;
    case ReportRun::Outcome::DataFailed:
    case ReportRun::Outcome::ScriptFailed:
    case ReportRun::Outcome::Working:
        return;
    case ReportRun::Outcome::Done:
        break;
    }
    if (!m_session->form())
        return;
    m_session->setPrintsNextRun(false);
    BFormaParaClick(this);
}

void TFormProjeto::BFormaParaClick(QObject*)
{
    runGuarded([this] {
        requireOpenReport();
        TFormForma* form = m_session->form();
        showReportParts(form, true);
        const ReportPurpose modo = form->Modo;
        form->FechaDados();
        RunSteps::stopScripts(form);
        m_session->setRunReport(nullptr);
        endRun(true);
        MostraIcones(true);
        form->Show();
        designerHub()->setEditMode(true);
        if (modo != ReportPurpose::RunOnly)
            SetCaption(Product::idleCaption());
        MostraIcones(true);
        form->Close();
    });
}

// --- Editing the parameter definitions of a list box ------------------------------------------

void installParameterEditor(TFormParametros* window)
{
    DesignerEditors::current().parameterEditor =
        [window = QPointer<TFormParametros>(window)](TComponent* component) mutable {
            auto* list = qobject_cast<TListBox*>(component);
            if (!list)
                return;
            ParameterWorkFolder folder;
            if (!folder.isValid())
                throw EInvalidOperation(QStringLiteral("Cannot create a work folder: %1").arg(folder.errorString()));
            const QString definitions = folder.definitions();
            // Lines that are no definitions (a report edited by hand) are reported here, before
            // the window would open on them.
            TClientDataSet readable;
            loadParameterDefinitions(*list, readable);
            writeParameterDefinitions(*list, definitions);
            if (!window)
                window = new TFormParametros(Application());
            window->ArquivoDefinicoes = definitions;
            window->ShowModal();
            window->cds->Close();
            // Changed definitions are part of the report: closing it must offer to save them.
            designerHub()->edit(ReportEdit::Kind::Property, [&] {
                const QString before = list->Items()->Text();
                list->Items()->LoadFromFile(definitions);
                return list->Items()->Text() != before;
            });
        };
}
