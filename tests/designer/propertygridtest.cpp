/*
 * Tests the designer's property grid through the property editor window. The fixture builds a
 * report form with two labels and a query, installs the form as the global FormForma, and opens
 * the editor on it with a message list attached. Each test chooses a component by name and
 * activates rows by property path. It then drives the in-place editors by setting their text and
 * calling their exit or enter handlers directly, as focus changes would. Modal boxes and common
 * dialogs are answered through answerModal and scoped user services, so no window waits for input.
 */
#include "data/formdados.h"
#include "designer/boxstrings.h"
#include "designer/formforma.h"
#include "designer/formmensagens.h"
#include "designer/formpropriedades.h"
#include "designer/propertygrid.h"
#include "designer/sqleditor.h"
#include "platform/base/classregistry.h"
#include "platform/base/font.h"
#include "platform/base/stringlist.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combobox.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/edit.h"
#include "platform/controls/grids.h"
#include "platform/controls/label.h"
#include "platform/controls/listbox.h"
#include "platform/controls/panel.h"
#include "platform/controls/statusbar.h"
#include "platform/controls/userservices.h"
#include "platform/db/clientdataset.h"
#include "platform/db/datasource.h"
#include "platform/db/fielddefs.h"
#include "platform/db/zconnection.h"
#include "platform/db/zquery.h"
#include "platform/db/ztable.h"
#include "platform/report/rldbtext.h"
#include "platform/inspector/propertytext.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A report form with two labels and a query, the property editor with its grid, and the
// message list that collects the grid's errors.
class PropertyGridTest : public ::testing::Test
{
protected:
    // The label and query classes are registered before anything is built. The form is installed
    // globally before the editor is created, since the editor works on FormForma().
    // AtualizaComponentes runs only after every component exists, and the value-list test calls it
    // again after adding more components.
    void SetUp() override
    {
        RegisterClasses({&TLabel::staticMetaObject, &TZQuery::staticMetaObject});
        // The form lives in the global slot, and TearDown deletes it through FormForma(). Both
        // labels and the query are created with the form as owner and are not deleted separately.
        setFormForma(TFormForma::Create(nullptr));
        form = FormForma();
        label1 = place<TLabel>("Label1");
        label1->SetCaption(QStringLiteral("Total"));
        label2 = place<TLabel>("Label2");
        query = new TZQuery(form);
        query->SetName(QStringLiteral("Query1"));
        query->SQL()->SetText(QStringLiteral("select 1\n"));
        // The editor reports the grid's failed assignments to this list, and messages() reads them
        // back.
        messageList = new TFormMensagens(nullptr);
        editor = new TFormPropriedades(nullptr);
        editor->DoCreate();
        editor->setMessageList(messageList);
        editor->AtualizaComponentes();
        grid = editor->Grade;
    }

    // The editor is deleted before the message list it writes to, and the form is deleted last.
    void TearDown() override
    {
        delete editor;
        delete messageList;
        delete FormForma();
    }

    // The component is given the form both as owner and as parent, so it sits on the form as a
    // child control. The name is read as Latin-1 text.
    template <class T> T* place(const char* name)
    {
        auto* c = new T(form);
        c->SetName(QString::fromLatin1(name));
        c->SetParent(form);
        return c;
    }

    // Choosing a component fills the grid with that component's rows.
    void choose(const char* name) { editor->SelecionaComponente(QString::fromLatin1(name), true); }
    // This answers -1 for a path that has no row, as the OnClick check relies on.
    int row(const char* path) const { return grid->rowOfPath(QString::fromLatin1(path)); }
    // Column 0 holds the property name and column 1 its value, and row 0 is the header.
    QString cell(int col, int r) const { return grid->GPropriedades->Cells(col, r); }
    // Activates a row as a click on it does.
    void activate(const char* path)
    {
        // The current row is set before EditaLinha so that both the selection and the editor
        // follow the row, as a click does.
        grid->GPropriedades->SetRow(row(path));
        grid->EditaLinha(row(path));
    }
    // After a row is activated, the status bar names the kind of that row's property.
    QString status() const { return editor->BarraStatus->SimpleText(); }
    // The lines are copied out so tests can compare their count and text.
    QStringList messages() const
    {
        QStringList lines;
        for (int i = 0; i < messageList->LMensagens->Items()->Count(); ++i)
            lines << messageList->LMensagens->Items()->Strings(i);
        return lines;
    }

