#include "platform/script/componentbridge.h"

#include "platform/base/component.h"
#include "platform/base/errors.h"
#include "platform/base/integerconsts.h"
#include "platform/base/method.h"
#include "platform/base/propertykind.h"
#include "platform/base/stringlist.h"
#include "platform/script/lang/datetime.h"

#include <QDateTime>
#include <QMetaEnum>

using Script::Value;
using Script::ValueType;

namespace {
[[noreturn]] void cannot(const Value& v, const QString& to)
{
    throw Script::ConversionError{QStringLiteral("Could not convert %1 to %2").arg(v.typeName(), to)};
}

// Flags enumerators are bit masks; scripts see sets of bit positions ([fsBold, fsItalic]).
int bitOf(qint64 mask)
{
    for (int i = 0; i < 64; ++i) {
        if (mask == (qint64(1) << i))
            return i;
    }
    return -1;
}
}

Value scriptValue(const QVariant& v)
{
    if (!v.isValid())
        return Value();
    const QMetaType type = v.metaType();
    if (type.flags() & QMetaType::PointerToQObject)
        return Value::object(v.value<QObject*>());
    if (type.flags() & QMetaType::IsEnumeration)
        return Value(enumValue(v));
    if (const auto n = integerConstValue(v))
        return Value(qint64(*n));
    switch (type.id()) {
    case QMetaType::Bool: return Value(v.toBool());
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar: case QMetaType::Long: case QMetaType::ULong:
        return Value(v.toLongLong());
    case QMetaType::Double: case QMetaType::Float: return Value(v.toDouble());
    case QMetaType::QString: return Value(v.toString());
    case QMetaType::QChar: return Value(QString(v.toChar()));
    case QMetaType::QByteArray: return Value(QString::fromLatin1(v.toByteArray()));
    case QMetaType::QDateTime: return Value::dateTime(Script::toScriptDateTime(v.toDateTime()));
    case QMetaType::QDate: return Value::dateTime(Script::toScriptDate(v.toDate()));
    case QMetaType::QTime: return Value::dateTime(v.toTime().msecsSinceStartOfDay() / 86400000.0);
    case QMetaType::QStringList: {
        QList<Value> items;
        for (const QString& s : v.toStringList())
            items.append(Value(s));
        return Value::array(std::move(items));
    }
    case QMetaType::QVariantList: {
        QList<Value> items;
        for (const QVariant& item : v.toList())
            items.append(scriptValue(item));
        return Value::array(std::move(items));
    }
    case QMetaType::Nullptr: return Value::nil();
    default:
        break;
    }
    if (type == QMetaType::fromType<TMethod>())
        return Value(v.value<TMethod>().Name);
    if (v.canConvert<QString>())
        return Value(v.toString());
    return Value();
}

QVariant qtValue(const Value& v, QMetaType type)
{
    if (type.flags() & QMetaType::PointerToQObject) {
        QObject* object = v.toQObject();
        if (object && type.metaObject() && !object->metaObject()->inherits(type.metaObject()))
            cannot(v, QString::fromLatin1(type.metaObject()->className()));
        return pointerVariant(type, object);
    }
    if (type.flags() & QMetaType::IsEnumeration) {
        QVariant out(type);
        const qint64 n = v.toInteger();
        // Enumerations of any size: write through the integer of their width.
        switch (type.sizeOf()) {
        case 1: { qint8 x = qint8(n); out = QVariant(type, &x); break; }
        case 2: { qint16 x = qint16(n); out = QVariant(type, &x); break; }
        case 8: { qint64 x = n; out = QVariant(type, &x); break; }
        default: { qint32 x = qint32(n); out = QVariant(type, &x); break; }
        }
        return out;
    }
    if (hasIntegerConsts(type))
        return makeIntegerConst(type, qint32(v.toInteger()));
    switch (type.id()) {
    case QMetaType::Bool: return v.toBoolean();
    case QMetaType::Int: return int(v.toInteger());
    case QMetaType::UInt: return uint(v.toInteger());
    case QMetaType::LongLong: return v.toInteger();
    case QMetaType::ULongLong: return quint64(v.toInteger());
    case QMetaType::Short: return QVariant::fromValue(short(v.toInteger()));
    case QMetaType::UShort: return QVariant::fromValue(ushort(v.toInteger()));
    case QMetaType::UChar: return QVariant::fromValue(uchar(v.toInteger()));
    case QMetaType::Double: return v.toFloat();
    case QMetaType::Float: return float(v.toFloat());
    case QMetaType::QString: return v.toString();
    case QMetaType::QChar: {
        const QString s = v.toString();
        return s.isEmpty() ? QChar() : s.at(0);
    }
    case QMetaType::QDateTime: return Script::fromScriptDateTime(v.toFloat());
    case QMetaType::QDate: return Script::dateOf(v.toFloat());
    case QMetaType::QTime: return Script::timeOf(v.toFloat());
    case QMetaType::QStringList: {
        QStringList out;
        if (const Script::ArrayData* a = v.arrayData()) {
            for (const Value& item : a->items)
                out.append(item.toString());
        } else {
            out = v.toString().split(u'\n');
        }
        return out;
    }
    case QMetaType::QVariant: {
        switch (v.type()) {
        case ValueType::Integer: return v.rawInt();
        case ValueType::Float: return v.rawFloat();
        case ValueType::Boolean: return v.rawBool();
        case ValueType::String: return v.rawString();
        case ValueType::DateTime: return Script::fromScriptDateTime(v.rawFloat());
        case ValueType::Object: return QVariant::fromValue(v.toQObject());
        case ValueType::Array: {
            QVariantList list;
            for (const Value& item : v.arrayData()->items)
                list.append(qtValue(item, QMetaType::fromType<QVariant>()));
            return list;
        }
        default: return QVariant();
        }
    }
    default:
        break;
    }
    cannot(v, QString::fromLatin1(type.name()));
}

