/*
 * Tests the report repository window `TForm1` together with the main window. Each test runs twice,
 * once on a SQLite file and once on the PostgreSQL test server. `SetUp` connects the data module,
 * writes the ini setting for repository mode and replaces common dialogs with a runner that
 * records filters and answers `fileAnswer`. Tests build the tables from the docs/sql script, drive
 * the designer through `FormProjeto` commands and read C_ROTINAS back directly. `TearDown` expects
 * `errors` to be empty, so a test that provokes an error must clear it.
 */
#include "document/programfiles.h"
#include "mainwindowfixture.h"
#include "testservers.h"

#include "data/formdados.h"
#include "document/classregistration.h"
#include "designer/frmlistaobjetosbanco.h"
#include "document/reportfile.h"
#include "platform/base/abort.h"
#include "platform/base/inifile.h"
#include "platform/base/stringlist.h"
#include "platform/controls/combobox.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/userservices.h"
#include "platform/db/field.h"
#include "platform/db/zconnection.h"
#include "platform/db/zquery.h"
#include "platform/dbcontrols/dbgrid.h"
#include "platform/dbcontrols/dbnavigator.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTableView>

namespace {

// A file that cannot be opened reads as an empty array, so callers assert non-empty to catch a bad
// path.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The statements of a creation script in docs/sql, comments left out.
QStringList scriptStatements(const QString& path)
{
    QString text;
    // A line is dropped whole only when its trimmed text starts with "--". Code followed by a
    // comment on the same line is kept.
    for (const QString& line : QString::fromUtf8(fileBytes(path)).split(QLatin1Char('\n'))) {
        if (!line.trimmed().startsWith(QLatin1String("--")))
            text += line + QLatin1Char('\n');
    }
    QStringList statements;
    // The text is split at every semicolon, so a script statement must not contain one inside a
    // literal or body. Blank pieces, such as the one after the last semicolon, are skipped.
    for (const QString& s : text.split(QLatin1Char(';'))) {
        if (!s.trimmed().isEmpty())
            statements << s.trimmed();
    }
    return statements;
}

// The repository window over the main window, on a SQLite file or on the PostgreSQL test server
// (in a schema of this process's own, since the table names are fixed), in repository mode.
class Repository : public MainWindowFixture, public ::testing::WithParamInterface<QString>
{
protected:
    // Registered once for the whole suite, before any test streams a report in or out.
    static void SetUpTestSuite() { registerAllClasses(); }

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Exceptions the program would show in its error box are collected instead of shown.
        services->showException = [this](const QString& message) { errors << message; };
        setFormDados(new TFormDados(nullptr));
        findDataModuleReferences();
        TZConnection* c = FormDados()->VConnection();
        // SQLite gets a new file in the temporary directory; CreateNewDatabase=1 lets `Connect`
        // create it.
        if (GetParam() == QLatin1String("sqlite")) {
            c->SetProtocol(QStringLiteral("sqlite-3"));
            c->SetDatabase(dir.filePath(QStringLiteral("repo.db")));
            c->Properties()->Add(QStringLiteral("CreateNewDatabase=1"));
            c->Connect();
        } else {
            const TestServer pg = TestServer::postgres();
            // `TearDown` still runs after a skip. There `schema` is still empty, so no DROP is
            // attempted.
            if (!pg.available())
                GTEST_SKIP() << pg.missing.toStdString();
            c->SetProtocol(QStringLiteral("postgresql-8"));
            c->SetHostName(pg.host);
            c->SetPort(pg.port);
            c->SetDatabase(pg.database);
            c->SetUser(pg.user);
            c->SetPassword(pg.password);
            c->Connect();
            // The tables have fixed names, so each test gets its own schema, named from the
            // process id and a suite-wide counter. For example, pid 4242 in its second test gives
            // repo_4242_2.
            schema = QStringLiteral("repo_%1_%2").arg(QCoreApplication::applicationPid()).arg(++schemaCounter);
            c->ExecuteDirect(QStringLiteral("CREATE SCHEMA ") + schema);
            // Unqualified names such as C_ROTINAS now resolve into the new schema.
            c->ExecuteDirect(QStringLiteral("SET search_path TO ") + schema);
        }
        settings = dir.filePath(QStringLiteral("tessary.ini"));
        // Repository mode is written to the ini file and the file is made current before the main
        // window is created.
        TIniFile(settings).WriteString(QStringLiteral("AGENDADOR"), QStringLiteral("REPOSITORIO"),
                                       QStringLiteral("SIM"));
        setProgramSettingsFile(settings);
        // Every dialog is cast to `TOpenDialog`, so only file dialogs may open in these tests. An
        // empty `fileAnswer` answers as a cancel.
        TCommonDialog::setRunner([this](TCommonDialog& dialog) {
            auto& files = static_cast<TOpenDialog&>(dialog);
            dialogs << files.Filter();
            files.SetFileName(fileAnswer);
            return !fileAnswer.isEmpty();
        });
        createMainWindow()->setInterfaceTexts(1033);
    }

