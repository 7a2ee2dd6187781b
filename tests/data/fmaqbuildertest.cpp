/*
 * Tests a query-builder window and its parameter dialog against SQLite, PostgreSQL and Firebird,
 * plus checks that need no server. The parameterised fixture makes two tables per process, fills
 * them, and sends every message box, message and question into string lists that the tests then
 * read. Each test opens the window, builds a statement in the diagram or types one in the editor,
 * runs it, and checks the result rows, the dialog rows, the close prompt or the exported files.
 * The answer to the parameter dialog must be queued with answerModal before ExecutaConsulta runs,
 * and open must come before any building.
 */
#include "data/fmaqbparams.h"
#include "data/fmaqbuilder.h"
#include "data/gridexport.h"
#include "platform/base/language.h"
#include "platform/base/stringlist.h"
#include "platform/controls/buttons.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/combobox.h"
#include "platform/controls/edit.h"
#include "platform/controls/label.h"
#include "platform/controls/panel.h"
#include "platform/controls/userservices.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/fields.h"
#include "platform/db/params.h"
#include "platform/db/zconnection.h"
#include "platform/db/zreadonlyquery.h"
#include "platform/querybuilder/acquerybuilder.h"
#include "platform/querybuilder/sqltexteditor.h"
#include "../support/testservers.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Chooses the database that SetUp connects to; Firebird also sets fb, so n() gives names in upper
// case.
enum class Backend {
    SQLite,
    PostgreSQL,
    Firebird
};

// The builder window on a real database with two joined tables; boxes and the parameter dialog
// are answered by the test.
class QueryBuilderWindowTest : public ::testing::TestWithParam<Backend>
{
protected:
    // fb is set before n() builds cli and ped, so on Firebird the names are already upper case.
    // The digits of the suffix are not changed by that.
    void SetUp() override
    {
        // The process id keeps the table names of test processes that run at the same time on one
        // server apart; for example, pid 4321 gives cli_4321 and ped_4321.
        const QString suffix = QString::number(QCoreApplication::applicationPid());
        // Firebird lists unquoted names in upper case.
        fb = GetParam() == Backend::Firebird;
        cli = n("cli_") + suffix;
        ped = n("ped_") + suffix;
        owner = std::make_unique<TComponent>();
        connection = new TZConnection(owner.get());
        // SQLite uses a file in the temporary directory, and CreateNewDatabase lets Connect make
        // that file; the server backends take their settings from TestServer.
        if (GetParam() == Backend::SQLite) {
            ASSERT_TRUE(dir.isValid());
            connection->SetProtocol(QStringLiteral("sqlite-3"));
            connection->SetDatabase(dir.filePath(QStringLiteral("vendas.db")));
            connection->Properties()->Add(QStringLiteral("CreateNewDatabase=True"));
        } else {
            const TestServer pg = fb ? TestServer::firebird() : TestServer::postgres();
            // When the server is missing, the test is skipped with the reason. The connection is
            // left unconnected, and TearDown checks for that.
            if (!pg.available())
                GTEST_SKIP() << pg.missing.toStdString();
            connection->SetProtocol(fb ? QStringLiteral("firebird-2.1") : QStringLiteral("postgresql-8"));
            connection->SetHostName(pg.host);
            connection->SetPort(pg.port);
            connection->SetDatabase(pg.database);
            connection->SetUser(pg.user);
            connection->SetPassword(pg.password);
        }
        connection->Connect();
        // Dropping first clears tables left by an earlier run that had the same pid, since CREATE
        // would fail on them; dropTables ignores errors for tables that do not exist.
        dropTables();
        connection->ExecuteDirect(
            QStringLiteral("CREATE TABLE %1 (id INTEGER, nome VARCHAR(40), uf VARCHAR(2))").arg(cli));
        connection->ExecuteDirect(
            QStringLiteral("CREATE TABLE %1 (id INTEGER, cliente_id INTEGER, total INTEGER)").arg(ped));
        // The second customer has a doubled quote for its apostrophe and a non-ASCII letter, so
        // fromUtf8 is needed; the order rows are plain ASCII and go through QLatin1String.
        for (const char* row : {"1, 'Ana', 'SP'", "2, 'D''Ávila', 'RJ'", "3, 'Caio', 'SP'"})
            connection->ExecuteDirect(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(cli, QString::fromUtf8(row)));
        for (const char* row : {"10, 1, 100", "11, 1, 50", "12, 2, 70", "13, 3, 20"})
            connection->ExecuteDirect(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(ped, QLatin1String(row)));

        // The caption is put before the message with ": ", so a parse error shows up as "SQL: ..."
        // in the fault test.
        services->errorBox = [this](const QString& caption, const QString& message, bool) {
            boxes << caption + QStringLiteral(": ") + message;
        };
        services->showException = [this](const QString& message) { boxes << message; };
        services->showMessage = [this](const QString& message) { messages << message; };
        // Each question is recorded as caption|message and gets the fixture's answer, which the
        // closing test sets case by case.
        services->questionBox = [this](const QString& caption, const QString& message, bool) -> quint16 {
            questions << caption + QStringLiteral("|") + message;
            return answer;
        };
        // The window is made after the tables and the message hooks are ready, and it gets the
        // open connection before any open() call.
        window = std::make_unique<TfmAQBuilder>();
        window->setConnection(connection);
    }

