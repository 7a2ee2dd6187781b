/*
 * Runs the dialog that e-mails a report's pages. The constructor builds every control in code, and
 * setTexts fills their texts from the language files with Portuguese defaults, once at
 * construction and again on each show. EnviarPorEmail fills the dialog from the ini file and the
 * password kept for this run, then shows it modally. BitBtnEnviarClick closes it with OK only when
 * the subject, recipients, server, port and sender pass. After OK, the server settings are written
 * back and the pages are exported into a temporary folder. The file is then read, zipped for every
 * format except HTML, and sent by SMTP, with an error box if the send fails.
 */
#include "components/sendmailoptions.h"

#include "platform/base/errors.h"
#include "platform/base/inifile.h"
#include "platform/base/wholefile.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combobox.h"
#include "platform/controls/edit.h"
#include "platform/controls/label.h"
#include "platform/controls/panel.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/userservices.h"
#include "platform/mail/mailmessage.h"
#include "platform/mail/ziparchive.h"
#include "platform/pages/graphicstorage.h"
#include "platform/report/rlfilter.h"
#include "platform/report/rlpreviewsetup.h"
#include "platform/reportengine/exportfilters.h"
#include "platform/translations/languagecontroller.h"
#include "platform/translations/languagemanager.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <type_traits>

// When not empty, this file replaces the default ini file next to the program.
QString TFormSendMailOptions::SettingsFile;

