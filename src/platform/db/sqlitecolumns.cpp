#include "platform/db/sqlitecolumns.h"

#include "platform/db/fielddefs.h"
#include "platform/base/formatsettings.h"
#include "platform/db/recordstore.h"
#include "platform/db/zconnection.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

Db::TFieldType TSqliteColumns::typeOfDeclaration(const QString& declared, int* size)
{
    *size = 0;
    // Declarations are matched trimmed and upper-cased, so "varchar(30)" and " VARCHAR(30) " give
    // the same result.
    const QString d = declared.trimmed().toUpper();
    // The first parenthesised number is the length: "VARCHAR(30)" gives 30 and "DECIMAL(10,2)"
    // gives 10, but only the text branch uses it.
    static const QRegularExpression length(QStringLiteral("\\(\\s*(\\d+)"));
    const QRegularExpressionMatch m = length.match(d);
    const int declaredLength = m.hasMatch() ? m.captured(1).toInt() : 0;
    auto has = [&d](const char* word) { return d.contains(QLatin1String(word)); };
    // The order follows SQLite's own affinity rules: INT first, then text, blob, real.
    if (d == QLatin1String("BOOLEAN") || d == QLatin1String("BOOL"))
        return Db::ftBoolean;
    // Any declaration containing INT is an integer: "BIGINT" and "INT8" give ftLargeint,
    // "SMALLINT" and "TINYINT" give ftSmallint, and the rest, such as "INTEGER", give ftInteger.
    if (has("INT"))
        return d.startsWith(QLatin1String("BIGINT")) || has("INT8")                                ? Db::ftLargeint
               : d.startsWith(QLatin1String("SMALLINT")) || d.startsWith(QLatin1String("TINYINT")) ? Db::ftSmallint
                                                                                                   : Db::ftInteger;
    // A text declaration with a length gets that size, and it is wide when it begins with N
    // (NVARCHAR, NCHAR). Without a length it is an unsized ftString, even for NVARCHAR.
    if (has("CHAR") || has("CLOB") || has("TEXT")) {
        if (declaredLength > 0) {
            *size = declaredLength;
            return d.startsWith(QLatin1String("N")) ? Db::ftWideString : Db::ftString;
        }
        return Db::ftString;
    }
    // An empty declaration, as for a computed column, is ftUnknown and is left for typeUndeclared.
    if (has("BLOB") || d.isEmpty())
        return d.isEmpty() ? Db::ftUnknown : Db::ftBlob;
    // NUMERIC and DECIMAL become floating point here, not exact decimals.
    if (has("REAL") || has("FLOA") || has("DOUB") || has("NUMERIC") || has("DECIMAL") || has("MONEY"))
        return Db::ftFloat;
    // DATETIME and TIMESTAMP are tested before DATE and TIME because they begin with those words.
    if (d.startsWith(QLatin1String("DATETIME")) || d.startsWith(QLatin1String("TIMESTAMP")))
        return Db::ftDateTime;
    if (d.startsWith(QLatin1String("DATE")))
        return Db::ftDate;
    if (d.startsWith(QLatin1String("TIME")))
        return Db::ftTime;
    return Db::ftUnknown;
}

void TSqliteColumns::describe(TZConnection* connection, const QSqlRecord& record, TFieldDefs* defs)
{
    m_undeclared.clear();
    m_unsized.clear();
    m_convertTo = QList<Db::TFieldType>(record.count(), Db::ftUnknown);
    m_anyConversion = false;
    // Each table is queried at most once per describe call, however many of its columns the
    // statement uses.
    QHash<QString, QHash<QString, QString>> declarations; // table -> column (upper) -> declared type
    // Stops at the shorter of the record and the definitions; columns past that point keep
    // ftUnknown in m_convertTo.
    for (int i = 0; i < record.count() && i < defs->Count(); ++i) {
        const QSqlField f = record.field(i);
        const QString tableName = f.tableName();
        QString declared;
        if (!tableName.isEmpty()) {
            if (!declarations.contains(tableName)) {
                QHash<QString, QString>& columns = declarations[tableName];
                QSqlQuery q = connection->execute(
                    QStringLiteral("PRAGMA table_info(%1)").arg(connection->quoteName(tableName)), {}, true, QString());
                // Each row of table_info describes one column, with its name in column 1 and its
                // declared type in column 2.
                while (q.next())
                    columns.insert(q.value(1).toString().toUpper(), q.value(2).toString());
            }
            declared = declarations.value(tableName).value(f.name().toUpper());
        }
        int size = 0;
        const Db::TFieldType type = typeOfDeclaration(declared, &size);
        TFieldDef* def = defs->Items(i);
        // Undeclared columns keep the type the driver gave them; a driver string among them also
        // counts as unsized.
        if (type == Db::ftUnknown) {
            m_undeclared.append(i);
            if (def->DataType() == Db::ftString)
                m_unsized.append(i);
            continue;
        }
        def->SetDataType(type);
        def->SetSize(size);
        if ((type == Db::ftString || type == Db::ftWideString) && size == 0)
            m_unsized.append(i);
        // Only these four kinds need converting from SQLite's stored form, and hasConversions()
        // reports whether any column here has one.
        if (type == Db::ftDate || type == Db::ftTime || type == Db::ftDateTime || type == Db::ftBoolean) {
            m_convertTo[i] = type;
            m_anyConversion = true;
        }
    }
}

