/*
 * Builds and runs a window over three client datasets: the users file of the data folder, shown in
 * a navigator and grid; the password record reached through AdminPassword; and an authentication
 * record held in memory and saved to a file the user picks. The controls are placed in code by
 * buildDesign, either in the constructor or, for withControlsOnFirstShow, on the first show.
 * FormCreate builds the authentication dataset, FormShow opens the users and password files, and
 * FormCloseQuery posts pending edits, stores a typed password and closes both. Before an
 * authentication record is posted, the texts of three unbound edits are enciphered into its
 * fields.
 */
#include "data/usuarios.h"

#include "data/adminpassword.h"
#include "data/crypt.h"
#include "data/datasettings.h"
#include "data/formdados.h"
#include "data/placecontrol.h"
#include "platform/base/abort.h"
#include "platform/base/stringlist.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/edit.h"
#include "platform/controls/label.h"
#include "platform/controls/panel.h"
#include "platform/controls/showexception.h"
#include "platform/controls/userservices.h"
#include "platform/db/clientdataset.h"
#include "platform/db/databaseerror.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/fielddefs.h"

#include <QKeyEvent>
#include "platform/dbcontrols/dbedit.h"
#include "platform/dbcontrols/dbgrid.h"
#include "platform/dbcontrols/dblists.h"
#include "platform/dbcontrols/dbnavigator.h"
#include "platform/translations/languagecontroller.h"
#include "platform/translations/languagemanager.h"

namespace {
// Every caption of the window is a label of the same fixed size, 150 by 16, at the given position.
TLabel* caption(TComponent* owner, TWinControl* parent, const char* name, const QString& text, int left, int top)
{
    auto* label = placeControl<TLabel>(owner, parent, name, left, top, 150, 16);
    label->SetCaption(text);
    return label;
}

// The data-aware controls reach each dataset only through one of these sources, so each dataset
// gets one.
TDataSource* sourceFor(TComponent* owner, const char* name, TDataSet* dataSet)
{
    auto* source = new TDataSource(owner);
    source->SetName(QString::fromLatin1(name));
    source->SetDataSet(dataSet);
    return source;
}

// CbDrive is sorted, so the order of this list does not decide the order the user sees.
const QStringList kDriveItems = {QStringLiteral("ado"),
                                 QStringLiteral("firebird-1.0"),
                                 QStringLiteral("firebird-1.5"),
                                 QStringLiteral("interbase-5"),
                                 QStringLiteral("interbase-6"),
                                 QStringLiteral("mssql"),
                                 QStringLiteral("mysql"),
                                 QStringLiteral("mysql-3.20"),
                                 QStringLiteral("mysql-3.23"),
                                 QStringLiteral("mysql-4.0"),
                                 QStringLiteral("mysql-4.1"),
                                 QStringLiteral("oracle"),
                                 QStringLiteral("oracle-9i"),
                                 QStringLiteral("postgresql"),
                                 QStringLiteral("postgresql-7.3"),
                                 QStringLiteral("postgresql-7.4"),
                                 QStringLiteral("postgresql-8.x"),
                                 QStringLiteral("sqlite"),
                                 QStringLiteral("sqlite-2.8"),
                                 QStringLiteral("sybase")};

// A Post is only valid in these two states, so callers post only when this is true.
bool isEditing(const TDataSet* dataSet)
{
    return dataSet->State() == Db::dsEdit || dataSet->State() == Db::dsInsert;
}
} // namespace

TFormUsuarios::TFormUsuarios(TComponent* AOwner) : TFormUsuarios(AOwner, MakeControls::Now) {}

// With MakeControls::Now, the controls and the translation exist before the constructor returns.
// Otherwise only the language controller is made here, and the rest waits for the first show.
TFormUsuarios::TFormUsuarios(TComponent* AOwner, MakeControls when) : TForm(AOwner)
{
    SetName(QStringLiteral("FormUsuarios"));
    SetCaption(QStringLiteral("Usuários"));
    SetFormStyle(fsStayOnTop);
    SetBorderIcons(TBorderIcons(biSystemMenu));
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 600, 540);
    SetVisible(false);
    if (when == MakeControls::Now) {
        buildDesign();
        addTranslation();
        return;
    }
    // The caption is in the language shown from the start; the controls' texts once they exist.
    addTranslation();
    // DoCreate runs after buildDesign, because buildDesign is what sets the create handler and
    // makes the datasets that handler uses. The language file is applied here because the controls
    // did not exist when the controller was made.
    makeControlsOnFirstShow([this] {
        buildDesign();
        DKLanguageController1->apply(LangManager().activeFile());
        runGuarded([this] { DoCreate(); });
    });
}

