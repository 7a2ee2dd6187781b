/*
 * Exercises the dataset helpers a report form runs around a report: recording and restoring
 * filters, running marked queries, preparing and opening datasets, and closing them again. Most
 * tests use a fixture parameterised over SQLite and PostgreSQL that builds a real master (CLI) and
 * detail (PED) pair and owns the datasets through a TForm. BoxRecorder captures the error boxes
 * instead of showing them, so each test checks the exact caption, message and beep. A run is
 * GuardaFiltros, then ExecutaQueriesMarcadas and AbreArquivos, and afterwards FechaArquivos and
 * RestauraFiltros; openForRun and closeAfterRun keep that order. The last tests call the helpers
 * directly, most of them without a database, and share the global TipoBanco with the fixture.
 */
#include "data/datasethelpers.h"

#include "components/boxerro.h"
#include "platform/base/stringlist.h"
#include "platform/controls/form.h"
#include "platform/db/clientdataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/zconnection.h"
#include "platform/db/zquery.h"
#include "platform/db/zreadonlyquery.h"
#include "platform/db/zstoredproc.h"
#include "platform/db/ztable.h"
#include "platform/report/rlreport.h"
#include "testconnection.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "platform/db/databaseerror.h"

namespace {

// One captured call of the error box: its caption, its message text and its beep flag.
struct Box {
    QString caption;
    QString message;
    bool beep = false;
};

// Answers every error box and keeps what it would have shown.
class BoxRecorder
{
public:
    // Saves the global handler so the destructor can restore it; while the recorder lives, every
    // box the helpers raise lands in `boxes` instead of on screen.
    BoxRecorder() : m_saved(MsgErroProc)
    {
        MsgErroProc = [this](const QString& caption, const QString& message, bool beep) {
            boxes.push_back({caption, message, beep});
        };
    }
    ~BoxRecorder() { MsgErroProc = m_saved; }

    std::vector<Box> boxes;

private:
    TMsgErroProc m_saved;
};

// The helpers separate the lines of every multi-line message with CRLF.
const QString crlf = QStringLiteral("\r\n");

// A BeforeClose handler that refuses the close, as a full disk or a write-protected file would.
class CloseRefuser : public QObject
{
    Q_OBJECT

public:
    // Q_INVOKABLE lets the meta-object system find this method by the name held in TMethod; the
    // thrown EDatabaseError is what the close path must then report.
    Q_INVOKABLE void refuse(TDataSet*) { throw EDatabaseError(QStringLiteral("disco cheio")); }