    TFormForma* form = nullptr;
    TLabel* label1 = nullptr;
    TLabel* label2 = nullptr;
    TZQuery* query = nullptr;
    TFormPropriedades* editor = nullptr;
    TFormMensagens* messageList = nullptr;
    TPropertyGrid* grid = nullptr;
    // Answers the modal windows the tests show; put back after each test.
    TScopedUserServices modalAnswers;
};

// Row 0 is the header, and every property path after it gets exactly one row. The paths are sorted
// case-insensitively. Nested font rows follow their Font row, and events such as OnClick get no
// row.
TEST_F(PropertyGridTest, ALabelsRowsAreItsSortedPathsWithTheFontNestedAndNoEvents)
{
    choose("Label1");
    TStringGrid* g = grid->GPropriedades;
    const TStrings* paths = grid->ListaPropriedades->Items();
    // Requiring more than ten paths keeps the sort loop below from passing on a near-empty list.
    ASSERT_GT(paths->Count(), 10);
    EXPECT_EQ(g->RowCount(), 1 + paths->Count());
    EXPECT_EQ(cell(0, 0), QStringLiteral("Propriedade"));
    EXPECT_EQ(cell(1, 0), QStringLiteral("Valor"));
    // Each adjacent pair is compared case-insensitively, so for example "Align" must come before
    // "Caption".
    for (int i = 1; i < paths->Count(); ++i)
        EXPECT_LE(paths->Strings(i - 1).compare(paths->Strings(i), Qt::CaseInsensitive), 0);
    EXPECT_LT(row("Align"), row("Caption"));
    EXPECT_LT(row("Font"), row("Font.Color"));
    EXPECT_EQ(row("OnClick"), -1);

    EXPECT_EQ(cell(0, row("Caption")), QStringLiteral("Caption"));
    EXPECT_EQ(cell(1, row("Caption")), QStringLiteral("Total"));
    // A nested row shows only its last segment, indented by three spaces.
    EXPECT_EQ(cell(0, row("Font.Color")), QStringLiteral("   Color"));
    // The expected value is read back with LePropriedade, so the test does not depend on a
    // particular font size.
    EXPECT_EQ(cell(1, row("Font.Size")), LePropriedade(label1->Font(), QStringLiteral("Size")));
}

// The SQL row names its kind as Class(TStrings) and its button handler as the strings dialog. The
// string edit is shown but disabled, so the text changes only through the button panel, which is
// visible.
TEST_F(PropertyGridTest, AQuerysSqlRowIsAStringListEditedByTheStringsButton)
{
    choose("Query1");
    ASSERT_GT(row("SQL"), 0);
    activate("SQL");
    EXPECT_EQ(status(), QStringLiteral("Class(TStrings)"));
    EXPECT_EQ(grid->dialogHandler(), QStringLiteral("BBotaoDialogoStringsClick"));
    EXPECT_TRUE(grid->EPropriedadeString->Visible());
    EXPECT_FALSE(grid->EPropriedadeString->Enabled());
    EXPECT_TRUE(grid->PPropriedade->Visible());
}

TEST_F(PropertyGridTest, ChoosingAnotherComponentKeepsTheRowOfTheSameName)
{
    choose("Label1");
    // The Caption row is made current on Label1 before Label2 is chosen, so the test can check
    // that the same-named row stays current.
    grid->GPropriedades->SetRow(row("Caption"));
    choose("Label2");
    EXPECT_EQ(cell(0, grid->GPropriedades->Row()), QStringLiteral("Caption"));
}

