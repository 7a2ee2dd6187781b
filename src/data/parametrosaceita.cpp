/*
 * The parameter dialog and its two entry points. ModoValores is set before opening and picks the
 * mode: in configuration mode definitions and values come from files in Pasta and a hidden-tab
 * maintenance page edits the definitions; in values mode the definitions come from the Definicoes
 * XML and only the value editors are shown. AbreArquivosParametros opens both datasets,
 * AdicionaParametro then adds one label and data-aware editor row per named definition into
 * LinhasParametros, and showDialog confirms or cancels, then FechaArquivosParametros deletes the
 * rows and closes the datasets. AceitaParametros and ConfiguraParametros set the mode and run this
 * sequence.
 */
#include "data/parametrosaceita.h"

#include "data/parametros.h"
#include "platform/base/errors.h"
#include "platform/base/stringlist.h"
#include "platform/controls/application.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combobox.h"
#include "platform/controls/edit.h"
#include "platform/controls/memo.h"
#include "platform/controls/label.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/panel.h"
#include "platform/controls/showexception.h"
#include "platform/db/clientdataset.h"
#include "platform/db/databaseerror.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/fielddefs.h"
#include "platform/dbcontrols/dbdateedit.h"
#include "platform/dbcontrols/dbedit.h"
#include "platform/dbcontrols/dbgrid.h"
#include "platform/dbcontrols/dblists.h"
#include "platform/dbcontrols/dbnavigator.h"
#include "platform/translations/languagecontroller.h"
#include "platform/translations/languagemanager.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

#include <memory>

namespace {
// The window's translation section (the values dialog's own name is "BoxParametros"), also for
// the texts its code sets.
constexpr const char* kSection = "BoxImage";
// Separates the lines of messages, hints and the items text.
const QString crlf = QStringLiteral("\r\n");

// The editor's width and the format its hint names, by type word.
struct EditorDesign {
    int width = 0; // 0: the editor's own width
    QString format;
};

// Text and any other type return width 0 and no format, leaving the width to the caller.
EditorDesign editorDesign(Db::TFieldType type)
{
    switch (type) {
    case Db::ftInteger:
    case Db::ftFloat:
        return {45, QString()};
    case Db::ftWord:
        return {93, QString()};
    case Db::ftDate:
        return {90, QStringLiteral("dd/mm/aaaa")};
    case Db::ftTime:
        return {53, QStringLiteral("hh:mm:ss")};
    case Db::ftDateTime:
        return {113, QStringLiteral("dd/mm/aaaa hh:mm:ss")};
    default:
        return {};
    }
}

// The width at which a date or time editor shows a whole value in its font: the design widths
// (90 for a date) cut the first digit once the calendar button takes its place.
int widthShowing(const TWinControl& editor, Db::TFieldType type)
{
    QString sample;
    switch (type) {
    case Db::ftDate:
        sample = QStringLiteral("00/00/0000");
        break;
    case Db::ftTime:
        sample = QStringLiteral("00:00:00");
        break;
    case Db::ftDateTime:
        sample = QStringLiteral("00/00/0000 00:00:00");
        break;
    default:
        return 0;
    }
    constexpr int kFrameAndMargins = 14;
    auto* line = qobject_cast<QLineEdit*>(editor.widget());
    // Each visible action of the line edit, such as a calendar button, is counted as a square as
    // wide as the edit is high.
    int buttons = 0;
    if (line) {
        for (QAction* action : line->actions())
            buttons += action->isVisible() ? line->height() : 0;
    }
    // A sample 70 pixels wide in a 21-pixel-high edit with one visible action gives 70 + 14 + 21 =
    // 105.
    return QFontMetrics(editor.widget()->font()).horizontalAdvance(sample) + kFrameAndMargins + buttons;
}

template <class T> T* named(TComponent* owner, TWinControl* parent, const char* name)
{
    // Created owned by `owner`, so it is freed with the dialog; the name is set before the parent.
    auto* c = new T(owner);
    c->SetName(QString::fromLatin1(name));
    c->SetParent(parent);
    return c;
}
}

