/*
 * Lets the user set up a search dialog's search fields from the columns an SQL query returns.
 * ShowSearchFieldSettings builds the form on the stack. FormShow runs the query and fills an
 * in-memory table with one row per result column. The grid, navigator and three data-aware editors
 * then edit that table. OK copies each row into the dialog's field list in table order, while
 * Cancel or Escape closes without writing anything. FormShow must run before ShowModal, because
 * the table's columns are defined nowhere else.
 */
#include "designer/formidioma1.h"

#include "components/xursearchdialogzeos.h"
#include "data/formdados.h"
#include "platform/controls/application.h"
#include "platform/controls/showexception.h"
#include "platform/db/clientdataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/fielddefs.h"
#include "platform/db/fields.h"
#include "platform/db/zconnection.h"
#include "platform/db/zreadonlyquery.h"
#include "platform/dbcontrols/dbedit.h"
#include "platform/dbcontrols/dbgrid.h"
#include "platform/dbcontrols/dblists.h"
#include "platform/dbcontrols/dbnavigator.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormIdioma1::TFormIdioma1(TComponent* owner, TXurSearchDialogZeos* target, const QString& sql,
                           TZConnection* connection)
    : TForm(owner), m_target(target), m_sql(sql)
{
    SetName(QStringLiteral("FormIdioma1"));
    SetCaption(QStringLiteral("Configuração Dos Campos"));
    SetBorderIcons(TBorderIcons(biSystemMenu));
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 520, 420);
    // Every control edits this in-memory table; it has no columns until FormShow defines them.
    ClientDataSet1 = new TClientDataSet(this);
    ClientDataSet1->SetName(QStringLiteral("ClientDataSet1"));
    DataSource1 = new TDataSource(this);
    DataSource1->SetName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(ClientDataSet1);
    // Opened in FormShow only to read the names of the result's columns; no row values are read
    // from it.
    IBOQuery1 = new TZReadOnlyQuery(this);
    IBOQuery1->SetName(QStringLiteral("IBOQuery1"));
    IBOQuery1->SetConnection(connection);

    QWidget* w = widget();
    auto* main = new QVBoxLayout(w);
    DBGrid1 = new TDBGrid(this);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetParent(this);
    DBGrid1->SetDataSource(DataSource1);
    main->addWidget(DBGrid1->widget(), 1);
    DBNavigator1 = new TDBNavigator(this);
    DBNavigator1->SetName(QStringLiteral("DBNavigator1"));
    DBNavigator1->SetParent(this);
    DBNavigator1->setProperty("DataSource", QVariant::fromValue(DataSource1));
    // The navigator lays its buttons out itself: the layout gets its designed size.
    DBNavigator1->widget()->setFixedSize(DBNavigator1->Width(), DBNavigator1->Height());
    main->addWidget(DBNavigator1->widget());
    auto* editors = new QGridLayout;
    // Binds a data-aware control to one column of ClientDataSet1 and places it beside its label in
    // the given grid row.
    const auto editor = [&](TWinControl* control, const char* name, const QString& label, const QString& field,
                            int row) {
        control->SetName(QString::fromLatin1(name));
        control->SetParent(this);
        control->setProperty("DataSource", QVariant::fromValue(DataSource1));
        control->setProperty("DataField", field);
        editors->addWidget(new QLabel(label, w), row, 0);
        editors->addWidget(control->widget(), row, 1);
    };
    DBEdit1 = new TDBEdit(this);
    editor(DBEdit1, "DBEdit1", QStringLiteral("Nome a Mostrar"), QStringLiteral("NOMENAPROCURA"), 0);
    DBEdit2 = new TDBEdit(this);
    editor(DBEdit2, "DBEdit2", QStringLiteral("Tamanho a Mostar"), QStringLiteral("TAMANHO"), 1);
    DBComboBox1 = new TDBComboBox(this);
    editor(DBComboBox1, "DBComboBox1", QStringLiteral("Tipo Campo"), QStringLiteral("TIPOCAMPO"), 2);
    // These three texts are the only ones btnOKClick turns into a field type.
    DBComboBox1->Items()->SetText(QStringLiteral("ftString\nftInteger\nftDate"));
    main->addLayout(editors);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), w);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setToolTip(QStringLiteral("Grava e \nFeche esta Janela"));
    BitBtn1 = new QPushButton(QStringLiteral("Cancelar"), w);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setToolTip(QStringLiteral("Cancela e\nFeche esta Janela"));
    buttons->addWidget(btnOK);
    buttons->addWidget(BitBtn1);
    main->addLayout(buttons);
    // The Escape key reaches the same guarded cancel handler by clicking BitBtn1.
    connect(btnOK, &QPushButton::clicked, this, [this] { runGuarded([this] { btnOKClick(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { runGuarded([this] { BitBtn1Click(); }); });
}

void TFormIdioma1::FormShow()
{
    // The table is closed and its columns redefined on every call, so rows from an earlier showing
    // are dropped.
    ClientDataSet1->Close();
    ClientDataSet1->FieldDefs()->Clear();
    ClientDataSet1->FieldDefs()->Add(QStringLiteral("nome_campo"), Db::ftString, 50);
    ClientDataSet1->FieldDefs()->Add(QStringLiteral("NOMENAPROCURA"), Db::ftString, 50);
    ClientDataSet1->FieldDefs()->Add(QStringLiteral("TAMANHO"), Db::ftInteger);
    ClientDataSet1->FieldDefs()->Add(QStringLiteral("TIPOCAMPO"), Db::ftString, 30);
    ClientDataSet1->CreateDataSet();
    // Only this column gets a display label; the others show their field names.
    ClientDataSet1->FieldByName(QStringLiteral("nome_campo"))->SetDisplayLabel(QStringLiteral("Nome Campo"));
    IBOQuery1->Close();
    IBOQuery1->SQL()->SetText(m_sql);
    IBOQuery1->Open();
    TFields* fields = IBOQuery1->Fields();
    // Each result column becomes one row: its name as both field name and shown name, width 20 and
    // type ftString. For example, a query returning CODIGO and NOME gives two such rows.
    for (int i = 0; i < fields->Count(); ++i) {
        const QString name = fields->Fields(i)->FieldName();
        ClientDataSet1->Append();
        ClientDataSet1->FieldByName(QStringLiteral("nome_campo"))->SetAsString(name);
        ClientDataSet1->FieldByName(QStringLiteral("NOMENAPROCURA"))->SetAsString(name);
        ClientDataSet1->FieldByName(QStringLiteral("TAMANHO"))->SetAsInteger(20);
        ClientDataSet1->FieldByName(QStringLiteral("TIPOCAMPO"))->SetAsString(QStringLiteral("ftString"));
        ClientDataSet1->Post();
    }
    IBOQuery1->Close();
    // Leaves the grid and editors on the first row.
    ClientDataSet1->First();
}

void TFormIdioma1::btnOKClick()
{
    // Posts a row still being edited in the grid or editors, so that its values are read below.
    ClientDataSet1->CheckBrowseMode();
    if (m_target) {
        TXurSearchDialogFieldList* list = m_target->SearchDialogFieldList();
        ClientDataSet1->First();
        // An empty table leaves the dialog's existing list unchanged; otherwise the list is
        // replaced entirely.
        if (!ClientDataSet1->IsEmpty())
            list->Clear();
        // The index advances with each row, so row 0 is inserted at position 0, row 1 at position
        // 1, and so on.
        for (int index = 0; !ClientDataSet1->Eof(); ++index, ClientDataSet1->Next()) {
            list->BeginUpdate();
            auto* f = static_cast<TXurSearchDialogField*>(list->Insert(index));
            const QString name = ClientDataSet1->FieldByName(QStringLiteral("nome_campo"))->AsString();
            f->setFieldName(name);
            // The column name serves as both the field name and the where syntax.
            f->setWhereSyntax(name);
            f->setDisplayLabel(ClientDataSet1->FieldByName(QStringLiteral("NOMENAPROCURA"))->AsString());
            f->setDisplayWidth(ClientDataSet1->FieldByName(QStringLiteral("TAMANHO"))->AsInteger());
            f->setSearch(true);
            const QString type = ClientDataSet1->FieldByName(QStringLiteral("TIPOCAMPO"))->AsString();
            // Any other text typed into the combo box leaves the field type as Insert made it.
            if (type == QLatin1String("ftString"))
                f->setFieldType(Db::ftString);
            else if (type == QLatin1String("ftInteger"))
                f->setFieldType(Db::ftInteger);
            else if (type == QLatin1String("ftDate"))
                f->setFieldType(Db::ftDate);
            list->EndUpdate();
        }
    }
    // Closes with mrOk even when there is no target, in which case nothing was written.
    SetModalResult(ModalResults::mrOk);
}

void TFormIdioma1::BitBtn1Click()
{
    SetModalResult(ModalResults::mrCancel);
}

bool TFormIdioma1::widgetEvent(QEvent* event)
{
    // Only Escape without modifiers cancels; a modified Escape goes to the default handling.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        BitBtn1->click();
        return true;
    }
    return TForm::widgetEvent(event);
}

void ShowSearchFieldSettings(TComponent* searchDialog, const QString& sql)
{
    // A component that is not a TXurSearchDialogZeos gives a null target: the form still opens,
    // but OK writes nothing.
    auto* target = qobject_cast<TXurSearchDialogZeos*>(searchDialog);
    // The query uses the data module's connection, or none when FormDados() returns null.
    TFormIdioma1 form(Application()->MainForm(), target, sql, FormDados() ? FormDados()->VConnection() : nullptr);
    // A query that cannot open raises here, before the form appears.
    form.FormShow();
    form.ShowModal();
}
