#pragma once

#include "platform/base/component.h"
#include "platform/base/method.h"
#include "platform/db/dbtypes.h"

#include <QPointer>
#include <QSqlDatabase>
#include <QVariant>

class QSqlError;
class QSqlQuery;
class TDataSet;
class TStrings;

// A dataset that reads rows through a connection, as the connection sees it when it closes
// (TZAbstractRODataset is the one there is): a statement still being read is let go, and a
// reader connection the dataset holds is the connection's to close.
class TZConnectionReader
{
public:
    // The connection was lost or closed under the dataset: a forward-only read in progress
    // raises on its next row.
    virtual void releaseReader() = 0;

protected:
    ~TZConnectionReader() = default;
};

// A connection to one database, shared by the datasets that name it. Protocol names the kind of
// server ("postgresql-8", "firebird-2.1", "sqlite-3", ...); they map to Qt SQL drivers: SQLite,
// PostgreSQL, MySQL/MariaDB, Firebird/InterBase (the "firebirdd" kinds open a database file with
// the embedded engine, without host) and ODBC for the other kinds (mssql, sybase, ado, ASA, and
// oracle when no Oracle driver is installed).
//
// Properties holds name=value lines; "codepage" sets the client character set, "timeout" the
// connect timeout in seconds, "CreateNewDatabase" lets a missing SQLite file be created (without
// it, a missing file is an error rather than a new empty database). Other lines are kept but mean
// nothing here.
//
// Connecting fails with EDatabaseError carrying the driver's message; the password never appears
// in a message. Disconnecting closes every dataset of the connection first.
//
// A statement that fails because the server is gone raises EConnectionLostError saying so; the
// connection is then marked closed (Connected false), datasets keep the records they hold, and
// the next use (an Open, a statement) connects again.
class TZConnection : public TComponent
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/base/stringlist.h")
    Q_PROPERTY(bool AutoCommit READ AutoCommit WRITE SetAutoCommit)
    Q_PROPERTY(bool AutoEncodeStrings MEMBER m_autoEncodeStrings)
    Q_PROPERTY(QString Catalog READ Catalog WRITE SetCatalog)
    Q_PROPERTY(QString ClientCodepage MEMBER m_clientCodepage)
    // Connected as the report stores it: connected, or stored connected and waiting for the run.
    Q_PROPERTY(bool Connected READ ConnectedAsStored WRITE SetConnectedAsStored)
    Q_PROPERTY(QString Database READ Database WRITE SetDatabase)
    Q_PROPERTY(QString HostName READ HostName WRITE SetHostName)
    Q_PROPERTY(bool LoginPrompt MEMBER m_loginPrompt)
    Q_PROPERTY(QString Password READ Password WRITE SetPassword)
    Q_PROPERTY(qint32 Port READ Port WRITE SetPort)
    Q_PROPERTY(TStrings* Properties READ Properties)
    Q_PROPERTY(QString Protocol READ Protocol WRITE SetProtocol)
    Q_PROPERTY(bool ReadOnly MEMBER m_readOnly)
    Q_PROPERTY(bool SQLHourGlass MEMBER m_sqlHourGlass)
    Q_PROPERTY(Db::TZTransactIsolationLevel TransactIsolationLevel MEMBER m_isolation)
    Q_PROPERTY(QString User READ User WRITE SetUser)
    Q_PROPERTY(TMethod BeforeConnect MEMBER m_beforeConnect)
    Q_PROPERTY(TMethod AfterConnect MEMBER m_afterConnect)
    Q_PROPERTY(TMethod BeforeDisconnect MEMBER m_beforeDisconnect)
    Q_PROPERTY(TMethod AfterDisconnect MEMBER m_afterDisconnect)

