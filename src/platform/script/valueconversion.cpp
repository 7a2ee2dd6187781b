/*
 * Converts between script Values and Qt's QVariant, and reads and writes QObject properties for
 * scripts. scriptValue and qtValue handle plain types by QMetaType. readProperty and writeProperty
 * first ask propertyKind for the property's kind, give sets, enumerations, characters, string
 * lists and nested objects their own rules, and otherwise fall back to the two converters. Flag
 * enumerations are translated between Qt bit masks and script sets of bit positions through bitOf
 * and setBits. Failures surface as Script::ConversionError, including an EConvertError raised by a
 * property's text form.
 */
#include "platform/script/componentbridge.h"

#include "platform/base/component.h"
#include "platform/base/errors.h"
#include "platform/base/integerconsts.h"
#include "platform/base/method.h"
#include "platform/base/propertykind.h"
#include "platform/base/stringlist.h"
#include "platform/script/lang/classinfo.h"
#include "platform/script/lang/datetime.h"

#include <QDateTime>
#include <QMetaEnum>
#include <QRegularExpression>

using Script::objectValue;
using Script::Value;
using Script::ValueType;

namespace {
[[noreturn]] void cannot(const Value& v, const QString& to)
{
    // Every failed conversion names the value's script type and the target type.
    throw Script::ConversionError{QStringLiteral("Could not convert %1 to %2").arg(v.typeName(), to)};
}

// Flags enumerators are bit masks; scripts see sets of bit positions ([fsBold, fsItalic]).
int bitOf(qint64 mask)
{
    // Gives the position of a mask with a single bit set: 4 gives 2, while 6 and 0 give -1, so
    // combined or empty enumerators never become set members.
    for (int i = 0; i < 64; ++i) {
        if (mask == (qint64(1) << i))
            return i;
    }
    return -1;
}
}

Value scriptValue(const QVariant& v)
{
    // An invalid QVariant becomes the empty Value.
    if (!v.isValid())
        return Value();
    const QMetaType type = v.metaType();
    // Object pointers, enumerations and integer-constant types are tested before the id switch,
    // since their ids are not among its cases.
    if (type.flags() & QMetaType::PointerToQObject)
        return objectValue(v.value<QObject*>());
    if (type.flags() & QMetaType::IsEnumeration)
        return Value(enumValue(v));
    if (const auto n = integerConstValue(v))
        return Value(qint64(*n));
    switch (type.id()) {
    case QMetaType::Bool:
        return Value(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        return Value(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return Value(v.toDouble());
    case QMetaType::QString:
        return Value(v.toString());
    case QMetaType::QChar:
        return Value(QString(v.toChar()));
    case QMetaType::QByteArray:
        // Byte arrays are read as Latin-1, one character per byte.
        return Value(QString::fromLatin1(v.toByteArray()));
    case QMetaType::QDateTime:
        return Value::dateTime(Script::toScriptDateTime(v.toDateTime()));
    case QMetaType::QDate:
        return Value::dateTime(Script::toScriptDate(v.toDate()));
    case QMetaType::QTime:
        // Milliseconds since midnight over the 86400000 in a day: 18:00 gives 0.75.
        return Value::dateTime(v.toTime().msecsSinceStartOfDay() / 86400000.0);
    case QMetaType::QStringList: {
        QList<Value> items;
        for (const QString& s : v.toStringList())
            items.append(Value(s));
        return Value::array(std::move(items));
    }
    case QMetaType::QVariantList: {
        QList<Value> items;
        // Each item is converted by the same function, so nested lists become nested arrays.
        for (const QVariant& item : v.toList())
            items.append(scriptValue(item));
        return Value::array(std::move(items));
    }
    case QMetaType::Nullptr:
        return Value::nil();
    default:
        break;
    }
    // A TMethod reads as its Name; other types read as text if QVariant can convert them, and
    // otherwise as the empty Value.
    if (type == QMetaType::fromType<TMethod>())
        return Value(v.value<TMethod>().Name);
    if (v.canConvert<QString>())
        return Value(v.toString());
    return Value();
}

QVariant qtValue(const Value& v, QMetaType type)
{
    // An object of the wrong class raises an error; nil passes the check and goes to
    // pointerVariant as a null pointer.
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
        case 1: {
            qint8 x = qint8(n);
            out = QVariant(type, &x);
            break;
        }
        case 2: {
            qint16 x = qint16(n);
            out = QVariant(type, &x);
            break;
        }
        case 8: {
            qint64 x = n;
            out = QVariant(type, &x);
            break;
        }
        default: {
            qint32 x = qint32(n);
            out = QVariant(type, &x);
            break;
        }
        }
        return out;
    }
    // Integer-constant types are built from the value truncated to 32 bits.
    if (hasIntegerConsts(type))
        return makeIntegerConst(type, qint32(v.toInteger()));
    switch (type.id()) {
    case QMetaType::Bool:
        return v.toBoolean();
    case QMetaType::Int:
        return int(v.toInteger());
    case QMetaType::UInt:
        return uint(v.toInteger());
    case QMetaType::LongLong:
        return v.toInteger();
    case QMetaType::ULongLong:
        return quint64(v.toInteger());
    case QMetaType::Short:
        return QVariant::fromValue(short(v.toInteger()));
    case QMetaType::UShort:
        return QVariant::fromValue(ushort(v.toInteger()));
    case QMetaType::UChar:
        return QVariant::fromValue(uchar(v.toInteger()));
    case QMetaType::Double:
        return v.toFloat();
    case QMetaType::Float:
        return float(v.toFloat());
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QChar: {
        const QString s = v.toString();
        // A text gives its first character, and an empty text gives a null QChar.
        return s.isEmpty() ? QChar() : s.at(0);
    }
    case QMetaType::QDateTime:
        return Script::fromScriptDateTime(v.toFloat());
    case QMetaType::QDate:
        return Script::dateOf(v.toFloat());
    case QMetaType::QTime:
        return Script::timeOf(v.toFloat());
    case QMetaType::QStringList: {
        QStringList out;
        if (const Script::ArrayData* a = v.arrayData()) {
            for (const Value& item : a->items)
                out.append(item.toString());
        } else {
            // A value that is not an array is split into lines on '\n': 'a\nb' gives ["a", "b"].
            out = v.toString().split(u'\n');
        }
        return out;
    }
    case QMetaType::QVariant: {
        // For a QVariant target, the raw script value is kept according to its type; date-times
        // become QDateTime, and any other type gives an invalid QVariant.
        switch (v.type()) {
        case ValueType::Integer:
            return v.rawInt();
        case ValueType::Float:
            return v.rawFloat();
        case ValueType::Boolean:
            return v.rawBool();
        case ValueType::String:
            return v.rawString();
        case ValueType::DateTime:
            return Script::fromScriptDateTime(v.rawFloat());
        case ValueType::Object:
            return QVariant::fromValue(v.toQObject());
        case ValueType::Array: {
            QVariantList list;
            for (const Value& item : v.arrayData()->items)
                list.append(qtValue(item, QMetaType::fromType<QVariant>()));
            return list;
        }
        default:
            return QVariant();
        }
    }
    default:
        break;
    }
    // Any type not handled above raises a ConversionError naming the Qt type.
    cannot(v, QString::fromLatin1(type.name()));
}

