// A server session ended from outside (as an administrator or a restart would) while datasets use
// it: every operation reports the loss as such, the connection shows closed, and the next open
// connects again.
#include "dbtestsupport.h"

#include "platform/db/databaseerror.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/zquery.h"
#include "platform/db/ztable.h"

namespace {

class ConnectionLossTest : public DbBackendTest
{
protected:
    void SetUp() override
    {
        if (GetParam() == QLatin1String("sqlite"))
            GTEST_SKIP() << "a SQLite file has no session to lose";
        DbBackendTest::SetUp();
    }

    // Ends the session of connection() from a second connection of the same user; with
    // `readerStatement`, also the PostgreSQL session that reads that statement on its own.
    void endSession(const QString& readerStatement = QString())
    {
        const bool postgres = GetParam() == QLatin1String("postgresql");
        TZQuery who;
        who.SetConnection(connection());
        who.SQL()->SetText(postgres ? QStringLiteral("SELECT pg_backend_pid() AS ID")
                                    : QStringLiteral("SELECT CURRENT_CONNECTION AS ID FROM RDB$DATABASE"));
        who.Open();
        const qint64 id = who.FieldByName(QStringLiteral("ID"))->AsLargeInt();
        who.Close();
        TZConnection admin;
        if (postgres && !readerStatement.isEmpty()) {
            TZQuery end;
            end.SetConnection(&admin);
            end.SQL()->SetText(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                              "WHERE query LIKE :Q AND pid <> pg_backend_pid()"));
            end.ParamByName(QStringLiteral("Q"))->SetAsString(readerStatement + QLatin1Char('%'));
            configure(admin);
            end.Open();
        }
        configure(admin);
        admin.ExecuteDirect(postgres
                                ? QStringLiteral("SELECT pg_terminate_backend(%1)").arg(id)
                                : QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %1").arg(id));
    }

    void configure(TZConnection& admin)
    {
        admin.SetProtocol(connection()->Protocol());
        admin.SetHostName(connection()->HostName());
        admin.SetPort(connection()->Port());
        admin.SetDatabase(connection()->Database());
        admin.SetUser(connection()->User());
        admin.SetPassword(connection()->Password());
    }

    // The operation raises the loss, and the connection shows closed.
    void expectLoss(const char* step, const std::function<void()>& operation)
    {
        SCOPED_TRACE(step);
        try {
            operation();
            ADD_FAILURE() << "the lost connection went unnoticed";
        } catch (const EConnectionLostError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("connection to"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("was lost"))) << e.message().toStdString();
        }
        EXPECT_FALSE(connection()->Connected());
    }
};

TEST_P(ConnectionLossTest, OpenRefreshPostAndForwardReadingReportTheLossAndTheNextOpenReconnects)
{
    const QString t = table(QStringLiteral("PESSOAS"));
    exec(QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))").arg(t));
    connection()->StartTransaction();
    for (int id = 1; id <= 300; ++id)
        exec(QStringLiteral("INSERT INTO %1 (ID, NOME) VALUES (%2, 'p%2')").arg(t).arg(id));
    connection()->Commit();

    TZQuery query;
    query.SetConnection(connection());
    query.SQL()->SetText(QStringLiteral("SELECT ID, NOME FROM %1 ORDER BY ID").arg(t));

    // Open.
    endSession();
    expectLoss("query.Open", [&] { query.Open(); });
    EXPECT_FALSE(query.Active());
    query.Open(); // connects again
    EXPECT_TRUE(connection()->Connected());
    EXPECT_EQ(query.RecordCount(), 300);

    // Refresh keeps the records it had.
    endSession();
    expectLoss("query.Refresh", [&] { query.Refresh(); });
    EXPECT_TRUE(query.Active());
    EXPECT_EQ(query.RecordCount(), 300);

    // Post: the change is refused, not blamed on a missing table.
    TZTable people;
    people.SetConnection(connection());
    people.SetTableName(t);
    people.Open();
    endSession();
    people.Append();
    people.FieldByName(QStringLiteral("ID"))->SetAsInteger(301);
    expectLoss("people.Post", [&] { people.Post(); });
    people.Cancel();

    // A forward-only read in progress stops with the loss instead of ending early: a result far
    // larger than what the network buffers hold (rows the client already received still read).
    TZQuery reader;
    reader.SetConnection(connection());
    reader.SQL()->SetText(QStringLiteral("SELECT a.ID, b.NOME FROM %1 a, %1 b, %1 c").arg(t));
    reader.SetForwardOnly(true);
    reader.Open();
    endSession(reader.SQL()->Text().trimmed());
    expectLoss("forward read", [&] {
        for (int rows = 0; !reader.Eof() && rows < 5000000; ++rows)
            reader.Next();
    });

    reader.Close();
    reader.SQL()->SetText(query.SQL()->Text());
    reader.Open();
    int rows = 0;
    for (; !reader.Eof(); reader.Next())
        ++rows;
    EXPECT_EQ(rows, 300);
}

// A statement that finds the connection lost ends it for every dataset on it: a forward-only read
// in progress (on PostgreSQL through a session of its own, which stays alive) then raises the loss
// on its next row instead of reading on.
TEST_P(ConnectionLossTest, ALossFoundByAnotherStatementStopsAForwardReadInProgress)
{
    const QString t = table(QStringLiteral("ITENS"));
    exec(QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))").arg(t));
    connection()->StartTransaction();
    for (int id = 1; id <= 300; ++id)
        exec(QStringLiteral("INSERT INTO %1 (ID, NOME) VALUES (%2, 'i%2')").arg(t).arg(id));
    connection()->Commit();

    TZQuery reader;
    reader.SetConnection(connection());
    reader.SQL()->SetText(QStringLiteral("SELECT a.ID, b.NOME FROM %1 a, %1 b").arg(t));
    reader.SetForwardOnly(true);
    reader.Open();
    reader.Next();

    endSession();
    TZQuery other;
    other.SetConnection(connection());
    other.SQL()->SetText(QStringLiteral("SELECT ID FROM %1").arg(t));
    expectLoss("other.Open", [&] { other.Open(); });
    expectLoss("forward read", [&] {
        for (int rows = 0; !reader.Eof() && rows < 100000; ++rows)
            reader.Next();
    });
}

INSTANTIATE_TEST_SUITE_P(Databases, ConnectionLossTest, TESSARY_DB_BACKENDS, backendName);

} // namespace
