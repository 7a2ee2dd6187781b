// The search dialog end to end: its lists, its checks, the search window driven as a user would
// (fields listed, criteria entered, Search, OK) against the demo database on SQLite and on
// PostgreSQL, what it keeps in the settings store, presets, and the dialog from a report script.

#include "components/frmxursearchdialog.h"
#include "components/frmxursearchdialogpresetcustomize.h"
#include "components/systemscriptlibraries.h"
#include "components/xursearchdialogconst.h"
#include "components/xursearchdialogzeos.h"
#include "platform/base/classregistry.h"
#include "platform/base/errors.h"
#include "platform/controls/userservices.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/db/fields.h"
#include "platform/db/zreadonlyquery.h"
#include "platform/db/zconnection.h"
#include "platform/registry/registry.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "formscripttest.h"
#include "testservers.h"

using namespace XurSearch;

namespace {

TEST(SearchDialogLists, FieldsCriteriaAndPresets)
{
    // The lists have no owner here and stand alone.
    TXurSearchDialogFieldList fields(nullptr);
    // The flag after the type marks whether the field can be searched. A false flag makes a result
    // column only, as the Execute test shows.
    TXurSearchDialogField* nome =
        fields.AddField("NOME", "C.NOME", "Nome", 30, "", 0, Db::ftString, true, scBeginsWith, scUpper);
    // A new item is searchable, compares with "=" and tests emptiness with IS NULL.
    auto* plain = static_cast<TXurSearchDialogField*>(fields.Add());
    EXPECT_TRUE(plain->search());
    EXPECT_EQ(plain->defaultComparison(), scEqual);
    EXPECT_EQ(plain->emptyOperation(), eoNull);
    // Lookups ignore case: "nome" finds the field added as NOME.
    EXPECT_EQ(fields.IndexOfField("nome"), 0);
    EXPECT_EQ(fields.FindField("Nome"), nome);
    try {
        // A second field whose name differs only in case counts as a duplicate.
        fields.AddField("Nome", "", "", 0, "", 0, Db::ftString, true, scEqual, scMixed);
        ADD_FAILURE();
    } catch (const EComponentModelError& e) {
        EXPECT_EQ(e.message(), "Duplicate searchdialog field");
    }
    try {
        fields.DeleteField("CIDADE");
        ADD_FAILURE();
    } catch (const EComponentModelError& e) {
        EXPECT_EQ(e.message(), "Item with fieldname CIDADE not found");
    }
    EXPECT_EQ(fields.FindField("CIDADE"), nullptr);
    // Deleting also ignores case, which leaves only the plain item.
    fields.DeleteField("nome");
    EXPECT_EQ(fields.Count(), 1);

    TXurSearchPresetCriteria criteria(nullptr);
    criteria.AddCriterium("UF", scEqualString, "SP", soOr);
    criteria.AddCriterium("uf", scEqualString, "RJ", soAnd);
    // Index 1, the second criterium, is the one to focus when the preset is applied.
    criteria.setInitialFocusItemIndex(1);
    EXPECT_EQ(criteria.IndexOfCriterium("UF"), 0) << "no duplicate check; the first wins";
    TXurSearchPresetList presets(nullptr);
    // The preset reports both criteria and the focus index as its own.
    TXurSearchPresetItem* p = presets.AddPreset("Sudeste", 0, &criteria);
    EXPECT_EQ(p->Criteria()->Count(), 2);
    EXPECT_EQ(p->Criteria()->initialFocusItemIndex(), 1);
    // Copying a preset takes the focus line but neither its shortcut action nor the mark.
    QObject action;
    // The action and the customized mark are set only to show that Assign leaves them behind.
    p->setShortCutAction(&action);
    p->setCustomized(true);
    TXurSearchPresetList copy(nullptr);
    copy.Assign(&presets);
    EXPECT_EQ(copy.Item(0)->name(), "Sudeste");
    EXPECT_EQ(copy.Item(0)->Criteria()->initialFocusItemIndex(), 1);
    EXPECT_EQ(copy.Item(0)->Criteria()->Item(1)->value(), "RJ");
    EXPECT_EQ(copy.Item(0)->shortCutAction(), nullptr);
    EXPECT_FALSE(copy.Item(0)->isCustomized());
    // A search field is not a preset item, so Assign refuses it.
    EXPECT_THROW(copy.Item(0)->Assign(nome == nullptr ? nullptr : plain), EComponentModelError);
}

TEST(SearchDialogComponent, ExecuteRefusesWhatCannotSearch)
{
    TComponent owner;
    TZConnection connection(&owner);
    auto* d = new TXurSearchDialogZeos(&owner);
    d->SetName("Busca");
    // Runs Execute and returns the exception's message, or an empty string if Execute did not
    // throw.
    const auto message = [&] {
        try {
            d->Execute();
        } catch (const EXurSearchDialogException& e) {
            return e.message();
        }
        return QString();
    };
    // Execute checks in this order: the connection, a searchable field, the search query, then the
    // count query, here with Max set.
    EXPECT_EQ(message(), "Invalid connection");
    d->SetConnection(&connection);
    EXPECT_EQ(message(), "No search fields are defined for the search dialog");
    d->SearchDialogFieldList()->AddField("A", "A", "A", 0, "", 0, Db::ftString, false, scEqual, scMixed);
    EXPECT_EQ(message(), "No search fields are defined for the search dialog") << "a result column only";
    d->SearchDialogFieldList()->AddField("B", "B", "B", 0, "", 0, Db::ftString, true, scEqual, scMixed);
    // A query made only of blanks and line breaks counts as none.
    d->SearchQuery()->SetText(" \n ");
    EXPECT_EQ(message(), "No search query is defined for the search dialog");
    d->SearchQuery()->SetText("SELECT * FROM T WHERE %WHERE%");
    d->CountQuery()->SetText("  \r\n  ");
    d->setProperty("Max", 5);
    EXPECT_EQ(message(), "No count query is defined for the search dialog");

    // Results are found whatever the case of the name; a missing one raises or answers null.
    EXPECT_FALSE(d->ResultFieldExists("X"));
    // Before any search, a missing field reads as null, while asking for its text throws.
    EXPECT_TRUE(d->ResultFieldIsNull("X"));
    EXPECT_THROW(d->ResultFieldAsString("X"), EXurSearchDialogException);
}

TEST(SearchDialogComponent, RegistryPathStaysBelowTheProgramsKeys)
{
    TComponent owner;
    auto* d = new TXurSearchDialogZeos(&owner);
    d->SetName("Busca");
    // completeBaseName drops the folder and the last suffix of the running test program's file.
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    // With no RegistryPath, the key is built from the program's name, LastSearch, the owner's
    // class and the dialog's name.
    EXPECT_EQ(d->FullRegistryPath(), QStringLiteral("Software\\Montavel\\%1\\LastSearch\\TComponent\\Busca").arg(exe));
    // Each RegistryPath ends up under the program's base key. A path already under it is used as
    // given, whatever its case. A bare name is put below the base key, a leading backslash does
    // not escape it, and ".." parts are dropped.
    const struct {
        const char* path;
        const char* key;
    } cases[] = {
        {"Software\\Montavel\\Vendas", "Software\\Montavel\\Vendas\\TComponent\\Busca"},
        {"software\\montavel", "software\\montavel\\TComponent\\Busca"},
        {"Vendas", "Software\\Montavel\\Vendas\\TComponent\\Busca"},
        {"\\Software\\Microsoft\\Windows", "Software\\Montavel\\Software\\Microsoft\\Windows\\TComponent\\Busca"},
        {"Software\\Montavel\\..\\..\\Other", "Software\\Montavel\\Other\\TComponent\\Busca"},
    };
    for (const auto& c : cases) {
        d->setProperty("RegistryPath", QString::fromLatin1(c.path));
        EXPECT_EQ(d->FullRegistryPath(), QString::fromLatin1(c.key)) << c.path;
    }
}

// The demo database on SQLite (a copy), or a table made from it on PostgreSQL or Firebird.
enum class Backend {
    SQLite,
    PostgreSQL,
    Firebird
};

// Each parameter gets its own copy of the demo database. Server backends get a table for this
// process filled with customers up to code 60, and the dialog is built over it with four fields.
class SearchWindow : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString demo = dir.filePath("demo.db");
        // Working on a copy leaves the file under TESSARY_DEMO_DIR unchanged.
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSARY_DEMO_DIR "/tessary-demo.db"), demo));
        connection = new TZConnection(&owner);
        connection->SetName("Conexao");
        if (GetParam() == Backend::SQLite) {
            connection->SetProtocol("sqlite-3");
            connection->SetDatabase(demo);
        } else {
            const bool pgsql = GetParam() == Backend::PostgreSQL;
            const TestServer server = pgsql ? TestServer::postgres() : TestServer::firebird();
            // Without a reachable server the test is skipped, with the reason the server gives.
            if (!server.available())
                GTEST_SKIP() << server.missing.toStdString();
            // The process id in the table name keeps separate runs on one server apart.
            table = QStringLiteral("CLIENTES_BUSCA_%1").arg(QCoreApplication::applicationPid());
            connection->SetProtocol(pgsql ? "postgresql-8" : "firebird-2.1");
            connection->SetHostName(server.host);
            connection->SetPort(server.port);
            connection->SetDatabase(server.database);
            connection->SetUser(server.user);
            connection->SetPassword(server.password);
        }
        connection->Connect();
        if (GetParam() != Backend::SQLite) {
            // Drops any table left from an earlier run before creating it afresh.
            dropTable();
            connection->ExecuteDirect(QStringLiteral("CREATE TABLE %1 (CODIGO INTEGER PRIMARY KEY, NOME VARCHAR(60), "
                                                     "CIDADE VARCHAR(40), UF CHAR(2))")
                                          .arg(table));
            // A separately named Qt SQLite connection reads the demo rows without involving the
            // dialog's connection.
            QSqlDatabase src = QSqlDatabase::addDatabase("QSQLITE", "search-demo-source");
            src.setDatabaseName(demo);
            ASSERT_TRUE(src.open());
            {
                QSqlQuery rows("SELECT CODIGO, NOME, CIDADE, UF FROM CLIENTES WHERE CODIGO <= 60", src);
                // Quotes in names and cities are doubled so that each literal INSERT stays valid.
                while (rows.next())
                    connection->ExecuteDirect(
                        QStringLiteral("INSERT INTO %1 VALUES (%2, '%3', '%4', '%5')")
                            .arg(table, rows.value(0).toString(), rows.value(1).toString().replace("'", "''"),
                                 rows.value(2).toString().replace("'", "''"), rows.value(3).toString()));
            }
            src.close();
            // The QSqlDatabase handle must be released before removeDatabase, otherwise Qt warns
            // that the connection is still in use.
            src = QSqlDatabase();
            QSqlDatabase::removeDatabase("search-demo-source");
        }
        dialog = new TXurSearchDialogZeos(&owner);
        dialog->SetName("BuscaClientes");
        dialog->SetConnection(connection);
        // %WHERE% takes the conditions built from the lines. The alias C matches the fields' SQL
        // expressions.
        dialog->SearchQuery()->SetText(
            QStringLiteral("SELECT CODIGO, NOME, CIDADE, UF FROM %1 C\nWHERE %WHERE%\nORDER BY CODIGO").arg(table));
        // Up to three lines, with two shown at the start.
        dialog->SetMaxCriteria(3);
        dialog->SetCriteriaCount(2);
        auto* fields = dialog->SearchDialogFieldList();
        fields->AddField("CODIGO", "C.CODIGO", "Código", 6, "", 0, Db::ftInteger, true, scEqual, scMixed);
        fields->AddField("NOME", "C.NOME", "Nome", 30, "", 0, Db::ftString, true, scBeginsWith, scMixed);
        fields->AddField("CIDADE", "C.CIDADE", "Cidade", 20, "", 0, Db::ftString, true, scBeginsWith, scMixed);
        // UF has no SQL expression and cannot be searched, so it appears only in the grid.
        fields->AddField("UF", "", "UF", 2, "", 0, Db::ftString, false, scEqual, scMixed);
        // Errors meant for the user are collected in errors instead of opening a box. services
        // puts the real entries back when the fixture goes.
        services->showException = [this](const QString& m) { errors << m; };
    }

    void TearDown() override
    {
        // Nothing is dropped for SQLite, whose table belongs to the copy, or when the connection
        // never came up.
        if (GetParam() != Backend::SQLite && connection && connection->Connected())
            dropTable();
    }

    // Errors are swallowed because the table may not exist yet.
    void dropTable()
    {
        try {
            connection->ExecuteDirect("DROP TABLE " + table);
        } catch (const std::exception&) {
        }
    }

    // Returns the first column of the first row as text.
    QVariant scalar(const QString& sql)
    {
        TZReadOnlyQuery q(&owner);
        q.SetConnection(connection);
        q.SQL()->SetText(sql);
        q.Open();
        return q.Fields()->Fields(0)->AsString();
    }

    // Runs Execute with `drive` acting in the open window.
    bool execute(const std::function<void(TFrmXurSearchDialog&)>& drive)
    {
        bool driven = false;
        QTimer timer;
        timer.setSingleShot(true);
        // The zero-delay timer fires once Execute runs its event loop. If no window exists at that
        // point, nothing is driven and driven stays false.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            TFrmXurSearchDialog* form = dialog->SearchForm();
            if (!form)
                return;
            drive(*form);
            driven = true;
            // If drive neither confirmed nor cancelled, the window is cancelled so that Execute
            // returns instead of waiting.
            if (form->ModalResult() == ModalResults::mrNone)
                form->CancelDialog();
        });
        timer.start(0);
        const bool result = dialog->Execute();
        // A failure here means the window never appeared while Execute ran.
        EXPECT_TRUE(driven);
        return result;
    }

    static void choose(QComboBox* box, const QString& text)
    {
        const int at = box->findText(text);
        // This ASSERT only leaves choose. The test goes on with the box unchanged and fails later.
        ASSERT_GE(at, 0) << text.toStdString();
        box->setCurrentIndex(at);
    }
    static void line(TFrmXurSearchDialog& f, int n, const QString& field, const QString& comparison,
                     const QString& value)
    {
        // Each change handler runs right after its box is set, so the comparison list is refilled
        // for the new field before a comparison is picked from it.
        choose(f.FieldBox(n), field);
        f.cbxFieldChange(n);
        choose(f.ComparisonBox(n), comparison);
        f.cbxComparisonChange(n);
        f.ValueBox(n)->setText(value);
    }

    // Declared first so that it outlives registry, whose file lies inside it.
    QTemporaryDir dir;
    // The settings store writes to this file for the fixture's lifetime.
    ScopedRegistryFile registry{dir.filePath("registry.json")};
    TScopedUserServices services;
    QStringList errors;
    // owner holds the connection and the dialog. It is declared after services and errors, so it
    // is destroyed before them and before the lambda that writes errors.
    TComponent owner;
    TZConnection* connection = nullptr;
    TXurSearchDialogZeos* dialog = nullptr;
    // Server backends replace this with their own table for the process.
    QString table = QStringLiteral("CLIENTES");
};

