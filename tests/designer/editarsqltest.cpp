/*
 * Tests of the "Editar Sql" command reached from the main window. Each test opens a report for
 * design, places a query from the palette, gives it a SQL text and chooses it, so the property
 * editor's grid sits on that query. Modal string-list boxes are answered by callbacks. These show
 * what text the box displays, that OK writes the edited text back and marks the report modified,
 * and that Cancel leaves both alone. The last test checks that the designer's editor seams open
 * the strings and picture boxes.
 */
#include "mainwindowfixture.h"

#include "data/formdados.h"
#include "designer/boximage.h"
#include "designer/boxstrings.h"
#include "document/classregistration.h"
#include "designer/designcommands.h"
#include "designer/designerhub.h"
#include "designer/editorseams.h"
#include "designer/formpropriedades.h"
#include "designer/palette.h"
#include "designer/propertygrid.h"
#include "document/reportfile.h"
#include "designer/sqleditor.h"
#include "platform/base/stringlist.h"
#include "platform/controls/grids.h"
#include "platform/db/zquery.h"
#include "platform/surface/rtdesigner.h"

// "Editar Sql" as the user reaches it: the main window with a report open, a query placed from
// the palette and chosen, and the property editor whose grid edits the query's SQL.
class EditarSqlTest : public MainWindowFixture
{
protected:
    // Classes are registered once for the whole suite, before any palette press creates a query by
    // class name.
    static void SetUpTestSuite() { registerAllClasses(); }

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        propertyEditor = new TFormPropriedades(Application());
        propertyEditor->DoCreate();
        openReportForDesign();
        ASSERT_TRUE(FormForma());
        FormProjeto()->Palette->press(QStringLiteral("BDadosAcessoTQuery"));
        // A mouse-down while the palette button is pressed drops a new query onto the report form,
        // which is then found under the name Query1.
        FormProjeto()->Design->RTDesignerMouseDown(FormProjeto()->RTDesigner, FormForma(), 45, 62, true);
        query = qobject_cast<TZQuery*>(FormForma()->FindComponent(QStringLiteral("Query1")));
        ASSERT_NE(query, nullptr);
        query->SQL()->SetText(QStringLiteral("select * from clientes\n"));
        designerHub()->componentList()->SelecionaComponente(QStringLiteral("Query1"), true);
        // Marking the edits saved makes Modificado false at this point, so each test sees only its
        // own changes.
        FormForma()->edits().markSaved();
        // Kept so that tests which install editors, as the third one does, can be put back in
        // TearDown.
        savedEditors = DesignerEditors::current();
    }

    void TearDown() override
    {
        DesignerEditors::current() = savedEditors;
        // The report form is freed before the property editor and before the main window fixture's
        // own teardown.
        delete FormForma();
        delete propertyEditor;
        MainWindowFixture::TearDown();
        delete FormDados();
    }

    QPointer<TFormPropriedades> propertyEditor;
    TZQuery* query = nullptr;
    // Answers the modal windows the tests show; put back after each test.
    TScopedUserServices modalAnswers;
    DesignerEditors savedEditors;
};

TEST_F(EditarSqlTest, TheEditedSqlReachesTheQueryThroughTheGridsSqlRow)
{
    QString shown;
    QString dialect;
    // The callback runs in place of the modal box: it records the text the box shows, then
    // replaces it before answering OK.
    answerModal<TBoxStrings>([&](TBoxStrings& box) {
        box.FormShow(&box);
        shown = box.MStrings->text();
        box.MStrings->setText(QStringLiteral("select nome\nfrom clientes\n"));
        return int(ModalResults::mrOk);
    });
    FormProjeto()->Design->EditarSql1Click(nullptr);
    EXPECT_EQ(shown, QStringLiteral("select * from clientes\n"));
    EXPECT_EQ(query->SQL()->Text(), QStringLiteral("select nome\nfrom clientes\n"));
    EXPECT_TRUE(FormForma()->Modificado());
    // TextoStrings still holds the text the box was opened with, not the edited one.
    EXPECT_EQ(FormProjeto()->TextoStrings(), QStringLiteral("select * from clientes\n"));
    // The grid's current row is the query's SQL row, and its button edits string lists.
    TPropertyGrid* grid = propertyEditor->Grade;
    EXPECT_EQ(grid->pathOfRow(grid->GPropriedades->Row()), QStringLiteral("SQL"));
    EXPECT_EQ(grid->dialogHandler(), QStringLiteral("BBotaoDialogoStringsClick"));
}

TEST_F(EditarSqlTest, CancellingLeavesTheQueryAndTheReportAsTheyWere)
{
    answerModal<TBoxStrings>([](TBoxStrings& box) {
        box.MStrings->setText(QStringLiteral("delete from clientes\n"));
        return int(ModalResults::mrCancel);
    });
    FormProjeto()->Design->EditarSql1Click(nullptr);
    EXPECT_EQ(query->SQL()->Text(), QStringLiteral("select * from clientes\n"));
    EXPECT_FALSE(FormForma()->Modificado());
}

TEST_F(EditarSqlTest, TheDesignersSeamsOpenTheStringsAndPictureEditors)
{
    installPropertyEditors();
    answerModal<TBoxStrings>([](TBoxStrings& box) {
        // Appends to whatever text the editor was given, so the result proves the given text
        // reached the box.
        box.MStrings->setText(box.MStrings->text() + QStringLiteral("select 2\n"));
        return int(ModalResults::mrOk);
    });
    QString text = QStringLiteral("select 1\n");
    EXPECT_TRUE(DesignerEditors::current().stringsEditor(text));
    EXPECT_EQ(text, QStringLiteral("select 1\nselect 2\n"));

    bool pictureShown = false;
    // A second scoped answerer inside the test, used for the picture box.
    TScopedUserServices modalAnswers;
    answerModal<TBoxImage>([&](TBoxImage&) {
        pictureShown = true;
        return int(ModalResults::mrCancel);
    });
    DesignerEditors::current().pictureEditor(FormForma()->FindComponent(QStringLiteral("RLReport1")));
    EXPECT_TRUE(pictureShown);
}