namespace {
std::bitset<256> setBits(const Value& value)
{
    std::bitset<256> bits;
    // A set is returned as it is; an array gives each item's ordinal as a bit and drops ordinals
    // outside 0..255; any other value gives the empty set.
    if (const Script::SetData* s = value.setData())
        return s->bits;
    if (const Script::ArrayData* a = value.arrayData()) {
        for (const Value& item : a->items) {
            const qint64 n = item.toOrdinal();
            if (n >= 0 && n < 256)
                bits.set(size_t(n));
        }
    }
    return bits;
}
}

Value readProperty(QObject* object, const QMetaProperty& property)
{
    const QVariant v = property.read(object);
    switch (propertyKind(property)) {
    case PropertyKind::Set: {
        const QMetaEnum e = property.enumerator();
        const qint64 mask = enumValue(v);
        std::bitset<256> bits;
        // Each single-bit enumerator present in the mask sets its bit: with fsBold=1 and
        // fsItalic=2, a mask of 3 reads as {0, 1}.
        for (int i = 0; i < e.keyCount(); ++i) {
            const int bit = bitOf(e.value(i));
            if (bit >= 0 && bit < 256 && (mask & e.value(i)))
                bits.set(size_t(bit));
        }
        return Value::set(bits);
    }
    case PropertyKind::Enum:
        return Value(enumValue(v));
    case PropertyKind::Char: {
        // A character property reads as a Char: #0 when it holds none.
        const QString text = v.toString();
        return Value(QString(text.isEmpty() ? QChar(u'\0') : text.at(0)));
    }
    default:
        return scriptValue(v);
    }
}

