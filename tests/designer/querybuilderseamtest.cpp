/*
 * Tests the designer's SQL builder command against a query on the open report, using the real
 * builder window over a SQLite file that has a CLIENTES table. The fixture connects the global
 * data module and opens the main window with a report model. It swaps in the query-builder
 * editors, then adds a query and selects it in the design view. The question box answers with the
 * value in `answer`, and error boxes and exceptions are collected in `errors`. TearDown restores
 * the saved editors.
 */
#include "mainwindowfixture.h"

#include "data/fmaqbuilder.h"
#include "data/formdados.h"
#include "document/classregistration.h"
#include "designer/designcommands.h"
#include "designer/designerhub.h"
#include "designer/editorseams.h"
#include "designer/querybuilderseam.h"
#include "platform/base/stringlist.h"
#include "platform/controls/userservices.h"
#include "platform/db/zconnection.h"
#include "platform/db/zquery.h"
#include "platform/querybuilder/acquerybuilder.h"
#include "platform/querybuilder/sqltexteditor.h"

namespace {

// The designer's SQL command on a query of the open report, with the real builder window on a
// SQLite file; the test acts as the user inside the window.
class QueryBuilderSeamTest : public MainWindowFixture
{
protected:
    // Every class is registered once for the suite, before any fixture is set up.
    static void SetUpTestSuite() { registerAllClasses(); }

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        setFormDados(new TFormDados(nullptr));
        FormDados()->VConnection()->SetProtocol(QStringLiteral("sqlite-3"));
        FormDados()->VConnection()->SetDatabase(dir.filePath(QStringLiteral("vendas.db")));
        // CreateNewDatabase=True is added before Connect so that the file in the temporary folder
        // gets created.
        FormDados()->VConnection()->Properties()->Add(QStringLiteral("CreateNewDatabase=True"));
        FormDados()->VConnection()->Connect();
        FormDados()->VConnection()->ExecuteDirect(
            QStringLiteral("CREATE TABLE CLIENTES (ID INTEGER, NOME VARCHAR(40))"));
        createMainWindow()->setInterfaceTexts(1033);
        FormProjeto()->AbreModelo();
        ASSERT_TRUE(FormForma());
        // The current editors are saved before installQueryBuilder replaces them, and TearDown
        // puts them back.
        savedEditors = DesignerEditors::current();
        installQueryBuilder();
        query = new TZQuery(FormForma());
        query->SetName(QStringLiteral("Consulta"));
        query->SQL()->SetText(QStringLiteral("select CLIENTES.ID from CLIENTES"));
        designerHub()->componentList()->AtualizaComponentes();
        designerHub()->componentList()->SelecionaComponente(query->Name(), true);
        // The tests run only when the design view has the query selected.
        ASSERT_EQ(FormProjeto()->Design->ComponenteSelecionado(), query);
        // The first test shows that the default answer keeps the built SQL, while 7 leaves the
        // query's text unchanged.
        services->questionBox = [this](const QString&, const QString&, bool) -> quint16 { return answer; };
        services->errorBox = [this](const QString& c, const QString& m, bool) { errors << c + ": " + m; };
        services->showException = [this](const QString& m) { errors << m; };
    }

    // The editors are restored first, and the report form is deleted before the main window's own
    // teardown. The data module goes last.
    void TearDown() override
    {
        DesignerEditors::current() = savedEditors;
        delete FormForma();
        MainWindowFixture::TearDown();
        delete FormDados();
    }

    // The user adds the name column in the window and closes it.
    void userAddsTheName()
    {
        // The handler acts as the user. FormShow is called explicitly so editSQL is filled, and
        // the NOME column is marked for output. FormCloseQuery then goes through the same path as
        // closing the window.
        answerModal<TfmAQBuilder>([this](TfmAQBuilder& w) {
            shownWindow = &w;
            w.FormShow(&w);
            shownText = w.editSQL->Text();
            w.QueryBuilder->SetColumnOutput(QStringLiteral("CLIENTES"), QStringLiteral("NOME"), true);
            bool canClose = false;
            w.FormCloseQuery(&w, canClose);
        });
    }

    QTemporaryDir dir;
    TZQuery* query = nullptr;
    DesignerEditors savedEditors;
    TScopedUserServices services;
    quint16 answer = 6;
    QString shownText;
    QPointer<TfmAQBuilder> shownWindow; // the window the command showed
    QStringList errors;
};

} // namespace

TEST_F(QueryBuilderSeamTest, TheBuiltSqlGoesBackIntoTheQueryWhenKept)
{
    userAddsTheName();
    // The command shows the builder modally, and the handler installed by userAddsTheName answers
    // it.
    FormProjeto()->Design->WizardSql2Click(nullptr);
    // The window shows the query's statement as it was written.
    EXPECT_EQ(shownText.trimmed(), QStringLiteral("select CLIENTES.ID from CLIENTES"));
    // The builder writes the added column on a new line, indented under the select list.
    EXPECT_EQ(query->SQL()->Text().trimmed(), QStringLiteral("select CLIENTES.ID,\n  CLIENTES.NOME\nfrom CLIENTES"));
    EXPECT_TRUE(FormForma()->Modificado());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // Because shownWindow is a QPointer, it reads null once the window has been destroyed.
    EXPECT_TRUE(shownWindow.isNull()); // the window was freed

    // Refused: the query keeps its text.
    answer = 7;
    // The original text is written back so that the refused run can be compared against it.
    query->SQL()->SetText(QStringLiteral("select CLIENTES.ID from CLIENTES"));
    FormProjeto()->Design->WizardSql2Click(nullptr);
    EXPECT_EQ(query->SQL()->Text().trimmed(), QStringLiteral("select CLIENTES.ID from CLIENTES"));
}

// After a kept result, the main window holds the same SQL text. When the report form is chosen
// instead of a query, the builder opens on that kept text and no query is written.
TEST_F(QueryBuilderSeamTest, WithoutAQueryChosenTheBuilderOpensOnTheSqlItGaveBackLast)
{
    userAddsTheName();
    FormProjeto()->Design->WizardSql2Click(nullptr);
    const QString kept = query->SQL()->Text().trimmed();
    EXPECT_EQ(FormProjeto()->SqlTexto().trimmed(), kept);

    // The report form chosen: the builder shows the SQL it kept, and no query is written.
    query->SQL()->SetText(QStringLiteral("select CLIENTES.NOME from CLIENTES"));
    // Choosing the form itself means no query is selected when the command runs.
    designerHub()->componentList()->SelecionaComponente(FormForma()->Name(), true);
    answerModal<TfmAQBuilder>([this](TfmAQBuilder& w) {
        w.FormShow(&w);
        shownText = w.editSQL->Text();
        bool canClose = false;
        w.FormCloseQuery(&w, canClose);
    });
    FormProjeto()->Design->WizardSql2Click(nullptr);
    EXPECT_EQ(shownText.trimmed(), kept);
    EXPECT_EQ(query->SQL()->Text().trimmed(), QStringLiteral("select CLIENTES.NOME from CLIENTES"));
    EXPECT_EQ(FormProjeto()->SqlTexto().trimmed(), kept);
}