    // The window goes first. Tables are dropped only on a live connection, because a skipped or
    // failed connect has nothing to drop.
    void TearDown() override
    {
        window.reset();
        if (connection && connection->Connected())
            dropTables();
    }

    // Orders are dropped before customers. Each DROP has its own try, so a missing table does not
    // stop the other drop.
    void dropTables()
    {
        for (const QString& t : {ped, cli}) {
            try {
                connection->ExecuteDirect(QStringLiteral("DROP TABLE %1").arg(t));
            } catch (const std::exception&) {
            }
        }
    }

    // Sets the stored SQL before DoCreate and FormShow, so the shown editor starts with that text;
    // the typed-statement test checks this.
    void open(const QString& sql = QString())
    {
        window->setSqlTexto(sql);
        window->DoCreate();
        window->FormShow(window.get());
    }

    // Customers joined to their orders: name and total, for the state given as :uf.
    void buildJoin()
    {
        // A fatal assertion here returns only from this helper, so callers go on with an empty
        // diagram if the table is not listed.
        TacQueryBuilder* b = window->QueryBuilder;
        ASSERT_TRUE(b->tableList().contains(cli));
        b->AddTable(cli);
        b->AddTable(ped);
        b->AddJoin({cli, n("id"), ped, n("cliente_id"), Qb::JoinKind::Inner});
        b->SetColumnOutput(cli, n("nome"), true);
        b->SetColumnOutput(ped, n("total"), true);
        Qb::Column uf;
        uf.table = cli;
        uf.column = n("uf");
        uf.output = false;
        uf.op = Qb::Operator::Equal;
        uf.value = QStringLiteral(":uf");
        // Edits a copy of the model: columns[1] is the second output column (total), which gets a
        // descending sort. The appended uf column is a hidden condition bound to :uf. SetModel
        // then writes the "where ... = :uf" and "order by ... desc" clauses the first test
        // expects.
        Qb::TQueryModel m = b->model();
        m.columns[1].sort = Qb::SortOrder::Desc;
        m.columns << uf;
        b->SetModel(m);
    }

    // Answers the parameter dialog: each row's editor gets the text of its name, then OK.
    void answerParameters(const QMap<QString, QString>& values, int result = ModalResults::mrOk)
    {
        // For each dialog row, records its Hint (the parameter name) in rowsShown and fills the
        // edit of rows named in values. Rows whose editor is not a TCustomEdit, such as a check
        // box, are left alone; the lambda's return is the dialog's result.
        answerModal<TfmAQBParams>([this, values, result](TfmAQBParams& dialog) {
            rowsShown.clear();
            for (TPanel* row : dialog.rows()) {
                rowsShown << row->Hint();
                TWinControl* editor = TfmAQBParams::editorOf(row);
                if (auto* edit = qobject_cast<TCustomEdit*>(editor); edit && values.contains(row->Hint()))
                    edit->SetText(values.value(row->Hint()));
            }
            return result;
        });
    }

    // Walks resultQuery from First to Eof and joins the cells with '|', for example "Ana|100". It
    // leaves the dataset at Eof and needs a result query to exist.
    QStringList resultRows()
    {
        QStringList rows;
        TDataSet* ds = window->resultQuery();
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList cells;
            for (int i = 0; i < ds->Fields()->Count(); ++i)
                cells << ds->Fields()->Fields(i)->AsString();
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    // A name as the database lists it.
    QString n(const char* name) const { return fb ? QString::fromLatin1(name).toUpper() : QString::fromLatin1(name); }

    // Holds the SQLite file and the exported files; it is removed with the fixture.
    QTemporaryDir dir;
    bool fb = false;
    QString cli, ped;
    std::unique_ptr<TComponent> owner;
    TZConnection* connection = nullptr;
    std::unique_ptr<TfmAQBuilder> window;
    TScopedUserServices services;
    QStringList boxes, messages, questions, rowsShown;
    // The value questionBox returns; tests that do not set it get 6.
    quint16 answer = 6;
};

} // namespace

