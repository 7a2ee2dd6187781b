/*
 * Turns a MailMessage into the bytes of a multipart MIME message. validate is meant to run first,
 * so every user text that reaches a header has no line break. buildMimeMessage writes the headers
 * through helpers that keep each header line within 78 columns, either as plain ASCII or as RFC
 * 2047 encoded words. It then writes the optional body and each attachment as base64 parts, with
 * file names as quoted or RFC 2231 parameters. The boundary, date and Message-ID come from
 * MimeFixedParts when set, otherwise from the system random generator and the clock.
 */
#include "platform/mail/mailmessage.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimeZone>

namespace {

const QByteArray kCrlf = QByteArrayLiteral("\r\n");
// Continuation of a folded header: the line break plus one blank, so a continuation line starts in
// column 1 and its words have 77 columns left.
const QByteArray kFold = QByteArrayLiteral("\r\n ");

// Characters that would end a header line or be taken for one by some mail software.
bool hasLineBreakOrControl(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar(0x2028) || c == QChar(0x2029))
            return true;
    return false;
}

bool isPlainAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

// The most UTF-8 bytes an encoded word "=?UTF-8?B?...?=" of at most `room` characters holds.
int wordBytes(int room)
{
    // The 12 is the fixed "=?UTF-8?B?" and "?=", and base64 takes 4 characters per 3 bytes. For
    // the subject (used 9), the room is 69, giving (69 - 12) / 4 * 3 = 42 bytes, which is 56
    // base64 characters and a 68-column word. The floor of 3 keeps at least one character per
    // word.
    return qMax(3, (room - 12) / 4 * 3);
}

// RFC 2047 encoded words split between whole UTF-8 characters and joined by folding whitespace, so
// that with `used` characters before it on its first line (the header's name) no line passes 78.
QByteArray encodedWords(const QString& text, int used = 0)
{
    QList<QByteArray> words;
    QByteArray chunk;
    int limit = wordBytes(78 - used);
    for (int i = 0; i < text.size(); ++i) {
        QString ch(text[i]);
        // A surrogate pair is taken as one character so its 4 UTF-8 bytes are never split between
        // two words.
        if (text[i].isHighSurrogate() && i + 1 < text.size())
            ch += text[++i];
        const QByteArray bytes = ch.toUtf8();
        // A chunk that is still empty always takes the character, so a character larger than the
        // limit still gets a word of its own.
        if (!chunk.isEmpty() && chunk.size() + bytes.size() > limit) {
            words << chunk;
            chunk.clear();
            limit = wordBytes(77);
        }
        chunk += bytes;
    }
    // Empty text still yields one empty word, so the header has a value.
    if (!chunk.isEmpty() || words.isEmpty())
        words << chunk;
    QByteArray out;
    for (const QByteArray& word : words) {
        if (!out.isEmpty())
            out += kFold;
        out += "=?UTF-8?B?" + word.toBase64() + "?=";
    }
    return out;
}

// A header text after `used` characters: as it stands when it is plain ASCII, otherwise encoded
// words.
QByteArray headerText(const QString& text, int used)
{
    // Plain text holding "=?" is encoded too, since a reader would otherwise decode it as an
    // encoded word.
    if (isPlainAscii(text) && !text.contains(QLatin1String("=?")) && used + text.size() <= 78)
        return text.toLatin1();
    return encodedWords(text, used);
}

QByteArray mailbox(const QString& name, const QString& address, int used)
{
    if (name.isEmpty())
        return address.toLatin1();
    // A name without an address gives the bare address. The 72 leaves room on the first line for
    // the quotes, the " <" and the ">". An encoded name puts the address on a continuation line of
    // its own.
    if (isPlainAscii(name) && !name.contains(QLatin1String("=?")) && used + name.size() + address.size() <= 72) {
        QString quoted = name;
        quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        return '"' + quoted.toLatin1() + "\" <" + address.toLatin1() + '>';
    }
    return encodedWords(name, used) + kFold + '<' + address.toLatin1() + '>';
}

