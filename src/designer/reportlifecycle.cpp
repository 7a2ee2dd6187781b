// The main window's report life cycle: new reports from the default or a picked model, opening,
// saving, "Save As" and closing. One class with formprojeto.cpp, split to keep each file short.
#include "designer/formprojeto.h"

#include "components/boxinformacao.h"
#include "data/formdados.h"
#include "designer/formforma.h"
#include "designer/frmmodelosrelatorios.h"
#include "designer/product.h"
#include "document/reportfile.h"
#include "document/programfiles.h"
#include "platform/base/abort.h"
#include "platform/base/errors.h"
#include "platform/base/inifile.h"
#include "platform/base/wholefile.h"
#include "platform/controls/application.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/showexception.h"
#include "platform/db/zconnection.h"
#include "platform/translations/languagemanager.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QString kNewReportName = QStringLiteral("NovoRelatorio.qvx");
const QString kParameterFile = QStringLiteral("tessary.xml");

QString errorText(const std::exception& e)
{
    const auto* modelError = dynamic_cast<const EComponentModelError*>(&e);
    return modelError ? modelError->message() : QString::fromLocal8Bit(e.what());
}
}

void TFormProjeto::removeWorkFile(const QString& name)
{
    QFile::remove(PastaTrabalho() + name);
}

bool TFormProjeto::repositoryMode() const
{
    TIniFile ini(programSettingsFile());
    return ini.ReadString(QStringLiteral("AGENDADOR"), QStringLiteral("REPOSITORIO"), QStringLiteral("NAO"))
           == QLatin1String("SIM");
}

void TFormProjeto::requireOpenReport()
{
    if (m_session->form())
        return;
    MsgInformacao(QStringLiteral("!!!"), MsgNenhumFormulario, true);
    Abort();
}

// --- New reports -----------------------------------------------------------------------------

void TFormProjeto::AbreModelo()
{
    removeWorkFile(kParameterFile);
    if (!DestroiForma())
        return;
    DefineArquivo(QString());
    m_session->setName(kNewReportName);
    const bool created = !m_session->form();
    if (created) {
        m_session->setForm(TFormForma::Create(Application()));
        m_session->form()->SetWindowState(wsMaximized);
    }
    TFormForma* form = m_session->form();
    if (!m_session->model().isEmpty()) {
        const QString model = m_session->model();
        m_session->setModel(QString());
        try {
            m_session->document().read(readReportFile(model));
        } catch (...) {
            // A model that cannot be read leaves no half-read report open.
            if (created)
                delete form;
            throw;
        }
    }
    designerHub()->beginDesign(form);
    form->Modo = ReportPurpose::Design;
    m_session->setModel(QString());
    designerHub()->showPropertyEditor();
    // The property editor shows the report form itself, not whichever component the model's
    // reading listed last (which it would show with an empty grid).
    designerHub()->selectInPropertyEditor(form->Name());
}

void TFormProjeto::RelatrioSimples2Click(QObject*)
{
    // Reached from a button, a menu, the start with seven arguments and the repository: an
    // error ends here.
    runGuarded([this] { newReport(true); });
}

void TFormProjeto::setModelPicker(TFrmModelosRelatorios* window)
{
    m_modelPicker = window;
}

void TFormProjeto::RelatrioAgrupado1Click(QObject*)
{
    runGuarded([this] {
        if (m_modelPicker) {
            m_modelPicker->ArquivoModelo.clear();
            m_modelPicker->ShowModal();
            if (!m_modelPicker->ArquivoModelo.isEmpty())
                m_session->setModel(m_modelPicker->ArquivoModelo);
            m_modelPicker->ArquivoModelo.clear();
        }
        newReport(false);
    });
}

void TFormProjeto::newReport(bool fromDefaultModel)
{
    removeWorkFile(kParameterFile);
    if (m_session->form()) {
        MsgInformacao(QStringLiteral("!!!"), MsgFecheFormulario, true);
        return;
    }
    m_session->setName(kNewReportName);
    removeWorkFile(kParameterFile);
    if (fromDefaultModel) {
        const QString defaultModel = TFrmModelosRelatorios::modelsFolder() + QStringLiteral("/Relatorio Com query.rqz");
        if (QFileInfo::exists(defaultModel))
            m_session->setModel(defaultModel);
    }
    AbreModelo();
    removeWorkFile(kParameterFile);
    m_session->form()->Modo = ReportPurpose::Design;
    m_session->setOpenForDesign(true);
    m_session->setModel(QString());
}

// --- Opening ---------------------------------------------------------------------------------

bool TFormProjeto::FormaAbre2(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        ShowMessage(languageText("FormProjeto", "MsgNaoLocalizado", "Não Foi Possivel Localizar ") + path);
        return false;
    }
    TFormForma* form = m_session->form();
    // The controls of the report that is replaced leave the selection before they go.
    designerHub()->clearSelection();
    try {
        m_session->document().readFile(path);
    } catch (const std::exception& e) {
        // The report form holds what it held before, with its own file name.
        ShowMessage(QStringLiteral("Line 1405 ") + errorText(e));
        return false;
    }
    form->SetName(QStringLiteral("NovoRelatorio"));
    designerHub()->reportChanged(ReportChange::Read);
    return true;
}

void TFormProjeto::AbreDeStream(QIODevice& stream)
{
    designerHub()->clearSelection();
    try {
        m_session->document().read(stream.readAll());
    } catch (const std::exception& e) {
        ShowMessage(languageText("FormProjeto", "MsgArquivoComProblemas", "Arquivo em Branco ou com prolemas..:+")
                    + errorText(e));
    }
}