namespace {

// All server settings are read and written under this ini section.
const QString kSection = QStringLiteral("EMAIL");
// The window's first translation section, also for the texts its code sets.
constexpr const char* kTextSection = "FrmSendMail";
constexpr int kLanguagePolish = 1045;

// The window knows Polish without a Polish language file (a file of that language may still
// change them). The failed send's box is English in Polish.
void registerPolishTexts()
{
    // A function-local static, so the texts are registered on the first call only. The "#" names
    // are the ones setTexts and mailErrorText look up.
    static const bool registered = [] {
        const std::pair<const char*, const char*> polish[] = {
            {"TituloJanela", "Wyslij raport mailem"},
            {"Destinatarios", "Adres(y):"},
            {"SepareDestinatarios", "Rozdziel wiele adresów srednikiem \";\""},
            {"Assunto", "Temat:"},
            {"Formato", "Wybierz format raportu: "},
            {"FormatoEXE", "Automatyczne drukowanie"},
            {"FormatoPDF", "PDF"},
            {"FormatoRTF", "Rich Text Format (Word i OpenOffice)"},
            {"FormatoHTM", "Strona WWW (HTML)"},
            {"BotaoEnviar", "&Wyslij"},
            {"BotaoCancelar", "&Anuluj"},
            {"MsgAssunto", "Podaj temat"},
            {"MsgErroEnvio",
             "E-mail can not be sent or has been cancelled by the sending User, check and try again(%1)."},
        };
        TLanguageFile::Entries texts;
        for (const auto& [name, text] : polish)
            texts.append({QLatin1Char('#') + QLatin1String(name), QString::fromUtf8(text)});
        LangManager().addBuiltInTexts(kLanguagePolish, QLatin1String(kTextSection), texts);
        return true;
    }();
    (void)registered;
}
// The message dialog's kinds and buttons (userServices().messageDialog).
constexpr int kErrorDialog = 1;
constexpr quint32 kOkButton = 1u << 2;
// An exported report larger than this is not something a mail server takes.
constexpr qint64 kMaxAttachmentSize = 512LL * 1024 * 1024;
// File names stay well under the 255 bytes most file systems allow, with room for the extension
// and for characters that take several bytes in UTF-8.
constexpr int kMaxFileBaseLength = 60;

// The password typed in this run: kept so the user types it once, never written anywhere.
QString& sessionPassword()
{
    // Lives until the program ends and is shared by every dialog of the process. The ini file
    // never receives it.
    static QString password;
    return password;
}

QString settingsFileName()
{
    // The default is tessary.ini in the program's folder.
    if (!TFormSendMailOptions::SettingsFile.isEmpty())
        return TFormSendMailOptions::SettingsFile;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tessary.ini");
}

// Indexed by the SmtpSecurity value both when reading and when writing, and in the same order as
// the security combo's items.
const char* const kSecurityNames[] = {"NENHUMA", "STARTTLS", "SSL"};

template <class T>
T* control(TFormSendMailOptions* form, TWinControl* parent, const char* name, int left, int top, int width, int height)
{
    // Every control is owned by the form, so it is freed with the form.
    auto* c = new T(form);
    c->SetName(QString::fromLatin1(name));
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    // An edit takes its name as its text, as it does when dropped on a form at design time.
    if constexpr (std::is_base_of_v<TCustomEdit, T>)
        c->SetText(QString());
    return c;
}

TLabel* label(TFormSendMailOptions* form, TWinControl* parent, const char* name, int left, int top)
{
    auto* l = new TLabel(form);
    l->SetName(QString::fromLatin1(name));
    l->SetParent(parent);
    l->SetLeft(left);
    l->SetTop(top);
    return l;
}

// The error box of a failed send: the text and one OK button.
void showMailError(int code, const QString& reason)
{
    // Used both for a message that fails validation (code 0) and for a failed SMTP send.
    userServices().messageDialog(mailErrorText(code, reason), kErrorDialog, kOkButton);
}

enum class Format {
    // No format that can be exported is chosen, and the send is dropped.
    None,
    // The pages' own file (.rpf), written without an export filter.
    Prepared,
    Pdf,
    Rtf,
    Html
};

// Puts the override cursor up while the message is submitted, and down again on every way out.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}

QString mailFileBaseName(const QString& subject)
{
    QString name;
    for (QChar c : subject) {
        const bool bad = c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("/\\:*?\"<>|").contains(c);
        name += bad ? QChar(u'_') : c;
    }
    // Leading dots and spaces are removed, so the name is never hidden and never starts blank.
    while (!name.isEmpty() && (name.front() == QLatin1Char('.') || name.front().isSpace()))
        name.remove(0, 1);
    // Trimmed again after the cut, since the cut can end on a space. For example, " .Vendas:
    // norte/sul?" becomes "Vendas_ norte_sul_". A subject with nothing left, such as "...", gives
    // "relatorio".
    name = name.trimmed().left(kMaxFileBaseLength).trimmed();
    return name.isEmpty() ? QStringLiteral("relatorio") : name;
}

MailMessage reportMailMessage(const MailServerSettings& server, const QString& recipients, const QString& subject,
                              const QString& fileName, const QByteArray& exported, bool zip, const QDateTime& zipTime)
{
    MailMessage message;
    message.fromAddress = server.senderAddress;
    message.fromName = server.senderName;
    message.to = splitRecipients(recipients);
    message.subject = subject;
    // The caller passes zip false only for HTML, which is why the attachment that is not zipped is
    // typed text/html.
    if (!zip) {
        message.attachments << MailAttachment{fileName, "text/html", exported};
        return message;
    }
    QString error;
    const std::optional<QByteArray> archive = zipSingleFile(fileName, exported, &error, zipTime);
    // A failed zip throws, carrying the error text the zip step returned.
    if (!archive)
        throw EComponentModelError(error);
    // The archive takes the file's name without its last extension, so "a.b.pdf" gives "a.b.zip".
    message.attachments << MailAttachment{QFileInfo(fileName).completeBaseName() + QStringLiteral(".zip"),
                                          "application/zip", *archive};
    return message;
}

QString mailErrorText(int code, const QString& reason)
{
    // Registers the Polish texts first, so the Polish text is found even before any dialog has
    // been built.
    registerPolishTexts();
    QString text = languageText(kTextSection, "MsgErroEnvio",
                                "O E-mail não pode ser enviado ou foi cancelado o envio pelo Usuário,verifique e tente "
                                "novamente (%1).")
                       .arg(code);
    // A reason goes on a line of its own under the text that carries the code. For example, code
    // 550 with a reason gives "...(550)." followed by the reason on the next line.
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    return text;
}

MailServerSettings MailServerSettings::read(const TIniFile& ini)
{
    MailServerSettings s;
    // Keys that are missing leave empty texts and the default port.
    s.host = ini.ReadString(kSection, QStringLiteral("SERVIDOR"), QString());
    s.port = ini.ReadInteger(kSection, QStringLiteral("PORTA"), s.port);
    // A missing key reads as STARTTLS. A name that matches none of the three keeps the default
    // security of MailServerSettings.
    const QString security = ini.ReadString(kSection, QStringLiteral("SEGURANCA"), QStringLiteral("STARTTLS"));
    for (int i = 0; i < 3; ++i)
        if (security.compare(QLatin1String(kSecurityNames[i]), Qt::CaseInsensitive) == 0)
            s.security = SmtpSecurity(i);
    s.user = ini.ReadString(kSection, QStringLiteral("USUARIO"), QString());
    s.senderAddress = ini.ReadString(kSection, QStringLiteral("REMETENTE"), QString());
    s.senderName = ini.ReadString(kSection, QStringLiteral("NOMEREMETENTE"), QString());
    s.caFile = ini.ReadString(kSection, QStringLiteral("CERTIFICADOS"), QString());
    return s;
}

void MailServerSettings::write(TIniFile& ini) const
{
    ini.WriteString(kSection, QStringLiteral("SERVIDOR"), host);
    ini.WriteInteger(kSection, QStringLiteral("PORTA"), port);
    // The security is written as its name, so read() maps it back by the same table.
    ini.WriteString(kSection, QStringLiteral("SEGURANCA"), QLatin1String(kSecurityNames[int(security)]));
    ini.WriteString(kSection, QStringLiteral("USUARIO"), user);
    ini.WriteString(kSection, QStringLiteral("REMETENTE"), senderAddress);
    ini.WriteString(kSection, QStringLiteral("NOMEREMETENTE"), senderName);
    ini.WriteString(kSection, QStringLiteral("CERTIFICADOS"), caFile);
}

TFormSendMailOptions::TFormSendMailOptions(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("FormSendMailOptions"));
    SetPosition(poScreenCenter);
    SetBorderStyle(bsDialog);
    // The form is 430 x 470. The bottom panel keeps 41 pixels for the buttons, and the options
    // panel fills the rest.
    SetBounds(0, 0, 430, 470);

