/*
 * Holds a named Qt SQL connection chosen from the Protocol property, opens it on demand and runs
 * statements for the datasets registered with it. Connect picks and checks the driver, configure
 * sets that driver's options, and openQtConnection opens both the main connection and the reader
 * connections used for forward-only reads on PostgreSQL and MySQL. A failed statement passes
 * through raiseStatementError, which probes whether the server still answers. If it does not, the
 * dead connections close, the datasets' readers are released and EConnectionLostError is raised.
 * One flag tracks the transaction on the main connection.
 */
#include "platform/db/zconnection.h"

#include "platform/base/eventdispatch.h"
#include "platform/base/stringlist.h"
#include "platform/db/databaseerror.h"
#include "platform/db/dataset.h"
#include "platform/db/likepattern.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>

namespace {
// A process-wide atomic counter gives each call a new name, so every main and reader connection
// gets a distinct Qt connection name.
QString newConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("tessary-db-%1").arg(++counter);
}

// Accepts one part, or two parts joined by a dot, made of letters, digits, underscore and dollar
// and not starting with a digit, such as SCHEMA.TABLE. Such names are used without quoting.
bool isPlainIdentifier(const QString& name)
{
    // Anchored whole: a bare "$" would also accept a name ending in a line break.
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z_][A-Za-z0-9_$]*(\\.[A-Za-z_][A-Za-z0-9_$]*)?")));
    return plain.match(name).hasMatch();
}

} // namespace

TZConnection::TZConnection(TComponent* AOwner)
    : TComponent(AOwner), m_properties(new TStringList(this)), m_connectionName(newConnectionName())
{
}

// Closes without events and without closing datasets. Readers are still released and an open
// transaction is rolled back.
TZConnection::~TZConnection()
{
    close(false);
}

void TZConnection::SetProtocol(const QString& v)
{
    m_protocol = v;
}
void TZConnection::SetHostName(const QString& v)
{
    m_hostName = v;
}
void TZConnection::SetPort(qint32 v)
{
    m_port = v;
}
void TZConnection::SetDatabase(const QString& v)
{
    m_database = v;
}
void TZConnection::SetUser(const QString& v)
{
    m_user = v;
}
void TZConnection::SetPassword(const QString& v)
{
    m_password = v;
}
void TZConnection::SetCatalog(const QString& v)
{
    m_catalog = v;
}

// Matches prefixes of the trimmed, lower-cased protocol, so "SQLite3" and "postgresql-9" both
// match. The bool marks an embedded Firebird. An unknown protocol gives an empty driver name,
// which Connect reports.
TZConnection::DriverChoice TZConnection::driverFor(const QString& protocol)
{
    const QString p = protocol.trimmed().toLower();
    auto starts = [&p](const char* prefix) { return p.startsWith(QLatin1String(prefix)); };
    if (starts("sqlite"))
        return {QStringLiteral("QSQLITE"), false};
    if (starts("postgresql") || starts("postgres"))
        return {QStringLiteral("QPSQL"), false};
    if (starts("mysql") || starts("mariadb"))
        return {QStringLiteral("QMYSQL"), false};
    // Tested before "firebird", which it also begins with; otherwise it would get the non-embedded
    // choice.
    if (starts("firebirdd"))
        return {QStringLiteral("QIBASE"), true};
    if (starts("firebird") || starts("interbase"))
        return {QStringLiteral("QIBASE"), false};
    // Oracle falls back to ODBC when the OCI driver is not installed.
    if (starts("oracle"))
        return {QSqlDatabase::isDriverAvailable(QStringLiteral("QOCI")) ? QStringLiteral("QOCI")
                                                                        : QStringLiteral("QODBC"),
                false};
    if (starts("mssql") || starts("sybase") || starts("ado") || starts("asa") || starts("freetds") || starts("odbc"))
        return {QStringLiteral("QODBC"), false};
    return {};
}

// The host is added only for server drivers, not for embedded Firebird or SQLite. The port is
// appended when positive: protocol postgresql, database db, host srv, port 5432 give a text ending
// in "on srv:5432".
QString TZConnection::describe() const
{
    QString text = QStringLiteral("%1 database '%2'").arg(m_protocol, m_database);
    if (!m_hostName.isEmpty() && !driverFor(m_protocol).embedded
        && driverFor(m_protocol).driver != QLatin1String("QSQLITE"))
        text +=
            QStringLiteral(" on ") + m_hostName + (m_port > 0 ? QLatin1Char(':') + QString::number(m_port) : QString());
    return text;
}