    void attach(TDataSet* dataSet)
    {
        // Setting BeforeClose through the property system installs refuse as the handler, so every
        // later Close on this dataset throws until detach clears it.
        dataSet->setProperty("BeforeClose", QVariant::fromValue(TMethod{this, QStringLiteral("refuse")}));
    }
    void detach(TDataSet* dataSet) { dataSet->setProperty("BeforeClose", QVariant::fromValue(TMethod{})); }
};

enum class Backend {
    SQLite,
    PostgreSQL
};

std::string backendName(const ::testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::SQLite ? "SQLite" : "PostgreSQL";
}

// A report form with a connection to a real database holding a small master (CLI) and detail (PED)
// pair. Table names carry the process id: tests run in parallel against one PostgreSQL database.
class DataSetHelpersTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        const QString suffix = QString::number(QCoreApplication::applicationPid());
        cli = QStringLiteral("CLI_") + suffix;
        ped = QStringLiteral("PED_") + suffix;
        form = std::make_unique<TForm>();
        connectionOwner = std::make_unique<TComponent>();
        connection = new TZConnection(connectionOwner.get());
        connection->SetName(QStringLiteral("Conexao"));
        ASSERT_TRUE(dir.isValid());
        // pointAtTestDatabase returns a reason when the chosen backend is unavailable, and the
        // test is then skipped before anything connects.
        const QString missing = pointAtTestDatabase(*connection, GetParam() == Backend::PostgreSQL,
                                                    dir.filePath(QStringLiteral("vendas.db")));
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        connection->Connect();
        // Dropping first removes tables left behind by an earlier run under the same process id.
        dropTables();
        connection->ExecuteDirect(QStringLiteral("CREATE TABLE %1 (CODIGO INTEGER, NOME VARCHAR(40))").arg(cli));
        connection->ExecuteDirect(
            QStringLiteral("CREATE TABLE %1 (NUMERO INTEGER, CODIGO INTEGER, NOME VARCHAR(40))").arg(ped));
        // The value q:CODIGO looks like a filter marker and D''Ávila holds an apostrophe; both
        // test how master values are pasted into filters.
        connection->ExecuteDirect(
            QStringLiteral("INSERT INTO %1 VALUES (7, 'AB'), (8, 'D''Ávila'), (9, 'CD'), (10, 'q:CODIGO')").arg(cli));
        connection->ExecuteDirect(QStringLiteral("INSERT INTO %1 VALUES (1, 7, 'AB'), (2, 7, 'AB'), (3, 8, "
                                                 "'D''Ávila'), (4, 9, 'CD'), (5, 10, 'q:CODIGO')")
                                      .arg(ped));
        // TipoBanco is global; fbdParadox here makes preparation leave tables alone unless a test
        // passes another kind to AbreArquivos.
        TipoBanco = QStringLiteral("fbdParadox");
    }

    void TearDown() override
    {
        // A skipped SetUp never connects, so there is no table to drop in that case.
        if (connection && connection->Connected())
            dropTables();
        // The form goes before the connection owner, so the datasets are destroyed while the
        // connection they point at still exists.
        form.reset();
        connectionOwner.reset();
    }

    // DROP fails when a table is absent, so each failure is swallowed and the other table is still
    // tried.
    void dropTables()
    {
        for (const QString& table : {cli, ped}) {
            try {
                connection->ExecuteDirect(QStringLiteral("DROP TABLE ") + table);
            } catch (const std::exception&) {
                // not there yet
            }
        }
    }

    // Tag -1 marks a query for ExecutaQueriesMarcadas; in these tests, tag 0 datasets are opened
    // and closed by the walk, tag 1 keeps one from opening, and tag 5 is neither opened nor
    // closed.
    TZQuery* query(const QString& name, const QString& sql, qint64 tag = 0)
    {
        auto* q = new TZQuery(form.get());
        q->SetName(name);
        q->SetConnection(connection);
        q->SQL()->SetText(sql);
        q->SetTag(tag);
        return q;
    }

    TZTable* table(const QString& name, const QString& tableName, qint64 tag = 0)
    {
        auto* t = new TZTable(form.get());
        t->SetName(name);
        t->SetConnection(connection);
        t->SetTableName(tableName);
        t->SetTag(tag);
        return t;
    }

    // The data source is owned by the form and is destroyed with it.
    TDataSource* sourceOf(TDataSet* dataSet)
    {
        auto* source = new TDataSource(form.get());
        source->SetDataSet(dataSet);
        return source;
    }

    // An unowned stack query keeps the count out of the form's datasets that the helpers walk.
    qint64 count(const QString& table)
    {
        TZQuery q;
        q.SetConnection(connection);
        q.SQL()->SetText(QStringLiteral("SELECT COUNT(*) AS N FROM ") + table);
        q.Open();
        return q.FieldByName(QStringLiteral("N"))->Value().toLongLong();
    }

    // The run's open sequence as the report form performs it.
    bool openForRun()
    {
        GuardaFiltros(form.get());
        // The && stops at a failing marked query, so no dataset opens after it; either failure
        // restores the filters recorded just before.
        const bool ok = ExecutaQueriesMarcadas(form.get(), QString()) && AbreArquivos(form.get(), QString());
        if (!ok)
            RestauraFiltros(form.get());
        return ok;
    }

    void closeAfterRun()
    {
        FechaArquivos(form.get());
        RestauraFiltros(form.get());
    }

    QTemporaryDir dir;
    QString cli, ped;
    std::unique_ptr<TForm> form;
    std::unique_ptr<TComponent> connectionOwner;
    TZConnection* connection = nullptr;
};

} // namespace