TFormUsuarios* TFormUsuarios::withControlsOnFirstShow(TComponent* AOwner)
{
    return new TFormUsuarios(AOwner, MakeControls::OnFirstShow);
}

TFormUsuarios::~TFormUsuarios() = default;

// The controller's section name "BoxConfUsers" is also the section that SpeedButton3Click reads
// its message from.
void TFormUsuarios::addTranslation()
{
    DKLanguageController1 = new TLanguageController(this, QStringLiteral("BoxConfUsers"),
                                                    {QStringLiteral("*.DataField"), QStringLiteral("*.FileName")});
    DKLanguageController1->SetName(QStringLiteral("DKLanguageController1"));
}

void TFormUsuarios::buildDesign()
{
    Usuarios = new TClientDataSet(this);
    Usuarios->SetName(QStringLiteral("Usuarios"));
    // Handlers are bound by method name, so renaming UsuariosBeforePost or AutenticacaoBeforePost
    // means changing these strings too.
    Usuarios->setProperty("BeforePost", QVariant::fromValue(TMethod{this, QStringLiteral("UsuariosBeforePost")}));
    DsUsuarios = sourceFor(this, "DsUsuarios", Usuarios);
    ClientDataSet1 = new TClientDataSet(this);
    ClientDataSet1->SetName(QStringLiteral("ClientDataSet1"));
    DsSenha = sourceFor(this, "DsSenha", ClientDataSet1);
    Autenticacao = new TClientDataSet(this);
    Autenticacao->SetName(QStringLiteral("Autenticacao"));
    Autenticacao->setProperty("BeforePost",
                              QVariant::fromValue(TMethod{this, QStringLiteral("AutenticacaoBeforePost")}));
    DsAutenticacao = sourceFor(this, "DsAutenticacao", Autenticacao);

    DBNavigator1 = placeControl<TDBNavigator>(this, this, "DBNavigator1", 8, 8, 270, 25);
    DBNavigator1->SetDataSource(DsUsuarios);
    DBNavigator1->SetVisibleButtons(TDBNavigator::TNavButtonSet::fromInt(0x1FF));
    DBGrid1 = placeControl<TDBGrid>(this, this, "DBGrid1", 8, 38, 584, 150);
    DBGrid1->SetDataSource(DsUsuarios);
    DBEdit3 = placeControl<TDBEdit>(this, this, "DBEdit3", 8, 194, 548, 22);
    DBEdit3->SetDataSource(DsUsuarios);
    DBEdit3->SetDataField(QStringLiteral("caminhopadrao"));
    SpeedButton2 = placeControl<TSpeedButton>(this, this, "SpeedButton2", 562, 194, 30, 22);
    SpeedButton2->SetCaption(QStringLiteral("..."));
    SpeedButton2->SetOnClick(TMethod{this, QStringLiteral("SpeedButton2Click")});

    caption(this, this, "Label1", QStringLiteral("Senha"), 8, 224);
    // Despite its name, DBEdit1 is a plain edit bound to no field, and at most 10 characters long.
    // FormCloseQuery stores its text through AdminPassword::store.
    DBEdit1 = placeControl<TEdit>(this, this, "DBEdit1", 8, 242, 130, 22);
    DBEdit1->SetMaxLength(10);
    DBEdit1->SetPasswordChar(QStringLiteral("*"));
    // The prompt types in capitals, so a password is set in capitals too.
    DBEdit1->SetCharCase(Controls::ecUpperCase);
    DBEdit1->SetText(QString());
    caption(this, this, "Label2", QStringLiteral("Edição de Dados ?"), 150, 224);
    // Bound to the "INSERT" field of the password dataset.
    DBEdit2 = placeControl<TDBEdit>(this, this, "DBEdit2", 150, 242, 40, 22);
    DBEdit2->SetCharCase(Controls::ecUpperCase);
    DBEdit2->SetDataSource(DsSenha);
    DBEdit2->SetDataField(QStringLiteral("INSERT"));

    GroupBox1 = placeControl<TGroupBox>(this, this, "GroupBox1", 8, 274, 584, 214);
    GroupBox1->SetCaption(QStringLiteral("Parametros para gerar arquivo de autenticação"));
    // Each row pairs an edit member with its caption, and the label sits 16 pixels above the edit.
    // For example, EdtServidor at top 36 gets Label3 at top 20.
    struct DbEditRow {
        TDBEdit** field;
        const char* name;
        const char* dataField;
        const char* label;
        const char* labelText;
        int left, top, width;
    };
    const DbEditRow rows[] = {
        {&EdtServidor, "EdtServidor", "servidor", "Label3", "Servidor", 10, 36, 180},
        {&EdtUsuario, "EdtUsuario", "Usuario", "Label5", "Usuario", 340, 36, 130},
        {&EdtBanco, "EdtBanco", "banco", "Label6", "Banco", 10, 82, 318},
        {&EdtPorta, "EdtPorta", "porta", "Label7", "Porta", 340, 82, 70},
    };
    for (const DbEditRow& r : rows) {
        caption(this, GroupBox1, r.label, QString::fromUtf8(r.labelText), r.left, r.top - 16);
        *r.field = placeControl<TDBEdit>(this, GroupBox1, r.name, r.left, r.top, r.width, 22);
        (*r.field)->SetDataSource(DsAutenticacao);
        (*r.field)->SetDataField(QString::fromLatin1(r.dataField));
    }
    caption(this, GroupBox1, "Label4", QStringLiteral("Type"), 200, 20);
    // Bound to "Drive", which createAuthentication makes 40 characters long.
    CbDrive = placeControl<TDBComboBox>(this, GroupBox1, "CbDrive", 200, 36, 130, 22);
    CbDrive->SetSorted(true);
    for (const QString& item : kDriveItems)
        CbDrive->Items()->Add(item);
    CbDrive->SetDataSource(DsAutenticacao);
    CbDrive->SetDataField(QStringLiteral("Drive"));

    caption(this, GroupBox1, "Label8", QStringLiteral("Senha"), 10, 112);
    // EdtSenha, EdtSoapSenha and EdtSoapUsuario are bound to no field. Their texts reach the
    // record only in AutenticacaoBeforePost, and only in enciphered form.
    EdtSenha = placeControl<TEdit>(this, GroupBox1, "EdtSenha", 10, 128, 120, 22);
    EdtSenha->SetPasswordChar(QStringLiteral("*"));
    EdtSenha->SetText(QString());
    GroupBox2 = placeControl<TGroupBox>(this, GroupBox1, "GroupBox2", 140, 106, 270, 58);
    GroupBox2->SetCaption(QStringLiteral("Dados Para SOAP"));
    caption(this, GroupBox2, "Label9", QStringLiteral("Senha"), 8, 16);
    EdtSoapSenha = placeControl<TEdit>(this, GroupBox2, "EdtSoapSenha", 8, 30, 120, 22);
    EdtSoapSenha->SetPasswordChar(QStringLiteral("*"));
    EdtSoapSenha->SetText(QString());
    caption(this, GroupBox2, "Label10", QStringLiteral("Usuario"), 138, 16);
    EdtSoapUsuario = placeControl<TEdit>(this, GroupBox2, "EdtSoapUsuario", 138, 30, 120, 22);
    EdtSoapUsuario->SetText(QString());
    SpeedButton3 = placeControl<TSpeedButton>(this, GroupBox1, "SpeedButton3", 420, 124, 90, 28);
    SpeedButton3->SetCaption(QStringLiteral("&Gravar"));
    SpeedButton3->SetOnClick(TMethod{this, QStringLiteral("SpeedButton3Click")});

    caption(this, GroupBox1, "Label11", QStringLiteral("Key"), 10, 176);
    // SpeedButton4 replaces this edit's text with its enciphered form.
    Edit1 = placeControl<TEdit>(this, GroupBox1, "Edit1", 44, 172, 366, 22);
    Edit1->SetColor(TColor(Colors::clYellow));
    Edit1->SetHint(QStringLiteral("Password\nDatabaBase"));
    Edit1->SetShowHint(true);
    Edit1->SetText(QString());
    SpeedButton4 = placeControl<TSpeedButton>(this, GroupBox1, "SpeedButton4", 420, 170, 90, 26);
    SpeedButton4->SetCaption(QStringLiteral("&Key"));
    SpeedButton4->SetHint(QStringLiteral("Key Run"));
    SpeedButton4->SetShowHint(true);
    SpeedButton4->SetOnClick(TMethod{this, QStringLiteral("SpeedButton4Click")});

    SpeedButton1 = placeControl<TSpeedButton>(this, this, "SpeedButton1", 500, 498, 92, 30);
    SpeedButton1->SetCaption(QStringLiteral("&Fechar"));
    SpeedButton1->SetOnClick(TMethod{this, QStringLiteral("SpeedButton1Click")});

    // Chooses the file that SpeedButton3Click writes the authentication record to, and asks before
    // replacing an existing file.
    DSalva = new TSaveDialog(this);
    DSalva->SetName(QStringLiteral("DSalva"));
    DSalva->SetFilter(QStringLiteral("Arquivo Tessary (*.xml)|*.xml"));
    DSalva->SetFileName(QStringLiteral("Daravodad.xml"));
    DSalva->SetOptions(DSalva->Options() | Controls::ofOverwritePrompt);

    SetOnCreate(TMethod{this, QStringLiteral("FormCreate")});
    SetOnShow(TMethod{this, QStringLiteral("FormShow")});
    SetOnCloseQuery(TMethod{this, QStringLiteral("FormCloseQuery")});
}

