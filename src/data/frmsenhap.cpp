/*
 * Runs the administrator password prompt. The constructor lays out a label, an edit that takes
 * capitals and masks them, and OK and Cancel buttons, and it hooks the show and key handlers. Each
 * show and each OK reopens the password file into the Senha dataset, so every decision follows
 * what is stored at that moment. FormShow clears the prompt and uses the stored hash to choose
 * between entering the password and setting a first one. OKBtnClick either checks the typed text
 * or passes to setFirstPassword, which takes the entry and its confirmation over two OK presses.
 * Abort stops a failed OK so the prompt stays open.
 */
#include "data/frmsenhap.h"

#include "data/adminpassword.h"
#include "data/datasettings.h"
#include "data/formdados.h"
#include "data/placecontrol.h"
#include "data/usuarios.h"
#include "platform/base/abort.h"
#include "platform/controls/buttons.h"
#include "platform/controls/edit.h"
#include "platform/controls/label.h"
#include "platform/controls/userservices.h"
#include "platform/db/clientdataset.h"
#include "platform/translations/languagecontroller.h"
#include "platform/translations/languagemanager.h"

QString TPasswordDlg::msgSenhaNaoConfere()
{
    // Static, so callers can build the message without a dialog. It passes the section, the key
    // and the Portuguese default text on each call.
    return languageText("FrmReplaceSenhaAdm", "MsgSenhaNaoConfere", "Atenção a Senha digitada Não Confere");
}

TPasswordDlg::TPasswordDlg(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("PasswordDlg"));
    SetCaption(QStringLiteral("Senha"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 250, 130);

    Label1 = placeControl<TLabel>(this, this, "Label1", 12, 12, 220, 16);
    Label1->SetCaption(QStringLiteral("Entre com a Senha:"));

    Password = placeControl<TEdit>(this, this, "Password", 12, 32, 222, 22);
    // Letters are made capitals as they are typed, so the text given to check and store is already
    // upper case.
    Password->SetCharCase(Controls::ecUpperCase);
    Password->SetPasswordChar(QStringLiteral("*"));
    Password->SetText(QString());
    Label1->SetFocusControl(Password);

    OKBtn = placeControl<TButton>(this, this, "OKBtn", 62, 70, 80, 26);
    OKBtn->SetCaption(QStringLiteral("&OK"));
    OKBtn->SetDefault(true);
    // Handlers are bound by name through TMethod, so these strings must match the Q_INVOKABLE
    // method names declared in the header.
    OKBtn->SetOnClick(TMethod{this, QStringLiteral("OKBtnClick")});
    CancelBtn = placeControl<TButton>(this, this, "CancelBtn", 154, 70, 80, 26);
    CancelBtn->SetCaption(QStringLiteral("&Cancelar"));
    CancelBtn->SetCancel(true);
    CancelBtn->SetOnClick(TMethod{this, QStringLiteral("CancelBtnClick")});

    // Owned by the form. It is filled only through openPasswordFile before it is read.
    Senha = new TClientDataSet(this);
    Senha->SetName(QStringLiteral("Senha"));

    SetOnShow(TMethod{this, QStringLiteral("FormShow")});
    // Enter answers OK and Esc cancels, as the default and cancel buttons of a dialog do.
    SetKeyPreview(true);
    SetOnKeyDown(TMethod{this, QStringLiteral("FormKeyDown")});
    // Built hidden; the caller decides when to show it.
    SetVisible(false);
    DKLanguageController1 = new TLanguageController(this, QStringLiteral("FrmReplaceSenhaAdm"));
    DKLanguageController1->SetName(QStringLiteral("DKLanguageController1"));
}

TPasswordDlg::~TPasswordDlg() = default;

void TPasswordDlg::openPasswordFile()
{
    // Loads the stored settings file from the data folder into Senha, using the scramble byte of
    // the current password settings. Both FormShow and OKBtnClick call it before reading the
    // stored hash.
    AdminPassword::openFile(*Senha, dataFolderFile(QStringLiteral("parametros.cds")),
                            PasswordSettings::current().scrambleByte);
}

