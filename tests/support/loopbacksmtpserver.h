#pragma once

// A mail server on 127.0.0.1 that speaks just enough SMTP to take messages: EHLO, STARTTLS, AUTH
// PLAIN (with or without an initial response), MAIL FROM, RCPT TO, DATA, RSET, NOOP and QUIT, in the
// clear, after STARTTLS or over TLS from the first byte. It runs in a thread of its own, since the
// client under test blocks the thread that calls it. Each accepted message is kept with its
// envelope, the dot-stuffing undone, and whether it came over TLS.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

class LoopbackSmtpServer
{
public:
    struct Received {
        QByteArray mailFrom;
        QList<QByteArray> recipients;
        QByteArray data;
        QByteArray authUser;
        bool encrypted = false;
    };

    enum class Tls {
        None,
        StartTls,
        Implicit
    };

    // With a user, the server offers AUTH PLAIN and takes mail only after that user logged in
    // with that password; a wrong login gets 535. With TLS, `certificate` and `key` are PEM files.
    explicit LoopbackSmtpServer(QByteArray user = {}, QByteArray password = {}, Tls tls = Tls::None,
                                const QString& certificate = {}, const QString& key = {})
        : m_user(std::move(user)), m_password(std::move(password)), m_tls(tls)
    {
        if (tls != Tls::None) {
            QFile cert(certificate), pem(key);
            if (cert.open(QIODevice::ReadOnly) && pem.open(QIODevice::ReadOnly)) {
                m_certificate = QSslCertificate(&cert);
                m_key = QSslKey(&pem, QSsl::Rsa);
            }
        }
        std::promise<quint16> listening;
        std::future<quint16> port = listening.get_future();
        m_thread = std::thread([this, &listening] { run(listening); });
        m_port = port.get();
    }
    ~LoopbackSmtpServer()
    {
        m_stop = true;
        m_thread.join();
    }
    LoopbackSmtpServer(const LoopbackSmtpServer&) = delete;
    LoopbackSmtpServer& operator=(const LoopbackSmtpServer&) = delete;

    quint16 port() const { return m_port; }
    QList<Received> messages() const
    {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }
    // Every line the client sent in the clear, in order (to check that a login never crossed
    // unencrypted).
    QByteArray clearTranscript() const
    {
        std::lock_guard lock(m_mutex);
        return m_transcript;
    }

    // A port on 127.0.0.1 where nothing listens (it was free a moment ago).
    static quint16 deadPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return port;
    }