TEST_P(QueryBuilderWindowTest, BuildsAJoinAndRunsItWithABoundParameter)
{
    open();
    // Expects index 9 for SQLite, 7 for Firebird and 5 for PostgreSQL, the same indices the
    // dialect test links to those dialects.
    EXPECT_EQ(window->cbSyntaxProvider->ItemIndex(), GetParam() == Backend::SQLite ? 9 : fb ? 7 : 5);
    // Changed stays "N" until the builder writes a statement, then turns to "S".
    EXPECT_EQ(window->Changed, QStringLiteral("N"));
    buildJoin();
    const QString sql = window->editSQL->Text();
    EXPECT_EQ(sql, QStringLiteral("select %1.%3,\n  %2.%4\nfrom %1\n  inner join %2 on %1.%5 = %2.%6\n"
                                  "where %1.%7 = :uf\norder by %2.%4 desc")
                       .arg(cli, ped, n("nome"), n("total"), n("id"), n("cliente_id"), n("uf")));
    EXPECT_EQ(window->Changed, QStringLiteral("S"));

    // The parameter is written as :uf but listed as "UF", so the value is keyed by that name.
    answerParameters({{QStringLiteral("UF"), QStringLiteral("SP")}});
    window->ExecutaConsulta(true);
    EXPECT_EQ(rowsShown, QStringList{QStringLiteral("UF")});
    EXPECT_TRUE(window->panelGrid->Visible());
    // Ordered by total descending: Ana's 100 and 50, then Caio's 20; D'Ávila is in RJ and is left
    // out.
    EXPECT_EQ(resultRows(), (QStringList{"Ana|100", "Ana|50", "Caio|20"}));
    EXPECT_EQ(window->DataSource->DataSet(), window->resultQuery());

    // A value typed to break out of its quotes is only a value: no state has that name (Firebird
    // refuses a value longer than the column outright).
    answerParameters({{QStringLiteral("UF"), QStringLiteral("SP' or '1'='1")}});
    if (fb) {
        EXPECT_THROW(window->ExecutaConsulta(true), std::exception);
    } else {
        window->ExecutaConsulta(true);
        EXPECT_TRUE(resultRows().isEmpty());
    }
    // Neither run showed a box; on Firebird the refusal leaves ExecutaConsulta as an exception
    // instead.
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
}

TEST_P(QueryBuilderWindowTest, ParameterValuesDialog)
{
    open();
    // One row for a name used twice, and both uses take its value; no parameter shows no dialog.
    window->QueryBuilder->SetSQL(
        QStringLiteral("select %1.nome from %1 where %1.uf = :estado and %1.nome <> :ESTADO").arg(cli));
    // :estado and :ESTADO give one row, ESTADO, whose value fills both uses. uf = 'RJ' and nome <>
    // 'RJ' leaves only D'Ávila.
    answerParameters({{QStringLiteral("ESTADO"), QStringLiteral("RJ")}});
    window->ExecutaConsulta(true);
    EXPECT_EQ(rowsShown, QStringList{QStringLiteral("ESTADO")});
    EXPECT_EQ(resultRows(), QStringList{QStringLiteral("D'Ávila")});

    // Positional parameters get a row each (no name: found by their place) and their values.
    window->QueryBuilder->SetSQL(QStringLiteral("select %1.nome from %1 where %1.uf = ? and %1.id > ?").arg(cli));
    // Positional rows have an empty Hint, so each shows as its Tag alone. values.value(Tag) gives
    // row 0 "SP" and row 1 "1", so only Caio (id 3) passes uf = 'SP' and id > 1.
    answerModal<TfmAQBParams>([this](TfmAQBParams& dialog) {
        rowsShown.clear();
        const QStringList values{QStringLiteral("SP"), QStringLiteral("1")};
        for (TPanel* row : dialog.rows()) {
            rowsShown << row->Hint() + QString::number(row->Tag());
            if (auto* edit = qobject_cast<TCustomEdit*>(TfmAQBParams::editorOf(row)))
                edit->SetText(values.value(row->Tag()));
        }
        return int(ModalResults::mrOk);
    });
    window->ExecutaConsulta(true);
    EXPECT_EQ(rowsShown, (QStringList{"0", "1"}));
    EXPECT_EQ(resultRows(), QStringList{QStringLiteral("Caio")});

    // A sentinel: a dialog callback like the ones above would clear rowsShown first, so seeing
    // "none" again means no dialog was answered.
    rowsShown = {QStringLiteral("none")};
    window->QueryBuilder->SetSQL(QStringLiteral("select %1.nome from %1 where %1.id = 3").arg(cli));
    window->ExecutaConsulta(true);
    EXPECT_EQ(rowsShown, QStringList{QStringLiteral("none")});
    EXPECT_EQ(resultRows(), QStringList{QStringLiteral("Caio")});

    // Cancelling shows nothing new: the last result stays.
    window->QueryBuilder->SetSQL(QStringLiteral("select %1.nome from %1 where %1.uf = :uf").arg(cli));
    // After a cancel the window must still point at this same query object.
    TZReadOnlyQuery* last = window->resultQuery();
    answerParameters({}, ModalResults::mrCancel);
    window->ExecutaConsulta(true);
    EXPECT_EQ(window->resultQuery(), last);

    // An integer parameter gets a spin edit, a Boolean one an unchecked box written as false.
    TfmAQBParams dialog;
    // The integer row must not get a TCustomEdit, the Boolean row gets a check box, and the date
    // row gets an edit.
    TPanel* number = dialog.addRow({QStringLiteral("n"), Db::ftInteger, "=", "id", cli}, 0);
    TPanel* flag = dialog.addRow({QStringLiteral("f"), Db::ftBoolean, {}, {}, {}}, 1);
    TPanel* date = dialog.addRow({QStringLiteral("d"), Db::ftDate, {}, {}, {}}, 2);
    EXPECT_NE(qobject_cast<TCustomCheckBox*>(TfmAQBParams::editorOf(flag)), nullptr);
    EXPECT_NE(qobject_cast<TCustomEdit*>(TfmAQBParams::editorOf(date)), nullptr);
    EXPECT_EQ(qobject_cast<TCustomEdit*>(TfmAQBParams::editorOf(number)), nullptr);
    // A query with no connection is enough here: only its parameter list is filled. The dialog is
    // answered OK without touching the box, so :f becomes false.
    TZReadOnlyQuery q;
    q.SQL()->SetText(QStringLiteral("select :f"));
    answerModal<TfmAQBParams>([](TfmAQBParams&) { return int(ModalResults::mrOk); });
    EXPECT_TRUE(ValoresParametrosConsulta({{QStringLiteral("f"), Db::ftBoolean, {}, {}, {}}}, &q));
    EXPECT_EQ(q.Params()->ParamByName(QStringLiteral("f"))->Value(), QVariant(false));
    // A list that does not name the query's parameters is an error.
    EXPECT_THROW(ValoresParametrosConsulta({{QStringLiteral("g"), Db::ftString, {}, {}, {}}}, &q), std::exception);
}