TBoxParametros::TBoxParametros(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("BoxParametros"));
    SetCaption(QStringLiteral("Parâmetros (Configuração)"));
    SetBorderStyle(bsSingle);
    SetBorderIcons(TBorderIcons(biSystemMenu));
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetBounds(0, 0, 560, 420);

    auto* bottom = named<TPanel>(this, this, "PBotoes");
    bottom->SetAlign(alBottom);
    bottom->SetHeight(36);
    bottom->SetCaption(QString());
    bottom->SetBevelOuter(Controls::bvNone);
    BOk = named<TBitBtn>(this, bottom, "BOk");
    BOk->SetCaption(QStringLiteral("&Ok"));
    BOk->SetBounds(360, 6, 85, 25);
    BOk->SetHint(QStringLiteral("Confirma\r\nesta Operação"));
    BOk->SetShowHint(true);
    // OK goes through BOkClick so the values are posted before the result is set; Cancel closes
    // through its modal result alone.
    BOk->SetOnClick(TMethod{this, QStringLiteral("BOkClick")});
    BCancela = named<TBitBtn>(this, bottom, "BCancela");
    BCancela->SetCaption(QStringLiteral("&Cancela"));
    BCancela->SetBounds(455, 6, 85, 25);
    BCancela->SetModalResult(ModalResults::mrCancel);
    BCancela->SetCancel(true);
    BCancela->SetHint(QStringLiteral("Cancela\r\nesta Operação"));
    BCancela->SetShowHint(true);

    Tela = named<TPageControl>(this, this, "Tela");
    Tela->SetAlign(alClient);
    TelaManutencao = new TTabSheet(this);
    TelaManutencao->SetName(QStringLiteral("TelaManutencao"));
    TelaManutencao->SetCaption(QStringLiteral("Manutenção"));
    TelaManutencao->SetPageControl(Tela);
    // With the tabs hidden, pages change only from code: FormShow, BValoresClick and
    // BManutencaoClick.
    TelaManutencao->SetTabVisible(false);
    TelaComponentes = new TTabSheet(this);
    TelaComponentes->SetName(QStringLiteral("TelaComponentes"));
    TelaComponentes->SetCaption(QStringLiteral("Componentes"));
    TelaComponentes->SetPageControl(Tela);
    TelaComponentes->SetTabVisible(false);

    GOpcoes = named<TGroupBox>(this, TelaComponentes, "GOpcoes");
    GOpcoes->SetCaption(QStringLiteral("Opções"));
    GOpcoes->SetAlign(alClient);
    SComponentes = named<TScrollBox>(this, GOpcoes, "SComponentes");
    SComponentes->SetAlign(alClient);
    BManutencao = named<TButton>(this, GOpcoes, "BManutencao");
    BManutencao->SetCaption(QStringLiteral("Manutenção"));
    BManutencao->SetAlign(alBottom);
    BManutencao->SetOnClick(TMethod{this, QStringLiteral("BManutencaoClick")});

    P_ParametrosNomes = new TClientDataSet(this);
    P_ParametrosNomes->SetName(QStringLiteral("P_ParametrosNomes"));
    P_ParametrosDados = new TClientDataSet(this);
    P_ParametrosDados->SetName(QStringLiteral("P_ParametrosDados"));
    dsP_ParametrosNomes = new TDataSource(this);
    dsP_ParametrosNomes->SetName(QStringLiteral("dsP_ParametrosNomes"));
    // These sources bind the definitions to the grid, navigator and hidden memo, and the values to
    // the row editors.
    dsP_ParametrosNomes->SetDataSet(P_ParametrosNomes);
    dsP_ParametrosDados = new TDataSource(this);
    dsP_ParametrosDados->SetName(QStringLiteral("dsP_ParametrosDados"));
    dsP_ParametrosDados->SetDataSet(P_ParametrosDados);

    NNomes = named<TDBNavigator>(this, TelaManutencao, "NNomes");
    NNomes->SetAlign(alTop);
    NNomes->SetHeight(25);
    NNomes->SetDataSource(dsP_ParametrosNomes);
    EGrade = named<TDBGrid>(this, TelaManutencao, "EGrade");
    EGrade->SetAlign(alClient);
    EGrade->SetDataSource(dsP_ParametrosNomes);

    buildMaintenancePage();
    SetOnShow(TMethod{this, QStringLiteral("FormShow")});
    SetVisible(false);
    // The parameters' own editors are named after the parameters and made later; a section line
    // names none of them.
    auto* translation = new TLanguageController(this, QLatin1String(kSection),
                                                {QStringLiteral("*.DataField"), QStringLiteral("*.FieldName"),
                                                 QStringLiteral("*.FileName"), QStringLiteral("*.Font.Name")});
    translation->SetName(QStringLiteral("DKLanguageController1"));
}