Value readProperty(QObject* object, const QMetaProperty& property)
{
    const QVariant v = property.read(object);
    if (property.isFlagType()) {
        const QMetaEnum e = property.enumerator();
        const qint64 mask = enumValue(v);
        std::bitset<256> bits;
        for (int i = 0; i < e.keyCount(); ++i) {
            const int bit = bitOf(e.value(i));
            if (bit >= 0 && bit < 256 && (mask & e.value(i)))
                bits.set(size_t(bit));
        }
        return Value::set(bits);
    }
    if (property.isEnumType())
        return Value(enumValue(v));
    return scriptValue(v);
}

void writeProperty(QObject* object, const QMetaProperty& property, const Value& value)
{
    if (!property.isWritable())
        throw Script::ConversionError{QStringLiteral("Property '%1' is read-only").arg(QLatin1String(property.name()))};
    const QMetaType type = property.metaType();
    QVariant v;
    if (property.isFlagType()) {
        const QMetaEnum e = property.enumerator();
        qint64 mask = 0;
        if (value.type() == ValueType::Set || value.type() == ValueType::Array) {
            std::bitset<256> bits;
            if (const Script::SetData* s = value.setData())
                bits = s->bits;
            else
                for (const Value& item : value.arrayData()->items)
                    bits.set(size_t(qBound<qint64>(qint64(0), item.toOrdinal(), qint64(255))));
            for (int i = 0; i < e.keyCount(); ++i) {
                const int bit = bitOf(e.value(i));
                if (bit >= 0 && bits.test(size_t(bit)))
                    mask |= e.value(i);
            }
        } else if (value.isString()) {
            bool ok = false;
            mask = e.keysToValue(QString(value.rawString()).remove(u'[').remove(u']').remove(u' ').toLatin1().replace(',', '|'), &ok);
            if (!ok)
                throw Script::ConversionError{QStringLiteral("'%1' is not a value of %2").arg(value.rawString(), QLatin1String(e.name()))};
        } else {
            mask = value.toInteger();
        }
        v = qtValue(Value(mask), type);
    } else if (property.isEnumType() && value.isString()) {
        const QMetaEnum e = property.enumerator();
        bool ok = false;
        const int n = e.keyToValue(value.rawString().toLatin1(), &ok);
        if (!ok)
            throw Script::ConversionError{QStringLiteral("'%1' is not a value of %2").arg(value.rawString(), QLatin1String(e.name()))};
        v = qtValue(Value(qint64(n)), type);
    } else if (type.flags() & QMetaType::PointerToQObject && type.metaObject()
               && type.metaObject()->inherits(&TStrings::staticMetaObject)) {
        // A string list takes text, another list's lines or an array.
        auto* list = qobject_cast<TStrings*>(property.read(object).value<QObject*>());
        if (!list)
            throw Script::ConversionError{QStringLiteral("Property '%1' holds no list").arg(QLatin1String(property.name()))};
        if (auto* other = qobject_cast<TStrings*>(value.isObject() ? value.toQObject() : nullptr))
            list->Assign(other);
        else if (const Script::ArrayData* a = value.arrayData()) {
            QStringList lines;
            for (const Value& item : a->items)
                lines.append(item.toString());
            list->setStringList(lines);
        } else
            list->SetText(value.toString());
        return;
    } else if (type.flags() & QMetaType::PointerToQObject && type.metaObject()
               && type.metaObject()->inherits(&TPersistent::staticMetaObject)
               && !type.metaObject()->inherits(&TComponent::staticMetaObject)) {
        // A nested object (Font): assigning copies the other object's state.
        auto* own = qobject_cast<TPersistent*>(property.read(object).value<QObject*>());
        auto* other = qobject_cast<TPersistent*>(value.toQObject());
        if (own && other) {
            own->Assign(other);
            return;
        }
        v = qtValue(value, type);
    } else if (type == QMetaType::fromType<TMethod>()) {
        throw Script::ConversionError{QStringLiteral("Events are bound by the form's script")};
    } else {
        v = qtValue(value, type);
    }
    if (!property.write(object, v))
        throw Script::ConversionError{QStringLiteral("Could not assign %1 to property '%2'")
                                          .arg(value.typeName(), QLatin1String(property.name()))};
}