    void TearDown() override
    {
        // Checked before anything is freed, so an error left from the test body fails it.
        EXPECT_EQ(errors, QStringList());
        TCommonDialog::setRunner({});
        // The report form goes before the repository window. Deferred deletes are then flushed so
        // forms closed with a later delete are gone before settings and the database are torn
        // down.
        delete FormForma();
        delete repository;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setProgramSettingsFile(QString());
        // The schema is dropped only on PostgreSQL, where one was made, and only while connected.
        // CASCADE takes its tables with it.
        if (FormDados() && !schema.isEmpty() && FormDados()->VConnection()->Connected())
            FormDados()->VConnection()->ExecuteDirect(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));
        MainWindowFixture::TearDown();
        // The data module is freed only after the fixture's own teardown.
        delete FormDados();
    }

    QString script() const
    {
        return QStringLiteral(TESSARY_SOURCE_DIR "/docs/sql/repository-%1.sql")
            .arg(GetParam() == QLatin1String("sqlite") ? QStringLiteral("sqlite") : QStringLiteral("postgresql"));
    }

    void exec(const QString& sql, const QVariantList& values = {})
    {
        FormDados()->VConnection()->execute(sql, values, true, QStringLiteral("test"));
    }

    // The tables as docs/sql creates them, two modules and a row of the module "A".
    void createTables()
    {
        // After this, C_MODULOS holds two modules and C_ROTINAS one row, with NOME "A" and
        // DESCRICAO "Primeira", and with no SOURCE.
        for (const QString& statement : scriptStatements(script()))
            exec(statement);
        exec(QStringLiteral("INSERT INTO C_MODULOS (NOME) VALUES ('Vendas')"));
        exec(QStringLiteral("INSERT INTO C_MODULOS (NOME) VALUES ('Compras')"));
        exec(QStringLiteral("INSERT INTO C_ROTINAS (NOME, DESCRICAO, CODIGO) VALUES ('A', 'Primeira', '001')"));
    }

    TForm1* showWindow()
    {
        repository = new TForm1(Application());
        repository->DoCreate();
        return repository;
    }

    void chooseModule(const QString& module)
    {
        repository->ComboBox1->SetItemIndex(repository->ComboBox1->Items()->IndexOf(module));
        // The select handler is called right after the index is set, as a user's pick would
        // trigger it.
        repository->ComboBox1Select(repository->ComboBox1);
    }

    // The rows of the table as the database holds them: "NOME|DESCRICAO|CODIGO".
    QStringList tableRows()
    {
        // Sorted on all three columns so the result can be compared with a fixed list. A null
        // CODIGO prints as empty, as in "Vendas|Vendas do mes|".
        QSqlQuery q = FormDados()->VConnection()->execute(
            QStringLiteral("SELECT NOME, DESCRICAO, CODIGO FROM C_ROTINAS ORDER BY NOME, DESCRICAO, CODIGO"), {}, true,
            QStringLiteral("test"));
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|')
                        + q.value(2).toString();
        return rows;
    }

    QByteArray storedSource(const QString& descricao)
    {
        QSqlQuery q =
            FormDados()->VConnection()->execute(QStringLiteral("SELECT SOURCE FROM C_ROTINAS WHERE DESCRICAO = ?"),
                                                {descricao}, true, QStringLiteral("test"));
        // No matching row gives an empty array. With several matches only the first is read.
        return q.next() ? q.value(0).toByteArray() : QByteArray();
    }

    void addRow(const QString& descricao)
    {
        repository->Q_Rotinas->Append();
        repository->Q_Rotinas->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(descricao);
        repository->Q_Rotinas->Post();
    }

    // A `QPointer`, so it reads null once the window is deleted; `TearDown`'s delete then does
    // nothing.
    QPointer<TForm1> repository;
    TScopedUserServices services;
    QStringList errors; // errors no handler caught, which the program shows in its error box
    QTemporaryDir dir;
    QString settings;
    QString schema;
    static inline int schemaCounter = 0;
    QString fileAnswer;
    QStringList dialogs;
};

