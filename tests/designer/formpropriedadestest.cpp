/*
 * Tests the property editor against a report form built in SetUp. The form holds two labels, a
 * client dataset with two columns and a component named like a field, a data source, a data-aware
 * text, and a speed button whose hint names Label1. The tests cover the editor's sorted component
 * list and its add, remove and lookup by name. They also cover choosing an entry for the
 * inspector, and edits that reach the component, the saved stream, the grab handles and the
 * modified flag. Renaming, window placement, the DataField picker and the designer's
 * field-and-function picker are tested too. Messages and exceptions land in messages through the
 * two swapped hooks, and modal pickers are answered by lambdas given to answerModal.
 */
#include "data/frmcampos.h"
#include "designer/designerhub.h"
#include "designer/editorseams.h"
#include "designer/formforma.h"
#include "designer/formpropriedades.h"
#include "document/reportfile.h"
#include "platform/base/abort.h"
#include "platform/base/language.h"
#include "platform/base/classregistry.h"
#include "platform/base/componentresource.h"
#include "platform/base/objecttext.h"
#include "platform/base/stringlist.h"
#include "platform/controls/application.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combobox.h"
#include "platform/controls/label.h"
#include "platform/controls/listbox.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/showexception.h"
#include "platform/db/clientdataset.h"
#include "platform/db/datasource.h"
#include "platform/db/fielddefs.h"
#include "platform/db/zconnection.h"
#include "platform/db/zquery.h"
#include "platform/report/rlband.h"
#include "platform/report/rldbtext.h"
#include "platform/report/rlreport.h"
#include "platform/surface/grabhandle.h"
#include "platform/surface/rtdesigner.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// A report form with labels, a dataset with a field and a designer icon, and the property editor.
class FormPropriedadesTest : public ::testing::Test
{
protected:
    // Registers the classes the tests create or stream. The hooks are swapped before the form is
    // built, so messages raised during setup are collected too.
    void SetUp() override
    {
        RegisterClasses({&TRLReport::staticMetaObject, &TRLBand::staticMetaObject, &TLabel::staticMetaObject,
                         &TRLDBText::staticMetaObject, &TDataSource::staticMetaObject,
                         &TClientDataSet::staticMetaObject});
        savedMessage = ShowMessageProc;
        savedException = ShowExceptionProc;
        ShowMessageProc = [this](const QString& m) { messages << m; };
        ShowExceptionProc = [this](const QString& m) { messages << m; };
        // setFormForma makes this the current report form, which the editor lists and edits;
        // TearDown deletes it through FormForma().
        setFormForma(TFormForma::Create(nullptr));
        form = FormForma();
        label1 = place<TLabel>("Label1");
        label10 = place<TLabel>("Label10");
        dataSet = new TClientDataSet(form);
        dataSet->SetName(QStringLiteral("Clientes"));
        dataSet->FieldDefs()->Add(QStringLiteral("CODIGO"), Db::ftInteger);
        dataSet->FieldDefs()->Add(QStringLiteral("NOME"), Db::ftString, 40);
        dataSet->CreateDataSet();
        // A plain component owned by the dataset and named as a field would be, so the one-level
        // dotted name Clientes.ClientesCODIGO can reach it.
        auto* field = new TComponent(dataSet);
        field->SetName(QStringLiteral("ClientesCODIGO"));
        source = new TDataSource(form);
        source->SetName(QStringLiteral("DataSource1"));
        source->SetDataSet(dataSet);
        dbText = place<TRLDBText>("RLDBText1");
        // Icone1, given a tag and a hint naming Label1, must be left out of the list and must
        // follow a rename of Label1.
        icon = new TSpeedButton(form);
        icon->SetName(QStringLiteral("Icone1"));
        icon->SetTag(65000);
        icon->SetHint(QStringLiteral("Label1"));
        // Created without an owner and set up by DoCreate, so TearDown has to delete it.
        editor = new TFormPropriedades(nullptr);
        editor->DoCreate();
    }

    void TearDown() override
    {
        // The editor goes first, before the form it inspects is deleted.
        delete editor;
        delete FormForma();
        ShowMessageProc = savedMessage;
        ShowExceptionProc = savedException;
    }

