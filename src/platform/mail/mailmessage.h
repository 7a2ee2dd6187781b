#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// A file sent with a message: the name the receiver sees, its MIME type and its bytes.
struct MailAttachment {
    QString fileName;
    QByteArray contentType;
    QByteArray data;
};

// One e-mail message: sender, recipients, subject, an optional plain-text body and attachments.
// Every text the user typed reaches a header only after validate() accepted it, so a subject or
// an address cannot carry a line break that would start a header of its own.
struct MailMessage {
    QString fromAddress;
    QString fromName;
    QStringList to;
    QString subject;
    QString body;
    QList<MailAttachment> attachments;

    // Empty when the message can be built; otherwise what is wrong with it, naming the field.
    QString validate() const;
};

// What a built message would otherwise take from the clock and the random generator. Tests fix
// them so the message is the same on every run; empty or invalid members are generated.
struct MimeFixedParts {
    QByteArray boundary;
    QDateTime date;
    QByteArray messageId;
};

// The recipients of a text the user typed: addresses separated by semicolons (or commas), blanks
// around them dropped, empty entries skipped.
QStringList splitRecipients(const QString& text);

// True for an address of the plain form local@domain: no blanks, no control characters and none
// of the characters that delimit addresses or comments in a header.
bool isValidMailAddress(const QString& address);

// The message as RFC 5322 / MIME text with CRLF line ends: multipart/mixed with the body (when
// there is one) as UTF-8 text and each attachment in base64; non-ASCII header texts as RFC 2047
// encoded words, non-ASCII file names also as RFC 2231 parameters. The message must be valid.
QByteArray buildMimeMessage(const MailMessage& message, const MimeFixedParts& fixed = {});
