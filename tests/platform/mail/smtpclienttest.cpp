#include "platform/mail/smtpclient.h"

#include "loopbacksmtpserver.h"

#include <gtest/gtest.h>

namespace {

// timeoutSeconds of 10 bounds each wait on the server.
SmtpSettings loopback(quint16 port)
{
    SmtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.security = SmtpSecurity::None;
    s.timeoutSeconds = 10;
    return s;
}

// A message whose lines test the transfer: one starts with a dot, one is a lone dot.
const QByteArray kMessage =
    "From: a@b.com\r\nTo: c@d.com\r\nSubject: t\r\n\r\nfirst\r\n.starts with a dot\r\n.\r\nlast\r\n";

}

TEST(SmtpClientTest, DeliversTheMessageBytesAndEnvelope)
{
    LoopbackSmtpServer server;
    const SmtpResult result = sendSmtpMessage(loopback(server.port()), QStringLiteral("a@b.com"),
                                              {QStringLiteral("c@d.com"), QStringLiteral("e@f.com")}, kMessage);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    const auto messages = server.messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].mailFrom, "<a@b.com>");
    EXPECT_EQ(messages[0].recipients, (QList<QByteArray>{"<c@d.com>", "<e@f.com>"}));
    // The data must equal kMessage byte for byte. That includes the line that starts with a dot
    // and the lone-dot line, which SMTP must escape in transit and restore.
    EXPECT_EQ(messages[0].data, kMessage);
}

TEST(SmtpClientTest, LogsInWithThePasswordAndReportsARefusedLogin)
{
    // The server accepts only this user and password.
    LoopbackSmtpServer server("relatorios", "s3gr3d0");
    SmtpSettings settings = loopback(server.port());
    settings.user = QStringLiteral("relatorios");
    settings.password = QStringLiteral("s3gr3d0");
    SmtpResult result = sendSmtpMessage(settings, QStringLiteral("a@b.com"), {QStringLiteral("c@d.com")}, kMessage);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_EQ(server.messages()[0].authUser, "relatorios");

    settings.password = QStringLiteral("errada");
    result = sendSmtpMessage(settings, QStringLiteral("a@b.com"), {QStringLiteral("c@d.com")}, kMessage);
    EXPECT_FALSE(result.ok);
    // 535 is the SMTP reply for refused authentication. The message names the user but must not
    // echo the wrong password.
    EXPECT_EQ(result.code, 535);
    EXPECT_TRUE(result.message.contains(QStringLiteral("refused the login of \"relatorios\"")))
        << result.message.toStdString();
    EXPECT_FALSE(result.message.contains(QStringLiteral("errada")));
    // The count is still one, so the refused login delivered nothing.
    EXPECT_EQ(server.messages().size(), 1);
}

TEST(SmtpClientTest, DeadServerAndUnsafeLoginGiveClearErrors)
{
    SmtpResult result = sendSmtpMessage(loopback(LoopbackSmtpServer::deadPort()), QStringLiteral("a@b.com"),
                                        {QStringLiteral("c@d.com")}, kMessage);
    EXPECT_FALSE(result.ok);
    // A failed connection still yields a nonzero code.
    EXPECT_NE(result.code, 0);
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("Could not connect to the mail server 127.0.0.1:")))
        << result.message.toStdString();

    // A server that takes the connection but never greets: the wait ends after the timeout.
    QTcpServer silent;
    // Port 0 lets the system pick a free port. The server accepts connections but never greets, so
    // only the one-second timeout set below ends the wait.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    SmtpSettings patient = loopback(silent.serverPort());
    patient.timeoutSeconds = 1;
    result = sendSmtpMessage(patient, QStringLiteral("a@b.com"), {QStringLiteral("c@d.com")}, kMessage);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message,
              QStringLiteral("The mail server 127.0.0.1:%1 did not answer in time").arg(silent.serverPort()));

    // A login over an unprotected connection to another machine is refused before connecting.
    SmtpSettings remote = loopback(25);
    // A .invalid name never resolves, so the expected refusal can only come before any connection
    // attempt.
    remote.host = QStringLiteral("mail.example.invalid");
    remote.user = QStringLiteral("relatorios");
    remote.password = QStringLiteral("s3gr3d0");
    result = sendSmtpMessage(remote, QStringLiteral("a@b.com"), {QStringLiteral("c@d.com")}, kMessage);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(QStringLiteral("needs an encrypted connection")))
        << result.message.toStdString();

    // Envelope addresses are command lines: a line break in one is refused before connecting.
    result = sendSmtpMessage(loopback(25), QStringLiteral("a@b.com"), {QStringLiteral("c@d.com\r\nRCPT TO:<x@y.com>")},
                             kMessage);
    // The refusal message shows the CRLF of the address as a space.
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("The recipient \"c@d.com RCPT TO:<x@y.com>\" is not")));

    SmtpSettings noHost = loopback(25);
    // A host of only spaces counts as no host.
    noHost.host = QStringLiteral("  ");
    EXPECT_EQ(sendSmtpMessage(noHost, QStringLiteral("a@b.com"), {QStringLiteral("c@d.com")}, kMessage).message,
              QStringLiteral("No mail server is set"));
}

