/*
 * Builds the "Novo Campo" dialog and the two free functions behind it. The dialog gathers a field
 * name, component name, format, size and kind, plus key, table and result choices for a lookup
 * field. BOkClick validates these entries, and AdicionaCampoNovo passes them to CriaCampoNovo
 * inside a designer edit. FormShow rebuilds the lists from DataSetCampos and the report session's
 * tables and queries on each show, and ETabelaConsultaExit fills the key and result lists from the
 * table that ProcuraTabelaConsulta finds. PodeFechar ties OK to FormCloseQuery: a refused OK
 * clears it so the OK button's modal result does not close the dialog, and the close query sets it
 * again.
 */
#include "designer/boxcamponovo.h"

#include "designer/designerhub.h"
#include "designer/formforma.h"
#include "designer/reportsession.h"
#include "designer/waitcursor.h"
#include "platform/base/errors.h"
#include "platform/base/stringlist.h"
#include "platform/controls/buttons.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/combobox.h"
#include "platform/controls/edit.h"
#include "platform/controls/label.h"
#include "platform/controls/listbox.h"
#include "platform/controls/panel.h"
#include "platform/controls/showexception.h"
#include "platform/db/dataset.h"
#include "platform/db/datetimefield.h"
#include "platform/db/field.h"
#include "platform/db/fields.h"
#include "platform/db/numericfield.h"
#include "platform/db/stringfield.h"
#include "platform/db/zquery.h"
#include "platform/db/ztable.h"
#include "platform/translations/languagecontroller.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <cmath>
#include <exception>
#include <memory>

namespace {
// Turns a captured exception into message text: a std::exception gives its what() read as UTF-8,
// and anything else gives the fixed fallback text.
QString messageOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido");
    }
}

// The data fields of a dataset, in field order: what the key and result lists offer.
QStringList dataFieldNames(const TDataSet* dataSet)
{
    QStringList names;
    // A null dataset gives an empty list, so the combo boxes that receive it are simply cleared.
    if (!dataSet)
        return names;
    for (const TField* field : dataSet->Fields()->list()) {
        // Only fkData fields are offered; calculated and lookup fields are skipped.
        if (field->FieldKind() == Db::fkData)
            names << field->FieldName();
    }
    return names;
}

// Replaces all lines and clears the edit text, so a value typed or chosen before a refill never
// survives it.
void fill(TComboBox* box, const QStringList& lines)
{
    box->Items()->Clear();
    box->SetText(QString());
    for (const QString& line : lines)
        box->Items()->Add(line);
}

// Reads the selected item, not the edit text, so the result is empty whenever no line is selected
// (ItemIndex -1).
QString chosenLine(const TComboBox* box)
{
    const int index = box->ItemIndex();
    return index < 0 ? QString() : box->Items()->Strings(index);
}
}

TField* CriaCampoNovo(TComponent* owner, TDataSet* dataSet, const QString& fieldName, const QString& componentName,
                      const QMetaObject* fieldClass, quint16 size, Db::TFieldKind kind, TDataSet* lookupDataSet,
                      const QString& keyFields, const QString& lookupKeyFields, const QString& lookupResultField)
{
    if (!dataSet || !fieldClass)
        return nullptr;
    // The name is looked up before anything closes, so an existing field of that name is handed
    // back and no second field is made.
    TField* result = dataSet->FindField(fieldName);
    WaitCursor wait;
    // The dataset is closed while the field is added and is reopened only if it was open, so a
    // closed dataset stays closed.
    const bool wasActive = dataSet->Active();
    if (wasActive)
        dataSet->Close();
    TField* made = nullptr;
    if (!result) {
        // The field is made through its class's meta-object constructor, with the owner as
        // argument; the unique_ptr frees it if any setter below throws.
        std::unique_ptr<TField> field(qobject_cast<TField*>(fieldClass->newInstance(Q_ARG(TComponent*, owner))));
        try {
            field->SetName(componentName);
            field->SetFieldName(fieldName);
            field->SetSize(size);
            field->SetCalculated(true);
            field->SetDataSet(dataSet);
            field->SetFieldKind(kind);
            // Only lookup fields get the lookup dataset and the three field lists; for data and
            // calculated fields those arguments are ignored.
            if (kind == Db::fkLookup) {
                field->SetLookupDataSet(lookupDataSet);
                field->SetKeyFields(keyFields);
                field->SetLookupKeyFields(lookupKeyFields);
                field->SetLookupResultField(lookupResultField);
            }
        } catch (...) {
            ShowMessage(messageOf(std::current_exception()));
            // The dataset goes back to the state it had before the failed field.
            field.reset();
            if (wasActive)
                runGuarded([dataSet] { dataSet->Open(); });
            return nullptr;
        }
        // Ownership leaves the unique_ptr here. `made` is set only for a field created in this
        // call, so the reopen failure below deletes a new field but never an existing one.
        made = field.release();
        result = made;
    }
    if (wasActive) {
        try {
            // The reopen runs whether the field is new or reused. If it throws, the error is
            // shown, a field made here is deleted, an existing field is left in place, and nullptr
            // is returned either way.
            dataSet->Open();
        } catch (...) {
            ShowMessage(messageOf(std::current_exception()));
            delete made;
            return nullptr;
        }
    }
    return result;
}

