/*
 * Tests of the fields editor and the new-field dialog on a report form backed by a real SQLite
 * database in a temporary directory. The fixture builds the main window, the editor and its two
 * dialogs, then a connection, the query Clientes, the table Cidades and a data source. Errors
 * shown to the user are collected into a list. Each test reaches the editor as the user does: it
 * chooses a dataset through the hub's component list, then issues the main window's command, with
 * modal boxes answered by callbacks.
 */
#include "designer/boxcamponovo.h"
#include "document/classregistration.h"
#include "designer/designcommands.h"
#include "designer/designerhub.h"
#include "designer/editorseams.h"
#include "designer/formcampos.h"
#include "designer/formpropriedades.h"
#include "designer/palette.h"
#include "document/reportfile.h"
#include "data/formdados.h"
#include "mainwindowfixture.h"
#include "platform/base/stringlist.h"
#include "platform/controls/buttons.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/combobox.h"
#include "platform/controls/edit.h"
#include "platform/controls/label.h"
#include "platform/controls/listbox.h"
#include "platform/controls/menus.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/panel.h"
#include "platform/db/blobfield.h"
#include "platform/db/clientdataset.h"
#include "platform/db/datasource.h"
#include "platform/db/fielddefs.h"
#include "platform/db/fields.h"
#include "platform/db/numericfield.h"
#include "platform/db/stringfield.h"
#include "platform/db/zconnection.h"
#include "platform/db/zquery.h"
#include "platform/db/ztable.h"
#include "platform/pages/graphicstorage.h"
#include "platform/pages/pagedump.h"
#include "platform/report/rlband.h"
#include "platform/report/rldbtext.h"
#include "platform/report/rlreport.h"
#include "platform/reportengine/reportengine.h"

#include <QBuffer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The main window with a report form open for design that holds a real SQLite connection, the
// query Clientes (CODIGO, NOME, CIDADE, OBS) with its data source, and the table Cidades; the
// fields editor and its two dialogs as start-up makes them. Boxes are answered by the test.
class FieldsEditorTest : public MainWindowFixture
{
protected:
    // Classes are registered once for the suite, before any component is created or read by class
    // name.
    static void SetUpTestSuite() { registerAllClasses(); }

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        // The previous handler is kept and put back in TearDown; until then each shown error is
        // appended to errors.
        savedException = ShowExceptionProc;
        ShowExceptionProc = [this](const QString& m) { errors << m; };
        savedEditors = DesignerEditors::current();
        setFormDados(new TFormDados(nullptr));
        findDataModuleReferences();
        createMainWindow()->setInterfaceTexts(1046);
        FormProjeto()->AbreModelo();
        ASSERT_TRUE(FormForma());
        fieldsEditor = new TFormCampos(Application());
        newFieldBox = new TBoxCampoNovo(Application());
        fieldChooser = new TBoxCamposAdiciona(Application());
        // The editor is given both dialogs before it is installed, so its commands open these
        // instances.
        fieldsEditor->setFieldDialogs(fieldChooser, newFieldBox);
        installFieldsEditor(fieldsEditor);

