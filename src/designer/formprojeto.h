#pragma once

#include "designer/designerhub.h"
#include "designer/designshell.h"
#include "designer/reportsession.h"
#include "document/reportrun.h"
#include "platform/controls/form.h"
#include "platform/controls/windowslot.h"
#include "platform/db/datasource.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class ComponentPalette;
class TListBox;
class TRLReport;
class DesignCommands;
class TClientDataSet;
class TDataSource;
class TMainMenu;
class TMenuItem;
class TPageControl;
class TPanel;
class TPopupMenu;
class TSpeedButton;
class TTabSheet;
class TFormForma;
class TFormParametros;
class TFrmModelosRelatorios;
class TPasswordDlg;
class TRTDesigner;
class TfmMain;
class TSaveDialog;
class QIODevice;

// The main window: the maximized MDI frame that holds the one open report form, with the tool
// buttons, the component palette and the menus. It shows the open report's session under the
// names other windows know its state by, carries the interface texts in the chosen language, and
// is the shell its design room (palette and design commands) and the report form work in.
class TFormProjeto : public TForm, public ReportHost, public DesignShell, private ReportRunHost
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormProjeto(TComponent* AOwner = nullptr);
    ~TFormProjeto() override;

    // --- The open report ------------------------------------------------------------------------
    // The session of the open report; the hub hands it to other windows.
    ReportSession& session() const override { return *m_session; }
    // The session's state under the names other parts of the program know it by.
    const QString& ArquivoModelo() const { return m_session->model(); }
    const QString& ArquivoRelatorio() const { return m_session->file(); }
    const QString& NomeRelatorio() const { return m_session->name(); }
    bool RelatorioAberto() const { return m_session->isOpenForDesign(); }
    bool Imprime() const { return m_session->printsNextRun(); }
    TComponent* RelatorioExecucao() const { return m_session->runReport(); }

    // What the design commands last exchanged with the query tools (the session keeps it): the
    // SQL of the query builder, the search query of the search dialog configured last without its
    // WHERE markers, and the query SQL "Editar Sql" handed to the strings editor.
    const QString& SqlTexto() const { return m_session->builderSql(); }
    const QString& SearchQueryTexto() const { return m_session->searchQuery(); }
    const QString& TextoStrings() const { return m_session->stringsText(); }

    // --- Shared fields ------------------------------------------------------------------------
    // "Sim" once the older SQL wizard failed to parse a statement, else empty (that window keeps it).
    QString SqlErro() const;
    QString UsuarioAtual;           // the logged-on user, upper case
    bool UsuarioCadastrado = false; // UsuarioAtual is in the users file
    // The field chosen in the property editor's field list and its data source (the session keeps
    // them): the next data text or data memo placed from the palette is bound to them.
    const QString& CampoPendente() const { return m_session->pendingField().field; }
    TDataSource* FontePendente() const { return m_session->pendingField().source; }
    // The component last chosen is a non-visual one shown by an icon: deleting it does not put
    // it on the clipboard (the design commands keep it).
    bool SelecaoInvisivel() const;

    // --- Interface texts, set by language when the window is shown -----------------------------
    QString TextoAlinhaGrade, TextoColocaFrente, TextoEnviaTras, TextoEditarGrafico, TextoEditarCampos, TextoNovaPagina,
        TextoExpressao, TextoConfigurarDataBase, TextoCopiar, TextoColar, TextoRemover, TextoScripterStudio,
        TextoSqlWizard, TextoEditarParametros, MsgFormularioSemScript, MsgFecheFormulario, MsgSenhaNaoConfere,
        MsgNenhumFormulario, TextoPropriedades, TextoAlinharDraw, MsgSelecioneRelatorio, TextoEditarSql;
    // Fills the interface texts in the language `languageId`: its file's texts, the built Portuguese
    // ones where it gives none.
    void setInterfaceTexts(int languageId);
    // A further text of the main window's section ("#<name>") in the language of the interface texts.
    QString interfaceText(const char* name, const char* portuguese) const override;

    // --- Controls ------------------------------------------------------------------------------
    TPanel* PSuperior = nullptr;
    TPanel* PSuporte = nullptr;
    TSpeedButton* BFormaNova = nullptr;
    TSpeedButton* BFormaAbre = nullptr;
    TSpeedButton* BFormaSalva = nullptr;
    TSpeedButton* BEditorPropriedades = nullptr;
    TSpeedButton* BFormaExecuta = nullptr;
    TSpeedButton* BFormaPara = nullptr;
    TPanel* PComponentes = nullptr;
    TPageControl* TelaComponentes = nullptr;
    TTabSheet* TelaComponentesPadrao = nullptr;
    TTabSheet* TelaComponentesAdicional = nullptr;
    TTabSheet* TelaComponentesWin32 = nullptr;
    TTabSheet* TelaComponentesDadosAcesso = nullptr;
    TTabSheet* TelaComponentesDadosControle = nullptr;
    TTabSheet* TelaComponentesRulmek = nullptr;
    TTabSheet* TelaComponentesFortesReport = nullptr;
    TTabSheet* TelaComponentesPython = nullptr;
    TTabSheet* TelaComponentesDialogos = nullptr;
    TPanel* Panel2 = nullptr;

    TMainMenu* MainMenu1 = nullptr;
    TMenuItem *MArquivo = nullptr, *MNovaForma = nullptr, *RelatrioSimples2 = nullptr, *RelatrioAgrupado1 = nullptr,
              *MWizards = nullptr, *MAbrirForma = nullptr, *MSalvarForma = nullptr, *MSalvarFormaComo = nullptr,
              *MParametros = nullptr, *MSair = nullptr;
    TMenuItem *MEditar = nullptr, *MCopiar = nullptr, *MColar = nullptr, *MRemover = nullptr, *MCodigoFonte = nullptr,
              *Desfazer1 = nullptr;
    TMenuItem* MUtilitarios = nullptr;
    TMenuItem *MRodar = nullptr, *MExecutar = nullptr, *MParar = nullptr, *MModoEdicao = nullptr;
    TMenuItem *MConfiguracoes = nullptr, *SenhaAdministrador1 = nullptr;
    TMenuItem *MInterrogacao = nullptr, *Usurios1 = nullptr, *MSobre = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    // The users table ("Usuario", "caminhopadrao") and the administrator password file.
    TClientDataSet* Usuarios = nullptr;
    TClientDataSet* ClientDataSet1 = nullptr;
    TMenuItem *MCopiarComponentes = nullptr, *MColarComponentes = nullptr, *MRemoverComponentes = nullptr;
    // The design surface; the designer hub edits the open report through it.
    TRTDesigner* RTDesigner = nullptr;
    // The component palette on TelaComponentes and the surface's handlers and design commands.
    ComponentPalette* Palette = nullptr;
    DesignCommands* Design = nullptr;
    // Points the icon of a renamed non-visual component at its new name; false when none has it.
    bool RenomeiaIcone(const QString& oldName, const QString& newName);

    // --- The shell of the design room (designroom.cpp) ------------------------------------------
    TRTDesigner& surface() const override { return *RTDesigner; }
    TPageControl& palettePages() const override { return *TelaComponentes; }
    TTabSheet* palettePage(int tab) const override;
    QString designText(DesignText text) const override;
    void showBusy(bool busy) override;

    // --- Events ------------------------------------------------------------------------------
    Q_INVOKABLE void FormCreate(QObject* Sender);
    Q_INVOKABLE void FormShow(QObject* Sender);
    Q_INVOKABLE void FormActivate(QObject* Sender);
    Q_INVOKABLE void FormDeactivate(QObject* Sender);
    Q_INVOKABLE void FormCloseQuery(QObject* Sender, bool& CanClose);
    Q_INVOKABLE void MSairClick(QObject* Sender);
    Q_INVOKABLE void MSobreClick(QObject* Sender);
    // Help: opens "tessary.pdf" of the program's folder with the desktop's default action; without
    // that file the product's web page instead, ending the command silently.
    Q_INVOKABLE void Usurios1Click(QObject* Sender);
    // Shows the administrator password prompt without blocking; a correct password opens the users
    // window.
    Q_INVOKABLE void SenhaAdministrador1Click(QObject* Sender);
    // Every caller refuses earlier while a report form exists, so this is true.
    Q_INVOKABLE bool DestroiForma();

    // --- The windows the main window's commands show ------------------------------------------
    // Start-up makes them in its order and hands them over; a command whose window is not there
    // (freed, or never handed over) goes on without it.
    void setModelPicker(TFrmModelosRelatorios* window);
    void setPasswordPrompt(TPasswordDlg* window);
    // The older SQL wizard's window, which keeps whether it failed to parse a statement (SqlErro).
    void setSqlWizard(TfmMain* window);

    // --- Report life cycle ---------------------------------------------------------------------
    void DefineArquivo(const QString& path) { m_session->setFile(path); }
    // Creates the report form when none exists and loads ArquivoModelo into it, if set; the
    // surface then designs it. A model that cannot be read leaves no report open.
    void AbreModelo();
    // A new report from the default model ("Modelos/Relatorio Com query.rqz" beside the program),
    // or the report form's own design without it.
    Q_INVOKABLE void RelatrioSimples2Click(QObject* Sender);
    // A new report from the model picked in the model picker (the bare design when none is).
    Q_INVOKABLE void RelatrioAgrupado1Click(QObject* Sender);
    // Opens a report file into the existing report form; false (and a message) when it cannot,
    // with the report that was open before kept as it was.
    bool FormaAbre2(const QString& path);
    // Reads a report stream into the report form (the repository's "SOURCE" field); a stream that
    // cannot be read is reported and the form keeps what it held.
    void AbreDeStream(QIODevice& stream);
    // Opens the repository's current report as a new report. With a report open it only asks,
    // as every new-report command does, to close that report first.
    void AbreDoBanco();
    // Saves the report to a file, asking for its name when none is known or `askName` is set
    // (DSalva); a cancelled dialog ends the command with the silent abort.
    bool FormaSalva(bool askName);
    // Saves the report into the repository's current row. The stream goes straight into the
    // row: no file is written, so the file of an earlier "Save As" stays as it was.
    void FormaSalvaBanco();
    // "Sal&var Relatório": to the repository when the settings say so, else to the report's
    // file, asking for a name the first time.
    Q_INVOKABLE void BFormaSalvaClick(QObject* Sender);
    // "Salvar Relatório &Como...".
    Q_INVOKABLE void MSalvarFormaComoClick(QObject* Sender);
    // Closes the open report (its close event asks whether to save it); a program started with
    // more than six arguments then ends.
    Q_INVOKABLE void BFormaAbreClick(QObject* Sender);
    // "&Abrir Relatório...": asks for a report file and opens it for design as the browser does.
    // Offered only while the browser exists and the start was not the one-report start.
    Q_INVOKABLE void MAbrirFormaClick(QObject* Sender);
    // The save dialog: report and model filters; a name typed without extension is a report.
    TSaveDialog* DSalva = nullptr;

    // --- Running a report ------------------------------------------------------------------------
    // The values the user gave for the parameters of the report being run, and the data source the
    // master query takes its parameters from (the run reads the definitions in memory).
    TClientDataSet* dados = nullptr;
    TDataSource* DsDados = nullptr;
    // The run ("Executar"): asks the parameters, binds the master query to their values, opens
    // the datasets, starts the form scripts, then previews (or prints) the first report component
    // and stops; a form without report component stays running as a working form. A run that
    // fails on its way stays in run state, so the stop ends it; it leaves no work file behind.
    Q_INVOKABLE void BFormaExecutaClick(QObject* Sender);
    // The stop ("Parar"): closes the datasets, returns the window to design and closes the
    // report form (its close event decides whether it is saved and whether it is freed).
    Q_INVOKABLE void BFormaParaClick(QObject* Sender);
    // True between the start of a run and its stop.
    bool running() const { return m_session->run().running(); }
    // The run state; the run and stop buttons and the palette follow it.
    RunController& runController() const { return m_session->run(); }
    // The folder of the run's parameter files while a run asks for them; null otherwise.
    // The prepared report a previewed run leaves in the working folder.
    static QString preparedReportFile();

    // The edit commands of the menus; each hands its command to the designer hub.
    Q_INVOKABLE void MCopiarComponentesClick(QObject* Sender);
    Q_INVOKABLE void MColarComponentesClick(QObject* Sender);
    Q_INVOKABLE void MRemoverComponentesClick(QObject* Sender);
    Q_INVOKABLE void Desfazer1Click(QObject* Sender);

    // True when section "AGENDADOR" key "REPOSITORIO" of the settings file is exactly "SIM".
    bool repositoryMode() const;
    // A program started with more than six arguments ends when its report closes: the shared
    // connection is closed and the application ends.
    void endProgramAfterCommandLineReport();

    // --- The open report's host (the report form's close event) ---------------------------------
    QString mainCaption() const override { return Caption(); }
    void setMainCaption(const QString& caption) override { SetCaption(caption); }
    bool saveReportOnClose(TFormForma& form) override;
    void runOnlyReportClosed() override;
    void designReportClosed() override;
    void commandLineReportClosed() override;
    QWidget* dialogOwner() const override { return widget(); }
    bool openReportFile(const QString& path) override { return FormaAbre2(path); }
    QString closeReportFirstText() const override { return MsgFecheFormulario; }
    QString userReportFolder() const override;
    void reloadUsers() override;
    TClientDataSet& parameterValues() override { return *dados; }

    // The folder of the users and password files: the data folder when one is set, else the
    // program's folder. Ends in '/'.
    static QString dataFolder(const QString& caminhoDados);
    // The command-line arguments after the program name (the count decides the 7- and 8-argument
    // starts).
    static QStringList commandArguments();