namespace {
// The first word of a statement, past blanks and comments, upper-cased; the second too when the
// first is EXECUTE.
QString leadingWords(const QString& sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    auto skipSpace = [&] {
        for (;;) {
            while (i < n && sql.at(i).isSpace())
                ++i;
            if (sql.mid(i, 2) == QLatin1String("--")) {
                while (i < n && sql.at(i) != QLatin1Char('\n'))
                    ++i;
            } else if (sql.mid(i, 2) == QLatin1String("/*")) {
                const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
                i = end < 0 ? n : end + 2;
            } else {
                return;
            }
        }
    };
    auto word = [&] {
        skipSpace();
        const qsizetype start = i;
        while (i < n && (sql.at(i).isLetter() || sql.at(i) == QLatin1Char('_')))
            ++i;
        return sql.mid(start, i - start).toUpper();
    };
    const QString first = word();
    return first == QLatin1String("EXECUTE") ? first + QLatin1Char(' ') + word() : first;
}
}

// True for statements whose leading words are one of the listed kinds, which executeOn then runs
// buffered on Firebird.
bool TZConnection::returnsOneRowOnFirebird(const QString& sql)
{
    static const QStringList kinds{QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
                                   QStringLiteral("MERGE"), QStringLiteral("EXECUTE PROCEDURE")};
    return kinds.contains(leadingWords(sql));
}

// While loading from a stream the value is only remembered; Loaded turns it into m_connectsOnRun.
void TZConnection::SetConnected(bool on)
{
    if (isLoading()) {
        m_streamedConnected = on;
        return;
    }
    if (on)
        Connect();
    else
        Disconnect();
}

// Set outside loading, the stored state no longer makes the connection connect on run.
void TZConnection::SetConnectedAsStored(bool on)
{
    if (!isLoading())
        m_connectsOnRun = false;
    SetConnected(on);
}

void TZConnection::Loaded()
{
    TComponent::Loaded();
    // Recorded, never dialled here: the run connects it (applyStoredStates).
    if (m_streamedConnected)
        m_connectsOnRun = true;
    m_streamedConnected = false;
}

// The timeout is the "timeout" property in seconds when positive, else kDefaultConnectTimeout.
// SQLite takes it in milliseconds, so 5 gives a busy timeout of 5000. Firebird defaults its
// character set to UTF8 and, unless embedded, its host to localhost.
void TZConnection::configure(QSqlDatabase& db, const DriverChoice& choice)
{
    const QString codepage = m_properties->Values(QStringLiteral("codepage"));
    const QString timeoutText = m_properties->Values(QStringLiteral("timeout"));
    const int timeout = timeoutText.toInt() > 0 ? timeoutText.toInt() : kDefaultConnectTimeout;
    QStringList options;
    if (choice.driver == QLatin1String("QSQLITE")) {
        db.setDatabaseName(m_database);
        options << QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(timeout * 1000);
    } else if (choice.driver == QLatin1String("QIBASE")) {
        db.setDatabaseName(m_database);
        if (!choice.embedded) {
            db.setHostName(m_hostName.isEmpty() ? QStringLiteral("localhost") : m_hostName);
            if (m_port > 0)
                db.setPort(m_port);
        }
        options << QStringLiteral("ISC_DPB_LC_CTYPE=%1").arg(codepage.isEmpty() ? QStringLiteral("UTF8") : codepage);
    } else if (choice.driver == QLatin1String("QPSQL")) {
        db.setDatabaseName(m_database);
        db.setHostName(m_hostName);
        if (m_port > 0)
            db.setPort(m_port);
        options << QStringLiteral("connect_timeout=%1").arg(timeout);
    } else if (choice.driver == QLatin1String("QMYSQL")) {
        db.setDatabaseName(m_database);
        db.setHostName(m_hostName);
        if (m_port > 0)
            db.setPort(m_port);
        options << QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(timeout);
    } else {
        // ODBC: the database is a data source name or a whole connection string.
        db.setDatabaseName(m_database);
        if (!m_hostName.isEmpty())
            db.setHostName(m_hostName);
        if (m_port > 0)
            db.setPort(m_port);
        options << QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(timeout);
    }
    db.setUserName(m_user);
    db.setPassword(m_password);
    db.setConnectOptions(options.join(QLatin1Char(';')));
}