        connection = new TZConnection(FormForma());
        connection->SetName(QStringLiteral("Conexao"));
        connection->SetProtocol(QStringLiteral("sqlite-3"));
        connection->SetDatabase(dir.filePath(QStringLiteral("clientes.db")));
        // Lets the connection create the database file on its first connect.
        connection->Properties()->Add(QStringLiteral("CreateNewDatabase=1"));
        connection->Connect();
        connection->ExecuteDirect(
            QStringLiteral("CREATE TABLE CLIENTES (CODIGO INTEGER, NOME VARCHAR(40), CIDADE INTEGER, OBS TEXT)"));
        connection->ExecuteDirect(QStringLiteral("CREATE TABLE CIDADES (ID INTEGER, NOME_CIDADE VARCHAR(30))"));
        connection->ExecuteDirect(
            QStringLiteral("INSERT INTO CLIENTES VALUES (1, 'Ana', 10, 'longa'), (2, 'Rui', 20, NULL)"));
        connection->ExecuteDirect(QStringLiteral("INSERT INTO CIDADES VALUES (10, 'Recife'), (20, 'Natal')"));
        clientes = new TZQuery(FormForma());
        clientes->SetName(QStringLiteral("Clientes"));
        clientes->SetConnection(connection);
        // The query selects three of the four columns, so OBS is never offered.
        clientes->SQL()->SetText(QStringLiteral("SELECT CODIGO, NOME, CIDADE FROM CLIENTES ORDER BY CODIGO"));
        cidades = new TZTable(FormForma());
        cidades->SetName(QStringLiteral("Cidades"));
        cidades->SetConnection(connection);
        cidades->SetTableName(QStringLiteral("CIDADES"));
        source = new TDataSource(FormForma());
        source->SetName(QStringLiteral("DsClientes"));
        source->SetDataSet(clientes);
    }

    void TearDown() override
    {
        // The windows are freed first, before the editor seams and the exception handler are put
        // back and before the report form goes.
        delete fieldsEditor;
        delete fieldChooser;
        delete newFieldBox;
        // propertyEditor is only made by the Campos tab test; elsewhere the QPointer is null and
        // deleting it does nothing.
        delete propertyEditor;
        DesignerEditors::current() = savedEditors;
        ShowExceptionProc = savedException;
        delete FormForma();
        MainWindowFixture::TearDown();
        delete FormDados();
    }

    // "Editar Campos" on `dataSet` as the user reaches it: chosen, then the main window's command.
    void editFields(TDataSet* dataSet)
    {
        // Rebuilding the list and then adding the dataset makes it selectable even if the list did
        // not hold it yet, as with datasets made after the report was opened.
        designerHub()->componentList()->AtualizaComponentes();
        designerHub()->componentList()->AdicionaComponente(dataSet->Name(),
                                                           QString::fromLatin1(dataSet->metaObject()->className()));
        designerHub()->componentList()->SelecionaComponente(dataSet->Name(), true);
        // The command acts on whatever component the hub's list has chosen.
        FormProjeto()->Design->MEditarCamposClick(nullptr);
    }

    // The chooser answers OK with these lines selected; records what it offered.
    void chooseInChooser(const QStringList& lines, int result = ModalResults::mrOk)
    {
        // lines and result are captured by value, because the callback runs later, when the editor
        // opens the chooser.
        answerModal<TBoxCamposAdiciona>([this, lines, result](TBoxCamposAdiciona& box) {
            // offered keeps the chooser's available lines as shown, one per line, with empty lines
            // dropped.
            offered = box.LCamposDisponiveis->Items()->Text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (int i = 0; i < box.LCamposDisponiveis->Count(); ++i)
                box.LCamposDisponiveis->SetSelected(i, lines.contains(box.LCamposDisponiveis->Items()->Strings(i)));
            return result;
        });
    }

    // A menu item as the user picks it: an error is shown, not thrown.
    static void click(TMenuItem* item)
    {
        // runGuarded turns an exception into a shown error, which the fixture's handler records in
        // errors.
        runGuarded([item] { item->Click(); });
    }
    QStringList listed() const
    {
        // The editor's list, read as one field name per line.
        return fieldsEditor->LCampos->Items()->Text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QStringList fieldNames(TDataSet* dataSet) const
    {
        QStringList names;
        // Names in the dataset's field order; for persistent fields this is the order in which
        // they were made.
        for (TField* f : dataSet->Fields()->list())
            names << f->FieldName();
        return names;
    }
    static QStringList componentEntries()
    {
        PropertyEditorPort* port = designerHub()->componentList();
        // With a property editor window in place, its component combo is read; otherwise the hub's
        // own list stands in. Both hold entries as "name: class".
        if (auto* window = dynamic_cast<TFormPropriedades*>(port))
            return window->EComponentes->Items()->Text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return designerHub()->ownComponentList().entries();
    }
    void selectLines(const QStringList& lines)
    {
        for (int i = 0; i < fieldsEditor->LCampos->Count(); ++i)
            fieldsEditor->LCampos->SetSelected(i, lines.contains(fieldsEditor->LCampos->Items()->Strings(i)));
    }

    QTemporaryDir dir;
    QPointer<TFormCampos> fieldsEditor;
    QPointer<TBoxCamposAdiciona> fieldChooser;
    QPointer<TBoxCampoNovo> newFieldBox;
    QPointer<TFormPropriedades> propertyEditor;
    TZConnection* connection = nullptr;
    TZQuery* clientes = nullptr;
    TZTable* cidades = nullptr;
    TDataSource* source = nullptr;
    QStringList offered;
    QStringList errors;
    std::function<void(const QString&)> savedException;
    // Answers the modal windows the tests show; put back after each test.
    TScopedUserServices modalAnswers;
    DesignerEditors savedEditors;
};

