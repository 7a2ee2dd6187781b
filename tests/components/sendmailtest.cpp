/*
 * Tests the send-by-mail window from start to finish: each test writes SMTP settings to a
 * temporary settings file, answers the modal window through answerModal with a fill routine, and
 * calls EnviarPorEmail, which sends to a loopback SMTP server. The helpers then parse the raw
 * received message. SetUp points TMPDIR at a folder inside the temporary directory so tests can
 * check that the exported file and its zip are removed, sets the interface language to
 * kLanguagePortugueseBrazil, and captures shown messages and error dialogs into two lists;
 * TearDown restores the language and TMPDIR. The golden test skips the window and builds the MIME
 * text directly with fixed parts, comparing it with stored files.
 */
#include "components/sendmailoptions.h"

#include "components/componentservices.h"

#include "platform/base/inifile.h"
#include "platform/base/language.h"
#include "platform/controls/buttons.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/combobox.h"
#include "platform/controls/edit.h"
#include "platform/controls/userservices.h"
#include "platform/pages/graphicstorage.h"
#include "platform/report/rlhtmlfilter.h"
#include "platform/report/rlpdffilter.h"
#include "platform/report/rlrichfilter.h"

#include "loopbacksmtpserver.h"
#include "shippedlanguages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <zip.h>

namespace {

// The one attachment of a received message: its file name and decoded bytes.
struct Attachment {
    QString fileName;
    QByteArray contentType;
    QByteArray data;
};

// Reads the first part marked as an attachment. Returns a default Attachment when the message has
// none, so callers comparing its fields simply see empty values.
Attachment attachmentOf(const QByteArray& message)
{
    const qsizetype disposition = message.indexOf("Content-Disposition: attachment;");
    if (disposition < 0)
        return {};
    // The search runs backwards from the disposition so the type is the one in the same part's
    // headers; the offset 14 is the length of "Content-Type: ".
    const qsizetype typeStart = message.lastIndexOf("Content-Type: ", disposition) + 14;
    Attachment a;
    a.contentType = message.mid(typeStart, message.indexOf(';', typeStart) - typeStart);
    // The offset 10 skips `filename="`; the name runs to the next double quote and is read as
    // UTF-8.
    const qsizetype name = message.indexOf("filename=\"", disposition) + 10;
    a.fileName = QString::fromUtf8(message.mid(name, message.indexOf('"', name) - name));
    const qsizetype body = message.indexOf("\r\n\r\n", disposition) + 4;
    // The body starts after the blank line that ends the part's headers and stops at the next
    // boundary line; the base64 line breaks are removed before decoding.
    a.data = QByteArray::fromBase64(message.mid(body, message.indexOf("\r\n--", body) - body).replace("\r\n", ""));
    return a;
}

// The entries of a zip held in memory: name -> bytes.
QMap<QString, QByteArray> unzip(const QByteArray& archive)
{
    // Fills a map keyed by entry name, so two entries with the same name would keep only the last
    // one read.
    QMap<QString, QByteArray> out;
    zip_error_t error;
    zip_error_init(&error);
    // The last-but-one argument is 0, so libzip does not free the buffer; the QByteArray must stay
    // alive until the archive is closed.
    zip_source_t* source = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    // On success the archive owns the source and zip_close releases it; only a failed open leaves
    // the source for zip_source_free below.
    if (zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error)) {
        for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
            zip_stat_t st;
            zip_stat_index(zip, zip_uint64_t(i), 0, &st);
            // The buffer is sized from the entry's uncompressed size before it is read in one
            // call.
            QByteArray data(qsizetype(st.size), '\0');
            zip_file_t* file = zip_fopen_index(zip, zip_uint64_t(i), 0);
            zip_fread(file, data.data(), st.size);
            zip_fclose(file);
            out.insert(QString::fromUtf8(st.name), data);
        }
        zip_close(zip);
    } else {
        zip_source_free(source);
    }
    zip_error_fini(&error);
    return out;
}

