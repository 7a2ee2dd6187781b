/*
 * Keeps, per integer property type, a two-way table between values and their identifier names,
 * held in one process-wide hash keyed by the type's meta-type id. registerIntegerConsts fills a
 * type's table, and the other functions only look things up, so they find nothing until their type
 * is registered. Names are looked up case-insensitively through a lower-cased key; values map back
 * to the spelling given at registration.
 */
#include "platform/base/integerconsts.h"

#include <QHash>
#include <QList>

namespace {
struct ConstTable {
    QHash<qint32, QString> names;  // first name wins for values with two names
    // A name given twice keeps the value of its last entry, since insert replaces.
    QHash<QString, qint32> values; // keyed by lower-cased name
};

// A function-local static, so the table exists before any registration that runs during static
// initialisation.
QHash<int, ConstTable>& tables()
{
    static QHash<int, ConstTable> t;
    return t;
}
}

void registerIntegerConsts(QMetaType type, std::span<const IntegerIdent> table)
{
    // Registering the same type again merges into its existing table rather than replacing it.
    ConstTable& t = tables()[type.id()];
    for (const IntegerIdent& entry : table) {
        const QString name = QString::fromLatin1(entry.name);
        if (!t.names.contains(entry.value))
            t.names.insert(entry.value, name);
        t.values.insert(name.toLower(), entry.value);
    }
}

bool hasIntegerConsts(QMetaType type)
{
    return tables().contains(type.id());
}

std::optional<QString> integerToIdent(QMetaType type, qint32 value)
{
    auto it = tables().constFind(type.id());
    if (it == tables().cend())
        return std::nullopt;
    auto name = it->names.constFind(value);
    if (name == it->names.cend())
        return std::nullopt;
    return *name;
}

std::optional<qint32> identToInteger(QMetaType type, const QString& ident)
{
    auto it = tables().constFind(type.id());
    if (it == tables().cend())
        return std::nullopt;
    auto value = it->values.constFind(ident.toLower());
    if (value == it->values.cend())
        return std::nullopt;
    return *value;
}

std::optional<qint32> integerConstValue(const QVariant& value)
{
    // Only registered types count, so a plain int QVariant yields nullopt even though it converts.
    if (!hasIntegerConsts(value.metaType()))
        return std::nullopt;
    QVariant copy = value;
    if (!copy.convert(QMetaType::fromType<qint32>()))
        return std::nullopt;
    return copy.value<qint32>();
}

QVariant makeIntegerConst(QMetaType type, qint32 value)
{
    QVariant v(value);
    // The conversion's result is not checked, so the returned variant is whatever convert leaves.
    v.convert(type);
    return v;
}