TEST_P(DataSetHelpersTest, MasterValuesArePastedIntoTheDetailFilterAndPutBackAfterTheRun)
{
    struct Case {
        const char* masterWhere;
        const char* filter;
        const char* applied;
        int rows;
    } cases[] = {
        {"CODIGO = 7", "CODIGO = :CODIGO", "CODIGO = 7", 2},
        {"CODIGO = 7", "NOME = :NOME", "NOME = 'AB'", 2},
        // An apostrophe in the data is doubled inside the literal: it cannot end it.
        {"CODIGO = 8", "NOME = :NOME AND CODIGO = :CODIGO", "NOME = 'D''Ávila' AND CODIGO = 8", 1},
        // A marker inside a value already pasted, or inside a literal of the filter, is text.
        {"CODIGO = 10", "NOME = :NOME AND CODIGO = :CODIGO", "NOME = 'q:CODIGO' AND CODIGO = 10", 1},
        {"CODIGO = 10", "NOME <> ':NOME' AND NUMERO > 0 AND CODIGO = :CODIGO",
         "NOME <> ':NOME' AND NUMERO > 0 AND CODIGO = 10", 1},
    };
    for (const Case& c : cases) {
        BoxRecorder boxes;
        // A fresh form per case destroys the previous case's datasets, so only this case's master
        // and detail are walked.
        form = std::make_unique<TForm>();
        TZQuery* master = query(QStringLiteral("Mestre"),
                                QStringLiteral("SELECT * FROM %1 WHERE %2").arg(cli, QLatin1String(c.masterWhere)));
        TZTable* detail = table(QStringLiteral("Detalhe"), ped);
        detail->SetFilter(QString::fromUtf8(c.filter));
        detail->SetFiltered(true);
        detail->SetMasterSource(sourceOf(master));

        // Opening pastes the master's current record into each :NAME of the detail filter, quoting
        // text and leaving numbers bare; with CODIGO = 7 the detail keeps PED rows 1 and 2.
        ASSERT_TRUE(openForRun()) << c.filter;
        EXPECT_EQ(detail->Filter(), QString::fromUtf8(c.applied));
        EXPECT_TRUE(detail->Active());
        EXPECT_EQ(detail->RecordCount(), c.rows) << c.filter;
        closeAfterRun();
        EXPECT_FALSE(detail->Active());
        EXPECT_FALSE(master->Active());
        // Restoring brings the markers back, so the next run pastes fresh values.
        EXPECT_EQ(detail->Filter(), QString::fromUtf8(c.filter));
        // gtest evaluates the streamed message only when the check fails, and then boxes is
        // non-empty, so front() is valid.
        EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().message.toStdString();
    }
}

TEST_P(DataSetHelpersTest, AFilterParameterThatIsNoMasterFieldShowsTheFilterErrorAndStillOpens)
{
    BoxRecorder boxes;
    TZQuery* master = query(QStringLiteral("Mestre"), QStringLiteral("SELECT * FROM %1").arg(cli));
    TZQuery* detail = query(QStringLiteral("Detalhe"), QStringLiteral("SELECT * FROM %1").arg(ped));
    detail->SetFilter(QStringLiteral("CODIGO = :NAOEXISTE"));
    detail->SetFiltered(true);
    // The detail links through DataSource here, and its filter is still checked against the
    // master's fields.
    detail->SetDataSource(sourceOf(master));

    EXPECT_TRUE(openForRun()); // open errors do not fail the run
    EXPECT_EQ(detail->Filter(), QStringLiteral("CODIGO = :NAOEXISTE"));
    EXPECT_FALSE(detail->Active());
    // Two boxes arrive in order: first the filter error, then the failed open.
    ASSERT_EQ(boxes.boxes.size(), 2u);
    const Box& filterBox = boxes.boxes[0];
    EXPECT_EQ(filterBox.caption, QStringLiteral("ERRO"));
    EXPECT_TRUE(filterBox.beep);
    const QString head =
        QStringLiteral("Ocorreu o Seguinte Erro na Configuração do Filtro, para o Objeto \"Detalhe\" !") + crlf
        + QLatin1Char('"');
    EXPECT_TRUE(filterBox.message.startsWith(head)) << filterBox.message.toStdString();
    EXPECT_TRUE(filterBox.message.contains(QStringLiteral("NAOEXISTE")));
    EXPECT_TRUE(filterBox.message.endsWith(QLatin1Char('"')));
    // The open is attempted with the filter unchanged, which the query cannot parse.
    const Box& openBox = boxes.boxes[1];
    EXPECT_EQ(openBox.caption, QStringLiteral("ERRO"));
    EXPECT_TRUE(openBox.message.startsWith(QStringLiteral("Obj.:  \"Detalhe\"") + crlf + QStringLiteral("Error \"")))
        << openBox.message.toStdString();
}

