/*
 * Manages the persistent fields of a report's datasets. It turns field definitions into field
 * components owned by the report form, through table-driven class choice. The fields editor window
 * lists a dataset's fields, and its popup commands add chosen fields, add all of them, open the
 * new-field dialog, or remove the selected ones. Every creation and removal goes through the hub
 * as an edit, so it is recorded and the component list follows. The dataset is closed around
 * changes and reopened after them. installFieldsEditor plugs the window in as the designer's
 * fields editor.
 */
#include "designer/formcampos.h"

#include "designer/boxcamponovo.h"
#include "designer/designerhub.h"
#include "designer/editorseams.h"
#include "designer/formforma.h"
#include "designer/reportsession.h"
#include "designer/waitcursor.h"
#include "platform/base/stringlist.h"
#include "platform/controls/application.h"
#include "platform/controls/buttons.h"
#include "platform/controls/listbox.h"
#include "platform/controls/menus.h"
#include "platform/controls/panel.h"
#include "platform/controls/showexception.h"
#include "platform/controls/userservices.h"
#include "platform/db/blobfield.h"
#include "platform/db/booleanfield.h"
#include "platform/db/bytesfield.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/datetimefield.h"
#include "platform/db/fielddefs.h"
#include "platform/db/fields.h"
#include "platform/db/numericfield.h"
#include "platform/db/stringfield.h"
#include "platform/dbcontrols/dbnavigator.h"
#include "platform/translations/languagecontroller.h"

#include <QEvent>
#include <QListWidget>
#include <QMouseEvent>

#include <memory>

// --- Persistent fields made from field definitions -------------------------------------------------

const PersistentFieldClass* persistentFieldClass(Db::TFieldType type)
{
    using namespace Db;
    // Each type maps to its field class, its class text for the component list, and whether the
    // definition's size is copied. Three types (ftFmtMemo, ftOraBlob, ftOraClob) share TBlobField;
    // their blob type is set once the field is made.
    static const struct Row {
        TFieldType type;
        PersistentFieldClass cls;
    } rows[] = {
        {ftString, {&TStringField::staticMetaObject, "TStringField", true}},
        {ftSmallint, {&TSmallintField::staticMetaObject, "TSmallIntField", false}},
        {ftInteger, {&TIntegerField::staticMetaObject, "TIntegerField", false}},
        {ftWord, {&TWordField::staticMetaObject, "TWordField", true}},
        {ftBoolean, {&TBooleanField::staticMetaObject, "TBooleanField", true}},
        {ftFloat, {&TFloatField::staticMetaObject, "TFloatField", false}},
        {ftCurrency, {&TCurrencyField::staticMetaObject, "TCurrencyField", true}},
        {ftBCD, {&TBCDField::staticMetaObject, "TBCDField", true}},
        {ftDate, {&TDateField::staticMetaObject, "TDateField", true}},
        {ftTime, {&TTimeField::staticMetaObject, "TTimeField", true}},
        {ftDateTime, {&TDateTimeField::staticMetaObject, "TDateTimeField", true}},
        {ftBytes, {&TBytesField::staticMetaObject, "TBytesField", true}},
        {ftVarBytes, {&TVarBytesField::staticMetaObject, "TVarBytesField", true}},
        {ftAutoInc, {&TAutoIncField::staticMetaObject, "TAutoIncField", true}},
        {ftBlob, {&TBlobField::staticMetaObject, "TBlobField", true}},
        {ftMemo, {&TMemoField::staticMetaObject, "TMemoField", true}},
        {ftGraphic, {&TGraphicField::staticMetaObject, "TGraphicField", true}},
        {ftFmtMemo, {&TBlobField::staticMetaObject, "TBlobField", true}},
        {ftWideString, {&TWideStringField::staticMetaObject, "TWideStringField", true}},
        {ftLargeint, {&TLargeintField::staticMetaObject, "TLargeIntField", true}},
        {ftArray, {&TArrayField::staticMetaObject, "TArrayField", true}},
        {ftOraBlob, {&TBlobField::staticMetaObject, "TBlobField", true}},
        {ftOraClob, {&TBlobField::staticMetaObject, "TBlobField", true}},
    };
    for (const Row& row : rows) {
        if (row.type == type)
            return &row.cls;
    }
    // Any type not listed has no persistent field class, so no field is made from it.
    return nullptr;
}