TBoxParametros::~TBoxParametros() = default;

void TBoxParametros::buildMaintenancePage()
{
    // No insert, delete, edit or cancel buttons: a definition is added only through BIncluirClick,
    // which also adds its values field.
    NNomes->SetVisibleButtons(TDBNavigator::TNavButtonSet(
        TDBNavigator::nbFirstButton | TDBNavigator::nbPriorButton | TDBNavigator::nbNextButton
        | TDBNavigator::nbLastButton | TDBNavigator::nbPostButton | TDBNavigator::nbRefreshButton));
    auto* fields = named<TPanel>(this, TelaManutencao, "PCampos");
    fields->SetAlign(alBottom);
    fields->SetHeight(190);
    fields->SetCaption(QString());
    fields->SetBevelOuter(Controls::bvNone);
    // Labels without names: the rows' labels are named "L" + a parameter's name.
    // Named, so the translation section reaches them.
    const auto label = [this, fields](const char* name, const QString& caption, int top) {
        auto* l = new TLabel(this);
        l->SetName(QLatin1String(name));
        l->SetParent(fields);
        l->SetCaption(caption);
        l->SetBounds(8, top + 3, 70, 16);
    };
    label("LNome", QStringLiteral("Nome"), 4);
    ENome = named<TEdit>(this, fields, "ENome");
    ENome->SetBounds(80, 4, 156, 21);
    ENome->SetHint(QStringLiteral("Informe o Nome o Campo\r\nsem espaços em branco e sem acentos"));
    ENome->SetShowHint(true);
    label("LDescricao", QStringLiteral("Descrição"), 30);
    EDescricao = named<TEdit>(this, fields, "EDescricao");
    EDescricao->SetBounds(80, 30, 281, 21);
    label("LTipo", QStringLiteral("Tipo"), 56);
    ETipo = named<TComboBox>(this, fields, "ETipo");
    ETipo->SetStyle(Controls::csDropDownList);
    ETipo->SetBounds(80, 56, 156, 21);
    // The last item, "(Indefinido)", is what MostraDefinicao selects for a type that matches no
    // item; TipoDoParametro gives it ftUnknown, so BIncluirClick refuses it.
    for (const char* word : {"String", "Inteiro", "Valor", "Data", "Hora", "Data e Hora", "(Indefinido)"})
        ETipo->Items()->Add(QString::fromUtf8(word));
    label("LTamanho", QStringLiteral("Tamanho"), 82);
    ETamanho = named<TEdit>(this, fields, "ETamanho");
    ETamanho->SetBounds(80, 82, 51, 21);
    MItens = named<TMemo>(this, fields, "MItens");
    MItens->SetBounds(370, 4, 160, 99);
    MItens->SetHint(QStringLiteral("Digite 2 (Dois) ou Mais\r\nItens para Lista de\r\nOpções deste Parâmetro"));
    MItens->SetShowHint(true);
    // Hidden, bound to the definitions' "Itens" field.
    EItens = named<TDBMemo>(this, fields, "EItens");
    EItens->SetVisible(false);
    EItens->SetDataSource(dsP_ParametrosNomes);
    EItens->SetDataField(QStringLiteral("Itens"));
    struct ButtonDesign {
        TButton** field;
        const char* name;
        const char* caption;
        int left, top, width;
        const char* handler;
    };
    const ButtonDesign buttons[] = {
        {&BIncluir, "BIncluir", "Inclui Parâmetro", 8, 112, 130, "BIncluirClick"},
        {&BValores, "BValores", "Valores", 142, 112, 80, "BValoresClick"},
        {&BAdcionaEmValores, "BAdcionaEmValores", "Adciona Parâmetro em Valores", 226, 112, 200,
         "BAdcionaEmValoresClick"},
        {&BSalvaAlteracao, "BSalvaAlteracao", "Salva Alteração da Descrição e/ou Itens", 8, 142, 300,
         "BSalvaAlteracaoClick"},
    };
    for (const ButtonDesign& b : buttons) {
        auto* button = named<TButton>(this, fields, b.name);
        button->SetCaption(QString::fromUtf8(b.caption));
        button->SetBounds(b.left, b.top, b.width, 25);
        button->SetOnClick(TMethod{this, QString::fromLatin1(b.handler)});
        *b.field = button;
    }
    // A move to another definition (not an edit of a field) shows it in the edits.
    QObject::connect(dsP_ParametrosNomes, &TDataSource::DataChange, this, guarded([this](TField* field) {
                         // A null field means the current record changed rather than one of its
                         // fields.
                         if (!field)
                             MostraDefinicao();
                     }));
}