// Answers the value of the header named `name`, up to the end of its line; a folded header returns
// only its first line.
QByteArray header(const QByteArray& message, const QByteArray& name)
{
    const qsizetype start = message.indexOf(QByteArray("\r\n" + name + ": "));
    // At the very start of the message the value begins after "name: ". Elsewhere it skips the
    // leading CRLF as well, hence +4; for "Subject" found at offset s, the value starts at s + 11.
    const qsizetype from = message.startsWith(QByteArray(name + ": ")) ? name.size() + 2 : start + name.size() + 4;
    return message.mid(from, message.indexOf("\r\n", from) - from);
}

// What the test does in the window before it is confirmed.
using Fill = std::function<void(TFormSendMailOptions&)>;

class SendMail : public ::testing::Test
{
protected:
    const ShippedLanguages languages;
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Kept so TearDown can put it back; an empty value means TMPDIR was unset and is unset
        // again.
        savedTmp = qgetenv("TMPDIR");
        tmp = folder.filePath(QStringLiteral("tmp"));
        QDir().mkpath(tmp);
        // Exported files go here, so `QDir(tmp).isEmpty()` shows whether the send left anything
        // behind.
        qputenv("TMPDIR", QFile::encodeName(tmp));
        TFormSendMailOptions::SettingsFile = folder.filePath(QStringLiteral("tessary.ini"));
        // The typed password is kept in memory between windows, so it is dropped here and in
        // TearDown to keep one test from seeing another's password.
        TFormSendMailOptions::forgetPassword();
        savedLanguage = interfaceLanguage();
        // The expected message texts in the tests are the Brazilian Portuguese ones unless a test
        // switches the language.
        setInterfaceLanguage(kLanguagePortugueseBrazil);
        services->showMessage = [this](const QString& text) { messages << text; };
        // Every error dialog is recorded and answered with 1 so the send never blocks on it.
        services->messageDialog = [this](const QString& text, int, quint32) {
            errors << text;
            return 1;
        };

        // The export filters are children of `filters`; send passes them to EnviarPorEmail through
        // filters.components().
        new TRLPDFFilter(&filters);
        new TRLRichFilter(&filters);
        new TRLHTMLFilter(&filters);
        // The title becomes the default subject and the attachment's base name, as in "Vendas.zip"
        // and "Vendas.htm" below.
        pages.SetTitle(QStringLiteral("Vendas"));
        Pages::Page page;
        page.size = QSizeF(794, 1123);
        Pages::PageItem text;
        text.rect = QRectF(40, 40, 500, 24);
        text.font = pages.fontIndex(Pages::FontStyle{QStringLiteral("DejaVu Sans"), 14, 0, 0xFF000000});
        text.text = QStringLiteral("Vendas do mês: 1.234,56");
        page.items.push_back(text);
        pages.addPage(page);
    }
    void TearDown() override
    {
        TFormSendMailOptions::SettingsFile.clear();
        TFormSendMailOptions::forgetPassword();
        setInterfaceLanguage(savedLanguage);
        if (savedTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTmp);
    }

    void writeServer(quint16 port, const QString& user = QString())
    {
        TIniFile ini(TFormSendMailOptions::SettingsFile);
        ini.WriteString(QStringLiteral("EMAIL"), QStringLiteral("SERVIDOR"), QStringLiteral("127.0.0.1"));
        ini.WriteInteger(QStringLiteral("EMAIL"), QStringLiteral("PORTA"), port);
        ini.WriteString(QStringLiteral("EMAIL"), QStringLiteral("SEGURANCA"), QStringLiteral("NENHUMA"));
        ini.WriteString(QStringLiteral("EMAIL"), QStringLiteral("USUARIO"), user);
        ini.WriteString(QStringLiteral("EMAIL"), QStringLiteral("REMETENTE"),
                        QStringLiteral("relatorios@empresa.com.br"));
    }

    // Runs the send; the window is filled by `fill`, then Enviar is clicked. Answers the window's
    // modal result.
    int send(const Fill& fill, const QStringList& arguments = {})
    {
        // Stays -1 if the window is never shown.
        int result = -1;
        // The answer is registered before EnviarPorEmail opens the window; it runs when the window
        // is shown modally.
        answerModal<TFormSendMailOptions>([&](TFormSendMailOptions& form) {
            fill(form);
            // Enviar validates the fields; the tests expect a modal result of 1 when the window
            // accepts them and 0 when it refuses and stays open.
            form.BitBtnEnviarClick(form.BitBtnEnviar);
            return result = form.ModalResult();
        });
        TFormSendMailOptions::EnviarPorEmail(pages, arguments, filters.components());
        return result;
    }

    QTemporaryDir folder;
    QString tmp;
    QByteArray savedTmp;
    int savedLanguage = 0;
    TScopedUserServices services;
    QStringList messages, errors;
    TComponent filters;
    TRLGraphicStorage pages;
};

}

