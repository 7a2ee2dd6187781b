/*
 * Builds two windows over a parameter-definitions client dataset. The list window TFormParametros
 * loads the dataset from ArquivoDefinicoes each time it is shown and saves it back as XML when it
 * closes. The dialog TBoxAdicionaParametros has data controls that edit the record current in that
 * dataset. The list's button and its popup item both open the dialog, which is made on first use
 * unless one was set beforehand. The dialog is rebound to the list's data source before each modal
 * show. Both windows build their controls in code and hand their texts to a language controller.
 */
#include "data/formparametros.h"

#include "data/parametros.h"
#include "platform/base/stringlist.h"
#include "platform/controls/buttons.h"
#include "platform/controls/label.h"
#include "platform/controls/listbox.h"
#include "platform/controls/menus.h"
#include "platform/controls/panel.h"
#include "platform/db/clientdataset.h"
#include "platform/db/datasource.h"
#include "platform/dbcontrols/dbedit.h"
#include "platform/dbcontrols/dbgrid.h"
#include "platform/dbcontrols/dblists.h"
#include "platform/dbcontrols/dbnavigator.h"
#include "platform/translations/languagecontroller.h"
#include "platform/translations/languagemanager.h"

#include <QGuiApplication>

namespace {
// Creates a T owned by owner, gives it its component name, and sets a parent only when one is
// given, so owner and parent may differ.
template <class T> T* named(TComponent* owner, TWinControl* parent, const char* name)
{
    auto* c = new T(owner);
    c->SetName(QString::fromLatin1(name));
    if (parent)
        c->SetParent(parent);
    return c;
}
}

// --- The list window -------------------------------------------------------------------------

TFormParametros::TFormParametros(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("FormParametros"));
    SetCaption(QStringLiteral("Parametros Disponiveis"));
    SetBorderStyle(bsSizeToolWin);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 560, 320);

    cds = new TClientDataSet(this);
    cds->SetName(QStringLiteral("cds"));
    dsObjetoCampos = new TDataSource(this);
    dsObjetoCampos->SetName(QStringLiteral("dsObjetoCampos"));
    // With AutoEdit off, typing in a bound control does not put the dataset into edit state by
    // itself; the navigator's Edit or Insert button has to do that.
    dsObjetoCampos->SetAutoEdit(false);
    dsObjetoCampos->SetDataSet(cds);

    MenuSuspenso = new TPopupMenu(this);
    MenuSuspenso->SetName(QStringLiteral("MenuSuspenso"));
    // The menu item and SpeedButton1 both call SpeedButton1Click, so they open the same dialog;
    // "MRemover" closes the window through SpeedButton2Click.
    MAdicionarCampos = NewMenuItem(this, MenuSuspenso->Items(), "MAdicionarCampos", QStringLiteral("Parametros..."));
    MAdicionarCampos->SetOnClick(TMethod{this, QStringLiteral("SpeedButton1Click")});
    NewMenuItem(this, MenuSuspenso->Items(), nullptr, QStringLiteral("-"));
    MRemover = NewMenuItem(this, MenuSuspenso->Items(), "MRemover", QStringLiteral("Sair"));
    MRemover->SetOnClick(TMethod{this, QStringLiteral("SpeedButton2Click")});

    auto* top = named<TPanel>(this, this, "PBotoes");
    top->SetAlign(alTop);
    top->SetHeight(30);
    top->SetCaption(QString());
    SpeedButton1 = named<TSpeedButton>(this, top, "SpeedButton1");
    SpeedButton1->SetCaption(QStringLiteral("&Editar/Adicionar"));
    SpeedButton1->SetBounds(4, 3, 120, 24);
    SpeedButton1->SetOnClick(TMethod{this, QStringLiteral("SpeedButton1Click")});
    SpeedButton2 = named<TSpeedButton>(this, top, "SpeedButton2");
    SpeedButton2->SetCaption(QStringLiteral("&Fechar"));
    SpeedButton2->SetBounds(128, 3, 80, 24);
    SpeedButton2->SetOnClick(TMethod{this, QStringLiteral("SpeedButton2Click")});

    LCampos = named<TListBox>(this, this, "LCampos");
    LCampos->SetMultiSelect(true);
    LCampos->SetAlign(alClient);
    wwDBGrid1 = named<TDBGrid>(this, this, "wwDBGrid1");
    wwDBGrid1->SetAlign(alClient);
    wwDBGrid1->SetDataSource(dsObjetoCampos);

    // FormShow loads and FormClose saves, so the file is read again on every show and edits live
    // only between a show and its close.
    SetOnShow(TMethod{this, QStringLiteral("FormShow")});
    SetOnClose(TMethod{this, QStringLiteral("FormClose")});
    SetVisible(false);
    auto* translation = new TLanguageController(this, QStringLiteral("FormParametros"),
                                                {QStringLiteral("*.DataField"), QStringLiteral("*.Field"),
                                                 QStringLiteral("*.FieldName"), QStringLiteral("*.Font.Name")});
    translation->SetName(QStringLiteral("DKLanguageController1"));
}

