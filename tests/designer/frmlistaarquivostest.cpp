/*
 * Tests the report-file browser end to end, against a real SQLite database and report files that
 * the fixture writes itself. SetUp builds the data module, fills a CLIENTES table and writes three
 * .qvx files plus two of other kinds. It swaps the user boxes, the values dialog, the preview
 * runner, the scheduler hook and the clock for recorders, so each test reads back errors, printed
 * page texts, dialog counts and scheduled calls. Tests make the browser with createBrowser, pick a
 * file with choose and call its click handlers directly. Between commands they call settle, so a
 * report form freed by deferred delete is gone before the next command.
 */
#include "document/programfiles.h"
#include "mainwindowfixture.h"
#include "parameterdefinitions.h"
#include "scopedhome.h"
#include "strangerreport.h"

#include "data/formdados.h"
#include "data/parametrosaceita.h"
#include "document/classregistration.h"
#include "designer/frmlistaarquivos.h"
#include "designer/fromgerados.h"
#include "document/reportfile.h"
#include "platform/controls/buttons.h"
#include "platform/controls/edit.h"
#include "platform/controls/legacycontrols.h"
#include "platform/controls/listbox.h"
#include "platform/controls/menus.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/shelltreeview.h"
#include "platform/controls/userservices.h"
#include "platform/db/clientdataset.h"
#include "platform/db/datasource.h"
#include "platform/db/zconnection.h"
#include "platform/db/zquery.h"
#include "platform/pages/graphicstorage.h"
#include "platform/pages/pagedump.h"
#include "platform/report/rldbtext.h"
#include "platform/reportengine/previewwindow.h"
#include "testconnection.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QTimer>

#include <optional>

namespace {

// A folder of report files on a real SQLite database: "Vendas.qvx" lists the customers of a state
// given as a parameter, "Lista.qvx" has no parameters, "Quebrado.qvx" is no report, and files of
// other kinds sit beside them. The browser is made as start-up makes it, over the test's own
// settings file and working folder; the values dialog, the preview and the boxes are the test's.
class Browser : public MainWindowFixture
{
protected:
    // Classes are registered once for the whole suite, before any SetUp writes or reads a report
    // file.
    static void SetUpTestSuite() { registerAllClasses(); }

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Every path below comes from home, so SetUp stops here if the temporary home could not be
        // made.
        ASSERT_TRUE(home.isValid());
        QDir().mkpath(PastaTrabalho());
        reports = home.filePath(QStringLiteral("relatorios"));
        QDir().mkpath(reports + QStringLiteral("/Mensais"));
        settings = home.filePath(QStringLiteral("tessary.ini"));
        // The browser reads the scheduler switch from this file, so setScheduler's writes only
        // take effect for browsers made after them.
        setProgramSettingsFile(settings);

        // The data module is installed first so that findDataModuleReferences and the connection
        // below can find it.
        setFormDados(new TFormDados(nullptr));
        findDataModuleReferences();
        TZConnection* connection = FormDados()->VConnection();
        // The connection opens a fresh vendas.db under the test home, so the table and rows exist
        // only for this test.
        pointAtTestDatabase(*connection, false, home.filePath(QStringLiteral("vendas.db")));
        connection->Connect();
        connection->ExecuteDirect(QStringLiteral("CREATE TABLE CLIENTES (NOME VARCHAR(40), UF VARCHAR(2))"));
        // Two customers are in SP and one is in RJ, so running Vendas with UF=SP must print Ana
        // and Caio but not Bia.
        connection->ExecuteDirect(
            QStringLiteral("INSERT INTO CLIENTES VALUES ('Ana', 'SP'), ('Bia', 'RJ'), ('Caio', 'SP')"));
        // The browser roots its tree and file list in this folder unless the users file gives the
        // running user another one.
        FormDados()->PastaRelatorios = reports;