TEST_P(QueryBuilderWindowTest, ClosingKeepsTheSqlOnlyWhenChangedAndConfirmed)
{
    // Each case says whether the builder writes SQL, whether the editor ends with the stored text,
    // what the question returns, and whether a question and a kept text are expected.
    struct Case {
        const char* name;
        bool build;    // the builder writes a statement
        bool typeSame; // the editor ends up with SqlTexto's text
        quint16 answer;
        bool asked;
        bool kept;
    } cases[] = {
        {"built and confirmed", true, false, 6, true, true},
        {"built and refused", true, false, 7, true, false},
        {"same text", true, true, 6, false, false},
        // Text the builder never rewrote (it could not draw it) is asked about too, not lost.
        {"typed but never rebuilt", false, false, 6, true, true},
        {"typed but never rebuilt, refused", false, false, 7, true, false},
    };
    // Every case gets a new window, so Changed, the editor and SqlTexto start over; the question
    // list is cleared and the answer is set per case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window = std::make_unique<TfmAQBuilder>();
        window->setConnection(connection);
        questions.clear();
        answer = c.answer;
        const QString original = QStringLiteral("  select 1  \n");
        open(QString());
        // The stored text is set after opening, with spaces and a newline around it. In the "same
        // text" case the editor then holds "select 1", and the comparison counts that as
        // unchanged, so no question is asked.
        window->setSqlTexto(original);
        if (c.build)
            buildJoin();
        if (c.typeSame)
            window->editSQL->SetText(QStringLiteral("select 1"));
        // Without building, the editor gets "select 2" directly, which the builder never rewrote.
        if (!c.build)
            window->editSQL->SetText(QStringLiteral("select 2"));
        bool canClose = false;
        // Closing is always allowed; only the question and the fate of SqlTexto depend on the
        // case.
        window->FormCloseQuery(window.get(), canClose);
        EXPECT_TRUE(canClose);
        EXPECT_EQ(questions.size(), c.asked ? 1 : 0);
        if (c.asked) {
            // The expected text depends on interfaceLanguage().
            EXPECT_EQ(questions.first(), interfaceLanguage() == 1033
                                             ? QStringLiteral("Yes/No|The SQL Was modified To save before Leaving?")
                                             : QStringLiteral("Sim/Não|O SQL Foi Alterado Salvar antes de Sair ?"));
        }
        // A kept statement is whatever the editor holds; a refused or unasked one leaves the
        // original text, spaces included.
        EXPECT_EQ(window->SqlTexto(), c.kept ? window->editSQL->Text() : original);
    }
}

