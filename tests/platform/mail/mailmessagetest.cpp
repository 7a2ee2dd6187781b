/*
 * Tests how mail messages are built. validate() must refuse any typed field that could add header
 * lines or that holds a malformed address, and splitRecipients splits an address list.
 * buildMimeMessage must encode non-ASCII text as RFC 2047 words and long file names as RFC 2231
 * continuations, with every line within the limit. zipSingleFile must produce a deflated one-entry
 * archive that libzip reads back intact. Two helpers pull headers out of the generated bytes and
 * decode them, so the tests can compare against the original text.
 */
#include "platform/mail/mailmessage.h"
#include "platform/mail/ziparchive.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <zip.h>

namespace {

// Returns a message that passes validate(). Each failure case spoils one field of a fresh copy.
MailMessage validMessage()
{
    MailMessage m;
    m.fromAddress = QStringLiteral("relatorios@empresa.com.br");
    m.to = {QStringLiteral("ana@cliente.com")};
    m.subject = QStringLiteral("Vendas");
    m.attachments << MailAttachment{QStringLiteral("Vendas.zip"), "application/zip", QByteArray("PK")};
    return m;
}

// The text of RFC 2047 encoded words (UTF-8, base64) joined as a reader joins them.
QString decodeWords(const QByteArray& header)
{
    // Only UTF-8 base64 words match. Their bytes are concatenated before one UTF-8 decode, and any
    // text between the words is dropped.
    static const QRegularExpression word(QStringLiteral(R"(=\?UTF-8\?B\?([A-Za-z0-9+/=]*)\?=)"));
    QByteArray utf8;
    auto it = word.globalMatch(QString::fromLatin1(header));
    while (it.hasNext())
        utf8 += QByteArray::fromBase64(it.next().captured(1).toLatin1());
    return QString::fromUtf8(utf8);
}

// A header's value with its folded lines unfolded.
QByteArray header(const QByteArray& message, const QByteArray& name)
{
    // Searching for CRLF before the name finds the header only at the start of a line, so the
    // first line of the message is never matched.
    const qsizetype start = message.indexOf(QByteArray("\r\n" + name + ": "));
    if (start < 0)
        return {};
    qsizetype end = start + 2;
    // Steps from one line end to the next while the following line starts with a space, stopping
    // at the end of the last folded continuation.
    do
        end = message.indexOf("\r\n", end + 2);
    while (end >= 0 && message.at(end + 2) == ' ');
    // Skips the CRLF, the name, the colon and the space (name size plus 4 bytes), then turns each
    // CRLF-space into a single space.
    return message.mid(start + name.size() + 4, end - start - name.size() - 4).replace("\r\n ", " ");
}

}

TEST(MailMessageTest, FieldsTheUserTypedCannotCarryHeadersOrBadAddresses)
{
    struct Case {
        const char* what;
        std::function<void(MailMessage&)> spoil;
        const char* error;
    };
    // Each case names a word that the message from validate() must contain for that kind of fault.
    const Case cases[] = {
        {"subject with CR LF", [](MailMessage& m) { m.subject = QStringLiteral("Vendas\r\nBcc: x@y.com"); }, "subject"},
        {"subject with a bare LF", [](MailMessage& m) { m.subject = QStringLiteral("Vendas\nX: y"); }, "subject"},
        {"recipient with a header behind it",
         [](MailMessage& m) { m.to = {QStringLiteral("ana@cliente.com\r\nBcc: x@y.com")}; }, "recipient"},
        {"recipient in angle brackets", [](MailMessage& m) { m.to = {QStringLiteral("<ana@cliente.com>")}; },
         "recipient"},
        {"recipient without domain", [](MailMessage& m) { m.to = {QStringLiteral("ana@")}; }, "recipient"},
        {"no recipient", [](MailMessage& m) { m.to.clear(); }, "recipient"},
        {"sender's name with a line break", [](MailMessage& m) { m.fromName = QStringLiteral("Ana\r\nBcc: x@y.com"); },
         "name"},
        {"empty sender", [](MailMessage& m) { m.fromAddress.clear(); }, "sender"},
        {"file name with a line break",
         [](MailMessage& m) { m.attachments[0].fileName = QStringLiteral("a\r\nContent-Type: text/html"); },
         "file name"},
        {"content type with a parameter smuggled in",
         [](MailMessage& m) { m.attachments[0].contentType = "text/html; charset=x\r\nX-A: b"; }, "content type"},
    };
    EXPECT_TRUE(validMessage().validate().isEmpty());
    for (const Case& c : cases) {
        MailMessage m = validMessage();
        c.spoil(m);
        EXPECT_TRUE(m.validate().contains(QLatin1String(c.error))) << c.what << ": " << m.validate().toStdString();
    }
}