void TBoxParametros::MostraDefinicao()
{
    // With the definitions closed or empty every edit is cleared and the type falls to the last
    // item.
    const bool has = P_ParametrosNomes->Active() && P_ParametrosNomes->RecordCount() > 0;
    const auto text = [this, has](const char* field) {
        return has ? P_ParametrosNomes->FieldByName(QString::fromLatin1(field))->AsString() : QString();
    };
    ENome->SetText(text("Nome"));
    EDescricao->SetText(text("Descricao"));
    ETamanho->SetText(text("Tamanho"));
    // Compared exactly: "STRING" typed in capitals is no word of this list.
    const QString tipo = text("Tipo");
    // Starts at the last item so an unmatched or empty type selects "(Indefinido)".
    int item = ETipo->Items()->Count() - 1;
    for (int i = 0; i < ETipo->Items()->Count(); ++i) {
        if (ETipo->Items()->Strings(i) == tipo)
            item = i;
    }
    ETipo->SetItemIndex(item);
    MItens->Lines()->SetText(text("Itens"));
}

void TBoxParametros::BIncluirClick(QObject*)
{
    // Read first: every move through the definitions shows the record reached in the edits.
    const QString name = ENome->Text();
    const QString descricao = EDescricao->Text();
    const QString tipo = ETipo->Text();
    const QString itens = itensText();
    TField* nome = P_ParametrosNomes->FieldByName(QStringLiteral("Nome"));
    // A definition with the same name stops the inclusion silently, leaving the cursor on that
    // record.
    for (P_ParametrosNomes->First(); !P_ParametrosNomes->Eof(); P_ParametrosNomes->Next()) {
        if (nome->AsString() == name)
            return;
    }
    // No size is passed, so a text parameter added here gets 20.
    const TipoParametro kind = TipoDoParametro(tipo, 0);
    bool added = false;
    if (!name.isEmpty() && kind.fieldType != Db::ftUnknown) {
        // The values dataset is remade with the new field added to its definitions and given one
        // record, so the field exists before the definition is posted.
        P_ParametrosDados->Close();
        P_ParametrosDados->FieldDefs()->Add(name, kind.fieldType, kind.size);
        P_ParametrosDados->CreateDataSet();
        P_ParametrosDados->Append();
        // Only a field actually present in the remade dataset lets the definition be kept.
        added = P_ParametrosDados->FindField(name) != nullptr;
    }
    if (!added) {
        ShowMessage(languageText(kSection, "MsgErroInclusao", "Erro 14 na Inclusão deste Parâmetro!"));
        return;
    }
    // The definition record is appended only after its values field exists.
    P_ParametrosNomes->Append();
    nome->SetAsString(name);
    P_ParametrosNomes->FieldByName(QStringLiteral("Descricao"))->SetAsString(descricao);
    P_ParametrosNomes->FieldByName(QStringLiteral("Tipo"))->SetAsString(tipo);
    P_ParametrosNomes->FieldByName(QStringLiteral("Itens"))->SetAsString(itens);
    P_ParametrosNomes->Post();
    AdicionaParametro(name);
    // The definitions file in Pasta is rewritten at once.
    P_ParametrosNomes->SaveToFile(Pasta + kArquivoDefinicoes, Db::dfXML);
}