void TFormProjeto::AbreDoBanco()
{
    runGuarded([this] {
        ReportRepositoryPort* repository = designerHub()->reportRepository();
        if (!repository)
            throw EInvalidOperation(QStringLiteral("The report repository is not available"));
        // A report already open is not replaced: the new-report command asks to close it first.
        const bool reportOpen = m_session->form();
        RelatrioSimples2Click(this);
        if (reportOpen || !m_session->form())
            return;
        QBuffer source;
        source.setData(repository->currentSource());
        source.open(QIODevice::ReadOnly);
        AbreDeStream(source);
    });
}

// --- Saving ----------------------------------------------------------------------------------

bool TFormProjeto::FormaSalva(bool askName)
{
    if (ArquivoRelatorio().isEmpty() || askName) {
        if (DSalva->InitialDir().isEmpty())
            DSalva->SetInitialDir(programFolder());
        DSalva->SetFileName(QStringLiteral("NewReport"));
        if (!DSalva->Execute())
            Abort();
        const QString chosen = DSalva->withDefaultExt(DSalva->FileName());
        DSalva->SetFileName(chosen);
        DefineArquivo(chosen);
        DSalva->SetInitialDir(QFileInfo(chosen).absolutePath());
    }
    m_session->document().save(ArquivoRelatorio(), QStringLiteral(".bak"), ReportWriter::SaveToFile);
    return true;
}

void TFormProjeto::FormaSalvaBanco()
{
    ReportRepositoryPort* repository = designerHub()->reportRepository();
    if (!repository)
        throw EInvalidOperation(QStringLiteral("The report repository is not available"));
    // Straight into the row: no stream file that could overwrite the file of a "Save As".
    EditChannel& edits = m_session->form()->edits();
    const quint64 savedBefore = edits.savedRevision();
    const QByteArray stream = m_session->document().write(ReportWriter::SaveToRepository);
    try {
        repository->storeSource(stream);
    } catch (...) {
        // The row refused the report, so it is as unsaved as it was.
        edits.markSaved(savedBefore);
        throw;
    }
}

void TFormProjeto::BFormaSalvaClick(QObject*)
{
    runGuarded([this] {
        requireOpenReport();
        if (repositoryMode()) {
            FormaSalvaBanco();
            return;
        }
        const auto browserFolder = [] {
            ReportBrowserPort* browser = designerHub()->reportBrowser();
            return browser ? browser->browserFolder() : QString();
        };
        if (ArquivoRelatorio().isEmpty()) {
            DSalva->SetInitialDir(browserFolder());
            FormaSalva(true);
            DSalva->SetInitialDir(browserFolder());
        }
        // A first save has just written the file: writing it again leaves the backup identical.
        if (!ArquivoRelatorio().isEmpty())
            FormaSalva(false);
    });
}

void TFormProjeto::MSalvarFormaComoClick(QObject*)
{
    runGuarded([this] {
        requireOpenReport();
        if (!NomeRelatorio().isEmpty())
            FormaSalva(true);
    });
}

bool TFormProjeto::saveReportOnClose(TFormForma& form)
{
    // A row that refuses the report raises here, so the close stops with the report open.
    if (repositoryMode()) {
        FormaSalvaBanco();
        return false;
    }
    if (ArquivoRelatorio().isEmpty())
        FormaSalva(true);
    GravaRelatorioArquivo(form, ArquivoRelatorio(), QStringLiteral(".BAK"), ReportWriter::SaveOnClose);
    return true;
}

// --- Opening ---------------------------------------------------------------------------------

void TFormProjeto::MAbrirFormaClick(QObject*)
{
    runGuarded([this] {
        ReportBrowserPort* browser = designerHub()->reportBrowser();
        if (!browser)
            return;
        if (m_session->form()) {
            MsgInformacao(QStringLiteral("!!!"), MsgFecheFormulario, true);
            Abort();
        }
        TOpenDialog dialog;
        dialog.SetFilter(QStringLiteral("Relatorio (*.qvx)|*.qvx"));
        dialog.SetDefaultExt(QStringLiteral("qvx"));
        const QString folder = browser->browserFolder();
        dialog.SetInitialDir(folder.isEmpty() && FormDados() ? FormDados()->PastaRelatorios : folder);
        if (dialog.Execute() && !dialog.FileName().isEmpty())
            browser->openForEditing(dialog.FileName());
    });
}

// --- Closing ---------------------------------------------------------------------------------

void TFormProjeto::BFormaAbreClick(QObject*)
{
    runGuarded([this] {
        requireOpenReport();
        removeWorkFile(QStringLiteral("tessary.rpf"));
        QPointer<TFormForma> report = m_session->form();
        report->Close();
        // A save on close that was cancelled or failed keeps the report open: the command stops
        // there, with the caption as it was and the connection and program left running.
        if (report && report->closeSaveRefused())
            return;
        SetCaption(Product::closedReportCaption());
        if (commandArguments().size() > 6)
            endProgramAfterCommandLineReport();
    });
}

void TFormProjeto::endProgramAfterCommandLineReport()
{
    if (FormDados())
        FormDados()->VConnection()->Disconnect();
    Application()->Terminate();
}

void TFormProjeto::runOnlyReportClosed()
{
    endRunOnClose(false);
    m_session->setOpenForDesign(false);
    m_session->setFile(QString());
    m_session->setName(QString());
}

void TFormProjeto::designReportClosed()
{
    endRunOnClose(true);
    m_session->setOpenForDesign(true);
}

void TFormProjeto::commandLineReportClosed()
{
    if (commandArguments().size() > 6)
        endProgramAfterCommandLineReport();
}