TEST_F(PropertyGridTest, ActivatingARowShowsTheEditorOfItsKindAndNamesTheKind)
{
    // Each activation below replaces the previous row's editor. The checks confirm both which
    // editor is shown and which ones are hidden.
    choose("Label1");
    activate("Font");
    EXPECT_EQ(status(), QStringLiteral("Class(TFont)"));
    EXPECT_EQ(grid->dialogHandler(), QStringLiteral("EditaFonte"));

    activate("Align");
    EXPECT_EQ(status(), QStringLiteral("Enumeration"));
    EXPECT_TRUE(grid->CPropriedadeCombo->Visible());
    EXPECT_EQ(grid->CPropriedadeCombo->Items()->Strings(0), QStringLiteral("alNone"));
    EXPECT_TRUE(grid->dialogHandler().isEmpty());
    EXPECT_FALSE(grid->PPropriedade->Visible());

    // The style is changed on the label itself. Choosing the label again reloads the grid, so
    // Font.Style shows italic when it is activated.
    label1->Font()->SetStyle(TFont::fsItalic);
    choose("Label1");
    activate("Font.Style");
    EXPECT_EQ(status(), QStringLiteral("Set"));
    // The set editor lists four members. Index 0 stays unchecked and index 1, italic, is checked,
    // which is also why checking index 0 later turns on bold.
    ASSERT_EQ(grid->EPropriedadeLista->Items()->Count(), 4);
    EXPECT_FALSE(grid->EPropriedadeLista->Checked(0));
    EXPECT_TRUE(grid->EPropriedadeLista->Checked(1));
    EXPECT_FALSE(grid->CPropriedadeCombo->Visible());

    activate("Left");
    EXPECT_EQ(status(), QStringLiteral("Integer"));
    EXPECT_TRUE(grid->EPropriedadeInteger->Visible());

    activate("Caption");
    EXPECT_EQ(status(), QStringLiteral("LString"));
    EXPECT_TRUE(grid->EPropriedadeString->Enabled());
    EXPECT_EQ(grid->EPropriedadeString->Text(), QStringLiteral("Total"));

    // A reference offers the form's components of its class.
    activate("FocusControl");
    EXPECT_EQ(status(), QStringLiteral("Class(TWinControl)"));
    EXPECT_TRUE(grid->CPropriedadeCombo->Visible());

    // Activating row -1 activates no row and hides every editor.
    grid->EditaLinha(-1);
    EXPECT_FALSE(grid->EPropriedadeString->Visible());
    EXPECT_FALSE(grid->CPropriedadeCombo->Visible());
}

TEST_F(PropertyGridTest, LeavingAnEditorWritesTheValueAndAFailureGoesToTheMessageList)
{
    // Each exit handler is called directly, as if focus had left the editor, and that call
    // performs the write.
    choose("Label1");
    activate("Caption");
    grid->EPropriedadeString->SetText(QStringLiteral("Soma"));
    // The write reaches the label and its cell, and marks the form as modified.
    grid->EPropriedadeStringExit(grid->EPropriedadeString);
    EXPECT_EQ(label1->Caption(), QStringLiteral("Soma"));
    EXPECT_EQ(cell(1, row("Caption")), QStringLiteral("Soma"));
    EXPECT_TRUE(form->Modificado());

    // A value the property takes back silently: the cell shows what was entered.
    activate("Align");
    // "alNowhere" is not an alignment. The label keeps alNone without raising an error, yet the
    // cell shows the entered text.
    grid->CPropriedadeCombo->SetText(QStringLiteral("alNowhere"));
    grid->EPropriedadeStringExit(grid->CPropriedadeCombo);
    EXPECT_EQ(cell(1, row("Align")), QStringLiteral("alNowhere"));
    EXPECT_EQ(LePropriedade(label1, QStringLiteral("Align")), QStringLiteral("alNone"));

    // A refused value (a label is no windowed control): its message goes to the list, numbered,
    // and the cell keeps its text.
    activate("FocusControl");
    // The cell's text is captured here to show that the refusal leaves it unchanged.
    const QString before = cell(1, row("FocusControl"));
    grid->CPropriedadeCombo->SetText(QStringLiteral("Label2"));
    grid->EPropriedadeStringExit(grid->CPropriedadeCombo);
    EXPECT_EQ(cell(1, row("FocusControl")), before);
    // Exactly one message is expected, and its number starts at 1.
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(
        messages()[0].startsWith(QStringLiteral("1: Erro na Atribuição da Propriedade \"FocusControl\",para o Valor")))
        << messages()[0].toStdString();

    activate("Font.Style");
    grid->EPropriedadeLista->SetChecked(0, true);
    grid->EPropriedadeListaExit(grid->EPropriedadeLista);
    EXPECT_TRUE(label1->Font()->Style().testFlag(TFont::fsBold));

    // An editor hidden for the next row loses the focus: nothing is written to either row.
    activate("Caption");
    grid->EPropriedadeString->SetText(QStringLiteral("Lixo"));
    activate("AutoSize");
    const QString autoSize = cell(1, row("AutoSize"));
    grid->EPropriedadeStringExit(grid->EPropriedadeString);
    EXPECT_EQ(label1->Caption(), QStringLiteral("Soma"));
    EXPECT_EQ(cell(1, row("AutoSize")), autoSize);
    EXPECT_EQ(messages().size(), 1) << "no write was tried";

    activate("Left");
    // The leading space in " 42" is still accepted as the integer 42.
    grid->EPropriedadeInteger->SetText(QStringLiteral(" 42"));
    grid->EPropriedadeStringExit(grid->EPropriedadeInteger);
    EXPECT_EQ(label1->Left(), 42);
}

