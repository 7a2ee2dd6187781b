/*
 * Gives database tests a fresh SQLite file in a temporary directory, filled with fixed rows in
 * SetUp, plus a query whose SQL selects CLIENTES ordered by ID and a data source pointing at that
 * query. The query is not opened here. A derived fixture calls SqliteFixture::SetUp first, since
 * the connection, query and source exist only after it.
 */
#pragma once

#include "platform/base/component.h"
#include "platform/base/stringlist.h"
#include "platform/db/datasource.h"
#include "platform/db/zconnection.h"
#include "platform/db/zquery.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

// A real SQLite file with a small table CLIENTES (ID, NOME, ATIVO, REGIAO) and a lookup table
// REGIOES (COD, NOME), opened through a query and a data source owned by `owner`.
class SqliteFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stops setup when no temporary directory could be made, because the database file is
        // placed inside it.
        ASSERT_TRUE(dir.isValid());
        connection = new TZConnection(&owner);
        connection->SetProtocol(QStringLiteral("sqlite-3"));
        connection->SetDatabase(dir.filePath(QStringLiteral("controls.db")));
        // Lets Connect create the database file, which does not yet exist in the new directory.
        connection->Properties()->Add(QStringLiteral("CreateNewDatabase=1"));
        connection->Connect();
        connection->ExecuteDirect(QStringLiteral("CREATE TABLE CLIENTES (ID INTEGER PRIMARY KEY, NOME VARCHAR(40), "
                                                 "ATIVO VARCHAR(1), REGIAO INTEGER, VALOR DOUBLE)"));
        connection->ExecuteDirect(QStringLiteral("INSERT INTO CLIENTES VALUES (1, 'Ana', 'S', 10, 100.5)"));
        connection->ExecuteDirect(QStringLiteral("INSERT INTO CLIENTES VALUES (2, 'Bruno', 'N', 20, 40)"));
        connection->ExecuteDirect(QStringLiteral("INSERT INTO CLIENTES VALUES (3, 'Carla', 'S', 10, 75)"));
        connection->ExecuteDirect(QStringLiteral("CREATE TABLE REGIOES (COD INTEGER PRIMARY KEY, NOME VARCHAR(20))"));
        connection->ExecuteDirect(QStringLiteral("INSERT INTO REGIOES VALUES (10, 'Norte')"));
        connection->ExecuteDirect(QStringLiteral("INSERT INTO REGIOES VALUES (20, 'Sul')"));

        // The query gets its connection and SQL here, but opening it is left to each test.
        query = new TZQuery(&owner);
        query->SetConnection(connection);
        query->SQL()->SetText(QStringLiteral("SELECT * FROM CLIENTES ORDER BY ID"));
        source = new TDataSource(&owner);
        source->SetDataSet(query);
    }

    // Passed as owner to every component the fixture creates; derived fixtures give it to their
    // forms too.
    TComponent owner;
    QTemporaryDir dir;
    TZConnection* connection = nullptr;
    TZQuery* query = nullptr;
    TDataSource* source = nullptr;
};