private:
    // Hands out TLS-capable sockets; they stay plain until encryption is started.
    class SslServer : public QTcpServer
    {
    protected:
        void incomingConnection(qintptr descriptor) override
        {
            auto* socket = new QSslSocket(this);
            socket->setSocketDescriptor(descriptor);
            addPendingConnection(socket);
        }
    };

    void run(std::promise<quint16>& listening)
    {
        SslServer server;
        server.listen(QHostAddress::LocalHost, 0);
        listening.set_value(server.serverPort());
        while (!m_stop) {
            if (!server.waitForNewConnection(50))
                continue;
            while (auto* socket = static_cast<QSslSocket*>(server.nextPendingConnection())) {
                serve(*socket);
                delete socket;
            }
        }
    }

    bool encrypt(QSslSocket& socket)
    {
        socket.setLocalCertificate(m_certificate);
        socket.setPrivateKey(m_key);
        socket.startServerEncryption();
        return socket.waitForEncrypted(5000);
    }

    // The next line from the client without its CRLF; false when the client went away or the stop
    // was asked for.
    bool readLine(QSslSocket& socket, QByteArray& line)
    {
        while (!socket.canReadLine()) {
            if (m_stop || socket.state() != QAbstractSocket::ConnectedState)
                return false;
            socket.waitForReadyRead(50);
        }
        line = socket.readLine();
        if (!socket.isEncrypted()) {
            std::lock_guard lock(m_mutex);
            m_transcript += line;
        }
        line.chop(line.endsWith("\r\n") ? 2 : 1);
        return true;
    }

    static void reply(QSslSocket& socket, const QByteArray& text)
    {
        socket.write(text + "\r\n");
        socket.waitForBytesWritten(1000);
    }

    bool checkPlain(const QByteArray& base64, QByteArray& who) const
    {
        const QList<QByteArray> parts = QByteArray::fromBase64(base64).split('\0');
        if (parts.size() != 3)
            return false;
        who = parts[1];
        return parts[1] == m_user && parts[2] == m_password;
    }

    void serve(QSslSocket& socket)
    {
        if (m_tls == Tls::Implicit && !encrypt(socket))
            return;
        reply(socket, "220 loopback ESMTP ready");
        Received current;
        bool authed = m_user.isEmpty();
        QByteArray line;
        while (readLine(socket, line)) {
            const QByteArray verb = line.split(' ').first().toUpper();
            if (verb == "EHLO" || verb == "HELO") {
                QByteArray text = "250-loopback";
                if (m_tls == Tls::StartTls && !socket.isEncrypted())
                    text += "\r\n250-STARTTLS";
                if (!m_user.isEmpty())
                    text += "\r\n250-AUTH PLAIN";
                reply(socket, text + "\r\n250 8BITMIME");
            } else if (verb == "STARTTLS" && m_tls == Tls::StartTls && !socket.isEncrypted()) {
                reply(socket, "220 2.0.0 Ready to start TLS");
                if (!encrypt(socket))
                    return;
            } else if (verb == "AUTH") {
                QList<QByteArray> words = line.split(' ');
                if (words.size() < 2 || words[1].toUpper() != "PLAIN") {
                    reply(socket, "504 5.5.4 Unrecognized authentication type");
                    continue;
                }
                QByteArray response = words.value(2);
                if (response.isEmpty()) {
                    reply(socket, "334 ");
                    if (!readLine(socket, response))
                        return;
                }
                QByteArray who;
                if (checkPlain(response, who)) {
                    authed = true;
                    current.authUser = who;
                    reply(socket, "235 2.7.0 Authentication successful");
                } else {
                    reply(socket, "535 5.7.8 Authentication credentials invalid");
                }
            } else if (verb == "MAIL") {
                if (!authed) {
                    reply(socket, "530 5.7.0 Authentication required");
                    continue;
                }
                current.mailFrom = line.mid(line.indexOf(':') + 1).split(' ').first();
                reply(socket, "250 2.1.0 Ok");
            } else if (verb == "RCPT") {
                current.recipients << line.mid(line.indexOf(':') + 1).split(' ').first();
                reply(socket, "250 2.1.5 Ok");
            } else if (verb == "DATA") {
                reply(socket, "354 End data with <CR><LF>.<CR><LF>");
                QByteArray data;
                for (;;) {
                    if (!readLine(socket, line))
                        return;
                    if (line == ".")
                        break;
                    data += (line.startsWith('.') ? line.mid(1) : line) + "\r\n";
                }
                current.data = data;
                current.encrypted = socket.isEncrypted();
                {
                    std::lock_guard lock(m_mutex);
                    m_messages << current;
                }
                current = Received{{}, {}, {}, current.authUser};
                reply(socket, "250 2.0.0 Ok: queued");
            } else if (verb == "RSET" || verb == "NOOP") {
                reply(socket, "250 2.0.0 Ok");
            } else if (verb == "QUIT") {
                reply(socket, "221 2.0.0 Bye");
                socket.disconnectFromHost();
                return;
            } else {
                reply(socket, "502 5.5.2 Command not recognized");
            }
        }
    }

    QByteArray m_user, m_password;
    Tls m_tls = Tls::None;
    QSslCertificate m_certificate;
    QSslKey m_key;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QList<Received> m_messages;
    QByteArray m_transcript;
};