        // Vendas declares two parameters; only UF appears in the SQL, yet the dialog must get a
        // value for DESDE too, and scheduling passes both values on.
        writeReport(QStringLiteral("Vendas.qvx"),
                    QStringLiteral("SELECT NOME FROM CLIENTES WHERE UF = :UF ORDER BY NOME"),
                    {{"UF", "STRING"}, {"DESDE", "STRING"}});
        writeReport(QStringLiteral("Lista.qvx"), QStringLiteral("SELECT NOME FROM CLIENTES ORDER BY NOME"), {});
        // Quebrado.qvx has a report's extension but not its content; notas.txt is never listed,
        // while Antigo.LQE is.
        writeFile(QStringLiteral("Quebrado.qvx"), "this is no report");
        writeFile(QStringLiteral("Antigo.LQE"), "old");
        writeFile(QStringLiteral("notas.txt"), "notes");

        // Exceptions and error boxes go into one list, so a test can count every failure the same
        // way.
        services->showException = [this](const QString& message) { errors << message; };
        services->errorBox = [this](const QString&, const QString& message, bool) { errors << message; };
        // Each values dialog is counted. With answers unset it returns cancel, as a user closing
        // it would; otherwise it is filled from the map by parameter name.
        answerModal<TBoxParametros>([this](TBoxParametros& box) {
            ++valueDialogs;
            if (!answers)
                return ModalResults::mrCancel;
            return answerValuesDialog(box, *answers);
        });
        // The preview runner is shared across tests, so the one in place is kept here and restored
        // in TearDown.
        savedPreview = previewRunner();
        // No window is shown: the texts of every page of the report under execution are appended
        // to printed, so tests check printed rows, not pixels.
        previewRunner() = [this](PreviewWindow&) {
            ++previews;
            if (auto* report = qobject_cast<TRLReport*>(FormProjeto()->RelatorioExecucao());
                report && report->Pages()) {
                for (int i = 0; i < report->Pages()->pageCount(); ++i)
                    printed << pageTexts(*report->Pages(), i);
            }
        };
        savedSchedule = designerHub()->services().schedule;
        // Records the arguments and task name, and checks that the report form still exists when
        // the scheduler is called.
        designerHub()->services().schedule = [this](const QStringList& arguments, const QString& taskName) {
            scheduled.append({arguments, taskName});
            EXPECT_TRUE(FormForma()) << "the report form stays until the scheduler window closes";
        };
        savedClock = designerHub()->services().clock;
        // A fixed clock keeps any time-based part of the task name stable; tests only check its
        // prefix.
        designerHub()->services().clock = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); };

        // Flushes deferred deletes left by earlier tests before the main window is made.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        createMainWindow()->setInterfaceTexts(1046);
    }

    void TearDown() override
    {
        // browser is a QPointer, so when a test already deleted it, this deletes null and does
        // nothing. The hooks are restored before the report form and the main window fixture go.
        // The data module goes after them, and the settings file is unset last.
        delete browser;
        previewRunner() = savedPreview;
        designerHub()->services().schedule = savedSchedule;
        designerHub()->services().clock = savedClock;
        delete FormForma();
        MainWindowFixture::TearDown();
        delete FormDados();
        setProgramSettingsFile(QString());
    }

    void writeFile(const QString& name, const QByteArray& bytes)
    {
        // The name may include a subfolder, which must already exist, as Mensais does from SetUp.
        QFile file(reports + QLatin1Char('/') + name);
        // An ASSERT here only returns from this helper; the test goes on, so a write failure shows
        // up later as a missing or wrong listing.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A report listing NOME of its query in the detail band, with a "_Parametros" list holding
    // the definitions given (none: no list).
    void writeReport(const QString& name, const QString& sql, const QList<Definition>& parameters)
    {
        // Builds the report in memory: a query on the test connection feeds a data source that
        // drives both the report and a DB text in band RLBand2. The form is saved to the file and
        // then deleted, since only the file is used afterwards.
        TFormForma* form = TFormForma::Create(nullptr);
        auto* query = new TZQuery(form);
        query->SetName(QStringLiteral("ZQuery1"));
        query->SetConnection(FormDados()->VConnection());
        query->SQL()->SetText(sql);
        auto* source = new TDataSource(form);
        source->SetName(QStringLiteral("DataSource1"));
        source->SetDataSet(query);
        auto* report = qobject_cast<TRLReport*>(form->FindComponent(QStringLiteral("RLReport1")));
        ASSERT_NE(report, nullptr);
        report->SetDataSource(source);
        auto* text = new TRLDBText(form);
        text->SetName(QStringLiteral("RLDBText1"));
        text->SetParent(qobject_cast<TWinControl*>(form->FindComponent(QStringLiteral("RLBand2"))));
        text->SetDataSource(source);
        text->SetDataField(QStringLiteral("NOME"));
        // No definitions means no _Parametros component at all, which is why Lista schedules with
        // only the folder and file name and shows no dialog.
        if (!parameters.isEmpty()) {
            auto* list = new TListBox(form);
            list->SetName(QStringLiteral("_Parametros"));
            list->SetParent(form);
            for (const QString& line : definitionLines(parameters, home.path()))
                list->Items()->Add(line);
        }
        GravaRelatorioArquivo(*form, reports + QLatin1Char('/') + name, QStringLiteral(".bak"),
                              ReportWriter::SaveToFile);
        delete form;
    }

    void setScheduler(const QString& ativo)
    {
        // Overwrites the whole settings file with just the AGENDADOR section, so it has to be
        // called before createBrowser for the menu entries to follow it.
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[AGENDADOR]\nATIVO=" + ativo.toUtf8() + "\n");
    }

    TFrmListaArquivos* createBrowser()
    {
        // The browser is parented to the application, and DoCreate runs under runGuarded, so the
        // create-time work happens inside the test.
        browser = new TFrmListaArquivos(Application());
        runGuarded([this] { browser->DoCreate(); });
        return browser;
    }

    void choose(const QString& name)
    {
        TFileListBox* list = browser->FileListBox1;
        // IndexOf gives -1 for a name that is not listed, and the assertion then fails with that
        // name.
        list->SetItemIndex(list->Items()->IndexOf(name));
        ASSERT_GE(list->ItemIndex(), 0) << name.toStdString();
    }

    // The event loop's turn between two commands: a report form closed by the first goes.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QStringList listed() const { return browser->FileListBox1->Items()->toStringList(); }

    QPointer<TFrmListaArquivos> browser;
    TScopedUserServices services;
    ScopedHome home;
    QString reports, settings;
    // Unset makes the values dialog cancel; a map answers it by parameter name.
    std::optional<QMap<QString, QString>> answers;
    QStringList errors, printed;
    int valueDialogs = 0;
    int previews = 0;
    // One entry per scheduler call: the agent arguments, then the task name.
    QList<std::pair<QStringList, QString>> scheduled;
    PreviewRunner savedPreview;
    std::function<void(const QStringList&, const QString&)> savedSchedule;
    std::function<QDateTime()> savedClock;
};