TEST_P(Repository, ReportIsSavedListedOpenedChangedSavedAgainAndDeleted)
{
    createTables();
    showWindow();
    EXPECT_EQ(repository->Caption(), QStringLiteral("Lista de Objetos e  Funções do Sistema"));
    EXPECT_EQ(repository->ComboBox1->Items()->Text(), QStringLiteral("Compras\nVendas\n"));
    // Row A is the only row at this point, so the count is 1.
    EXPECT_EQ(repository->Q_Rotinas->RecordCount(), 1) << "before a module is chosen the rows of module A show";

    chooseModule(QStringLiteral("Vendas"));
    EXPECT_TRUE(repository->Q_Rotinas->IsEmpty());
    // New rows only while the palette shows its data-access page.
    FormProjeto()->TelaComponentes->SetActivePage(FormProjeto()->TelaComponentesPadrao);
    // With the standard page active, `Append` is refused with `EAbort` and no row is added.
    EXPECT_THROW(repository->Q_Rotinas->Append(), EAbort);
    FormProjeto()->TelaComponentes->SetActivePage(FormProjeto()->TelaComponentesDadosAcesso);
    addRow(QStringLiteral("Vendas do mes"));
    // The new row takes the chosen module as NOME, and CODIGO stays empty.
    EXPECT_EQ(tableRows(), (QStringList{QStringLiteral("A|Primeira|001"), QStringLiteral("Vendas|Vendas do mes|")}))
        << "the new row takes the module and is written at once";

    // A new report saved into the chosen row.
    FormProjeto()->RelatrioSimples2Click(FormProjeto());
    ASSERT_TRUE(FormForma());
    FormForma()->SetCaption(QStringLiteral("Primeira versao"));
    // Submitting a property edit marks the report modified, which the save then clears.
    FormForma()->edits().submit(ReportEdit::Kind::Property, [] { return true; });
    FormProjeto()->BFormaSalvaClick(FormProjeto());
    EXPECT_FALSE(FormForma()->Modificado());
    const QByteArray first = storedSource(QStringLiteral("Vendas do mes"));
    EXPECT_TRUE(first.contains("Primeira versao"));
    // Once saved, the report closes without a question and `FormForma` reads null at once.
    FormProjeto()->BFormaAbreClick(FormProjeto());
    ASSERT_FALSE(FormForma());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed form goes

    // Listed again in a fresh query, opened by a double click, changed and saved back.
    chooseModule(QStringLiteral("Compras"));
    chooseModule(QStringLiteral("Vendas"));
    ASSERT_EQ(repository->Q_Rotinas->RecordCount(), 1);
    repository->DBGrid1DblClick(repository->DBGrid1);
    ASSERT_TRUE(FormForma());
    EXPECT_EQ(FormForma()->Caption(), QStringLiteral("Primeira versao"));
    FormForma()->SetCaption(QStringLiteral("Segunda versao"));
    FormForma()->edits().submit(ReportEdit::Kind::Property, [] { return true; });
    FormProjeto()->BFormaSalvaClick(FormProjeto());
    EXPECT_TRUE(storedSource(QStringLiteral("Vendas do mes")).contains("Segunda versao"));
    // The dataset's SOURCE must match the database after the second save, so the open query was
    // refreshed and not left with the first version.
    EXPECT_EQ(repository->Q_Rotinas->FieldByName(QStringLiteral("SOURCE"))->AsBytes(),
              storedSource(QStringLiteral("Vendas do mes")));

    // Deleted through the navigator: gone from the database at once.
    TScopedUserServices answers;
    // The delete confirmation is answered yes, so the navigator's delete goes through.
    answers->confirmDelete = [](const QString&) { return true; };
    repository->DBNavigator1->BtnClick(TDBNavigator::nbDelete);
    EXPECT_EQ(tableRows(), QStringList{QStringLiteral("A|Primeira|001")});
    EXPECT_FALSE(repository->Q_Rotinas->UpdatesPending());
}

