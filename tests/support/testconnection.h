#pragma once

#include "platform/base/stringlist.h"
#include "platform/db/zconnection.h"
#include "testservers.h"

#include <QString>

// Points a connection at a real database for a test: a new SQLite file, or the PostgreSQL test
// server (see testservers.h). Answers why the server cannot be used (then the test skips with
// it), or an empty text when the connection is set up; it is not yet connected.
inline QString pointAtTestDatabase(TZConnection& connection, bool postgres, const QString& sqliteFile)
{
    if (!postgres) {
        connection.SetProtocol(QStringLiteral("sqlite-3"));
        connection.SetDatabase(sqliteFile);
        connection.Properties()->Add(QStringLiteral("CreateNewDatabase=True"));
        return QString();
    }
    const TestServer pg = TestServer::postgres();
    if (!pg.available())
        return pg.missing;
    connection.SetProtocol(QStringLiteral("postgresql-8"));
    connection.SetHostName(pg.host);
    connection.SetPort(pg.port);
    connection.SetDatabase(pg.database);
    connection.SetUser(pg.user);
    connection.SetPassword(pg.password);
    return QString();
}