TEST_F(Browser, ListsTheReportFilesOfTheReportsFolderAndFollowsTheTree)
{
    createBrowser();
    EXPECT_TRUE(browser->Visible());
    EXPECT_EQ(browser->FormStyle(), TForm::fsMDIChild);
    // Listing is alphabetical and by extension only: the damaged Quebrado.qvx is listed, notas.txt
    // is not, and Antigo.LQE is.
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("Antigo.LQE"), QStringLiteral("Lista.qvx"),
                                     QStringLiteral("Quebrado.qvx"), QStringLiteral("Vendas.qvx")}));
    EXPECT_EQ(browser->ShellTreeView1->Root(), QDir::cleanPath(reports));
    EXPECT_EQ(browser->selectedFile(), QString());

    // Choosing a folder in the tree lists that folder; the first save proposes it.
    writeFile(QStringLiteral("Mensais/Junho.qvx"), "x");
    // Moving the tree relists the files and also changes the folder the hub proposes for the first
    // save.
    browser->ShellTreeView1->SetPath(reports + QStringLiteral("/Mensais"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Junho.qvx")});
    EXPECT_EQ(QDir::cleanPath(designerHub()->reportBrowser()->browserFolder()),
              QDir::cleanPath(reports + QStringLiteral("/Mensais")));

    // With nothing chosen, the commands that need a file do nothing.
    browser->EditarRelatrio1Click(nullptr);
    browser->ExecutarRelatrio1Click(nullptr);
    browser->Arquivados1Click(nullptr);
    browser->Gerados1Click(nullptr);
    EXPECT_FALSE(FormForma());
    // boxes and messages come from MainWindowFixture; none of them may be touched when no file is
    // chosen.
    EXPECT_TRUE(errors.isEmpty() && boxes.isEmpty() && messages.isEmpty());
}

// The running user's own folder in the users file ("caminhopadrao") roots the browser in place of
// the reports folder, not the folder of the user listed first; F5 reads the users file again, so
// a folder changed meanwhile is followed.
TEST_F(Browser, TheUsersOwnFolderRootsTheBrowserAndF5ReadsItAgain)
{
    // ANA's row points at a folder that is never made. The second row carries the folder under
    // test with a blank on each side, and the root is expected without them.
    const QString usersFile = home.filePath(QStringLiteral("usuarios.cds"));
    const auto writeUsers = [&](const QString& folder) {
        QFile file(usersFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA>"
                                  "<FIELDS><FIELD attrname=\"Usuario\" fieldtype=\"string\" WIDTH=\"30\"/>"
                                  "<FIELD attrname=\"caminhopadrao\" fieldtype=\"string\" WIDTH=\"120\"/>"
                                  "</FIELDS><PARAMS/></METADATA><ROWDATA>"
                                  "<ROW Usuario=\"ANA\" caminhopadrao=\"%1\"/>"
                                  "<ROW Usuario=\"MARIA\" caminhopadrao=\" %2 \"/></ROWDATA></DATAPACKET>")
                       .arg(home.filePath(QStringLiteral("ana")), folder)
                       .toUtf8());
    };
    writeUsers(reports + QStringLiteral("/Mensais"));
    TClientDataSet* users = FormProjeto()->Usuarios;
    // The dataset is closed, repointed and reopened in that order, so it loads the file just
    // written.
    users->Close();
    users->SetFileName(usersFile);
    users->Open();

    createBrowser();
    EXPECT_EQ(browser->ShellTreeView1->Root(), QDir::cleanPath(reports + QStringLiteral("/Mensais")));

    // The file is rewritten after the browser exists; only a fresh read on F5 can make the root
    // follow it.
    writeUsers(home.path());
    quint16 key = 116; // F5
    browser->FileListBox1KeyDown(nullptr, key, TShiftState());
    EXPECT_EQ(browser->ShellTreeView1->Root(), QDir::cleanPath(home.path()));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Browser, ANewFolderIsMadeInsideTheChosenOneOnly)
{
    createBrowser();
    browser->ShellTreeView1->SetPath(reports + QStringLiteral("/Mensais"));
    QString typed;
    // Each prompt answers OK with whatever typed holds at that moment.
    services->inputQuery = [&typed](const QString&, const QString&, QString& value) {
        value = typed;
        return true;
    };
    const struct {
        const char* name;
        bool made;
    } cases[] = {{"Julho", true}, {"../Fora", false}, {"..", false}, {"a/b", false}, {"", false}};
    for (const auto& c : cases) {
        typed = QString::fromUtf8(c.name);
        const int before = int(errors.size());
        browser->btnNewFolderClick(nullptr);
        // Worked cases: "" gives made=false and typed empty, so no new error is expected; "a/b"
        // gives made=false and typed non-empty, so exactly one new error is expected.
        EXPECT_EQ(errors.size() > before, !c.made && !typed.isEmpty()) << c.name;
    }
    EXPECT_TRUE(QFileInfo(reports + QStringLiteral("/Mensais/Julho")).isDir());
    EXPECT_FALSE(QFileInfo::exists(reports + QStringLiteral("/Fora")));
    EXPECT_FALSE(QFileInfo::exists(reports + QStringLiteral("/Mensais/a")));
    // The tree stays on the chosen folder after every attempt, the successful one included.
    EXPECT_EQ(QDir::cleanPath(browser->ShellTreeView1->Path()), QDir::cleanPath(reports + QStringLiteral("/Mensais")));
}

