#pragma once

#include "platform/db/dbtypes.h"

#include <QList>
#include <QVariant>
#include <QString>

class QSqlRecord;
class TFieldDefs;
class TRecordStore;
class TZConnection;

// SQLite keeps a type per value, not per column, and the Qt driver reports most declared types
// ("VARCHAR(30)", "DATE", "BIGINT", "DOUBLE PRECISION") as text. This reads the declared types of
// the columns a statement takes from a table (PRAGMA table_info) and gives the field definitions
// the types and sizes those declarations mean; columns computed by the statement are typed from
// their values. Date and time columns hold ISO text in SQLite; their values become dates and times.
class TSqliteColumns
{
public:
    // Adjusts `defs` (made from `record`) before the rows are read.
    void describe(TZConnection* connection, const QSqlRecord& record, TFieldDefs* defs);
    // Converts a fetched value of a date, time or boolean column to its kind, as rows are read.
    bool hasConversions() const { return m_anyConversion; }
    void convertValue(int column, QVariant& value) const
    {
        if (column < m_convertTo.size() && m_convertTo.at(column) != Db::ftUnknown)
            value = convertText(value, m_convertTo.at(column));
    }
    // The kind a column's values are converted to, ftUnknown for none.
    Db::TFieldType conversion(int column) const
    {
        return column < m_convertTo.size() ? m_convertTo.at(column) : Db::ftUnknown;
    }
    // Types the columns that had no declaration from the values read.
    void typeUndeclared(TFieldDefs* defs, const TRecordStore& store) const;
    // Columns whose text length nobody declared.
    const QList<int>& unsized() const { return m_unsized; }

    static Db::TFieldType typeOfDeclaration(const QString& declared, int* size);

private:
    static QVariant convertText(const QVariant& value, Db::TFieldType type);

    QList<int> m_undeclared;
    QList<int> m_unsized;
    QList<Db::TFieldType> m_convertTo;
    bool m_anyConversion = false;
};