TEST_P(QueryBuilderWindowTest, TheTypedStatementComesBackAsTypedUntilTheDiagramChanges)
{
    // Names in the case the server does not fold to, bare columns, comments and a layout of its own.
    auto typed = [this](const char* name) {
        // The opposite of the server's folding: lower case on Firebird, upper case elsewhere.
        return fb ? QString::fromLatin1(name).toLower() : QString::fromLatin1(name).toUpper();
    };
    // The table is typed in that case too, not as n() gives it.
    const QString table = typed(cli.toLatin1().constData());
    const QString sql =
        QStringLiteral("select %1, -- the name\n       %2 /* state */\nfrom %3\nwhere %2 = 'SP' -- only SP\n")
            .arg(typed("nome"), typed("uf"), table);
    // With no change to the diagram, the text comes back byte for byte, shows no box and asks
    // nothing on close.
    open(sql);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_EQ(window->editSQL->Text(), sql);
    bool canClose = false;
    window->FormCloseQuery(window.get(), canClose);
    EXPECT_TRUE(questions.isEmpty()) << questions.join('\n').toStdString();
    EXPECT_EQ(window->SqlTexto(), sql);

    // The diagram changed (a column chosen): the statement is written again, with each comment
    // in its clause and the names in the case typed, and it runs.
    window = std::make_unique<TfmAQBuilder>();
    window->setConnection(connection);
    open(sql);
    TacQueryBuilder* b = window->QueryBuilder;
    // Turning on output of id changes the diagram and forces a rewrite. Names get the table prefix
    // in the typed case, comments stay in their clause, the trailing newline is dropped, and the
    // new id column uses the database's case from n().
    b->SetColumnOutput(b->model().tables.first().ref(), n("id"), true);
    EXPECT_EQ(window->editSQL->Text(),
              QStringLiteral("select %3.%1, -- the name\n  %3.%2, /* state */\n  %3.%4\nfrom %3\n"
                             "where %3.%2 = 'SP' -- only SP")
                  .arg(typed("nome"), typed("uf"), table, n("id")));
    window->ExecutaConsulta(true);
    // Columns are nome, uf and id, for the two SP customers.
    EXPECT_EQ(resultRows(), (QStringList{"Ana|SP|1", "Caio|SP|3"}));
    window->FormCloseQuery(window.get(), canClose);
    // The rewrite counts as a change, so closing asks once. The fixture's answer of 6, the value
    // the closing cases use for confirming, keeps the editor's text.
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(window->SqlTexto(), window->editSQL->Text());
}

TEST_P(QueryBuilderWindowTest, SqlItCannotReadIsShownWithTheCaretAtTheFault)
{
    // "ord by" cannot be parsed.
    const QString sql = QStringLiteral("select nome from %1 where uf = 'SP' ord by nome").arg(cli);
    open(sql);
    // The single box comes from the parse failure, with the "SQL" caption. The text stays as
    // typed, and the caret is one past the fault's 0-based index; a fault at index 40 would put
    // the caret at 41.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("SQL: "))) << boxes.first().toStdString();
    EXPECT_EQ(window->editSQL->Text(), sql);
    EXPECT_EQ(window->editSQL->CaretPosition(), int(sql.indexOf(QStringLiteral("ord by"))) + 1);
    EXPECT_EQ(window->Changed, QStringLiteral("N"));
    // Run Query hands it to the database, whose error is the one box; nothing of the builder's.
    window->editSQL->SetText(sql);
    window->editSQL->SetText(sql + QLatin1Char(' '));
    EXPECT_THROW(window->ExecutaConsulta(true), std::exception);
    EXPECT_EQ(boxes.size(), 1);

    // What a report writer types reads and runs: IN lists, sub-queries, bare columns.
    window->editSQL->SetText(
        QStringLiteral("select nome from %1 where uf in ('SP') and id in (select cliente_id from %2) "
                       "order by nome desc")
            .arg(cli, ped));
    // SP customers who have orders are Ana and Caio; the descending name order puts Caio first.
    window->ExecutaConsulta(true);
    EXPECT_EQ(resultRows(), (QStringList{"Caio", "Ana"}));
    EXPECT_EQ(boxes.size(), 1);

    // A statement the database refuses is an error, which names no object of the window, and
    // the result page keeps what it had.
    TZReadOnlyQuery* last = window->resultQuery();
    window->editSQL->SetText(QStringLiteral("select * from no_such_table"));
    try {
        window->ExecutaConsulta(true);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(QStringLiteral("ResultQuery"))) << e.what();
    }
    EXPECT_EQ(window->resultQuery(), last);
}