TEST_F(Browser, TheSchedulingEntriesFollowTheSchedulerSwitch)
{
    const struct {
        const char* ativo;
        bool shown;
    } cases[] = {{"SIM", true}, {"sim", true}, {"NAO", false}, {"", false}};
    for (const auto& c : cases) {
        setScheduler(QString::fromLatin1(c.ativo));
        createBrowser();
        EXPECT_EQ(browser->Arquivados1->Visible(), c.shown) << c.ativo;
        EXPECT_EQ(browser->Gerados1->Visible(), c.shown) << c.ativo;
        EXPECT_TRUE(browser->EditarRelatrio1->Visible() && browser->ExecutarRelatrio1->Visible());
        // Each case gets a fresh browser, since the switch is read when the browser is made.
        delete browser;
    }
}

TEST_F(Browser, OpensAReportForDesignAndRefusesASecondOne)
{
    createBrowser();
    choose(QStringLiteral("Vendas.qvx"));
    // selectedFile is the full path, which becomes the form caption, the project caption and the
    // report file name.
    const QString path = browser->selectedFile();
    browser->btnOpenReportClick(nullptr);

    ASSERT_TRUE(FormForma());
    EXPECT_TRUE(FormForma()->FindComponent(QStringLiteral("_Parametros")));
    EXPECT_EQ(FormForma()->Modo, ReportPurpose::Design);
    EXPECT_EQ(FormForma()->Caption(), path);
    EXPECT_EQ(FormProjeto()->Caption(), path);
    EXPECT_EQ(FormProjeto()->ArquivoRelatorio(), path);
    EXPECT_EQ(FormProjeto()->NomeRelatorio(), path);
    EXPECT_TRUE(FormProjeto()->RelatorioAberto());
    EXPECT_FALSE(FormProjeto()->Imprime());
    // The browser shown after it opened the report (an eight-argument start opens it while the
    // browser is made) keeps the report's name, which "Salvar Relatório Como..." needs.
    browser->FormShow(browser);
    EXPECT_EQ(FormProjeto()->NomeRelatorio(), path);

    // Only one report form at a time: every command that would make one says so first.
    TFormForma* open = FormForma();
    choose(QStringLiteral("Lista.qvx"));
    browser->EditarRelatrio1Click(nullptr);
    browser->ExecutarRelatrio1Click(nullptr);
    browser->btnPrintPreviewClick(nullptr);
    browser->Arquivados1Click(nullptr);
    EXPECT_EQ(FormForma(), open);
    // Four commands give four identical boxes and no values dialog, so the open-form check happens
    // before any parameters are asked.
    EXPECT_EQ(boxes, QStringList(4, QStringLiteral("!!!|Atenção Feche o Formulário Primeiro!|beep")));
    EXPECT_EQ(valueDialogs, 0);
}