TDataSet* ProcuraTabelaConsulta(TComponent* form, const QString& name)
{
    if (!form || name.isEmpty())
        return nullptr;
    // Scans the form's own components in order. The first TZTable or TZQuery whose Name matches
    // exactly is returned; components of other types with that name are passed over.
    for (int i = 0; i < form->ComponentCount(); ++i) {
        TComponent* c = form->Components(i);
        if ((qobject_cast<TZTable*>(c) || qobject_cast<TZQuery*>(c)) && c->Name() == name)
            return static_cast<TDataSet*>(c);
    }
    return nullptr;
}

// --- The dialog -----------------------------------------------------------------------------------

const QMetaObject* TBoxCampoNovo::fieldClassOfFormat(int index)
{
    // Indexed like EFomato's lines: ftInteger, ftSmallInt, ftFloat, ftString, ftDate, TIBOFloat.
    // The last line also maps to TFloatField.
    static const QMetaObject* const classes[] = {
        &TIntegerField::staticMetaObject, &TSmallintField::staticMetaObject, &TFloatField::staticMetaObject,
        &TStringField::staticMetaObject,  &TDateField::staticMetaObject,     &TFloatField::staticMetaObject,
    };
    // Index -1 (no format chosen) or any index past the table yields nullptr.
    return index >= 0 && index < int(std::size(classes)) ? classes[index] : nullptr;
}