namespace {
QString promptText(const char* key, const char* portuguese)
{
    // The key goes in as Latin-1 and the fallback as UTF-8, so the accented Portuguese defaults
    // come through intact.
    return LangManager().text(QStringLiteral("FrmReplaceSenhaAdm"), QString::fromLatin1(key),
                              QString::fromUtf8(portuguese));
}
} // namespace

void TPasswordDlg::FormShow(QObject*)
{
    // The dialog can be shown again after closing, so text from an earlier showing is cleared
    // here.
    Password->SetText(QString());
    openPasswordFile();
    m_firstEntry.clear();
    // The check uses isNull rather than isEmpty, so the translated label is captured only on the
    // first show. Later caption swaps can then put it back.
    if (m_enterCaption.isNull())
        m_enterCaption = Label1->Caption();
    // With no password stored the prompt sets the first one, typed twice.
    m_settingFirst = AdminPassword::storedHash(*Senha).isEmpty();
    Label1->SetCaption(m_settingFirst ? promptText("#MsgNovaSenha", "Nova senha de administrador:") : m_enterCaption);
}

void TPasswordDlg::OKBtnClick(QObject*)
{
    // The file is read again rather than relying on FormShow, so the branch below follows the
    // stored state at the moment OK is pressed.
    openPasswordFile();
    const QString stored = AdminPassword::storedHash(*Senha);
    if (stored.isEmpty()) {
        setFirstPassword();
        return;
    }
    // Abort ends the click without closing, so the prompt stays up with the typed text still in
    // the box for another try.
    if (!AdminPassword::check(*Senha, Password->Text())) {
        userServices().informationBox(promptText("#TituloSenha", "Senha"), msgSenhaNaoConfere(), true);
        Abort();
    }
    Q_EMIT passwordAccepted();
    Close();
}

void TPasswordDlg::setFirstPassword()
{
    // The text is taken and the box cleared before any check, so every path below, the aborts
    // included, leaves the box empty for the next entry.
    const QString typed = Password->Text();
    Password->SetText(QString());
    if (!m_settingFirst) {
        // The password file lost its password while the prompt was open: start over.
        m_settingFirst = true;
        m_firstEntry.clear();
        Label1->SetCaption(promptText("#MsgNovaSenha", "Nova senha de administrador:"));
        return;
    }
    // An empty password would let anyone in: it is never stored.
    if (typed.isEmpty()) {
        userServices().informationBox(promptText("#TituloSenha", "Senha"),
                                      promptText("#MsgSenhaVazia", "Digite a nova senha de administrador."), true);
        Abort();
    }
    // First OK of the pair: the entry is kept and the label asks for it again. The second OK
    // compares against it.
    if (m_firstEntry.isEmpty()) {
        m_firstEntry = typed;
        Label1->SetCaption(promptText("#MsgConfirmeSenha", "Confirme a nova senha:"));
        return;
    }
    // Both entries go through normalized before they are compared. On a mismatch the pair starts
    // over from the first entry.
    if (AdminPassword::normalized(typed) != AdminPassword::normalized(m_firstEntry)) {
        m_firstEntry.clear();
        Label1->SetCaption(promptText("#MsgNovaSenha", "Nova senha de administrador:"));
        userServices().informationBox(promptText("#TituloSenha", "Senha"),
                                      promptText("#MsgSenhasDiferentes", "As duas senhas digitadas não conferem."),
                                      true);
        Abort();
    }
    // The password is written only once both entries agree. The flag and caption are then reset,
    // so a later OK checks normally.
    AdminPassword::store(*Senha, typed);
    m_firstEntry.clear();
    m_settingFirst = false;
    Label1->SetCaption(m_enterCaption);
    Q_EMIT passwordAccepted();
    Close();
}

void TPasswordDlg::CancelBtnClick(QObject*)
{
    Close();
}

void TPasswordDlg::FormKeyDown(QObject*, quint16& Key, TShiftState)
{
    constexpr quint16 kVkReturn = 0x0D;
    constexpr quint16 kVkEscape = 0x1B;
    if (Key == kVkReturn) {
        // Zeroing Key consumes the keystroke so the edit does not also act on it. Click runs the
        // same handler as a mouse click, its Abort included.
        Key = 0;
        OKBtn->Click();
    } else if (Key == kVkEscape) {
        Key = 0;
        CancelBtn->Click();
    }
}