bool isPlainFileName(const QString& fileName)
{
    return isPlainAscii(fileName) && !fileName.contains(QLatin1Char('"')) && !fileName.contains(QLatin1Char('\\'));
}

// The "name" parameter of an attachment's Content-Type, on a line of its own: quoted as it stands
// when plain ASCII, otherwise one encoded word in quotes for older readers.
QByteArray nameParameter(const QString& fileName)
{
    // 70 fills one continuation line exactly: the blank, `name="` (6), 70 characters and the
    // closing quote make 78.
    if (isPlainFileName(fileName) && fileName.size() <= 70)
        return "name=\"" + fileName.toLatin1() + '"';
    return "name=\"" + encodedWords(fileName, 8) + '"';
}

// The "filename" parameter of Content-Disposition: quoted when plain ASCII, otherwise RFC 2231
// percent-encoded UTF-8, in numbered continuations of at most 50 characters when longer.
QByteArray filenameParameter(const QString& fileName)
{
    // The same count as for the name: the blank, `filename="` (10), 66 characters and the closing
    // quote make 78.
    if (isPlainFileName(fileName) && fileName.size() <= 66)
        return "filename=\"" + fileName.toLatin1() + '"';
    const QByteArray encoded = fileName.toUtf8().toPercentEncoding(QByteArrayLiteral("!#$&+-.^_`|~"));
    if (encoded.size() <= 50)
        return "filename*=UTF-8''" + encoded;
    QByteArray out;
    qsizetype at = 0;
    for (int n = 0; at < encoded.size(); ++n) {
        qsizetype end = qMin(at + 50, encoded.size());
        // A "%XX" escape is never cut.
        if (end < encoded.size() && encoded.at(end - 1) == '%')
            end -= 1;
        else if (end < encoded.size() && end >= 2 && encoded.at(end - 2) == '%')
            end -= 2;
        if (!out.isEmpty())
            out += ';' + kFold;
        // The charset prefix appears only on continuation 0, which gives filename*0*=UTF-8''…;
        // filename*1*=….
        out += "filename*" + QByteArray::number(n) + "*=" + (n == 0 ? "UTF-8''" : "") + encoded.mid(at, end - at);
        at = end;
    }
    return out;
}

QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    // Each 76-character line gains a CRLF. Empty data gives no lines at all.
    out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + kCrlf;
    return out;
}

QByteArray rfc5322Date(const QDateTime& when)
{
    // The C locale keeps the English day and month names whatever the user's locale.
    const QLocale c = QLocale::c();
    // Offset in minutes: -180 gives "-0300", 330 gives "+0530".
    const int offset = when.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    return (c.toString(when, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")) + zone).toLatin1();
}

QByteArray randomToken(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char& b : raw)
        b = char(QRandomGenerator::system()->bounded(256));
    // Hex doubles the length: 12 bytes give 24 characters in the boundary, and 16 give 32 in the
    // Message-ID.
    return raw.toHex();
}

}

QStringList splitRecipients(const QString& text)
{
    QStringList out;
    // "a@x; ;b@y," gives a@x and b@y, because the blank and empty pieces are dropped.
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("[;,]")))) {
        const QString address = part.trimmed();
        if (!address.isEmpty())
            out << address;
    }
    return out;
}

bool isValidMailAddress(const QString& address)
{
    static const QRegularExpression plain(QStringLiteral(R"(^[^\s@<>()\[\]\\,;:"]+@[^\s@<>()\[\]\\,;:"]+$)"));
    // The pattern allows exactly one '@' and no blanks or delimiters. A trailing dot, a domain
    // that starts with a dot and any non-ASCII character are also refused.
    return !hasLineBreakOrControl(address) && plain.match(address).hasMatch() && !address.endsWith(QLatin1Char('.'))
           && !address.contains(QLatin1String("@.")) && isPlainAscii(address);
}