QString TBoxParametros::itensText() const
{
    QString itens;
    // Each line ends with CRLF, the last included: "A" and "B" give "A\r\nB\r\n";
    // AdicionaParametro drops the empty part after the final break.
    for (int i = 0; i < MItens->Lines()->Count(); ++i)
        itens += MItens->Lines()->Strings(i) + crlf;
    return itens;
}

void TBoxParametros::BSalvaAlteracaoClick(QObject*)
{
    // Only "Descricao" and "Itens" are written; the record's name and type stay as they are.
    if (P_ParametrosNomes->RecordCount() == 0)
        return;
    const QString name = ENome->Text();
    const QString descricao = EDescricao->Text();
    const QString itens = itensText();
    P_ParametrosNomes->Edit();
    P_ParametrosNomes->FieldByName(QStringLiteral("Descricao"))->SetAsString(descricao);
    P_ParametrosNomes->FieldByName(QStringLiteral("Itens"))->SetAsString(itens);
    P_ParametrosNomes->Post();
    // Adds a row for the name in the edit if it has none yet.
    AdicionaParametro(name);
}

void TBoxParametros::BAdcionaEmValoresClick(QObject*)
{
    AdicionaParametro(ENome->Text());
}

void TBoxParametros::BValoresClick(QObject*)
{
    // Outside values mode the click changes nothing.
    if (ModoValores)
        Tela->SetActivePage(TelaComponentes);
}

void TBoxParametros::showMessageOpenFailed(const QString& dataset)
{
    ShowMessage(languageText(kSection, "MsgErroAbertura", "Erro na Abertura da Tabela") + crlf + QStringLiteral(":")
                + dataset + QStringLiteral(" !"));
}

bool TBoxParametros::AbreArquivosParametros()
{
    SetCaption(languageText(kSection, "TituloParametros", "Parâmetros"));
    // Deletes any rows and closes both datasets so each opening starts from nothing.
    FechaArquivosParametros();
    try {
        // Values mode reads the caller's definitions from memory; configuration mode reads the
        // file in Pasta.
        if (ModoValores)
            P_ParametrosNomes->LoadFromData(Definicoes, QStringLiteral("P_ParametrosNomes"));
        else
            P_ParametrosNomes->LoadFromFile(Pasta + kArquivoDefinicoes);
    } catch (const std::exception& e) {
        // The error is reported, then the message names the dataset that failed and the dialog is
        // not shown.
        HandleException(std::current_exception());
        showMessageOpenFailed(QStringLiteral("P_ParametrosNomes"));
        return false;
    }
    try {
        construirValores();
    } catch (const std::exception&) {
        // A type word outside the list or a name given twice: the values cannot be held.
        HandleException(std::current_exception());
        showMessageOpenFailed(QStringLiteral("P_ParametrosDados"));
        return false;
    }
    return true;
}

