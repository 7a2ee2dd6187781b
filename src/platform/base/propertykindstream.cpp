// The stream columns of the property-kind table: how each kind of property is read from and
// written to the binary component stream.

#include "platform/base/propertykindrows.h"

#include "platform/base/collection.h"
#include "platform/base/component.h"
#include "platform/base/errors.h"
#include "platform/base/integerconsts.h"
#include "platform/base/method.h"
#include "platform/base/propertykind.h"
#include "platform/base/reader.h"
#include "platform/base/writer.h"

#include <QDateTime>
#include <QMetaEnum>

#include <limits>
#include <optional>

namespace {
// Any of the four integer widths is accepted. Every loader reads it back through ReadInt64, so a
// narrow encoding still fits. loadFloat and loadDate also take these widths as numbers.
bool isIntegerValue(TValueType type)
{
    return type == vaInt8 || type == vaInt16 || type == vaInt32 || type == vaInt64;
}

// loadString accepts any of these four string encodings and leaves the decoding to ReadString.
bool isStringValue(TValueType type)
{
    return type == vaString || type == vaLString || type == vaWString || type == vaUTF8String;
}

// The property's name is held as Latin-1 bytes; this turns it into text for error messages.
QString nameOf(const StreamProperty& property)
{
    return QString::fromLatin1(property.name);
}

// The value of the enumeration key `name`, compared without regard to case.
std::optional<int> keyValue(const QMetaEnum& e, const QString& name)
{
    // The key is matched as Latin-1 with qstricmp, so "ALPHA" finds a key spelled "Alpha". The
    // first matching key in declaration order wins.
    const QByteArray key = name.toLatin1();
    for (int i = 0; i < e.keyCount(); ++i) {
        if (qstricmp(e.key(i), key.constData()) == 0)
            return e.value(i);
    }
    return std::nullopt;
}

// v & (v - 1) clears the lowest set bit, so only a power of two leaves zero. For example, 8 & 7 =
// 0 is true, 6 & 5 = 4 is false, and zero is excluded explicitly.
bool isSingleBit(qint64 v)
{
    return v != 0 && (v & (v - 1)) == 0;
}
}

// --- reading -------------------------------------------------------------------------------

[[noreturn]] void StreamKinds::wrongType(TReader& reader, const StreamProperty& property, TValueType found)
{
    // Every loader calls this before it consumes the value, so the message names the type still
    // waiting in the stream. Callers continue as if the check passed, which relies on reader.Error
    // never returning.
    reader.Error(QStringLiteral("Invalid value type %1 for property %2, which holds %3")
                     .arg(valueTypeName(found), nameOf(property), QString::fromLatin1(property.kind->description)));
}

void StreamKinds::loadBool(TReader& reader, TPersistent* instance, const StreamProperty& property)
{
    // NextValue only inspects the type tag. The value itself is consumed by the Read call that
    // follows.
    const TValueType next = reader.NextValue();
    if (next != vaFalse && next != vaTrue)
        wrongType(reader, property, next);
    reader.assignProperty(instance, property.property, QVariant(reader.ReadBoolean()));
}

void StreamKinds::loadInteger(TReader& reader, TPersistent* instance, const StreamProperty& property)
{
    const TValueType next = reader.NextValue();
    if (!isIntegerValue(next))
        wrongType(reader, property, next);
    // Whatever width was stored, the number is widened to 64 bits so that one range check covers
    // every integer property type.
    const qint64 v = reader.ReadInt64();
    qint64 min = 0;
    qint64 max = 0;
    // integerRange fills min and max with the bounds of the property's own metatype. The check
    // runs on the 64-bit value, before any conversion to that type.
    integerRange(property.property.metaType(), min, max);
    if (v < min || v > max)
        reader.Error(QStringLiteral("Value %1 is out of range for property %2").arg(v).arg(nameOf(property)));
    QVariant value(v);
    // After the range check, conversion to the property's exact type (for example an unsigned or
    // 16-bit field) is what the setter receives.
    if (!value.convert(property.property.metaType()))
        reader.Error(QStringLiteral("Invalid property value for %1").arg(nameOf(property)));
    reader.assignProperty(instance, property.property, value);
}

void StreamKinds::loadFloat(TReader& reader, TPersistent* instance, const StreamProperty& property)
{
    const TValueType next = reader.NextValue();
    // Besides integers, extended, single, date and currency encodings are all read as a double by
    // ReadFloat.
    if (!isIntegerValue(next) && next != vaExtended && next != vaSingle && next != vaDate && next != vaCurrency)
        wrongType(reader, property, next);
    QVariant value(reader.ReadFloat());
    // The double is converted to the property's own floating type before assignment, for example
    // to float.
    value.convert(property.property.metaType());
    reader.assignProperty(instance, property.property, value);
}

