#include "designer/formforma.h"

#include "components/boxpergunta.h"
#include "data/datasethelpers.h"
#include "designer/formprojeto.h"
#include "designer/product.h"
#include "designer/reportfile.h"
#include "platform/base/language.h"
#include "platform/controls/application.h"
#include "platform/controls/buttons.h"
#include "platform/controls/menus.h"
#include "platform/controls/showexception.h"
#include "platform/report/rlband.h"
#include "platform/report/rlreport.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionTitleBar>

QPointer<TFormForma> FormForma;

namespace {
// Virtual-key codes the key handler looks for.
constexpr quint16 kKeyC = 'C';
constexpr quint16 kKeyV = 'V';
constexpr quint16 kKeyDelete = 0x2E;
}

TFormForma::TFormForma(TComponent* AOwner) : TForm(AOwner) {}

TFormForma::~TFormForma() = default;

TFormForma* TFormForma::Create(TComponent* owner)
{
    auto* form = new TFormForma(owner);
    form->ApplyDesign();
    form->DoCreate();
    return form;
}

void TFormForma::ApplyDesign()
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
    const BandDesign bands[] = {{"RLBand1", 38, 51, RL::btHeader},
                                {"RLBand2", 89, 24, RL::btDetail},
                                {"RLBand3", 113, 24, RL::btFooter}};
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

void TFormForma::BindDesignEvents()
{
    SetOnCreate(TMethod{this, QStringLiteral("FormCreate")});
    SetOnKeyDown(TMethod{this, QStringLiteral("FormKeyDown")});
    SetOnResize(TMethod{this, QStringLiteral("FormResize")});
}

bool TFormForma::AbreDados()
{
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

void TFormForma::FechaDados()
{
    FechaArquivos(this);
    RestauraFiltros(this);
}

void TFormForma::FormCreate(QObject*)
{
    TituloAnterior = FormProjeto ? FormProjeto->Caption() : QString();
    Modificado = false;
    ArrastandoTitulo = false;
}

void TFormForma::FormShow(QObject*)
{
    SituacaoExecucao.clear();
    MsgSalvarAlteracoes = interfaceLanguage() == kLanguageEnglish
        ? QStringLiteral("To save, Form was modified!\r\nSafe it Now?")
        : QStringLiteral("Salvar Forma foi Alterada!\r\nDeseja Salva-la Agora?");
}

void TFormForma::FormResize(QObject*)
{
    if (!FormProjeto || !FormProjeto->designEditMode())
        return;
    FormProjeto->selectInPropertyEditor(Name());
    SetWindowState(wsMaximized);
}

void TFormForma::FormKeyDown(QObject*, quint16& Key, TShiftState Shift)
{
    if (!FormProjeto || !FormProjeto->designEditMode())
        return;
    // Copy, paste and remove are the commands of the main window's popup menu; Delete removes
    // with or without modifiers.
    TMenuItem* item = nullptr;
    if (Shift.testFlag(Input::ssCtrl) && Key == kKeyC)
        item = FormProjeto->MCopiarComponentes;
    else if (Shift.testFlag(Input::ssCtrl) && Key == kKeyV)
        item = FormProjeto->MColarComponentes;
    else if (Key == kKeyDelete)
        item = FormProjeto->MRemoverComponentes;
    if (item)
        item->Click();
}

void TFormForma::MensagemNCHitTest(int hitTest)
{
    if (hitTest == kHitCaption) {
        if (!ArrastandoTitulo) {
            EsquerdaAnterior = Left();
            TopoAnterior = Top();
        }
        ArrastandoTitulo = true;
        return;
    }
    if (!ArrastandoTitulo)
        return;
    if (FormProjeto && FormProjeto->designEditMode() && (Left() != EsquerdaAnterior || Top() != TopoAnterior)) {
        FormProjeto->clearDesignSelection();
        FormProjeto->selectInPropertyEditor(Name());
    }
    ArrastandoTitulo = false;
}

void TFormForma::DoShow()
{
    // The MDI frame exists only once the form is shown inside the main window.
    if (QMdiSubWindow* sub = mdiSubWindow())
        sub->installEventFilter(this);
    TForm::DoShow();
}

bool TFormForma::eventFilter(QObject* watched, QEvent* event)
{
    QMdiSubWindow* sub = mdiSubWindow();
    if (sub && watched == sub) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(event);
            QStyleOptionTitleBar option;
            option.initFrom(sub);
            const int titleHeight = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, sub);
            const bool onCaption = me->position().y() < titleHeight && me->buttons().testFlag(Qt::LeftButton);
            MensagemNCHitTest(onCaption ? kHitCaption : 1);
            break;
        }
        default: break;
        }
    }
    return TForm::eventFilter(watched, event);
}