TBoxCampoNovo::TBoxCampoNovo(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("BoxCampoNovo"));
    SetCaption(QStringLiteral("Novo Campo"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 420, 420);

    // Builders for the repeated control kinds. Each control is owned by the form (`this`) but
    // parented to the group box it is drawn in.
    auto group = [this](const char* name, const QString& caption, int top, int height) {
        auto* g = new TGroupBox(this);
        g->SetName(QString::fromLatin1(name));
        g->SetParent(this);
        g->SetCaption(caption);
        g->SetBounds(8, top, 404, height);
        return g;
    };
    auto label = [this](TWinControl* parent, const char* name, const QString& caption, int top) {
        auto* l = new TLabel(this);
        l->SetName(QString::fromLatin1(name));
        l->SetParent(parent);
        l->SetCaption(caption);
        l->SetBounds(10, top, 380, 14);
    };
    auto edit = [this](TWinControl* parent, const char* name, int top, int width) {
        auto* e = new TEdit(this);
        e->SetName(QString::fromLatin1(name));
        e->SetParent(parent);
        e->SetText(QString());
        e->SetBounds(10, top, width, 21);
        return e;
    };
    auto combo = [this](TWinControl* parent, const char* name, int top, bool dropDownList) {
        auto* c = new TComboBox(this);
        c->SetName(QString::fromLatin1(name));
        c->SetParent(parent);
        c->SetStyle(dropDownList ? Controls::csDropDownList : Controls::csDropDown);
        c->SetBounds(10, top, 380, 21);
        return c;
    };

    GPropriedades = group("GPropriedades", QStringLiteral("Propriedades do Campo"), 4, 112);
    label(GPropriedades, "LNomeCampo", QStringLiteral("Nome do Campo"), 16);
    ENomeCampo = edit(GPropriedades, "ENomeCampo", 32, 185);
    // Every change to the field name recomputes the component name through ENomeComponenteChange's
    // counterpart, ENomeCampoChange.
    ENomeCampo->SetOnChange(TMethod{this, QStringLiteral("ENomeCampoChange")});
    auto* componentLabel = new TLabel(this);
    componentLabel->SetName(QStringLiteral("LNomeComponente"));
    componentLabel->SetParent(GPropriedades);
    componentLabel->SetCaption(QStringLiteral("Nome do Componente"));
    componentLabel->SetBounds(205, 16, 185, 14);
    ENomeComponente = edit(GPropriedades, "ENomeComponente", 32, 185);
    // The edit builder always places a control at left 10, so the second column is moved to 205
    // afterwards.
    ENomeComponente->SetLeft(205);
    label(GPropriedades, "LFormato", QStringLiteral("Formato"), 60);
    // Drop-down-list style means a format can only be picked, never typed, so ItemIndex alone
    // tells which one was chosen.
    EFomato = combo(GPropriedades, "EFomato", 76, true);
    EFomato->SetWidth(185);
    for (const char* format : {"ftInteger", "ftSmallInt", "ftFloat", "ftString", "ftDate", "TIBOFloat"})
        EFomato->Items()->Add(QString::fromLatin1(format));
    auto* sizeLabel = new TLabel(this);
    sizeLabel->SetName(QStringLiteral("LTamanho"));
    sizeLabel->SetParent(GPropriedades);
    sizeLabel->SetCaption(QStringLiteral("Tamanho"));
    sizeLabel->SetBounds(205, 60, 185, 14);
    ETamanho = edit(GPropriedades, "ETamanho", 76, 185);
    ETamanho->SetLeft(205);
    // The size starts at 0. The validator below accepts an optional minus and a decimal part with
    // a point or a comma, which AdicionaCampoNovo later truncates.
    ETamanho->SetText(QStringLiteral("0"));
    // A number only, as the numeric edit of old took: a stray letter would otherwise turn the
    // whole size into 0 without a word.
    ETamanho->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*([.,]\\d*)?")), ETamanho->lineEdit()));

    GTipo = group("GTipo", QStringLiteral("Tipo do Campo"), 120, 44);
    auto radio = [this](const char* name, const char* caption, int left) {
        auto* r = new TRadioButton(this);
        r->SetName(QString::fromLatin1(name));
        r->SetParent(GTipo);
        r->SetCaption(QString::fromLatin1(caption));
        r->SetBounds(left, 18, 110, 17);
        // All three radios share RTipoClick, which shows the lookup group only while Associado is
        // checked.
        r->SetOnClick(TMethod{this, QStringLiteral("RTipoClick")});
        return r;
    };
    RDado = radio("RDado", "Dado", 10);
    RCalculado = radio("RCalculado", "Calculado", 140);
    RAssociado = radio("RAssociado", "Associado", 270);
    // Data is the starting kind, and FormShow checks it again on every show.
    RDado->SetChecked(true);

    GDefinicoesCampo = group("GDefinicoesCampo", QStringLiteral("Definições para Campo Associado"), 168, 200);
    label(GDefinicoesCampo, "LCamposUsadosProcura", QStringLiteral("Campo(s) Usado(s) para Procura"), 16);
    // The two field-list combos are editable. Their Text, typed or picked, is what BOkClick checks
    // and what is passed on.
    ECamposUsadosProcura = combo(GDefinicoesCampo, "ECamposUsadosProcura", 32, false);
    label(GDefinicoesCampo, "LTabelaConsulta", QStringLiteral("Tabela/Consulta Associada"), 58);
    // The table and result combos are drop-down lists, so they are read through ItemIndex and
    // chosenLine rather than through their text.
    ETabelaConsulta = combo(GDefinicoesCampo, "ETabelaConsulta", 74, true);
    ETabelaConsulta->SetOnExit(TMethod{this, QStringLiteral("ETabelaConsultaExit")});
    // Choosing a line is leaving the choice as well: the key and result lists follow at once.
    ETabelaConsulta->SetOnChange(TMethod{this, QStringLiteral("ETabelaConsultaExit")});
    label(GDefinicoesCampo, "LCamposChavesAssociado", QStringLiteral("Campo(s) Chave(s) da Tabela/Consulta Associada"),
          100);
    ECamposChavesAssociado = combo(GDefinicoesCampo, "ECamposChavesAssociado", 116, false);
    label(GDefinicoesCampo, "LCampoResultado", QStringLiteral("Campo com Resultado da Tabela/Consulta Associada"), 142);
    ECampoResultado = combo(GDefinicoesCampo, "ECampoResultado", 158, true);

    auto button = [this](const char* name, const char* caption, int left, int result) {
        auto* b = new TButton(this);
        b->SetName(QString::fromLatin1(name));
        b->SetParent(this);
        b->SetCaption(QString::fromLatin1(caption));
        b->SetBounds(left, 380, 90, 25);
        // Both buttons carry a modal result, so clicking either one asks the form to close; for
        // OK, FormCloseQuery then decides from PodeFechar whether it does.
        b->SetModalResult(result);
        return b;
    };
    // BOkClick runs on the click, so it can clear PodeFechar before the close that mrOk asks for
    // is queried.
    BOk = button("BOk", "&Ok", 230, ModalResults::mrOk);
    BOk->SetOnClick(TMethod{this, QStringLiteral("BOkClick")});
    BCancela = button("BCancela", "&Cancela", 322, ModalResults::mrCancel);

    SetOnShow(TMethod{this, QStringLiteral("FormShow")});
    SetOnCloseQuery(TMethod{this, QStringLiteral("FormCloseQuery")});
    SetVisible(false);
    auto* translation = new TLanguageController(this, QStringLiteral("BoxCampoNovo"));
    translation->SetName(QStringLiteral("DKLanguageController1"));
}

