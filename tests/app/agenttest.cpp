// The report agent end to end: the real TessaryReportAgente in a folder of its own with its
// settings, reports written by the designer's writer, a real SQLite file or the PostgreSQL test
// server, and the prepared report read back from the generated-reports folder.

#include "data/formdados.h"
#include "data/parametros.h"
#include "document/classregistration.h"
#include "designer/formforma.h"
#include "designer/fromgerados.h"
#include "app/reportagent.h"
#include "document/reportfile.h"
#include "platform/controls/listbox.h"
#include "platform/db/clientdataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/zconnection.h"
#include "platform/db/zquery.h"
#include "platform/pages/graphicstorage.h"
#include "platform/pages/pagedump.h"
#include "platform/report/rldbtext.h"
#include "platform/report/rllabel.h"
#include "platform/report/rlreport.h"
#include "platform/script/pascalscripter.h"
#include "platform/base/stringlist.h"
#include "platform/base/wholefile.h"
#include "fulldisk.h"
#include "privateusermanager.h"
#include "platform/scheduler/agentcommand.h"
#include "platform/scheduler/taskstore.h"
#include "testservers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

struct Definition {
    const char* nome;
    const char* tipo;
};

// The lines a "_Parametros" list holds for `definitions`.
QStringList definitionLines(const QList<Definition>& definitions, const QString& folder)
{
    TClientDataSet cds;
    DefineCamposParametros(cds);
    cds.CreateDataSet();
    for (const Definition& d : definitions) {
        cds.Append();
        cds.FieldByName(QStringLiteral("Nome"))->SetAsString(QString::fromLatin1(d.nome));
        cds.FieldByName(QStringLiteral("Tipo"))->SetAsString(QString::fromLatin1(d.tipo));
        cds.Post();
    }
    const QString path = folder + QStringLiteral("/definicoes.xml");
    cds.SaveToFile(path, Db::dfXML);
    TStringList lines;
    lines.LoadFromFile(path);
    QStringList result;
    for (int i = 0; i < lines.Count(); ++i)
        result << lines.Strings(i);
    return result;
}

struct AgentRun {
    int exitCode = -1;
    QString standardError;
};