TEST_F(FieldsEditorTest, CommandShowsTheDatasetAndListsOnlyItsOwnFields)
{
    // A field of another dataset with the same FieldName is not listed.
    auto* other = new TStringField(FormForma());
    other->SetName(QStringLiteral("CidadesNOME"));
    other->SetFieldName(QStringLiteral("NOME"));
    other->SetDataSet(cidades);
    auto* own = new TIntegerField(FormForma());
    own->SetName(QStringLiteral("ClientesCODIGO"));
    own->SetFieldName(QStringLiteral("CODIGO"));
    own->SetDataSet(clientes);

    editFields(clientes);
    EXPECT_TRUE(fieldsEditor->Visible());
    EXPECT_EQ(fieldsEditor->Caption(), QStringLiteral("Clientes"));
    EXPECT_EQ(fieldsEditor->DataSetCampos, clientes);
    // Only own is listed, since fields are matched by dataset and not by field name.
    EXPECT_EQ(listed(), QStringList({"CODIGO"}));
    // Shown again on another dataset, the list is rebuilt.
    editFields(cidades);
    EXPECT_EQ(listed(), QStringList({"NOME"}));
    // The dataset going (its report closed) empties and hides the window.
    delete clientes;
    // With Clientes gone, the editor still shows Cidades, the dataset it was last opened on.
    EXPECT_TRUE(fieldsEditor->Visible());
    delete cidades;
    // Deleting the shown dataset hides the editor and clears its list.
    EXPECT_FALSE(fieldsEditor->Visible());
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(FieldsEditorTest, AddingChosenFieldsMakesPersistentFieldsAndKeepsTheDatasetState)
{
    // Runs once with the dataset closed and once with it open, each time starting from no fields
    // at all.
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "closed");
        clientes->Close();
        // The list is copied first, because deleting a field takes it out of the dataset's list
        // while the loop runs.
        for (TField* f : QList<TField*>(clientes->Fields()->list()))
            delete f;
        clientes->SetActive(open);
        editFields(clientes);
        chooseInChooser({"NOME", "CODIGO"});
        click(fieldsEditor->MAdicionarCampos);
        // The chooser offers the query's columns in select order, whatever order is then chosen.
        EXPECT_EQ(offered, QStringList({"CODIGO", "NOME", "CIDADE"}));
        EXPECT_EQ(clientes->Active(), open);
        // Made in the chooser's order, owned by the report form, named dataset + column.
        EXPECT_EQ(listed(), QStringList({"CODIGO", "NOME"}));
        // The dataset name followed by the column name: Clientes and CODIGO give ClientesCODIGO.
        auto* codigo = qobject_cast<TIntegerField*>(FormForma()->FindComponent(QStringLiteral("ClientesCODIGO")));
        auto* nome = qobject_cast<TStringField*>(FormForma()->FindComponent(QStringLiteral("ClientesNOME")));
        ASSERT_TRUE(codigo && nome);
        EXPECT_EQ(codigo->DataSet(), clientes);
        // Size 40 comes from the column's VARCHAR(40).
        EXPECT_EQ(nome->Size(), 40);
        EXPECT_TRUE(componentEntries().contains(QStringLiteral("ClientesCODIGO: TIntegerField")));
        EXPECT_TRUE(componentEntries().contains(QStringLiteral("ClientesNOME: TStringField")));
        // The dataset now opens with its persistent fields only, in their order.
        clientes->Open();
        EXPECT_EQ(fieldNames(clientes), QStringList({"CODIGO", "NOME"}));
        EXPECT_EQ(clientes->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Ana"));
        // What is listed is not offered again, whatever its letter case.
        chooseInChooser({});
        click(fieldsEditor->MAdicionarCampos);
        // CODIGO and NOME are already listed, so only CIDADE remains to offer.
        EXPECT_EQ(offered, QStringList({"CIDADE"}));
    }
    // Neither round may show an error.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
}

TEST_F(FieldsEditorTest, AddingAllFieldsThenNothingIsLeftToOffer)
{
    editFields(clientes);
    // Adding all fields does not open the chooser, and the dataset stays closed, as it was.
    click(fieldsEditor->MAdicionarTodososCampos);
    EXPECT_EQ(listed(), QStringList({"CODIGO", "NOME", "CIDADE"}));
    EXPECT_FALSE(clientes->Active());
    const int count = FormForma()->ComponentCount();
    // A second add-all, then an add with nothing left to offer, must make no new components.
    click(fieldsEditor->MAdicionarTodososCampos);
    chooseInChooser({});
    click(fieldsEditor->MAdicionarCampos);
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_EQ(FormForma()->ComponentCount(), count);
    // Modificado is true because the first add-all changed the report.
    EXPECT_TRUE(FormForma()->Modificado());
}