    PanelSubmit = control<TPanel>(this, this, "PanelSubmit", 0, 0, 430, 41);
    PanelSubmit->SetAlign(alBottom);
    PanelSubmit->SetCaption(QString());
    PanelSubmit->SetBevelOuter(Controls::bvNone);
    PanelOpcoes = control<TPanel>(this, this, "PanelOpcoes", 0, 0, 430, 429);
    PanelOpcoes->SetAlign(alClient);
    PanelOpcoes->SetCaption(QString());
    PanelOpcoes->SetBevelOuter(Controls::bvNone);

    Label1 = label(this, PanelOpcoes, "Label1", 12, 10);
    EditDestinatarios = control<TEdit>(this, PanelOpcoes, "EditDestinatarios", 12, 28, 404, 23);
    Label2 = label(this, PanelOpcoes, "Label2", 12, 54);
    Label3 = label(this, PanelOpcoes, "Label3", 12, 78);
    EditAssunto = control<TEdit>(this, PanelOpcoes, "EditAssunto", 12, 96, 404, 23);

    GroupBoxFormato = control<TGroupBox>(this, PanelOpcoes, "GroupBoxFormato", 12, 128, 404, 118);
    RadioButtonEXE = control<TRadioButton>(this, GroupBoxFormato, "RadioButtonEXE", 14, 20, 376, 21);
    RadioButtonPDF = control<TRadioButton>(this, GroupBoxFormato, "RadioButtonPDF", 14, 43, 376, 21);
    RadioButtonRTF = control<TRadioButton>(this, GroupBoxFormato, "RadioButtonRTF", 14, 66, 376, 21);
    RadioButtonHTM = control<TRadioButton>(this, GroupBoxFormato, "RadioButtonHTM", 14, 89, 376, 21);
    // The prepared-report format is the choice until EnviarPorEmail changes it.
    RadioButtonEXE->SetChecked(true);