private:
    // Commands that need an open report stop here, after telling the user, when none is.
    void requireOpenReport();
    void buildDesign();
    // Makes the palette and the design commands on the surface, and binds the edit menu's design
    // items (designroom.cpp).
    void buildDesignRoom();
    void buildMenus();
    void openUsersFiles();
    // The users file of the hub's services, else this window's client datasets Usuarios and
    // ClientDataSet1.
    ShellServices::UsersFile usersFile();
    void newReport(bool fromDefaultModel);
    // Deletes a work file of the working folder.
    static void removeWorkFile(const QString& name);
    // The run's steps (reportrun.cpp).
    void createRunData();
    void executaRelatorio();
    // The run and stop buttons and the palette as the run state says.
    void showRunState(RunMode mode);
    // The main window as the host of the run: the values dialog, the report form shown modally
    // as a working form, the preview (its pages kept as the prepared report) or the printer.
    TDataSource* askValues(TReportForm& form, TClientDataSet& definitions, const QStringList& names) override;
    void showWorkingForm(TReportForm& form) override;
    void showPages(TRLReport& report) override;
    // The end of a run (its stop, or a close while it runs): the run controller gives back what
    // the run changed (with `keepDesign`, a design form its whole design), the parameter values
    // close, and the component list is rebuilt on the form as it is now.
    void endRun(bool keepDesign);
    // The selection and the component list follow the form after the end of a run changed its
    // components.
    void showDesignAfterRun();
    // A report form closed while its run is under way (the close command, its close box) ends
    // the run as the stop would: controls, queries, scripts; `keepDesign` when the form stays
    // open for design.
    void endRunOnClose(bool keepDesign);
    ReportSession* m_session = nullptr;
    QPointer<TFrmModelosRelatorios> m_modelPicker;
    QPointer<TPasswordDlg> m_passwordPrompt;
    QPointer<TfmMain> m_sqlWizard;
    // The language the interface texts were last filled in (the built one until then).
    int m_textsLanguage = 1046;
};

// The main window.
inline TFormProjeto* FormProjeto()
{
    return windowSlot<TFormProjeto>();
}
inline void setFormProjeto(TFormProjeto* window)
{
    windowSlot<TFormProjeto>() = window;
}

// The first report component of a form in component order, or null.
TComponent* PrimeiroRelatorio(TComponent* form);
// Makes the parameter list window the designer's parameter editor: the definitions a list box
// holds go through a private definitions file to the window and back into its lines. Without a
// window, the first use makes one and keeps it.
void installParameterEditor(TFormParametros* window = nullptr);

// The logged-on user's name in upper case; empty when it cannot be found.
QString UsuarioRede();
