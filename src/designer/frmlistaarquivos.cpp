/*
 * A report browser: a folder tree beside a list of report files, with a toolbar and two context
 * menus to open a report for design, run, print or preview it, schedule it, or show what it
 * generated. The constructor builds the controls and wires each handler by its method name;
 * FormCreate reads the settings and an eight-argument start, while FormShow and F5 choose the root
 * folder. Opening for design goes through openForEditing, and running and scheduling through
 * loadForRun; each creates the report form with createReportForm, stores it in the shared report
 * session and then asks the designer hub to act. Opening, running and scheduling all stop first
 * when reportOpen finds a form already in the session.
 */
#include "designer/frmlistaarquivos.h"

#include "components/boxinformacao.h"
#include "data/formdados.h"
#include "data/parametrosaceita.h"
#include "designer/designerhub.h"
#include "designer/formforma.h"
#include "designer/formprojeto.h"
#include "designer/fromgerados.h"
#include "document/reportfile.h"
#include "document/reportparameters.h"
#include "document/reportrun.h"
#include "designer/reportsession.h"
#include "document/programfiles.h"
#include "platform/base/errors.h"
#include "platform/base/inifile.h"
#include "platform/base/stringlist.h"
#include "platform/base/wholefile.h"
#include "platform/controls/application.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/legacycontrols.h"
#include "platform/controls/listbox.h"
#include "platform/controls/menus.h"
#include "platform/controls/panel.h"
#include "platform/controls/shelltreeview.h"
#include "platform/controls/showexception.h"
#include "platform/controls/userservices.h"
#include "platform/db/clientdataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/scheduler/agentcommand.h"
#include "platform/translations/languagecontroller.h"
#include "platform/translations/languagemanager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTreeView>

namespace {
// The key code FileListBox1KeyDown compares against; this key refreshes the users and the folders.
constexpr quint16 kF5 = 116;

// Adds an item to `menu` owned by `owner`; a null handler leaves the item with no click action, as
// the separators have, otherwise the handler is the named method on `owner`.
TMenuItem* menuItem(TFrmListaArquivos* owner, TPopupMenu* menu, const char* name, const QString& caption,
                    const char* handler)
{
    TMenuItem* item = NewMenuItem(owner, menu->Items(), name, caption);
    if (handler)
        item->SetOnClick(TMethod{owner, QString::fromLatin1(handler)});
    return item;
}

// The listed name less its last four characters (the extension of a report file).
QString baseName(const QString& listedName)
{
    // qMax keeps short names from giving a negative count: "vendas.qvx" gives "vendas", and "ab"
    // gives an empty name.
    return listedName.left(qMax(0, listedName.size() - 4));
}
}