TEST_P(Repository, ImportStoresTheFileByteForByteFromTheNomeColumnOnly)
{
    createTables();
    showWindow();
    ASSERT_EQ(repository->Q_Rotinas->RecordCount(), 1);
    QByteArray bytes = fileBytes(QStringLiteral(TESSARY_MODELS_DIR "/Relatorio Com query.rqz"));
    ASSERT_FALSE(bytes.isEmpty());
    bytes.append(QByteArray("\0\xff\r\n\x1a", 5)); // bytes no text conversion may touch
    fileAnswer = dir.filePath(QStringLiteral("import.qvx"));
    QFile out(fileAnswer);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    QStringList boxes;
    TScopedUserServices answers;
    answers->messageDialog = [&boxes](const QString& message, int kind, quint32) {
        boxes << QStringLiteral("%1|%2").arg(kind).arg(message);
        return 1;
    };

    QTableView* view = repository->DBGrid1->tableView();
    const QStringList titles = repository->DBGrid1->columnTitles();
    // Titles are matched ignoring case; a missing title gives -1 and an invalid index.
    const auto column = [&titles](const char* name) {
        for (int i = 0; i < titles.size(); ++i) {
            if (titles.at(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    };
    view->setCurrentIndex(view->model()->index(0, column("DESCRICAO")));
    repository->DBGrid1->EditButtonClick();
    EXPECT_TRUE(dialogs.isEmpty()) << "the edit button works on the NOME column only";

    view->setCurrentIndex(view->model()->index(0, column("NOME")));
    repository->DBGrid1->EditButtonClick();
    // The dialog opens once, with the repository's import filter; `fileAnswer` points it at the
    // file written above.
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("Tessary Report (*.Qvx)|*.Qvx")});
    EXPECT_EQ(boxes, QStringList{QStringLiteral("2|Arquivo importador com Sucesso ")});
    // The current row is "Primeira". Its SOURCE must equal the file, trailing control bytes
    // included.
    EXPECT_EQ(storedSource(QStringLiteral("Primeira")), bytes);
}

TEST_P(Repository, RowsSharingNomeAndDescricaoAreNeitherChangedNorDeleted)
{
    // Tables from before the pair became the key may hold the same pair twice.
    exec(QStringLiteral("CREATE TABLE C_MODULOS (NOME VARCHAR(45))"));
    // No key on NOME and DESCRICAO here; SOURCE is BLOB on SQLite and BYTEA on PostgreSQL.
    exec(QStringLiteral("CREATE TABLE C_ROTINAS (CODIGO_MODULO VARCHAR(3), CODIGO VARCHAR(3), DESCRICAO VARCHAR(100), "
                        "TIPO VARCHAR(10), LOCAL VARCHAR(30), NOME VARCHAR(60), ORDEM_IMPLANTACAO SMALLINT, "
                        "NAO_VISIVEL CHAR(1), SOURCE %1)")
             .arg(GetParam() == QLatin1String("sqlite") ? QStringLiteral("BLOB") : QStringLiteral("BYTEA")));
    // Rows 001 and 002 share NOME "A" and DESCRICAO "Dupla"; row 003 has its own pair.
    for (const char* codigo : {"001", "002"})
        exec(QStringLiteral("INSERT INTO C_ROTINAS (NOME, DESCRICAO, CODIGO) VALUES ('A', 'Dupla', ?)"),
             {QString::fromLatin1(codigo)});
    exec(QStringLiteral("INSERT INTO C_ROTINAS (NOME, DESCRICAO, CODIGO) VALUES ('A', 'Outra', '003')"));
    const QStringList before = tableRows();
    showWindow();
    // No module has been chosen, so all three rows of module A show.
    ASSERT_EQ(repository->Q_Rotinas->RecordCount(), 3);
    ASSERT_TRUE(repository->Q_Rotinas->Locate(QStringLiteral("CODIGO"), QStringLiteral("002")));

    TDataSet* rows = repository->Q_Rotinas;
    rows->Edit();
    rows->FieldByName(QStringLiteral("TIPO"))->SetAsString(QStringLiteral("X"));
    // Posting a change to a duplicated pair is refused, and so is deleting it; each refusal tells
    // once, giving two boxes.
    EXPECT_THROW(rows->Post(), EAbort);
    rows->Cancel();
    EXPECT_THROW(rows->Delete(), EAbort);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes.at(0).contains(QStringLiteral("Mais de uma rotina tem NOME \"A\" e DESCRICAO \"Dupla\"")))
        << boxes.at(0).toStdString();

    // The repository save refuses too, and the report stays modified.
    FormProjeto()->RelatrioSimples2Click(FormProjeto());
    ASSERT_TRUE(FormForma());
    FormForma()->edits().submit(ReportEdit::Kind::Property, [] { return true; });
    FormProjeto()->BFormaSalvaClick(FormProjeto());
    // The refused repository save leaves the report modified and the dataset back in browse.
    EXPECT_TRUE(FormForma()->Modificado()) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rows->State(), Db::dsBrowse);
    // So does the save on close: the close stops, the report stays open inside the main window,
    // and the caption stays the report's.
    {
        TScopedUserServices answers;
        // With this answer a close tries the repository save, as the closing test below shows for
        // the same answer.
        answers->questionBox = [](const QString&, const QString&, bool) -> quint16 { return 6; };
        const QString caption = FormProjeto()->Caption();
        const qsizetype told = boxes.size();
        FormProjeto()->BFormaAbreClick(FormProjeto());
        EXPECT_EQ(boxes.size(), told + 1) << "the row's refusal is told once";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(FormForma()) << "a refused save keeps the report open";
        EXPECT_TRUE(FormForma()->closeSaveRefused());
        EXPECT_TRUE(FormForma()->Modificado());
        EXPECT_EQ(FormForma()->FormStyle(), TCustomForm::fsMDIChild);
        EXPECT_TRUE(FormForma()->Visible());
        EXPECT_EQ(FormProjeto()->Caption(), caption);
    }
    EXPECT_EQ(rows->State(), Db::dsBrowse);

    // A change that would make a third row with a pair that exists is refused as well.
    ASSERT_TRUE(rows->Locate(QStringLiteral("CODIGO"), QStringLiteral("003")));
    rows->Edit();
    rows->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("Dupla"));
    EXPECT_THROW(rows->Post(), EAbort);
    rows->Cancel();
    // Five boxes: the two from the post and delete, one from the save, one from the refused close,
    // and one from this post.
    EXPECT_EQ(boxes.size(), 5);
    // No refused change reached the database.
    EXPECT_EQ(tableRows(), before);
    EXPECT_FALSE(rows->UpdatesPending());
}