TEST_F(SendMail, EachFormatReachesTheServerAsItsAttachmentAndLeavesNoFile)
{
    struct Case {
        // A pointer to the form's radio button member, so one loop can check each format's button
        // on a fresh window.
        TRadioButton* TFormSendMailOptions::*radio;
        const char* attachment;
        const char* contentType;
        const char* entry; // empty: not zipped
        // The leading bytes that the exported file of this format must start with.
        const char* magic;
    };
    const Case cases[] = {
        {&TFormSendMailOptions::RadioButtonEXE, "Vendas.zip", "application/zip", "Vendas.rpf", "TSRPF"},
        {&TFormSendMailOptions::RadioButtonPDF, "Vendas.zip", "application/zip", "Vendas.pdf", "%PDF-"},
        {&TFormSendMailOptions::RadioButtonRTF, "Vendas.zip", "application/zip", "Vendas.rtf", "{\\rtf"},
        {&TFormSendMailOptions::RadioButtonHTM, "Vendas.htm", "text/html", "", "<!DOCTYPE html>"},
    };
    LoopbackSmtpServer server;
    writeServer(server.port());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry[0] ? c.entry : c.attachment);
        // Counted before each send so every iteration checks that exactly one new message arrived.
        const int before = int(server.messages().size());
        EXPECT_EQ(send([&](TFormSendMailOptions& form) {
                      EXPECT_EQ(form.EditAssunto->Text(), QStringLiteral("Vendas"));
                      // Two addresses separated by "; " must arrive as two RCPT recipients.
                      form.EditDestinatarios->SetText(QStringLiteral("ana@cliente.com; bia@cliente.com"));
                      (form.*c.radio)->SetChecked(true);
                  }),
                  1);
        ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        const auto received = server.messages();
        ASSERT_EQ(received.size(), before + 1);
        const LoopbackSmtpServer::Received& m = received.last();
        EXPECT_EQ(m.mailFrom, "<relatorios@empresa.com.br>");
        EXPECT_EQ(m.recipients, (QList<QByteArray>{"<ana@cliente.com>", "<bia@cliente.com>"}));
        EXPECT_EQ(header(m.data, "Subject"), "Vendas");
        const Attachment a = attachmentOf(m.data);
        EXPECT_EQ(a.fileName, QLatin1String(c.attachment));
        EXPECT_EQ(a.contentType, c.contentType);
        QByteArray file = a.data;
        if (c.entry[0]) {
            const auto entries = unzip(a.data);
            // Each zipped format carries exactly one entry, named after the title with the
            // format's extension.
            ASSERT_EQ(entries.keys(), QStringList{QLatin1String(c.entry)});
            file = entries.first();
        }
        EXPECT_TRUE(file.startsWith(c.magic)) << file.left(40).constData();
        EXPECT_TRUE(QDir(tmp).isEmpty()) << "the exported file and the zip are removed";
    }
    // The prepared report reads back as the pages that were sent.
    TRLGraphicStorage back;
    // The first message received is the RadioButtonEXE case, whose zipped .rpf entry is written to
    // disk and loaded back.
    const QString rpf = folder.filePath(QStringLiteral("back.rpf"));
    {
        QFile out(rpf);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(unzip(attachmentOf(server.messages().first().data).data).first());
    }
    back.LoadFromFile(rpf);
    EXPECT_EQ(back.pageCount(), 1);
    EXPECT_EQ(back.page(0).items.at(0).text, QStringLiteral("Vendas do mês: 1.234,56"));
}