TEST_P(DataSetHelpersTest, MarkedQueriesRunOnlyInsertOrDeleteAndStopAtTheFirstFailure)
{
    // result is what ExecutaQueriesMarcadas returns and box says whether an error box appears;
    // UPDATE in either case is not run, returns false and shows nothing.
    struct Case {
        const char* sql;
        bool result;
        bool box;
    } cases[] = {
        {"update %1 set NOME = 'X'", false, false},           {"UPDATE %1 SET NOME = 'X'", false, false},
        {"DELETE FROM %1 WHERE NUMERO = 4", true, false},     {"INSERT INTO %1 VALUES (5, 7, 'AB')", true, false},
        {"INSERT INTO %1_NAOEXISTE VALUES (1)", false, true},
    };
    for (const Case& c : cases) {
        BoxRecorder boxes;
        form = std::make_unique<TForm>();
        const qint64 before = count(ped);
        // Both queries carry tag -1; Depois is created second and deletes every PED row, so a true
        // result with a count of 0 shows both queries ran.
        query(QStringLiteral("Acao"), QString::fromLatin1(c.sql).arg(ped), -1);
        // Behind a failing marked query nothing more runs.
        query(QStringLiteral("Depois"), QStringLiteral("DELETE FROM %1").arg(ped), -1);
        const bool result = ExecutaQueriesMarcadas(form.get(), QString());
        EXPECT_EQ(result, c.result) << c.sql;
        // On false the row count is unchanged: neither the refused or failed query nor Depois
        // touched the table.
        if (!result)
            EXPECT_EQ(count(ped), before) << c.sql;
        else
            EXPECT_EQ(count(ped), 0) << c.sql;
        ASSERT_EQ(boxes.boxes.size(), c.box ? 1u : 0u) << c.sql;
        if (c.box) {
            // The message names the query and its database and ends with the driver's error text
            // in quotes.
            const QString head = QStringLiteral("Na Execução do Query \"Acao\"") + crlf + QStringLiteral("Base ")
                                 + connection->Database() + QLatin1Char('.') + crlf
                                 + QStringLiteral("Ou Comando de SQL Errado ou Disco Cheio!") + crlf
                                 + QStringLiteral("O Erro ocorrido foi o seguinte:") + crlf + QLatin1Char('"');
            EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("ERRO"));
            EXPECT_TRUE(boxes.boxes[0].message.startsWith(head)) << boxes.boxes[0].message.toStdString();
            EXPECT_TRUE(boxes.boxes[0].message.endsWith(QLatin1Char('"')));
        }
        // Restore the rows for the next case.
        connection->ExecuteDirect(QStringLiteral("DELETE FROM %1").arg(ped));
        connection->ExecuteDirect(QStringLiteral("INSERT INTO %1 VALUES (1, 7, 'AB'), (2, 7, 'AB'), (3, 8, "
                                                 "'D''Ávila'), (4, 9, 'CD'), (5, 10, 'q:CODIGO')")
                                      .arg(ped));
    }
}

TEST_P(DataSetHelpersTest, OpenErrorsAreShownPerDatasetClassAndTheWalkGoesOn)
{
    BoxRecorder boxes;
    // Falta names a missing user table, Sistema a missing T_ system table, Errada has broken SQL
    // and SoLeitura has no connection; Boa is the only one that can open.
    table(QStringLiteral("Falta"), QStringLiteral("NAOEXISTE_") + ped);
    table(QStringLiteral("Sistema"), QStringLiteral("T_FALTA_") + ped);
    query(QStringLiteral("Errada"), QStringLiteral("SELEC * FROM %1").arg(ped));
    auto* readOnly = new TZReadOnlyQuery(form.get());
    readOnly->SetName(QStringLiteral("SoLeitura"));
    readOnly->SQL()->SetText(QStringLiteral("SELECT 1")); // no connection: an empty database name
    TZTable* good = table(QStringLiteral("Boa"), ped);

    // AbreArquivos still returns true: each failure is shown and the walk moves on to the next
    // dataset.
    EXPECT_TRUE(AbreArquivos(form.get(), QString()));
    EXPECT_TRUE(good->Active());
    ASSERT_EQ(boxes.boxes.size(), 4u);
    const QString base = QStringLiteral("Base ") + connection->Database() + QStringLiteral(", ");
    EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("ERRO"));
    // A user table's error shows only where it happened.
    EXPECT_EQ(boxes.boxes[0].message, base + QStringLiteral("NAOEXISTE_") + ped + QLatin1Char('.') + crlf);
    // A system table ("T_") gets the message too.
    EXPECT_TRUE(boxes.boxes[1].message.startsWith(base + QStringLiteral("T_FALTA_") + ped + QLatin1Char('.') + crlf
                                                  + QStringLiteral("Error \"")))
        << boxes.boxes[1].message.toStdString();
    EXPECT_EQ(boxes.boxes[2].caption, QStringLiteral("ERRO"));
    EXPECT_TRUE(
        boxes.boxes[2].message.startsWith(QStringLiteral("Obj.:  \"Errada\"") + crlf + QStringLiteral("Error \"")));
    // The read-only query's box uses the caption ERROR and a single blank after Obj.:, with no
    // error text, unlike the two blanks for the query.
    EXPECT_EQ(boxes.boxes[3].caption, QStringLiteral("ERROR"));
    EXPECT_EQ(boxes.boxes[3].message, QStringLiteral("Obj.: \"SoLeitura\"") + crlf);
    for (const Box& box : boxes.boxes)
        EXPECT_TRUE(box.beep);
}