// A rename must update the editor's component list and keep the renamed component chosen under its
// new name.
TEST_F(PropertyGridTest, ANewNameRenamesTheListEntryAndKeepsItChosen)
{
    choose("Label1");
    activate("Name");
    grid->EPropriedadeString->SetText(QStringLiteral("Rotulo"));
    grid->EPropriedadeStringExit(grid->EPropriedadeString);
    EXPECT_EQ(label1->Name(), QStringLiteral("Rotulo"));
    EXPECT_GE(editor->IndiceComponente(QStringLiteral("Rotulo")), 0);
    EXPECT_LT(editor->IndiceComponente(QStringLiteral("Label1")), 0);
    EXPECT_EQ(editor->chosenComponentName(), QStringLiteral("Rotulo"));

    // A name the component refuses changes neither the component nor the list.
    activate("Name");
    // "Label2" already belongs to the other label, so the rename is refused and adds the fixture's
    // first and only message.
    grid->EPropriedadeString->SetText(QStringLiteral("Label2"));
    grid->EPropriedadeStringExit(grid->EPropriedadeString);
    EXPECT_EQ(label1->Name(), QStringLiteral("Rotulo"));
    EXPECT_EQ(editor->chosenComponentName(), QStringLiteral("Rotulo"));
    EXPECT_EQ(messages().size(), 1);
}

TEST_F(PropertyGridTest, TheStringsRowEditsTheQuerysSqlAndCancelChangesNothing)
{
    QString shown;
    // answerModal answers the strings box that editStringsProperty shows. The handler records the
    // text the box opened with, edits it, and returns Cancel.
    answerModal<TBoxStrings>([&](TBoxStrings& box) {
        shown = box.MStrings->text();
        box.MStrings->setText(QStringLiteral("select * from clientes\nwhere id = 1\n"));
        return int(ModalResults::mrCancel);
    });
    // The call answers true because the component has a strings row, even though the user
    // cancelled.
    EXPECT_TRUE(editor->editStringsProperty(QStringLiteral("Query1"), QStringLiteral("SQL")));
    EXPECT_EQ(shown, QStringLiteral("select 1\n"));
    EXPECT_EQ(query->SQL()->Text(), QStringLiteral("select 1\n"));
    EXPECT_FALSE(form->Modificado());

    answerModal<TBoxStrings>([&](TBoxStrings& box) {
        box.MStrings->setText(QStringLiteral("select * from clientes\nwhere id = 1\n"));
        return int(ModalResults::mrOk);
    });
    EXPECT_TRUE(editor->editStringsProperty(QStringLiteral("Query1"), QStringLiteral("SQL")));
    // The accepted text is split into two lines, with "where id = 1" at index 1. The form becomes
    // modified and Query1 stays chosen.
    EXPECT_EQ(query->SQL()->Count(), 2);
    EXPECT_EQ(query->SQL()->Strings(1), QStringLiteral("where id = 1"));
    EXPECT_TRUE(form->Modificado());
    EXPECT_EQ(editor->chosenComponentName(), QStringLiteral("Query1"));

    // A component without such a row: nothing is shown.
    bool opened = false;
    answerModal<TBoxStrings>([&](TBoxStrings&) {
        opened = true;
        return int(ModalResults::mrOk);
    });
    // Label1 has no SQL row, so the call answers false and the box never opens.
    EXPECT_FALSE(editor->editStringsProperty(QStringLiteral("Label1"), QStringLiteral("SQL")));
    EXPECT_FALSE(opened);
}