TEST_F(FieldsEditorTest, RemovingSelectedFieldsTakesOutOnlyTheirOwnEntries)
{
    clientes->Open();
    editFields(clientes);
    click(fieldsEditor->MAdicionarTodososCampos);
    // A component whose name merely begins with a removed field's name stays listed.
    auto* label = new TLabel(FormForma());
    label->SetName(QStringLiteral("ClientesNOMELabel"));
    // Added to the hub's list by hand, so the removal has to match whole entries rather than
    // prefixes.
    designerHub()->componentList()->AdicionaComponente(label->Name(), QStringLiteral("TLabel"));

    // The field chosen in the property editor goes: the editor shows its dataset instead.
    designerHub()->componentList()->SelecionaComponente(QStringLiteral("ClientesNOME"), true);
    selectLines({"CODIGO", "NOME"});
    // CODIGO and NOME are removed while NOME is chosen, so the choice moves to Clientes.
    click(fieldsEditor->MRemover);
    EXPECT_EQ(designerHub()->componentList()->chosenComponentName(), QStringLiteral("Clientes"));
    EXPECT_EQ(listed(), QStringList({"CIDADE"}));
    EXPECT_EQ(FormForma()->FindComponent(QStringLiteral("ClientesCODIGO")), nullptr);
    EXPECT_EQ(FormForma()->FindComponent(QStringLiteral("ClientesNOME")), nullptr);
    const QStringList entries = componentEntries();
    EXPECT_FALSE(entries.contains(QStringLiteral("ClientesNOME: TStringField")));
    EXPECT_TRUE(entries.contains(QStringLiteral("ClientesCIDADE: TIntegerField")));
    EXPECT_TRUE(entries.contains(QStringLiteral("ClientesNOMELabel: TLabel")));
    // The dataset that was open stays open and now holds only the remaining persistent field.
    EXPECT_TRUE(clientes->Active());
    EXPECT_EQ(fieldNames(clientes), QStringList({"CIDADE"}));
    // Nothing selected: nothing happens.
    selectLines({});
    click(fieldsEditor->MRemover);
    EXPECT_EQ(listed(), QStringList({"CIDADE"}));

    // A field made again goes last; the values still come from its own column.
    chooseInChooser({"CODIGO"});
    click(fieldsEditor->MAdicionarCampos);
    EXPECT_EQ(listed(), QStringList({"CIDADE", "CODIGO"}));
    ASSERT_EQ(fieldNames(clientes), QStringList({"CIDADE", "CODIGO"}));
    clientes->First();
    // The fields are now CIDADE then CODIGO, and the first row is Ana's: CIDADE 10, CODIGO 1.
    EXPECT_EQ(clientes->Fields()->Fields(0)->AsInteger(), 10);
    EXPECT_EQ(clientes->Fields()->Fields(1)->AsInteger(), 1);
}

TEST_F(FieldsEditorTest, FailuresLeaveNothingHalfMadeAndSayWhy)
{
    // A name already taken on the report form: the error is shown, the fields before it stay,
    // the clashing one is not left behind and the open dataset is open again.
    auto* taken = new TLabel(FormForma());
    taken->SetName(QStringLiteral("ClientesNOME"));
    clientes->Open();
    editFields(clientes);
    // The count is taken before anything is added.
    const int count = FormForma()->ComponentCount();
    // Adding all stops at NOME: CODIGO is made, NOME clashes with the label, and CIDADE after it
    // is never made.
    click(fieldsEditor->MAdicionarTodososCampos);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("ClientesNOME"))) << errors.first().toStdString();
    EXPECT_EQ(listed(), QStringList({"CODIGO"}));
    // Only ClientesCODIGO was added.
    EXPECT_EQ(FormForma()->ComponentCount(), count + 1);
    EXPECT_EQ(FormForma()->FindComponent(QStringLiteral("ClientesNOME")), taken);
    EXPECT_TRUE(clientes->Active());

    // A dataset that cannot be opened: its error is shown and no chooser opens.
    errors.clear();
    // A query over a table that does not exist, so it cannot be opened.
    auto* broken = new TZQuery(FormForma());
    broken->SetName(QStringLiteral("Quebrada"));
    broken->SetConnection(connection);
    broken->SQL()->SetText(QStringLiteral("SELECT * FROM TABELA_QUE_NAO_EXISTE"));
    editFields(broken);
    bool chooserShown = false;
    answerModal<TBoxCamposAdiciona>([&](TBoxCamposAdiciona&) {
        chooserShown = true;
        return int(ModalResults::mrOk);
    });
    click(fieldsEditor->MAdicionarCampos);
    // Each command fails on the dataset and shows its error once, which gives two errors in all.
    click(fieldsEditor->MAdicionarTodososCampos);
    EXPECT_FALSE(chooserShown);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("TABELA_QUE_NAO_EXISTE"), Qt::CaseInsensitive))
        << errors.first().toStdString();
    EXPECT_FALSE(broken->Active());
    EXPECT_TRUE(listed().isEmpty());
}