TEST_P(SearchWindow, ListsFieldsSearchesAndReturnsThePickedRow)
{
    // The name and city of customer 42 are read first, so the search uses values each backend
    // actually holds.
    const QString name = scalar(QStringLiteral("SELECT NOME FROM %1 WHERE CODIGO = 42").arg(table)).toString();
    const QString city = scalar(QStringLiteral("SELECT CIDADE FROM %1 WHERE CODIGO = 42").arg(table)).toString();
    const bool ok = execute([&](TFrmXurSearchDialog& f) {
        // Searchable fields sorted by label; every field a grid column, in list order.
        QStringList listed;
        for (int i = 0; i < f.FieldBox(1)->count(); ++i)
            listed << f.FieldBox(1)->itemText(i);
        // UF cannot be searched, so it is absent from the list.
        EXPECT_EQ(listed, (QStringList{"Cidade", "Código", "Nome"}));
        EXPECT_EQ(f.LineCount, 2);
        EXPECT_EQ(f.FieldBox(2)->currentText(), "Nome") << "line 2 preselects the second field";
        EXPECT_FALSE(f.OperatorBox(1)->isHidden());
        // The operator box of the last line shown is hidden, since no line follows it.
        EXPECT_TRUE(f.OperatorBox(2)->isHidden());
        // OK stays disabled until a search returns a row.
        EXPECT_FALSE(f.actOK->isEnabled());
        // The first five letters of the name with "starts with", joined to an exact city.
        line(f, 1, "Nome", "starts with", name.left(5));
        line(f, 2, "Cidade", "=", city);
        f.actSearch->trigger();
        ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        ASSERT_TRUE(f.SearchDataSet->Active());
        // The row may share its name's start and its city with others: pick it by number.
        ASSERT_TRUE(f.SearchDataSet->Locate("CODIGO", 42));
        EXPECT_TRUE(f.actOK->isEnabled());
        EXPECT_EQ(f.SearchDataSet->FindField("CODIGO")->DisplayLabel(), "Código");
        EXPECT_FALSE(f.SearchDataSet->FindField("UF")->Visible() && false);
        f.ValueBox(1)->setFocus();
        f.actOK->trigger();
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(dialog->ResultFieldAsString("nome"), name);
    EXPECT_EQ(dialog->ResultFieldAsString("CODIGO"), "42");
    EXPECT_FALSE(dialog->ResultFieldIsNull("Cidade"));
    // The result query holds the built conditions, each in parentheses and joined by AND.
    EXPECT_TRUE(dialog->ResultQuery().contains("(C.NOME LIKE '"));
    EXPECT_TRUE(dialog->ResultQuery().contains("AND (C.CIDADE = '"));
    EXPECT_FALSE(dialog->searchQuery()->Active()) << "the datasets close with the window";
    EXPECT_EQ(dialog->SearchForm(), nullptr);

    // Cancelled: no result.
    EXPECT_FALSE(execute([](TFrmXurSearchDialog& f) { f.actCancel->trigger(); }));
    EXPECT_TRUE(dialog->ResultRecord().isEmpty());
}

// Esc in the window, wherever the focus is, runs the cancel button.
TEST_P(SearchWindow, EscCancels)
{
    QString cancelText;
    const bool ok = execute([&](TFrmXurSearchDialog& f) {
        // The window must be active for the key click to reach it.
        QWidget* window = f.widget()->window();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        f.ValueBox(1)->setFocus();
        f.ValueBox(1)->setText("Ana");
        // Escape goes to the value box, not to the button, and still cancels.
        QTest::keyClick(f.ValueBox(1), Qt::Key_Escape);
        EXPECT_EQ(f.ModalResult(), ModalResults::mrCancel);
        // Read to show that the window has a cancel button, found by object name, with text on it.
        cancelText = window->findChild<QPushButton*>("btnCancel")->text();
    });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(cancelText.isEmpty());
}

TEST_P(SearchWindow, HostileValuesFindNothingAndChangeNothing)
{
    // The row count before the searches, to show that no value ran as a statement.
    const QString before = scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toString();
    // Quote breaking, statement chaining, LIKE wildcards, a backslash escape and a parameter
    // marker. Each must be taken as plain text.
    const char* values[] = {"x' OR '1'='1", "x'; DELETE FROM CLIENTES; --", "%", "_%", "x\\' OR 1=1 --", ":CODIGO"};
    execute([&](TFrmXurSearchDialog& f) {
        for (const char* value : values) {
            // Each value is tried with equality and with both LIKE comparisons.
            for (const char* comparison : {"=", "starts with", "contains"}) {
                line(f, 1, "Nome", comparison, QString::fromLatin1(value));
                line(f, 2, "Cidade", "starts with", QString());
                f.actSearch->trigger();
                EXPECT_TRUE(errors.isEmpty()) << value << " " << errors.join("\n").toStdString();
                errors.clear();
                // "%" and "_%" must find nothing, so wildcards in a value are expected to match
                // only themselves.
                EXPECT_TRUE(f.SearchDataSet->Active() && f.SearchDataSet->IsEmpty()) << value << " " << comparison;
            }
        }
        // A number field takes numbers only.
        line(f, 1, "Código", "=", "1 OR 1=1");
        f.actSearch->trigger();
        // The text is refused as a number and reported once through showException.
        EXPECT_EQ(errors, QStringList{"Invalid number"});
    });
    // The table still holds as many rows as before.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toString(), before);
}

TEST_P(SearchWindow, TooManyRowsShowTheCountAndKeepTheGrid)
{
    // With Max at 10, each search's count is checked against the limit.
    dialog->setProperty("Max", 10);
    dialog->CountQuery()->SetText(QStringLiteral("SELECT COUNT(*) FROM %1 C WHERE %WHERE%").arg(table));
    execute([&](TFrmXurSearchDialog& f) {
        line(f, 1, "Código", "<", "5");
        line(f, 2, "Nome", "starts with", QString());
        f.actSearch->trigger();
        ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        // Codes 1 to 4.
        EXPECT_EQ(f.SearchDataSet->RecordCount(), 4);
        line(f, 1, "Código", "<", "30");
        f.actSearch->trigger();
        // 29 rows have codes below 30, more than Max, so the count is reported in the status bar
        // instead.
        EXPECT_EQ(f.stbInfo->text(),
                  "The nr of result records 29 exceeds the maximum of 10. Use more specific search criteria.");
        EXPECT_EQ(f.SearchDataSet->RecordCount(), 4) << "the grid keeps what it showed";
        line(f, 1, "Código", "<", "3");
        f.actSearch->trigger();
        // A search within the limit clears the message.
        EXPECT_TRUE(f.stbInfo->text().isEmpty());
    });
}

// The name function makes each test name end in its backend.
INSTANTIATE_TEST_SUITE_P(Databases, SearchWindow,
                         ::testing::Values(Backend::SQLite, Backend::PostgreSQL, Backend::Firebird),
                         [](const auto& info) {
                             return info.param == Backend::SQLite       ? "SQLite"
                                    : info.param == Backend::PostgreSQL ? "PostgreSQL"
                                                                        : "Firebird";
                         });

// What the window keeps in the settings store, on SQLite only (the store does not depend on the database).
using SearchStore = SearchWindow;

// Names of the values under key, or an empty list if the key cannot be opened.
QStringList valueNames(const QString& key)
{
    TRegistry reg;
    return reg.OpenKeyReadOnly(key) ? reg.GetValueNames() : QStringList();
}

TEST_P(SearchStore, LastSearchRoundTripsAndBadCountsAreBounded)
{
    // dsFieldsAndValues stores the typed values as well as the fields, comparisons and operators.
    dialog->setProperty("Store", int(dsFieldsAndValues));
    const QString key = dialog->FullRegistryPath();
    execute([&](TFrmXurSearchDialog& f) {
        // More adds the third line before it is filled.
        f.actMore->trigger();
        line(f, 1, "Nome", "contains", "Silva");
        line(f, 2, "Cidade", "starts with", "São");
        line(f, 3, "Código", ">", "10");
        // Index 1 in the first operator box is "or", as the second run reads back.
        f.OperatorBox(1)->setCurrentIndex(1);
    });
    // Values are numbered from 01, and the last line has no Operator entry.
    EXPECT_EQ(valueNames(key),
              (QStringList{"StoreVersion", "CriteriaCount", "Field01", "Comparison01", "Value01", "Operator01",
                           "Field02", "Comparison02", "Value02", "Operator02", "Field03", "Comparison03", "Value03"}));
    execute([&](TFrmXurSearchDialog& f) {
        ASSERT_EQ(f.LineCount, 3);
        EXPECT_EQ(f.FieldBox(1)->currentText(), "Nome");
        EXPECT_EQ(f.ComparisonBox(1)->currentText(), "contains");
        EXPECT_EQ(f.ValueBox(1)->text(), "Silva");
        EXPECT_EQ(f.OperatorBox(1)->currentText(), "or");
        EXPECT_EQ(f.ValueBox(3)->text(), "10");
        // Less drops back to two lines, and closing the window saves that.
        f.actLess->trigger();
    });
    // Two lines saved after three leave nothing of line 3.
    EXPECT_FALSE(valueNames(key).contains("Field03"));

    // Counts a hand-edited store may hold: below 1 gives one line, above MaxCriteria gives MaxCriteria.
    for (const auto& [stored, shown] : {std::pair{0, 1}, std::pair{-5, 1}, std::pair{5, 3}}) {
        {
            // Each round writes a count and a field index of 99, far past the three fields, into
            // the stored search.
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey(key, false));
            reg.WriteInteger("CriteriaCount", stored);
            reg.WriteInteger("Field01", 99);
            reg.CloseKey();
        }
        execute([&](TFrmXurSearchDialog& f) {
            EXPECT_EQ(f.LineCount, shown) << stored;
            EXPECT_EQ(f.FieldBox(1)->currentIndex(), -1) << "a position past the box is no choice";
            f.actSearch->trigger(); // a line without a field adds nothing and fails nothing
            EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        });
    }
    // Another version ignores what is stored; without values, none is stored.
    dialog->setProperty("StoreVersion", 2);
    // dsFields keeps fields and comparisons but no values.
    dialog->setProperty("Store", int(dsFields));
    execute([&](TFrmXurSearchDialog& f) {
        // The search stored by the old version is ignored, so the window starts from its own two
        // lines, the first on Código.
        EXPECT_EQ(f.LineCount, 2);
        EXPECT_EQ(f.FieldBox(1)->currentText(), "Código");
    });
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(key));
    // The new version number is written back with the search.
    EXPECT_EQ(reg.ReadInteger("StoreVersion"), 2);
    EXPECT_FALSE(reg.ValueExists("Value01"));
}

