/*
 * Copies the seven positional command-line arguments into a ConnectionSettings and the reports
 * folder. The arguments are read by 1-based position through at(), and apply() runs its steps in a
 * fixed order, stopping at the first step that raises.
 */
#include "data/connectionarguments.h"

#include "data/crypt.h"
#include "platform/base/errors.h"
#include "platform/base/stringlist.h"
#include "platform/base/strtoint.h"

namespace {
// The values are the 1-based argument positions used by at(), so Database is 1 and Protocol is 7.
enum Position {
    Database = 1,
    User,
    Password,
    Host,
    ReportsFolder,
    Port,
    Protocol
};
}

QString ConnectionArguments::at(int position) const
{
    // Position 0, or any position past the given arguments, reads as empty. isX() is then false,
    // so a missing host, for example, is applied as empty text.
    return position >= 1 && position <= m_arguments.size() ? m_arguments.at(position - 1) : QString();
}

QString ConnectionArguments::mapProtocol(const QString& protocol)
{
    QString mapped = protocol;
    return mapped.replace(QLatin1String("firebird-1.5"), QLatin1String("firebird-2.1"), Qt::CaseInsensitive);
}

void ConnectionArguments::apply(ConnectionSettings& connection, QString& reportsFolder, bool passwordEnciphered,
                                const QByteArray& cipherKey, const QString& propertiesFile) const
{
    if (!isX(Host))
        connection.hostName = at(Host);
    // The protocol is set twice, first as given and again after the mapping below; a failing step in
    // between leaves the unmapped text.
    if (!isX(Protocol))
        connection.protocol = at(Protocol);
    if (!isX(Database))
        connection.database = QString(at(Database)).replace(QLatin1Char('@'), QLatin1Char(' '));
    if (!isX(User))
        connection.user = at(User);
    if (!isX(Port)) {
        const std::optional<qint32> port = strToInt(at(Port));
        // A port such as "abc" raises here, leaving the port and the later settings unchanged.
        if (!port)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(at(Port)));
        connection.port = *port;
    }
    if (!isX(Password))
        connection.password = passwordEnciphered ? Crypt(QStringLiteral("D"), at(Password), cipherKey) : at(Password);
    if (isX(Password))
        connection.password.clear();
    if (isX(User))
        connection.user.clear();
    if (!isX(Protocol))
        connection.protocol = mapProtocol(at(Protocol));
    connection.catalog.clear();

    TStringList properties;
    // This runs after every connection setting, so an unreadable file leaves those settings
    // changed but the reports folder untouched.
    properties.LoadFromFile(propertiesFile);
    QStringList lines;
    for (int i = 0; i < properties.Count(); ++i)
        lines.append(properties.Strings(i));
    connection.properties = lines;

    reportsFolder = at(ReportsFolder);
}