// Closing first makes Open read the file again. The display labels are set after Open because the
// fields exist only then, and a field the file lacks is skipped.
void TFormUsuarios::openUsers()
{
    Usuarios->Close();
    Usuarios->SetFileName(dataFolderFile(QStringLiteral("tessary.cds")));
    Usuarios->Open();
    if (TField* user = Usuarios->FindField(QStringLiteral("Usuario")))
        user->SetDisplayLabel(QStringLiteral("User"));
    if (TField* path = Usuarios->FindField(QStringLiteral("caminhopadrao")))
        path->SetDisplayLabel(QStringLiteral("Path"));
}

// Makes an empty in-memory record layout. The sizes limit the enciphered secrets checked in
// AutenticacaoBeforePost: 40 for password, 30 for soap_password and 20 for soap_user.
void TFormUsuarios::createAuthentication()
{
    Autenticacao->Close();
    TFieldDefs* defs = Autenticacao->FieldDefs();
    defs->Clear();
    defs->Add(QStringLiteral("servidor"), Db::ftString, 100);
    defs->Add(QStringLiteral("Drive"), Db::ftString, 40);
    defs->Add(QStringLiteral("Usuario"), Db::ftString, 40);
    defs->Add(QStringLiteral("banco"), Db::ftString, 100);
    defs->Add(QStringLiteral("porta"), Db::ftInteger);
    defs->Add(QStringLiteral("password"), Db::ftString, 40);
    defs->Add(QStringLiteral("soap_password"), Db::ftString, 30);
    defs->Add(QStringLiteral("soap_user"), Db::ftString, 20);
    Autenticacao->CreateDataSet();
}