void TBoxCampoNovo::FormShow(QObject*)
{
    // Every list is rebuilt from the current DataSetCampos and report session, so nothing carries
    // over from an earlier dataset.
    TDataSet* dataSet = DataSetCampos.data();
    fill(ECamposUsadosProcura, dataFieldNames(dataSet));
    QStringList tables;
    for (TDataSet* c : reportSession().components<TDataSet>()) {
        // The session's tables and queries are offered, except the one whose name equals the
        // target dataset's name.
        if ((qobject_cast<TZTable*>(c) || qobject_cast<TZQuery*>(c)) && !(dataSet && c->Name() == dataSet->Name()))
            tables << c->Name();
    }
    fill(ETabelaConsulta, tables);
    // The key and result lists stay empty until a table is chosen.
    fill(ECamposChavesAssociado, {});
    fill(ECampoResultado, {});
    RDado->SetChecked(true);
    // Called directly so the lookup group is hidden for the Data kind, whatever state the previous
    // use left.
    RTipoClick(RDado);
    // Every show starts out allowed to close.
    PodeFechar = true;
    if (ENomeCampo->CanFocus())
        ENomeCampo->SetFocus();
}

void TBoxCampoNovo::FormCloseQuery(QObject*, bool& CanClose)
{
    // A refusal lasts only once: the flag is reset right after it is read, so Cancel or a window
    // close after a refused OK closes normally.
    CanClose = PodeFechar;
    PodeFechar = true;
}

void TBoxCampoNovo::RTipoClick(QObject*)
{
    // RDado is created and checked before GDefinicoesCampo exists, so a click fired during
    // construction finds the group null.
    if (!GDefinicoesCampo)
        return;
    const bool lookup = RAssociado->Checked();
    // The group is hidden and disabled together, so lookup settings cannot be edited for data or
    // calculated fields. AdicionaCampoNovo still reads them, and CriaCampoNovo ignores them for
    // those kinds.
    GDefinicoesCampo->SetEnabled(lookup);
    GDefinicoesCampo->SetVisible(lookup);
}

void TBoxCampoNovo::ENomeCampoChange(QObject*)
{
    TDataSet* dataSet = DataSetCampos.data();
    // Example: a dataset named Clientes and a field name NOME give ClientesNOME; with no dataset,
    // the component name is just the field name. A name typed into ENomeComponente holds only
    // until the field name changes again.
    ENomeComponente->SetText((dataSet ? dataSet->Name() : QString()) + ENomeCampo->Text());
}

void TBoxCampoNovo::ETabelaConsultaExit(QObject*)
{
    // Runs on exit and on every change. Nothing happens while no line is chosen, or when the
    // chosen name is no longer a table or query of the session's form; in those cases the earlier
    // key and result lists are kept.
    const QString chosen = chosenLine(ETabelaConsulta);
    if (chosen.isEmpty())
        return;
    TDataSet* lookup = ProcuraTabelaConsulta(reportSession().form(), chosen);
    if (!lookup)
        return;
    const QStringList names = dataFieldNames(lookup);
    // Both lists get the same data field names, and any earlier choice in them is cleared.
    fill(ECamposChavesAssociado, names);
    fill(ECampoResultado, names);
}