TEST_P(QueryBuilderWindowTest, ExportsTheResult)
{
    ASSERT_TRUE(dir.isValid());
    // exportFolder() is a shared static that is written here and cleared after the clicks, so
    // later tests do not export into this directory.
    TfmAQBuilder::exportFolder() = dir.path();
    QStringList viewed;
    // Records the file names of exports opened for viewing; returning true reports the open as
    // done.
    services->openUrl = [&](const QUrl& url) {
        viewed << QFileInfo(url.toLocalFile()).fileName();
        return true;
    };
    // Two rows, ids 1 and 2, ordered by id.
    open(QStringLiteral("select %1.id, %1.nome from %1 where %1.id < 3 order by %1.id").arg(cli));
    window->ExecutaConsulta(true);
    // Exports the current result once in each format. The text and SQL exports report through
    // showMessage; the other four are opened, per the viewed list below.
    window->XT1Click(nullptr);
    window->SQL1Click(nullptr);
    window->DBF1Click(nullptr);
    window->XLS1Click(nullptr);
    window->WK21Click(nullptr);
    window->RTF1Click(nullptr);
    window->DOC1Click(nullptr);
    TfmAQBuilder::exportFolder().clear();

    auto read = [&](const char* name) {
        QFile f(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        return f.readAll();
    };
    // Semicolon-separated, with strings quoted and CRLF line ends. Unlike GridExport::write in the
    // last test, there is no header row.
    EXPECT_EQ(read("tessary.txt"), QStringLiteral("1;\"Ana\"\r\n2;\"D'Ávila\"\r\n").toUtf8());
    // One INSERT per row into the quoted export table name, with column names in the database's
    // case, the apostrophe doubled, and a final COMMIT.
    EXPECT_EQ(read("tessary.sql"), QStringLiteral("INSERT INTO \"Tessary\" (\"%1\", \"%2\") VALUES (1, 'Ana');\r\n"
                                                  "INSERT INTO \"Tessary\" (\"%1\", \"%2\") VALUES (2, 'D''Ávila');\r\n"
                                                  "COMMIT;\r\n")
                                       .arg(n("id"), n("nome"))
                                       .toUtf8());
    // Checks only the header length, the first byte, the record count and the last byte.
    const QByteArray dbf = read("tessary.dbf");
    ASSERT_GT(dbf.size(), 32);
    EXPECT_EQ(dbf.at(0), 0x03);
    EXPECT_EQ(dbf.at(4), 2); // records
    EXPECT_TRUE(dbf.endsWith('\x1A'));
    // An xlsx file is a zip archive, so it begins with "PK"; this export's file name ends in 1.
    EXPECT_TRUE(read("tessary1.xlsx").startsWith("PK"));
    EXPECT_TRUE(read("tessary.wks").startsWith(QByteArray("\x00\x00\x02\x00\x04\x04", 6)));
    EXPECT_TRUE(read("tessary.rtf").contains("D'\\u193?vila"));
    EXPECT_EQ(viewed, (QStringList{"tessary1.xlsx", "tessary.wks", "tessary.rtf", "tessary.doc"}));
    // The two messages differ by a space after the arrow, and both give the full path.
    EXPECT_EQ(messages.first(), QStringLiteral("OK ->") + dir.filePath(QStringLiteral("tessary.txt")));
    EXPECT_EQ(messages.at(1), QStringLiteral("OK -> ") + dir.filePath(QStringLiteral("tessary.sql")));

    // Access files cannot be written here: a clear error, no file.
    EXPECT_THROW(window->MDB1Click(nullptr), std::exception);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("tessary.mdb"))));
}

// Runs each fixture test once per backend, named for readable test output.
INSTANTIATE_TEST_SUITE_P(Backends, QueryBuilderWindowTest,
                         ::testing::Values(Backend::SQLite, Backend::PostgreSQL, Backend::Firebird),
                         [](const auto& info) {
                             return info.param == Backend::SQLite       ? "SQLite"
                                    : info.param == Backend::PostgreSQL ? "PostgreSQL"
                                                                        : "Firebird";
                         });

// A value column titled in another language ("Valor") keeps its width: a date typed in a row's
// editor is seen whole.
TEST(QueryBuilderWindow, TheValueEditorIsWideEnoughForADate)
{
    TfmAQBParams dialog;
    dialog.lbValue->SetCaption(QStringLiteral("Valor"));
    TWinControl* editor = TfmAQBParams::editorOf(dialog.addRow({QStringLiteral("d"), Db::ftDate, {}, {}, {}}, 0));
    ASSERT_NE(editor, nullptr);
    // The editor is 5 pixels narrower than the value label. It must also fit a date's text plus 10
    // pixels, even with the translated caption.
    EXPECT_EQ(editor->Width(), dialog.lbValue->Width() - 5);
    const QFontMetrics metrics(editor->widget()->font());
    EXPECT_GT(editor->Width(), metrics.horizontalAdvance(QStringLiteral("01/03/2025")) + 10);
}

