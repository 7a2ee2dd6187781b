/*
 * Drives the older SQL wizard window against a throwaway SQLite file. The fixture creates two
 * tables and puts two rows in one of them. It replaces the error box and the common file dialog
 * with lambdas that record the message or the title and answer with chosenFile. Each test then
 * calls the window's event handlers directly, as the form would, and checks the memo, the pages,
 * the query and the files written. Setup replaces the services before creating the window, and
 * sets the connection before DoCreate.
 */
#include "data/fmmain.h"
#include "platform/base/language.h"
#include "platform/base/errors.h"
#include "platform/base/stringlist.h"
#include "platform/base/wholefile.h"
#include "platform/controls/application.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/listbox.h"
#include "platform/controls/memo.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/userservices.h"
#include "platform/db/field.h"
#include "platform/db/fields.h"
#include "platform/db/zconnection.h"
#include "platform/db/zreadonlyquery.h"
#include "platform/querybuilder/acquerybuilder.h"

#include "fulldisk.h"
#include "shippedlanguages.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The older SQL wizard on a real SQLite file holding two tables; its file dialogs and boxes are
// answered by the test.
class OlderSqlWizardTest : public ::testing::Test
{
protected:
    const ShippedLanguages languages;
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        owner = std::make_unique<TComponent>();
        connection = new TZConnection(owner.get());
        connection->SetProtocol(QStringLiteral("sqlite-3"));
        connection->SetDatabase(dir.filePath(QStringLiteral("loja.db")));
        // CreateNewDatabase=True lets Connect create loja.db, which does not exist yet in the
        // fresh temporary folder.
        connection->Properties()->Add(QStringLiteral("CreateNewDatabase=True"));
        connection->Connect();
        connection->ExecuteDirect(QStringLiteral("CREATE TABLE produtos (id INTEGER, nome VARCHAR(30))"));
        connection->ExecuteDirect(QStringLiteral("CREATE TABLE clientes (id INTEGER, nome VARCHAR(30))"));
        connection->ExecuteDirect(QStringLiteral("INSERT INTO produtos VALUES (1, 'Caneta'), (2, 'Lápis')"));
        services->errorBox = [this](const QString&, const QString& message, bool) { boxes << message; };
        // Every common dialog here is treated as a file dialog: its title is recorded, chosenFile
        // becomes its file name, and an empty chosenFile answers false, as a cancel would.
        services->commonDialog = [this](TCommonDialog& dialog) {
            auto& file = static_cast<TOpenDialog&>(dialog);
            titles << file.Title();
            file.SetFileName(chosenFile);
            return !chosenFile.isEmpty();
        };
        window = std::make_unique<TfmMain>();
        window->setConnection(connection);
        window->DoCreate();
    }

    QTemporaryDir dir;
    TScopedUserServices services;
    std::unique_ptr<TComponent> owner;
    TZConnection* connection = nullptr;
    std::unique_ptr<TfmMain> window;
    QStringList boxes, titles;
    QString chosenFile;
};

TEST_F(OlderSqlWizardTest, CreationSetsTheApplicationTitleFromTheDesignCaption)
{
    // The design caption has become the application title by the end of DoCreate, before any
    // FormShow.
    EXPECT_EQ(Application()->Title(), QStringLiteral("Tessary Report Tool - www.tessary.org"));
    // The window's own caption then names the database, and the result page starts hidden.
    EXPECT_EQ(window->Caption(),
              QStringLiteral("Tessary Report Tool - www.tessary.org [") + connection->Database() + ']');
    EXPECT_FALSE(window->tsResult->TabVisible());
}