    GroupBoxServidor = control<TGroupBox>(this, PanelOpcoes, "GroupBoxServidor", 12, 254, 404, 168);
    LabelServidor = label(this, GroupBoxServidor, "LabelServidor", 12, 24);
    EditServidor = control<TEdit>(this, GroupBoxServidor, "EditServidor", 96, 20, 180, 23);
    LabelPorta = label(this, GroupBoxServidor, "LabelPorta", 286, 24);
    EditPorta = control<TEdit>(this, GroupBoxServidor, "EditPorta", 330, 20, 60, 23);
    LabelSeguranca = label(this, GroupBoxServidor, "LabelSeguranca", 12, 54);
    ComboSeguranca = control<TComboBox>(this, GroupBoxServidor, "ComboSeguranca", 96, 50, 180, 23);
    ComboSeguranca->SetStyle(Controls::csDropDownList);
    LabelUsuario = label(this, GroupBoxServidor, "LabelUsuario", 12, 84);
    EditUsuario = control<TEdit>(this, GroupBoxServidor, "EditUsuario", 96, 80, 294, 23);
    LabelSenha = label(this, GroupBoxServidor, "LabelSenha", 12, 114);
    EditSenha = control<TEdit>(this, GroupBoxServidor, "EditSenha", 96, 110, 294, 23);
    // Masks the password as it is typed.
    EditSenha->SetPasswordChar(QStringLiteral("*"));
    LabelRemetente = label(this, GroupBoxServidor, "LabelRemetente", 12, 144);
    EditRemetente = control<TEdit>(this, GroupBoxServidor, "EditRemetente", 96, 140, 294, 23);

    BitBtnEnviar = control<TBitBtn>(this, PanelSubmit, "BitBtnEnviar", 236, 8, 86, 25);
    BitBtnEnviar->SetDefault(true);
    // The click handlers are bound by the name of the method, given as text.
    BitBtnEnviar->SetOnClick(TMethod{this, QStringLiteral("BitBtnEnviarClick")});
    BitBtnCancelar = control<TBitBtn>(this, PanelSubmit, "BitBtnCancelar", 330, 8, 86, 25);
    BitBtnCancelar->SetCancel(true);
    BitBtnCancelar->SetOnClick(TMethod{this, QStringLiteral("BitBtnCancelarClick")});

    SetOnShow(TMethod{this, QStringLiteral("FormShow")});
    SetActiveControl(EditDestinatarios);
    // Fills the texts now, so the form has captions even before its first show.
    setTexts();
    // The texts above are set by code, again on every show, from the "#" lines of the first
    // section; the controllers reach only what code leaves alone.
    auto* translation = new TLanguageController(this, QStringLiteral("FrmSendMail"));
    translation->SetName(QStringLiteral("DKLanguageController1"));
    // A second controller, for the "frmsend" section.
    auto* second = new TLanguageController(this, QStringLiteral("frmsend"));
    second->SetName(QStringLiteral("DKLanguageController2"));
}

TFormSendMailOptions::~TFormSendMailOptions() = default;