TEST(QueryBuilderWindow, DialectFollowsTheConnectionsProtocol)
{
    TScopedUserServices services;
    services->showException = [](const QString&) {}; // no server behind these protocols
    services->errorBox = [](const QString&, const QString&, bool) {};
    // Each protocol, sometimes with its database string, gives a combo index and an installed
    // dialect. "ado" with a Jet provider gives Access, while "ADO" with a DSN and an unknown
    // protocol give Ansi92.
    struct Case {
        const char* protocol;
        const char* database;
        int index;
        SqlSyntax installed;
    } cases[] = {
        {"sqlite-3", "", 9, SqlSyntax::SQLite},
        {"postgresql-9", "", 5, SqlSyntax::PostgreSQL},
        {"firebird-2.5", "", 7, SqlSyntax::InterBase},
        {"ado", "Provider=Microsoft.Jet.OLEDB.4.0", 2, SqlSyntax::Access},
        {"ADO", "dsn=vendas", 0, SqlSyntax::Ansi92},
        {"ASA12", "", 0, SqlSyntax::Ansi92},
        {"mysql-5", "", 4, SqlSyntax::MySQL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.protocol);
        // owner is declared before w, so w is destroyed first at the end of each pass while the
        // connection still exists.
        TComponent owner;
        auto* conn = new TZConnection(&owner);
        conn->SetProtocol(QLatin1String(c.protocol));
        conn->SetDatabase(QLatin1String(c.database));
        TfmAQBuilder w;
        w.setConnection(conn);
        w.DoCreate();
        w.FormShow(&w);
        EXPECT_EQ(w.cbSyntaxProvider->ItemIndex(), c.index);
        EXPECT_EQ(w.QueryBuilder->SyntaxProvider().dialect, c.installed);
    }
}

// The window the start makes has no controls until it is shown; shown, it has them and its
// creation handler has run, as a window made with them would.
TEST(QueryBuilderWindow, TheStartsWindowMakesItsControlsWhenFirstShown)
{
    TScopedUserServices services;
    services->showException = [](const QString&) {};
    QTemporaryDir dir;
    TComponent owner;
    auto* conn = new TZConnection(&owner);
    conn->SetProtocol(QStringLiteral("sqlite-3"));
    conn->SetDatabase(dir.filePath(QStringLiteral("vendas.db")));
    // Before Show the window has a caption but no controls, so QueryBuilder is null.
    std::unique_ptr<TfmAQBuilder> w(TfmAQBuilder::withControlsOnFirstShow(nullptr));
    w->setConnection(conn);
    EXPECT_EQ(w->QueryBuilder, nullptr);
    EXPECT_EQ(w->Caption(), QStringLiteral("Tessary Report Tool"));
    // The first Show builds the controls and runs the create step, so the dialect is already
    // picked from the SQLite protocol.
    w->Show();
    ASSERT_NE(w->QueryBuilder, nullptr);
    EXPECT_EQ(w->cbSyntaxProvider->ItemIndex(), 9);
    EXPECT_EQ(w->QueryBuilder->SyntaxProvider().dialect, SqlSyntax::SQLite);
    EXPECT_TRUE(w->widget()->isVisible());
    w->Hide();
    w->Show(); // once only
    // A second Show must not build the controls again; the registered component is still the first
    // QueryBuilder.
    EXPECT_EQ(w->FindComponent(QStringLiteral("QueryBuilder")), w->QueryBuilder);
    w->Hide();
}

TEST(QueryBuilderWindow, ADatabaseThatCannotBeOpenedIsToldAndNothingRuns)
{
    TScopedUserServices services;
    QStringList shown;
    services->showException = [&](const QString& message) { shown << message; };
    services->errorBox = [&](const QString&, const QString& message, bool) { shown << message; };
    QTemporaryDir dir;
    TComponent owner;
    auto* conn = new TZConnection(&owner);
    conn->SetProtocol(QStringLiteral("sqlite-3"));
    // Without CreateNewDatabase the file is never made, so every connect fails with a message that
    // names it.
    conn->SetDatabase(dir.filePath(QStringLiteral("sumiu.db")));
    TfmAQBuilder w;
    w.setConnection(conn);
    w.DoCreate();
    // Only FormShow reports the failure; DoCreate skips the table list without a message.
    EXPECT_TRUE(shown.isEmpty()); // creating the window only skips the table list
    w.FormShow(&w);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().contains(QStringLiteral("sumiu.db"))) << shown.first().toStdString();
    EXPECT_TRUE(w.QueryBuilder->tableList().isEmpty());
    w.editSQL->SetText(QStringLiteral("select 1"));
    // Running fails with the file name in the message, makes no result query and leaves the grid
    // hidden.
    try {
        w.ExecutaConsulta(true);
        ADD_FAILURE() << "the query ran";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("sumiu.db"))) << e.what();
    }
    EXPECT_EQ(w.resultQuery(), nullptr);
    EXPECT_FALSE(w.panelGrid->Visible());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("sumiu.db"))));
}

