/*
 * Sends a finished message to an SMTP server through libcurl, which is loaded and bound on first
 * use. sendSmtpMessage first checks the server settings and the envelope addresses. It then
 * configures one easy handle, owned by CurlHandle, and streams the message to it through
 * readPayload. Every outcome becomes a result with a success flag, a number and a text; describe
 * turns a failure into a message that names the server.
 */
#include "platform/mail/smtpclient.h"

#include "platform/base/lazylibrary.h"
#include "platform/mail/mailmessage.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

#include <cstring>

namespace {

// The functions of libcurl the transfer calls, bound when the first message is sent.
struct Curl {
    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_easy_init) init = nullptr;
    decltype(&::curl_easy_setopt) setopt = nullptr;
    decltype(&::curl_easy_perform) perform = nullptr;
    decltype(&::curl_easy_getinfo) getinfo = nullptr;
    decltype(&::curl_easy_strerror) strerror = nullptr;
    decltype(&::curl_easy_cleanup) cleanup = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
    QString error;
};

// Null, with the reason in `error`, when the library or one of its functions is missing.
const Curl* curl(QString* error)
{
    // The lambda runs once, and C++ makes that first run thread-safe. A failed bind is kept, so
    // every later call returns null with the same reason and does not try again.
    static const Curl functions = [] {
        static LazyLibrary library(QStringLiteral(TESSARY_CURL_LIBRARY));
        Curl f;
        library.bind(f.globalInit, "curl_global_init");
        library.bind(f.init, "curl_easy_init");
        library.bind(f.setopt, "curl_easy_setopt");
        library.bind(f.perform, "curl_easy_perform");
        library.bind(f.getinfo, "curl_easy_getinfo");
        library.bind(f.strerror, "curl_easy_strerror");
        library.bind(f.cleanup, "curl_easy_cleanup");
        library.bind(f.slistAppend, "curl_slist_append");
        library.bind(f.slistFreeAll, "curl_slist_free_all");
        f.error = library.errorString();
        // Once per process, before the first transfer and before any other thread uses libcurl.
        if (f.error.isEmpty())
            f.globalInit(CURL_GLOBAL_DEFAULT);
        return f;
    }();
    *error = functions.error;
    return functions.error.isEmpty() ? &functions : nullptr;
}

struct Upload {
    const QByteArray* data;
    qsizetype offset = 0;
};

// libcurl calls this repeatedly for up to size × count bytes. Returning 0 once the offset reaches
// the end tells it the upload is complete. Upload points at the caller's message, which must
// outlive the transfer.
size_t readPayload(char* buffer, size_t size, size_t count, void* user)
{
    auto* upload = static_cast<Upload*>(user);
    const size_t room = size * count;
    const size_t left = size_t(upload->data->size() - upload->offset);
    const size_t n = std::min(room, left);
    std::memcpy(buffer, upload->data->constData() + upload->offset, n);
    upload->offset += qsizetype(n);
    return n;
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // 127.0.0.0/8 and ::1; a name other than "localhost" is not trusted to resolve to this machine.
    static const QRegularExpression v4(QStringLiteral(R"(^127\.\d{1,3}\.\d{1,3}\.\d{1,3}$)"));
    return host == QLatin1String("::1") || host == QLatin1String("[::1]") || v4.match(host).hasMatch();
}

struct CurlHandle {
    const Curl& api;
    // handle is initialised from api, which works only because api is declared, and so
    // initialised, before it.
    CURL* handle = api.init();
    curl_slist* recipients = nullptr;
    ~CurlHandle()
    {
        api.slistFreeAll(recipients);
        if (handle)
            api.cleanup(handle);
    }
};

QString describe(const Curl& api, CURLcode code, long reply, const char* detail, const SmtpSettings& settings)
{
    const QString server = QStringLiteral("%1:%2").arg(settings.host).arg(settings.port);
    // The error buffer starts zeroed, so it is empty unless libcurl wrote a detail.
    const QString extra = *detail ? QStringLiteral(" (%1)").arg(QString::fromUtf8(detail).trimmed()) : QString();
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("The mail server %1 was not found").arg(settings.host) + extra;
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Could not connect to the mail server %1").arg(server) + extra;
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("The mail server %1 did not answer in time").arg(server);
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("The mail server %1 refused the login of \"%2\"").arg(server, settings.user) + extra;
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("The mail server %1 does not offer an encrypted connection (STARTTLS)").arg(server);
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("The certificate of the mail server %1 could not be verified").arg(server) + extra;
    default:
        break;
    }
    // Failures without a case of their own are reported as a refusal when the server gave an error
    // reply (400 or above), and by libcurl's own text otherwise.
    if (reply >= 400)
        return QStringLiteral("The mail server %1 refused the message: reply %2").arg(server).arg(reply) + extra;
    return QStringLiteral("Sending to the mail server %1 failed: %2").arg(server, QString::fromUtf8(api.strerror(code)))
           + extra;
}

}

