#pragma once

#include "platform/db/zabstractdataset.h"

// A query whose records can be changed: SQL holds the statement, Params its ":name" values.
// ExecSQL runs a statement that returns no rows (INSERT, UPDATE, DELETE, DDL). Changes are written
// to the one table the SELECT reads (FROM with a single table) or through UpdateObject.
class TZQuery : public TZAbstractDataset
{
    Q_OBJECT
    Q_PROPERTY(TStrings* SQL READ SQL)

public:
    Q_INVOKABLE explicit TZQuery(TComponent* AOwner = nullptr);

    TStrings* SQL() const { return m_sql; }
    Q_INVOKABLE void ExecSQL();

protected:
    QString updateTableName() const override;
};

// The single table a SELECT statement reads, "" when it reads none or several (joins, lists of
// tables, sub-selects).
QString singleTableOf(const QString& sql);