    // Owns and parents the component on the report form, so it is both listed and shown there.
    template <class T> T* place(const char* name)
    {
        auto* c = new T(form);
        c->SetName(QString::fromLatin1(name));
        c->SetParent(form);
        return c;
    }

    // Splits the editor's list into entries of the form "Name: Class", skipping empty lines.
    QStringList entries() const
    {
        return editor->EComponentes->Items()->Text().split(QStringLiteral("\n"), Qt::SkipEmptyParts);
    }

    TFormForma* form = nullptr;
    TLabel* label1 = nullptr;
    TLabel* label10 = nullptr;
    TClientDataSet* dataSet = nullptr;
    TDataSource* source = nullptr;
    TRLDBText* dbText = nullptr;
    TSpeedButton* icon = nullptr;
    TFormPropriedades* editor = nullptr;
    QStringList messages;
    std::function<void(const QString&)> savedMessage;
    std::function<void(const QString&)> savedException;
    // Answers the modal windows the tests show; put back after each test.
    TScopedUserServices modalAnswers;
};

// The rebuilt list holds the form and its components as "Name: Class", sorted without regard to
// case and without Icone1. Adding a name already present leaves the count unchanged, while
// "label1" is added as a separate entry. IndiceComponente matches whole names, so "Label" gives
// -1.
TEST_F(FormPropriedadesTest, ListHoldsTheFormAndItsComponentsSortedWithoutIconsOrDuplicates)
{
    editor->AtualizaComponentes();
    const QStringList list = entries();
    EXPECT_TRUE(list.contains(QStringLiteral("FormForma: TFormForma"))) << list.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("Label1: TLabel")));
    EXPECT_TRUE(list.contains(QStringLiteral("Clientes: TClientDataSet")));
    EXPECT_FALSE(list.contains(QStringLiteral("Icone1: TSpeedButton")));
    QStringList sorted = list;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(list, sorted);
    // With nothing selected on a design surface the rebuilt list chooses the report form itself.
    EXPECT_EQ(editor->chosenComponentName(), QStringLiteral("FormForma"));
    EXPECT_EQ(editor->ComponentInspector1->Instance(), form);

    // Names are compared exactly: "label1" is another name, "Label1" is there already.
    editor->AdicionaComponente(QStringLiteral("Label1"), QStringLiteral("TLabel"));
    editor->AdicionaComponente(QStringLiteral("label1"), QStringLiteral("TLabel"));
    EXPECT_EQ(entries().size(), list.size() + 1);
    EXPECT_GE(editor->IndiceComponente(QStringLiteral("label1")), 0);
    EXPECT_NE(editor->IndiceComponente(QStringLiteral("label1")), editor->IndiceComponente(QStringLiteral("Label1")));
    EXPECT_EQ(editor->IndiceComponente(QStringLiteral("Label")), -1);
}

// With or without the prefix flag, removing Label1 leaves Label10 in place. With the flag,
// removing Clientes also removes ClientesCODIGO, which was added with a field class.
TEST_F(FormPropriedadesTest, RemovingANameKeepsNumberedSiblingsAndThePrefixTakesFields)
{
    editor->AtualizaComponentes();
    editor->AdicionaComponente(QStringLiteral("ClientesCODIGO"), QStringLiteral("TIntegerField"));
    for (bool prefix : {false, true}) {
        editor->AdicionaComponente(QStringLiteral("Label1"), QStringLiteral("TLabel"));
        editor->RemoveComponente(QStringLiteral("Label1"), prefix);
        EXPECT_EQ(editor->IndiceComponente(QStringLiteral("Label1")), -1);
        EXPECT_GE(editor->IndiceComponente(QStringLiteral("Label10")), 0) << "prefix " << prefix;
    }
    editor->RemoveComponente(QStringLiteral("Clientes"), true);
    EXPECT_EQ(editor->IndiceComponente(QStringLiteral("Clientes")), -1);
    EXPECT_EQ(editor->IndiceComponente(QStringLiteral("ClientesCODIGO")), -1);
}

