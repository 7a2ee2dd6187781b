/*
 * Runs each parameterized database test against one backend named by the test parameter, and adds
 * a gtest printer for QString and a name generator for the parameterized instances. SetUp creates
 * an owner component and a connection parented to it. It then points the connection at a SQLite
 * file in a temporary directory or at a server described by TestServer, and connects. Tests get
 * table names through table(), which records them. TearDown drops the recorded tables in reverse
 * order, then destroys the owner and with it the connection. TESSARY_DB_BACKENDS lists the three
 * parameter values to instantiate with.
 */
#pragma once

#include "platform/base/component.h"
#include "platform/base/stringlist.h"
#include "platform/db/zconnection.h"
#include "testservers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>

// gtest picks up this overload by name to print QString operands in assertion failure messages,
// instead of dumping raw bytes.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << text.toStdString();
}

// One database the table-driven tests run on: a SQLite file in a temporary folder, or the
// PostgreSQL and Firebird servers scripts/services.sh starts (skipped when absent).
class DbBackendTest : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        m_owner = std::make_unique<TComponent>();
        // The connection is a child of m_owner and is never deleted through m_connection;
        // resetting m_owner in TearDown frees it.
        m_connection = new TZConnection(m_owner.get());
        m_connection->SetName(QStringLiteral("Conn"));
        const QString kind = GetParam();
        if (kind == QLatin1String("sqlite")) {
            ASSERT_TRUE(m_dir.isValid());
            m_connection->SetProtocol(QStringLiteral("sqlite-3"));
            m_connection->SetDatabase(m_dir.filePath(QStringLiteral("test.db")));
            // Lets the first Connect create test.db inside the still-empty temporary directory.
            m_connection->Properties()->Add(QStringLiteral("CreateNewDatabase=1"));
        } else {
            // Any parameter other than "sqlite" or "postgresql" selects the Firebird server.
            const TestServer server =
                kind == QLatin1String("postgresql") ? TestServer::postgres() : TestServer::firebird();
            if (!server.available())
                GTEST_SKIP() << server.missing.toStdString();
            m_connection->SetProtocol(kind == QLatin1String("postgresql") ? QStringLiteral("postgresql-8")
                                                                          : QStringLiteral("firebird-2.1"));
            m_connection->SetHostName(server.host);
            m_connection->SetPort(server.port);
            m_connection->SetDatabase(server.database);
            m_connection->SetUser(server.user);
            m_connection->SetPassword(server.password);
        }
        m_connection->Connect();
    }

    void TearDown() override
    {
        if (m_connection && m_connection->Connected()) {
            // Drops run in reverse creation order, newest table first.
            for (auto it = m_tables.rbegin(); it != m_tables.rend(); ++it) {
                // A failed drop is swallowed so one table that was never created does not keep the
                // remaining ones from being dropped.
                try {
                    m_connection->ExecuteDirect(QStringLiteral("DROP TABLE ") + *it);
                } catch (const std::exception&) {
                }
            }
        }
        m_owner.reset();
    }

    // A table name no other test process uses at the same time.
    QString table(const QString& base)
    {
        // Shared by every fixture instance in the process, so names never repeat within a run;
        // with PID 1234, table("t") gives "t_1234_1", then "t_1234_2".
        static int counter = 0;
        const QString name =
            QStringLiteral("%1_%2_%3").arg(base).arg(QCoreApplication::applicationPid()).arg(++counter);
        // Recorded before any CREATE runs; if the test never creates it, TearDown's drop fails and
        // is ignored.
        m_tables.append(name);
        return name;
    }

    // Column types spelled the way every backend takes them.
    QString blobType() const
    {
        // PostgreSQL needs BYTEA, while SQLite and Firebird both take BLOB.
        return GetParam() == QLatin1String("postgresql") ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    }

    void exec(const QString& sql) { m_connection->ExecuteDirect(sql); }

    TComponent* owner() const { return m_owner.get(); }
    TZConnection* connection() const { return m_connection; }

private:
    // Made for every fixture, server backends included, and removed with test.db when the fixture
    // is destroyed.
    QTemporaryDir m_dir;
    std::unique_ptr<TComponent> m_owner;
    TZConnection* m_connection = nullptr;
    QStringList m_tables;
};

inline std::string backendName(const ::testing::TestParamInfo<QString>& info)
{
    // gtest rejects empty instance names, so an empty parameter is shown as "none".
    return info.param.toStdString().empty() ? std::string("none") : info.param.toStdString();
}

// Meant as the generator argument of INSTANTIATE_TEST_SUITE_P, normally together with backendName.
#define TESSARY_DB_BACKENDS                                                                                            \
    ::testing::Values(QStringLiteral("sqlite"), QStringLiteral("postgresql"), QStringLiteral("firebird"))