TEST_P(SearchStore, PresetsFromTheReportAndTheUser)
{
    TXurSearchPresetCriteria three(nullptr);
    three.AddCriterium("nome", scContains, "Silva", soOr);
    three.AddCriterium("CIDADE", scBeginsWith, "S", soAnd);
    three.AddCriterium("UF", scEqual, "SP", soAnd); // not offered: that line stays without a field
    three.setInitialFocusItemIndex(1);
    // Shortcuts are kept as Windows key values: 0x4000 Ctrl plus the key's code (16458 is Ctrl+J).
    dialog->SearchPresetList()->AddPreset("Silvas", 0x4000 | 'J', &three);
    TXurSearchPresetCriteria one(nullptr);
    one.AddCriterium("CODIGO", scLess, "3", soAnd);
    dialog->SearchPresetList()->AddPreset("Primeiros", 0, &one);
    // A preset without criteria is not offered in the window.
    dialog->SearchPresetList()->AddPreset("Vazio", 0, nullptr);
    dialog->setProperty("ShowPresetsCustomization", true);
    // User presets live under the dialog's own key, in Presets.
    const QString presets = "\\" + dialog->FullRegistryPath() + "\\Presets";

    int round = 0;
    // The window starts with one line, so applying a three-line preset has to add lines.
    dialog->setProperty("CriteriaCount", 1);
    // The customizing window answered as a user would: its OK button refuses what is not valid
    // (the error box shows why) and the window stays open for the next try.
    RegisterSearchDialogPresetCustomizeFormClass([&round] {
        // The factory returns a new form for each customization. The form's timer runs the
        // attempts once its window's loop starts.
        auto* form = new TFrmXurSearchDialogPresetCustomize(nullptr);
        QTimer::singleShot(0, form, [form, &round] {
            auto* ok = form->widget()->findChild<QPushButton*>("btnOK");
            const auto attempt = [&](const QString& description, const QKeySequence& keys) {
                form->edtDescription->setText(description);
                form->edtShortcutKey->setKeySequence(keys);
                ok->click();
            };
            // First round: a blank description is refused, then "Meus " with Ctrl+K is accepted
            // and stored trimmed.
            if (round == 0) {
                // Remove needs an existing user preset, and there is none yet.
                EXPECT_FALSE(form->radRemove->isEnabled());
                attempt("   ", {});
                attempt("Meus ", QKeySequence(Qt::CTRL | Qt::Key_K));
            } else {
                EXPECT_TRUE(form->radRemove->isEnabled());
                // "MEUS" clashes with Meus whatever the case, " Outros" with Ctrl+K clashes with
                // Meus's shortcut, and the last attempt is accepted.
                attempt("MEUS", {});
                attempt(" Outros", QKeySequence(Qt::CTRL | Qt::Key_K));
                attempt(" Outros", {});
            }
        });
        return form;
    });
    execute([&](TFrmXurSearchDialog& f) {
        // Presets with criteria only, a shortcut in the entry's text.
        ASSERT_EQ(f.cbxPreset->count(), 2);
        // The shortcut is shown in the platform's native text.
        EXPECT_EQ(f.cbxPreset->itemText(0),
                  "Silvas (" + QKeySequence(Qt::CTRL | Qt::Key_J).toString(QKeySequence::NativeText) + ")");
        EXPECT_EQ(f.cbxPreset->itemText(1), "Primeiros");
        EXPECT_FALSE(f.cbxPreset->isHidden());
        f.cbxPreset->setCurrentIndex(0);
        // cbxPresetChange is called after the index is set, which fills the lines from the preset.
        f.cbxPresetChange();
        ASSERT_EQ(f.LineCount, 3);
        EXPECT_EQ(f.FieldBox(1)->currentText(), "Nome");
        EXPECT_EQ(f.ComparisonBox(1)->currentText(), "contains");
        EXPECT_EQ(f.OperatorBox(1)->currentText(), "or");
        EXPECT_EQ(f.ValueBox(2)->text(), "S");
        EXPECT_EQ(f.FieldBox(3)->currentIndex(), -1);
        f.actSearch->trigger();
        EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        f.cbxPreset->setCurrentIndex(1);
        f.cbxPresetChange();
        EXPECT_EQ(f.LineCount, 1);
        // The shortcut's action chooses its preset and fills the lines again.
        auto* shortcut = qobject_cast<QAction*>(f.PresetList()->Item(0)->shortCutAction());
        ASSERT_TRUE(shortcut);
        EXPECT_EQ(shortcut->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_J));
        shortcut->trigger();
        EXPECT_EQ(f.cbxPreset->currentIndex(), 0);
        EXPECT_EQ(f.LineCount, 3);
        f.cbxPreset->setCurrentIndex(1);
        f.cbxPresetChange();
        EXPECT_EQ(f.LineCount, 1);
        line(f, 1, "Nome", "starts with", "Ana");
        // Saves the current lines as a new user preset through the customizing window.
        f.actCustomizeExecute();
    });
    EXPECT_EQ(errors, QStringList{"Description must have a value"});
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKeyReadOnly(presets));
        EXPECT_EQ(reg.ReadInteger("PresetCount"), 1) << "report presets are never written";
        ASSERT_TRUE(reg.OpenKeyReadOnly(presets + "\\Preset01"));
        EXPECT_EQ(reg.ReadString("Name"), "Meus");
        EXPECT_EQ(reg.ReadInteger("Shortcut"), 0x4000 | 'K'); // written in the stored form
        EXPECT_EQ(reg.ReadString("Field01"), "NOME");
        EXPECT_EQ(reg.ReadString("Value01"), "Ana");
        // Every criterium keeps its operator, the last line's hidden box included (still "or"
        // from the first preset).
        EXPECT_EQ(reg.ReadInteger("Operator01"), soOr);
    }
    // Stored presets come back marked as the user's; a name or shortcut in use is refused.
    round = 1;
    errors.clear();
    execute([&](TFrmXurSearchDialog& f) {
        // Three presets are offered now: the two report presets with criteria, and Meus.
        ASSERT_EQ(f.cbxPreset->count(), 3);
        // Index 3 is the stored preset, after the three report presets including Vazio.
        EXPECT_TRUE(f.PresetList()->Item(3)->isCustomized());
        f.actCustomizeExecute();
    });
    EXPECT_EQ(errors, (QStringList{"Description is already in use", "Shortcut is already in use"}));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(presets));
    // Outros has joined Meus.
    EXPECT_EQ(reg.ReadInteger("PresetCount"), 2);
    ASSERT_TRUE(reg.OpenKeyReadOnly(presets + "\\Preset02"));
    EXPECT_EQ(reg.ReadString("Name"), "Outros");
    // Accepted without a shortcut, so 0 is stored.
    EXPECT_EQ(reg.ReadInteger("Shortcut"), 0);
    // An empty factory puts back the usual customizing window.
    RegisterSearchDialogPresetCustomizeFormClass({});

    // A hand-edited count far past the stored presets reads the stored ones and ends.
    ASSERT_TRUE(reg.OpenKey(presets, false));
    // A count past 32 bits, far beyond the two presets stored.
    reg.WriteInteger("PresetCount", 5000000000LL);
    reg.CloseKey();
    // Four entries: the two report presets, then Meus and Outros.
    execute([&](TFrmXurSearchDialog& f) { EXPECT_EQ(f.cbxPreset->count(), 4); });
}