TEST(PersistentFieldClasses, DefinitionTypesMakeTheirClassWithSizeWhereTheClassTakesIt)
{
    TComponent owner;
    auto* data = new TClientDataSet(&owner);
    data->SetName(QStringLiteral("Q"));
    // Each row holds the field type and size given to the definition, the class expected, the
    // class text reported, and the size the field ends up with.
    const struct {
        Db::TFieldType type;
        int size;
        const char* className; // nullptr: nothing made
        const char* classText;
        int expectedSize;
    } cases[] = {
        {Db::ftString, 20, "TStringField", "TStringField", 20},
        {Db::ftSmallint, 2, "TSmallintField", "TSmallIntField", 0},
        {Db::ftInteger, 4, "TIntegerField", "TIntegerField", 0},
        {Db::ftFloat, 8, "TFloatField", "TFloatField", 0},
        {Db::ftLargeint, 0, "TLargeintField", "TLargeIntField", 0},
        {Db::ftMemo, 0, "TMemoField", "TMemoField", 0},
        {Db::ftOraClob, 0, "TBlobField", "TBlobField", 0},
        {Db::ftFixedChar, 10, nullptr, nullptr, 0},
        {Db::ftGuid, 38, nullptr, nullptr, 0},
    };
    for (const auto& c : cases) {
        // The definition is named C followed by the type's numeric value; the field made from it
        // is named Q followed by that name.
        const QString name = QStringLiteral("C%1").arg(int(c.type));
        SCOPED_TRACE(name.toStdString());
        data->FieldDefs()->Add(name, c.type, c.size);
        QString classText;
        // The new definition is the last one, so its index is Count()-1; the unique_ptr frees the
        // field after each case.
        std::unique_ptr<TField> field(criaCampoDeDefinicao(data, data->FieldDefs()->Count() - 1, &owner, &classText));
        // For types with no field class, nothing is made and no component with the field's name
        // appears in owner.
        if (!c.className) {
            EXPECT_EQ(field, nullptr);
            EXPECT_EQ(owner.FindComponent(QStringLiteral("Q") + name), nullptr);
            continue;
        }
        ASSERT_NE(field, nullptr);
        EXPECT_STREQ(field->metaObject()->className(), c.className);
        // The class text can differ from the class name in letter case: TSmallIntField for
        // TSmallintField.
        EXPECT_EQ(classText, QString::fromLatin1(c.classText));
        EXPECT_EQ(field->Name(), QStringLiteral("Q") + name);
        // Only the string field keeps its size; every other row expects 0.
        EXPECT_EQ(field->Size(), c.expectedSize);
        if (auto* blob = qobject_cast<TBlobField*>(field.get()); blob && c.type == Db::ftOraClob) {
            EXPECT_EQ(blob->BlobType(), Db::ftOraClob);
        }
    }
    // An index past every definition makes nothing.
    EXPECT_EQ(criaCampoDeDefinicao(data, 99, &owner), nullptr);
}

// --- The new-field dialog ----------------------------------------------------------------------

class NewFieldTest : public FieldsEditorTest
{
protected:
    void SetUp() override
    {
        FieldsEditorTest::SetUp();
        editFields(clientes);
        // All fields are added first, so the dialog sees the dataset's persistent fields.
        fieldsEditor->MAdicionarTodososCamposClick(nullptr);
        box = newFieldBox;
        // FormShow fills the dialog's lists from the dataset the editor is on.
        box->FormShow(box);
        // Messages from the set-up are dropped, so each test sees only its own.
        messages.clear();
    }

    // OK as the user presses it: the click, then the close request it leads to.
    bool pressOk()
    {
        // The click alone does not close the dialog; CloseQuery reports whether it would now
        // close.
        box->BOkClick(box->BOk);
        return box->CloseQuery();
    }
    void fillData(const QString& name, int format, const QString& size)
    {
        box->ENomeCampo->SetText(name);
        // The change handler runs as typing would, filling in the component name from the dataset
        // and field names.
        box->ENomeCampoChange(box->ENomeCampo);
        box->EFomato->SetItemIndex(format);
        box->ETamanho->SetText(size);
    }
    void kind(TRadioButton* button)
    {
        button->SetChecked(true);
        // RTipoClick shows or hides the lookup group to match the checked kind.
        box->RTipoClick(button);
    }

    TBoxCampoNovo* box = nullptr;
};

TEST_F(NewFieldTest, ShowOffersTheDataFieldsAndTheOtherTablesAndQueries)
{
    // The lookup-key list offers the dataset's fields, and the lookup-table list offers the other
    // datasets, here only Cidades.
    EXPECT_EQ(box->ECamposUsadosProcura->Items()->Text().split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              QStringList({"CODIGO", "NOME", "CIDADE"}));
    EXPECT_EQ(box->ETabelaConsulta->Items()->Text().split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              QStringList({"Cidades"}));
    EXPECT_TRUE(box->RDado->Checked());
    // The lookup group is hidden for a data field and shown once the lookup kind is picked.
    EXPECT_FALSE(box->GDefinicoesCampo->Visible());
    kind(box->RAssociado);
    EXPECT_TRUE(box->GDefinicoesCampo->Visible());
    // A closed lookup table without persistent fields offers no key or result fields.
    box->ETabelaConsulta->SetItemIndex(0);
    box->ETabelaConsultaExit(box->ETabelaConsulta);
    EXPECT_EQ(box->ECampoResultado->Items()->Count(), 0);
    fillData(QStringLiteral("TOTAL"), 2, QStringLiteral("0"));
    // Clientes and TOTAL give ClientesTOTAL.
    EXPECT_EQ(box->ENomeComponente->Text(), QStringLiteral("ClientesTOTAL"));
}