TEST_F(SendMail, TheWindowRefusesWhatCannotBeSentAndStaysOpen)
{
    struct Case {
        const char* what;
        int language;
        Fill fill;
        const char* message;
    };
    const Fill good = [](TFormSendMailOptions& f) {
        f.EditDestinatarios->SetText(QStringLiteral("ana@cliente.com"));
        f.EditServidor->SetText(QStringLiteral("smtp.empresa.com.br"));
        f.EditPorta->SetText(QStringLiteral("587"));
        f.EditRemetente->SetText(QStringLiteral("relatorios@empresa.com.br"));
    };
    // Builds a fill that first enters valid values through `good`, then applies one `spoil`, so
    // each case fails on a single field.
    auto with = [&](std::function<void(TFormSendMailOptions&)> spoil) {
        return Fill([=](TFormSendMailOptions& f) {
            good(f);
            spoil(f);
        });
    };
    const Case cases[] = {
        {"blank subject", 1046, with([](auto& f) { f.EditAssunto->SetText(QStringLiteral("   ")); }),
         "Informe o Assunto"},
        {"blank subject, English", 1033, with([](auto& f) { f.EditAssunto->SetText(QString()); }), "Tell the Subject"},
        {"blank subject, Polish", 1045, with([](auto& f) { f.EditAssunto->SetText(QString()); }), "Podaj temat"},
        {"header smuggled into the recipients", 1046, with([](auto& f) {
             // A CRLF in the recipients must be refused; the expected message shows the line break
             // turned into a space.
             f.EditDestinatarios->SetText(QStringLiteral("ana@cliente.com\r\nBcc: todos@empresa.com"));
         }),
         "\"ana@cliente.com Bcc: todos@empresa.com\" não é um endereço de e-mail"},
        {"no recipient", 1046, with([](auto& f) { f.EditDestinatarios->SetText(QStringLiteral(" ; ")); }),
         "Informe o(s) destinatário(s)"},
        {"no server", 1046, with([](auto& f) { f.EditServidor->SetText(QString()); }),
         "Informe o servidor de e-mail e a porta"},
        {"port out of range", 1046, with([](auto& f) { f.EditPorta->SetText(QStringLiteral("70000")); }),
         "Informe o servidor de e-mail e a porta"},
        {"no sender", 1046, with([](auto& f) { f.EditRemetente->SetText(QStringLiteral("relatorios")); }),
         "Informe o e-mail do remetente"},
    };
    // Each case sets its own language, so the expected text is in that language.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setInterfaceLanguage(c.language);
        messages.clear();
        EXPECT_EQ(send(c.fill), 0);
        // Exactly one message per refused click, the one for the first field that failed.
        EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.message)});
    }
    // Nothing was written: a refused window is a cancelled send.
    EXPECT_FALSE(QFile::exists(TFormSendMailOptions::SettingsFile));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SendMail, ACommandLineRecipientFixesHtmlSubjectAndRecipient)
{
    LoopbackSmtpServer server;
    writeServer(server.port());
    // The third argument is taken as the recipient; the test expects the HTML format to be
    // preselected and the subject and recipients to be locked.
    const QStringList arguments{QStringLiteral("vendas.db"), QStringLiteral("X"), QStringLiteral("chefe@empresa.com")};
    EXPECT_EQ(send(
                  [](TFormSendMailOptions& f) {
                      EXPECT_TRUE(f.RadioButtonHTM->Checked());
                      EXPECT_FALSE(f.EditAssunto->Enabled());
                      EXPECT_FALSE(f.EditDestinatarios->Enabled());
                      EXPECT_EQ(f.EditDestinatarios->Text(), QStringLiteral("chefe@empresa.com"));
                  },
                  arguments),
              1);
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_EQ(server.messages()[0].recipients, QList<QByteArray>{"<chefe@empresa.com>"});
    EXPECT_EQ(attachmentOf(server.messages()[0].data).fileName, QStringLiteral("Vendas.htm"));

    // Without a title the subject stays empty and cannot be typed: the window cannot be confirmed.
    pages.SetTitle(QString());
    EXPECT_EQ(send([](TFormSendMailOptions&) {}, arguments), 0);
    // `messages` was not cleared, so this also shows that the earlier successful send showed no
    // message.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Informe o Assunto")});
    EXPECT_EQ(server.messages().size(), 1);
}