TEST_P(Repository, OpeningFromTheRepositoryWithAReportOpenOnlyAsksToCloseItFirst)
{
    createTables();
    showWindow();
    FormProjeto()->RelatrioSimples2Click(FormProjeto());
    ASSERT_TRUE(FormForma());
    FormForma()->SetCaption(QStringLiteral("Trabalho aberto"));
    FormForma()->edits().submit(ReportEdit::Kind::Property, [] { return true; });
    // Row A gets a report in SOURCE, so a double click on it would open something.
    exec(QStringLiteral("UPDATE C_ROTINAS SET SOURCE = ? WHERE NOME = 'A'"),
         {fileBytes(QStringLiteral(TESSARY_MODELS_DIR "/Lista Simples.rqz"))});
    chooseModule(QStringLiteral("A"));
    boxes.clear();
    repository->DBGrid1DblClick(repository->DBGrid1);
    // Only the request to close the open report first is shown; nothing is loaded over it.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("!!!|") + FormProjeto()->MsgFecheFormulario + QStringLiteral("|beep")});
    EXPECT_EQ(FormForma()->Caption(), QStringLiteral("Trabalho aberto"));
    EXPECT_TRUE(FormForma()->Modificado());
}

TEST_P(Repository, OnceItsWindowIsFreedTheRepositoryCommandsSayItIsMissing)
{
    createTables();
    showWindow();
    // Deleting the window nulls `repository`, and the main window's commands must cope with its
    // absence.
    delete repository;
    FormProjeto()->AbreDoBanco();
    EXPECT_FALSE(FormForma()) << "no new report without a repository to fill it";
    FormProjeto()->RelatrioSimples2Click(FormProjeto());
    ASSERT_TRUE(FormForma());
    // The error is also shown once through the error box, so it is cleared to keep `TearDown`'s
    // check passing.
    EXPECT_THROW(FormProjeto()->FormaSalvaBanco(), EInvalidOperation);
    EXPECT_EQ(errors, QStringList{QStringLiteral("The report repository is not available")});
    errors.clear();
}

