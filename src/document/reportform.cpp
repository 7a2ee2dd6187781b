/*
 * Builds a report form's starting design, keeps the bounds a save writes, and opens and closes its
 * datasets for a run. AbreDados records the datasets' filters before it opens anything.
 * FechaDados, which the close handler calls, closes the datasets and puts those filters back. So
 * after a successful AbreDados the filters stay recorded until the form closes.
 */
#include "document/reportform.h"

#include "data/datasethelpers.h"
#include "platform/db/storedstates.h"
#include "platform/report/rlband.h"
#include "platform/report/rlreport.h"

TReportForm::TReportForm(TComponent* AOwner) : TForm(AOwner) {}

TReportForm::~TReportForm() = default;

void TReportForm::ApplyDesign()
{
    setStateFlag(Loading, true);
    SetName(QStringLiteral("FormForma"));
    SetCaption(QStringLiteral("Forma"));
    SetColor(Colors::clSilver);
    Font()->SetName(QStringLiteral("MS Sans Serif"));
    Font()->SetHeight(-11);
    SetKeyPreview(true);
    SetAutoScroll(true);
    SetPosition(poDefault);
    SetScaled(false);
    SetBounds(0, 0, 1032, 676);
    // The stored bounds match the design's own, so a save writes 1032 by 676 even after the form
    // is maximized below.
    m_storedBounds = QRect(0, 0, 1032, 676);

    auto* report = new TRLReport(this);
    report->SetName(QStringLiteral("RLReport1"));
    report->SetParent(this);
    report->SetBounds(112, 32, 794, 1123);
    report->Font()->SetName(QStringLiteral("Arial"));
    report->Font()->SetHeight(-13);
    report->Font()->SetColor(Colors::clBlack);
    struct BandDesign {
        const char* name;
        int top;
        int height;
        RL::TRLBandType type;
    };
    // The bands stack without gaps: the header ends at 38 + 51 = 89, where the detail starts, and
    // the detail ends at 89 + 24 = 113, where the footer starts.
    const BandDesign bands[] = {
        {"RLBand1", 38, 51, RL::btHeader}, {"RLBand2", 89, 24, RL::btDetail}, {"RLBand3", 113, 24, RL::btFooter}};
    for (const BandDesign& b : bands) {
        auto* band = new TRLBand(this);
        band->SetName(QString::fromLatin1(b.name));
        band->SetParent(report);
        band->SetBounds(38, b.top, 718, b.height);
        band->SetBandType(b.type);
    }

    SetOnClose(TMethod{this, QStringLiteral("FormClose")});
    SetOnShow(TMethod{this, QStringLiteral("FormShow")});
    BindDesignEvents();
    setStateFlag(Loading, false);
    SetFormStyle(fsMDIChild);
    SetWindowState(wsMaximized);
    SetVisible(true);
}

void TReportForm::Loaded()
{
    // The bounds the stream just gave become the stored ones, taken before the base class's Loaded
    // runs.
    m_storedBounds = QRect(Left(), Top(), Width(), Height());
    TForm::Loaded();
}

void TReportForm::BindDesignEvents()
{
    SetOnCreate(TMethod{this, QStringLiteral("FormCreate")});
    SetOnKeyDown(TMethod{this, QStringLiteral("FormKeyDown")});
    SetOnResize(TMethod{this, QStringLiteral("FormResize")});
}

bool TReportForm::AbreDados()
{
    // What the stored report asked to be open opens first, as if the reading had opened it: the
    // reading itself opens nothing, so that opening a report for design runs none of its SQL.
    applyStoredStates(this);
    GuardaFiltros(this);
    try {
        if (ExecutaQueriesMarcadas(this, QString()) && AbreArquivos(this, QString()))
            return true;
    } catch (...) {
        RestauraFiltros(this);
        throw;
    }
    RestauraFiltros(this);
    return false;
}

void TReportForm::FechaDados()
{
    FechaArquivos(this);
    RestauraFiltros(this);
}

void TReportForm::FormCreate(QObject*)
{
    // A freshly created form counts as unchanged until the user edits it.
    m_edits.markSaved();
}

void TReportForm::FormShow(QObject*)
{
    SituacaoExecucao = RunSituation::Shown;
}

void TReportForm::FormResize(QObject*) {}

void TReportForm::FormKeyDown(QObject*, quint16&, TShiftState) {}

void TReportForm::FormClose(QObject*, TCloseAction&)
{
    FechaDados();
}