// In both failures the window is confirmed (result 1), and the failure is reported afterwards
// through the error dialog with a numeric code in parentheses.
TEST_F(SendMail, ADeadServerOrARefusedLoginShowsTheErrorWithItsCode)
{
    const Fill fill = [](TFormSendMailOptions& f) {
        f.EditDestinatarios->SetText(QStringLiteral("ana@cliente.com"));
        f.RadioButtonPDF->SetChecked(true);
        f.EditSenha->SetText(QStringLiteral("s3nh4-s3cr3t4"));
    };
    // Nothing listens on this port, so the connection fails and the dialog ends with code 7.
    writeServer(LoopbackSmtpServer::deadPort());
    EXPECT_EQ(send(fill), 1);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral(
        "O E-mail não pode ser enviado ou foi cancelado o envio pelo Usuário,verifique e tente novamente (7).\n"
        "Could not connect to the mail server 127.0.0.1:")))
        << errors[0].toStdString();

    // This server accepts only "relatorios" with a password other than the one typed, so the login
    // is refused with 535.
    LoopbackSmtpServer server("relatorios", "outra-senha");
    writeServer(server.port(), QStringLiteral("relatorios"));
    setInterfaceLanguage(kLanguageEnglish);
    errors.clear();
    EXPECT_EQ(send(fill), 1);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(
        QStringLiteral("E-mail can not be sent or has been cancelled by the sending User, check and try again(535).\n"
                       "The mail server 127.0.0.1:%1 refused the login of \"relatorios\"")
            .arg(server.port())))
        << errors[0].toStdString();
    // No message was accepted and no exported file or zip is left behind after either failure.
    EXPECT_TRUE(server.messages().isEmpty());
    EXPECT_TRUE(QDir(tmp).isEmpty());

    // The password typed is kept for the run, in memory only: the settings file never holds it.
    QFile ini(TFormSendMailOptions::SettingsFile);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray settings = ini.readAll();
    EXPECT_TRUE(settings.contains("USUARIO=relatorios"));
    EXPECT_FALSE(settings.contains("s3nh4"));
    // A new window opens with the password from the earlier window still filled in, and is then
    // cancelled.
    send([](TFormSendMailOptions& f) {
        EXPECT_EQ(f.EditSenha->Text(), QStringLiteral("s3nh4-s3cr3t4"));
        f.BitBtnCancelarClick(f.BitBtnCancelar);
    });
}