TFrmListaArquivos::TFrmListaArquivos(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("FrmListaArquivos"));
    SetCaption(QStringLiteral("Arquivos"));
    SetKeyPreview(true);
    SetBounds(0, 0, 640, 420);

    ToolBar1 = new TPanel(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetParent(this);
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetHeight(30);
    ToolBar1->SetCaption(QString());
    btnUpOneLevel = NewToolButton(this, ToolBar1, "btnUpOneLevel", QString(), QString(), 28, nullptr);
    btnUpOneLevel->SetVisible(false); // it has no action
    btnOpenReport = NewToolButton(this, ToolBar1, "btnOpenReport", QStringLiteral("Abrir Forma"),
                                  QStringLiteral("Abre Relatório"), 84, "btnOpenReportClick");
    btnNewFolder = NewToolButton(this, ToolBar1, "btnNewFolder", QStringLiteral("+"),
                                 QStringLiteral("Criar nova pasta"), 28, "btnNewFolderClick");
    btnNewReport = NewToolButton(this, ToolBar1, "btnNewReport", QStringLiteral("Nova Forma"),
                                 QStringLiteral("Novo Relatório"), 84, "btnNewReportClick");
    btnPrint = NewToolButton(this, ToolBar1, "btnPrint", QStringLiteral("Imprimir"), QStringLiteral("Impressão"), 84,
                             "btnPrintClick");
    btnPrintPreview = NewToolButton(this, ToolBar1, "btnPrintPreview", QStringLiteral("Previa"),
                                    QStringLiteral("Prévia de Impressão"), 84, "btnPrintPreviewClick");

    ShellTreeView1 = new TShellTreeView(this);
    ShellTreeView1->SetName(QStringLiteral("ShellTreeView1"));
    ShellTreeView1->SetParent(this);
    ShellTreeView1->SetAlign(TControl::alLeft);
    ShellTreeView1->SetWidth(200);
    ShellTreeView1->SetOnChange(TMethod{this, QStringLiteral("ShellTreeView1Change")});

    FileListBox1 = new TFileListBox(this);
    FileListBox1->SetName(QStringLiteral("FileListBox1"));
    FileListBox1->SetParent(this);
    FileListBox1->SetAlign(alClient);
    // The list shows both extensions, while the open dialog of AlterarDiretorio1 filters only
    // "*.qvx".
    FileListBox1->SetMask(QStringLiteral("*.lqe;*.qvx"));
    FileListBox1->SetOnDblClick(TMethod{this, QStringLiteral("FileListBox1DblClick")});
    FileListBox1->SetOnKeyDown(TMethod{this, QStringLiteral("FileListBox1KeyDown")});

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));
    EditarRelatrio1 =
        menuItem(this, PopupMenu1, "EditarRelatrio1", QStringLiteral("&Editar Relatório"), "EditarRelatrio1Click");
    menuItem(this, PopupMenu1, "N1", QStringLiteral("-"), nullptr);
    ExecutarRelatrio1 = menuItem(this, PopupMenu1, "ExecutarRelatrio1", QStringLiteral("E&xecutar Relatório"),
                                 "ExecutarRelatrio1Click");
    menuItem(this, PopupMenu1, "N2", QStringLiteral("-"), nullptr)->SetVisible(false);
    Arquivados1 = menuItem(this, PopupMenu1, "Arquivados1", QStringLiteral("&Agendar"), "Arquivados1Click");
    menuItem(this, PopupMenu1, "N3", QStringLiteral("-"), nullptr)->SetVisible(false);
    Gerados1 = menuItem(this, PopupMenu1, "Gerados1", QStringLiteral("&Gerados"), "Gerados1Click");
    // The scheduling and generated items start hidden; FormCreate shows them only when the
    // settings enable the scheduler.
    Arquivados1->SetVisible(false);
    Gerados1->SetVisible(false);

    PopupMenu2 = new TPopupMenu(this);
    PopupMenu2->SetName(QStringLiteral("PopupMenu2"));
    AlterarDiretorio1 =
        menuItem(this, PopupMenu2, "AlterarDiretorio1", QStringLiteral("&Alterar Diretorio"), "AlterarDiretorio1Click");

    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->SetName(QStringLiteral("OpenDialog1"));
    OpenDialog1->SetFilter(QStringLiteral("Tessary Report File|*.qvx"));
    OpenDialog1->SetDefaultExt(QStringLiteral("*.qvx"));

    // The popup menus are not attached to the widgets; Qt's custom context menu signal opens them
    // at the click position instead.
    QListWidget* list = FileListBox1->listWidget();
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint& pos) { popupAt(PopupMenu1, list->viewport(), pos); });
    QTreeView* tree = ShellTreeView1->treeView();
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& pos) {
        // A right click chooses the folder under the pointer first.
        const QModelIndex index = tree->indexAt(pos);
        if (index.isValid())
            tree->setCurrentIndex(index);
        popupAt(PopupMenu2, tree->viewport(), pos);
    });

    SetOnCreate(TMethod{this, QStringLiteral("FormCreate")});
    SetOnShow(TMethod{this, QStringLiteral("FormShow")});
    SetOnActivate(TMethod{this, QStringLiteral("FormActivate")});

    // The main window closes the browser after an eight-argument start, opens reports through
    // it, and a first save proposes its folder.
    designerHub()->setReportBrowser(this, this);
    // The same "FrmListaRel" section holds the texts that languageText reads throughout this
    // window.
    auto* translation = new TLanguageController(this, QStringLiteral("FrmListaRel"));
    translation->SetName(QStringLiteral("DKLanguageController1"));
}

