#pragma once

#include "platform/db/dbtypes.h"

#include <QList>
#include <QVariant>

// One record of a dataset: the values of its data columns in column order (an invalid QVariant is
// null), the values it had when read from the source (kept only while a change is pending), its
// pending change, and the values of its calculated and lookup fields once computed.
struct TRecord {
    QList<QVariant> values;
    QList<QVariant> original;
    Db::TUpdateStatus status = Db::usUnmodified;
    QList<QVariant> calc;
    bool calcValid = false;
};
// Moved in memory when the store grows: its members are all relocatable.
Q_DECLARE_TYPEINFO(TRecord, Q_RELOCATABLE_TYPE);

// The records a dataset holds while it is open, in source order, with the bookkeeping of cached
// updates: a change that is still pending keeps the record's original values (for the OLD_
// parameters of update statements and for cancelling), and a deleted record stays, marked, until
// the change is applied or cancelled.
class TRecordStore
{
public:
    int size() const { return int(m_records.size()); }
    bool isEmpty() const { return m_records.isEmpty(); }
    TRecord& at(int index) { return m_records[index]; }
    const TRecord& at(int index) const { return m_records.at(index); }
    void clear() { m_records.clear(); }
    void reserve(int n) { m_records.reserve(n); }
    void append(TRecord&& record) { m_records.append(std::move(record)); }
    void insert(int index, TRecord&& record) { m_records.insert(index, std::move(record)); }
    void removeAt(int index) { m_records.removeAt(index); }

    // Stores new values for a record; with `pending` the change is kept as a cached update.
    void modify(int index, QList<QVariant> values, bool pending);
    // Adds a record at `index`; with `pending` it is kept as a cached insert.
    void insertNew(int index, QList<QVariant> values, bool pending);
    // Deletes a record; with `pending` it stays marked until applied (a pending insert just goes).
    void remove(int index, bool pending);

    // Indexes of records with a pending change, in store order.
    QList<int> pendingChanges() const;
    bool hasPendingChanges() const;
    // The pending changes are now in the source: deleted records go, the others become unmodified.
    void commitChanges();
    // Every pending change is undone.
    void cancelChanges();
    // Forgets every computed calculated value (after a change that can affect them).
    void invalidateCalc();

private:
    QList<TRecord> m_records;
};

// Orders two stored values: nulls first, numbers by value, dates and times by time, text by
// text (optionally without regard to case). Values of different kinds compare as text.
int compareValues(const QVariant& a, const QVariant& b, bool caseInsensitive = false);
// Equality as compareValues sees it; a null equals only a null.
bool sameValue(const QVariant& a, const QVariant& b, bool caseInsensitive = false);
// Splits "A;B;C" (also comma-separated) into trimmed names.
QStringList splitFieldNames(const QString& names);
