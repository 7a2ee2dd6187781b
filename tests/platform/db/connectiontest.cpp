// Connections: protocol names, connecting on demand, failures that name the cause, closing the
// datasets on disconnect, the embedded Firebird engine.
#include "dbtestsupport.h"

#include "platform/db/databaseerror.h"
#include "platform/db/field.h"
#include "platform/db/zquery.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

// Records the connection's events.
class ConnectionLog : public QObject
{
    Q_OBJECT

public:
    // Names of the events received, in arrival order; the on-demand test compares the whole list,
    // so each slot appends exactly one entry per call.
    QStringList calls;

public Q_SLOTS:
    // Bound by name through TMethod in the on-demand test, so the slot name must match the string
    // given there.
    void AfterConnect(QObject*) { calls << QStringLiteral("AfterConnect"); }
    void BeforeDisconnect(QObject*) { calls << QStringLiteral("BeforeDisconnect"); }
};

namespace {

// A loopback port nothing listens on (tcpmux, unused on any test machine).
constexpr int kClosedPort = 1;

// Checks how TZConnection::driverFor maps a protocol string to a Qt SQL driver and an embedded
// flag. Version suffixes and letter case keep the same driver. Only the "firebirdd" spellings are
// embedded. Unknown protocols and the empty string give an empty driver.
TEST(Connection, ProtocolNamesMapToDrivers)
{
    // Each row holds the protocol as typed, the expected driver name and the expected embedded
    // flag.
    const struct {
        const char* protocol;
        const char* driver;
        bool embedded;
    } cases[] = {
        {"sqlite", "QSQLITE", false},      {"sqlite-3", "QSQLITE", false},    {"postgresql-8", "QPSQL", false},
        {"postgresql-7", "QPSQL", false},  {"PostgreSQL", "QPSQL", false},    {"mysql-4.1", "QMYSQL", false},
        {"firebird-2.1", "QIBASE", false}, {"firebird-1.5", "QIBASE", false}, {"interbase-6", "QIBASE", false},
        {"firebirdd-2.5", "QIBASE", true}, {"firebirdd-2.1", "QIBASE", true}, {"mssql", "QODBC", false},
        {"sybase", "QODBC", false},        {"ado", "QODBC", false},           {"ASA7", "QODBC", false},
        {"ASA12", "QODBC", false},         {"fbdParadox", "", false},         {"", "", false},
    };
    // Each expectation streams the protocol, so a wrong mapping names the case that broke.
    for (const auto& c : cases) {
        const TZConnection::DriverChoice choice = TZConnection::driverFor(QString::fromLatin1(c.protocol));
        EXPECT_EQ(choice.driver, QString::fromLatin1(c.driver)) << c.protocol;
        EXPECT_EQ(choice.embedded, c.embedded) << c.protocol;
    }
    // Oracle is checked apart because either the native QOCI driver or QODBC is accepted.
    const QString oracle = TZConnection::driverFor(QStringLiteral("oracle")).driver;
    EXPECT_TRUE(oracle == QLatin1String("QOCI") || oracle == QLatin1String("QODBC"));
}

// Every connect attempt must throw EDatabaseError with the expected cause in its message and
// without the password set on the connection. The connection must stay closed afterwards.
TEST(Connection, FailuresNameTheCauseAndNeverThePassword)
{
    QTemporaryDir dir;
    const QString secret = QStringLiteral("s3cr3t-pw");
    // The expected message is a substring of the error. For the server cases it stops at "host:"
    // so the port need not be matched.
    const struct {
        const char* protocol;
        QString database;
        const char* message;
    } cases[] = {
        {"nosuchdb-1.0", QStringLiteral("x"), "Unknown protocol 'nosuchdb-1.0'"},
        {"sqlite-3", dir.filePath(QStringLiteral("missing.db")), "the database file does not exist"},
        {"firebirdd-2.5", dir.filePath(QStringLiteral("missing.fdb")), "the database file does not exist"},
        {"postgresql-8", QStringLiteral("tessary"), "Cannot connect to postgresql-8 database 'tessary' on 127.0.0.1:"},
        {"firebird-2.1", QStringLiteral("/nowhere/x.fdb"), "Cannot connect to firebird-2.1 database"},
    };
    // All cases share the host, a port nothing listens on and the same password. Server protocols
    // therefore fail to reach a server, and file protocols fail on the missing file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.protocol);
        TZConnection connection;
        connection.SetProtocol(QString::fromLatin1(c.protocol));
        connection.SetDatabase(c.database);
        connection.SetHostName(QStringLiteral("127.0.0.1"));
        connection.SetPort(kClosedPort);
        connection.SetUser(QStringLiteral("SYSDBA"));
        connection.SetPassword(secret);
        // Reaching ADD_FAILURE means Connect succeeded, which no case allows. The catch takes any
        // EDatabaseError, including derived ones.
        try {
            connection.Connect();
            ADD_FAILURE() << "connected";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.message))) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(secret));
        }
        // Checked outside the try, so it holds whichever way the attempt ended.
        EXPECT_FALSE(connection.Connected());
    }
    // A missing SQLite file is not created behind the user's back.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.db"))));
}