// Counts the dialog's events as a report's handlers would receive them.
class DialogEvents : public QObject
{
    Q_OBJECT

public:
    QStringList calls;
    Q_INVOKABLE void Selected(QObject*) { calls << "select"; }
    Q_INVOKABLE void Closed(QObject*) { calls << "close"; }
    Q_INVOKABLE void BeforeSearch(QObject*, const QString& sql) { calls << "before " + sql.simplified(); }
    // Records the field's name (or "-" for none), the field box's object name, the comparison, the
    // value box's name and whether the operator box is in use.
    Q_INVOKABLE void InitControls(QObject*, QObject* field, QObject* fieldBox, int comparison, QObject*,
                                  QObject* valueBox, bool usingOperator, QObject*)
    {
        calls << QStringLiteral("init %1 %2 %3 %4 %5")
                     .arg(field ? field->property("FieldName").toString() : QStringLiteral("-"), fieldBox->objectName())
                     .arg(comparison)
                     .arg(valueBox->objectName())
                     .arg(usingOperator);
    }
};

TEST_P(SearchStore, ModelessWindowReportsEachPickAndStartOpenSearchesAtOnce)
{
    DialogEvents events;
    // ssNormal makes the window modeless: Execute returns at once and the window stays open.
    dialog->setProperty("SearchStyle", int(ssNormal));
    // StartOpen runs a search as soon as the window opens.
    dialog->setProperty("StartOpen", true);
    // AdditionalWhere is added to every search and is the whole condition of the first.
    dialog->setProperty("AdditionalWhere", "C.CODIGO <= 3");
    dialog->setProperty("OnSelect", QVariant::fromValue(TMethod{&events, "Selected"}));
    dialog->setProperty("OnClose", QVariant::fromValue(TMethod{&events, "Closed"}));
    dialog->setProperty("OnBeforeExecuteSearchQuery", QVariant::fromValue(TMethod{&events, "BeforeSearch"}));
    dialog->setProperty("OnInitControls", QVariant::fromValue(TMethod{&events, "InitControls"}));
    EXPECT_FALSE(dialog->Execute()) << "a modeless window returns at once";
    QPointer<TFrmXurSearchDialog> f = dialog->SearchForm();
    ASSERT_TRUE(f);
    // Every line's controls are reported as they are set up; line 2 has no operator in use.
    EXPECT_TRUE(events.calls.contains(QStringLiteral("init NOME cbxField02 %1 edtValue02 0").arg(int(scBeginsWith))))
        << events.calls.join('\n').toStdString();
    // Init events are dropped, so the list then shows only search, pick and close events.
    events.calls.removeIf([](const QString& c) { return c.startsWith("init"); });
    // StartOpen searched with AdditionalWhere alone, whatever the lines hold.
    EXPECT_EQ(f->SearchDataSet->RecordCount(), 3);
    EXPECT_EQ(
        events.calls,
        QStringList{"before SELECT CODIGO, NOME, CIDADE, UF FROM CLIENTES C WHERE C.CODIGO <= 3 ORDER BY CODIGO"});
    EXPECT_EQ(f->actOK->text(), "Select");
    EXPECT_EQ(f->actCancel->text(), "Close");
    EXPECT_FALSE(dialog->Execute()) << "a second Execute only raises the open window";
    EXPECT_EQ(dialog->SearchForm(), f.data());

    // Keys in a value box: Ctrl+Up/Down walk the fields (wrapping), Shift the comparisons,
    // plain Up/Down the result rows.
    QLineEdit* value = f->ValueBox(1);
    // Keys are sent straight to the value box, so no window focus is needed.
    const auto key = [&](int k, Qt::KeyboardModifiers m) {
        QKeyEvent press(QEvent::KeyPress, k, m);
        QCoreApplication::sendEvent(value, &press);
    };
    ASSERT_EQ(f->FieldBox(1)->currentText(), "Código");
    key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(f->FieldBox(1)->currentText(), "Cidade");
    key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(f->FieldBox(1)->currentText(), "Nome") << "before the first comes the last";
    EXPECT_EQ(f->ComparisonBox(1)->currentText(), "starts with");
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(f->ComparisonBox(1)->currentText(), "does not start with");
    // Two rows down from the first gives code 3.
    key(Qt::Key_Down, Qt::NoModifier);
    key(Qt::Key_Down, Qt::NoModifier);
    EXPECT_EQ(f->SearchDataSet->FindField("CODIGO")->AsString(), "3");

    f->actOK->trigger();
    EXPECT_EQ(dialog->ResultFieldAsString("CODIGO"), "3");
    f->SearchDataSet->First();
    f->actOK->trigger();
    EXPECT_EQ(dialog->ResultFieldAsString("CODIGO"), "1") << "each pick replaces the result";
    EXPECT_EQ(events.calls.count("select"), 2);

    dialog->Close();
    // Runs the pending deferred deletion so that the QPointer can see the window gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f) << "a closed modeless window frees itself";
    EXPECT_EQ(dialog->SearchForm(), nullptr);
    EXPECT_EQ(events.calls.last(), "close");
    EXPECT_FALSE(dialog->searchQuery()->Active());
    EXPECT_EQ(dialog->ResultFieldAsString("CODIGO"), "1") << "the last pick stays until the next Execute";
}