TField* criaCampoDeDefinicao(TDataSet* dataSet, int index, TComponent* owner, QString* classText)
{
    TFieldDefs* defs = dataSet ? dataSet->FieldDefs() : nullptr;
    // A null dataset or an index outside the definitions gives null, with nothing made.
    if (!defs || index < 0 || index >= defs->Count())
        return nullptr;
    const TFieldDef* def = defs->Items(index);
    const PersistentFieldClass* cls = persistentFieldClass(def->DataType());
    if (!cls)
        return nullptr;
    // Held in a unique_ptr until every setting is done, then released to the caller. The `owner`,
    // which is the report form when CriaCampo calls, owns it from then on.
    std::unique_ptr<TField> field(qobject_cast<TField*>(cls->fieldClass->newInstance(Q_ARG(TComponent*, owner))));
    // The component name joins the dataset and field names. For example, dataset Clientes and
    // field CODIGO give ClientesCODIGO.
    field->SetName(dataSet->Name() + def->Name());
    field->SetFieldName(def->Name());
    field->SetDataSet(dataSet);
    if (cls->copiesSize)
        field->SetSize(def->Size());
    // Only the blob types that share TBlobField get their own blob type, so a field made from
    // ftOraClob still reads as ftOraClob.
    if (auto* blob = qobject_cast<TBlobField*>(field.get());
        blob
        && (def->DataType() == Db::ftFmtMemo || def->DataType() == Db::ftOraBlob || def->DataType() == Db::ftOraClob))
        blob->SetBlobType(def->DataType());
    // The class text is optional; the caller passes it when it lists the field in the component
    // list.
    if (classText)
        *classText = QString::fromLatin1(cls->classText);
    return field.release();
}

// Tests with inherits, so a subclass of any listed field class counts too. Null gives false.
bool isListedFieldClass(const QObject* component)
{
    static const QMetaObject* const classes[] = {
        &TIntegerField::staticMetaObject,  &TSmallintField::staticMetaObject,   &TFloatField::staticMetaObject,
        &TWordField::staticMetaObject,     &TBooleanField::staticMetaObject,    &TCurrencyField::staticMetaObject,
        &TBCDField::staticMetaObject,      &TDateField::staticMetaObject,       &TTimeField::staticMetaObject,
        &TDateTimeField::staticMetaObject, &TBytesField::staticMetaObject,      &TVarBytesField::staticMetaObject,
        &TAutoIncField::staticMetaObject,  &TBlobField::staticMetaObject,       &TMemoField::staticMetaObject,
        &TGraphicField::staticMetaObject,  &TWideStringField::staticMetaObject, &TLargeintField::staticMetaObject,
        &TArrayField::staticMetaObject,    &TStringField::staticMetaObject,
    };
    for (const QMetaObject* cls : classes) {
        if (component && component->metaObject()->inherits(cls))
            return true;
    }
    return false;
}

// --- The available-fields chooser ---------------------------------------------------------------