void TFormUsuarios::FormCreate(QObject*)
{
    // The users file is opened when the window is shown. The main window has read it at start-up
    // already and told the user once when it is missing; the same box again here said nothing new.
    createAuthentication();
}

// The users file is read again on each show, so what the last close wrote is what the user sees.
// The password file is opened with the scramble byte of the current password settings.
void TFormUsuarios::FormShow(QObject*)
{
    openUsers();
    AdminPassword::openFile(*ClientDataSet1, dataFolderFile(QStringLiteral("parametros.cds")),
                            PasswordSettings::current().scrambleByte);
    // A new password is typed here; the stored one is never shown.
    DBEdit1->SetText(QString());
}

void TFormUsuarios::FormCloseQuery(QObject*, bool& CanClose)
{
    // A user being edited is posted (an empty name refuses, and the window stays open to say so),
    // and the users file is written.
    if (Usuarios->Active()) {
        if (isEditing(Usuarios))
            Usuarios->Post();
        Usuarios->Close();
    }
    if (ClientDataSet1->Active()) {
        if (isEditing(ClientDataSet1))
            ClientDataSet1->Post();
        // An empty edit leaves the stored password as it was.
        if (!DBEdit1->Text().isEmpty())
            AdminPassword::store(*ClientDataSet1, DBEdit1->Text());
        ClientDataSet1->Close();
    }
    // Cleared so that a typed password does not stay in the hidden window until the next show.
    DBEdit1->SetText(QString());
    CanClose = true;
}