namespace {
// "YYYY-MM-DD", the form SQLite and Qt write dates in; anything else goes to the general parser.
QDate isoDate(const QString& text)
{
    // Text shorter than ten characters, or without dashes at positions 4 and 7, goes to Qt's ISO
    // parser on its first ten characters.
    if (text.size() < 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return QDate::fromString(text.left(10), Qt::ISODate);
    // Returns -1 on any non-digit, so a single bad character makes the whole date invalid.
    auto digits = [&text](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            const int d = text.at(i).unicode() - '0';
            if (d < 0 || d > 9)
                return -1;
            v = v * 10 + d;
        }
        return v;
    };
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    // Anything after the tenth character, such as a time, is ignored; an impossible day such as
    // month 13 gives an invalid QDate, which convertText keeps as text.
    return y < 0 || m < 0 || d < 0 ? QDate() : QDate(y, m, d);
}

} // namespace

QVariant TSqliteColumns::convertText(const QVariant& v, Db::TFieldType type)
{
    // A value that is not text passes through unchanged, except in a boolean column, where a
    // non-null number becomes true when nonzero; nulls stay null for every type.
    if (v.isNull() || v.metaType().id() != QMetaType::QString)
        return type == Db::ftBoolean && !v.isNull() ? QVariant(v.toLongLong() != 0) : v;
    const QString text = v.toString();
    switch (type) {
    case Db::ftDate: {
        const QDate d = isoDate(text);
        return d.isValid() ? QVariant(d) : v;
    }
    case Db::ftTime: {
        const QTime t = QTime::fromString(text, Qt::ISODateWithMs);
        return t.isValid() ? QVariant(t) : v;
    }
    case Db::ftDateTime: {
        QString iso = text;
        // SQLite writes a space between the date and the time; replacing it with T lets Qt's ISO
        // parser read the value.
        iso.replace(QLatin1Char(' '), QLatin1Char('T'));
        const QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
        if (dt.isValid())
            return dt;
        // A bare date becomes midnight of that day, and text that neither parser reads stays text.
        const QDate d = QDate::fromString(text, Qt::ISODate);
        return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : v;
    }
    // Of the kinds describe() records, only ftBoolean reaches this branch; TRUE, T and 1 and
    // FALSE, F and 0, in any case, become booleans, and anything else stays text.
    default: {
        const QString u = text.trimmed().toUpper();
        if (u == QLatin1String("TRUE") || u == QLatin1String("1") || u == QLatin1String("T"))
            return true;
        if (u == QLatin1String("FALSE") || u == QLatin1String("0") || u == QLatin1String("F"))
            return false;
        return v;
    }
    }
}

void TSqliteColumns::typeUndeclared(TFieldDefs* defs, const TRecordStore& store) const
{
    // Columns the statement computes: the kind of their values decides.
    for (int column : m_undeclared) {
        bool sawText = false, sawReal = false, sawInteger = false, sawBytes = false, wide = false;
        // Every stored row is read for each undeclared column, so the cost grows with columns
        // times rows.
        for (int r = 0; r < store.size(); ++r) {
            const QVariant v = store.value(r, column);
            switch (v.metaType().id()) {
            case QMetaType::QString:
                sawText = true;
                break;
            case QMetaType::Double:
                sawReal = true;
                break;
            case QMetaType::LongLong:
            case QMetaType::Int:
                sawInteger = true;
                // A single integer outside the 32-bit range makes the column ftLargeint.
                wide = wide || v.toLongLong() > std::numeric_limits<qint32>::max()
                       || v.toLongLong() < std::numeric_limits<qint32>::min();
                break;
            case QMetaType::QByteArray:
                sawBytes = true;
                break;
            default:
                break;
            }
        }
        TFieldDef* def = defs->Items(column);
        // Any text value keeps the driver's type, as does a column holding only nulls or other
        // kinds; otherwise bytes take precedence over reals, and reals over integers.
        if (sawText || (!sawReal && !sawInteger && !sawBytes))
            continue;
        if (sawBytes)
            def->SetDataType(Db::ftBlob);
        else if (sawReal)
            def->SetDataType(Db::ftFloat);
        else
            def->SetDataType(wide ? Db::ftLargeint : Db::ftInteger);
        // The size is cleared because none of the types chosen here carries a length.
        def->SetSize(0);
    }
}