// Runs two connect/disconnect cycles through the event handlers on a SQLite file made on the spot,
// then checks table listing, name quoting and datasets without a connection.
TEST(Connection, DataSetsConnectOnDemandAndCloseOnDisconnect)
{
    QTemporaryDir dir;
    TZConnection connection;
    connection.SetProtocol(QStringLiteral("sqlite-3"));
    connection.SetDatabase(dir.filePath(QStringLiteral("t.db")));
    // With CreateNewDatabase=1 the first connect creates the file, unlike the missing-file case of
    // the failures test.
    connection.Properties()->Add(QStringLiteral("CreateNewDatabase=1"));
    ConnectionLog log;
    // Handlers are attached as dynamic properties that hold a TMethod: the target object plus a
    // slot name.
    connection.setProperty("AfterConnect", QVariant::fromValue(TMethod{&log, QStringLiteral("AfterConnect")}));
    connection.setProperty("BeforeDisconnect", QVariant::fromValue(TMethod{&log, QStringLiteral("BeforeDisconnect")}));
    // ExecuteDirect connects by itself first, which gives the first AfterConnect.
    connection.ExecuteDirect(QStringLiteral("CREATE TABLE t (a INTEGER)"));
    connection.Disconnect();
    EXPECT_FALSE(connection.Connected());

    TZQuery query;
    query.SetConnection(&connection);
    query.SQL()->SetText(QStringLiteral("SELECT * FROM t"));
    // Opening a dataset on a closed connection connects it, which gives the second AfterConnect.
    query.Open();
    EXPECT_TRUE(connection.Connected());
    // Disconnect closes the datasets on the connection, so the query goes inactive.
    connection.Disconnect();
    EXPECT_FALSE(query.Active());
    // The pair comes once per cycle: once for ExecuteDirect and once for query.Open.
    EXPECT_EQ(log.calls, (QStringList{QStringLiteral("AfterConnect"), QStringLiteral("BeforeDisconnect"),
                                      QStringLiteral("AfterConnect"), QStringLiteral("BeforeDisconnect")}));

    TStringList tables;
    // Called after Disconnect with an empty pattern; the single table t is expected back.
    connection.GetTableNames(QString(), &tables);
    EXPECT_EQ(tables.toStringList(), QStringList{QStringLiteral("t")});
    // Plain names stay bare; anything else, a trailing line break included, is quoted.
    EXPECT_EQ(connection.quoteName(QStringLiteral("main.t")), QStringLiteral("main.t"));
    // The line break makes the name not plain, so the whole name, break included, goes inside
    // double quotes.
    EXPECT_EQ(connection.quoteName(QStringLiteral("t\n")), QStringLiteral("\"t\n\""));

    // A query with no connection set cannot open and must throw.
    TZQuery orphan;
    orphan.SQL()->SetText(QStringLiteral("SELECT 1"));
    EXPECT_THROW(orphan.Open(), EDatabaseError);
    // A connection freed under its datasets leaves them without one.
    {
        // Destroyed at the end of this block while orphan still points to it. The check below
        // expects the dataset's pointer to have been cleared.
        TZConnection shortLived;
        orphan.SetConnection(&shortLived);
    }
    EXPECT_EQ(orphan.Connection(), nullptr);
}