TFrmListaArquivos::~TFrmListaArquivos() = default;

void TFrmListaArquivos::closeBrowser()
{
    Close();
}

QString TFrmListaArquivos::browserFolder() const
{
    return FileListBox1->Directory();
}

QString TFrmListaArquivos::selectedFile() const
{
    return FileListBox1->FileName();
}

void TFrmListaArquivos::popupAt(TPopupMenu* menu, QWidget* widget, const QPoint& pos)
{
    // The position is relative to the widget's viewport and is mapped to screen coordinates; the
    // popup runs under runGuarded like the other actions that can throw.
    runGuarded([menu, widget, pos] { userServices().popupMenu(menu, widget->mapToGlobal(pos)); });
}

// --- Creation, showing, folders ---------------------------------------------------------------

void TFrmListaArquivos::FormCreate(QObject*)
{
    // The scheduler items appear only when AGENDADOR/ATIVO reads "SIM" in any letter case; a
    // missing key counts as "NAO".
    const TIniFile ini(programSettingsFile());
    if (ini.ReadString(QStringLiteral("AGENDADOR"), QStringLiteral("ATIVO"), QStringLiteral("NAO")).toUpper()
        == QLatin1String("SIM")) {
        Arquivados1->SetVisible(true);
        Gerados1->SetVisible(true);
    }
    // An eight-argument start names a report to open: argument 8 inside the reports folder of
    // argument 5. The two are joined as a path, so a folder given without its final separator
    // still names the file inside it.
    const QStringList args = TFormProjeto::commandArguments();
    // Indices 4 and 7 are the fifth and eighth arguments; for a folder "C:/rel" and a name
    // "vendas.qvx" the path is "C:/rel/vendas.qvx", and with an empty folder the name is used
    // alone.
    if (args.size() >= 8 && !args.at(7).trimmed().isEmpty()) {
        const QString folder = args.at(4).trimmed();
        const QString path =
            QDir::cleanPath(folder.isEmpty() ? args.at(7).trimmed() : QDir(folder).filePath(args.at(7).trimmed()));
        FileListBox1->SetFileName(path);
        // An empty FileName after setting it is taken to mean the file was not found, and nothing
        // is opened.
        if (FileListBox1->FileName().isEmpty())
            ShowMessage(languageText("FrmListaRel", "MsgNaoLocalizado", "Não Foi Possivel Localizar ") + path);
        else
            EditarRelatrio1Click(EditarRelatrio1);
    }
    // An MDI child of the main window, shown once its creation is done.
    SetFormStyle(fsMDIChild);
    SetWindowState(wsMaximized);
    SetVisible(true);
}

QString TFrmListaArquivos::rootFolder() const
{
    // The data module's reports folder comes first, the program folder when that is blank, and a
    // non-empty folder of the host's current user overrides both.
    QString folder = FormDados() ? FormDados()->PastaRelatorios : QString();
    if (folder.trimmed().isEmpty())
        folder = programFolder();
    if (ReportHost* host = designerHub()->reportHost()) {
        if (const QString own = host->userReportFolder(); !own.isEmpty())
            folder = own;
    }
    return folder;
}

void TFrmListaArquivos::applyRoot(const QString& folder)
{
    // The list and the tree start at the same folder.
    FileListBox1->SetDirectory(folder);
    ShellTreeView1->SetRoot(folder);
}

void TFrmListaArquivos::FormShow(QObject*)
{
    // The report an eight-argument start opened (at the browser's creation, before this first
    // show) keeps its name, which "Salvar Relatório Como..." needs.
    if (!reportSession().form())
        reportSession().setName(QString());
    applyRoot(rootFolder());
    FileListBox1->Update();
}

void TFrmListaArquivos::FormActivate(QObject*)
{
    // The list is reread on every activation, so files saved from other windows show up.
    FileListBox1->Update();
}