// With no entry chosen, ComponenteSelecionado gives the report form. An unknown name returns false
// and keeps the previous choice.
TEST_F(FormPropriedadesTest, ChoosingAnEntryShowsItsComponentInTheInspector)
{
    editor->AtualizaComponentes();
    editor->EComponentes->SetItemIndex(-1);
    EXPECT_EQ(editor->ComponenteSelecionado(), form);

    // Not chosen yet: chosen now, and the answer is false; chosen already: true unless forced.
    EXPECT_FALSE(editor->SelecionaComponente(QStringLiteral("Label10"), false));
    EXPECT_EQ(editor->ComponenteSelecionado(), label10);
    EXPECT_EQ(editor->ComponentInspector1->Instance(), label10);
    EXPECT_TRUE(editor->SelecionaComponente(QStringLiteral("Label10"), false));
    EXPECT_FALSE(editor->SelecionaComponente(QStringLiteral("Label10"), true));
    EXPECT_FALSE(editor->SelecionaComponente(QStringLiteral("Nothing"), false));
    EXPECT_EQ(editor->ComponenteSelecionado(), label10);

    // A dotted entry reaches one level of owned components; an unknown rest gives the outer one.
    editor->AdicionaComponente(QStringLiteral("Clientes.ClientesCODIGO"), QStringLiteral("TIntegerField"));
    editor->SelecionaComponente(QStringLiteral("Clientes.ClientesCODIGO"), false);
    EXPECT_EQ(editor->ComponenteSelecionado()->Name(), QStringLiteral("ClientesCODIGO"));
    editor->AdicionaComponente(QStringLiteral("Clientes.Outro"), QStringLiteral("TIntegerField"));
    editor->SelecionaComponente(QStringLiteral("Clientes.Outro"), false);
    EXPECT_EQ(editor->ComponenteSelecionado(), dataSet);
    // A listed name with no component behind it falls back to the report form.
    editor->AdicionaComponente(QStringLiteral("Sumiu"), QStringLiteral("TLabel"));
    editor->SelecionaComponente(QStringLiteral("Sumiu"), false);
    EXPECT_EQ(editor->ComponenteSelecionado(), form);
}