void TFormSendMailOptions::setTexts()
{
    registerPolishTexts();
    // Looks the name up in the window's section and falls back to the Portuguese text.
    const auto text = [](const char* name, const char* portuguese) {
        return languageText(kTextSection, name, portuguese);
    };
    SetCaption(text("TituloJanela", "Enviar relatório via E-mail"));
    Label1->SetCaption(text("Destinatarios", "Destinatário(s):"));
    Label2->SetCaption(text("SepareDestinatarios", "Separe vários destinatários com ponto-e-vírgula \";\"."));
    Label3->SetCaption(text("Assunto", "Linha de assunto:"));
    GroupBoxFormato->SetCaption(text("Formato", " Escolha o formato do relatório: "));
    RadioButtonEXE->SetCaption(text("FormatoEXE", "Auto-imprimível"));
    RadioButtonPDF->SetCaption(text("FormatoPDF", "Documento PDF (Acrobat Reader)"));
    RadioButtonRTF->SetCaption(text("FormatoRTF", "Formato RichText (Word e OpenOffice)"));
    RadioButtonHTM->SetCaption(text("FormatoHTM", "Página Web (HTML)"));
    BitBtnEnviar->SetCaption(text("BotaoEnviar", "&Enviar"));
    BitBtnCancelar->SetCaption(text("BotaoCancelar", "&Cancelar"));

    GroupBoxServidor->SetCaption(text("Servidor", " Servidor de e-mail (SMTP): "));
    LabelServidor->SetCaption(text("ServidorNome", "Servidor:"));
    LabelPorta->SetCaption(text("ServidorPorta", "Porta:"));
    LabelSeguranca->SetCaption(text("ServidorSeguranca", "Segurança:"));
    LabelUsuario->SetCaption(text("ServidorUsuario", "Usuário:"));
    LabelSenha->SetCaption(text("ServidorSenha", "Senha:"));
    LabelRemetente->SetCaption(text("ServidorRemetente", "Remetente:"));
    // Rebuilding the items loses the selection, so it is read first and put back afterwards. The
    // -1 of a newly built combo becomes STARTTLS.
    const int security = ComboSeguranca->ItemIndex();
    ComboSeguranca->Items()->Clear();
    ComboSeguranca->Items()->Add(text("SegurancaNenhuma", "Nenhuma"));
    // The two secure choices keep their technical names in every language.
    ComboSeguranca->Items()->Add(QStringLiteral("STARTTLS"));
    ComboSeguranca->Items()->Add(QStringLiteral("SSL/TLS"));
    ComboSeguranca->SetItemIndex(security < 0 ? int(SmtpSecurity::StartTls) : security);
}

void TFormSendMailOptions::FormShow(QObject*)
{
    setTexts();
}

MailServerSettings TFormSendMailOptions::serverSettings() const
{
    MailServerSettings s;
    s.host = EditServidor->Text().trimmed();
    bool ok = false;
    const int port = EditPorta->Text().trimmed().toInt(&ok);
    // A port that cannot be read becomes 0, which BitBtnEnviarClick refuses.
    s.port = ok ? port : 0;
    // Clamped to the three SmtpSecurity values the name table knows.
    s.security = SmtpSecurity(qBound(0, ComboSeguranca->ItemIndex(), 2));
    s.user = EditUsuario->Text().trimmed();
    s.senderAddress = EditRemetente->Text().trimmed();
    // No control shows the sender name or the certificate file, so they come back as
    // setServerSettings stored them.
    s.senderName = m_senderName;
    s.caFile = m_caFile;
    return s;
}

void TFormSendMailOptions::setServerSettings(const MailServerSettings& s)
{
    EditServidor->SetText(s.host);
    EditPorta->SetText(QString::number(s.port));
    ComboSeguranca->SetItemIndex(int(s.security));
    EditUsuario->SetText(s.user);
    EditRemetente->SetText(s.senderAddress);
    m_senderName = s.senderName;
    m_caFile = s.caFile;
}

