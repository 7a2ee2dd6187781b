/*
 * Reads tables and columns through the provider's connection. tableNames lists the connection's
 * names, filtered by the schema mask. columns answers from a cache keyed by schema and table, or
 * reads the column definitions with a query that returns no rows and then caches them.
 * setConnection empties that cache, so lists read on an earlier connection are not reused.
 */
#include "platform/querybuilder/metadataprovider.h"

#include "platform/base/stringlist.h"
#include "platform/db/databaseerror.h"
#include "platform/db/fielddefs.h"
#include "platform/db/zconnection.h"
#include "platform/db/zreadonlyquery.h"
#include "platform/querybuilder/sqldialect.h"

#include <memory>

void TMetadataProvider::setConnection(TZConnection* connection)
{
    m_connection = connection;
    refresh();
}

QStringList TMetadataProvider::tableNames()
{
    if (!m_connection)
        throw EDatabaseError(QStringLiteral("The query builder has no database connection"));
    TStringList list;
    m_connection->GetTableNames(QString(), &list);
    QStringList names;
    for (int i = 0; i < list.Count(); ++i) {
        const QString name = list.Strings(i);
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        // Only names with a schema part are filtered: a name with no dot, or one starting with a
        // dot, is always kept, and the schema is compared without case.
        if (!m_schemaMask.isEmpty() && dot > 0 && name.left(dot).compare(m_schemaMask, Qt::CaseInsensitive) != 0)
            continue;
        names << name;
    }
    names.sort(Qt::CaseInsensitive);
    return names;
}

QList<TMetadataProvider::ColumnInfo> TMetadataProvider::columns(const QString& schema, const QString& table)
{
    // With no schema, the table "orders" gets the key ".orders".
    const QString key = schema + QLatin1Char('.') + table;
    auto found = m_columns.constFind(key);
    // A cached list is returned even without a connection. An empty list is cached too, while a
    // read that throws is not, since the insertion comes after it.
    if (found != m_columns.constEnd())
        return found.value();
    if (!m_connection)
        throw EDatabaseError(QStringLiteral("The query builder has no database connection"));
    // Quoted as the server reads names, so a mixed-case or odd name reaches the same table.
    const QString driver = m_connection->driverName();
    // Any other driver quotes by SQLite's rules.
    TSyntaxProvider quoting{SqlSyntax::SQLite, {}};
    if (driver == QLatin1String("QPSQL"))
        quoting.dialect = SqlSyntax::PostgreSQL;
    else if (driver == QLatin1String("QIBASE"))
        quoting.dialect = SqlSyntax::Firebird;
    else if (driver.startsWith(QLatin1String("QMYSQL")))
        quoting.dialect = SqlSyntax::MySQL;
    QString from = quoting.quoteIdentifier(table);
    if (!schema.isEmpty())
        from = quoting.quoteIdentifier(schema) + QLatin1Char('.') + from;
    // The unique_ptr deletes the query even when Open throws.
    std::unique_ptr<TZReadOnlyQuery> query(
        createQuery(QStringLiteral("select * from %1 where 0 = 1").arg(from), nullptr));
    query->Open();
    QList<ColumnInfo> result;
    TFieldDefs* defs = query->FieldDefs();
    for (int i = 0; i < defs->Count(); ++i)
        result << ColumnInfo{defs->Items(i)->Name(), defs->Items(i)->DataType()};
    query->Close();
    m_columns.insert(key, result);
    return result;
}

TZReadOnlyQuery* TMetadataProvider::createQuery(const QString& sql, TComponent* owner) const
{
    auto* query = new TZReadOnlyQuery(owner);
    query->SetConnection(m_connection);
    query->SQL()->SetText(sql);
    return query;
}
