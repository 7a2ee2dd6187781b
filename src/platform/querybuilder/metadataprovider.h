#pragma once

#include "platform/db/dbtypes.h"
#include "platform/db/zconnection.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class TComponent;
class TZReadOnlyQuery;

// What the query builder reads of a database: its tables and views, and each table's columns
// with their types. Column lists are read once per table and kept until the next refresh.
class TMetadataProvider
{
public:
    // A column of a table as the database describes it.
    struct ColumnInfo {
        QString name;
        Db::TFieldType type = Db::ftUnknown;
    };

    explicit TMetadataProvider(TZConnection* connection = nullptr) : m_connection(connection) {}

    TZConnection* connection() const { return m_connection; }
    void setConnection(TZConnection* connection);
    // Only tables of this schema are listed (empty: all).
    void setSchemaMask(const QString& schema) { m_schemaMask = schema; }

    // The table and view names, sorted; "schema.table" for a table outside the default schema.
    // Raises the connection's error when it cannot be opened.
    QStringList tableNames();
    // A table's columns in order, read with a statement that returns no rows. Raises when the
    // table cannot be read.
    QList<ColumnInfo> columns(const QString& schema, const QString& table);
    void refresh() { m_columns.clear(); }

    // A read-only query on the connection for `sql`, not opened; its parameters come from the
    // ":name" markers of the text.
    TZReadOnlyQuery* createQuery(const QString& sql, TComponent* owner) const;

private:
    QPointer<TZConnection> m_connection;
    QString m_schemaMask;
    QHash<QString, QList<ColumnInfo>> m_columns;
};
