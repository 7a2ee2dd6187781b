/*
 * Each test reads one server from the environment, skips with its reason when unavailable, and
 * otherwise runs checkServer with a probe query suited to that server's SQL dialect.
 */
#include "testservers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The servers answer, keep UTF-8 text, and refuse a wrong password (so tests of failed logins
// mean something).
void checkServer(const TestServer& server, const QString& probe)
{
    {
        QSqlDatabase db = server.connection(QStringLiteral("probe"));
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(probe)) << query.lastError().text().toStdString();
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toString(), QStringLiteral("Relatórios ção"));
        db.close();
    }
    // Removed only after the block has destroyed its handle, since Qt warns when a connection
    // still in use is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));

    // Differs from the working server only in password, so a failed open points at the login, not
    // reachability.
    TestServer wrong = server;
    wrong.password += QStringLiteral("-wrong");
    {
        QSqlDatabase db = wrong.connection(QStringLiteral("wrong"));
        EXPECT_FALSE(db.open());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("wrong"));
}

TEST(TestServers, postgresAnswers)
{
    const TestServer pg = TestServer::postgres();
    if (!pg.available())
        GTEST_SKIP() << pg.missing.toStdString();
    checkServer(pg, QStringLiteral("select 'Relatórios ção'"));
}

TEST(TestServers, firebirdAnswers)
{
    const TestServer fb = TestServer::firebird();
    if (!fb.available())
        GTEST_SKIP() << fb.missing.toStdString();
    // Firebird needs a FROM clause, so the literal is selected from its one-row rdb$database
    // table, cast to UTF-8.
    checkServer(fb,
                QStringLiteral("select cast('Relatórios ção' as varchar(20) character set utf8) from rdb$database"));
}

} // namespace

int main(int argc, char** argv)
{
    // Qt SQL drivers are plugins, found through the application object.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
