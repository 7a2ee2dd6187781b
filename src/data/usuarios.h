#pragma once

#include "platform/controls/form.h"

#include <QPointer>
#include <QString>

class TClientDataSet;
class TDataSource;
class TDBComboBox;
class TDBEdit;
class TDBGrid;
class TDBNavigator;
class TEdit;
class TGroupBox;
class TLanguageController;
class TSaveDialog;
class TSpeedButton;

// The users window: the users file (user names and their default folders), a new administrator
// password and the data-editing flag, the database password enciphered for the command line, and
// the authentication file (one record of connection settings with its secrets enciphered) written
// where the user chooses.
class TFormUsuarios : public TForm
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormUsuarios(TComponent* AOwner = nullptr);
    ~TFormUsuarios() override;
    // The window the start makes, shown only by the password box's command: its controls are
    // made, and its creation handler runs, when it is first shown.
    static TFormUsuarios* withControlsOnFirstShow(TComponent* AOwner);

    // Users ("Usuario" string 30, "caminhopadrao" string 120).
    TClientDataSet* Usuarios = nullptr;
    TDataSource* DsUsuarios = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    TDBNavigator* DBNavigator1 = nullptr;
    TDBEdit* DBEdit3 = nullptr;           // "caminhopadrao"
    TSpeedButton* SpeedButton2 = nullptr; // "...": empties the current user's folder

    // The password file. DBEdit1 takes a new administrator password (empty: the stored one stays);
    // it never shows the stored one.
    TClientDataSet* ClientDataSet1 = nullptr;
    TDataSource* DsSenha = nullptr;
    TEdit* DBEdit1 = nullptr;
    TDBEdit* DBEdit2 = nullptr; // "INSERT", in capitals

    // The authentication record. The three secrets are typed in clear into plain edits and
    // enciphered into their fields on every post, so a second post never enciphers them twice.
    TClientDataSet* Autenticacao = nullptr;
    TDataSource* DsAutenticacao = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TDBEdit *EdtServidor = nullptr, *EdtUsuario = nullptr, *EdtBanco = nullptr, *EdtPorta = nullptr;
    TDBComboBox* CbDrive = nullptr;
    TEdit* EdtSenha = nullptr;
    TGroupBox* GroupBox2 = nullptr; // "Dados Para SOAP"
    TEdit *EdtSoapSenha = nullptr, *EdtSoapUsuario = nullptr;
    TSpeedButton* SpeedButton3 = nullptr; // "&Gravar"
    TEdit* Edit1 = nullptr;               // "Key": a text to encipher
    TSpeedButton* SpeedButton4 = nullptr; // "&Key"
    TSpeedButton* SpeedButton1 = nullptr; // "&Fechar"
    TSaveDialog* DSalva = nullptr;
    TLanguageController* DKLanguageController1 = nullptr;

    Q_INVOKABLE void FormCreate(QObject* Sender);
    Q_INVOKABLE void FormShow(QObject* Sender);
    // Every close: a new administrator password typed is stored (hashed), the users written.
    Q_INVOKABLE void FormCloseQuery(QObject* Sender, bool& CanClose);
    // An empty user name is refused; names are stored in capitals.
    Q_INVOKABLE void UsuariosBeforePost(QObject* DataSet);
    // Enciphers the three secrets from their edits; a value too long for its field once enciphered
    // is refused with the field's limit.
    Q_INVOKABLE void AutenticacaoBeforePost(QObject* DataSet);
    Q_INVOKABLE void SpeedButton1Click(QObject* Sender);
    Q_INVOKABLE void SpeedButton2Click(QObject* Sender);
    // Posts the authentication record and writes it to the file the save dialog names; a cancelled
    // dialog writes nothing.
    Q_INVOKABLE void SpeedButton3Click(QObject* Sender);
    Q_INVOKABLE void SpeedButton4Click(QObject* Sender);

    // The longest clear text a field holds once enciphered (2 x (n + 1) digits).
    static int clearCapacity(int fieldSize) { return fieldSize / 2 - 1; }

protected:
    // Esc not taken by the control with the focus (an open cell editor, a drop-down) is the close
    // button's: the window has no other way to leave it from the keyboard.
    bool widgetEvent(QEvent* event) override;

private:
    enum class MakeControls {
        Now,
        OnFirstShow
    };
    TFormUsuarios(TComponent* AOwner, MakeControls when);
    void buildDesign();
    void addTranslation();
    void openUsers();
    void createAuthentication();
};