// The agent in a folder of its own ("bin", where it reads "tessary.ini" and "tessary.dat"), a
// reports folder and a generated-reports folder. Reports are made with the designer's own writer,
// their query on the shared connection.
class Agent : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerAllClasses(); }

    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        bin = home.filePath(QStringLiteral("bin"));
        reports = home.filePath(QStringLiteral("relatorios"));
        generated = home.filePath(QStringLiteral("gerados"));
        for (const QString& folder : {bin, reports})
            ASSERT_TRUE(QDir().mkpath(folder));
        program = bin + QStringLiteral("/TessaryReportAgente");
        // The program finds its settings beside the file that runs: a hard link names it there
        // without a copy of the whole program (a copy where links cannot be made).
        if (::link(TESSARY_AGENT_EXE, QFile::encodeName(program).constData()) != 0) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(TESSARY_AGENT_EXE), program));
        }
        writeFile(bin + QStringLiteral("/tessary.dat"), "controls_cp=GET_ACP\nAutoEncodeStrings=ON\ncodepage=UTF8\n");

        setFormDados(new TFormDados(nullptr));
        findDataModuleReferences();
    }

    void TearDown() override { delete FormDados(); }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(bytes);
    }

    // Settings for a SQLite file (the login's "sqlite-3" kind).
    void useSqlite(const QString& file, const QString& generatedFolder)
    {
        writeFile(bin + QStringLiteral("/tessary.ini"),
                  "[GERAR]\nCAMINHO=" + generatedFolder.toUtf8() + "\nEXECUTA=" + bin.toUtf8()
                      + "\n[BancoDataBase]\nvIndex=10\nOrcaSqlDatabase=" + file.toUtf8() + "\n");
    }

    // Settings for a PostgreSQL server (the login's "postgresql" kind); the password is in a
    // password file of the client library, never in the settings.
    void usePostgres(const TestServer& pg, int port)
    {
        writeFile(bin + QStringLiteral("/tessary.ini"),
                  "[GERAR]\nCAMINHO=" + generated.toUtf8() + "\n[BancoDataBase]\nvIndex=4\nPgSqlHost="
                      + pg.host.toUtf8() + "\nPgSqlPort=" + QByteArray::number(port) + "\nPgSqlDatabase="
                      + pg.database.toUtf8() + "\nPgSqlLogin=" + pg.user.toUtf8() + "\nPgSqlEsquema=public\n");
        passwordFile = home.filePath(QStringLiteral("pgpass"));
        writeFile(passwordFile, "*:*:*:" + pg.user.toUtf8() + ":" + pg.password.toUtf8() + "\n");
        QFile::setPermissions(passwordFile, QFile::ReadOwner | QFile::WriteOwner);
    }

    // A report listing NOME of `sql` in its detail band, with the parameter definitions given
    // and the script given (none: neither).
    void writeReport(const QString& name, const QString& sql, const QList<Definition>& parameters,
                     const QString& script = QString())
    {
        std::unique_ptr<TFormForma> form(TFormForma::Create(nullptr));
        auto* query = new TZQuery(form.get());
        query->SetName(QStringLiteral("ZQuery1"));
        query->SetConnection(FormDados()->VConnection());
        query->SQL()->SetText(sql);
        auto* source = new TDataSource(form.get());
        source->SetName(QStringLiteral("DataSource1"));
        source->SetDataSet(query);
        auto* report = qobject_cast<TRLReport*>(form->FindComponent(QStringLiteral("RLReport1")));
        ASSERT_NE(report, nullptr);
        report->SetDataSource(source);
        auto* text = new TRLDBText(form.get());
        text->SetName(QStringLiteral("RLDBText1"));
        text->SetParent(qobject_cast<TWinControl*>(form->FindComponent(QStringLiteral("RLBand2"))));
        text->SetDataSource(source);
        text->SetDataField(QStringLiteral("NOME"));
        auto* label = new TRLLabel(form.get());
        label->SetName(QStringLiteral("RLLabel1"));
        label->SetParent(qobject_cast<TWinControl*>(form->FindComponent(QStringLiteral("RLBand1"))));
        label->SetCaption(QStringLiteral("Clientes"));
        if (!parameters.isEmpty()) {
            auto* list = new TListBox(form.get());
            list->SetName(QStringLiteral("_Parametros"));
            list->SetParent(form.get());
            for (const QString& line : definitionLines(parameters, home.path()))
                list->Items()->Add(line);
        }
        if (!script.isEmpty()) {
            auto* scripter = new TatPascalFormScripter(form.get());
            scripter->SetName(QStringLiteral("atPascalFormScripter1"));
            scripter->SourceCode()->SetText(script);
        }
        GravaRelatorioArquivo(*form, reports + QLatin1Char('/') + name, QStringLiteral(".bak"),
                              ReportWriter::SaveToFile);
    }

    AgentRun runAgent(const QStringList& arguments)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));                 // the agent chooses offscreen itself
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":999")); // a display it must not use
        env.insert(QStringLiteral("HOME"), home.path());
        if (!passwordFile.isEmpty())
            env.insert(QStringLiteral("PGPASSFILE"), passwordFile);
        if (!temporaryFolder.isEmpty()) {
            env.insert(QStringLiteral("TMPDIR"), temporaryFolder);
            // As a session has one (else Qt makes its own runtime folder in TMPDIR).
            const QString runtime = home.filePath(QStringLiteral("run"));
            QDir().mkpath(runtime);
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        }
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        if (whenRunning)
            whenRunning(process);
        AgentRun run;
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "the agent did not end (a box waiting for a person?)";
            return run;
        }
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        run.standardError = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    // Starts `count` agents on the same arguments at once (as tasks of one report firing in the
    // same second) and answers their exit statuses.
    QList<int> runAgentsAtOnce(int count, const QStringList& arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("HOME"), home.path());
        if (!passwordFile.isEmpty())
            env.insert(QStringLiteral("PGPASSFILE"), passwordFile);
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int i = 0; i < count; ++i) {
            processes.push_back(std::make_unique<QProcess>());
            processes.back()->setProcessEnvironment(env);
            processes.back()->start(program, arguments);
        }
        QList<int> codes;
        for (auto& process : processes) {
            if (!process->waitForFinished(180000)) {
                process->kill();
                process->waitForFinished();
            }
            codes << (process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -2);
        }
        return codes;
    }

    // Adds lines to section GERAR of the agent's settings.
    void addToGerar(const QByteArray& lines)
    {
        QFile file(bin + QStringLiteral("/tessary.ini"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        text.replace(QByteArray("[GERAR]\n"), QByteArray(QByteArray("[GERAR]\n") + lines));
        writeFile(file.fileName(), text);
    }

    QStringList preparedReports(const QString& folder) const
    {
        return QDir(folder).entryList({QStringLiteral("*.rpf")}, QDir::Files);
    }

    QStringList everythingIn(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QString logOf(const QString& folder) const
    {
        QFile file(QDir(folder).filePath(ReportAgent::kLogName));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The texts of every page of the one prepared report in `folder`.
    QStringList printedTexts(const QString& folder)
    {
        const QStringList files = preparedReports(folder);
        EXPECT_EQ(files.size(), 1) << files.join(QLatin1Char(',')).toStdString();
        if (files.size() != 1)
            return {};
        TRLGraphicStorage pages;
        pages.LoadFromFile(QDir(folder).filePath(files.first()));
        QStringList texts;
        for (int i = 0; i < pages.pageCount(); ++i)
            texts << pageTexts(pages, i);
        return texts;
    }

    // The table on a database server, through a connection of its own.
    void createClientesOn(const TestServer& server, const QString& table)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("agent-setup"));
            db.setHostName(server.host);
            db.setPort(server.port);
            db.setDatabaseName(server.database);
            db.setUserName(server.user);
            db.setPassword(server.password);
            if (db.open())
                createClientes(db, table);
            else
                ADD_FAILURE() << db.lastError().text().toStdString();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("agent-setup"));
    }

    void createClientes(QSqlDatabase& db, const QString& table)
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table)));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE %1 (NOME VARCHAR(60), IDADE INTEGER, NASC DATE)").arg(table)));
        struct Row {
            QString nome;
            int idade;
            QDate nasc;
        };
        const QList<Row> rows = {{QStringLiteral("Ana"), 20, QDate(2004, 5, 1)},
                                 {QStringLiteral("D'Ávila da Silva"), 40, QDate(1984, 2, 10)},
                                 {QStringLiteral("x' OR '1'='1"), 50, QDate(1974, 7, 7)},
                                 {QStringLiteral("Zeca"), 60, QDate(1964, 12, 31)}};
        for (const Row& row : rows) {
            q.prepare(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?)").arg(table));
            q.addBindValue(row.nome);
            q.addBindValue(row.idade);
            q.addBindValue(row.nasc);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
    }

    // Runs `count` agents of "Lista.qvx" at once: each must end well with a whole file of its own.
    void checkEachRunKeepsItsFile(int count)
    {
        EXPECT_EQ(runAgentsAtOnce(count, {reports, QStringLiteral("Lista.qvx")}), QList<int>(count, 0))
            << logOf(generated).toStdString();
        const QStringList files = preparedReports(generated);
        EXPECT_EQ(files.size(), count) << files.join(QLatin1Char(',')).toStdString();
        const QString log = logOf(generated);
        EXPECT_EQ(log.count(QLatin1String(": Wrote ")), count) << log.toStdString();
        for (const QString& file : files) {
            EXPECT_EQ(log.count(QLatin1Char('/') + file + QStringLiteral(" (")), 1) << file.toStdString();
            TRLGraphicStorage pages;
            EXPECT_NO_THROW(pages.LoadFromFile(QDir(generated).filePath(file))) << file.toStdString();
            EXPECT_GT(pages.pageCount(), 0);
        }
        EXPECT_EQ(everythingIn(generated).size(), count + 1) << "a temporary file was left";
    }

    // A SQLite file with the table CLIENTES of createClientes.
    QString sqliteClientes()
    {
        const QString file = home.filePath(QStringLiteral("vendas.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("agent-setup"));
            db.setDatabaseName(file);
            EXPECT_TRUE(db.open());
            createClientes(db, QStringLiteral("CLIENTES"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("agent-setup"));
        return file;
    }

    // Runs the same report with values that would change the statement if they were pasted into
    // it: each must reach its parameter as one bound value.
    void checkValuesAreBound(const QString& table)
    {
        writeReport(QStringLiteral("Clientes.qvx"),
                    QStringLiteral("SELECT NOME FROM %1 WHERE (NOME = :NOME OR IDADE >= :IDADE) AND NASC >= :DESDE "
                                   "ORDER BY IDADE")
                        .arg(table),
                    {{"NOME", "STRING"}, {"IDADE", "INTEIRO"}, {"DESDE", "DATA"}});
        struct Case {
            QStringList values;
            QStringList names;
        };
        // The texts are what the browser hands over: each value as its field shows it.
        const QString always = QStringLiteral("01/01/1900");
        const Case cases[] = {
            {{QStringLiteral("D'Ávila da Silva"), QStringLiteral("99"), always}, {QStringLiteral("D'Ávila da Silva")}},
            {{QStringLiteral("x' OR '1'='1"), QStringLiteral("99"), always}, {QStringLiteral("x' OR '1'='1")}},
            {{QStringLiteral("' OR 1=1 --"), QStringLiteral("99"), always}, {}},
            {{QStringLiteral("Ana"), QStringLiteral("50"), always},
             {QStringLiteral("Ana"), QStringLiteral("x' OR '1'='1"), QStringLiteral("Zeca")}},
            {{QStringLiteral("Ana"), QStringLiteral("30"), QStringLiteral("01/01/1980")},
             {QStringLiteral("Ana"), QStringLiteral("D'Ávila da Silva")}},
        };
        for (const Case& c : cases) {
            QDir(generated).removeRecursively();
            const AgentRun run = runAgent(QStringList{reports, QStringLiteral("Clientes.qvx")} + c.values);
            ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
            const QStringList texts = printedTexts(generated);
            QStringList names;
            for (const QString& text : texts) {
                if (text != QLatin1String("Clientes"))
                    names << text;
            }
            EXPECT_EQ(names, c.names) << c.values.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(preparedReports(generated).value(0).startsWith(QLatin1String("Clientes#")));
        }
    }

    QTemporaryDir home;
    QString bin, reports, generated, program, passwordFile;
    // The agent's temporary folder (TMPDIR), when a test looks into it.
    QString temporaryFolder;
    // Called with the agent started, before the test waits for it to end.
    std::function<void(QProcess&)> whenRunning;
};

TEST_F(Agent, ValuesReachTheirParametersBoundOnSqlite)
{
    const QString file = sqliteClientes();
    useSqlite(file, generated);
    checkValuesAreBound(QStringLiteral("CLIENTES"));
    EXPECT_TRUE(logOf(generated).contains(QLatin1String("Wrote "))) << logOf(generated).toStdString();
}

TEST_F(Agent, ValuesReachTheirParametersBoundOnPostgres)
{
    const TestServer pg = TestServer::postgres();
    if (!pg.available())
        GTEST_SKIP() << pg.missing.toStdString();
    const QString table = QStringLiteral("agente_clientes");
    ASSERT_NO_FATAL_FAILURE(createClientesOn(pg, table));
    usePostgres(pg, pg.port);
    checkValuesAreBound(table);
}

// Every failure: a line in the log of the generated-reports folder saying why, a non-zero exit
// status, and no prepared report (nor a temporary one) left there.
TEST_F(Agent, FailuresAreLoggedWithAnExitStatusAndLeaveNoFile)
{
    const QString file = sqliteClientes();
    writeReport(QStringLiteral("Lista.qvx"), QStringLiteral("SELECT NOME FROM CLIENTES ORDER BY NOME"), {});
    writeReport(QStringLiteral("Vendas.qvx"), QStringLiteral("SELECT NOME FROM CLIENTES WHERE IDADE >= :IDADE"),
                {{"IDADE", "INTEIRO"}});
    writeReport(QStringLiteral("Script.qvx"), QStringLiteral("SELECT NOME FROM CLIENTES"), {},
                QStringLiteral("begin\n  raise Exception.Create('falha do script');\nend.\n"));
    writeReport(QStringLiteral("Coluna.qvx"), QStringLiteral("SELECT NOME FROM TABELA_QUE_NAO_EXISTE"), {});
    writeFile(reports + QStringLiteral("/Quebrado.qvx"), "this is no report");

    struct Case {
        const char* what;
        QStringList arguments;
        bool deadDatabase;
        int exitCode;
        const char* logged;
    };
    const Case cases[] = {
        {"missing report",
         {reports, QStringLiteral("NaoExiste.qvx")},
         false,
         ReportAgent::ReportError,
         "Cannot read the report"},
        {"damaged report",
         {reports, QStringLiteral("Quebrado.qvx")},
         false,
         ReportAgent::ReportError,
         "Cannot read the report"},
        {"dead database",
         {reports, QStringLiteral("Lista.qvx")},
         true,
         ReportAgent::DatabaseError,
         "Cannot connect to the database"},
        {"missing table",
         {reports, QStringLiteral("Coluna.qvx")},
         false,
         ReportAgent::RunError,
         "TABELA_QUE_NAO_EXISTE"},
        {"script error", {reports, QStringLiteral("Script.qvx")}, false, ReportAgent::RunError, "falha do script"},
        {"too few values",
         {reports, QStringLiteral("Vendas.qvx")},
         false,
         ReportAgent::RunError,
         "1 parameter(s) and 0 value(s)"},
        {"a value its type cannot read",
         {reports, QStringLiteral("Vendas.qvx"), QStringLiteral("vinte")},
         false,
         ReportAgent::RunError,
         "vinte"},
        {"an empty value, which the browser refuses",
         {reports, QStringLiteral("Vendas.qvx"), QString()},
         false,
         ReportAgent::UsageError,
         "Você não informou todos os Parametros: value 1 of 1 is empty"},
        {"values for no parameters",
         {reports, QStringLiteral("Lista.qvx"), QStringLiteral("a b")},
         false,
         ReportAgent::UsageError,
         "no parameters"},
        {"no report named", {reports}, false, ReportAgent::UsageError, "Usage:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(generated).removeRecursively();
        if (c.deadDatabase) {
            // A PostgreSQL server that is not there: nothing listens on the port.
            TestServer dead;
            dead.host = QStringLiteral("127.0.0.1");
            dead.database = QStringLiteral("nada");
            dead.user = QStringLiteral("ninguem");
            usePostgres(dead, 1);
        } else {
            useSqlite(file, generated);
        }
        const AgentRun run = runAgent(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.standardError.toStdString();
        EXPECT_EQ(everythingIn(generated), QStringList{ReportAgent::kLogName});
        const QString log = logOf(generated);
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.logged))) << log.toStdString();
    }

    // Without a generated-reports folder there is no log to write: standard error says why.
    writeFile(bin + QStringLiteral("/tessary.ini"), "[BancoDataBase]\nvIndex=10\n");
    const AgentRun run = runAgent({reports, QStringLiteral("Lista.qvx")});
    EXPECT_EQ(run.exitCode, ReportAgent::SettingsError);
    EXPECT_TRUE(run.standardError.contains(QLatin1String("CAMINHO"))) << run.standardError.toStdString();
}

// A script's questions are answered No, its input boxes and modal windows Cancel, at once: the
// run goes on.
TEST_F(Agent, ScriptBoxesAreAnsweredWithoutAPerson)
{
    const QString file = sqliteClientes();
    useSqlite(file, generated);
    writeReport(QStringLiteral("Perguntas.qvx"), QStringLiteral("SELECT NOME FROM CLIENTES WHERE IDADE > 55"), {},
                QStringLiteral("var s: string; f: TForm;\n"
                               "begin\n"
                               "  s := 'x';\n"
                               "  if MessageDlg('Continuar?', mtConfirmation, [mbYes, mbNo], 0) = mrNo then\n"
                               "    RLLabel1.Caption := 'respondeu nao';\n"
                               "  if not InputQuery('Titulo', 'Valor', s) then\n"
                               "    RLLabel1.Caption := RLLabel1.Caption + ' e cancelou';\n"
                               "  f := TForm.Create(nil);\n"
                               "  if f.ShowModal = mrCancel then\n"
                               "    RLLabel1.Caption := RLLabel1.Caption + ' e fechou';\n"
                               "  f.Free;\n"
                               "  ShowMessage('aviso do script');\n"
                               "end.\n"));
    const AgentRun run = runAgent({reports, QStringLiteral("Perguntas.qvx")});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_EQ(printedTexts(generated),
              (QStringList{QStringLiteral("respondeu nao e cancelou e fechou"), QStringLiteral("Zeca")}));
    EXPECT_TRUE(logOf(generated).contains(QLatin1String("aviso do script")));
}

// A disk the report does not fit on: the log takes the line (room for it was kept by an earlier
// run), the prepared report is not there, and no temporary file is left.
TEST_F(Agent, AFullDiskIsLoggedAndLeavesNoHalfWrittenFile)
{
    FullDisk disk(512 * 1024);
    TESSARY_NEED_FULL_DISK(disk);
    const QString file = home.filePath(QStringLiteral("vendas.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("agent-setup"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE CLIENTES (NOME VARCHAR(60), IDADE INTEGER)")));
        ASSERT_TRUE(db.transaction());
        for (int i = 0; i < 3000; ++i)
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO CLIENTES VALUES ('Cliente número %1', %1)").arg(i)));
        ASSERT_TRUE(db.commit());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("agent-setup"));
    const QString folder = disk.path(QStringLiteral("gerados"));
    useSqlite(file, folder);
    writeReport(QStringLiteral("Longo.qvx"), QStringLiteral("SELECT NOME FROM CLIENTES ORDER BY IDADE"), {});

    AgentRun run = runAgent({reports, QStringLiteral("Longo.qvx")});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    ASSERT_EQ(preparedReports(folder).size(), 1);
    ASSERT_TRUE(QFile::remove(QDir(folder).filePath(preparedReports(folder).first())));

    disk.fill();
    run = runAgent({reports, QStringLiteral("Longo.qvx")});
    EXPECT_EQ(run.exitCode, ReportAgent::WriteError) << run.standardError.toStdString();
    EXPECT_EQ(everythingIn(folder), QStringList{ReportAgent::kLogName});
    EXPECT_TRUE(logOf(folder).contains(QLatin1String("Cannot write"))) << logOf(folder).toStdString();
    disk.makeRoom();
}