TEST_F(PropertyGridTest, TheFontButtonAssignsTheChosenFont)
{
    // The services installed here are scoped to this test, and the common-dialog hook stands in
    // for the dialog. The hook answers false for any dialog other than a font dialog. For a font
    // dialog it sets size 20 and a font name, then answers true as an accepted dialog.
    TScopedUserServices services;
    services->commonDialog = [](TCommonDialog& dialog) {
        auto* d = qobject_cast<TFontDialog*>(&dialog);
        if (!d)
            return false;
        d->Font()->SetSize(20);
        d->Font()->SetName(QStringLiteral("Courier New"));
        return true;
    };
    choose("Label1");
    activate("Font");
    grid->EditaFonte(grid->BBotaoDialogo);
    EXPECT_EQ(label1->Font()->Size(), 20);
    EXPECT_EQ(label1->Font()->Name(), QStringLiteral("Courier New"));
    EXPECT_TRUE(form->Modificado());

    // Cancelled: the font stays.
    services->commonDialog = [](TCommonDialog&) { return false; };
    // The hook now answers false, which counts as a cancel, so the size stays 20.
    grid->EditaFonte(grid->BBotaoDialogo);
    EXPECT_EQ(label1->Font()->Size(), 20);
}

// Combo lists are built from the form's contents. Data fields come from the dataset behind the
// text's data source, data sources come from the form, and table names come from the shared
// connection. A client dataset's file name comes from the open dialog, which is run when the row
// is activated.
TEST_F(PropertyGridTest, ValueListsOfferFieldsTablesAndComponentsOfTheFittingClass)
{
    // A client dataset with two fields behind a data source, a report text on it, and a table on
    // the shared connection of a SQLite file with two tables.
    auto* clientes = new TClientDataSet(form);
    clientes->SetName(QStringLiteral("Clientes"));
    clientes->FieldDefs()->Add(QStringLiteral("CODIGO"), Db::ftInteger);
    clientes->FieldDefs()->Add(QStringLiteral("NOME"), Db::ftString, 40);
    clientes->CreateDataSet();
    auto* source = new TDataSource(form);
    source->SetName(QStringLiteral("DataSource1"));
    source->SetDataSet(clientes);
    auto* text = place<TRLDBText>("RLDBText1");
    text->SetDataSource(source);
    QTemporaryDir dir;
    // A global data module is created here for its connection, and it is deleted at the end of the
    // test.
    setFormDados(new TFormDados(nullptr));
    TZConnection* connection = FormDados()->VConnection();
    connection->SetProtocol(QStringLiteral("sqlite-3"));
    // An empty file is an empty SQLite database.
    QFile(dir.filePath(QStringLiteral("dados.db"))).open(QIODevice::WriteOnly);
    connection->SetDatabase(dir.filePath(QStringLiteral("dados.db")));
    connection->Connect();
    connection->ExecuteDirect(QStringLiteral("create table PEDIDOS (ID integer)"));
    connection->ExecuteDirect(QStringLiteral("create table CLIENTES (ID integer)"));
    // The connection is closed here, so the Connected check after TableName shows that activating
    // the row opened it.
    connection->Disconnect();
    auto* table = new TZTable(form);
    table->SetName(QStringLiteral("Tabela1"));
    // The component list is refreshed so the editor can choose the components added above.
    editor->AtualizaComponentes();

    // This copies the combo's current items for comparison.
    auto comboItems = [this] {
        QStringList items;
        for (int i = 0; i < grid->CPropriedadeCombo->Items()->Count(); ++i)
            items << grid->CPropriedadeCombo->Items()->Strings(i);
        return items;
    };
    choose("RLDBText1");
    activate("DataField");
    EXPECT_EQ(comboItems(), (QStringList{QStringLiteral("CODIGO"), QStringLiteral("NOME")}));
    activate("DataSource");
    EXPECT_EQ(comboItems(), QStringList{QStringLiteral("DataSource1")});

    // The shared connection is opened to list its tables.
    choose("Tabela1");
    activate("TableName");
    // The tables come out sorted by name, CLIENTES before PEDIDOS, although PEDIDOS was created
    // first.
    EXPECT_EQ(comboItems(), (QStringList{QStringLiteral("CLIENTES"), QStringLiteral("PEDIDOS")}));
    EXPECT_TRUE(connection->Connected());

    // A client dataset's file name: the open dialog runs as the row is activated, and the edit
    // shows the chosen file once it is entered.
    TScopedUserServices services;
    int dialogs = 0;
    // The hook counts the dialogs it is shown and sets the chosen file as an accepted open dialog.
    services->commonDialog = [&](TCommonDialog& dialog) {
        ++dialogs;
        qobject_cast<TOpenDialog*>(&dialog)->SetFileName(QStringLiteral("/dados/clientes.cds"));
        return true;
    };
    choose("Clientes");
    activate("FileName");
    // Activating the FileName row runs the dialog once and stores the file in ArquivoCds.
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(grid->ArquivoCds, QStringLiteral("/dados/clientes.cds"));
    // Entering the edit copies ArquivoCds into its text. Activating another row afterwards clears
    // ArquivoCds.
    grid->EPropriedadeStringEnter(grid->EPropriedadeString);
    EXPECT_EQ(grid->EPropriedadeString->Text(), QStringLiteral("/dados/clientes.cds"));
    activate("Active");
    EXPECT_TRUE(grid->ArquivoCds.isEmpty());

    delete FormDados();
}

