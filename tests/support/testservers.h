#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The database servers that scripts/test.sh starts for the tests (scripts/services.sh), as the
// environment describes them. A test that needs one checks `available()` first and skips with
// `missing` as the reason when it is not:
//
//     const TestServer pg = TestServer::postgres();
//     if (!pg.available())
//         GTEST_SKIP() << pg.missing.toStdString();
//     QSqlDatabase db = pg.open(QStringLiteral("my-test"));
struct TestServer {
    QString driver; // Qt SQL driver name
    QString host;
    int port = 0;
    QString database; // database name (PostgreSQL) or database file path on the server (Firebird)
    QString user;
    QString password;
    QString missing; // why the server cannot be used; empty when it can

    bool available() const { return missing.isEmpty(); }

    static TestServer postgres()
    {
        return fromEnvironment(QStringLiteral("QPSQL"), QStringLiteral("TESSARY_PG_"), QStringLiteral("DB"));
    }

    static TestServer firebird()
    {
        return fromEnvironment(QStringLiteral("QIBASE"), QStringLiteral("TESSARY_FB_"), QStringLiteral("DATABASE"));
    }

    // A connection of that name with the server's settings, not yet opened.
    QSqlDatabase connection(const QString& connectionName) const
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, connectionName);
        db.setHostName(host);
        db.setPort(port);
        db.setDatabaseName(database);
        db.setUserName(user);
        db.setPassword(password);
        return db;
    }

private:
    static TestServer fromEnvironment(const QString& driver, const QString& prefix, const QString& databaseKey)
    {
        TestServer server;
        server.driver = driver;
        QStringList absent;
        auto read = [&](const QString& key) {
            const QString name = prefix + key;
            const QString value = qEnvironmentVariable(name.toLocal8Bit().constData());
            if (value.isEmpty())
                absent.append(name);
            return value;
        };
        server.host = read(QStringLiteral("HOST"));
        server.port = read(QStringLiteral("PORT")).toInt();
        server.database = read(databaseKey);
        server.user = read(QStringLiteral("USER"));
        server.password = read(QStringLiteral("PASSWORD"));
        if (!absent.isEmpty()) {
            server.missing = QStringLiteral("no %1 test server: %2 not set (scripts/test.sh starts one)")
                                 .arg(driver, absent.join(QStringLiteral(", ")));
        } else if (!QSqlDatabase::isDriverAvailable(driver)) {
            server.missing = QStringLiteral("the Qt SQL driver %1 is not installed").arg(driver);
        }
        return server;
    }
};