TEST_P(DataSetHelpersTest, TagsStoredProceduresClientDataSetsAndPendingEdits)
{
    BoxRecorder boxes;
    TZTable* edited = table(QStringLiteral("Editada"), ped);
    // Tag 5 keeps Outra out of both the open walk and the close walk.
    TZQuery* other = query(QStringLiteral("Outra"), QStringLiteral("SELECT * FROM %1").arg(ped), 5);
    auto* proc = new TZStoredProc(form.get());
    proc->SetName(QStringLiteral("Proc"));
    proc->SetConnection(connection);
    auto* client = new TClientDataSet(form.get());
    client->SetName(QStringLiteral("Cliente"));

    // The stored procedure and the client dataset have tag 0 but are still not opened by the walk.
    EXPECT_TRUE(AbreArquivos(form.get(), QString()));
    EXPECT_TRUE(edited->Active());
    EXPECT_FALSE(other->Active());
    EXPECT_FALSE(proc->Active());
    EXPECT_FALSE(client->Active());

    edited->Edit();
    edited->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("alterado"));
    other->Open();
    FechaArquivos(form.get());
    EXPECT_TRUE(edited->Active()); // unsaved edits keep it open
    EXPECT_TRUE(other->Active());  // Tag 5: left alone
    EXPECT_TRUE(boxes.boxes.empty());
    edited->Cancel();
    // Once the edit is cancelled, the next close succeeds.
    FechaArquivos(form.get());
    EXPECT_FALSE(edited->Active());
}

TEST_P(DataSetHelpersTest, PreparationGivesTablesTheirIndexAndQueriesLoseQuotedParameters)
{
    TZTable* user = table(QStringLiteral("Usuario"), ped);
    BoxRecorder boxes;
    // Preparation covers every Tag; Tag 1 keeps this one (no such table) from being opened.
    TZTable* system = table(QStringLiteral("Sistema"), QStringLiteral("T_") + ped, 1);
    const QString typed = QStringLiteral("SELECT * FROM %1\nWHERE NUMERO > 0 \":NOME\"").arg(ped);
    TZQuery* q = query(QStringLiteral("Consulta"), typed);
    // Under fbdParadox, PreparaArquivos changes nothing, as the empty index shows.
    PreparaArquivos(form.get());
    // Still "fbdParadox": nothing prepared.
    EXPECT_EQ(user->IndexFieldNames(), QString());
    // Passing fbdPostgres sets the global TipoBanco before preparing, so the user table gets IS_
    // plus its name cut to 31 characters, while the T_ table gets no index.
    EXPECT_TRUE(AbreArquivos(form.get(), QStringLiteral("fbdPostgres")));
    EXPECT_EQ(TipoBanco, QStringLiteral("fbdPostgres"));
    EXPECT_EQ(user->IndexFieldNames(), QString(QStringLiteral("IS_") + ped).left(31));
    EXPECT_EQ(system->IndexFieldNames(), QString());
    // The quoted parameter ":NOME" is cut from the second SQL line, which keeps its trailing
    // blank.
    EXPECT_EQ(q->SQL()->Strings(1), QStringLiteral("WHERE NUMERO > 0 "));
    // An index name that is no field leaves the order alone: the table still opens.
    EXPECT_TRUE(user->Active());
    EXPECT_TRUE(q->Active());
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().message.toStdString();
    // After the run the query holds the report's own text again, which is what a save writes.
    FechaArquivos(form.get());
    RestauraFiltros(form.get());
    EXPECT_EQ(q->SQL()->Text().trimmed(), typed);
}