SmtpResult sendSmtpMessage(const SmtpSettings& settings, const QString& sender, const QStringList& recipients,
                           const QByteArray& message)
{
    if (settings.host.trimmed().isEmpty())
        return {false, 0, QStringLiteral("No mail server is set")};
    if (settings.port <= 0 || settings.port > 65535)
        return {false, 0, QStringLiteral("The mail server's port %1 is not valid").arg(settings.port)};
    // A login over an unencrypted connection is refused unless the host is this machine, which
    // keeps the password off the network in clear text.
    if (!settings.user.isEmpty() && settings.security == SmtpSecurity::None && !isLoopbackHost(settings.host))
        return {false, 0,
                QStringLiteral("The login to the mail server %1 needs an encrypted connection (STARTTLS or SSL)")
                    .arg(settings.host)};

    // The envelope's addresses go into SMTP command lines: one holding a line break would add a
    // command of its own.
    if (!isValidMailAddress(sender))
        return {false, 0, QStringLiteral("The sender \"%1\" is not a valid e-mail address").arg(sender.simplified())};
    if (recipients.isEmpty())
        return {false, 0, QStringLiteral("There is no recipient")};
    for (const QString& r : recipients)
        if (!isValidMailAddress(r))
            return {false, 0, QStringLiteral("The recipient \"%1\" is not a valid e-mail address").arg(r.simplified())};

    QString missing;
    const Curl* api = ::curl(&missing);
    if (!api)
        return {false, 0, QStringLiteral("The mail transfer could not be started: %1").arg(missing)};
    // CurlHandle's destructor frees the recipient list and the handle on every return below.
    CurlHandle curl{*api};
    if (!curl.handle)
        return {false, 0, QStringLiteral("The mail transfer could not be started")};
    CURL* h = curl.handle;

    QUrl url;
    // Ssl uses smtps, which encrypts from the first byte. StartTls uses smtp, and CURLUSESSL_ALL
    // below makes the transfer fail rather than continue unencrypted.
    url.setScheme(settings.security == SmtpSecurity::Ssl ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    url.setHost(settings.host.trimmed());
    url.setPort(settings.port);
    const QByteArray urlText = url.toEncoded();
    const QByteArray from = '<' + sender.toLatin1() + '>';
    const QByteArray user = settings.user.toUtf8();
    QByteArray password = settings.password.toUtf8();

    char detail[CURL_ERROR_SIZE] = {0};
    api->setopt(h, CURLOPT_ERRORBUFFER, detail);
    api->setopt(h, CURLOPT_URL, urlText.constData());
    // Limits the URL to the two mail schemes.
    api->setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    if (settings.security == SmtpSecurity::StartTls)
        api->setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    const QByteArray caFile = QFile::encodeName(settings.caFile);
    if (!caFile.isEmpty())
        api->setopt(h, CURLOPT_CAINFO, caFile.constData());
    if (!settings.user.isEmpty()) {
        api->setopt(h, CURLOPT_USERNAME, user.constData());
        api->setopt(h, CURLOPT_PASSWORD, password.constData());
    }
    api->setopt(h, CURLOPT_MAIL_FROM, from.constData());
    for (const QString& r : recipients)
        curl.recipients = api->slistAppend(curl.recipients, QByteArray('<' + r.toLatin1() + '>').constData());
    api->setopt(h, CURLOPT_MAIL_RCPT, curl.recipients);
    Upload upload{&message};
    api->setopt(h, CURLOPT_READFUNCTION, readPayload);
    api->setopt(h, CURLOPT_READDATA, &upload);
    api->setopt(h, CURLOPT_UPLOAD, 1L);
    api->setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    // The timeout bounds the connection and every wait for a reply; the whole transfer (a large
    // attachment on a slow line) may take several times as long.
    const long timeout = long(qBound(1, settings.timeoutSeconds, 600));
    api->setopt(h, CURLOPT_CONNECTTIMEOUT, timeout);
    api->setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    // A transfer that moves less than 1 byte per second for the whole timeout is aborted.
    api->setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    api->setopt(h, CURLOPT_LOW_SPEED_TIME, timeout);
    // Keeps libcurl from using signals for its timeouts.
    api->setopt(h, CURLOPT_NOSIGNAL, 1L);

    const CURLcode code = api->perform(h);
    // The UTF-8 copy of the password is overwritten as soon as the transfer ends, whatever its
    // result.
    password.fill('\0');
    long reply = 0;
    api->getinfo(h, CURLINFO_RESPONSE_CODE, &reply);
    if (code == CURLE_OK)
        return {true, 0, {}};
    // On failure the number is the server's last reply when there was one (550, say); otherwise it
    // is the CURLcode.
    return {false, reply > 0 ? int(reply) : int(code), describe(*api, code, reply, detail, settings)};
}