TEST_F(Browser, AReportThatCannotBeReadLeavesNoReportOpen)
{
    createBrowser();
    // Kept to show that a failed open leaves the project caption unchanged.
    const QString caption = FormProjeto()->Caption();
    choose(QStringLiteral("Quebrado.qvx"));
    browser->EditarRelatrio1Click(nullptr);
    EXPECT_FALSE(FormForma()) << "an empty design under the file's name would overwrite it when saved";
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(FormProjeto()->ArquivoRelatorio(), QString());
    EXPECT_EQ(FormProjeto()->Caption(), caption);

    // Running a damaged file, or one gone since it was listed, names the file in the error box.
    browser->ExecutarRelatrio1Click(nullptr);
    choose(QStringLiteral("Lista.qvx"));
    const QString gone = browser->selectedFile();
    QFile::remove(gone);
    browser->ExecutarRelatrio1Click(nullptr);
    ASSERT_EQ(errors.size(), 2) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.at(1).contains(gone)) << errors.at(1).toStdString();
    EXPECT_FALSE(FormForma());
    EXPECT_EQ(previews, 0);
    // After a failed run, the run button is enabled again.
    EXPECT_TRUE(FormProjeto()->BFormaExecuta->Enabled());
}

TEST_F(Browser, RunsAReportWithTheValuesTheDialogGetsAndFreesItsForm)
{
    createBrowser();
    choose(QStringLiteral("Vendas.qvx"));
    // UF=SP selects Ana and Caio. DESDE is not in the SQL, but the dialog still needs a value for
    // it.
    answers = QMap<QString, QString>{{QStringLiteral("UF"), QStringLiteral("SP")},
                                     {QStringLiteral("DESDE"), QStringLiteral("x")}};
    browser->btnPrintPreviewClick(nullptr);

    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(valueDialogs, 1);
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(printed.contains(QStringLiteral("Ana")) && printed.contains(QStringLiteral("Caio")))
        << printed.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("Bia")));
    // The run-only form is freed by deferred delete, so it is only gone after this flush.
    settle();
    EXPECT_FALSE(FormForma()) << "a run-only report form goes when its run ends";
    EXPECT_TRUE(FormProjeto()->BFormaExecuta->Enabled());
    EXPECT_FALSE(FormProjeto()->BFormaPara->Enabled());

    // "Imprimir" prints instead, once, and the next run previews again.
    QStringList printedReports;
    // PrintProc is a static hook; it is restored right after the one call so later commands print
    // through the default again.
    const auto savedPrint = TRLReport::PrintProc();
    TRLReport::PrintProc() = [&](TRLReport& r) { printedReports << r.Name(); };
    choose(QStringLiteral("Lista.qvx"));
    browser->btnPrintClick(nullptr);
    TRLReport::PrintProc() = savedPrint;
    EXPECT_EQ(printedReports, QStringList{QStringLiteral("RLReport1")});
    // previews stays at 1, so printing did not pass through the preview, and Imprime is reset
    // after it.
    EXPECT_EQ(previews, 1);
    EXPECT_FALSE(FormProjeto()->Imprime());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Browser, SchedulingHandsTheAgentArgumentsAndTaskNameToTheScheduler)
{
    setScheduler(QStringLiteral("SIM"));
    createBrowser();
    // The first agent argument is the file list's current directory.
    const QString folder = browser->FileListBox1->Directory();

    // A value with blanks, quotes and a semicolon stays one argument.
    choose(QStringLiteral("Vendas.qvx"));
    // The value mixes a single quote, a semicolon, blanks and double quotes; the expected list
    // holds it as one unchanged element.
    const QString hostile = QStringLiteral("SP'; rm ~ \"x y\"");
    answers = QMap<QString, QString>{{QStringLiteral("UF"), hostile},
                                     {QStringLiteral("DESDE"), QStringLiteral("01/02/2024")}};
    browser->Arquivados1Click(nullptr);
    ASSERT_EQ(scheduled.size(), 1) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(scheduled[0].first,
              (QStringList{folder, QStringLiteral("Vendas.qvx"), hostile, QStringLiteral("01/02/2024")}));
    // The task name starts with the base name and '#'; the rest is not checked.
    EXPECT_TRUE(scheduled[0].second.startsWith(QStringLiteral("Vendas#"))) << scheduled[0].second.toStdString();

    // No parameter list: the folder and the file only, and no dialog.
    settle();
    choose(QStringLiteral("Lista.qvx"));
    browser->Arquivados1Click(nullptr);
    ASSERT_EQ(scheduled.size(), 2) << (errors + boxes + messages).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(scheduled[1].first, (QStringList{folder, QStringLiteral("Lista.qvx")}));
    // Still 1: Lista has no parameter list, so no dialog opened.
    EXPECT_EQ(valueDialogs, 1);

    // A cancelled dialog, or a value left empty, schedules nothing.
    choose(QStringLiteral("Vendas.qvx"));
    // First a cancelled dialog, then one with DESDE left empty; only the empty value produces a
    // message, and neither schedules anything.
    answers.reset();
    settle();
    browser->Arquivados1Click(nullptr);
    answers = QMap<QString, QString>{{QStringLiteral("UF"), QStringLiteral("SP")}};
    settle();
    browser->Arquivados1Click(nullptr);
    EXPECT_EQ(scheduled.size(), 2);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Você não informou todos os Parametros")});

    // Every scheduling stops and frees its minimized report form again.
    settle();
    EXPECT_FALSE(FormForma());
    EXPECT_TRUE(FormProjeto()->BFormaExecuta->Enabled());
    EXPECT_TRUE(FormProjeto()->TelaComponentes->Enabled());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();

    // With no scheduler window to take it, the user is told so and nothing is scheduled.
    designerHub()->services().schedule = nullptr;
    choose(QStringLiteral("Lista.qvx"));
    browser->Arquivados1Click(nullptr);
    EXPECT_EQ(scheduled.size(), 2);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("!!!|O agendador não está disponível nesta versão.|beep")});
    settle();
    EXPECT_FALSE(FormForma());
}