void StreamKinds::loadDate(TReader& reader, TPersistent* instance, const StreamProperty& property)
{
    const TValueType next = reader.NextValue();
    QDateTime dt;
    // vaNil stands for "no date". The tag is consumed with ReadValue and dt stays a default,
    // invalid QDateTime, so the property receives a null date or time. saveDate writes vaNil for
    // exactly that case.
    if (next == vaNil) {
        reader.ReadValue();
    } else {
        // Unlike loadFloat, currency is not accepted here.
        if (!isIntegerValue(next) && next != vaExtended && next != vaSingle && next != vaDate)
            wrongType(reader, property, next);
        // The stream holds dates as a day count; streamDateToDateTime turns it into a QDateTime,
        // and a count it cannot map is reported.
        const double days = reader.ReadDate();
        dt = streamDateToDateTime(days);
        if (!dt.isValid())
            reader.Error(QStringLiteral("Invalid date %1 for property %2").arg(days).arg(nameOf(property)));
    }
    // A Date-kind property receives only the date part. Other date kinds get the full date and
    // time.
    const bool dateOnly = property.kind->kind == PropertyKind::Date;
    reader.assignProperty(instance, property.property, dateOnly ? QVariant(dt.date()) : QVariant(dt));
}

void StreamKinds::loadString(TReader& reader, TPersistent* instance, const StreamProperty& property)
{
    const TValueType next = reader.NextValue();
    if (!isStringValue(next))
        wrongType(reader, property, next);
    reader.assignProperty(instance, property.property, QVariant(reader.ReadString()));
}

void StreamKinds::loadStringList(TReader& reader, TPersistent* instance, const StreamProperty& property)
{
    const TValueType next = reader.NextValue();
    // A string list is a vaList whose items are read one by one until EndOfList. An empty list
    // yields an empty QStringList.
    if (next != vaList)
        wrongType(reader, property, next);
    reader.ReadListBegin();
    QStringList lines;
    while (!reader.EndOfList())
        lines.append(reader.ReadString());
    reader.ReadListEnd();
    reader.assignProperty(instance, property.property, QVariant(lines));
}

void StreamKinds::loadBytes(TReader& reader, TPersistent* instance, const StreamProperty& property)
{
    const TValueType next = reader.NextValue();
    // Only vaBinary is accepted; its bytes go into the property as a QByteArray.
    if (next != vaBinary)
        wrongType(reader, property, next);
    reader.assignProperty(instance, property.property, QVariant(reader.ReadBinary()));
}

void StreamKinds::loadEnum(TReader& reader, TPersistent* instance, const StreamProperty& property)
{
    const TValueType next = reader.NextValue();
    // Enumerations arrive either as a key name (vaIdent) or as a bare ordinal.
    const QMetaEnum e = property.property.enumerator();
    int value = 0;
    if (next == vaIdent) {
        const QString key = reader.ReadIdent();
        // The name is matched case-insensitively against the enumerator's keys; an unknown name is
        // an error.
        const std::optional<int> v = keyValue(e, key);
        if (!v)
            reader.Error(QStringLiteral("Invalid property value %1 for property %2").arg(key, nameOf(property)));
        value = *v;
    } else if (isIntegerValue(next)) {
        // An ordinal the type does not have would reach setters that index tables with it.
        const qint64 v = reader.ReadInt64();
        // The ordinal must fit in an int and be a declared value. With keys valued 0..2, a stored
        // 5 is rejected because valueToKey returns null for it.
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max() || !e.valueToKey(int(v)))
            reader.Error(QStringLiteral("Value %1 is out of range for property %2").arg(v).arg(nameOf(property)));
        value = int(v);
    } else {
        wrongType(reader, property, next);
    }
    reader.assignProperty(instance, property.property, QVariant(value));
}

void StreamKinds::loadSet(TReader& reader, TPersistent* instance, const StreamProperty& property)
{
    const TValueType next = reader.NextValue();
    // A set is stored as a list of element names and rebuilt by OR-ing their values.
    if (next != vaSet)
        wrongType(reader, property, next);
    const QMetaEnum e = property.property.enumerator();
    int value = 0;
    // Duplicate names are harmless because OR is idempotent, and an empty set yields 0. keyValue
    // does not insist on single bits, so a combined key contributes all of its bits.
    for (const QString& element : reader.ReadSet()) {
        const std::optional<int> v = keyValue(e, element);
        if (!v)
            reader.Error(QStringLiteral("Invalid set element %1 for property %2").arg(element, nameOf(property)));
        value |= *v;
    }
    reader.assignProperty(instance, property.property, QVariant(value));
}