void TBoxCampoNovo::BOkClick(QObject*)
{
    const bool lookup = RAssociado->Checked();
    // Every check is evaluated up front, and the first failed one in table order is the one
    // reported. The four lookup checks count only while Associado is checked.
    const struct {
        bool failed;
        const char* message;
    } checks[] = {
        {ENomeCampo->Text().isEmpty(), "ERRO: Informe o Nome do Campo!"},
        {ENomeComponente->Text().isEmpty(), "ERRO: Informe o Nome do Componente!"},
        {EFomato->ItemIndex() < 0, "ERRO: Informe o Formato!"},
        {lookup && ECamposUsadosProcura->Text().isEmpty(), "ERRO: Informe o(s) Campo(s) Usado(s) para Procura!"},
        {lookup && ETabelaConsulta->ItemIndex() < 0, "ERRO: Informe a Tabela/Consulta Associada!"},
        {lookup && ECamposChavesAssociado->Text().isEmpty(),
         "ERRO: Informe o(s) Campo(s) Chave(s) da Tabela/Consulta Associada!"},
        {lookup && ECampoResultado->ItemIndex() < 0,
         "ERRO: Informe o Campo com Resultado da Tabela/Consulta Associada!"},
    };
    for (const auto& check : checks) {
        if (check.failed) {
            ShowMessage(QString::fromUtf8(check.message));
            // Clearing the flag makes the close that mrOk brings refuse this one time.
            PodeFechar = false;
            return;
        }
    }
    // A failed creation shows this message after the one AdicionaCampoNovo has already shown, and
    // keeps the dialog open.
    if (!AdicionaCampoNovo()) {
        ShowMessage(QStringLiteral("ERRO: Na Cração do Campo!"));
        PodeFechar = false;
    }
}

bool TBoxCampoNovo::AdicionaCampoNovo()
{
    TDataSet* dataSet = DataSetCampos.data();
    const Db::TFieldKind kind = RDado->Checked() ? Db::fkData : RCalculado->Checked() ? Db::fkCalculated : Db::fkLookup;
    // With no format chosen this gives nullptr, which CriaCampoNovo rejects.
    const QMetaObject* fieldClass = fieldClassOfFormat(EFomato->ItemIndex());
    QString sizeText = ETamanho->Text().trimmed();
    // A comma is read as a decimal point, so "12,7" becomes 12.7, which is truncated to 12.
    sizeText.replace(QLatin1Char(','), QLatin1Char('.'));
    const double sizeValue = sizeText.toDouble();
    // The size travels as an unsigned 16-bit number, as the field's size always did.
    const auto size = quint16(qint64(std::trunc(std::isfinite(sizeValue) ? sizeValue : 0.0)));
    const QString table = chosenLine(ETabelaConsulta);
    // A lookup table is resolved only when a line is chosen; for data and calculated fields it is
    // passed on but unused.
    TDataSet* lookupDataSet = table.isEmpty() ? nullptr : ProcuraTabelaConsulta(reportSession().form(), table);
    const QString fieldName = ENomeCampo->Text();
    // Looked up before creation so the result can be told apart, because CriaCampoNovo hands back
    // this same field when the name is already taken.
    TField* existing = dataSet ? dataSet->FindField(fieldName) : nullptr;
    TField* field = nullptr;
    // A field of that name that existed already is no new component of the report.
    designerHub()->edit(ReportEdit::Kind::Placement, [&] {
        // The new field is owned by the dataset's owner. With no dataset, both arguments are null
        // and creation fails.
        field = CriaCampoNovo(dataSet ? dataSet->Owner() : nullptr, dataSet, fieldName, ENomeComponente->Text(),
                              fieldClass, size, kind, lookupDataSet, ECamposUsadosProcura->Text(),
                              ECamposChavesAssociado->Text(), chosenLine(ECampoResultado));
        return field && field != existing;
    });
    if (!field) {
        ShowMessage(QStringLiteral("ERRO: Na Criação do Campo!"));
        return false;
    }
    // A field of that name that existed already is listed once, under its own component name.
    if (field == existing) {
        // IndexOf keeps the list from getting a second line. AdicionaComponente receives the
        // existing field's own class name, which may differ from the format chosen in the dialog.
        if (ListaCampos && ListaCampos->Items()->IndexOf(field->FieldName()) < 0)
            ListaCampos->Items()->Add(field->FieldName());
        designerHub()->componentList()->AdicionaComponente(field->Name(),
                                                           QString::fromLatin1(field->metaObject()->className()));
        return true;
    }
    // A new field is listed under the typed field name and registered under the typed component
    // name, with the class that the chosen format maps to.
    if (ListaCampos)
        ListaCampos->Items()->Add(fieldName);
    designerHub()->componentList()->AdicionaComponente(ENomeComponente->Text(),
                                                       QString::fromLatin1(fieldClass->className()));
    return true;
}