// The browser's scheduling reads a report only to hand it to the agent: a stranger's report runs
// none of its statements there. Its run ("E&xecutar Relatório") opens what it stored open.
TEST_F(Browser, SchedulingAStrangersReportRunsNothingAndItsRunDoesWhatItStored)
{
    // rowsLeft reads the stranger's own database: it is still 1 after scheduling and 0 once the
    // report is run.
    const StrangerReport stranger(home.filePath(QStringLiteral("vitima.db")), QStringLiteral("stranger-browser"));
    writeFile(QStringLiteral("Estranho.qvx"), stranger.stream());
    setScheduler(QStringLiteral("SIM"));
    createBrowser();
    choose(QStringLiteral("Estranho.qvx"));
    browser->Arquivados1Click(nullptr);
    ASSERT_EQ(scheduled.size(), 1) << (errors + boxes + messages).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(stranger.rowsLeft(), 1);

    settle();
    browser->ExecutarRelatrio1Click(nullptr);
    EXPECT_EQ(stranger.rowsLeft(), 0) << (errors + boxes + messages).join(QLatin1Char('\n')).toStdString();
    // The run is stopped so that its form can be freed at the next settle.
    FormProjeto()->BFormaParaClick(FormProjeto());
    settle();
    EXPECT_FALSE(FormForma());
}

TEST_F(Browser, TheGeneratedEntryShowsTheListForTheReportsBaseName)
{
    setScheduler(QStringLiteral("SIM"));
    // The generated-files list is made by the test and handed to the browser; the QPointer shows
    // whether it still exists when deleted at the end.
    QPointer<TFromGerados> generated = new TFromGerados(Application());
    createBrowser()->setGeneratedList(generated);
    choose(QStringLiteral("Vendas.qvx"));
    // The zero-delay timer only fires once an event loop runs, here while Gerados1Click shows the
    // list, and the queued click ends that wait.
    QTimer::singleShot(0, [generated] { generated->SpeedButton1->Click(); });
    browser->Gerados1Click(nullptr);
    // "Vendas.qvx" loses its extension to give "Vendas", and both the browser and the list hold
    // that name.
    EXPECT_EQ(browser->RelatorioSelecionado, QStringLiteral("Vendas"));
    EXPECT_EQ(generated->RelatorioSelecionado, QStringLiteral("Vendas"));
    delete generated;
}

} // namespace