TBoxCamposAdiciona::TBoxCamposAdiciona(TComponent* AOwner) : TForm(AOwner)
{
    // The chooser whose list TFormCampos fills and reads, shown modally by "Adicionar Campos...".
    SetName(QStringLiteral("BoxCamposAdiciona"));
    SetCaption(QStringLiteral("Campos Disponiveis"));
    SetPosition(poScreenCenter);
    SetBorderIcons(TBorderIcons(biSystemMenu | biMaximize));
    SetBounds(0, 0, 240, 320);

    auto* bottom = new TPanel(this);
    bottom->SetName(QStringLiteral("PBotoes"));
    bottom->SetParent(this);
    bottom->SetAlign(alBottom);
    bottom->SetHeight(34);
    bottom->SetCaption(QString());
    auto button = [this, bottom](const char* name, const char* caption, int left, int result) {
        auto* b = new TButton(this);
        b->SetName(QString::fromLatin1(name));
        b->SetParent(bottom);
        b->SetCaption(QString::fromLatin1(caption));
        b->SetBounds(left, 5, 90, 24);
        b->SetModalResult(result);
        return b;
    };
    // The modal results end ShowModal: Ok leads the caller to read selectedLines, and Cancel
    // leaves the list unread.
    BOk = button("BOk", "&Ok", 20, ModalResults::mrOk);
    BCancela = button("BCancela", "&Cancela", 124, ModalResults::mrCancel);

    LCamposDisponiveis = new TListBox(this);
    LCamposDisponiveis->SetName(QStringLiteral("LCamposDisponiveis"));
    LCamposDisponiveis->SetParent(this);
    LCamposDisponiveis->SetAlign(alClient);
    // Several fields can be chosen at once; selectedLines returns them in list order.
    LCamposDisponiveis->SetMultiSelect(true);
    LCamposDisponiveis->Items()->Add(QStringLiteral("erro"));

    SetOnShow(TMethod{this, QStringLiteral("FormShow")});
    SetVisible(false);
    auto* translation = new TLanguageController(this, QStringLiteral("BoxCamposAdiciona"));
    translation->SetName(QStringLiteral("DKLanguageController1"));
}

QStringList TBoxCamposAdiciona::selectedLines() const
{
    QStringList lines;
    // Walks the lines in list order and keeps the selected ones; the result is empty when none is
    // selected.
    for (int i = 0; i < LCamposDisponiveis->Count(); ++i) {
        if (LCamposDisponiveis->Selected(i))
            lines << LCamposDisponiveis->Items()->Strings(i);
    }
    return lines;
}

void TBoxCamposAdiciona::FormShow(QObject*)
{
    // Focus goes to the list only when it can take it, so keys move through the fields at once.
    if (LCamposDisponiveis->CanFocus())
        LCamposDisponiveis->SetFocus();
}

// --- The fields editor ----------------------------------------------------------------------------

namespace {
// Closes a dataset for the life of a scope and opens it again at its end when it was open (its
// field definitions read again first when asked), also when an error passes through; an error of
// the reopening is shown.
class ClosedWhileInScope
{
public:
    // Remembers whether the dataset was active, and closes it only then. A closed dataset is left
    // closed at the end of the scope.
    ClosedWhileInScope(TDataSet* dataSet, bool refreshDefs)
        : m_dataSet(dataSet), m_wasActive(dataSet->Active()), m_refreshDefs(refreshDefs)
    {
        if (m_wasActive)
            dataSet->Close();
    }
    ~ClosedWhileInScope()
    {
        // A dataset freed within the scope makes the QPointer null, so nothing is reopened.
        if (!m_wasActive || !m_dataSet)
            return;
        // The definitions are read again before opening, so newly listed definitions are seen.
        runGuarded([this] {
            if (m_refreshDefs)
                m_dataSet->updateFieldDefs();
            m_dataSet->Open();
        });
    }
    ClosedWhileInScope(const ClosedWhileInScope&) = delete;
    ClosedWhileInScope& operator=(const ClosedWhileInScope&) = delete;

private:
    QPointer<TDataSet> m_dataSet;
    bool m_wasActive;
    bool m_refreshDefs;
};

// The attached property editor, else the hub's own list, so these calls work without an editor
// window.
PropertyEditorPort* componentList()
{
    return designerHub()->componentList();
}
}

