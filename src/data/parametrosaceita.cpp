#include "data/parametrosaceita.h"

#include "data/parametros.h"
#include "platform/base/errors.h"
#include "platform/base/stringlist.h"
#include "platform/controls/application.h"
#include "platform/controls/buttons.h"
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

#include <QFileInfo>
#include <QRegularExpression>

#include <memory>

namespace {
const QString crlf = QStringLiteral("\r\n");

// The editor's width and the format its hint names, by type word.
struct EditorDesign {
    int width = 0; // 0: the editor's own width
    QString format;
};

EditorDesign editorDesign(Db::TFieldType type)
{
    switch (type) {
    case Db::ftInteger:
    case Db::ftFloat: return {45, QString()};
    case Db::ftWord: return {93, QString()};
    case Db::ftDate: return {90, QStringLiteral("dd/mm/aaaa")};
    case Db::ftTime: return {53, QStringLiteral("hh:mm:ss")};
    case Db::ftDateTime: return {113, QStringLiteral("dd/mm/aaaa hh:mm:ss")};
    default: return {};
    }
}

template <class T> T* named(TComponent* owner, TWinControl* parent, const char* name)
{
    auto* c = new T(owner);
    c->SetName(QString::fromLatin1(name));
    c->SetParent(parent);
    return c;
}
}

std::function<int(TBoxParametros&)>& TBoxParametros::ShowModalProc()
{
    static std::function<int(TBoxParametros&)> proc = [](TBoxParametros& box) { return box.ShowModal(); };
    return proc;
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
    dsP_ParametrosNomes->SetDataSet(P_ParametrosNomes);
    dsP_ParametrosDados = new TDataSource(this);
    dsP_ParametrosDados->SetName(QStringLiteral("dsP_ParametrosDados"));
    dsP_ParametrosDados->SetDataSet(P_ParametrosDados);

    NNomes = named<TDBNavigator>(this, TelaManutencao, "NNomes");
    NNomes->SetAlign(alTop);
    NNomes->SetHeight(25);
    NNomes->SetDataSource(dsP_ParametrosNomes);
    NNomes->SetVisibleButtons(TDBNavigator::TNavButtonSet(
        TDBNavigator::nbFirstButton | TDBNavigator::nbPriorButton | TDBNavigator::nbNextButton |
        TDBNavigator::nbLastButton | TDBNavigator::nbInsertButton | TDBNavigator::nbDeleteButton |
        TDBNavigator::nbPostButton | TDBNavigator::nbCancelButton));
    EGrade = named<TDBGrid>(this, TelaManutencao, "EGrade");
    EGrade->SetAlign(alClient);
    EGrade->SetDataSource(dsP_ParametrosNomes);

    SetOnShow(TMethod{this, QStringLiteral("FormShow")});
    SetVisible(false);
}

TBoxParametros::~TBoxParametros() = default;

void TBoxParametros::showMessageOpenFailed(const QString& dataset)
{
    ShowMessage(QStringLiteral("Erro na Abertura da Tabela") + crlf + QStringLiteral(":") + dataset + QStringLiteral(" !"));
}