void TFrmListaArquivos::FileListBox1KeyDown(QObject*, quint16& Key, TShiftState)
{
    if (Key != kF5)
        return;
    // The users are reloaded before the root is worked out again, because rootFolder takes the
    // host's user folder.
    if (ReportHost* host = designerHub()->reportHost())
        host->reloadUsers();
    applyRoot(rootFolder());
    FileListBox1->Update();
}

void TFrmListaArquivos::ShellTreeView1Change(QObject*)
{
    // Choosing a folder in the tree lists that folder's report files.
    FileListBox1->SetDirectory(ShellTreeView1->Path());
}

void TFrmListaArquivos::btnNewFolderClick(QObject*)
{
    runGuarded([this] {
        QString name;
        if (!userServices().inputQuery(
                languageText("FrmListaRel", "TituloNovaPasta", "Criação de Pasta"),
                languageText("FrmListaRel", "MsgNomePasta", "Por Favor entre com o nome da pasta"), name)
            || name.isEmpty())
            return;
        // The name is one folder inside the chosen one: a separator or ".." would reach elsewhere.
        if (name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
            throw EInvalidOperation(QStringLiteral("\"%1\" is not a folder name").arg(name));
        const QString parent = ShellTreeView1->Path();
        // mkdir fails, and an error is raised, when the folder already exists or cannot be
        // created.
        if (!QDir(parent).mkdir(name))
            throw EInvalidOperation(QStringLiteral("Cannot create the folder \"%1\" in \"%2\"").arg(name, parent));
        const QString root = ShellTreeView1->Root();
        // Setting the same root again rereads the tree so the new folder shows; the tree's path is
        // then set back to the parent.
        ShellTreeView1->SetRoot(root);
        ShellTreeView1->SetPath(parent);
    });
}

void TFrmListaArquivos::AlterarDiretorio1Click(QObject*)
{
    if (!OpenDialog1->Execute())
        return;
    // The chosen file only points to a folder: "C:/rel/x.qvx" makes "C:/rel" the root of both the
    // tree and the list.
    const QString folder = QFileInfo(OpenDialog1->FileName()).absolutePath();
    ShellTreeView1->SetRoot(folder);
    FileListBox1->SetDirectory(folder);
}

// --- Opening for design -----------------------------------------------------------------------

bool TFrmListaArquivos::reportOpen() const
{
    // Returns true, after telling the user to close the report first, when the session already
    // holds a report form; the callers then stop.
    if (!reportSession().form())
        return false;
    const ReportHost* host = designerHub()->reportHost();
    // With no host the message text is empty.
    MsgInformacao(QStringLiteral("!!!"), host ? host->closeReportFirstText() : QString(), true);
    return true;
}

void TFrmListaArquivos::EditarRelatrio1Click(QObject*)
{
    openForEditing(selectedFile());
}

void TFrmListaArquivos::openForEditing(const QString& path)
{
    ReportHost* host = designerHub()->reportHost();
    // Nothing happens for an empty path or when no host is registered.
    if (path.isEmpty() || !host)
        return;
    ReportSession& session = reportSession();
    // A report opened for design does not print on its next run; this is set even when reportOpen
    // refuses.
    session.setPrintsNextRun(false);
    if (reportOpen())
        return;
    // Kept so a failed read can put the main caption back.
    const QString previousCaption = host->mainCaption();
    host->setMainCaption(path);
    TFormForma* form = createReportForm();
    form->SetFormStyle(fsMDIChild);
    form->SetWindowState(wsMaximized);
    // Design begins, and the session's name, purpose and file are set, before the file is read; on
    // failure those steps are undone.
    designerHub()->beginDesign(form);
    session.setName(path);
    form->Modo = ReportPurpose::Design;
    session.setFile(path);
    if (!host->openReportFile(path)) {
        // A report that could not be read must not stay open as an empty design under its
        // file's name: saving it would overwrite the file with nothing.
        designerHub()->endDesign();
        // Deleting the form fires the destroyed handler set in createReportForm, so the browser is
        // maximized again.
        delete form;
        session.setName(QString());
        session.setFile(QString());
        host->setMainCaption(previousCaption);
        return;
    }
    designerHub()->showPropertyEditor();
    // The property editor shows the report form, not the component the reading listed last.
    designerHub()->selectInPropertyEditor(form->Name());
    session.setOpenForDesign(true);
    form->SetWindowState(wsMaximized);
    form->Show();
    form->BringToFront();
    form->SetFocus();
    // The form's caption is the full path of the report file.
    form->SetCaption(path);
}

void TFrmListaArquivos::btnOpenReportClick(QObject*)
{
    // Does nothing while no file is chosen in the list.
    if (!selectedFile().isEmpty())
        EditarRelatrio1Click(EditarRelatrio1);
}

void TFrmListaArquivos::btnNewReportClick(QObject*)
{
    reportSession().setPrintsNextRun(false);
    // The hub creates the new report; this window only clears the print flag.
    designerHub()->request(DesignerCommand::NewReport);
}

// --- Running ------------------------------------------------------------------------------------

TFormForma* TFrmListaArquivos::createReportForm()
{
    // The form is owned by the application and recorded as the session's form, which is what
    // reportOpen checks afterwards.
    TFormForma* form = TFormForma::Create(Application());
    reportSession().setForm(form);
    // Closing a maximized report form restores its sibling windows; the browser comes back
    // maximized, as it was.
    connect(form, &QObject::destroyed, this, [this] { SetWindowState(wsMaximized); });
    return form;
}

namespace {
// The scheduling asks the values as a run does, with the report form minimized, and keeps them for
// the agent's command line; it shows nothing more.
class ScheduleValues : public ReportRunHost
{
public:
    // The data source is bound to the caller's values dataset, so the source that askValues
    // returns reads those values.
    explicit ScheduleValues(TClientDataSet& values) : m_values(values) { m_source.SetDataSet(&values); }

    const QStringList& names() const { return m_names; }

    // The values are closed before they are asked; a cancelled answer returns nullptr and leaves
    // the previous names in place.
    TDataSource* askValues(TReportForm& form, TClientDataSet& definitions, const QStringList& names) override
    {
        form.SetWindowState(TForm::wsMinimized);
        m_values.Close();
        if (!AceitaParametros(definitions, form.Caption(), names, m_values))
            return nullptr;
        m_names = names;
        return &m_source;
    }
    // Scheduling shows no working form and no pages; only the values are wanted.
    void showWorkingForm(TReportForm&) override {}
    void showPages(TRLReport&) override {}

private:
    TClientDataSet& m_values;
    TDataSource m_source;
    QStringList m_names;
};
} // namespace

TFormForma* TFrmListaArquivos::loadForRun(const QString& path, bool minimized)
{
    TFormForma* form = createReportForm();
    // RunOnly marks the form for running, not design, before its file is read.
    form->Modo = ReportPurpose::RunOnly;
    try {
        // The file is read into the session's document, which belongs to the form just stored in
        // the session.
        reportSession().document().read(readReportFile(path));
        // After the read: the report's stream carries a window state of its own.
        if (minimized)
            form->SetWindowState(wsMinimized);
    } catch (...) {
        // The run and the scheduling assume a loaded report: a half-read one goes, and the
        // user learns why.
        delete form;
        HandleException(std::current_exception());
        return nullptr;
    }
    return form;
}

void TFrmListaArquivos::ExecutarRelatrio1Click(QObject*)
{
    runGuarded([this] { runSelected(); });
}

void TFrmListaArquivos::runSelected()
{
    // The main window, the report's host, carries the run out.
    ReportHost* host = designerHub()->reportHost();
    // A run needs the host and no report form already open.
    if (reportOpen() || !host)
        return;
    const QString path = selectedFile();
    if (path.isEmpty())
        return;
    host->setMainCaption(QStringLiteral("Tessary"));
    // The run is requested only after the report loaded; a failed load has already told the user
    // and freed the form.
    if (!loadForRun(path, false))
        return;
    designerHub()->request(DesignerCommand::Run);
}

void TFrmListaArquivos::FileListBox1DblClick(QObject*)
{
    if (reportOpen())
        return;
    // Runs only when the selection is an existing file, not a folder or an empty name.
    if (QFileInfo(selectedFile()).isFile())
        ExecutarRelatrio1Click(ExecutarRelatrio1);
}

void TFrmListaArquivos::btnPrintPreviewClick(QObject*)
{
    reportSession().setPrintsNextRun(false);
    // The preview goes through the double-click path, which checks that the file exists; the print
    // calls the run directly.
    FileListBox1DblClick(FileListBox1);
}

void TFrmListaArquivos::btnPrintClick(QObject*)
{
    reportSession().setPrintsNextRun(true);
    ExecutarRelatrio1Click(ExecutarRelatrio1);
}

// --- Scheduling and generated reports ------------------------------------------------------------

void TFrmListaArquivos::Arquivados1Click(QObject*)
{
    runGuarded([this] { schedule(); });
}

void TFrmListaArquivos::schedule()
{
    ReportHost* host = designerHub()->reportHost();
    if (reportOpen() || !host)
        return;
    const QString path = selectedFile();
    if (path.isEmpty())
        return;
    TFormForma* form = loadForRun(path, true);
    if (!form)
        return;
    // Whatever happens from here, the minimized report form is stopped and freed again.
    struct Stop {
        ~Stop()
        {
            TFormForma* open = reportSession().form();
            if (!open || !designerHub()->reportHost())
                return;
            // Its close ends a scheduling, not the report of a command-line start: the program
            // goes on.
            open->SituacaoExecucao = RunSituation::Running;
            designerHub()->request(DesignerCommand::StopRun);
        }
    } stop;

    QStringList values;
    // A report without a parameter list schedules with no values.
    if (const TListBox* list = ListaParametros(form)) {
        ScheduleValues asking(host->parameterValues());
        // A cancelled question ends the scheduling here; Stop still closes the form.
        if (!ReportRun(reportSession().run()).askValues(*form, *list, asking))
            return;
        TClientDataSet& dados = host->parameterValues();
        for (const QString& name : asking.names()) {
            TField* field = dados.FindField(name);
            // Every asked name needs a non-null field; the first missing one closes the values,
            // warns the user and schedules nothing.
            if (!field || field->IsNull()) {
                dados.Close();
                ShowMessage(languageText("FrmListaRel", "MsgFaltamValores", "Você não informou todos os Parametros"));
                return;
            }
            // The values follow the order of the asked names, which the agent's command line
            // relies on.
            values << field->AsString();
        }
        dados.Close();
    }

    // The listed name, not the full path: the folder is passed to AgentCommand separately.
    const QString listed = FileListBox1->Items()->Strings(FileListBox1->ItemIndex());
    const QStringList arguments = AgentCommand::arguments(FileListBox1->Directory(), listed, values);
    // The task is named by the moment of the scheduling (the hub's clock, which tests fix).
    const ShellServices& services = designerHub()->services();
    // Without a scheduling service the user is told and nothing is scheduled; Stop still runs.
    if (!services.schedule) {
        MsgInformacao(QStringLiteral("!!!"),
                      languageText("FrmListaRel", "MsgSemAgendador", "O agendador não está disponível nesta versão."),
                      true);
        return;
    }
    // The task's name combines the listed name with the hub's current time.
    services.schedule(arguments, AgentCommand::taskName(listed, services.now()));
}

void TFrmListaArquivos::Gerados1Click(QObject*)
{
    if (selectedFile().isEmpty())
        return;
    // For a listed "vendas.qvx" the generated reports of "vendas" are shown.
    RelatorioSelecionado = baseName(FileListBox1->Items()->Strings(FileListBox1->ItemIndex()));
    // With no generated-reports list set, only the chosen name is kept.
    if (m_generatedList)
        m_generatedList->showForReport(RelatorioSelecionado);
}

void TFrmListaArquivos::setGeneratedList(TFromGerados* list)
{
    m_generatedList = list;
}
