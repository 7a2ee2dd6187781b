#include "platform/base/propertykind.h"

#include "platform/base/collection.h"
#include "platform/base/component.h"
#include "platform/base/integerconsts.h"
#include "platform/base/method.h"

#include <QDateTime>
#include <QStringList>

#include <cstring>
#include <limits>

PropertyKind propertyKind(const QMetaProperty& property)
{
    const QMetaType type = property.metaType();
    if (type == QMetaType::fromType<TMethod>())
        return PropertyKind::Method;
    if (hasIntegerConsts(type))
        return PropertyKind::IntegerConst;
    if (property.isFlagType() && property.enumerator().isValid())
        return PropertyKind::Set;
    if (property.isEnumType() && property.enumerator().isValid())
        return PropertyKind::Enum;
    if (type.flags() & QMetaType::PointerToQObject) {
        const QMetaObject* mo = type.metaObject();
        if (!mo)
            return PropertyKind::Unsupported;
        if (mo->inherits(&TComponent::staticMetaObject))
            return PropertyKind::ComponentRef;
        if (mo->inherits(&TCollection::staticMetaObject))
            return PropertyKind::Collection;
        if (mo->inherits(&TPersistent::staticMetaObject))
            return PropertyKind::Persistent;
        return PropertyKind::Unsupported;
    }
    switch (type.id()) {
    case QMetaType::Bool:
        return PropertyKind::Bool;
    case QMetaType::Double:
    case QMetaType::Float:
        return PropertyKind::Float;
    case QMetaType::QDateTime:
        return PropertyKind::DateTime;
    case QMetaType::QDate:
        return PropertyKind::Date;
    case QMetaType::QString:
        return PropertyKind::String;
    case QMetaType::QStringList:
        return PropertyKind::StringList;
    case QMetaType::QByteArray:
        return PropertyKind::Bytes;
    default:
        break;
    }
    qint64 min = 0;
    qint64 max = 0;
    if (integerRange(type, min, max))
        return PropertyKind::Integer;
    return PropertyKind::Unsupported;
}

QString propertyKindName(PropertyKind kind)
{
    switch (kind) {
    case PropertyKind::Bool: return QStringLiteral("a Boolean");
    case PropertyKind::Integer: return QStringLiteral("an integer");
    case PropertyKind::Float: return QStringLiteral("a number");
    case PropertyKind::DateTime:
    case PropertyKind::Date: return QStringLiteral("a date");
    case PropertyKind::String: return QStringLiteral("a string");
    case PropertyKind::StringList: return QStringLiteral("a list of strings");
    case PropertyKind::Bytes: return QStringLiteral("binary data");
    case PropertyKind::Enum: return QStringLiteral("an identifier");
    case PropertyKind::Set: return QStringLiteral("a set");
    case PropertyKind::IntegerConst: return QStringLiteral("an identifier or an integer");
    case PropertyKind::Method: return QStringLiteral("a method name");
    case PropertyKind::ComponentRef: return QStringLiteral("a component reference");
    case PropertyKind::Collection: return QStringLiteral("a collection");
    case PropertyKind::Persistent: return QStringLiteral("nested properties");
    case PropertyKind::Unsupported: break;
    }
    return QStringLiteral("a value of an unsupported type");
}

bool integerRange(QMetaType type, qint64& min, qint64& max)
{
    auto set = [&](auto lo, auto hi) {
        min = qint64(lo);
        max = qint64(hi);
        return true;
    };
    switch (type.id()) {
    case QMetaType::Int: return set(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    case QMetaType::UInt: return set(0, std::numeric_limits<quint32>::max());
    case QMetaType::Short: return set(std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
    case QMetaType::UShort: return set(0, std::numeric_limits<quint16>::max());
    case QMetaType::Char:
    case QMetaType::SChar: return set(std::numeric_limits<qint8>::min(), std::numeric_limits<qint8>::max());
    case QMetaType::UChar: return set(0, std::numeric_limits<quint8>::max());
    case QMetaType::Long:
    case QMetaType::LongLong:
    // Unsigned 64-bit values travel as their bit pattern.
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return set(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    default:
        break;
    }
    if (type.flags() & QMetaType::IsEnumeration) {
        if (type.sizeOf() == 1)
            return set(std::numeric_limits<qint8>::min(), std::numeric_limits<quint8>::max());
        if (type.sizeOf() == 2)
            return set(std::numeric_limits<qint16>::min(), std::numeric_limits<quint16>::max());
        if (type.sizeOf() == 4)
            return set(std::numeric_limits<qint32>::min(), std::numeric_limits<quint32>::max());
        return set(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    }
    return false;
}

int firstStreamProperty()
{
    return QObject::staticMetaObject.propertyCount();
}

int findStreamProperty(const QMetaObject* metaObject, const QString& name)
{
    const QByteArray key = name.toLatin1();
    const int exact = metaObject->indexOfProperty(key.constData());
    if (exact >= firstStreamProperty())
        return exact;
    for (int i = firstStreamProperty(); i < metaObject->propertyCount(); ++i) {
        if (qstricmp(metaObject->property(i).name(), key.constData()) == 0)
            return i;
    }
    return -1;
}

QVariant pointerVariant(QMetaType type, QObject* object)
{
    return QVariant(type, &object);
}

qint64 enumValue(const QVariant& value)
{
    const QMetaType type = value.metaType();
    const void* data = value.constData();
    switch (type.sizeOf()) {
    case 1: {
        qint8 v;
        std::memcpy(&v, data, 1);
        return v;
    }
    case 2: {
        qint16 v;
        std::memcpy(&v, data, 2);
        return v;
    }
    case 8: {
        qint64 v;
        std::memcpy(&v, data, 8);
        return v;
    }
    default: {
        qint32 v;
        std::memcpy(&v, data, 4);
        return v;
    }
    }
}