TEST_P(DataSetHelpersTest, AFilterIsPutBackOnADatasetLeftOpenWithUnsavedEdits)
{
    BoxRecorder boxes;
    TZQuery* master = query(QStringLiteral("Mestre"), QStringLiteral("SELECT * FROM %1 WHERE CODIGO = 7").arg(cli));
    TZTable* detail = table(QStringLiteral("Detalhe"), ped);
    detail->SetFilter(QStringLiteral("CODIGO = :CODIGO"));
    detail->SetFiltered(true);
    detail->SetMasterSource(sourceOf(master));
    ASSERT_TRUE(openForRun());
    detail->Edit();
    detail->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("alterado"));
    closeAfterRun();
    // The detail stays open for its unsaved edit, yet its filter marker is still put back.
    EXPECT_TRUE(detail->Active());
    EXPECT_EQ(detail->Filter(), QStringLiteral("CODIGO = :CODIGO"));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_P(DataSetHelpersTest, CloseErrorsAreShownPerDatasetClassAndTheWalkGoesOn)
{
    BoxRecorder boxes;
    CloseRefuser refuser;
    TZTable* t = table(QStringLiteral("Tabela"), ped);
    TZQuery* q = query(QStringLiteral("Consulta"), QStringLiteral("SELECT * FROM %1").arg(ped));
    auto* readOnly = new TZReadOnlyQuery(form.get());
    readOnly->SetName(QStringLiteral("SoLeitura"));
    readOnly->SQL()->SetText(QStringLiteral("SELECT * FROM %1").arg(ped)); // no connection
    EXPECT_TRUE(AbreArquivos(form.get(), QString()));
    ASSERT_TRUE(t->Active() && q->Active());
    // The refuser is attached only after opening, so the opens succeed and only the closes throw.
    refuser.attach(t);
    refuser.attach(q);
    refuser.attach(readOnly);
    FechaArquivos(form.get());
    // A refused close leaves each dataset open.
    EXPECT_TRUE(t->Active());
    EXPECT_TRUE(q->Active());
    const QString tail = QStringLiteral("O Erro ocorrido foi o seguinte:") + crlf + QStringLiteral("\"disco cheio\"");
    // The read-only query never opened (it has no connection): its open error comes first.
    ASSERT_EQ(boxes.boxes.size(), 3u);
    EXPECT_EQ(boxes.boxes[1].caption, QStringLiteral("ERRO"));
    // A table's close error names its table and blames a full disk or write protection; a query's
    // names only the database and reports a system failure; both end with the thrown text.
    EXPECT_EQ(boxes.boxes[1].message,
              QStringLiteral("No Fechamento do Arquivo de Dados") + crlf + QStringLiteral("Base ")
                  + connection->Database() + QStringLiteral(", Tabela ") + ped + QLatin1Char('.') + crlf
                  + QStringLiteral("Ou Disco Cheio ou Arquivo Protegido Contra Gravação!") + crlf + tail);
    EXPECT_EQ(boxes.boxes[2].message, QStringLiteral("No Fechamento do Query") + crlf + QStringLiteral("Base ")
                                          + connection->Database() + QLatin1Char('.') + crlf
                                          + QStringLiteral("Ocorreu Falha no Sistema!") + crlf + tail);
    refuser.detach(t);
    refuser.detach(q);
    // With the handlers cleared, the same walk now closes both datasets.
    FechaArquivos(form.get());
    EXPECT_FALSE(t->Active());
    EXPECT_FALSE(q->Active());
}

// Each TEST_P runs once per backend; PostgreSQL cases skip in SetUp when pointAtTestDatabase
// reports that backend unavailable.
INSTANTIATE_TEST_SUITE_P(Databases, DataSetHelpersTest, ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         backendName);

TEST(DataSetHelpers, BaseDoUsuario)
{
    const struct {
        const char* name;
        bool user;
    } cases[] = {
        {"", true},           {"/dados/vendas.fdb", true}, {"/dados/Padrao.fdb", false}, {"temporario", false},
        {"FORMAS.db", false}, {"c:/usuarios.gdb", false},  {"MSAccess", false},          {"programas", false},
    };
    // Only the empty name and /dados/vendas.fdb count as the user's own database; every other name
    // in the table is expected to be rejected.
    for (const auto& c : cases)
        EXPECT_EQ(BaseDoUsuario(QString::fromLatin1(c.name)), c.user) << c.name;
}