// The inspector sets values by property path, including a set element such as Font.Style.fsBold.
// The report is then saved to a binary stream and converted to text, which shows the bold style
// was written.
TEST_F(FormPropriedadesTest, AnEditReachesTheComponentAndTheReportStream)
{
    editor->AtualizaComponentes();
    editor->SelecionaComponente(QStringLiteral("Label1"), false);
    TComponentInspector* inspector = editor->ComponentInspector1;
    EXPECT_TRUE(inspector->SetValue(QStringLiteral("Caption"), QStringLiteral("Razão Social")));
    EXPECT_TRUE(inspector->SetValue(QStringLiteral("Font.Style.fsBold"), QStringLiteral("True")));
    // A refused value is shown and leaves the property as it was.
    EXPECT_FALSE(inspector->SetValue(QStringLiteral("Left"), QStringLiteral("abc")));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("Left")));
    EXPECT_EQ(label1->Caption(), QStringLiteral("Razão Social"));

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    GravaRelatorio(*form, buffer, ReportWriter::SaveToFile);
    QBuffer in;
    in.setData(buffer.data());
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ObjectResourceToText(in, out);
    const QString text = QString::fromUtf8(out.data());
    EXPECT_TRUE(text.contains(QStringLiteral("Font.Style = [fsBold]"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Raz"))) << text.toStdString();
}

TEST_F(FormPropriedadesTest, AnEditMarksTheReportModifiedAndMovesTheGrabHandles)
{
    // A local surface is installed on the hub so the inspector's edit can move its grab handles.
    // It is taken off the hub at the end, before it goes out of scope.
    TRTDesigner designer(nullptr);
    designer.SetBaseControl(form);
    designer.SetEditMode(true);
    designerHub()->setSurface(&designer);
    form->Show();
    label1->SetBounds(8, 8, 100, 20);
    designer.AddToSelection(label1);
    ASSERT_TRUE(designer.grabHandlesExist());
    // Widening Label1 from 100 to 160 must move this handle right by 60.
    const int rightBefore = designer.grabHandle(3)->x();

    editor->AtualizaComponentes();
    editor->SelecionaComponente(QStringLiteral("Label1"), false);
    form->edits().markSaved();
    EXPECT_TRUE(editor->ComponentInspector1->SetValue(QStringLiteral("Width"), QStringLiteral("160")));
    EXPECT_EQ(designer.grabHandle(3)->x(), rightBefore + 60);
    EXPECT_TRUE(form->Modificado()) << "closing the report must ask to save the edit";
    designerHub()->setSurface(nullptr);
}

// Choosing the Name row records the property and its value in the editor. A name that is already
// taken is refused and the icon's hint keeps Label1. A new name renames the label and rewrites the
// hint, returns the page control to TabSheet2, and hides the editor. After that the list holds
// Titulo instead of Label1.
TEST_F(FormPropriedadesTest, RenameInTheInspectorMovesTheIconHintAndClosesTheWindow)
{
    editor->Show();
    editor->SelecionaComponente(QStringLiteral("Label1"), false);
    TComponentInspector* inspector = editor->ComponentInspector1;
    inspector->SelectRow(QStringLiteral("Name"));
    EXPECT_EQ(editor->PropriedadeSelecionada, QStringLiteral("Name"));
    EXPECT_EQ(editor->ValorSelecionado, QStringLiteral("Label1"));

    // A name already taken is refused and changes nothing.
    EXPECT_FALSE(inspector->SetValue(QStringLiteral("Name"), QStringLiteral("Label10")));
    EXPECT_EQ(icon->Hint(), QStringLiteral("Label1"));
    EXPECT_TRUE(editor->Visible());

    EXPECT_TRUE(inspector->SetValue(QStringLiteral("Name"), QStringLiteral("Titulo")));
    EXPECT_EQ(label1->Name(), QStringLiteral("Titulo"));
    EXPECT_EQ(icon->Hint(), QStringLiteral("Titulo"));
    EXPECT_EQ(editor->PageControl1->ActivePage(), editor->TabSheet2);
    EXPECT_FALSE(editor->Visible());
    editor->Show();
    EXPECT_GE(editor->IndiceComponente(QStringLiteral("Titulo")), 0);
    EXPECT_EQ(editor->IndiceComponente(QStringLiteral("Label1")), -1);
}

// Shown again, in this run or the next, the window is where the user left it, not centred.
TEST_F(FormPropriedadesTest, TheWindowComesBackWhereTheUserLeftIt)
{
    editor->showEditor();
    editor->SetBounds(40, 60, 320, 400); // as the window system reports a move and a resize
    editor->closeEditor();
    // A second instance gets the bounds the first one stored on closing, so the placement is kept
    // outside any one editor.
    TFormPropriedades next(nullptr);
    next.showEditor();
    EXPECT_EQ(next.BoundsRect(), QRect(40, 60, 320, 400));
    next.closeEditor();
}

// DataField rows get a dialog button. With no data source, the editor shows "Informe o DataSource"
// and aborts with EAbort before any picker appears. With a data source, the picker lists the
// dataset's columns in order, and a double click on the first writes CODIGO. Closing without a
// choice returns false.
TEST_F(FormPropriedadesTest, FieldNameRowsOpenTheFieldPicker)
{
    editor->AtualizaComponentes();
    editor->SelecionaComponente(QStringLiteral("RLDBText1"), false);
    TComponentInspector* inspector = editor->ComponentInspector1;
    TProperty* row = inspector->Property(QStringLiteral("DataField"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(inspector->ButtonType(*row), btDialog);

    // Without a data source: a message, and no picker.
    bool pickerShown = false;
    // This answer must never run: the missing data source stops the edit first.
    answerModal<TFrmCampo>([&](TFrmCampo&) { pickerShown = true; });
    EXPECT_THROW(inspector->EditExternally(QStringLiteral("DataField")), EAbort);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Informe o DataSource")});
    EXPECT_FALSE(pickerShown);

    // The picker lists the dataset's columns; a double click chooses one.
    dbText->SetDataSource(source);
    dbText->SetDataField(QStringLiteral("NOME"));
    QStringList listed;
    answerModal<TFrmCampo>([&](TFrmCampo& picker) {
        picker.FormShow(&picker);
        listed = picker.LCampos->Items()->Text().split(QStringLiteral("\n"), Qt::SkipEmptyParts);
        picker.LCampos->SetItemIndex(0);
        picker.LCamposDblClick(picker.LCampos);
    });
    EXPECT_TRUE(inspector->EditExternally(QStringLiteral("DataField")));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("CODIGO"), QStringLiteral("NOME")}));
    EXPECT_EQ(dbText->DataField(), QStringLiteral("CODIGO"));
    EXPECT_TRUE(Application()->findChildren<TFrmCampo*>().isEmpty()); // the picker was freed

    // Closed without a choice: the field name stays.
    answerModal<TFrmCampo>([](TFrmCampo& picker) { picker.FormShow(&picker); });
    EXPECT_FALSE(inspector->EditExternally(QStringLiteral("DataField")));
    EXPECT_EQ(dbText->DataField(), QStringLiteral("CODIGO"));
}

// MostraControle fills ListBox1 with the component's events rather than its other properties, and
// selects the component. For a query using VConnection, the inspector hides the Connection row but
// still offers SQL.
TEST_F(FormPropriedadesTest, TheSharedConnectionIsNotShownAndEventsAreListed)
{
    editor->AtualizaComponentes();
    editor->MostraControle(label1);
    const QStringList events = editor->ListBox1->Items()->Text().split(QStringLiteral("\n"), Qt::SkipEmptyParts);
    EXPECT_TRUE(events.contains(QStringLiteral("OnClick")));
    EXPECT_FALSE(events.contains(QStringLiteral("Caption")));
    EXPECT_EQ(editor->ComponenteSelecionado(), label1);

    auto* connection = new TZConnection(form);
    connection->SetName(QStringLiteral("VConnection"));
    auto* query = new TZQuery(form);
    query->SetName(QStringLiteral("Query1"));
    query->SetConnection(connection);
    editor->AdicionaComponente(QStringLiteral("Query1"), QStringLiteral("TZQuery"));
    editor->SelecionaComponente(QStringLiteral("Query1"), false);
    EXPECT_EQ(editor->ComponentInspector1->Property(QStringLiteral("Connection")), nullptr);
    EXPECT_NE(editor->ComponentInspector1->Property(QStringLiteral("SQL")), nullptr);
}

// installFieldPicker puts this window's picker into DesignerEditors, and the request's first value
// becomes the picker's caption. With the third value true, a double click before any function is
// chosen aborts with a message. With riSum chosen, it returns the second column and that function.
// Closing without a choice returns false. The editors and the language are restored at the end.
TEST_F(FormPropriedadesTest, TheDesignersFieldPickerAsksForTheFunctionFirstWhenShowingIt)
{
    const DesignerEditors saved = DesignerEditors::current();
    const int savedLanguage = interfaceLanguage();
    setInterfaceLanguage(1046);
    installFieldPicker();
    QString caption;
    answerModal<TFrmCampo>([&](TFrmCampo& picker) {
        caption = picker.Caption();
        picker.FormShow(&picker);
        // Index 1 is NOME, the dataset's second column.
        picker.LCampos->SetItemIndex(1);
        EXPECT_THROW(picker.LCamposDblClick(picker.LCampos), EAbort);
        picker.CmbFuncao->SetText(QStringLiteral("riSum"));
        picker.LCamposDblClick(picker.LCampos);
    });
    QString field;
    QString function;
    EXPECT_TRUE(
        DesignerEditors::current().fieldPicker({QStringLiteral("Field Function"), dataSet, true}, field, function));
    EXPECT_EQ(field, QStringLiteral("NOME"));
    EXPECT_EQ(function, QStringLiteral("riSum"));
    EXPECT_EQ(caption, QStringLiteral("Field Function"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Escolha uma Função antes")});

    answerModal<TFrmCampo>([](TFrmCampo&) {});
    EXPECT_FALSE(DesignerEditors::current().fieldPicker({QStringLiteral("Grupo"), dataSet, false}, field, function));
    DesignerEditors::current() = saved;
    setInterfaceLanguage(savedLanguage);
}

}