void TBoxParametros::construirValores()
{
    // Raises for a definition without a name, an unknown type word or a repeated name.
    DefineCamposValores(*P_ParametrosNomes, *P_ParametrosDados);
    // In configuration mode a values file of the same folder (written by an earlier confirmation
    // of this edit) gives the values back; a values-mode dialog starts empty.
    const QString values = Pasta + kArquivoValores;
    if (!ModoValores && QFileInfo::exists(values))
        P_ParametrosDados->LoadFromFile(values);
    else
        P_ParametrosDados->CreateDataSet();
    // The one record the editors edit: with none, an editor would have no field to show, and
    // its placeholder text would be taken for a value.
    if (P_ParametrosDados->RecordCount() == 0)
        P_ParametrosDados->Append();
    else
        P_ParametrosDados->Edit();
}

void TBoxParametros::nameRowControl(TComponent* control, const QString& name)
{
    // Component names must differ, so a name another component already holds leaves this control
    // unnamed.
    if (!FindComponent(name))
        control->SetName(name);
}

void TBoxParametros::FechaArquivosParametros()
{
    // Deleting both controls and resetting the slot makes its null label mark the slot free again.
    for (Linha& row : LinhasParametros) {
        delete row.editor;
        delete row.label;
        row = Linha{};
    }
    // Pending edits are dropped before the datasets close.
    if (P_ParametrosDados->Active() && P_ParametrosDados->State() != Db::dsBrowse)
        P_ParametrosDados->Cancel();
    P_ParametrosNomes->Close();
    P_ParametrosDados->Close();
}