public:
    // Seconds a connection attempt may take when Properties sets no "timeout".
    static constexpr int kDefaultConnectTimeout = 15;

    Q_INVOKABLE explicit TZConnection(TComponent* AOwner = nullptr);
    ~TZConnection() override;

    QString Protocol() const { return m_protocol; }
    void SetProtocol(const QString& v);
    QString HostName() const { return m_hostName; }
    void SetHostName(const QString& v);
    qint32 Port() const { return m_port; }
    void SetPort(qint32 v);
    QString Database() const { return m_database; }
    void SetDatabase(const QString& v);
    QString User() const { return m_user; }
    void SetUser(const QString& v);
    QString Password() const { return m_password; }
    void SetPassword(const QString& v);
    QString Catalog() const { return m_catalog; }
    void SetCatalog(const QString& v);
    TStrings* Properties() const { return m_properties; }
    bool AutoCommit() const { return m_autoCommit; }
    void SetAutoCommit(bool on) { m_autoCommit = on; }

    bool Connected() const { return m_connected; }
    void SetConnected(bool on);
    // A connection read from a stream that stored it connected is not dialled by the reading: it
    // connects when a run starts (applyStoredStates), and is written back as connected until the
    // property is set anew. Connect and Disconnect leave that mark alone.
    bool connectsOnRun() const { return m_connectsOnRun; }
    bool ConnectedAsStored() const { return m_connected || m_connectsOnRun; }
    void SetConnectedAsStored(bool on);
    Q_INVOKABLE void Connect();
    Q_INVOKABLE void Disconnect();
    Q_INVOKABLE void Reconnect();
    Q_INVOKABLE bool Ping();

    Q_INVOKABLE void StartTransaction();
    Q_INVOKABLE void Commit();
    Q_INVOKABLE void Rollback();
    Q_INVOKABLE bool InTransaction() const { return m_inTransaction; }

    // Runs a statement without parameters or result rows.
    Q_INVOKABLE void ExecuteDirect(const QString& sql);
    // Names of the tables (and views) whose names match `pattern` ("" or "%" for all; '%' and '_'
    // wildcards), sorted.
    Q_INVOKABLE void GetTableNames(const QString& pattern, TStrings* list);
    Q_INVOKABLE void GetColumnNames(const QString& table, const QString& pattern, TStrings* list);

    // The Qt driver name a protocol maps to and whether it opens a file with the embedded engine;
    // empty driver for an unknown protocol.
    struct DriverChoice {
        QString driver;
        bool embedded = false;
    };
    static DriverChoice driverFor(const QString& protocol);

    // For datasets: the open Qt connection (connecting on demand), a statement run with its
    // '?' values bound, and the bookkeeping of datasets to close on disconnect.
    QSqlDatabase connectedDatabase();
    QString driverName() const;
    // Runs `sql` with `values` bound in order. Raises EDatabaseError with `context` and the
    // driver's message on failure.
    QSqlQuery execute(const QString& sql, const QVariantList& values, bool forwardOnly, const QString& context);
    // The same on another Qt connection of this one (a reader connection).
    QSqlQuery executeOn(const QString& connectionName, const QString& sql, const QVariantList& values, bool forwardOnly,
                        const QString& context);
    // Whether a Firebird statement returns at most one row (a data change with RETURNING, a
    // procedure executed with output values), by its first words.
    static bool returnsOneRowOnFirebird(const QString& sql);
    // PostgreSQL and MySQL deliver one result at a time per connection: a statement read row by
    // row while others run gets a connection of its own, named by openReaderConnection and
    // closed by closeReaderConnection (and by Disconnect). It sees committed data only.
    bool needsReaderConnection() const;
    QString openReaderConnection();
    void closeReaderConnection(const QString& name);
    // A table or column name as the statement text needs it: plain identifiers as they are,
    // anything else quoted by the driver.
    QString quoteName(const QString& name);
    // Raises the error of a statement that failed, as a lost connection when the server no longer
    // answers (the connection is then marked closed).
    [[noreturn]] void raiseStatementError(const QSqlError& error, const QString& context,
                                          const QString& connectionName = QString());
    // Raises EConnectionLostError when the server no longer answers on the open connection.
    void checkAnswers(const QString& context);
    [[noreturn]] void raiseLost(const QString& context, const QString& reason = QString());
    // A registered dataset that is a TZConnectionReader as well is told when the connection closes.
    void registerDataSet(TDataSet* dataSet);
    void unregisterDataSet(TDataSet* dataSet);

    void Loaded() override;

private:
    void configure(QSqlDatabase& db, const DriverChoice& choice);
    QString describe() const;
    void close(bool withEvents);
    bool answers(const QString& connectionName);
    void markLost();
    QString openQtConnection(const QString& name);
    void releaseReaders();

    QString m_protocol;
    QString m_hostName;
    qint32 m_port = 0;
    QString m_database;
    QString m_user;
    QString m_password;
    QString m_catalog;
    QString m_clientCodepage;
    TStrings* m_properties;
    bool m_autoCommit = true;
    bool m_autoEncodeStrings = false;
    bool m_loginPrompt = false;
    bool m_readOnly = false;
    bool m_sqlHourGlass = false;
    Db::TZTransactIsolationLevel m_isolation = Db::tiNone;
    TMethod m_beforeConnect, m_afterConnect, m_beforeDisconnect, m_afterDisconnect;

    QString m_connectionName;
    bool m_connected = false;
    bool m_inTransaction = false;
    bool m_streamedConnected = false;
    bool m_connectsOnRun = false;
    QList<QPointer<TDataSet>> m_dataSets;
    QStringList m_readerConnections;
};