TEST(MailMessageTest, RecipientsAreSplitAtSemicolonsAndCommas)
{
    // Whitespace around each address is trimmed, and empty items between separators are dropped.
    EXPECT_EQ(splitRecipients(QStringLiteral(" ana@a.com; bia@b.com ,;  ")), (QStringList{"ana@a.com", "bia@b.com"}));
    EXPECT_TRUE(splitRecipients(QStringLiteral(" ; ")).isEmpty());
}

TEST(MailMessageTest, NonAsciiTextsAreEncodedWordsWithinLineLimits)
{
    MailMessage m = validMessage();
    m.subject = QStringLiteral("Relatório de vendas por região — março de 2026, filiais São Paulo e Curitiba 😀");
    m.fromName = QStringLiteral("Setor de Relatórios");
    m.attachments[0].fileName = QStringLiteral("Relatório de vendas por região — março de 2026.zip");
    m.body = QStringLiteral("Segue o relatório.\nAté logo.");
    const QByteArray mime = buildMimeMessage(m);

    EXPECT_EQ(decodeWords(header(mime, "Subject")), m.subject);
    EXPECT_EQ(decodeWords(header(mime, "From")), m.fromName);
    EXPECT_TRUE(header(mime, "From").endsWith(" <relatorios@empresa.com.br>"));
    // The name parameter carries the file name as encoded words inside quotes.
    const qsizetype name = mime.indexOf("name=\"") + 6;
    EXPECT_EQ(decodeWords(mime.mid(name, mime.indexOf('"', name) - name)), m.attachments[0].fileName);
    // The long file name goes in numbered RFC 2231 continuations that join to the name.
    static const QRegularExpression part(QStringLiteral(R"(filename\*(\d+)\*=(?:UTF-8'')?([^;\r]+))"));
    QByteArray joined;
    auto it = part.globalMatch(QString::fromLatin1(header(mime, "Content-Disposition")));
    // The continuation numbers must run 0, 1, 2 and so on in order. The parts are joined and then
    // percent-decoded as UTF-8, and the charset prefix is optional in the match.
    for (int n = 0; it.hasNext(); ++n) {
        const auto match = it.next();
        EXPECT_EQ(match.captured(1).toInt(), n);
        joined += match.captured(2).toLatin1();
    }
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromPercentEncoding(joined)), m.attachments[0].fileName);
    // Every line ends in CR LF and stays within 78 characters; no bare CR or LF anywhere.
    for (const QByteArray& line : mime.split('\n')) {
        if (line.isEmpty())
            continue;
        EXPECT_TRUE(line.endsWith('\r')) << line.constData();
        EXPECT_LE(line.size(), 79) << line.constData();
        EXPECT_FALSE(line.chopped(1).contains('\r'));
    }
    EXPECT_TRUE(mime.endsWith("--\r\n"));
}

TEST(MailMessageTest, ZipHoldsTheFileUnderItsNameAndDate)
{
    QString error;
    const QByteArray content = QByteArray("%PDF-1.4 ").repeated(1000);
    const QDateTime when(QDate(2026, 3, 14), QTime(10, 20, 30));
    const std::optional<QByteArray> archive = zipSingleFile(QStringLiteral("Relatório.pdf"), content, &error, when);
    ASSERT_TRUE(archive) << error.toStdString();
    // Repeated content compresses well, so an archive under a tenth of the content's size shows
    // the data was deflated rather than stored.
    EXPECT_LT(archive->size(), content.size() / 10); // deflated

    zip_error_t zerror;
    zip_error_init(&zerror);
    // The last argument 0 tells libzip not to free the buffer, which stays owned by the optional
    // archive.
    zip_source_t* source = zip_source_buffer_create(archive->constData(), zip_uint64_t(archive->size()), 0, &zerror);
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &zerror);
    ASSERT_TRUE(zip);
    ASSERT_EQ(zip_get_num_entries(zip, 0), 1);
    zip_stat_t st;
    zip_stat_index(zip, 0, 0, &st);
    EXPECT_STREQ(st.name, "Relatório.pdf");
    // The modification time read back must be the same moment as the time passed to zipSingleFile.
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(st.mtime), when);
    QByteArray back(qsizetype(st.size), '\0');
    zip_file_t* file = zip_fopen_index(zip, 0, 0);
    EXPECT_EQ(zip_fread(file, back.data(), st.size), zip_int64_t(st.size));
    zip_fclose(file);
    zip_close(zip);
    zip_error_fini(&zerror);
    EXPECT_EQ(back, content);
}
