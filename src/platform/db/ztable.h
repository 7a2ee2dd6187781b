#pragma once

#include "platform/db/zabstractdataset.h"

// A dataset reading all rows of one table, TableName. A name that is no plain identifier is quoted,
// so it can only ever name a table.
class TZAbstractTable : public TZAbstractDataset
{
    Q_OBJECT
    Q_PROPERTY(QString TableName READ TableName WRITE SetTableName)

public:
    Q_INVOKABLE explicit TZAbstractTable(TComponent* AOwner = nullptr);

    QString TableName() const { return m_tableName; }
    void SetTableName(const QString& name);

protected:
    QString selectSql() const override;
    QString updateTableName() const override { return m_tableName; }

private:
    QString m_tableName;
};

// A dataset that reads a whole table of the connection by its name.
class TZTable : public TZAbstractTable
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TZTable(TComponent* AOwner = nullptr);
};