int TBoxParametros::ProcuraEditorParametro(const QString& Name) const
{
    for (int i = 0; i < kRowSlots; ++i) {
        // Only used slots, matched without case: "data" finds the row of "Data".
        if (LinhasParametros[i].label && LinhasParametros[i].name.compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

TWinControl* TBoxParametros::editor(const QString& Name) const
{
    const int i = ProcuraEditorParametro(Name);
    return i < 0 ? nullptr : LinhasParametros[i].editor;
}

void TBoxParametros::AdicionaParametro(const QString& Name)
{
    // A name that has its row already gets no second one: it would have no field to edit.
    if (ProcuraEditorParametro(Name) >= 0 || !P_ParametrosNomes->Active())
        return;
    TField* nome = P_ParametrosNomes->FieldByName(QStringLiteral("Nome"));
    // Each move to another definition refreshes the maintenance edits through the DataChange
    // handler.
    for (P_ParametrosNomes->First(); !P_ParametrosNomes->Eof(); P_ParametrosNomes->Next()) {
        if (nome->AsString() != Name)
            continue;
        TField* tamanho = P_ParametrosNomes->FieldByName(QStringLiteral("Tamanho"));
        const QStringList items = P_ParametrosNomes->FieldByName(QStringLiteral("Itens"))
                                      ->AsString()
                                      .split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
        CriaEditorParametro(Name, P_ParametrosNomes->FieldByName(QStringLiteral("Descricao"))->AsString(),
                            tamanho->IsNull() ? 0 : tamanho->AsInteger(),
                            P_ParametrosNomes->FieldByName(QStringLiteral("Tipo"))->AsString(), items);
        return;
    }
}

void TBoxParametros::CriaEditorParametro(const QString& Name, const QString& Description, int Size, const QString& Type,
                                         const QStringList& items)
{
    int slot = -1;
    // Takes the first free slot; with all kRowSlots used the parameter gets no row.
    for (int i = 0; i < kRowSlots && slot < 0; ++i) {
        if (!LinhasParametros[i].label)
            slot = i;
    }
    if (slot < 0)
        return;
    Linha& row = LinhasParametros[slot];
    row.name = Name;
    row.label = new TLabel(this);
    nameRowControl(row.label, QStringLiteral("L") + Name);
    row.label->SetParent(SComponentes);
    row.label->SetAutoSize(false);
    row.label->SetAlignment(Controls::taRightJustify);
    // The row's top comes from its slot, so slot 2 sits at 2 * kRowHeight + 2.
    row.label->SetBounds(48, slot * kRowHeight + 2, 189, 16);
    row.label->SetCaption(Description);
    row.label->BringToFront();
    // Such a name gets its description label and no editor.
    if (Name.contains(QLatin1String("(Indefinido)")))
        return;
    // Only a name the values dataset has a field for gets an editor.
    if (!P_ParametrosDados->FindField(Name))
        return;

    const TipoParametro kind = TipoDoParametro(Type, Size);
    const EditorDesign design = editorDesign(kind.fieldType);
    TWinControl* editor = nullptr;
    int width = design.width;
    // Each editor is named before it is bound: an edit whose text equals its name takes a new
    // name as its text, which would then be taken for a value. A row control whose name the
    // dialog's own controls hold ("ENome" for a parameter NOME) stays unnamed; rows are found
    // by their parameter's name.
    if (kind.fieldType == Db::ftString && !items.isEmpty()) {
        auto* list = new TDBComboBox(this);
        nameRowControl(list, QStringLiteral("E") + Name);
        list->SetStyle(Controls::csDropDownList);
        list->Items()->SetText(items.join(QLatin1Char('\n')));
        list->SetDataSource(dsP_ParametrosDados);
        list->SetDataField(Name);
        editor = list;
        // A list of items is always 201 wide.
        width = 201;
    } else if (kind.fieldType == Db::ftDate) {
        auto* date = new TDBDateEdit(this);
        nameRowControl(date, QStringLiteral("E") + Name);
        date->SetDataSource(dsP_ParametrosDados);
        date->SetDataField(Name);
        editor = date;
    } else {
        auto* edit = new TDBEdit(this);
        nameRowControl(edit, QStringLiteral("E") + Name);
        edit->SetDataSource(dsP_ParametrosDados);
        edit->SetDataField(Name);
        if (kind.fieldType == Db::ftString) {
            edit->SetMaxLength(kind.size);
            // Size 0 gives 201, size 5 gives 25 and size 40 gives 40.
            width = Size <= 0 ? 201 : (Size < 10 ? 25 : Size);
        }
        editor = edit;
    }
    editor->SetParent(SComponentes);
    if (!design.format.isEmpty())
        width = std::max(width, widthShowing(*editor, kind.fieldType));
    // A width of 0 keeps the editor's own width.
    editor->SetBounds(250, slot * kRowHeight, width > 0 ? width : editor->Width(), editor->Height());
    QString hint = languageText(kSection, "DicaInforme", "Informe") + crlf + Description;
    if (!design.format.isEmpty())
        hint += crlf + languageText(kSection, "DicaFormato", "no Formato ") + design.format + crlf + Name;
    editor->SetHint(hint);
    editor->SetShowHint(true);
    // Lets eventFilter turn Enter in this editor into a move to the next control.
    editor->widget()->installEventFilter(this);
    row.editor = editor;
}

bool TBoxParametros::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Only a row editor's widget is matched; Enter elsewhere goes on to TForm's own
            // filter.
            for (const Linha& row : LinhasParametros) {
                if (row.editor && row.editor->widget() == watched) {
                    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                    QCoreApplication::sendEvent(watched, &tab);
                    // Returning true keeps the Enter key from reaching the editor.
                    return true;
                }
            }
        }
    }
    return TForm::eventFilter(watched, event);
}

void TBoxParametros::ConfirmaValores()
{
    // Post needs an edit state, so a record in browse state is put back in edit first.
    if (P_ParametrosDados->State() == Db::dsBrowse)
        P_ParametrosDados->Edit();
    // The editor being typed in hands its text over with the post.
    P_ParametrosDados->Post();
    if (!ModoValores)
        GravaArquivos();
}