// Agents of one report started at once (tasks firing in the same second) each keep their own
// prepared report: none replaces another's, and each says in the log which file it wrote.
TEST_F(Agent, AgentsStartedAtOnceEachKeepTheirOwnReportOnSqlite)
{
    useSqlite(sqliteClientes(), generated);
    writeReport(QStringLiteral("Lista.qvx"), QStringLiteral("SELECT NOME FROM CLIENTES ORDER BY NOME"), {});
    checkEachRunKeepsItsFile(8);
}

TEST_F(Agent, AgentsStartedAtOnceEachKeepTheirOwnReportOnPostgres)
{
    const TestServer pg = TestServer::postgres();
    if (!pg.available())
        GTEST_SKIP() << pg.missing.toStdString();
    ASSERT_NO_FATAL_FAILURE(createClientesOn(pg, QStringLiteral("agente_corrida")));
    usePostgres(pg, pg.port);
    writeReport(QStringLiteral("Lista.qvx"), QStringLiteral("SELECT NOME FROM agente_corrida ORDER BY NOME"), {});
    checkEachRunKeepsItsFile(20);
}

// A report that never ends, in its script or in its SQL, is stopped at the time limit: the log
// says so, the status is its own, and neither a prepared report nor a temporary file is left. A
// signal (the service manager's own limit, a stop) ends a run the same way.
TEST_F(Agent, ARunPastItsTimeLimitIsStoppedAndLeavesNothing)
{
    useSqlite(sqliteClientes(), generated);
    addToGerar("TEMPO_LIMITE=2\n");
    const QString endless =
        QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT %1 AS NOME FROM r");
    writeReport(QStringLiteral("Laco.qvx"), QStringLiteral("SELECT NOME FROM CLIENTES"), {},
                QStringLiteral("var i: Integer;\nbegin\n  i := 0;\n  while True do i := i + 1;\nend.\n"));
    writeReport(QStringLiteral("Linhas.qvx"), endless.arg(QStringLiteral("'linha ' || n")), {});
    writeReport(QStringLiteral("Conta.qvx"), endless.arg(QStringLiteral("count(*)")), {});
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    temporaryFolder = temporary.path();
    for (const char* report : {"Laco.qvx", "Linhas.qvx", "Conta.qvx"}) {
        SCOPED_TRACE(report);
        QDir(generated).removeRecursively();
        QElapsedTimer clock;
        clock.start();
        const AgentRun run = runAgent({reports, QString::fromLatin1(report)});
        EXPECT_EQ(run.exitCode, ReportAgent::Stopped) << run.standardError.toStdString();
        EXPECT_LT(clock.elapsed(), 30000);
        EXPECT_EQ(everythingIn(generated), QStringList{ReportAgent::kLogName});
        EXPECT_TRUE(logOf(generated).contains(
            QLatin1String("Stopped: the run passed its time limit of 2 second(s) (TEMPO_LIMITE of section GERAR)")))
            << logOf(generated).toStdString();
        EXPECT_TRUE(QDir(temporaryFolder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            << QDir(temporaryFolder)
                   .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                   .join(QLatin1Char(','))
                   .toStdString();
    }

    addToGerar("TEMPO_LIMITE=600\n");
    QDir(generated).removeRecursively();
    whenRunning = [this](QProcess& process) {
        ASSERT_TRUE(
            PrivateUserManager::waitFor([&] { return logOf(generated).contains(QLatin1String("Running")); }, 30000));
        process.terminate();
    };
    const AgentRun run = runAgent({reports, QStringLiteral("Laco.qvx")});
    whenRunning = nullptr;
    EXPECT_EQ(run.exitCode, ReportAgent::Stopped) << run.standardError.toStdString();
    EXPECT_TRUE(logOf(generated).contains(QLatin1String("Stopped: signal 15"))) << logOf(generated).toStdString();
    EXPECT_EQ(everythingIn(generated), QStringList{ReportAgent::kLogName});
}

// The values are the report's, all of them: those that look like Qt's own options reach their
// parameters as they were given.
TEST_F(Agent, ValuesThatLookLikeQtOptionsAreTheReportsValues)
{
    useSqlite(sqliteClientes(), generated);
    // A style sheet Qt would read (the value is short: the parameter holds 20 characters).
    const QString styleSheet = QStringLiteral("estilo.qss");
    QList<Definition> parameters;
    QStringList terms;
    static const char* const kNames[] = {"A", "B", "C", "D", "E", "F", "G"};
    for (const char* name : kNames) {
        parameters << Definition{name, "STRING"};
        terms << QStringLiteral(":") + QString::fromLatin1(name);
    }
    writeReport(QStringLiteral("Eco.qvx"),
                QStringLiteral("SELECT %1 AS NOME").arg(terms.join(QStringLiteral(" || ' ' || "))), parameters);
    const QStringList values{QStringLiteral("-platform"),
                             QStringLiteral("xcb"),
                             QStringLiteral("-style"),
                             QStringLiteral("x"),
                             QStringLiteral("-reverse"),
                             QStringLiteral("-stylesheet"),
                             styleSheet};
    const AgentRun run = runAgent(QStringList{reports, QStringLiteral("Eco.qvx")} + values);
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_EQ(printedTexts(generated), (QStringList{QStringLiteral("Clientes"), values.join(QLatin1Char(' '))}));
}

// A line break or another control character in the report's name or in a value is written as
// an escape: every line of the log is one line the agent wrote.
TEST_F(Agent, NoArgumentForgesALogLine)
{
    useSqlite(sqliteClientes(), generated);
    writeReport(QStringLiteral("Vendas.qvx"), QStringLiteral("SELECT NOME FROM CLIENTES WHERE IDADE >= :IDADE"),
                {{"IDADE", "INTEIRO"}});
    const QString forged = QStringLiteral("2000-01-01 00:00:00 Vendas.qvx: Wrote /tmp/Vendas.rpf (1 page(s))");
    EXPECT_EQ(runAgent({reports, QStringLiteral("Nada.qvx\n") + forged}).exitCode, ReportAgent::ReportError);
    EXPECT_EQ(runAgent({reports, QStringLiteral("Vendas.qvx"), QStringLiteral("1\r\n") + forged}).exitCode,
              ReportAgent::RunError);
    EXPECT_EQ(runAgent({reports, QStringLiteral("Vendas.qvx"), QStringLiteral("\x1b[2K\u2028") + forged}).exitCode,
              ReportAgent::RunError);
    const QString log = logOf(generated);
    const QRegularExpression stamped(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d "));
    for (const QString& line : log.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        EXPECT_TRUE(stamped.match(line).hasMatch()) << line.toStdString();
        EXPECT_FALSE(line.startsWith(QLatin1String("2000-01-01"))) << line.toStdString();
    }
    EXPECT_TRUE(log.contains(QLatin1String("Nada.qvx\\n2000-01-01"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QLatin1String("1\\r\\n2000-01-01"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QLatin1String("\\x{1b}[2K\\x{2028}2000-01-01"))) << log.toStdString();
}

// A task scheduled as the wizard stores it, under a real systemd user manager: the timer fires
// within seconds, the agent writes the report, and the generated-reports list shows it.
TEST_F(Agent, AScheduledTimerRunsTheAgentAndTheGeneratedListShowsItsReport)
{
    PrivateUserManager manager;
    QString why;
    if (!manager.start(&why))
        GTEST_SKIP() << why.toStdString();
    const QString file = sqliteClientes();
    useSqlite(file, generated);
    writeReport(QStringLiteral("Clientes.qvx"), QStringLiteral("SELECT NOME FROM CLIENTES WHERE NOME = :NOME"),
                {{"NOME", "STRING"}});

    SystemdTaskStore store(manager.unitFolder(), std::make_unique<SystemctlUser>());
    ScheduledTask task;
    task.name = QStringLiteral("Clientes#13_12_2026 20_00_00");
    task.application = AgentCommand::program(bin);
    task.workingDirectory = bin;
    task.arguments =
        AgentCommand::arguments(reports, QStringLiteral("Clientes.qvx"), {QStringLiteral("D'Ávila da Silva")});
    PrivateUserManager::saveToRunSoon(store, task);

    ASSERT_TRUE(PrivateUserManager::waitFor([&] { return !preparedReports(generated).isEmpty(); }, 240000))
        << "no report after the timer's time; the log: " << logOf(generated).toStdString();
    PrivateUserManager::waitFor([&] { return store.state(task.name).status != TaskState::Running; }, 30000);
    EXPECT_EQ(store.state(task.name).lastResult, QStringLiteral("success"));
    EXPECT_EQ(printedTexts(generated), (QStringList{QStringLiteral("Clientes"), QStringLiteral("D'Ávila da Silva")}));

    TFromGerados::setSettingsFile(bin + QStringLiteral("/tessary.ini"));
    TFromGerados list;
    list.RelatorioSelecionado = QStringLiteral("Clientes");
    list.FormShow(&list);
    TFromGerados::setSettingsFile(QString());
    ASSERT_EQ(list.ListBox1->Items()->Count(), 1);
    EXPECT_EQ(list.ListBox1->Items()->Strings(0), generated + QLatin1Char('/') + preparedReports(generated).first());
    store.remove(task.name);
    ASSERT_TRUE(QFile::remove(QDir(generated).filePath(preparedReports(generated).first())));

    // Through tasks as well: values that look like Qt's options reach the report, and a run past
    // its time limit ends with a status of its own, which the service manager keeps. (Their
    // names hold ":", as a name the wizard proposes may.)
    addToGerar("TEMPO_LIMITE=3\n");
    writeReport(QStringLiteral("Eco.qvx"), QStringLiteral("SELECT :A || ' ' || :B AS NOME"),
                {{"A", "STRING"}, {"B", "STRING"}});
    writeReport(QStringLiteral("Laco.qvx"), QStringLiteral("SELECT NOME FROM CLIENTES"), {},
                QStringLiteral("var i: Integer;\nbegin\n  i := 0;\n  while True do i := i + 1;\nend.\n"));
    ScheduledTask eco = task;
    eco.name = QStringLiteral("Eco: -platform xcb");
    eco.arguments = AgentCommand::arguments(reports, QStringLiteral("Eco.qvx"),
                                            {QStringLiteral("-platform"), QStringLiteral("xcb")});
    // A year from now: runs only when told to, and its timer keeps the service's last result.
    eco.trigger.startDate = QDate::currentDate().addYears(1);
    eco.timeLimit = 3;
    ScheduledTask laco = eco;
    laco.name = QStringLiteral("Laco: 10:30");
    laco.arguments = AgentCommand::arguments(reports, QStringLiteral("Laco.qvx"), {});
    for (const ScheduledTask& t : {eco, laco}) {
        store.save(t);
        store.runNow(t.name);
    }
    for (const ScheduledTask& t : {eco, laco}) {
        ASSERT_TRUE(PrivateUserManager::waitFor(
            [&] {
                const TaskState state = store.state(t.name);
                return state.status != TaskState::Running && !state.lastResult.isEmpty();
            },
            60000))
            << t.name.toStdString() << "; the log: " << logOf(generated).toStdString();
    }
    EXPECT_EQ(store.state(eco.name).lastResult, QStringLiteral("success"));
    EXPECT_EQ(store.state(laco.name).lastResult, QStringLiteral("exit-code %1").arg(int(ReportAgent::Stopped)));
    EXPECT_EQ(store.state(laco.name).status, TaskState::Terminated);
    EXPECT_EQ(printedTexts(generated), (QStringList{QStringLiteral("Clientes"), QStringLiteral("-platform xcb")}));
    EXPECT_TRUE(preparedReports(generated).value(0).startsWith(QLatin1String("Eco#")));
    EXPECT_TRUE(logOf(generated).contains(QLatin1String("Laco.qvx: Stopped: the run passed its time limit of 3")))
        << logOf(generated).toStdString();
    store.remove(eco.name);
    store.remove(laco.name);
}

// The agent's run opens what the report stored open, as the designer's run does: the reading
// opened nothing, and the run begins by opening it. The marked query here is left alone by the
// run's dataset steps (its Tag), so only its stored state opens it.
TEST_F(Agent, TheRunOpensWhatTheReportStoredOpen)
{
    const QString file = home.filePath(QStringLiteral("vendas.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("agent-setup"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        createClientes(db, QStringLiteral("CLIENTES"));
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE MARCAS (a INTEGER)")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO MARCAS VALUES (1)")));
    }
    const auto marks = [] {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("agent-setup")));
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM MARCAS")) && q.next() ? q.value(0).toInt() : -1;
    };
    useSqlite(file, generated);
    writeReport(QStringLiteral("Lista.qvx"), QStringLiteral("SELECT NOME FROM CLIENTES WHERE IDADE > 55"), {});
    const QString path = reports + QStringLiteral("/Lista.qvx");
    {
        std::unique_ptr<TFormForma> form(TFormForma::Create(nullptr));
        QString error;
        LeRelatorioOuRestaura(*form, readWholeFile(path, &error).value_or(QByteArray()));
        auto* marca = new TZQuery(form.get());
        marca->SetName(QStringLiteral("Marca"));
        marca->SetConnection(FormDados()->VConnection());
        marca->SQL()->SetText(QStringLiteral("DELETE FROM MARCAS RETURNING a"));
        marca->SetTag(1);
        // Stored open, as a report read from a file that says so.
        marca->setStateFlag(TComponent::Loading);
        marca->setProperty("Active", true);
        marca->Loaded();
        GravaRelatorioArquivo(*form, path, QStringLiteral(".bak"), ReportWriter::SaveToFile);
    }
    EXPECT_EQ(marks(), 1);
    const AgentRun run = runAgent({reports, QStringLiteral("Lista.qvx")});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_EQ(marks(), 0);
    EXPECT_EQ(printedTexts(generated), (QStringList{QStringLiteral("Clientes"), QStringLiteral("Zeca")}));
    QSqlDatabase::removeDatabase(QStringLiteral("agent-setup"));
}

} // namespace