// An empty name shows a message and Abort cancels the post, so the record stays in edit. Any other
// name is stored in capitals: "ana" becomes "ANA".
void TFormUsuarios::UsuariosBeforePost(QObject*)
{
    TField* user = Usuarios->FieldByName(QStringLiteral("Usuario"));
    if (user->AsString().isEmpty()) {
        userServices().informationBox(QStringLiteral("!!"), QStringLiteral("Not Is null User"), true);
        Abort();
    }
    user->SetAsString(user->AsString().toUpper());
}

// Each secret edit's text is enciphered with Crypt in mode "C" and checked against its field's
// size. A result that is too long raises EDatabaseError, naming the caption and the clear-text
// limit that clearCapacity gives for that size, and the post is refused.
void TFormUsuarios::AutenticacaoBeforePost(QObject*)
{
    struct Secret {
        const char* field;
        const TEdit* edit;
        const char* caption;
    };
    const Secret secrets[] = {{"password", EdtSenha, "Senha"},
                              {"soap_user", EdtSoapUsuario, "Usuario (SOAP)"},
                              {"soap_password", EdtSoapSenha, "Senha (SOAP)"}};
    // Checked first, so a refused post changes no field.
    QList<QPair<TField*, QString>> values;
    for (const Secret& s : secrets) {
        TField* field = Autenticacao->FieldByName(QString::fromLatin1(s.field));
        const QString enciphered = Crypt(QStringLiteral("C"), s.edit->Text());
        if (enciphered.size() > field->Size())
            throw EDatabaseError(QStringLiteral("\"%1\" is too long: at most %2 characters fit the authentication file")
                                     .arg(QString::fromLatin1(s.caption))
                                     .arg(clearCapacity(field->Size())));
        values.append({field, enciphered});
    }
    // Written only after all three secrets fit, so a refused post leaves every field as it was.
    for (const auto& [field, text] : values)
        field->SetAsString(text);
}

void TFormUsuarios::SpeedButton1Click(QObject*)
{
    Close();
}

// Escape with no modifier acts as the Fechar button, so closing goes through FormCloseQuery.
// Escape with a modifier, and every other event, goes to the base form.
bool TFormUsuarios::widgetEvent(QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        SpeedButton1->Click();
        return true;
    }
    return TForm::widgetEvent(event);
}

// Empties the current user's caminhopadrao and posts it at once, which runs UsuariosBeforePost and
// so still needs a user name.
void TFormUsuarios::SpeedButton2Click(QObject*)
{
    Usuarios->Edit();
    Usuarios->FieldByName(QStringLiteral("caminhopadrao"))->SetAsString(QString());
    Usuarios->Post();
    // Read again as the window reads it, so the columns keep their captions.
    openUsers();
}

// The record is put into edit, or appended when the dataset is empty, so that Post always runs
// AutenticacaoBeforePost and enciphers the current edits even when no bound field changed.
void TFormUsuarios::SpeedButton3Click(QObject*)
{
    if (!isEditing(Autenticacao)) {
        if (Autenticacao->IsEmpty())
            Autenticacao->Append();
        else
            Autenticacao->Edit();
    }
    Autenticacao->Post();
    // Cancelling the dialog, or leaving the name empty, leaves the record posted but writes no
    // file.
    if (!DSalva->Execute())
        return;
    const QString fileName = DSalva->FileName();
    if (fileName.isEmpty())
        return;
    Autenticacao->SaveToFile(fileName);
    // The text comes from the "BoxConfUsers" section, with the given default, and the file name
    // follows it.
    ShowMessage(languageText("BoxConfUsers", "MsgArquivoGerado", "Foi Gerado o Arquivo..:") + fileName);
    Autenticacao->Close();
    Autenticacao->Open();
}

// The text is enciphered in place, so a second click enciphers the already enciphered text again.
void TFormUsuarios::SpeedButton4Click(QObject*)
{
    Edit1->SetText(Crypt(QStringLiteral("C"), Edit1->Text()));
}