void TBoxParametros::GravaArquivos()
{
    if (P_ParametrosNomes->Active())
        P_ParametrosNomes->SaveToFile(Pasta + kArquivoDefinicoes, Db::dfXML);
    if (P_ParametrosDados->Active())
        P_ParametrosDados->SaveToFile(Pasta + kArquivoValores, Db::dfXML);
}

void TBoxParametros::CancelaValores()
{
    // Values first, then definitions: each open dataset with a pending change drops it.
    for (TClientDataSet* d : {P_ParametrosDados, P_ParametrosNomes}) {
        if (d->Active() && d->State() != Db::dsBrowse)
            d->Cancel();
    }
}

void TBoxParametros::BOkClick(QObject*)
{
    // A value the field refuses raises here, and the dialog stays open for the correction.
    ConfirmaValores();
    // Reached only when the post raised nothing.
    SetModalResult(ModalResults::mrOk);
}

void TBoxParametros::FormShow(QObject*)
{
    MostraDefinicao();
    BManutencao->SetVisible(!ModoValores);
    BManutencao->SetEnabled(!ModoValores);
    Tela->SetActivePage(ModoValores ? TelaComponentes : TelaManutencao);
    if (!ModoValores)
        SetCaption(languageText(kSection, "TituloParametros", "Parâmetros"));
    // The user types at once: the first value's editor (or the definitions grid) has the focus.
    TWinControl* first = ModoValores ? nullptr : static_cast<TWinControl*>(EGrade);
    for (const Linha& row : LinhasParametros) {
        if (ModoValores && row.editor && row.editor->CanFocus()) {
            first = row.editor;
            break;
        }
    }
    // Checked again because the grid may be unable to take the focus.
    if (first && first->CanFocus())
        SetActiveControl(first);
}

void TBoxParametros::BManutencaoClick(QObject*)
{
    Tela->SetActivePage(TelaManutencao);
}

namespace {
// Shows the dialog; `confirmed` takes what it holds when the user confirmed it, before its
// datasets close.
int showDialog(TBoxParametros& box, const std::function<void()>& confirmed = {})
{
    // On OK the values were already posted by BOkClick.
    const int result = box.ShowModal();
    if (result != ModalResults::mrOk) {
        box.CancelaValores();
        // The maintenance page keeps what was posted there, however it closes.
        if (!box.ModoValores)
            box.GravaArquivos();
    } else if (confirmed) {
        confirmed();
    }
    // Runs on every outcome, deleting the rows and closing both datasets after `confirmed` has
    // copied what it needs.
    box.FechaArquivosParametros();
    return result;
}
}

bool AceitaParametros(TClientDataSet& definitions, const QString& Caption, const QStringList& Names,
                      TClientDataSet& values)
{
    // With no names the dialog is not shown and the call counts as confirmed.
    if (Names.isEmpty())
        return true;
    std::unique_ptr<TBoxParametros> box(new TBoxParametros(Application()));
    box->ModoValores = true;
    // The dialog loads its own dataset from this XML and moves only through that copy.
    box->Definicoes = definitions.XMLData().toUtf8();
    if (!box->AbreArquivosParametros())
        return false;
    box->SetCaption(Caption);
    // Rows follow the order of Names; a name with no definition or a row already gets none.
    for (const QString& name : Names)
        box->AdicionaParametro(name);
    return showDialog(*box,
                      [&] {
                          values.Close();
                          // The caller's values are replaced by the dialog's single record through
                          // XML while the dialog's dataset is still open.
                          values.LoadFromData(box->P_ParametrosDados->XMLData().toUtf8(),
                                              QStringLiteral("P_ParametrosDados"));
                      })
           == ModalResults::mrOk;
}

int ConfiguraParametros(const QString& folder)
{
    std::unique_ptr<TBoxParametros> box(new TBoxParametros(Application()));
    box->ModoValores = false;
    box->Pasta = folder;
    // Returns 0 when the files cannot be opened, otherwise the dialog's modal result.
    if (!box->AbreArquivosParametros())
        return 0;
    return showDialog(*box);
}