void TFormSendMailOptions::BitBtnEnviarClick(QObject*)
{
    const auto text = [](const char* name, const char* portuguese) {
        return languageText(kTextSection, name, portuguese);
    };
    // Shows the message and moves the focus to the control, but only when that control is enabled.
    // With a fixed recipient, the subject and recipient boxes are disabled.
    auto refuse = [&](const QString& message, TWinControl* focus) {
        userServices().showMessage(message);
        if (focus->Enabled())
            focus->SetFocus();
    };
    if (EditAssunto->Text().trimmed().isEmpty()) {
        refuse(text("MsgAssunto", "Informe o Assunto"), EditAssunto);
        return;
    }
    // Each address is checked before the empty list, so a bad address is named before "no
    // recipients" is reported.
    const QStringList recipients = splitRecipients(EditDestinatarios->Text());
    for (const QString& r : recipients)
        if (!isValidMailAddress(r)) {
            refuse(text("MsgEnderecoInvalido", "\"%1\" não é um endereço de e-mail").arg(r.simplified()),
                   EditDestinatarios);
            return;
        }
    if (recipients.isEmpty()) {
        refuse(text("MsgDestinatarios", "Informe o(s) destinatário(s)"), EditDestinatarios);
        return;
    }
    const MailServerSettings server = serverSettings();
    // An empty host puts the focus on the server box. Otherwise the port is the fault, since it is
    // 0 or outside 1 to 65535.
    if (server.host.isEmpty() || server.port <= 0 || server.port > 65535) {
        refuse(text("MsgServidor", "Informe o servidor de e-mail e a porta"),
               server.host.isEmpty() ? EditServidor : EditPorta);
        return;
    }
    if (!isValidMailAddress(server.senderAddress)) {
        refuse(text("MsgRemetente", "Informe o e-mail do remetente"), EditRemetente);
        return;
    }
    // Only reached when every check passes, and it ends the modal loop with OK.
    SetModalResult(ModalResults::mrOk);
}

void TFormSendMailOptions::BitBtnCancelarClick(QObject*)
{
    SetModalResult(ModalResults::mrCancel);
}

void TFormSendMailOptions::forgetPassword()
{
    // The characters are overwritten with zeros before the text is emptied.
    sessionPassword().fill(QChar(0));
    sessionPassword().clear();
}

void TFormSendMailOptions::EnviarPorEmail(TRLGraphicStorage& Paginas)
{
    QList<TComponent*> candidates;
    // The filters are looked for among the components of the owner of the current preview setup.
    // With no setup, there are none, and only the prepared format is left.
    if (TRLPreviewSetup* setup = TRLPreviewSetup::current(); setup && setup->Owner())
        candidates = setup->Owner()->components();
    // The program's own name is left out of the arguments.
    EnviarPorEmail(Paginas, QCoreApplication::arguments().mid(1), candidates);
}