TEST(DataSetHelpers, ParametrosDoFiltro)
{
    const struct {
        const char* filter;
        QStringList names;
    } cases[] = {
        {"CODIGO = :CODIGO", {QStringLiteral("CODIGO")}},
        {"A = :X AND B = :Y", {QStringLiteral("X"), QStringLiteral("Y")}},
        {"(A=:COD)", {QStringLiteral("COD)")}}, // a name ends only at a blank
        {"A = 1", {}},
        {"A = :", {}},                                                  // a colon at the end starts no name
        {"A = 'x:Y' AND B = \":Z\" AND C = :W", {QStringLiteral("W")}}, // literals hold no markers
        {"A = 'it''s :Y' AND C = :W", {QStringLiteral("W")}},
    };
    for (const auto& c : cases) {
        QStringList names;
        // ParametrosDoFiltro fills `names` to 51 slots and returns the index of the last name
        // found, so a filter with no markers returns -1.
        const int last = ParametrosDoFiltro(QString::fromLatin1(c.filter), names);
        EXPECT_EQ(last, int(c.names.size()) - 1) << c.filter;
        EXPECT_EQ(names.size(), 51);
        EXPECT_EQ(names.mid(0, c.names.size()), c.names) << c.filter;
    }
    // More markers than slots: the excess is ignored.
    QString many;
    for (int i = 0; i < 60; ++i)
        many += QStringLiteral("A%1 = :P%1 AND ").arg(i);
    QStringList names;
    EXPECT_EQ(ParametrosDoFiltro(many, names), 50);
    EXPECT_EQ(names.size(), 51);
    // Slots 0 to 50 take P0 to P50 and the return is 50; P51 to P59 are dropped.
    EXPECT_EQ(names.at(50), QStringLiteral("P50"));
}

TEST(DataSetHelpers, RetiraParametrosSQL)
{
    const struct {
        const char* line;
        const char* result;
    } cases[] = {
        {"WHERE A = \":COD\" AND B = 1", "WHERE A =  AND B = 1"},
        // String literals, casts, ":=" and comments are SQL the run must not damage.
        {"WHERE A = ':COD' AND B = 1", "WHERE A = ':COD' AND B = 1"},
        {"WHERE D = '2024-01-01'::date AND S = 'x'", "WHERE D = '2024-01-01'::date AND S = 'x'"},
        {"WHERE NOME <> ':'", "WHERE NOME <> ':'"},
        {"SELECT NOME || ':' || CIDADE", "SELECT NOME || ':' || CIDADE"},
        {"SELECT 'a\":COD\"b', X -- \":COD\"", "SELECT 'a\":COD\"b', X -- \":COD\""},
        {"SET :A := \"x\"", "SET :A := \"x\""},
        {"WHERE A = \":COD\" AND B = \":X\"", "WHERE A =  AND B = \":X\""}, // one piece per call
        {"WHERE A = \":COD AND B = 1", "WHERE A = \":COD AND B = 1"},       // no closing quote
        {"WHERE A = :COD", "WHERE A = :COD"},
    };
    TForm form;
    auto* q = new TZQuery(&form);
    for (const auto& c : cases) {
        q->SQL()->SetText(QString::fromLatin1(c.line));
        // The return is true exactly when the first line changed, which the expected text encodes
        // by differing from the input.
        EXPECT_EQ(RetiraParametrosSQL(q), qstrcmp(c.line, c.result) != 0) << c.line;
        EXPECT_EQ(q->SQL()->Strings(0), QString::fromLatin1(c.result));
    }
}

TEST(DataSetHelpers, IndicePadrao)
{
    TForm form;
    auto* connection = new TZConnection(&form);
    connection->SetProtocol(QStringLiteral("sqlite-3"));
    auto* t = new TZTable(&form);
    t->SetConnection(connection);
    const struct {
        const char* database;
        const char* tableName;
        const char* kind;
        const char* index;
    } cases[] = {
        {"/dados/vendas.db", "CLIENTES_DO_SISTEMA_COM_NOME_MUITO_LONGO", "", "IS_CLIENTES_DO_SISTEMA_COM_NOME"},
        {"/dados/vendas.db", "CLIENTES", "", "IS_CLIENTES"},
        {"/dados/vendas.db", "T_CLIENTES", "", ""},
        {"/dados/vendas.db", "t_clientes", "", "IS_t_clientes"}, // "T_" in exact case only
        {"/dados/padrao.db", "CLIENTES", "", ""},
        {"", "CLIENTES", "", ""},
        {"/dados/vendas.db", "CLIENTES", "fbdParadox", ""},
    };
    for (const auto& c : cases) {
        connection->SetDatabase(QString::fromLatin1(c.database));
        t->SetIndexFieldNames(QString());
        t->SetTableName(QString::fromLatin1(c.tableName));
        TipoBanco = QString::fromLatin1(c.kind);
        // The cases give no index for a T_ name, padrao.db, an empty database or fbdParadox;
        // otherwise the index is IS_ plus the table name, cut to 31 characters.
        PreparaArquivo(t);
        EXPECT_EQ(t->IndexFieldNames(), QString::fromLatin1(c.index)) << c.database << " " << c.tableName;
        EXPECT_LE(t->IndexFieldNames().size(), 31);
    }
    // Index field names already set are kept.
    TipoBanco = QString();
    connection->SetDatabase(QStringLiteral("/dados/vendas.db"));
    t->SetIndexFieldNames(QStringLiteral("NOME"));
    PreparaArquivo(t);
    EXPECT_EQ(t->IndexFieldNames(), QStringLiteral("NOME"));
    // TipoBanco is global; this puts back the fbdParadox that the fixture's SetUp also sets.
    TipoBanco = QStringLiteral("fbdParadox");
}