// Returns at once when connected, so the calls from execute and connectedDatabase cost nothing.
// Checks come before opening: a known protocol, an installed driver, and for SQLite an existing
// file unless the database is ":memory:" or CreateNewDatabase is set. Embedded Firebird also needs
// its file.
void TZConnection::Connect()
{
    if (m_connected)
        return;
    fireEvent<EDatabaseError>(m_beforeConnect, this);
    const DriverChoice choice = driverFor(m_protocol);
    if (choice.driver.isEmpty())
        throw EDatabaseError(QStringLiteral("Unknown protocol '%1'").arg(m_protocol));
    if (!QSqlDatabase::isDriverAvailable(choice.driver))
        throw EDatabaseError(
            QStringLiteral("The database driver %1 for protocol '%2' is not installed").arg(choice.driver, m_protocol));
    if (choice.driver == QLatin1String("QSQLITE") && m_database != QLatin1String(":memory:")
        && !QFileInfo::exists(m_database) && m_properties->Values(QStringLiteral("CreateNewDatabase")).isEmpty())
        throw EDatabaseError(QStringLiteral("Cannot connect to %1: the database file does not exist").arg(describe()));
    if (choice.embedded && !QFileInfo::exists(m_database))
        throw EDatabaseError(QStringLiteral("Cannot connect to %1: the database file does not exist").arg(describe()));

    const QString error = openQtConnection(m_connectionName);
    if (!error.isEmpty())
        throw EDatabaseError(QStringLiteral("Cannot connect to %1: %2").arg(describe(), error));
    // Every new connection starts outside a transaction.
    m_connected = true;
    m_inTransaction = false;
    fireEvent<EDatabaseError>(m_afterConnect, this);
}

// QSqlDatabase handles live in an inner block, so none is left when removeDatabase runs. A failed
// open or search_path leaves no registered connection and returns the message; success returns an
// empty string.
QString TZConnection::openQtConnection(const QString& name)
{
    const DriverChoice choice = driverFor(m_protocol);
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(choice.driver, name);
        configure(db, choice);
        if (!db.open())
            error = db.lastError().text().trimmed();
        // A catalog that is not a plain name is escaped by the driver before it goes into SET
        // search_path.
        if (error.isEmpty() && choice.driver == QLatin1String("QPSQL") && !m_catalog.isEmpty()) {
            // The catalog names the schema searched first.
            const QString schema = isPlainIdentifier(m_catalog)
                                       ? m_catalog
                                       : db.driver()->escapeIdentifier(m_catalog, QSqlDriver::TableName);
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SET search_path TO %1, public").arg(schema)))
                error = q.lastError().text().trimmed();
        }
        if (!error.isEmpty())
            db.close();
    }
    if (!error.isEmpty())
        QSqlDatabase::removeDatabase(name);
    return error;
}

// Only PostgreSQL and MySQL get separate reader connections for forward-only reads.
bool TZConnection::needsReaderConnection() const
{
    const QString driver = driverName();
    return driver == QLatin1String("QPSQL") || driver == QLatin1String("QMYSQL");
}

// connectedDatabase opens the main connection first, so a failed main connect raises before a
// reader is tried. Each reader gets a fresh name, kept in m_readerConnections.
QString TZConnection::openReaderConnection()
{
    connectedDatabase();
    const QString name = newConnectionName();
    const QString error = openQtConnection(name);
    if (!error.isEmpty())
        throw EDatabaseError(QStringLiteral("Cannot connect to %1: %2").arg(describe(), error));
    m_readerConnections.append(name);
    return name;
}