TFormParametros::~TFormParametros() = default;

void TFormParametros::FormShow(QObject*)
{
    SpeedButton1->SetCaption(languageText("FormParametros", "BotaoEditar", "&Editar/Adicionar"));
    // Closing first means each show starts from the file's contents, not from the dataset left
    // over from the last show.
    cds->Close();
    cds->LoadFromFile(ArquivoDefinicoes);
}

void TFormParametros::FormClose(QObject*, TCloseAction&)
{
    // A dataset that is not open is not written, so the file keeps its former contents.
    if (!cds->Active())
        return;
    // A definition still being typed is kept.
    if (cds->State() != Db::dsBrowse)
        cds->Post();
    // Written to the same path it was read from, and always in XML form.
    cds->SaveToFile(ArquivoDefinicoes, Db::dfXML);
}

void TFormParametros::setAddDialog(TBoxAdicionaParametros* dialog)
{
    // Held in a QPointer, so if the given dialog is destroyed elsewhere the pointer becomes null
    // and the next click makes a new one.
    m_addDialog = dialog;
}

void TFormParametros::SpeedButton1Click(QObject*)
{
    // The dialog is owned by this window's owner rather than by the window, so freeing the list
    // window does not free it; the QPointer still notices when it is destroyed.
    if (!m_addDialog)
        m_addDialog = new TBoxAdicionaParametros(Owner());
    // Rebinding on each click points the dialog at this window's data source, even when the dialog
    // was set from outside.
    m_addDialog->bindTo(dsObjetoCampos);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor when the scope ends, including when ShowModal throws, so the wait cursor
    // lasts exactly as long as the dialog is open.
    struct Restore {
        ~Restore() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    m_addDialog->ShowModal();
}

void TFormParametros::SpeedButton2Click(QObject*)
{
    // Close runs FormClose, which posts any pending edit and saves the definitions.
    Close();
}

// --- The add/edit dialog ---------------------------------------------------------------------

TBoxAdicionaParametros::TBoxAdicionaParametros(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("BoxAdicionaParametros"));
    SetCaption(QStringLiteral("Adicionar Parametro"));
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    // Only the system menu icon, so the dialog has no minimise or maximise buttons.
    SetBorderIcons(TBorderIcons(biSystemMenu));
    SetBounds(0, 0, 360, 330);

    DBNavigator1 = named<TDBNavigator>(this, this, "DBNavigator1");
    DBNavigator1->SetBounds(8, 8, 200, 25);
    // No move buttons: the dialog works on whatever record the list's grid has made current, and
    // can insert, delete, edit, post or cancel it.
    DBNavigator1->SetVisibleButtons(TDBNavigator::TNavButtonSet(
        TDBNavigator::nbInsertButton | TDBNavigator::nbDeleteButton | TDBNavigator::nbEditButton
        | TDBNavigator::nbPostButton | TDBNavigator::nbCancelButton));

    const auto label = [this](const char* name, const QString& caption, int top) {
        auto* l = named<TLabel>(this, this, name);
        l->SetCaption(caption);
        l->SetBounds(8, top, 80, 16);
        return l;
    };
    label("LTipo", QStringLiteral("Tipo"), 44);
    DBComboBox1 = named<TDBComboBox>(this, this, "DBComboBox1");
    DBComboBox1->SetBounds(96, 40, 160, 21);
    DBComboBox1->SetCharCase(Controls::ecUpperCase);
    label("LParametro", QStringLiteral("Parametro"), 72);
    DBEdit2 = named<TDBEdit>(this, this, "DBEdit2");
    DBEdit2->SetBounds(96, 68, 100, 21);
    DBEdit2->SetCharCase(Controls::ecUpperCase);
    // Ten characters, matching the hint; the description below allows 25.
    DBEdit2->SetMaxLength(10);
    DBEdit2->SetHint(QStringLiteral("Informe uma \r\nDescrição\r\naté 10 caracteres"));
    DBEdit2->SetShowHint(true);
    label("LDescricao", QStringLiteral("Descrição"), 100);
    DBEdit3 = named<TDBEdit>(this, this, "DBEdit3");
    DBEdit3->SetBounds(96, 96, 240, 21);
    DBEdit3->SetCharCase(Controls::ecUpperCase);
    DBEdit3->SetMaxLength(25);
    DBEdit3->SetHint(QStringLiteral("Informe uma \r\nDescrição\r\naté 25 caracteres"));
    DBEdit3->SetShowHint(true);
    DBMemo1 = named<TDBMemo>(this, this, "DBMemo1");
    DBMemo1->SetBounds(96, 124, 240, 120);
    // The size label and edit are created and bound to "Tamanho" but kept hidden, so that field is
    // not edited through this dialog.
    LTamanho = label("LTamanho", QStringLiteral("Tamanho"), 256);
    LTamanho->SetVisible(false);
    DBEdit1 = named<TDBEdit>(this, this, "DBEdit1");
    DBEdit1->SetBounds(96, 252, 60, 21);
    DBEdit1->SetVisible(false);

    BOk = named<TBitBtn>(this, this, "BOk");
    BOk->SetCaption(QStringLiteral("&Ok"));
    // Both buttons only set the modal result, which closes the dialog. Neither posts nor cancels
    // the record, so a pending edit stays in the dataset until the list's FormClose posts it or
    // the navigator is used.
    BOk->SetModalResult(ModalResults::mrOk);
    BOk->SetBounds(166, 290, 80, 25);
    BCancela = named<TBitBtn>(this, this, "BCancela");
    BCancela->SetCaption(QStringLiteral("&Cancela"));
    BCancela->SetModalResult(ModalResults::mrCancel);
    BCancela->SetBounds(256, 290, 80, 25);

    SetOnShow(TMethod{this, QStringLiteral("FormShow")});
    SetVisible(false);
    auto* translation = new TLanguageController(this, QStringLiteral("BoxAdicionaParametros"),
                                                {QStringLiteral("*.DataField"), QStringLiteral("*.Field"),
                                                 QStringLiteral("*.FieldName"), QStringLiteral("*.Font.Name")});
    translation->SetName(QStringLiteral("DKLanguageController1"));
}