void StreamKinds::loadIntegerConst(TReader& reader, TPersistent* instance, const StreamProperty& property)
{
    const TValueType next = reader.NextValue();
    const QMetaType type = property.property.metaType();
    qint32 value = 0;
    // A named constant is resolved by identToInteger for the property's type.
    if (next == vaIdent) {
        const QString ident = reader.ReadIdent();
        const std::optional<qint32> v = identToInteger(type, ident);
        if (!v)
            reader.Error(QStringLiteral("Invalid property value %1 for property %2").arg(ident, nameOf(property)));
        value = *v;
    } else if (isIntegerValue(next)) {
        // Colours such as 0xFF000000-based system colours are stored as unsigned 32-bit numbers.
        const qint64 v = reader.ReadInt64();
        // Accepted integers span from INT32_MIN to UINT32_MAX. The value is kept as its 32-bit
        // pattern: 0xFF000005 (4278190085) becomes -16777211, while -1 stays -1.
        if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<quint32>::max())
            reader.Error(QStringLiteral("Value %1 is out of range for property %2").arg(v).arg(nameOf(property)));
        value = qint32(quint32(v));
    } else {
        wrongType(reader, property, next);
    }
    // makeIntegerConst wraps the 32-bit value back into the property's own type.
    reader.assignProperty(instance, property.property, makeIntegerConst(type, value));
}

void StreamKinds::loadMethod(TReader& reader, TPersistent* instance, const StreamProperty& property)
{
    // Method properties are handled entirely by the reader, including the type check.
    reader.readMethod(instance, property.property);
}

void StreamKinds::loadReference(TReader& reader, TPersistent* instance, const StreamProperty& property)
{
    // References are handled entirely by the reader, which resolves the name it finds.
    reader.readReference(instance, property.property);
}

void StreamKinds::loadCollection(TReader& reader, TPersistent* instance, const StreamProperty& property)
{
    const TValueType next = reader.NextValue();
    if (next != vaCollection)
        wrongType(reader, property, next);
    // The collection is not created here. The property must already hold one, and the reader fills
    // that existing object instead of replacing it.
    auto* collection = qobject_cast<TCollection*>(property.read(instance).value<QObject*>());
    if (!collection)
        reader.Error(QStringLiteral("Property %1 holds no collection").arg(nameOf(property)));
    // The vaCollection tag is consumed only after both checks pass; readCollectionInto then reads
    // the items.
    reader.ReadValue();
    reader.readCollectionInto(collection);
}

void StreamKinds::loadPersistent(TReader& reader, TPersistent*, const StreamProperty& property)
{
    // Properties of a nested object are stored flat under prefixed names (see savePersistent), so
    // a value under the object's own name cannot be loaded.
    reader.Error(
        QStringLiteral("Property %1 is an object; its properties are stored under %1.<name>").arg(nameOf(property)));
}

void StreamKinds::loadUnsupported(TReader& reader, TPersistent*, const StreamProperty& property)
{
    reader.Error(QStringLiteral("Property %1 has a type that streams cannot hold (%2)")
                     .arg(nameOf(property), QString::fromLatin1(property.property.metaType().name())));
}

// --- writing -------------------------------------------------------------------------------

// The property's value when it is to be written: differs from the ancestor's (or, without one,
// from the type's default) and can be read back (writable).
std::optional<QVariant> StreamKinds::changedValue(TWriter& writer, TPersistent* instance,
                                                  const StreamProperty& property, const TPersistent* ancestor)
{
    // Read-only properties are never written, because nothing could assign them on load.
    if (!property.writable)
        return std::nullopt;
    // When the writer has m_standIn set, that value is written instead of the property's current
    // one.
    QVariant value = writer.m_standIn ? *writer.m_standIn : property.read(instance);
    const QVariant& ancestorValue = writer.ancestorValue(ancestor, instance, property);
    // Without an ancestor value, the comparison is with a default-constructed value of the
    // property's type, so an integer 0 or an empty string is skipped.
    if (ancestorValue.isValid() ? value == ancestorValue : value == QVariant(property.type))
        return std::nullopt;
    // The name is written here, as a side effect. A non-empty result therefore obliges the caller
    // to write exactly one value next.
    writer.writePropName(property);
    return value;
}