TFormCampos::TFormCampos(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("FormCampos"));
    SetCaption(QStringLiteral("FormCampos"));
    SetBorderStyle(bsSizeToolWin);
    SetFormStyle(fsStayOnTop);
    SetBounds(40, 80, 200, 300);

    dsObjetoCampos = new TDataSource(this);
    dsObjetoCampos->SetName(QStringLiteral("dsObjetoCampos"));

    NTabela = new TDBNavigator(this);
    NTabela->SetName(QStringLiteral("NTabela"));
    NTabela->SetParent(this);
    NTabela->SetAlign(alTop);
    NTabela->SetHeight(25);
    // Only moving through records is offered; the navigator has no buttons to edit or delete.
    NTabela->SetVisibleButtons(TDBNavigator::TNavButtonSet(TDBNavigator::nbFirstButton | TDBNavigator::nbPriorButton
                                                           | TDBNavigator::nbNextButton | TDBNavigator::nbLastButton));
    NTabela->SetDataSource(dsObjetoCampos);

    LCampos = new TListBox(this);
    LCampos->SetName(QStringLiteral("LCampos"));
    LCampos->SetParent(this);
    LCampos->SetAlign(alClient);
    LCampos->SetMultiSelect(true);
    LCampos->SetOnClick(TMethod{this, QStringLiteral("LCamposClick")});
    // The filter on the viewport catches right clicks on the list; eventFilter opens the popup.
    LCampos->listWidget()->viewport()->installEventFilter(this);

    MenuSuspenso = new TPopupMenu(this);
    MenuSuspenso->SetName(QStringLiteral("MenuSuspenso"));
    auto item = [this](const char* name, const char* caption, const char* handler) {
        auto* i = new TMenuItem(this);
        i->SetName(QString::fromLatin1(name));
        i->SetCaption(QString::fromLatin1(caption));
        if (handler)
            i->SetOnClick(TMethod{this, QString::fromLatin1(handler)});
        MenuSuspenso->Items()->Add(i);
        return i;
    };
    MAdicionarCampos = item("MAdicionarCampos", "Adicionar Campos...", "MAdicionarCamposClick");
    MNovoCampo = item("MNovoCampo", "Novo Campo...", "MNovoCampoClick");
    MAdicionarTodososCampos =
        item("MAdicionarTodososCampos", "Adicionar Todos os Campos", "MAdicionarTodososCamposClick");
    // "-" makes a separator; it has no handler.
    N1 = item("N1", "-", nullptr);
    MRemover = item("MRemover", "Remover", "MRemoverClick");

    SetOnShow(TMethod{this, QStringLiteral("FormShow")});
    SetVisible(false);
    auto* translation = new TLanguageController(this, QStringLiteral("FormCampos"));
    translation->SetName(QStringLiteral("DKLanguageController1"));
}

TFormCampos::~TFormCampos() = default;

bool TFormCampos::eventFilter(QObject* watched, QEvent* event)
{
    // A right click on the list opens the popup a little below the click, as it always did.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        // For example, a frame at (100, 200) and a click at (10, 15) open the popup at (110, 255).
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QPoint corner = frameWidget() ? frameWidget()->pos() : QPoint(Left(), Top());
        userServices().popupMenu(MenuSuspenso, QPoint(corner.x() + at.x(), corner.y() + at.y() + 40));
        // The press is consumed, so a right click never changes the list's selection.
        return true;
    }
    return TForm::eventFilter(watched, event);
}

void TFormCampos::editFields(TDataSet* dataSet)
{
    // A dataset that goes (its report closed) takes its lines and the window with it.
    if (DataSetCampos)
        disconnect(DataSetCampos, &QObject::destroyed, this, nullptr);
    if (dataSet)
        connect(dataSet, &QObject::destroyed, this, [this] {
            LCampos->Clear();
            Hide();
        });
    DataSetCampos = dataSet;
    // The new-field dialog adds to the dataset shown here.
    if (m_newField) {
        // An open new-field dialog is pointed at the new dataset as well.
        m_newField->DataSetCampos = dataSet;
        m_newField->ListaCampos = LCampos;
    }
    // A visible window is closed and shown again, so it is shown afresh and its list is built for
    // the new dataset.
    if (Visible())
        Close();
    Show();
}