TBoxAdicionaParametros::~TBoxAdicionaParametros() = default;

void TBoxAdicionaParametros::bindTo(TDataSource* source)
{
    DBNavigator1->SetDataSource(source);
    // Bound through the Qt property system by property name, so the loop needs no common control
    // base type. A control without a declared "DataSource" or "DataField" property would get a
    // dynamic property instead of a binding.
    const std::pair<QObject*, const char*> bindings[] = {
        {DBComboBox1, "Tipo"}, {DBEdit2, "Nome"}, {DBEdit3, "Descricao"}, {DBMemo1, "Itens"}, {DBEdit1, "Tamanho"}};
    for (const auto& [control, field] : bindings) {
        control->setProperty("DataSource", QVariant::fromValue(source));
        control->setProperty("DataField", QString::fromLatin1(field));
    }
}

void TBoxAdicionaParametros::FormShow(QObject*)
{
    // The type words, one a line: a language may list fewer (English has no "VALOR").
    const QString words =
        languageText("BoxAdicionaParametros", "Tipos", "STRING\nINTEIRO\nVALOR\nDATA\nDATA E HORA\nFLOAT");
    // Cleared first so that repeated shows do not add the words again; the default text gives the
    // combo six items, in the order given.
    DBComboBox1->Items()->Clear();
    // SkipEmptyParts drops blank lines, so a trailing newline in a translation adds no empty
    // choice.
    for (const QString& word : words.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        DBComboBox1->Items()->Add(word);
}