// changedValue for a property whose type is T, without a variant for the value: most of what a
// stream holds is integers, Booleans and strings.
template <class T>
std::optional<T> StreamKinds::changedTyped(TWriter& writer, TPersistent* instance, const StreamProperty& property,
                                           const TPersistent* ancestor)
{
    // The ancestor's value is read by casting its constData to T, which is only valid when the
    // property's type is T.
    Q_ASSERT(property.type == QMetaType::fromType<T>());
    if (!property.writable)
        return std::nullopt;
    T value = writer.m_standIn ? writer.m_standIn->value<T>() : property.readAs<T>(instance);
    const QVariant& ancestorValue = writer.ancestorValue(ancestor, instance, property);
    // With no ancestor value, T{} is the default: false, 0 or an empty string.
    if (ancestorValue.isValid() ? value == *static_cast<const T*>(ancestorValue.constData()) : value == T{})
        return std::nullopt;
    writer.writePropName(property);
    return value;
}

void StreamKinds::saveBool(TWriter& writer, TPersistent* instance, const StreamProperty& property,
                           const TPersistent* ancestor)
{
    // Booleans take the typed path, avoiding a QVariant per value.
    if (const std::optional<bool> value = changedTyped<bool>(writer, instance, property, ancestor))
        writer.WriteBoolean(*value);
}

void StreamKinds::saveInteger(TWriter& writer, TPersistent* instance, const StreamProperty& property,
                              const TPersistent* ancestor)
{
    // Plain int properties take the typed path. Every other integer type goes through QVariant and
    // integerValue.
    if (property.type.id() == QMetaType::Int) {
        if (const std::optional<qint32> value = changedTyped<qint32>(writer, instance, property, ancestor))
            writer.WriteInteger(*value);
        return;
    }
    const std::optional<QVariant> value = changedValue(writer, instance, property, ancestor);
    if (!value)
        return;
    // Unsigned 64-bit values travel as their bit pattern.
    writer.WriteInteger(integerValue(*value));
}

void StreamKinds::saveFloat(TWriter& writer, TPersistent* instance, const StreamProperty& property,
                            const TPersistent* ancestor)
{
    // Any floating type is written as a double.
    if (const std::optional<QVariant> value = changedValue(writer, instance, property, ancestor))
        writer.WriteFloat(value->toDouble());
}

void StreamKinds::saveDate(TWriter& writer, TPersistent* instance, const StreamProperty& property,
                           const TPersistent* ancestor)
{
    const std::optional<QVariant> value = changedValue(writer, instance, property, ancestor);
    if (!value)
        return;
    // A Date-kind value is written as midnight of that date.
    const QDateTime dt =
        property.kind->kind == PropertyKind::Date ? QDateTime(value->toDate(), QTime(0, 0)) : value->toDateTime();
    // A null date or time is written as vaNil, which loadDate reads back as an invalid value.
    if (dt.isValid())
        writer.WriteDate(dateTimeToStreamDate(dt));
    else
        writer.WriteValue(vaNil);
}

void StreamKinds::saveString(TWriter& writer, TPersistent* instance, const StreamProperty& property,
                             const TPersistent* ancestor)
{
    if (const std::optional<QString> value = changedTyped<QString>(writer, instance, property, ancestor))
        writer.WriteString(*value);
}

void StreamKinds::saveStringList(TWriter& writer, TPersistent* instance, const StreamProperty& property,
                                 const TPersistent* ancestor)
{
    const std::optional<QVariant> value = changedValue(writer, instance, property, ancestor);
    if (!value)
        return;
    // Even an empty list is written, as a bare begin and end, once it differs from the ancestor.
    writer.WriteListBegin();
    for (const QString& line : value->toStringList())
        writer.WriteString(line);
    writer.WriteListEnd();
}

void StreamKinds::saveBytes(TWriter& writer, TPersistent* instance, const StreamProperty& property,
                            const TPersistent* ancestor)
{
    // Byte arrays are written as one binary value.
    if (const std::optional<QVariant> value = changedValue(writer, instance, property, ancestor))
        writer.WriteBinary(value->toByteArray());
}

void StreamKinds::saveEnum(TWriter& writer, TPersistent* instance, const StreamProperty& property,
                           const TPersistent* ancestor)
{
    const std::optional<QVariant> value = changedValue(writer, instance, property, ancestor);
    if (!value)
        return;
    const qint64 v = enumValue(*value);
    // Writes the key name when the value has one, and otherwise the raw number.
    if (const char* key = property.property.enumerator().valueToKey(int(v)))
        writer.WriteIdent(QString::fromLatin1(key));
    else
        writer.WriteInteger(v);
}