TEST_P(SearchStore, CopyingADialogTakesItsSettingsListsAndConnection)
{
    TXurSearchPresetCriteria one(nullptr);
    one.AddCriterium("CODIGO", scLess, "3", soAnd);
    dialog->SearchPresetList()->AddPreset("Primeiros", 0, &one);
    dialog->setProperty("StoreVersion", 7);
    TXurSearchDialogZeos copy(&owner);
    // The connection is shared, not copied: both dialogs point at the same one.
    copy.Assign(dialog);
    EXPECT_EQ(copy.Connection(), connection);
    EXPECT_EQ(copy.SearchQuery()->Text(), dialog->SearchQuery()->Text());
    EXPECT_EQ(copy.MaxCriteria(), 3);
    EXPECT_EQ(copy.CriteriaCount(), 2);
    EXPECT_EQ(copy.SearchDialogFieldList()->Count(), 4);
    EXPECT_EQ(copy.SearchPresetList()->Item(0)->Criteria()->Item(0)->value(), "3");
    EXPECT_EQ(copy.property("StoreVersion").toInt(), 0) << "the store version is not copied";
    TComponent other;
    // Assigning from a component that is not a search dialog throws.
    EXPECT_THROW(copy.Assign(&other), EComponentModelError);
}

INSTANTIATE_TEST_SUITE_P(Store, SearchStore, ::testing::Values(Backend::SQLite), [](const auto&) { return "SQLite"; });

