#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// How the connection to the mail server is protected: none, STARTTLS after the greeting (the
// submission port, 587) or TLS from the first byte (SMTPS, 465).
enum class SmtpSecurity {
    None,
    StartTls,
    Ssl
};

// Where and how a message is submitted. The password lives only in this value: nothing here
// writes it to a file, a log or an error text.
struct SmtpSettings {
    QString host;
    int port = 587;
    SmtpSecurity security = SmtpSecurity::StartTls;
    QString user; // empty: no AUTH
    QString password;
    int timeoutSeconds = 60;
    // A PEM file of the certificate authorities to trust instead of the system's (a company's own
    // authority); empty: the system's.
    QString caFile;
};

// The outcome of one submission. `code` is the server's last reply code when it gave one (535 for
// a refused login), otherwise the transfer library's own error number; 0 when sent.
struct SmtpResult {
    bool ok = false;
    int code = 0;
    QString message;
};

// Submits one message (the whole RFC 5322 text) to `recipients` over SMTP, blocking until the
// server accepted or refused it or the timeout passed. With a user, the login is sent only over a
// protected connection or to a server on this machine (loopback), never in the clear across a
// network. TLS certificates are verified against the system's trusted authorities.
SmtpResult sendSmtpMessage(const SmtpSettings& settings, const QString& sender, const QStringList& recipients,
                           const QByteArray& message);