TEST_F(NewFieldTest, EachMissingEntryIsRefusedOnceWithItsMessage)
{
    // Each case leaves out one entry; the last one picks the lookup kind without giving key
    // fields.
    const struct {
        const char* name;
        const char* component;
        int format;
        bool lookup;
        const char* message;
    } cases[] = {
        {"", "X", 0, false, "ERRO: Informe o Nome do Campo!"},
        {"A", "", 0, false, "ERRO: Informe o Nome do Componente!"},
        {"A", "X", -1, false, "ERRO: Informe o Formato!"},
        {"A", "X", 0, true, "ERRO: Informe o(s) Campo(s) Usado(s) para Procura!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // FormShow runs again for each case, so every case starts from a freshly shown dialog.
        box->FormShow(box);
        messages.clear();
        box->ENomeCampo->SetText(QString::fromLatin1(c.name));
        box->ENomeComponente->SetText(QString::fromLatin1(c.component));
        box->EFomato->SetItemIndex(c.format);
        kind(c.lookup ? box->RAssociado : box->RDado);
        EXPECT_FALSE(pressOk());
        EXPECT_EQ(messages, QStringList({QString::fromUtf8(c.message)}));
        // The refusal keeps the dialog open once: Cancel or a second try closes it normally.
        EXPECT_TRUE(box->CloseQuery());
    }
    // None of the cases made the component X.
    EXPECT_EQ(FormForma()->FindComponent(QStringLiteral("X")), nullptr);
}

TEST_F(NewFieldTest, DataAndCalculatedFieldsAreMadeListedAndSized)
{
    // Format 3 with size 20 gives a TStringField of size 20.
    fillData(QStringLiteral("APELIDO"), 3, QStringLiteral("20"));
    // The lookup group filled before the kind was switched is ignored.
    box->ECamposUsadosProcura->SetText(QStringLiteral("CIDADE"));
    EXPECT_TRUE(pressOk());
    auto* apelido = qobject_cast<TStringField*>(FormForma()->FindComponent(QStringLiteral("ClientesAPELIDO")));
    ASSERT_NE(apelido, nullptr);
    EXPECT_EQ(apelido->Size(), 20);
    EXPECT_EQ(apelido->FieldKind(), Db::fkData);
    EXPECT_TRUE(listed().contains(QStringLiteral("APELIDO")));
    EXPECT_TRUE(componentEntries().contains(QStringLiteral("ClientesAPELIDO: TStringField")));

    box->FormShow(box);
    // Format 5 with the calculated kind gives a TFloatField.
    fillData(QStringLiteral("DOBRO"), 5, QStringLiteral("0"));
    kind(box->RCalculado);
    EXPECT_TRUE(pressOk());
    auto* dobro = qobject_cast<TFloatField*>(FormForma()->FindComponent(QStringLiteral("ClientesDOBRO")));
    ASSERT_NE(dobro, nullptr);
    EXPECT_EQ(dobro->FieldKind(), Db::fkCalculated);
    EXPECT_TRUE(componentEntries().contains(QStringLiteral("ClientesDOBRO: TFloatField")));

    // A size the class refuses: its error, then both creation messages; nothing stays.
    box->FormShow(box);
    messages.clear();
    // Format 0 with size 12 is a size the class refuses.
    fillData(QStringLiteral("RUIM"), 0, QStringLiteral("12"));
    EXPECT_FALSE(pressOk());
    // The first message is the class's own error; mid(1) skips it.
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages.mid(1), QStringList({"ERRO: Na Criação do Campo!", "ERRO: Na Cração do Campo!"}));
    EXPECT_EQ(FormForma()->FindComponent(QStringLiteral("ClientesRUIM")), nullptr);
    EXPECT_FALSE(listed().contains(QStringLiteral("RUIM")));
}