TEST(DataSetHelpers, FiltersBeyondTheTableOf51AreRestoredToo)
{
    TForm form;
    QList<TZQuery*> queries;
    for (int i = 1; i <= 60; ++i) {
        auto* q = new TZQuery(&form);
        q->SetName(QStringLiteral("Q%1").arg(i));
        q->SetFilter(QStringLiteral("CODIGO = :C%1").arg(i));
        queries.append(q);
    }
    // A dataset without a filter and without a database is not recorded.
    auto* plain = new TZTable(&form);
    plain->SetName(QStringLiteral("Simples"));

    // Only Q1 to Q51 fit in PropriedadesArquivos, yet the restore below brings back all 60
    // filters.
    GuardaFiltros(&form);
    EXPECT_EQ(PropriedadesArquivos[0].NomeComponente, QStringLiteral("Q1"));
    EXPECT_EQ(PropriedadesArquivos[50].NomeComponente, QStringLiteral("Q51"));
    EXPECT_EQ(PropriedadesArquivos[50].TextoFiltro, QStringLiteral("CODIGO = :C51"));
    for (TZQuery* q : queries)
        q->SetFilter(QStringLiteral("CODIGO = 1"));
    plain->SetFilter(QStringLiteral("CODIGO = 2"));
    RestauraFiltros(&form);
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(queries[i]->Filter(), QStringLiteral("CODIGO = :C%1").arg(i + 1));
    // Simples had no filter when the filters were recorded, so its later filter is kept.
    EXPECT_EQ(plain->Filter(), QStringLiteral("CODIGO = 2"));

    // A second record replaces the first one entirely.
    auto* other = new TForm();
    auto* q = new TZQuery(other);
    q->SetName(QStringLiteral("Q1"));
    q->SetFilter(QStringLiteral("X = 1"));
    GuardaFiltros(other);
    // Entry 1 is empty after the second record, which held only one dataset.
    EXPECT_EQ(PropriedadesArquivos[1].NomeComponente, QString());
    queries[59]->SetFilter(QStringLiteral("CODIGO = 1"));
    RestauraFiltros(&form);
    EXPECT_EQ(queries[0]->Filter(), QStringLiteral("X = 1")); // same name, found in the new record
    // Q60 has no entry in the new record, so its filter stays as set.
    EXPECT_EQ(queries[59]->Filter(), QStringLiteral("CODIGO = 1"));
    delete other;
}

TEST(DataSetHelpers, ContainersOtherThanFormsAndReportsAreLeftAlone)
{
    // With a null container, the two walks that report success return false, and the others do
    // nothing.
    EXPECT_FALSE(ExecutaQueriesMarcadas(nullptr, QString()));
    EXPECT_FALSE(AbreArquivos(nullptr, QString()));
    GuardaFiltros(nullptr);
    FechaArquivos(nullptr);
    RestauraFiltros(nullptr);

    TComponent plainOwner;
    auto* q = new TZQuery(&plainOwner);
    q->SQL()->SetText(QStringLiteral("DELETE FROM X"));
    q->SetTag(-1);
    // A plain TComponent is neither a form nor a report, so its marked DELETE is not run and true
    // comes back.
    EXPECT_TRUE(ExecutaQueriesMarcadas(&plainOwner, QString())); // nothing run, no connection needed
    EXPECT_TRUE(AbreArquivos(&plainOwner, QString()));

    // A report component's own datasets are walked.
    BoxRecorder boxes;
    TForm form;
    auto* report = new TRLReport(&form);
    auto* inReport = new TZReadOnlyQuery(report);
    inReport->SetName(QStringLiteral("NoRelatorio"));
    // A report's own children are walked; the unconnected query fails to open and shows one box.
    EXPECT_TRUE(AbreArquivos(report, QString()));
    ASSERT_EQ(boxes.boxes.size(), 1u); // no connection: the open fails and is shown
    EXPECT_EQ(boxes.boxes[0].message, QStringLiteral("Obj.: \"NoRelatorio\"") + crlf);
}

#include "datasethelperstest.moc"