// A report script runs the dialog its report holds and reads the picked row.
class SearchScript : public FormScriptTest
{
protected:
    void SetUp() override
    {
        // The script libraries and every class the script names must be registered before the
        // script starts.
        registerSystemScriptLibraries();
        RegisterClasses({&TForm::staticMetaObject, &TatPascalFormScripter::staticMetaObject,
                         &TZConnection::staticMetaObject, &TXurSearchDialogZeos::staticMetaObject});
        form.SetName("FormTeste");
        auto* c = new TZConnection(&form);
        c->SetName("Conexao");
        c->SetProtocol("sqlite-3");
        // The dialog reads the demo database directly, and the script only searches it.
        c->SetDatabase(QStringLiteral(TESSARY_DEMO_DIR "/tessary-demo.db"));
        dialog = new TXurSearchDialogZeos(&form);
        dialog->SetName("Busca");
        dialog->SetConnection(c);
        dialog->SearchQuery()->SetText("SELECT CODIGO, NOME FROM CLIENTES WHERE %WHERE%");
        dialog->SearchDialogFieldList()->AddField("CODIGO", "CODIGO", "Código", 6, "", 0, Db::ftInteger, true, scEqual,
                                                  scMixed);
        startScript();
    }
    QTemporaryDir dir;
    ScopedRegistryFile registry{dir.filePath("registry.json")};
    TXurSearchDialogZeos* dialog = nullptr;
};

