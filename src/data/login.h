#pragma once

#include "data/loginsettings.h"
#include "platform/controls/form.h"
#include "platform/db/zconnection.h"

#include <QPointer>
#include <QString>

class TComboBox;
class TEdit;
class TImage;
class TLabel;
class TLanguageController;
class TSpeedButton;

// The login form: shown when the program starts without connection arguments. The user picks a
// database kind and enters host, port, database, login, password and schema; OK applies them to the
// shared connection, connects once to test them, keeps the kind's settings in section
// "BancoDataBase" of "tessary.ini" and disconnects again. The form also chooses the interface
// language for the run. Cancel ends the program; nothing else closes the form.
class TfrmLogin : public TForm
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TfrmLogin(TComponent* AOwner = nullptr);
    ~TfrmLogin() override;

    TComboBox* List = nullptr;
    TEdit *edtHost = nullptr, *edtPort = nullptr, *edtDatabase = nullptr, *edtEsquema = nullptr, *edtLogin = nullptr,
          *edtPassword = nullptr;
    TComboBox* cbLanguage = nullptr;
    TSpeedButton* SpeedButton2 = nullptr; // "&OK"
    TSpeedButton* SpeedButton1 = nullptr; // "&Cancelar"
    TImage* Image1 = nullptr;
    TLanguageController* DKLanguageController1 = nullptr;

    // Where the form works: the connection it tests (the data module's by default), the settings
    // file, and the folder of the language files and of the connection properties file
    // "tessary.dat" (the executable's folder by default).
    void setConnection(TZConnection* connection) { m_connection = connection; }
    void setSettingsFile(const QString& fileName) { m_settingsFile = fileName; }
    void setProgramFolder(const QString& folder) { m_programFolder = folder; }

    // True once Cancel was chosen: the program must end.
    bool cancelled() const { return m_cancelled; }
    // The settings as kept now (read when a kind is chosen, updated by a successful OK).
    const Login::Settings& settings() const { return m_settings; }
    Login::Edits edits() const;

    Q_INVOKABLE void FormShow(QObject* Sender);
    Q_INVOKABLE void ListChange(QObject* Sender);
    // OK: connect once with the edits, keep the settings, disconnect and close. Any failure raises,
    // with nothing kept, and the form stays open.
    Q_INVOKABLE void SpeedButton2Click(QObject* Sender);
    // Cancel: close and end the program.
    Q_INVOKABLE void SpeedButton1Click(QObject* Sender);
    // Enter in the password or schema edit acts as OK.
    Q_INVOKABLE void edtPasswordKeyPress(QObject* Sender, quint16& Key, TShiftState Shift);
    Q_INVOKABLE void cbLanguageChange(QObject* Sender);
    Q_INVOKABLE void cbLanguageEnter(QObject* Sender);
    // Alt+F4 is swallowed.
    Q_INVOKABLE void FormKeyDown(QObject* Sender, quint16& Key, TShiftState Shift);
    // The window manager's close button does not leave the form either.
    Q_INVOKABLE void FormCloseQuery(QObject* Sender, bool& CanClose);

private:
    void LeConfiguracaoLogin();
    void GravaConfiguracaoLogin();
    void fillLanguages();
    void buildDesign();

    TZConnection* connection() const;

    Login::Settings m_settings;
    QString m_section;
    quint16 m_idioma = 0;
    QString m_settingsFile;
    QString m_programFolder;
    QPointer<TZConnection> m_connection;
    bool m_cancelled = false;
    bool m_leaving = false;
};

// Puts the login form into the data module's start (userServices().login): shown modally with
// the data module's connection; a cancelled login marks the data module so the start ends.
void installLoginForm();