QString MailMessage::validate() const
{
    // Checks run in order and the first failure is returned, so each message names one field.
    if (fromAddress.isEmpty())
        return QStringLiteral("The sender's address is empty");
    if (!isValidMailAddress(fromAddress))
        return QStringLiteral("The sender's address \"%1\" is not a valid e-mail address")
            .arg(fromAddress.simplified());
    if (hasLineBreakOrControl(fromName))
        return QStringLiteral("The sender's name holds a line break or another control character");
    if (to.isEmpty())
        return QStringLiteral("There is no recipient");
    for (const QString& address : to)
        if (!isValidMailAddress(address))
            return QStringLiteral("The recipient \"%1\" is not a valid e-mail address").arg(address.simplified());
    if (hasLineBreakOrControl(subject))
        return QStringLiteral("The subject holds a line break or another control character");
    for (const MailAttachment& a : attachments) {
        if (a.fileName.isEmpty() || hasLineBreakOrControl(a.fileName))
            return QStringLiteral("The attachment's file name is empty or holds a control character");
        static const QRegularExpression mimeType(QStringLiteral(R"(^[A-Za-z0-9!#$&^_.+-]+/[A-Za-z0-9!#$&^_.+-]+$)"));
        // The content type must be a single type/subtype token pair with no parameters, because
        // ";" and the name parameter are appended when the part is built.
        if (!mimeType.match(QString::fromLatin1(a.contentType)).hasMatch())
            return QStringLiteral("The attachment's content type \"%1\" is not a MIME type")
                .arg(QString::fromLatin1(a.contentType).simplified());
    }
    return {};
}

QByteArray buildMimeMessage(const MailMessage& message, const MimeFixedParts& fixed)
{
    // The assertion only checks debug builds; release builds rely on the caller having called
    // validate.
    Q_ASSERT(message.validate().isEmpty());
    const QByteArray boundary = fixed.boundary.isEmpty() ? "=_tessary_" + randomToken(12) : fixed.boundary;
    const QDateTime date = fixed.date.isValid() ? fixed.date : QDateTime::currentDateTime();
    // The Message-ID's domain is whatever follows the first '@' of the sender's address.
    const QByteArray domain = message.fromAddress.section(QLatin1Char('@'), 1).toLatin1();
    const QByteArray messageId = fixed.messageId.isEmpty() ? randomToken(16) + '@' + domain : fixed.messageId;

    QByteArray to;
    for (const QString& address : message.to) {
        // A comma and a fold go between recipients, so each address after the first sits on a line
        // of its own.
        if (!to.isEmpty())
            to += ',' + kFold;
        to += address.toLatin1();
    }

    QByteArray out;
    out += "Date: " + rfc5322Date(date) + kCrlf;
    // 6 and 9 are the widths of "From: " and "Subject: ", which come before the text on the first
    // line.
    out += "From: " + mailbox(message.fromName, message.fromAddress, 6) + kCrlf;
    out += "To: " + to + kCrlf;
    out += "Subject: " + headerText(message.subject, 9) + kCrlf;
    out += "Message-ID: <" + messageId + '>' + kCrlf;
    out += "MIME-Version: 1.0" + kCrlf;
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + '"' + kCrlf;
    out += kCrlf;
    // Readers without MIME support show this preamble; MIME readers skip it.
    out += "This is a multi-part message in MIME format." + kCrlf;
    if (!message.body.isEmpty()) {
        out += "--" + boundary + kCrlf;
        out += "Content-Type: text/plain; charset=UTF-8" + kCrlf;
        out += "Content-Transfer-Encoding: base64" + kCrlf + kCrlf;
        QString body = message.body;
        // CRLF is first reduced to LF, so both line-end forms become a single CRLF and no CR is
        // doubled.
        body.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        out += base64Lines(body.toUtf8());
    }
    for (const MailAttachment& a : message.attachments) {
        out += "--" + boundary + kCrlf;
        out += "Content-Type: " + a.contentType + ';' + kFold + nameParameter(a.fileName) + kCrlf;
        out += "Content-Transfer-Encoding: base64" + kCrlf;
        out += "Content-Disposition: attachment;" + kFold + filenameParameter(a.fileName) + kCrlf + kCrlf;
        out += base64Lines(a.data);
    }
    // The closing boundary, marked by the trailing "--", ends the multipart body.
    out += "--" + boundary + "--" + kCrlf;
    return out;
}