TEST_F(OlderSqlWizardTest, ListsTablesAndRunsTheStatementIntoTheResultPage)
{
    window->FormShow(window.get());
    EXPECT_EQ(window->lvTables->Items()->toStringList(), (QStringList{"clientes", "produtos"}));

    // Index 1 is produtos, because the listed names are sorted: clientes, then produtos.
    window->lvTables->SetItemIndex(1);
    window->lvTablesDblClick(window.get());
    EXPECT_TRUE(window->mmSQL->text().contains(QStringLiteral("produtos")));

    window->Pages->SetActivePage(window->tsSQL);
    // The column name is double-quoted, as sqlite-3 expects. ORDER BY id makes Caneta (id 1) the
    // current record after the run, so Fields(0) reads Caneta.
    window->mmSQL->Lines()->SetText(QStringLiteral("SELECT \"nome\" FROM produtos ORDER BY id"));
    window->tbExecuteClick(window.get());
    EXPECT_EQ(window->Pages->ActivePage(), window->tsResult);
    EXPECT_TRUE(window->tsResult->TabVisible());
    ASSERT_TRUE(window->Query->Active());
    EXPECT_EQ(window->Query->Fields()->Fields(0)->AsString(), QStringLiteral("Caneta"));

    // Clear closes the query, hides the result page again and empties the memo; no box may have
    // been raised anywhere in the run.
    window->tbClearClick(window.get());
    EXPECT_FALSE(window->Query->Active());
    EXPECT_FALSE(window->tsResult->TabVisible());
    EXPECT_TRUE(window->mmSQL->text().isEmpty());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
}

TEST_F(OlderSqlWizardTest, LoadsAndSavesSqlFilesThroughTheDialogs)
{
    const QString in = dir.filePath(QStringLiteral("entrada.sql"));
    {
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SELECT id FROM clientes");
    }
    chosenFile = in;
    // The dialog hands back the file just written, and loading replaces the memo with its exact
    // contents.
    window->miLoadSQLClick(window.get());
    EXPECT_EQ(window->mmSQL->text(), QStringLiteral("SELECT id FROM clientes"));

    // Saving adds the default extension; cancelling writes nothing.
    window->Pages->SetActivePage(window->tsSQL);
    // chosenFile has no extension, so the saved file is looked for as saida.SQL. The expected
    // titles show one dialog for the load and one for the save.
    chosenFile = dir.filePath(QStringLiteral("saida"));
    window->miSaveSQLClick(window.get());
    QFile saved(chosenFile + QStringLiteral(".SQL"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("SELECT id FROM clientes"));
    EXPECT_EQ(titles, (QStringList{"Carregar SQL File", "Salvar SQL File"}));

    // With chosenFile empty the dialog answers false: it still opens, adding a third title, but
    // nothing is saved after it.
    chosenFile.clear();
    window->miSaveSQLClick(window.get());
    EXPECT_EQ(titles.size(), 3);
}

// On a full disk the save says why and the earlier file keeps its text (no 0-byte file, no
// temporary file left beside it).
TEST_F(OlderSqlWizardTest, SavingSqlOnAFullDiskKeepsTheOldFile)
{
    FullDisk disk;
    TESSARY_NEED_FULL_DISK(disk);
    const QString target = disk.path(QStringLiteral("consulta.SQL"));
    {
        QString error;
        // The old eight-byte text is written before the disk is filled, so the save below has to
        // replace an existing file.
        ASSERT_TRUE(writeWholeFile(target, "SELECT 1", &error)) << error.toStdString();
    }
    disk.fill();
    window->Pages->SetActivePage(window->tsSQL);
    // The 20000-character tail makes the new text far longer than the old file.
    window->mmSQL->Lines()->SetText(QStringLiteral("SELECT id, nome FROM clientes WHERE ") + QString(20000, u'x'));
    chosenFile = target;
    try {
        window->miSaveSQLClick(window.get());
        // Reaching this line means miSaveSQLClick returned without throwing, which counts as a
        // failure here.
        ADD_FAILURE() << "the save reported success";
    } catch (const EWriteError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("No space left on device"))) << e.message().toStdString();
    }
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("SELECT 1"));
    // Only the target is left in the folder, so the failed save left no second file beside it.
    EXPECT_EQ(disk.files(), QStringList{QStringLiteral("consulta.SQL")});
}