void TFormCampos::FormShow(QObject*)
{
    // The navigator follows the same dataset, and the caption names it (empty without one).
    dsObjetoCampos->SetDataSet(DataSetCampos);
    SetCaption(DataSetCampos ? DataSetCampos->Name() : QString());
    LCampos->Items()->Clear();
    if (!DataSetCampos)
        return;
    // Searches all of the report's field components, not only the dataset's own list. It matches
    // the dataset by name, and keeps only the classes that isListedFieldClass accepts.
    for (TField* field : reportSession().components<TField>()) {
        if (isListedFieldClass(field) && field->DataSet() && field->DataSet()->Name() == DataSetCampos->Name())
            LCampos->Items()->Add(field->FieldName());
    }
}

void TFormCampos::LCamposClick(QObject*)
{
    // Acts on the current line only. Every field of the dataset with that field name is chosen in
    // the property editor, the chosen one included.
    const int current = LCampos->ItemIndex();
    if (current < 0 || !DataSetCampos)
        return;
    const QString line = LCampos->Items()->Strings(current);
    for (TField* field : DataSetCampos->Fields()->list()) {
        if (field->FieldName() == line)
            componentList()->SelecionaComponente(field->Name(), true);
    }
}

void TFormCampos::CriaCampo(int index)
{
    QString classText;
    TField* field = nullptr;
    // Done as a placement edit, so the report counts as modified and the component list is
    // rebuilt. A definition with no field class gives false, which leaves the report unchanged.
    designerHub()->edit(ReportEdit::Kind::Placement, [&] {
        field = criaCampoDeDefinicao(DataSetCampos, index, reportSession().form(), &classText);
        return field != nullptr;
    });
    if (!field)
        return;
    // The entry is also added at once, so the chosen component's list shows the new field.
    LCampos->Items()->Add(field->FieldName());
    componentList()->AdicionaComponente(field->Name(), classText);
}

QStringList TFormCampos::candidates(bool ignoreCase) const
{
    // The callers have checked that the dataset is set.
    TDataSet* dataSet = DataSetCampos;
    const bool wasActive = dataSet->Active();
    // A closed dataset is opened only to read its definitions, and closed again before returning.
    // An error in opening passes to the caller.
    if (!wasActive)
        dataSet->Open();
    QStringList names;
    const TFieldDefs* defs = dataSet->FieldDefs();
    // The names already listed come from the list's text, one per line. For example, with CODIGO
    // listed and ignoreCase on, a definition named codigo is left out too.
    const QStringList listed = LCampos->Items()->Text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 0; i < defs->Count(); ++i) {
        const QString name = defs->Items(i)->Name();
        if (!listed.contains(name, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive))
            names << name;
    }
    if (!wasActive)
        dataSet->Close();
    return names;
}