TEST(QueryBuilderWindow, DialectAndVersionControlsFollowEachOther)
{
    TScopedUserServices services;
    services->showException = [](const QString&) {}; // no database behind the window
    TfmAQBuilder w;
    // With no connection the combo sits at its first of 12 items and the version panel is hidden.
    w.DoCreate();
    EXPECT_EQ(w.cbSyntaxProvider->ItemIndex(), 0);
    EXPECT_EQ(w.cbSyntaxProvider->Items()->Count(), 12);
    EXPECT_FALSE(w.pnlServerVersion->Visible());

    // A code names the dialect and version the controls then show.
    w.CriaProvedorSintaxe(10);
    EXPECT_EQ(w.cbSyntaxProvider->ItemIndex(), 1);
    EXPECT_TRUE(w.pnlServerVersion->Visible());
    EXPECT_TRUE(w.cbMSVersion->Visible());
    EXPECT_EQ(w.cbMSVersion->Text(), QStringLiteral("SQL Server 7"));
    w.CriaProvedorSintaxe(72);
    EXPECT_EQ(w.cbAccessVersion->Text(), QStringLiteral("MS Jet 3"));
    EXPECT_FALSE(w.cbMSVersion->Visible());
    w.CriaProvedorSintaxe(40);
    EXPECT_EQ(w.cbSyntaxProvider->ItemIndex(), 9);
    EXPECT_FALSE(w.pnlServerVersion->Visible());

    // Choosing in the controls installs the dialect and version they name.
    w.cbSyntaxProvider->SetItemIndex(3);
    w.cbSyntaxProviderChange(&w);
    EXPECT_EQ(w.QueryBuilder->SyntaxProvider(), (TSyntaxProvider{SqlSyntax::Oracle, {}}));
    // Oracle chosen with no version installs an empty version, while its combo shows its last
    // item.
    EXPECT_EQ(w.cbOracleVersion->Text(), QStringLiteral("Oracle 10")); // no version shows the last
    w.cbOracleVersion->SetItemIndex(1);
    w.cbSyntaxProviderChange(&w);
    EXPECT_EQ(w.QueryBuilder->SyntaxProvider(), (TSyntaxProvider{SqlSyntax::Oracle, QStringLiteral("8")}));
    w.cbSyntaxProvider->SetItemIndex(4);
    // A two-part MySQL version is completed to three parts, both in the installed provider and in
    // the edit.
    w.edMyVersion->SetText(QStringLiteral("4.1"));
    w.cbSyntaxProviderChange(&w);
    EXPECT_EQ(w.QueryBuilder->SyntaxProvider(), (TSyntaxProvider{SqlSyntax::MySQL, QStringLiteral("4.1.0")}));
    EXPECT_EQ(w.edMyVersion->Text(), QStringLiteral("4.1.0"));

    // The tree pane follows its button.
    w.sbShowQueryTree->SetDown(true);
    w.sbShowQueryTreeClick(&w);
    EXPECT_TRUE(w.QueryBuilder->TreePaneVisible());
    w.sbShowQueryTree->SetDown(false);
    w.sbShowQueryTreeClick(&w);
    EXPECT_FALSE(w.QueryBuilder->TreePaneVisible());
}

TEST(QueryBuilderWindow, ExportsWriteDatesNumbersAndBooleansInTheSharedFormats)
{
    QTemporaryDir dir;
    TComponent owner;
    auto* conn = new TZConnection(&owner);
    conn->SetProtocol(QStringLiteral("sqlite-3"));
    conn->SetDatabase(dir.filePath(QStringLiteral("f.db")));
    conn->Properties()->Add(QStringLiteral("CreateNewDatabase=True"));
    conn->Connect();
    // One row with a date, true, a decimal and a string with a quote, and one row that is NULL
    // apart from a false Boolean.
    conn->ExecuteDirect(QStringLiteral("CREATE TABLE t (d DATE, b BOOLEAN, v DOUBLE PRECISION, s VARCHAR(10))"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO t VALUES ('2024-03-07', 1, 1234.5, 'a\"b')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO t VALUES (NULL, 0, NULL, NULL)"));
    TZReadOnlyQuery q;
    q.SetConnection(conn);
    // SQLite sorts NULL below every value, so descending order puts the NULL row last.
    q.SQL()->SetText(QStringLiteral("select d, b, v, s from t order by d desc"));
    q.Open();
    const QString path = dir.filePath(QStringLiteral("x.txt"));
    GridExport::write(&q, GridExport::Format::Txt, path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Quoted header, dates as day/month/year, True/False, a decimal comma, a doubled inner quote
    // and empty NULL cells.
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QStringLiteral("\"d\";\"b\";\"v\";\"s\"\r\n07/03/2024;True;1234,5;\"a\"\"b\"\r\n;False;;\r\n"));
    // Writing moves through the dataset but leaves it on record 1 again.
    EXPECT_EQ(q.RecNo(), 1); // the dataset is back on its record
    q.Close();
    // A closed dataset cannot be exported and throws.
    EXPECT_THROW(GridExport::write(&q, GridExport::Format::Txt, path), std::exception);
}