void TFormForma::FormClose(QObject*, TCloseAction& Action)
{
    const QString situacao = SituacaoExecucao;
    FechaDados();
    if (Modificado && SituacaoExecucao != QLatin1String("False")
        && MsgPergunta(QStringLiteral("?"), MsgSalvarAlteracoes, true) == TBoxPergunta::kYes) {
        SetFormStyle(fsNormal);
        if (FormProjeto && FormProjeto->repositoryMode()) {
            FormProjeto->BFormaSalva->Click();
            return;
        }
        try {
            if (FormProjeto && FormProjeto->ArquivoRelatorio.isEmpty())
                FormProjeto->FormaSalva(true);
            if (FormProjeto)
                GravaRelatorioArquivo(*this, FormProjeto->ArquivoRelatorio, QStringLiteral(".BAK"),
                                      ReportWriter::SaveOnClose);
        } catch (...) {
            // A cancelled save dialog ends the close silently; a failed write is shown. Either
            // way the report stays open, still marked modified, so the next close asks again.
            HandleException(std::current_exception());
            SetVisible(true);
            Action = caNone;
            return;
        }
    }
    if (ParametrosCancelados == QLatin1String("S") && Modo == QLatin1String("Editar")) {
        SituacaoExecucao = QStringLiteral("False");
        ParametrosCancelados = QStringLiteral("N");
    }
    const auto leaveDesign = [] {
        if (!FormProjeto)
            return;
        FormProjeto->clearDesignSelection();
        Application()->ProcessMessages();
        FormProjeto->setDesignEditMode(false);
        Application()->ProcessMessages();
        FormProjeto->setDesignBaseControl(nullptr);
        Application()->ProcessMessages();
    };
    if (Modo == QLatin1String("Exe")) {
        SetWindowState(wsMaximized);
        leaveDesign();
        if (FormProjeto) {
            FormProjeto->RelatorioAberto.clear();
            FormProjeto->SetCaption(Product::idleCaption());
            FormProjeto->ArquivoRelatorio.clear();
            FormProjeto->NomeRelatorio.clear();
        }
        Action = caFree;
        FormForma = nullptr;
    } else if (Modo == QLatin1String("Editar")) {
        SetWindowState(wsMaximized);
        if (FormProjeto)
            FormProjeto->SetCaption(TituloAnterior);
        SetFormStyle(fsMDIChild);
        if (SituacaoExecucao != QLatin1String("False")) {
            if (FormProjeto) {
                FormProjeto->SetCaption(Product::idleCaption());
                FormProjeto->closePropertyEditor();
            }
            leaveDesign();
            Action = caFree;
            FormForma = nullptr;
        }
        if (FormProjeto)
            FormProjeto->RelatorioAberto = QStringLiteral("S");
    }
    if (TFormProjeto::commandArguments().size() > 6 && situacao.trimmed().isEmpty() && FormProjeto)
        FormProjeto->endProgramAfterCommandLineReport();
    SituacaoExecucao = QStringLiteral("True");
}