void writeProperty(QObject* object, const QMetaProperty& property, const Value& value)
{
    // Read-only properties fail before any conversion is tried.
    if (!property.isWritable())
        throw Script::ConversionError{QStringLiteral("Property '%1' is read-only").arg(QLatin1String(property.name()))};
    const PropertyKind kind = propertyKind(property);
    const QMetaType type = property.metaType();
    // Names of values (alClient as text, 'clRed', '[fsBold]', a component's name) are read by the
    // property's own text form.
    auto fromText = [&](const QString& text) {
        // The property text skips names it does not know (the property grid keeps the old value);
        // a script that names a value that does not exist gets an error instead.
        if (kind == PropertyKind::Enum || kind == PropertyKind::Set) {
            // Every word of the text, split on spaces, commas and brackets, must match an
            // enumerator name ignoring case, so '[fsBold, fsItalic]' is checked word by word.
            const QMetaEnum e = property.enumerator();
            static const QRegularExpression separators(QStringLiteral("[ ,\\[\\]]+"));
            for (const QString& word : text.split(separators, Qt::SkipEmptyParts)) {
                bool known = false;
                for (int i = 0; i < e.keyCount() && !known; ++i)
                    known = word.compare(QLatin1String(e.key(i)), Qt::CaseInsensitive) == 0;
                if (!known)
                    throw Script::ConversionError{
                        QStringLiteral("'%1' is not a value of %2").arg(word, QLatin1String(e.name()))};
            }
        }
        try {
            // The kind's own parser does the write; its EConvertError is rethrown as a
            // ConversionError with the same message.
            propertyKindInfo(kind).fromText(object, property, text);
        } catch (const EConvertError& e) {
            throw Script::ConversionError{e.message()};
        }
    };
    QVariant v;
    switch (kind) {
    case PropertyKind::Set: {
        // A set accepts text, a set or array of bit positions, or any other value taken as a raw
        // integer mask.
        if (value.isString()) {
            fromText(value.rawString());
            return;
        }
        if (value.type() != ValueType::Set && value.type() != ValueType::Array) {
            v = qtValue(Value(value.toInteger()), type);
            break;
        }
        const QMetaEnum e = property.enumerator();
        const std::bitset<256> bits = setBits(value);
        qint64 mask = 0;
        // Bits are mapped back to enumerator values: {0, 1} with fsBold=1 and fsItalic=2 gives
        // mask 3; bits with no single-bit enumerator are dropped.
        for (int i = 0; i < e.keyCount(); ++i) {
            const int bit = bitOf(e.value(i));
            if (bit >= 0 && bits.test(size_t(bit)))
                mask |= e.value(i);
        }
        v = qtValue(Value(mask), type);
        break;
    }
    case PropertyKind::Char:
        // A script gives a Char (';', #59) or the property's own text ('#59'); #0 or an empty
        // text leaves no character.
        if (value.isString() && value.rawString().size() <= 1) {
            const QString& text = value.rawString();
            // ';' stores ';', while '' and #0 store an empty text.
            v = text.isEmpty() || text.at(0).unicode() == 0 ? QString() : text;
            break;
        }
        // Longer text must start with '#' to fall through to the property's text form, which
        // parses it as a character code; other strings raise. Non-strings also fall through, to
        // qtValue.
        if (value.isString() && !value.rawString().startsWith(u'#'))
            throw Script::ConversionError{QStringLiteral("'%1' is not a character: property '%2' takes one")
                                              .arg(value.rawString(), QLatin1String(property.name()))};
        [[fallthrough]];
    case PropertyKind::Enum:
    case PropertyKind::IntegerConst:
    case PropertyKind::ComponentRef:
        // Enumerations, integer constants and component references take a name as text, or else a
        // value converted by qtValue.
        if (value.isString()) {
            fromText(value.rawString());
            return;
        }
        v = qtValue(value, type);
        break;
    case PropertyKind::StringList: {
        // A string list takes text, another list's lines or an array.
        auto* list = qobject_cast<TStrings*>(property.read(object).value<QObject*>());
        // The list object the property holds is changed in place; the property itself is never
        // written.
        if (!list)
            throw Script::ConversionError{
                QStringLiteral("Property '%1' holds no list").arg(QLatin1String(property.name()))};
        // Another TStrings is copied with Assign, an array gives one line per item, and anything
        // else is taken as text.
        if (auto* other = qobject_cast<TStrings*>(value.isObject() ? value.toQObject() : nullptr)) {
            list->Assign(other);
        } else if (const Script::ArrayData* a = value.arrayData()) {
            QStringList lines;
            for (const Value& item : a->items)
                lines.append(item.toString());
            list->setStringList(lines);
        } else {
            list->SetText(value.toString());
        }
        return;
    }
    case PropertyKind::Persistent:
    case PropertyKind::Collection: {
        // A nested object (Font): assigning copies the other object's state.
        auto* own = qobject_cast<TPersistent*>(property.read(object).value<QObject*>());
        // Both sides must be TPersistent; the held object copies the other's state through Assign
        // and keeps its own identity.
        auto* other = qobject_cast<TPersistent*>(value.toQObject());
        if (!own || !other)
            throw Script::ConversionError{QStringLiteral("Could not assign %1 to property '%2'")
                                              .arg(value.typeName(), QLatin1String(property.name()))};
        own->Assign(other);
        return;
    }
    case PropertyKind::Method:
        // Event properties cannot be assigned from a script.
        throw Script::ConversionError{QStringLiteral("Events are bound by the form's script")};
    default:
        v = qtValue(value, type);
        break;
    }
    // QMetaProperty::write returning false becomes a ConversionError.
    if (!property.write(object, v))
        throw Script::ConversionError{QStringLiteral("Could not assign %1 to property '%2'")
                                          .arg(value.typeName(), QLatin1String(property.name()))};
}