TEST_F(OlderSqlWizardTest, ClosingCopiesTheStatementBackUnlessTheParserFailed)
{
    window->FormShow(window.get());
    window->Pages->SetActivePage(window->tsSQL);
    window->mmSQL->Lines()->SetText(QStringLiteral("SELECT id FROM produtos"));
    // While no parser error has been recorded, Close copies the memo into SqlTexto.
    window->Close();
    EXPECT_EQ(window->SqlTexto(), QStringLiteral("SELECT id FROM produtos"));

    const int language = interfaceLanguage();
    // The same parser error is raised under interface languages 1046 and 1033. The expected boxes
    // show that the first gives the Portuguese text and the second the English one. The previous
    // language is put back so later tests see it unchanged.
    setInterfaceLanguage(1046);
    window->QueryBuilderParserError(QStringLiteral("erro"), 0);
    setInterfaceLanguage(1033);
    window->QueryBuilderParserError(QStringLiteral("erro"), 0);
    setInterfaceLanguage(language);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes.at(0),
              QStringLiteral("Desculpe mas não foi possível montar corretamente o SQL-Wizard para Esta Consulta\n"
                             "erro O SQL possui um sintaxe não reconhecida"));
    EXPECT_TRUE(boxes.at(1).startsWith(QStringLiteral("It forgives but")));
    // A parser error sets SqlErro to Sim. From then on Close leaves SqlTexto at its earlier value,
    // even though the memo has changed.
    EXPECT_EQ(window->SqlErro(), QStringLiteral("Sim"));
    window->mmSQL->Lines()->SetText(QStringLiteral("SELECT nome FROM produtos"));
    window->Close();
    EXPECT_EQ(window->SqlTexto(), QStringLiteral("SELECT id FROM produtos"));
}

TEST_F(OlderSqlWizardTest, PagesStayInStepAndUnreadableSqlKeepsTheSqlPage)
{
    window->FormShow(window.get());
    window->AddTableToBuilder(QStringLiteral("clientes"));
    bool allow = true;
    // Leaving the builder page with a readable query is allowed and copies the builder's SQL into
    // the memo.
    window->PagesChanging(window.get(), allow);
    EXPECT_TRUE(allow);
    EXPECT_EQ(window->mmSQL->text(), window->QueryBuilder->SQL());

    // A diagram saved on the builder page loads back into the builder and the memo.
    chosenFile = dir.filePath(QStringLiteral("consulta.ini"));
    window->miSaveDiagramClick(window.get());
    // Clearing between the save and the load shows that the SQL comes back from the diagram file,
    // not from the builder's earlier state.
    window->tbClearClick(window.get());
    window->miLoadDiagramClick(window.get());
    EXPECT_TRUE(window->QueryBuilder->SQL().contains(QStringLiteral("clientes")));
    EXPECT_EQ(window->mmSQL->text(), window->QueryBuilder->SQL());

    window->Pages->SetActivePage(window->tsSQL);
    window->mmSQL->Lines()->SetText(QStringLiteral("SELECT FROM WHERE"));
    // allow is still true from the first call. The unreadable text on the SQL page must turn it
    // false, raise exactly one box and set SqlErro.
    window->PagesChanging(window.get(), allow);
    EXPECT_FALSE(allow);
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(window->SqlErro(), QStringLiteral("Sim"));
}

TEST(OlderSqlWizardNames, TableNamesAndQuotingFollowTheProtocol)
{
    // For sqlite-3 the names are only sorted. For ado they are upper-cased and ordered as plain
    // names (MEUS ITENS, P, X.Y), and those holding a dot or a blank are bracketed, which is why
    // [MEUS ITENS] comes before P.
    EXPECT_EQ(olderWizardTableNames(QStringLiteral("sqlite-3"), {"b", "A"}), (QStringList{"A", "b"}));
    EXPECT_EQ(olderWizardTableNames(QStringLiteral("ado"), {"x.y", "meus itens", "p"}),
              (QStringList{"[MEUS ITENS]", "P", "[X.Y]"}));
    TfmMain window;
    TZConnection c;
    window.setConnection(&c);
    const struct {
        const char* protocol;
        const char* name;
        const char* quoted;
    } cases[] = {
        {"ado", "Itens", "Itens"},
        {"mysql-5", "itens", "`itens`"},
        {"postgresql-8", "public.itens", "\"public\".\"itens\""},
        {"sqlite-3", "a\"b", "\"a\"\"b\""},
    };
    // One connection is reused and only its protocol changes, so QuotedTableName reads the
    // protocol at call time. In the cases, ado leaves the name bare, mysql uses backquotes,
    // postgresql quotes schema and table apart, and sqlite doubles an embedded double quote.
    for (const auto& k : cases) {
        c.SetProtocol(QLatin1String(k.protocol));
        EXPECT_EQ(window.QuotedTableName(QLatin1String(k.name)), QLatin1String(k.quoted)) << k.protocol;
    }
}

} // namespace
