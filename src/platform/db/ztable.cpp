/*
 * Builds the statement for a whole-table dataset from TableName, quoted by the connection, and
 * closes the dataset whenever the name changes.
 */
#include "platform/db/ztable.h"

#include "platform/db/zconnection.h"

TZAbstractTable::TZAbstractTable(TComponent* AOwner) : TZAbstractDataset(AOwner)
{
    // The statement is built here; ":" in a table name is no parameter.
    SetParamCheck(false);
}

void TZAbstractTable::SetTableName(const QString& name)
{
    if (name == m_tableName)
        return;
    if (Active())
        Close();
    m_tableName = name;
}

QString TZAbstractTable::selectSql() const
{
    // A blank or whitespace-only name raises before any connection is required.
    if (m_tableName.trimmed().isEmpty())
        databaseError(QStringLiteral("Table name is missing"));
    return QStringLiteral("SELECT * FROM ") + requireConnection()->quoteName(m_tableName);
}

TZTable::TZTable(TComponent* AOwner) : TZAbstractTable(AOwner) {}