TEST_P(Repository, ARowWithoutAReportOpensANewReportAndSaysTheStreamIsBlank)
{
    createTables();
    showWindow();
    // Row A has no SOURCE, so opening it reads a blank stream.
    repository->DBGrid1DblClick(repository->DBGrid1);
    ASSERT_TRUE(FormForma());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.at(0).startsWith(QLatin1String("Arquivo em Branco ou com prolemas..:+")))
        << messages.at(0).toStdString();
    // The blank stream is reported, and the new report is not emptied by it.
    EXPECT_NE(FormForma()->FindComponent(QStringLiteral("RLReport1")), nullptr) << "the new report stays as it was";
}

TEST_P(Repository, TheRepositorySaveLeavesTheFileOfSaveAsAlone)
{
    createTables();
    showWindow();
    FormProjeto()->RelatrioSimples2Click(FormProjeto());
    ASSERT_TRUE(FormForma());
    fileAnswer = dir.filePath(QStringLiteral("copia.qvx"));
    // Save As writes the report to `fileAnswer` through the dialog runner.
    FormProjeto()->MSalvarFormaComoClick(FormProjeto());
    const QByteArray saved = fileBytes(fileAnswer);
    ASSERT_FALSE(saved.isEmpty());

    FormForma()->SetCaption(QStringLiteral("Depois"));
    FormForma()->edits().submit(ReportEdit::Kind::Property, [] { return true; });
    FormProjeto()->BFormaSalvaClick(FormProjeto());
    EXPECT_FALSE(FormForma()->Modificado());
    EXPECT_TRUE(storedSource(QStringLiteral("Primeira")).contains("Depois"));
    // The repository save must not rewrite the Save As file, nor leave a ~TEMP.BSI in the
    // temporary or current directory.
    EXPECT_EQ(fileBytes(fileAnswer), saved);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("~TEMP.BSI")}, QDir::Files), QStringList());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("~TEMP.BSI")));
}

TEST_P(Repository, ClosingAModifiedReportSavesItToTheRowAndKeepsTheForm)
{
    createTables();
    showWindow();
    FormProjeto()->RelatrioSimples2Click(FormProjeto());
    ASSERT_TRUE(FormForma());
    FormForma()->SetCaption(QStringLiteral("Ao fechar"));
    FormForma()->edits().submit(ReportEdit::Kind::Property, [] { return true; });
    TScopedUserServices answers;
    QStringList questions;
    answers->questionBox = [&questions](const QString& caption, const QString&, bool) -> quint16 {
        questions << caption;
        return 6;
    };
    // A modified report asks one question on close, with the caption "?", and the answer saves it
    // to the row.
    FormForma()->Close();
    EXPECT_EQ(questions, QStringList{QStringLiteral("?")});
    EXPECT_TRUE(storedSource(QStringLiteral("Primeira")).contains("Ao fechar"));
    // The repository save ends the close, so the form stays in the main window, unmodified and not
    // minimized.
    ASSERT_TRUE(FormForma()) << "the repository save ends the close there";
    EXPECT_FALSE(FormForma()->Modificado());
    EXPECT_EQ(FormForma()->FormStyle(), TCustomForm::fsMDIChild) << "the report stays inside the main window";
    EXPECT_NE(FormForma()->WindowState(), TCustomForm::wsMinimized);

    // Closed again, now saved, it goes without a question.
    FormForma()->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(FormForma());
    EXPECT_EQ(questions.size(), 1);
}

// The parameter text becomes the test name suffix, "sqlite" or "postgresql".
INSTANTIATE_TEST_SUITE_P(Databases, Repository,
                         ::testing::Values(QStringLiteral("sqlite"), QStringLiteral("postgresql")),
                         [](const ::testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });

} // namespace