TEST(SmtpClientTest, TlsCarriesTheLoginAndAnUnprotectedPathIsRefused)
{
    // The same certificate file serves as the server's certificate and, through caFile, as the
    // authority the client trusts.
    const QString certificate = QStringLiteral(TESSARY_TEST_DATA "/loopback-cert.pem");
    const QString key = QStringLiteral(TESSARY_TEST_DATA "/loopback-key.pem");
    const struct {
        SmtpSecurity security;
        LoopbackSmtpServer::Tls tls;
    } cases[] = {{SmtpSecurity::StartTls, LoopbackSmtpServer::Tls::StartTls},
                 {SmtpSecurity::Ssl, LoopbackSmtpServer::Tls::Implicit}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.security));
        LoopbackSmtpServer server("relatorios", "s3gr3d0", c.tls, certificate, key);
        SmtpSettings settings = loopback(server.port());
        settings.security = c.security;
        settings.user = QStringLiteral("relatorios");
        settings.password = QStringLiteral("s3gr3d0");
        settings.caFile = certificate;
        const SmtpResult result =
            sendSmtpMessage(settings, QStringLiteral("a@b.com"), {QStringLiteral("c@d.com")}, kMessage);
        ASSERT_TRUE(result.ok) << result.message.toStdString();
        ASSERT_EQ(server.messages().size(), 1);
        // The server must record the session as encrypted and must have seen the login.
        EXPECT_TRUE(server.messages()[0].encrypted);
        EXPECT_EQ(server.messages()[0].authUser, "relatorios");
        EXPECT_EQ(server.messages()[0].data, kMessage);
        // Nothing of the login crossed before encryption started.
        EXPECT_FALSE(server.clearTranscript().contains("AUTH"));

        // A certificate no trusted authority signed stops the send.
        settings.caFile.clear();
        const SmtpResult untrusted =
            sendSmtpMessage(settings, QStringLiteral("a@b.com"), {QStringLiteral("c@d.com")}, kMessage);
        EXPECT_FALSE(untrusted.ok);
        EXPECT_TRUE(untrusted.message.contains(QStringLiteral("certificate"))) << untrusted.message.toStdString();
        // The count stays at one, so the refused attempt delivered nothing.
        EXPECT_EQ(server.messages().size(), 1);
    }

    // A server that offers no STARTTLS: the client stops rather than go on in the clear.
    LoopbackSmtpServer plain;
    SmtpSettings settings = loopback(plain.port());
    // StartTls is asked of a server that offers no STARTTLS.
    settings.security = SmtpSecurity::StartTls;
    const SmtpResult result =
        sendSmtpMessage(settings, QStringLiteral("a@b.com"), {QStringLiteral("c@d.com")}, kMessage);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(QStringLiteral("STARTTLS"))) << result.message.toStdString();
    // No message reached the plain server.
    EXPECT_TRUE(plain.messages().isEmpty());
}
