#include "platform/db/recordstore.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>

void TRecordStore::modify(int index, QList<QVariant> values, bool pending)
{
    TRecord& r = m_records[index];
    if (pending) {
        if (r.status == Db::usUnmodified) {
            r.original = r.values;
            r.status = Db::usModified;
        }
    }
    r.values = std::move(values);
    r.calcValid = false;
}

void TRecordStore::insertNew(int index, QList<QVariant> values, bool pending)
{
    TRecord r;
    r.values = std::move(values);
    r.status = pending ? Db::usInserted : Db::usUnmodified;
    m_records.insert(index, std::move(r));
}

void TRecordStore::remove(int index, bool pending)
{
    TRecord& r = m_records[index];
    if (!pending || r.status == Db::usInserted) {
        m_records.removeAt(index);
        return;
    }
    if (r.status == Db::usUnmodified)
        r.original = r.values;
    r.status = Db::usDeleted;
}

QList<int> TRecordStore::pendingChanges() const
{
    QList<int> out;
    for (int i = 0; i < m_records.size(); ++i) {
        if (m_records.at(i).status != Db::usUnmodified)
            out.append(i);
    }
    return out;
}

bool TRecordStore::hasPendingChanges() const
{
    for (const TRecord& r : m_records) {
        if (r.status != Db::usUnmodified)
            return true;
    }
    return false;
}

void TRecordStore::commitChanges()
{
    for (int i = int(m_records.size()) - 1; i >= 0; --i) {
        TRecord& r = m_records[i];
        if (r.status == Db::usDeleted) {
            m_records.removeAt(i);
            continue;
        }
        r.status = Db::usUnmodified;
        r.original.clear();
    }
}

void TRecordStore::cancelChanges()
{
    for (int i = int(m_records.size()) - 1; i >= 0; --i) {
        TRecord& r = m_records[i];
        switch (r.status) {
        case Db::usInserted:
            m_records.removeAt(i);
            continue;
        case Db::usModified:
        case Db::usDeleted:
            r.values = r.original;
            break;
        default:
            break;
        }
        r.status = Db::usUnmodified;
        r.original.clear();
        r.calcValid = false;
    }
}

void TRecordStore::invalidateCalc()
{
    for (TRecord& r : m_records)
        r.calcValid = false;
}

namespace {
bool isNumber(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isIntegral(const QVariant& v)
{
    return isNumber(v) && v.metaType().id() != QMetaType::Double && v.metaType().id() != QMetaType::Float;
}

// Seconds-precision-free ordering key for dates and times.
bool isTemporal(const QVariant& v)
{
    const int id = v.metaType().id();
    return id == QMetaType::QDate || id == QMetaType::QTime || id == QMetaType::QDateTime;
}

// A date or time as (day number, milliseconds) without consulting the time zone.
std::pair<qint64, int> toMoment(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return {v.toDate().toJulianDay(), 0};
    case QMetaType::QTime:
        return {QDate(1899, 12, 30).toJulianDay(), v.toTime().msecsSinceStartOfDay()};
    default: {
        const QDateTime dt = v.toDateTime();
        return {dt.date().toJulianDay(), dt.time().msecsSinceStartOfDay()};
    }
    }
}

template <class T> int order(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}
} // namespace

int compareValues(const QVariant& a, const QVariant& b, bool caseInsensitive)
{
    const bool an = a.isNull(), bn = b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (isNumber(a) && isNumber(b)) {
        if (isIntegral(a) && isIntegral(b))
            return order(a.toLongLong(), b.toLongLong());
        return order(a.toDouble(), b.toDouble());
    }
    // SQLite hands back text for columns of no declared type: a number and a numeric text compare
    // as numbers.
    if (isNumber(a) != isNumber(b)) {
        bool ok = false;
        const double other = (isNumber(a) ? b : a).toString().toDouble(&ok);
        if (ok)
            return isNumber(a) ? order(a.toDouble(), other) : order(other, b.toDouble());
    }
    if (isTemporal(a) && isTemporal(b)) {
        if (a.metaType().id() == QMetaType::QTime && b.metaType().id() == QMetaType::QTime)
            return order(a.toTime(), b.toTime());
        return order(toMoment(a), toMoment(b));
    }
    if (a.metaType().id() == QMetaType::QByteArray && b.metaType().id() == QMetaType::QByteArray)
        return order(a.toByteArray(), b.toByteArray());
    const int c = a.toString().compare(b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool sameValue(const QVariant& a, const QVariant& b, bool caseInsensitive)
{
    return compareValues(a, b, caseInsensitive) == 0;
}

QStringList splitFieldNames(const QString& names)
{
    QStringList out;
    QString normalized = names;
    normalized.replace(QLatin1Char(','), QLatin1Char(';'));
    for (const QString& part : normalized.split(QLatin1Char(';'))) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            out.append(name);
    }
    return out;
}