TEST_F(SendMail, AnUnwritableSettingsFileDoesNotStopTheSend)
{
    LoopbackSmtpServer server;
    // A settings file that cannot be written (its "folder" is a file), whoever runs the test.
    QFile blocker(folder.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path goes through a regular file, so the settings file can never be created.
    TFormSendMailOptions::SettingsFile = blocker.fileName() + QStringLiteral("/tessary.ini");
    EXPECT_EQ(send([&](TFormSendMailOptions& f) {
                  f.EditDestinatarios->SetText(QStringLiteral("ana@cliente.com"));
                  f.EditServidor->SetText(QStringLiteral("127.0.0.1"));
                  f.EditPorta->SetText(QString::number(server.port()));
                  // Item 0 matches the "NENHUMA" security that writeServer stores, as
                  // CancelSendsNothing checks.
                  f.ComboSeguranca->SetItemIndex(0);
                  f.EditRemetente->SetText(QStringLiteral("relatorios@empresa.com.br"));
              }),
              1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(server.messages().size(), 1);
}

TEST_F(SendMail, CancelSendsNothing)
{
    LoopbackSmtpServer server;
    writeServer(server.port());
    answerModal<TFormSendMailOptions>([](TFormSendMailOptions& form) {
        // The window opens with the boxes the settings do not fill empty.
        EXPECT_EQ(form.EditDestinatarios->Text(), QString());
        EXPECT_EQ(form.EditUsuario->Text(), QString());
        EXPECT_EQ(form.EditSenha->Text(), QString());
        EXPECT_EQ(form.EditServidor->Text(), QStringLiteral("127.0.0.1"));
        // Index 0 is how the stored "NENHUMA" security shows in the combo box.
        EXPECT_EQ(form.ComboSeguranca->ItemIndex(), 0);
        form.EditDestinatarios->SetText(QStringLiteral("ana@cliente.com"));
        // Typing a recipient and then cancelling must still send nothing.
        form.BitBtnCancelarClick(form.BitBtnCancelar);
        return form.ModalResult();
    });
    TFormSendMailOptions::EnviarPorEmail(pages, {}, filters.components());
    EXPECT_TRUE(server.messages().isEmpty());
    EXPECT_TRUE(QDir(tmp).isEmpty());
}

TEST_F(SendMail, TheProgramsStartPutsTheSenderBehindThePreviewsSendAction)
{
    // Cleared first so the assertion below proves that installComponentServices sets the handler.
    services->sendByMail = nullptr;
    installComponentServices();
    QString subject;
    answerModal<TFormSendMailOptions>([&](TFormSendMailOptions& form) {
        subject = form.EditAssunto->Text();
        // Cancelling is enough, because the test only reads the subject the window opened with.
        return int(ModalResults::mrCancel);
    });
    ASSERT_TRUE(userServices().sendByMail);
    // The handler opens the same window, so the subject the window shows comes from the pages'
    // title.
    userServices().sendByMail(pages);
    EXPECT_EQ(subject, QStringLiteral("Vendas"));
}

// The message of each format, built from fixed file bytes with boundary, date, message id and zip
// date fixed, against the files in data/mail (TESSARY_UPDATE_GOLDEN=1 rewrites them).
TEST(SendMailGolden, TheMessageOfEachFormat)
{
    MailServerSettings server;
    server.senderAddress = QStringLiteral("relatorios@empresa.com.br");
    server.senderName = QStringLiteral("Relatórios");
    // A fixed local time three hours behind UTC, so the Date header and the zip dates do not
    // depend on the machine.
    const QDateTime when(QDate(2026, 3, 14), QTime(10, 20, 30), QTimeZone(-3 * 3600));
    // The boundary, date and message id are fixed, so the built bytes are the same on every run.
    const MimeFixedParts fixed{"=_tessary_golden", when, "golden@empresa.com.br"};
    const struct {
        const char* golden;
        const char* fileName;
        QByteArray bytes;
        bool zip;
    } cases[] = {
        {"rpf.eml", "Vendas de março.rpf", "TSRPF\x01 fixed pages", true},
        {"pdf.eml", "Vendas de março.pdf", "%PDF-1.4\n%fixed\n", true},
        {"rtf.eml", "Vendas de março.rtf", "{\\rtf1\\ansi fixed}", true},
        {"htm.eml", "Vendas de março.htm", "<!DOCTYPE html>\n<html><body>Vendas</body></html>\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        const MailMessage message =
            reportMailMessage(server, QStringLiteral("ana@cliente.com;bia@cliente.com"),
                              QStringLiteral("Vendas de março"), QString::fromUtf8(c.fileName), c.bytes, c.zip, when);
        // An empty validation result means the message has no problems to report.
        ASSERT_TRUE(message.validate().isEmpty());
        const QByteArray built = buildMimeMessage(message, fixed);
        const QString path = QStringLiteral(TESSARY_TEST_DATA "/mail/") + QLatin1String(c.golden);
        // With the variable set, the golden file is rewritten and the comparison is skipped for
        // that case.
        if (qEnvironmentVariableIsSet("TESSARY_UPDATE_GOLDEN")) {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(built);
            continue;
        }
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(built, in.readAll());
    }
}
