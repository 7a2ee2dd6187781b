#include "designer/formforma.h"

#include "components/boxpergunta.h"
#include "designer/designerhub.h"
#include "designer/product.h"
#include "platform/controls/showexception.h"
#include "platform/translations/languagemanager.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionTitleBar>

namespace {
// Virtual-key codes the key handler looks for.
constexpr quint16 kKeyC = 'C';
constexpr quint16 kKeyV = 'V';
constexpr quint16 kKeyDelete = 0x2E;
}

TFormForma::TFormForma(TComponent* AOwner) : TReportForm(AOwner)
{
    // A report page is taller than most windows: the form scrolls to every part of it.
    enableScrolling();
}

TFormForma::~TFormForma() = default;

TFormForma* TFormForma::Create(TComponent* owner)
{
    auto* form = new TFormForma(owner);
    form->ApplyDesign();
    form->DoCreate();
    return form;
}

void TFormForma::FormCreate(QObject* Sender)
{
    TReportForm::FormCreate(Sender);
    ReportHost* host = designerHub()->reportHost();
    TituloAnterior = host ? host->mainCaption() : QString();
    ArrastandoTitulo = false;
}

void TFormForma::FormShow(QObject* Sender)
{
    TReportForm::FormShow(Sender);
    // The report form has no translation of its own (its texts are the report's): the question is
    // in a section of its own name.
    MsgSalvarAlteracoes =
        languageText("FormForma", "MsgSalvarAlteracoes", "Salvar Forma foi Alterada!\r\nDeseja Salva-la Agora?");
}

void TFormForma::FormResize(QObject*)
{
    DesignerHub* hub = designerHub();
    if (!hub->editMode())
        return;
    hub->selectInPropertyEditor(Name());
    SetWindowState(wsMaximized);
}

void TFormForma::FormKeyDown(QObject*, quint16& Key, TShiftState Shift)
{
    DesignerHub* hub = designerHub();
    if (!hub->editMode())
        return;
    // Delete removes with or without modifiers.
    if (Shift.testFlag(Input::ssCtrl) && Key == kKeyC)
        hub->request(DesignerCommand::Copy);
    else if (Shift.testFlag(Input::ssCtrl) && Key == kKeyV)
        hub->request(DesignerCommand::Paste);
    else if (Key == kKeyDelete)
        hub->request(DesignerCommand::Remove);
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
    DesignerHub* hub = designerHub();
    if (hub->editMode() && (Left() != EsquerdaAnterior || Top() != TopoAnterior)) {
        hub->clearSelection();
        hub->selectInPropertyEditor(Name());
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
        default:
            break;
        }
    }
    return TForm::eventFilter(watched, event);
}

void TFormForma::stayOpenInMainWindow(TCloseAction& action)
{
    // The save took the form out of the main window (a normal window while written): a report
    // that stays open goes back inside it, never left as a window of its own over the menus.
    SetFormStyle(fsMDIChild);
    SetWindowState(wsMaximized);
    SetVisible(true);
    action = caNone;
}

void TFormForma::FormClose(QObject*, TCloseAction& Action)
{
    DesignerHub* hub = designerHub();
    ReportHost* host = hub->reportHost();
    const RunSituation situacao = SituacaoExecucao;
    m_closeSaveRefused = false;
    FechaDados();
    if (Modificado() && SituacaoExecucao != RunSituation::Running
        && MsgPergunta(QStringLiteral("?"), MsgSalvarAlteracoes, true) == TBoxPergunta::kYes) {
        SetFormStyle(fsNormal);
        try {
            if (host && !host->saveReportOnClose(*this)) {
                // Saved into the repository: the close ends there and the report stays open,
                // inside the main window as before.
                stayOpenInMainWindow(Action);
                return;
            }
        } catch (...) {
            // A cancelled save dialog ends the close silently; a failed write or a refused
            // repository save is shown. Either way the report stays open, still marked
            // modified, so the next close asks again.
            stayOpenInMainWindow(Action);
            m_closeSaveRefused = true;
            HandleException(std::current_exception());
            return;
        }
    }
    if (ParametrosCancelados && Modo == ReportPurpose::Design) {
        SituacaoExecucao = RunSituation::Running;
        ParametrosCancelados = false;
    }
    if (Modo == ReportPurpose::RunOnly) {
        SetWindowState(wsMaximized);
        hub->endDesign();
        if (host) {
            host->setMainCaption(Product::idleCaption());
            host->runOnlyReportClosed();
        }
        Action = caFree;
        setFormForma(nullptr);
    } else if (Modo == ReportPurpose::Design) {
        SetWindowState(wsMaximized);
        if (host)
            host->setMainCaption(TituloAnterior);
        SetFormStyle(fsMDIChild);
        if (SituacaoExecucao != RunSituation::Running) {
            if (host)
                host->setMainCaption(Product::idleCaption());
            hub->closePropertyEditor();
            hub->endDesign();
            Action = caFree;
            setFormForma(nullptr);
        }
        if (host)
            host->designReportClosed();
    }
    if (situacao == RunSituation::Shown && host)
        host->commandLineReportClosed();
    SituacaoExecucao = RunSituation::Closed;
}
