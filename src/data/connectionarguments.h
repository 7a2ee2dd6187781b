#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the start-up applies to the shared connection: the settings a connection takes before it is
// opened. The data module copies them to and from its connection, so the rules below can be run and
// tested without one.
struct ConnectionSettings {
    QString hostName;
    QString protocol;
    QString database;
    QString user;
    QString password;
    QString catalog;
    int port = 0;
    QStringList properties; // "name=value" lines
};

// The seven positional connection arguments of the command line (program name not included):
// 1 database, 2 user, 3 password, 4 host, 5 reports folder, 6 port, 7 protocol. An argument beyond the
// given ones reads as empty text. "X" (any case) keeps the host, protocol, database or port and empties
// the user or password; the reports folder has no "X" rule.
class ConnectionArguments
{
public:
    explicit ConnectionArguments(QStringList arguments) : m_arguments(std::move(arguments)) {}

    // The 1-based argument, empty when absent.
    QString at(int position) const;
    // Arguments are applied only when the first two are both non-empty.
    bool given() const { return !at(1).isEmpty() && !at(2).isEmpty(); }

    // Applies the arguments in their fixed order (host, protocol, database, user, port, password, the
    // "firebird-1.5" protocol rule, catalog cleared, properties from `propertiesFile`, reports folder).
    // A step that fails raises (EConvertError for a port that is no integer or a password the cipher
    // cannot read, EFilerError for a missing or unreadable properties file) and the later steps do not
    // run, while the settings changed before it stay changed. `passwordEnciphered` is the "AUT" rule:
    // argument 3 is then deciphered with `cipherKey`.
    void apply(ConnectionSettings& connection, QString& reportsFolder, bool passwordEnciphered,
               const QByteArray& cipherKey, const QString& propertiesFile) const;

    // The protocol of argument 7 as the connection takes it: every "firebird-1.5", in any case,
    // becomes "firebird-2.1".
    static QString mapProtocol(const QString& protocol);

private:
    bool isX(int position) const { return at(position).toUpper() == QLatin1String("X"); }

    QStringList m_arguments;
};