// Names not in the list, including ones already closed, are ignored, so closing twice does
// nothing.
void TZConnection::closeReaderConnection(const QString& name)
{
    if (!m_readerConnections.removeOne(name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Every registered dataset that is a TZConnectionReader drops its reader first, so no query stays
// on a reader connection while it closes. Then every reader connection is closed and removed.
void TZConnection::releaseReaders()
{
    for (const QPointer<TDataSet>& ds : std::as_const(m_dataSets)) {
        if (auto* reader = dynamic_cast<TZConnectionReader*>(ds.data()))
            reader->releaseReader();
    }
    for (const QString& name : std::as_const(m_readerConnections)) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    m_readerConnections.clear();
}

void TZConnection::Disconnect()
{
    if (!m_connected)
        return;
    fireEvent<EDatabaseError>(m_beforeDisconnect, this);
    close(true);
    fireEvent<EDatabaseError>(m_afterDisconnect, this);
}

// Iterates over a copy, so changes to m_dataSets during Close do not disturb the loop. Without
// events the datasets are left open. An open transaction is rolled back before the main connection
// closes.
void TZConnection::close(bool withEvents)
{
    if (!m_connected)
        return;
    const auto dataSets = m_dataSets;
    for (const QPointer<TDataSet>& ds : dataSets) {
        if (ds && ds->Active()) {
            if (withEvents)
                ds->Close();
        }
    }
    releaseReaders();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (m_inTransaction)
            db.rollback();
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connected = false;
    m_inTransaction = false;
}

void TZConnection::Reconnect()
{
    Disconnect();
    Connect();
}

// Checks only Qt's state of the connection; nothing is sent to the server.
bool TZConnection::Ping()
{
    if (!m_connected)
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    return db.isOpen() && !db.isOpenError();
}

QSqlDatabase TZConnection::connectedDatabase()
{
    Connect();
    return QSqlDatabase::database(m_connectionName, false);
}

QString TZConnection::driverName() const
{
    return driverFor(m_protocol).driver;
}

// One transaction at a time: a second start raises instead of nesting.
void TZConnection::StartTransaction()
{
    QSqlDatabase db = connectedDatabase();
    if (m_inTransaction)
        throw EDatabaseError(QStringLiteral("A transaction is already active on %1").arg(describe()));
    if (!db.transaction())
        throw EDatabaseError(
            QStringLiteral("Cannot start a transaction on %1: %2").arg(describe(), db.lastError().text()));
    m_inTransaction = true;
}

// Does nothing outside a transaction. A failed commit raises with the flag still set, so Rollback
// can still run.
void TZConnection::Commit()
{
    if (!m_inTransaction)
        return;
    QSqlDatabase db = connectedDatabase();
    if (!db.commit())
        throw EDatabaseError(QStringLiteral("Cannot commit on %1: %2").arg(describe(), db.lastError().text()));
    m_inTransaction = false;
}

// The flag is cleared before rolling back, so a failed rollback raises without leaving a
// transaction recorded as open.
void TZConnection::Rollback()
{
    if (!m_inTransaction)
        return;
    QSqlDatabase db = connectedDatabase();
    m_inTransaction = false;
    if (!db.rollback())
        throw EDatabaseError(QStringLiteral("Cannot roll back on %1: %2").arg(describe(), db.lastError().text()));
}

QSqlQuery TZConnection::execute(const QString& sql, const QVariantList& values, bool forwardOnly,
                                const QString& context)
{
    Connect();
    return executeOn(m_connectionName, sql, values, forwardOnly, context);
}

// Without values the statement runs directly. With values it is prepared, and each value is bound
// by position in list order, matching markerValues.
QSqlQuery TZConnection::executeOn(const QString& connectionName, const QString& sql, const QVariantList& values,
                                  bool forwardOnly, const QString& context)
{
    // Qt's Firebird driver hands the one row of a statement that returns a single row (a
    // DELETE ... RETURNING, an EXECUTE PROCEDURE) to a forward-only query again and again, for
    // ever; a buffered query reads it once.
    if (forwardOnly && driverName() == QLatin1String("QIBASE") && returnsOneRowOnFirebird(sql))
        forwardOnly = false;
    QSqlError error;
    {
        QSqlQuery q(QSqlDatabase::database(connectionName, false));
        q.setForwardOnly(forwardOnly);
        bool ok;
        if (values.isEmpty()) {
            ok = q.exec(sql);
        } else {
            ok = q.prepare(sql);
            if (ok) {
                for (int i = 0; i < values.size(); ++i)
                    q.bindValue(i, values.at(i));
                ok = q.exec();
            }
        }
        if (ok)
            return q;
        error = q.lastError();
    }
    // The statement is gone before the connection may be closed as lost.
    raiseStatementError(error, context, connectionName);
}

// A closed connection does not answer. Server drivers are probed with a trivial statement.
bool TZConnection::answers(const QString& connectionName)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen())
        return false;
    const QString driver = driverName();
    QString probe;
    if (driver == QLatin1String("QPSQL") || driver == QLatin1String("QMYSQL"))
        probe = QStringLiteral("SELECT 1");
    else if (driver == QLatin1String("QIBASE"))
        probe = QStringLiteral("SELECT 1 FROM RDB$DATABASE");
    else
        return true; // a file database cannot go away; other kinds have no probe everyone takes
    QSqlQuery q(db);
    if (q.exec(probe))
        return true;
    // PostgreSQL refuses every statement in a transaction that failed, yet it answers.
    return q.lastError().nativeErrorCode() == QLatin1String("25P02");
}

// Closes and removes the main connection and clears both flags, so the next Connect opens a fresh
// one.
void TZConnection::markLost()
{
    // Readers on the dead connection go before it; their datasets raise on the next row.
    releaseReaders();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connected = false;
    m_inTransaction = false;
}

// Always throws. The message says the next open connects again, and the context, such as a dataset
// name, goes in front.
void TZConnection::raiseLost(const QString& context, const QString& reason)
{
    QString message = QStringLiteral("The connection to %1 was lost").arg(describe());
    if (!reason.isEmpty())
        message += QStringLiteral(" (%1)").arg(reason);
    message += QStringLiteral("; it connects again on the next open");
    throw EConnectionLostError(context.isEmpty() ? message : context + QStringLiteral(": ") + message);
}

// Always throws. A failure on one of this connection's reader connections that no longer answers
// closes that reader, and also the main connection when it is silent too, then raises connection
// lost. A silent main connection is marked lost. Otherwise the server's message is raised as an
// EDatabaseError.
void TZConnection::raiseStatementError(const QSqlError& error, const QString& context, const QString& connectionName)
{
    const QString message = error.text().trimmed();
    if (m_connected && connectionName != m_connectionName && m_readerConnections.contains(connectionName)
        && !answers(connectionName)) {
        // A reader connection went away; the main one is closed too when it does not answer either.
        closeReaderConnection(connectionName);
        if (!answers(m_connectionName))
            markLost();
        raiseLost(context, message);
    }
    if (m_connected && !answers(m_connectionName)) {
        markLost();
        raiseLost(context, message);
    }
    throw EDatabaseError(context.isEmpty() ? message : context + QStringLiteral(": ") + message);
}

// Raises connection lost only when connected and the main connection no longer answers; otherwise
// it does nothing.
void TZConnection::checkAnswers(const QString& context)
{
    if (m_connected && !answers(m_connectionName)) {
        markLost();
        raiseLost(context);
    }
}

void TZConnection::ExecuteDirect(const QString& sql)
{
    execute(sql, {}, true, Name());
}

// Plain names stay as written. Others are escaped by the driver, which opens the connection when
// needed.
QString TZConnection::quoteName(const QString& name)
{
    if (isPlainIdentifier(name))
        return name;
    QSqlDatabase db = connectedDatabase();
    return db.driver()->escapeIdentifier(name, QSqlDriver::TableName);
}

// Tables and views together, filtered by a LIKE-style pattern unless it is empty or "%", with
// duplicates removed and sorted ignoring case.
void TZConnection::GetTableNames(const QString& pattern, TStrings* list)
{
    QSqlDatabase db = connectedDatabase();
    QStringList names = db.tables(QSql::Tables) + db.tables(QSql::Views);
    if (!pattern.isEmpty() && pattern != QLatin1String("%")) {
        const QRegularExpression rx = likePattern(pattern, true);
        names.erase(
            std::remove_if(names.begin(), names.end(), [&rx](const QString& n) { return !rx.match(n).hasMatch(); }),
            names.end());
    }
    names.removeDuplicates();
    names.sort(Qt::CaseInsensitive);
    list->setStringList(names);
}

// Columns keep the table's order and are not sorted.
void TZConnection::GetColumnNames(const QString& table, const QString& pattern, TStrings* list)
{
    QSqlDatabase db = connectedDatabase();
    const QSqlRecord record = db.record(table);
    QStringList names;
    const bool all = pattern.isEmpty() || pattern == QLatin1String("%");
    const QRegularExpression rx = likePattern(pattern, true);
    for (int i = 0; i < record.count(); ++i) {
        if (all || rx.match(record.fieldName(i)).hasMatch())
            names.append(record.fieldName(i));
    }
    list->setStringList(names);
}

// Duplicates are ignored, so requireConnection can register on every call.
void TZConnection::registerDataSet(TDataSet* dataSet)
{
    if (!m_dataSets.contains(dataSet))
        m_dataSets.append(dataSet);
}

void TZConnection::unregisterDataSet(TDataSet* dataSet)
{
    m_dataSets.removeAll(QPointer<TDataSet>(dataSet));
}