void StreamKinds::saveSet(TWriter& writer, TPersistent* instance, const StreamProperty& property,
                          const TPersistent* ancestor)
{
    const std::optional<QVariant> value = changedValue(writer, instance, property, ancestor);
    if (!value)
        return;
    const QMetaEnum e = property.property.enumerator();
    const qint64 v = enumValue(*value);
    QStringList elements;
    // Bits that no single-bit key names are not written. With keys A=1, B=2 and AB=3, the value 3
    // is written as [A,B].
    for (int i = 0; i < e.keyCount(); ++i) {
        // Only single-bit keys are set elements; combined keys are shorthands.
        const qint64 bit = e.value(i);
        if (isSingleBit(bit) && (v & bit) == bit)
            elements.append(QString::fromLatin1(e.key(i)));
    }
    // A value of 0 writes an empty set when it differs from the ancestor.
    writer.WriteSet(elements);
}

void StreamKinds::saveIntegerConst(TWriter& writer, TPersistent* instance, const StreamProperty& property,
                                   const TPersistent* ancestor)
{
    const std::optional<QVariant> value = changedValue(writer, instance, property, ancestor);
    if (!value)
        return;
    // A value integerConstValue cannot read is written as 0.
    const qint32 v = integerConstValue(*value).value_or(0);
    // A named constant is written as its identifier; otherwise the number is written.
    if (const std::optional<QString> ident = integerToIdent(property.property.metaType(), v))
        writer.WriteIdent(*ident);
    else
        writer.WriteInteger(v);
}

void StreamKinds::saveMethod(TWriter& writer, TPersistent* instance, const StreamProperty& property, const TPersistent*)
{
    const TMethod method = property.readAs<TMethod>(instance);
    // Only handlers bound to the lookup root and carrying a name are written. The ancestor and the
    // writable flag are not consulted here.
    if (method.Data && method.Data == writer.LookupRoot() && !method.Name.isEmpty()) {
        writer.writePropName(property);
        writer.WriteIdent(method.Name);
    }
}

void StreamKinds::saveReference(TWriter& writer, TPersistent* instance, const StreamProperty& property,
                                const TPersistent* ancestor)
{
    auto* target = qobject_cast<TComponent*>(property.readAs<QObject*>(instance));
    QObject* ancestorTarget = writer.ancestorValue(ancestor, instance, property).value<QObject*>();
    // An unchanged target, including null on both sides, writes nothing.
    if (target == ancestorTarget)
        return;
    const QString reference = target ? writer.referenceName(target) : QString();
    // A missing or nameless target is written as vaNil only when the ancestor referenced
    // something, so the inherited reference is cleared on load.
    if (reference.isEmpty()) {
        // No reference, or one to a component without a name, which no reader could find.
        if (ancestorTarget) {
            writer.writePropName(property);
            writer.WriteValue(vaNil);
        }
        return;
    }
    writer.writePropName(property);
    writer.WriteIdent(reference);
}

void StreamKinds::saveCollection(TWriter& writer, TPersistent* instance, const StreamProperty& property,
                                 const TPersistent* ancestor)
{
    // The collection is written whole whenever collectionsEqual reports a difference from the
    // ancestor's, which may be null.
    auto* collection = qobject_cast<TCollection*>(property.read(instance).value<QObject*>());
    auto* ancestorCollection =
        qobject_cast<TCollection*>(writer.ancestorValue(ancestor, instance, property).value<QObject*>());
    if (collection && !writer.collectionsEqual(collection, ancestorCollection)) {
        writer.writePropName(property);
        writer.WriteCollection(collection);
    }
}

void StreamKinds::savePersistent(TWriter& writer, TPersistent* instance, const StreamProperty& property,
                                 const TPersistent* ancestor)
{
    // A nested object that is null writes nothing.
    auto* object = qobject_cast<TPersistent*>(property.readAs<QObject*>(instance));
    if (!object)
        return;
    auto* ancestorObject =
        qobject_cast<const TPersistent*>(writer.ancestorValue(ancestor, instance, property).value<QObject*>());
    // The object's properties are written inline under its prefix. Inside another nested object
    // the prefixes are joined onto m_propPath, which matches the "%1.<name>" form that
    // loadPersistent describes.
    writer.storeProperties(object, ancestorObject,
                           writer.m_propPath.isEmpty() ? property.prefix : writer.m_propPath + property.prefix);
}

void StreamKinds::saveUnsupported(TWriter& writer, TPersistent* instance, const StreamProperty& property,
                                  const TPersistent*)
{
    // Throws instead of skipping the property. The message gives the instance's name path and the
    // full property path.
    throw EWriteError(QStringLiteral("Cannot write %1.%2: its type %3 cannot be stored")
                          .arg(instance->GetNamePath(), QString::fromLatin1(writer.m_propPath + property.name),
                               QString::fromLatin1(property.property.metaType().name())));
}