bool TBoxParametros::AbreArquivosParametros()
{
    SetCaption(QStringLiteral("Parâmetros"));
    FechaArquivosParametros();
    try {
        P_ParametrosNomes->LoadFromFile(Pasta + kArquivoDefinicoes);
    } catch (const std::exception& e) {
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
    P_ParametrosDados->Close();
    TFieldDefs* defs = P_ParametrosDados->FieldDefs();
    defs->Clear();
    TField* nome = P_ParametrosNomes->FieldByName(QStringLiteral("Nome"));
    TField* tipo = P_ParametrosNomes->FieldByName(QStringLiteral("Tipo"));
    TField* tamanho = P_ParametrosNomes->FieldByName(QStringLiteral("Tamanho"));
    for (P_ParametrosNomes->First(); !P_ParametrosNomes->Eof(); P_ParametrosNomes->Next()) {
        const QString name = nome->AsString().trimmed();
        const TipoParametro kind = TipoDoParametro(tipo->AsString(), tamanho->IsNull() ? 0 : tamanho->AsInteger());
        if (name.isEmpty())
            throw EDatabaseError(QStringLiteral("Parâmetro sem nome"));
        if (kind.fieldType == Db::ftUnknown)
            throw EDatabaseError(QStringLiteral("Parâmetro %1: tipo desconhecido \"%2\"").arg(name, tipo->AsString()));
        if (defs->IndexOf(name) >= 0)
            throw EDatabaseError(QStringLiteral("Parâmetro %1 definido duas vezes").arg(name));
        defs->Add(name, kind.fieldType, kind.size);
    }
    P_ParametrosNomes->First();
    // A values file of the same folder (written by an earlier confirmation of this edit) gives
    // the values back; a new folder has none.
    const QString values = Pasta + kArquivoValores;
    if (QFileInfo::exists(values))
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

void TBoxParametros::FechaArquivosParametros()
{
    for (Linha& row : LinhasParametros) {
        delete row.editor;
        delete row.label;
        row = Linha{};
    }
    if (P_ParametrosDados->Active() && P_ParametrosDados->State() != Db::dsBrowse)
        P_ParametrosDados->Cancel();
    P_ParametrosNomes->Close();
    P_ParametrosDados->Close();
}

int TBoxParametros::ProcuraEditorParametro(const QString& Name) const
{
    const QString label = QStringLiteral("L") + Name;
    for (int i = 0; i < kRowSlots; ++i) {
        if (LinhasParametros[i].label && LinhasParametros[i].label->Name().compare(label, Qt::CaseInsensitive) == 0)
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
    for (P_ParametrosNomes->First(); !P_ParametrosNomes->Eof(); P_ParametrosNomes->Next()) {
        if (nome->AsString() != Name)
            continue;
        TField* tamanho = P_ParametrosNomes->FieldByName(QStringLiteral("Tamanho"));
        const QStringList items =
            P_ParametrosNomes->FieldByName(QStringLiteral("Itens"))->AsString().split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
        CriaEditorParametro(Name, P_ParametrosNomes->FieldByName(QStringLiteral("Descricao"))->AsString(),
                            tamanho->IsNull() ? 0 : tamanho->AsInteger(),
                            P_ParametrosNomes->FieldByName(QStringLiteral("Tipo"))->AsString(), items);
        return;
    }
}

void TBoxParametros::CriaEditorParametro(const QString& Name, const QString& Description, int Size,
                                         const QString& Type, const QStringList& items)
{
    int slot = -1;
    for (int i = 0; i < kRowSlots && slot < 0; ++i) {
        if (!LinhasParametros[i].label)
            slot = i;
    }
    if (slot < 0)
        return;
    Linha& row = LinhasParametros[slot];
    row.label = new TLabel(this);
    row.label->SetName(QStringLiteral("L") + Name);
    row.label->SetParent(SComponentes);
    row.label->SetAutoSize(false);
    row.label->SetAlignment(Controls::taRightJustify);
    row.label->SetBounds(48, slot * kRowHeight + 2, 189, 16);
    row.label->SetCaption(Description);
    row.label->BringToFront();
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
    // name as its text, which would then be taken for a value.
    if (kind.fieldType == Db::ftString && !items.isEmpty()) {
        auto* list = new TDBComboBox(this);
        list->SetName(QStringLiteral("E") + Name);
        list->SetStyle(Controls::csDropDownList);
        list->Items()->SetText(items.join(QLatin1Char('\n')));
        list->SetDataSource(dsP_ParametrosDados);
        list->SetDataField(Name);
        editor = list;
        width = 201;
    } else if (kind.fieldType == Db::ftDate) {
        auto* date = new TDBDateEdit(this);
        date->SetName(QStringLiteral("E") + Name);
        date->SetDataSource(dsP_ParametrosDados);
        date->SetDataField(Name);
        editor = date;
    } else {
        auto* edit = new TDBEdit(this);
        edit->SetName(QStringLiteral("E") + Name);
        edit->SetDataSource(dsP_ParametrosDados);
        edit->SetDataField(Name);
        if (kind.fieldType == Db::ftString) {
            edit->SetMaxLength(kind.size);
            width = Size <= 0 ? 201 : (Size < 10 ? 25 : Size);
        }
        editor = edit;
    }
    editor->SetParent(SComponentes);
    editor->SetBounds(250, slot * kRowHeight, width > 0 ? width : editor->Width(), editor->Height());
    QString hint = QStringLiteral("Informe") + crlf + Description;
    if (!design.format.isEmpty())
        hint += crlf + QStringLiteral("no Formato ") + design.format + crlf + Name;
    editor->SetHint(hint);
    editor->SetShowHint(true);
    row.editor = editor;
}

void TBoxParametros::ConfirmaValores()
{
    if (P_ParametrosDados->State() == Db::dsBrowse)
        P_ParametrosDados->Edit();
    // The editor being typed in hands its text over with the post.
    P_ParametrosDados->Post();
    P_ParametrosDados->SaveToFile(Pasta + kArquivoValores, Db::dfXML);
    if (!ModoValores)
        P_ParametrosNomes->SaveToFile(Pasta + kArquivoDefinicoes, Db::dfXML);
}

void TBoxParametros::CancelaValores()
{
    for (TClientDataSet* d : {P_ParametrosDados, P_ParametrosNomes}) {
        if (d->Active() && d->State() != Db::dsBrowse)
            d->Cancel();
    }
}

void TBoxParametros::BOkClick(QObject*)
{
    // A value the field refuses raises here, and the dialog stays open for the correction.
    ConfirmaValores();
    SetModalResult(ModalResults::mrOk);
}

void TBoxParametros::FormShow(QObject*)
{
    BManutencao->SetVisible(!ModoValores);
    BManutencao->SetEnabled(!ModoValores);
    Tela->SetActivePage(ModoValores ? TelaComponentes : TelaManutencao);
    if (!ModoValores)
        SetCaption(QStringLiteral("Parâmetros"));
}

void TBoxParametros::BManutencaoClick(QObject*)
{
    Tela->SetActivePage(TelaManutencao);
}

namespace {
int showDialog(TBoxParametros& box)
{
    const int result = TBoxParametros::ShowModalProc()(box);
    if (result != ModalResults::mrOk)
        box.CancelaValores();
    box.FechaArquivosParametros();
    return result;
}
}

bool AceitaParametros(const QString& folder, const QString& Caption, const QStringList& Names)
{
    if (Names.isEmpty())
        return true;
    std::unique_ptr<TBoxParametros> box(new TBoxParametros(Application()));
    box->ModoValores = true;
    box->Pasta = folder;
    if (!box->AbreArquivosParametros())
        return false;
    box->SetCaption(Caption);
    for (const QString& name : Names)
        box->AdicionaParametro(name);
    return showDialog(*box) == ModalResults::mrOk;
}

int ConfiguraParametros(const QString& folder)
{
    std::unique_ptr<TBoxParametros> box(new TBoxParametros(Application()));
    box->ModoValores = false;
    box->Pasta = folder;
    if (!box->AbreArquivosParametros())
        return 0;
    return showDialog(*box);
}