TEST_F(NewFieldTest, SizeTakesOnlyTheKeysOfANumber)
{
    fillData(QStringLiteral("SIGLA"), 3, QString());
    box->ETamanho->lineEdit()->setFocus();
    // keyClicks types 1, o and 2; only the digits are kept, giving 12.
    QTest::keyClicks(box->ETamanho->lineEdit(), QStringLiteral("1o2"));
    EXPECT_EQ(box->ETamanho->Text(), QStringLiteral("12"));
    EXPECT_TRUE(pressOk());
    auto* sigla = qobject_cast<TStringField*>(FormForma()->FindComponent(QStringLiteral("ClientesSIGLA")));
    ASSERT_NE(sigla, nullptr);
    EXPECT_EQ(sigla->Size(), 12);
}

TEST_F(NewFieldTest, ExistingFieldNameMakesNothingAndIsListedOnceUnderItsOwnName)
{
    const int count = FormForma()->ComponentCount();
    // NOME is already a field of Clientes, so OK closes without making anything, even with a
    // different component name.
    fillData(QStringLiteral("NOME"), 3, QStringLiteral("10"));
    box->ENomeComponente->SetText(QStringLiteral("OutroNome"));
    EXPECT_TRUE(pressOk());
    EXPECT_EQ(FormForma()->ComponentCount(), count);
    EXPECT_EQ(listed().count(QStringLiteral("NOME")), 1);
    EXPECT_FALSE(componentEntries().join(QLatin1Char('|')).contains(QStringLiteral("OutroNome")));
}

TEST_F(NewFieldTest, LookupFieldReadsItsValueFromTheOtherTableAndSurvivesTheReportFile)
{
    // The lookup table needs persistent fields to offer its keys.
    editFields(cidades);
    // Cidades gets its ID and NOME_CIDADE fields first.
    fieldsEditor->MAdicionarTodososCamposClick(nullptr);
    editFields(clientes);
    box->FormShow(box);
    fillData(QStringLiteral("NOMECIDADE"), 3, QStringLiteral("30"));
    kind(box->RAssociado);
    // CIDADE in Clientes is matched against ID in Cidades, and NOME_CIDADE (index 1) is the value
    // returned.
    box->ECamposUsadosProcura->SetText(QStringLiteral("CIDADE"));
    box->ETabelaConsulta->SetItemIndex(0);
    box->ETabelaConsultaExit(box->ETabelaConsulta);
    ASSERT_EQ(box->ECampoResultado->Items()->Text().split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              QStringList({"ID", "NOME_CIDADE"}));
    box->ECamposChavesAssociado->SetText(QStringLiteral("ID"));
    box->ECampoResultado->SetItemIndex(1);
    ASSERT_TRUE(pressOk()) << messages.join(QLatin1Char('|')).toStdString();

    // A report prints the lookup field through its data source, before and after a save and a
    // re-open of the report file.
    auto* report = new TRLReport(FormForma());
    report->SetName(QStringLiteral("RelCampos"));
    report->SetParent(FormForma());
    report->SetShowProgress(false);
    report->SetDataSource(source);
    auto* band = new TRLBand(FormForma());
    band->SetName(QStringLiteral("BandaCampos"));
    band->SetBandType(RL::btDetail);
    band->SetBounds(0, 10000, 100, 20);
    band->SetParent(report);
    band->SetHeight(20);
    auto* text = new TRLDBText(FormForma());
    text->SetName(QStringLiteral("TextoCampos"));
    text->SetParent(band);
    text->SetDataSource(source);
    text->SetDataField(QStringLiteral("NOMECIDADE"));
    text->SetBounds(0, 0, 200, 16);
    // Prepares the report into a page store and gathers the text of every page.
    const auto printed = [](TRLReport& r) {
        TRLGraphicStorage pages;
        ReportEngine(r).prepare(pages);
        QStringList all;
        for (int p = 0; p < pages.pageCount(); ++p)
            all << pageTexts(pages, p);
        return all;
    };
    // The lookup reads an open table.
    cidades->Open();
    // Ana's city 10 gives Recife and Rui's city 20 gives Natal.
    EXPECT_EQ(printed(*report), QStringList({"Recife", "Natal"}));
    clientes->Close();
    cidades->Close();

    QBuffer file;
    file.open(QIODevice::WriteOnly);
    // Written into memory and read back into the report form from the buffer's bytes. Components
    // are then looked up again by name instead of through the fixture's pointers.
    GravaRelatorio(*FormForma(), file, ReportWriter::SaveToFile);
    file.close();
    LeRelatorioOuRestaura(*FormForma(), file.data());
    auto* read = qobject_cast<TStringField*>(FormForma()->FindComponent(QStringLiteral("ClientesNOMECIDADE")));
    ASSERT_NE(read, nullptr);
    auto* readClientes = qobject_cast<TDataSet*>(FormForma()->FindComponent(QStringLiteral("Clientes")));
    EXPECT_EQ(read->DataSet(), readClientes);
    EXPECT_EQ(read->FieldKind(), Db::fkLookup);
    EXPECT_EQ(read->LookupDataSet(), FormForma()->FindComponent(QStringLiteral("Cidades")));
    EXPECT_EQ(read->LookupResultField(), QStringLiteral("NOME_CIDADE"));
    // The lookup field comes after the three data fields.
    EXPECT_EQ(fieldNames(readClientes), QStringList({"CODIGO", "NOME", "CIDADE", "NOMECIDADE"}));
    auto* readReport = qobject_cast<TRLReport*>(FormForma()->FindComponent(QStringLiteral("RelCampos")));
    ASSERT_NE(readReport, nullptr);
    // Cidades is opened again so the lookup can read it.
    qobject_cast<TDataSet*>(FormForma()->FindComponent(QStringLiteral("Cidades")))->Open();
    EXPECT_EQ(printed(*readReport), QStringList({"Recife", "Natal"}));
}