TEST_F(PropertyGridTest, TheInspectorsFontAndStringListRowsOpenTheDialogEditors)
{
    TScopedUserServices services;
    // The hook accepts only font dialogs, setting size 18. Any other dialog is answered as
    // cancelled.
    services->commonDialog = [](TCommonDialog& dialog) {
        auto* d = qobject_cast<TFontDialog*>(&dialog);
        if (d)
            d->Font()->SetSize(18);
        return d != nullptr;
    };
    choose("Label1");
    TComponentInspector* inspector = editor->ComponentInspector1;
    TProperty* font = inspector->Property(QStringLiteral("Font"));
    ASSERT_NE(font, nullptr);
    // A Font row offers a dialog button, and EditExternally runs that dialog, so the label's font
    // becomes size 18.
    EXPECT_EQ(inspector->ButtonType(*font), btDialog);
    EXPECT_TRUE(inspector->EditExternally(QStringLiteral("Font")));
    EXPECT_EQ(label1->Font()->Size(), 18);
    // The row chosen in the inspector names its kind in the status bar.
    inspector->SelectRow(QStringLiteral("Font"));
    EXPECT_EQ(status(), QStringLiteral("Class(TFont)"));
    // The font's own rows keep their editors.
    EXPECT_NE(inspector->ButtonType(*inspector->Property(QStringLiteral("Font.Name"))), btDialog);

    // The strings box answers OK with new text, so the inspector's SQL row writes "select 2" into
    // the query.
    answerModal<TBoxStrings>([](TBoxStrings& box) {
        box.MStrings->setText(QStringLiteral("select 2\n"));
        return int(ModalResults::mrOk);
    });
    choose("Query1");
    EXPECT_TRUE(inspector->EditExternally(QStringLiteral("SQL")));
    EXPECT_EQ(query->SQL()->Text(), QStringLiteral("select 2\n"));
}

} // namespace