void TFormCampos::createFields(const QStringList& names, bool ignoreCase, bool refreshDefs)
{
    // The callers have checked that the dataset is set.
    TDataSet* dataSet = DataSetCampos;
    // The dataset goes back to the state it had also when a field cannot be made; the error
    // then reaches the user, and the fields made before it stay.
    ClosedWhileInScope closed(dataSet, refreshDefs);
    const TFieldDefs* defs = dataSet->FieldDefs();
    // Each name makes at most one field, from the first definition that matches. A name with no
    // matching definition is skipped.
    for (const QString& name : names) {
        for (int i = 0; i < defs->Count(); ++i) {
            if (defs->Items(i)->Name().compare(name, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0) {
                CriaCampo(i);
                break;
            }
        }
    }
}

void TFormCampos::MAdicionarCamposClick(QObject*)
{
    if (!DataSetCampos)
        return;
    // A dataset that cannot be opened has no definitions to offer: its error reaches the user,
    // and nothing is shown or made. The hourglass is off while the chooser waits for the user.
    QStringList names;
    {
        WaitCursor wait;
        // The hourglass ends with this block, before the chooser opens.
        names = candidates(true);
    }
    // The chooser comes from setFieldDialogs, which must have run first.
    TStrings* lines = m_chooser->LCamposDisponiveis->Items();
    lines->Clear();
    for (const QString& name : names)
        lines->Add(name);
    if (m_chooser->ShowModal() != ModalResults::mrOk)
        return;
    const QStringList chosen = m_chooser->selectedLines();
    if (chosen.isEmpty())
        return;
    WaitCursor wait;
    // Names match regardless of case here. The definitions are read again when the dataset
    // reopens.
    createFields(chosen, true, true);
}

void TFormCampos::MAdicionarTodososCamposClick(QObject*)
{
    if (!DataSetCampos)
        return;
    WaitCursor wait;
    // Compared case-sensitively, so a listed name that differs only in case still counts as
    // missing.
    const QStringList names = candidates(false);
    // The chooser is filled too, though it is not shown; all the candidates are made.
    TStrings* lines = m_chooser->LCamposDisponiveis->Items();
    lines->Clear();
    for (const QString& name : names)
        lines->Add(name);
    createFields(names, false, false);
}

void TFormCampos::MNovoCampoClick(QObject*)
{
    // Does nothing until setFieldDialogs has given a new-field dialog.
    if (!m_newField)
        return;
    m_newField->DataSetCampos = DataSetCampos.data();
    m_newField->ListaCampos = LCampos;
    m_newField->ShowModal();
}

void TFormCampos::setFieldDialogs(TBoxCamposAdiciona* chooser, TBoxCampoNovo* newField)
{
    // The dialogs the popup commands use. A null new-field dialog makes "Novo Campo..." do
    // nothing.
    m_chooser = chooser;
    m_newField = newField;
}

void TFormCampos::MRemoverClick(QObject*)
{
    QStringList selected;
    for (int j = 0; j < LCampos->Count(); ++j) {
        if (LCampos->Selected(j))
            selected << LCampos->Items()->Strings(j);
    }
    if (selected.isEmpty() || !DataSetCampos)
        return;
    WaitCursor wait;
    TDataSet* dataSet = DataSetCampos;
    // The dataset stays closed while its fields are freed, and reopens at the end when it was
    // open.
    ClosedWhileInScope closed(dataSet, false);
    // The property editor must not go on showing a field that is freed here: it shows the
    // dataset instead.
    const QString chosen = componentList()->chosenComponentName();
    bool chosenRemoved = false;
    TFields* fields = dataSet->Fields();
    for (int i = 0; i < fields->Count(); ++i) {
        TField* field = fields->Fields(i);
        // Each selected line stands for one field. Once its field is removed, the line is dropped
        // from `selected`, so two fields with the same field name take two selected lines.
        const int line = int(selected.indexOf(field->FieldName()));
        if (line < 0)
            continue;
        // Only this field's entry leaves the component list: another component whose name merely
        // begins with the field's name stays listed.
        componentList()->RemoveComponente(field->Name(), false);
        chosenRemoved = chosenRemoved || field->Name() == chosen;
        const QString fieldName = field->FieldName();
        // A removal edit: the field is deleted through the hub, so the removal is recorded and the
        // component list is rebuilt.
        designerHub()->edit(ReportEdit::Kind::Removal, [field] {
            delete field;
            return true;
        });
        selected.removeAt(line);
        // Takes out only the first list line with that field name.
        for (int j = 0; j < LCampos->Count(); ++j) {
            if (LCampos->Items()->Strings(j) == fieldName) {
                LCampos->Items()->Delete(j);
                break;
            }
        }
        // Steps back so the same index is read again; after the delete, the field that followed
        // stands at that index.
        --i;
    }
    // With the chosen field gone, the property editor is moved to the dataset.
    if (chosenRemoved)
        componentList()->SelecionaComponente(dataSet->Name(), true);
}

void installFieldsEditor(TFormCampos* window)
{
    // The QPointer makes the call do nothing once the window is freed. A component that is not a
    // dataset is ignored.
    DesignerEditors::current().fieldsEditor = [window = QPointer<TFormCampos>(window)](TComponent* component) {
        auto* dataSet = qobject_cast<TDataSet*>(component);
        if (window && dataSet)
            window->editFields(dataSet);
    };
}