void TFormSendMailOptions::EnviarPorEmail(TRLGraphicStorage& Paginas, const QStringList& arguments,
                                          const QList<TComponent*>& filterCandidates)
{
    // The form is freed on every return and every exception of this method.
    auto form = std::make_unique<TFormSendMailOptions>(nullptr);
    form->Paginas = &Paginas;
    form->EditAssunto->SetText(Paginas.Title());

    // Read before the dialog shows, so the last settings written fill the boxes.
    const TIniFile ini(settingsFileName());
    form->setServerSettings(MailServerSettings::read(ini));
    form->EditSenha->SetText(sessionPassword());

    // A last command-line argument that contains '@' fixes the recipient. It sends HTML and locks
    // the subject and the recipients.
    const bool fixedRecipient = !arguments.isEmpty() && arguments.last().contains(QLatin1Char('@'));
    if (fixedRecipient) {
        form->RadioButtonHTM->SetChecked(true);
        form->EditAssunto->SetEnabled(false);
        form->EditDestinatarios->SetText(arguments.last());
        form->EditDestinatarios->SetEnabled(false);
    }

    // Each format's filter is chosen by the extension it saves. A format without a filter has its
    // radio button disabled.
    TRLCustomFilter* pdf = saveFilterByExtension(filterCandidates, QStringLiteral(".pdf"));
    TRLCustomFilter* rtf = saveFilterByExtension(filterCandidates, QStringLiteral(".rtf"));
    TRLCustomFilter* htm = saveFilterByExtension(filterCandidates, QStringLiteral(".htm"));
    // The prepared-report file is written by the pages themselves, so that format is always there.
    form->RadioButtonPDF->SetEnabled(pdf);
    form->RadioButtonRTF->SetEnabled(rtf);
    form->RadioButtonHTM->SetEnabled(htm);
    if (fixedRecipient && !htm) {
        // HTML is what a fixed recipient gets; without its filter nothing can be chosen.
        form->RadioButtonHTM->SetChecked(false);
    }
    if (!fixedRecipient)
        form->SetActiveControl(form->EditDestinatarios);

    // Cancelling leaves the ini file and the kept password untouched.
    if (form->ShowModal() != ModalResults::mrOk)
        return;

    Format format = Format::None;
    TRLCustomFilter* filter = nullptr;
    QString extension;
    // A checked format is used only when its filter exists. The prepared format needs none and
    // writes .rpf.
    if (form->RadioButtonPDF->Checked() && pdf)
        format = Format::Pdf, filter = pdf;
    else if (form->RadioButtonRTF->Checked() && rtf)
        format = Format::Rtf, filter = rtf;
    else if (form->RadioButtonHTM->Checked() && htm)
        format = Format::Html, filter = htm;
    else if (form->RadioButtonEXE->Checked())
        format = Format::Prepared, extension = QStringLiteral(".rpf");
    // With nothing usable chosen, the dialog closes with no message.
    if (format == Format::None)
        return;
    // The filter's own extension is used for the attachment name.
    if (filter)
        extension = filter->defaultExtension();

    const MailServerSettings server = form->serverSettings();
    // Kept for this run as soon as the user confirms, even if the send fails further on.
    sessionPassword() = form->EditSenha->Text();
    try {
        TIniFile writable(settingsFileName());
        server.write(writable);
    } catch (const EIniFileException&) {
        // A program folder the user cannot write to (an installed program) only means the
        // settings are not remembered for the next send; this one goes on.
    }

    const QString subject = form->EditAssunto->Text();
    const QString base = mailFileBaseName(subject);
    // The exported file and the zip share the base name made from the subject.
    form->NomeArquivo = base + extension;
    form->NomeZip = base + QStringLiteral(".zip");

    // The files live in a folder of their own that goes with everything in it on every way out.
    QTemporaryDir folder;
    if (!folder.isValid())
        throw EComponentModelError(
            QStringLiteral("No temporary folder for the e-mail's files: %1").arg(folder.errorString()));
    const QString exported = folder.filePath(form->NomeArquivo);
    // Exported through the chosen filter, or saved as the pages' own file for the prepared format.
    if (filter)
        exportPages(*filter, Paginas, exported);
    else
        Paginas.SaveToFile(exported);

    QString error;
    // Reads the file up to kMaxAttachmentSize. A failed read gives no bytes and an error text,
    // which is thrown.
    const std::optional<QByteArray> bytes = readWholeFile(exported, &error, kMaxAttachmentSize);
    if (!bytes)
        throw EComponentModelError(error);
    const MailMessage message = reportMailMessage(server, form->EditDestinatarios->Text(), subject, form->NomeArquivo,
                                                  *bytes, format != Format::Html);
    // A message that fails validation is reported with code 0 and is not sent.
    if (const QString invalid = message.validate(); !invalid.isEmpty()) {
        showMailError(0, invalid);
        return;
    }
    SmtpSettings smtp;
    smtp.host = server.host;
    smtp.port = server.port;
    smtp.security = server.security;
    smtp.user = server.user;
    // The server gets the password kept for this run, which is the one just typed.
    smtp.password = sessionPassword();
    smtp.caFile = server.caFile;
    SmtpResult result;
    {
        WaitCursor wait;
        result = sendSmtpMessage(smtp, message.fromAddress, message.to, buildMimeMessage(message));
    }
    // Zeroes this copy of the password once the send is done.
    smtp.password.fill(QChar(0));
    if (!result.ok)
        showMailError(result.code, result.message);
}