// --- The "Campos" tab of the property editor ----------------------------------------------------

TEST_F(FieldsEditorTest, CamposTabListsColumnsAndArmsThePalette)
{
    // TEXTO is a BLOB column; in the list its entry carries a leading asterisk.
    connection->ExecuteDirect(QStringLiteral("CREATE TABLE NOTAS (ID INTEGER, TEXTO BLOB)"));
    auto* notas = new TZQuery(FormForma());
    notas->SetName(QStringLiteral("Notas"));
    notas->SetConnection(connection);
    notas->SQL()->SetText(QStringLiteral("SELECT ID, TEXTO FROM NOTAS"));
    cidades->Open();
    propertyEditor = new TFormPropriedades(Application());
    propertyEditor->DoCreate();
    propertyEditor->FormShow(propertyEditor);
    propertyEditor->PageControl1->SetActivePage(propertyEditor->TabSheet3);

    const QStringList entries =
        propertyEditor->LCamposDisponiveis->Items()->Text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Entries are dataset.column, ordered by text, so the asterisk entry comes first.
    EXPECT_EQ(entries, QStringList({"*Notas.TEXTO", "Cidades.ID", "Cidades.NOME_CIDADE", "Clientes.CIDADE",
                                    "Clientes.CODIGO", "Clientes.NOME", "Notas.ID"}));
    // Each dataset is left as it was; the last one listed is the chosen component.
    EXPECT_FALSE(clientes->Active());
    EXPECT_TRUE(cidades->Active());
    EXPECT_EQ(propertyEditor->ComponenteSelecionado(), notas);

    auto* report = new TRLReport(FormForma());
    report->SetName(QStringLiteral("RelCampos"));
    report->SetParent(FormForma());
    // Picks the entry as the user would; any error goes through runGuarded into the recorded list.
    const auto click = [this](const QString& entry) {
        TListBox* list = propertyEditor->LCamposDisponiveis;
        list->SetItemIndex(list->Items()->IndexOf(entry));
        runGuarded([this] { propertyEditor->LCamposDisponiveisClick(nullptr); });
    };
    click(QStringLiteral("Clientes.NOME"));
    // Picking a column of Clientes arms the palette's data-text button with that field and
    // Clientes's data source. It also gives that source to the report, which had none.
    EXPECT_EQ(FormProjeto()->CampoPendente(), QStringLiteral("NOME"));
    EXPECT_EQ(FormProjeto()->FontePendente(), source);
    EXPECT_EQ(report->DataSource(), source);
    EXPECT_TRUE(FormProjeto()->Palette->button(QStringLiteral("BFortesReportTRLDBText"))->Down());

    // A column whose dataset has no data source: the message names it, nothing is armed.
    reportSession().takePendingField();
    click(QStringLiteral("*Notas.TEXTO"));
    // The box text joins the editor's two message parts around the dataset name.
    EXPECT_EQ(boxes.last(), QStringLiteral("!!!|") + propertyEditor->MsgConsultaTabela + QStringLiteral("Notas")
                                + propertyEditor->MsgSemDataSource + QStringLiteral("|beep"));
    EXPECT_TRUE(FormProjeto()->CampoPendente().isEmpty());
    auto* notasSource = new TDataSource(FormForma());
    notasSource->SetName(QStringLiteral("DsNotas"));
    notasSource->SetDataSet(notas);
    // Once Notas has a source, its BLOB column arms the memo button instead of the data-text
    // button.
    click(QStringLiteral("*Notas.TEXTO"));
    EXPECT_EQ(FormProjeto()->CampoPendente(), QStringLiteral("TEXTO"));
    EXPECT_TRUE(FormProjeto()->Palette->button(QStringLiteral("BFortesReportTRLDBMEMO"))->Down());
    // A report that has a data source keeps it.
    EXPECT_EQ(report->DataSource(), source);
}

} // namespace