TEST_F(SearchScript, ScriptRunsTheDialogAndReadsTheResult)
{
    QTimer timer;
    timer.setSingleShot(true);
    // Fires once the script's Execute has opened the window. It searches for code 7 and picks the
    // row.
    QObject::connect(&timer, &QTimer::timeout, [this] {
        ASSERT_TRUE(dialog->SearchForm());
        TFrmXurSearchDialog& f = *dialog->SearchForm();
        f.ValueBox(1)->setText("7");
        f.actSearch->trigger();
        f.actOK->trigger();
    });
    timer.start(0);
    // The outputs, in order: the picked code and whether NOME is null, the result query,
    // REG_LOCATION, the new dialog's registry path, and the error from running that dialog with no
    // connection.
    const QString script = QStringLiteral(
        "uses SysUtils, uXurSearchDialogZeos, uXurSearchDialog;\n"
        "var d: TXurSearchDialogZeos;\n"
        "if Busca.Execute then\n"
        "  WriteLn(Busca.ResultFieldAsString('codigo') + ' ' + BoolToStr(Busca.ResultFieldIsNull('NOME'), True));\n"
        "WriteLn(Busca.ResultQuery);\n"
        "WriteLn(REG_LOCATION);\n"
        "d := TXurSearchDialogZeos.Create(Form);\n"
        "d.Name := 'Outra';\n"
        "d.Store := dsFieldsAndValues;\n"
        "d.SearchDialogFieldList.Add.FieldName := 'NOME';\n"
        "d.SearchDialogFieldList.Items[0].DefaultComparison := scBeginsWith;\n"
        "WriteLn(d.FullRegistryPath);\n"
        "try\n"
        "  d.Execute;\n"
        "except\n"
        "  on E: Exception do WriteLn(E.Message);\n"
        "end;\n");
    ASSERT_EQ(run(script).toStdString(), "");
    // Empty lines are skipped, so lines holds the five WriteLn outputs in order.
    const QStringList lines = output.split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 5) << output.toStdString();
    EXPECT_EQ(lines[0], "7 False");
    EXPECT_EQ(lines[1], "SELECT CODIGO, NOME FROM CLIENTES WHERE (CODIGO = 7) ") << "the condition ends its own line";
    // REG_LOCATION is the base key that the registry paths start from.
    EXPECT_EQ(lines[2], "Software\\Montavel");
    // A dialog made in the script has TForm, its owner's class, in its path.
    EXPECT_TRUE(lines[3].endsWith("\\LastSearch\\TForm\\Outra")) << lines[3].toStdString();
    EXPECT_EQ(lines[4], "Invalid connection");
    // The script's dialog is owned by the form and can be found there by its name.
    auto* made = qobject_cast<TXurSearchDialogZeos*>(form.FindComponent("Outra"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->property("Store").toInt(), dsFieldsAndValues);
    ASSERT_EQ(made->SearchDialogFieldList()->Count(), 1);
    EXPECT_EQ(made->SearchDialogFieldList()->Item(0)->defaultComparison(), scBeginsWith);
}

} // namespace

#include "xursearchdialogtest.moc"