// Makes a Firebird database file with isql-fb and opens it through the embedded "firebirdd"
// protocol with no host. It then edits a row and reads it back, checking that a non-ASCII value
// survives the round trip.
TEST(Connection, EmbeddedFirebirdOpensADatabaseFile)
{
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    // Skips instead of failing when the tool is absent.
    if (isql.isEmpty())
        GTEST_SKIP() << "isql-fb (firebird3.0-utils) is not installed: no way to make a Firebird database file";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("embedded.fdb"));
    QProcess make;
    // The script is fed to isql on standard input.
    make.start(isql, {QStringLiteral("-q")});
    ASSERT_TRUE(make.waitForStarted());
    make.write(QStringLiteral("create database '%1' user 'SYSDBA' default character set UTF8;\n"
                              "create table ITEMS (ID integer not null primary key, NOME varchar(20));\n"
                              "insert into ITEMS values (1, 'um');\ncommit;\n")
                   .arg(file)
                   .toUtf8());
    // Closing the write channel ends the input so isql can exit; the wait is capped at 60 seconds.
    make.closeWriteChannel();
    ASSERT_TRUE(make.waitForFinished(60000));
    // The file exists only if the create statement ran. Otherwise the tool's error output goes
    // into the skip message.
    if (!QFile::exists(file))
        GTEST_SKIP() << "the embedded Firebird engine is not usable here: "
                     << make.readAllStandardError().toStdString();

    TZConnection connection;
    // No host, port or password is set: the embedded protocol opens the file itself.
    connection.SetProtocol(QStringLiteral("firebirdd-2.5"));
    connection.SetDatabase(file);
    connection.SetUser(QStringLiteral("SYSDBA"));
    TZQuery query;
    query.SetConnection(&connection);
    query.SQL()->SetText(QStringLiteral("SELECT * FROM ITEMS"));
    query.Open();
    ASSERT_EQ(query.RecordCount(), 1);
    // FieldByName ignores case, so "nome" finds NOME.
    EXPECT_EQ(query.FieldByName(QStringLiteral("nome"))->AsString(), QStringLiteral("um"));
    query.Edit();
    query.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("ümlaut"));
    query.Post();
    // Refresh reads again from the database, so the value checked comes from the file and not from
    // the edit buffer.
    query.Refresh();
    EXPECT_EQ(query.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("ümlaut"));
}

class ServerConnectionTest : public DbBackendTest
{
};

// Copies every setting of the fixture's connection except the password, so the wrong password is
// the only cause of failure.
TEST_P(ServerConnectionTest, AWrongPasswordIsRefusedWithTheServerMessage)
{
    if (GetParam() == QLatin1String("sqlite"))
        GTEST_SKIP() << "SQLite has no passwords";
    TZConnection wrong;
    wrong.SetProtocol(connection()->Protocol());
    wrong.SetHostName(connection()->HostName());
    wrong.SetPort(connection()->Port());
    wrong.SetDatabase(connection()->Database());
    wrong.SetUser(connection()->User());
    wrong.SetPassword(QStringLiteral("not-the-password"));
    try {
        wrong.Connect();
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        // The message must carry the library's own prefix and must not echo the wrong password.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot connect to "))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("not-the-password")));
    }
}

// The lower-case pattern must still find the table. Its name is compared ignoring case, since
// table() may return it in another case.
TEST_P(ServerConnectionTest, TablesAreListedAndTransactionsRollBack)
{
    const QString t = table(QStringLiteral("LISTED"));
    exec(QStringLiteral("CREATE TABLE %1 (A INTEGER)").arg(t));
    TStringList names;
    connection()->GetTableNames(QStringLiteral("listed%"), &names);
    EXPECT_EQ(names.Count(), 1);
    EXPECT_EQ(names.Strings(0).compare(t, Qt::CaseInsensitive), 0);

    connection()->StartTransaction();
    exec(QStringLiteral("INSERT INTO %1 (A) VALUES (1)").arg(t));
    // Rollback undoes the insert made in the transaction, so the table reads back empty.
    connection()->Rollback();
    TZQuery q;
    q.SetConnection(connection());
    q.SQL()->SetText(QStringLiteral("SELECT * FROM %1").arg(t));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 0);
}

// Runs the server tests once for each backend in TESSARY_DB_BACKENDS, named by backendName.
INSTANTIATE_TEST_SUITE_P(Databases, ServerConnectionTest, TESSARY_DB_BACKENDS, backendName);

} // namespace

#include "connectiontest.moc"
