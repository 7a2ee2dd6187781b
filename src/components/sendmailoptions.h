#pragma once

#include "platform/controls/form.h"
#include "platform/mail/mailmessage.h"
#include "platform/mail/smtpclient.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TBitBtn;
class TComboBox;
class TComponent;
class TEdit;
class TGroupBox;
class TIniFile;
class TLabel;
class TPanel;
class TRadioButton;
class TRLGraphicStorage;

// The mail server a report is sent through: section "EMAIL" of "tessary.ini" (server, port,
// security, user, sender, certificate authorities). The password is not among them: it is typed in the send window and kept
// in memory for the rest of the run only, never written to a file.
struct MailServerSettings {
    QString host;
    int port = 587;
    SmtpSecurity security = SmtpSecurity::StartTls;
    QString user;
    QString senderAddress;
    QString senderName;
    // A PEM file of the authorities that sign the server's certificate, when not the system's.
    QString caFile;

    static MailServerSettings read(const TIniFile& ini);
    void write(TIniFile& ini) const;
};

// The window that asks how a previewed report is sent by e-mail: recipients, subject, the format
// of the attachment and the mail server. EnviarPorEmail runs the whole send: it shows the window,
// writes the report in the chosen format into a private temporary folder, zips it unless it is
// HTML, submits the message to the mail server and removes the files again.
class TFormSendMailOptions : public TForm
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormSendMailOptions(TComponent* AOwner = nullptr);
    ~TFormSendMailOptions() override;

    TPanel* PanelOpcoes = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* EditDestinatarios = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TEdit* EditAssunto = nullptr;
    TGroupBox* GroupBoxFormato = nullptr;
    TRadioButton* RadioButtonEXE = nullptr;
    TRadioButton* RadioButtonPDF = nullptr;
    TRadioButton* RadioButtonRTF = nullptr;
    TRadioButton* RadioButtonHTM = nullptr;
    TGroupBox* GroupBoxServidor = nullptr;
    TLabel* LabelServidor = nullptr;
    TEdit* EditServidor = nullptr;
    TLabel* LabelPorta = nullptr;
    TEdit* EditPorta = nullptr;
    TLabel* LabelSeguranca = nullptr;
    TComboBox* ComboSeguranca = nullptr;
    TLabel* LabelUsuario = nullptr;
    TEdit* EditUsuario = nullptr;
    TLabel* LabelSenha = nullptr;
    TEdit* EditSenha = nullptr;
    TLabel* LabelRemetente = nullptr;
    TEdit* EditRemetente = nullptr;
    TPanel* PanelSubmit = nullptr;
    TBitBtn* BitBtnEnviar = nullptr;
    TBitBtn* BitBtnCancelar = nullptr;

    // The pages being sent, the exported file's name and the zip's name (no folder).
    TRLGraphicStorage* Paginas = nullptr;
    QString NomeArquivo;
    QString NomeZip;

    // Refuses an empty subject, recipients that are not e-mail addresses and an incomplete mail
    // server, each with a plain box and the focus in the box to mend; otherwise closes with OK.
    Q_INVOKABLE void BitBtnEnviarClick(QObject* Sender);
    Q_INVOKABLE void BitBtnCancelarClick(QObject* Sender);
    // Sets the texts for the interface language: English (1033), Polish (1045), else Portuguese.
    Q_INVOKABLE void FormShow(QObject* Sender);

    // The server settings as the window shows them, and filling the window from them.
    MailServerSettings serverSettings() const;
    void setServerSettings(const MailServerSettings& settings);

    // Sends `Paginas` by e-mail (the preview's send action): the program's own last command-line
    // argument may fix the recipient, and the export filters are those of the program's preview
    // setup.
    static void EnviarPorEmail(TRLGraphicStorage& Paginas);
    // The same with the arguments (program name not included) and the components among which the
    // export filters are looked for given.
    static void EnviarPorEmail(TRLGraphicStorage& Paginas, const QStringList& arguments,
                               const QList<TComponent*>& filterCandidates);

    // The settings file the server settings are read from and written to; empty: "tessary.ini"
    // beside the executable.
    static QString SettingsFile;
    // Forgets the password typed earlier in this run.
    static void forgetPassword();

private:
    // The texts code sets, in the interface language.
    void setTexts();

    // Kept from the settings file: the window has no box for them.
    QString m_senderName;
    QString m_caFile;
};

// The name a file written from `subject` gets in the temporary folder and in the message: the
// characters no file name may hold (a folder separator, control characters, characters other
// systems refuse) become "_", leading dots and blanks go, and an empty result is "relatorio".
QString mailFileBaseName(const QString& subject);

// The message that carries an exported report: from the sender of `server` to the recipients typed
// (split at semicolons), with the subject, and one attachment: the exported file itself when it is
// HTML (`zip` false), otherwise a zip named after the file with ".zip" holding the file. The zip's
// entry is dated `zipTime` (now when invalid). Raises when the zip cannot be made.
MailMessage reportMailMessage(const MailServerSettings& server, const QString& recipients, const QString& subject,
                              const QString& fileName, const QByteArray& exported, bool zip,
                              const QDateTime& zipTime = {});

// The text of the error box of a send that failed, in the interface language, with the code, then
// the reason on a line of its own.
QString mailErrorText(int code, const QString& reason);
