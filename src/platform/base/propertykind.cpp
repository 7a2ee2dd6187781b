/*
 * Classifies each Qt property into a PropertyKind and finds the table row of stream, text and
 * editor functions for that kind. StreamClass gathers a class's streamable properties once, each
 * with its kind row and, where the declaring class allows, a direct read through its moc dispatch;
 * streamClass caches one per meta-object for the process. The remaining helpers give integer
 * ranges, case-insensitive property lookup, exact-typed pointer variants and the raw integer
 * inside variants of any integer or enumeration size.
 */
#include "platform/base/propertykind.h"

#include "platform/base/classregistry.h"
#include "platform/base/collection.h"
#include "platform/base/component.h"
#include "platform/base/integerconsts.h"
#include "platform/base/method.h"
#include "platform/base/propertykindrows.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <array>
#include <cstring>
#include <limits>
#include <memory>

namespace {
using S = StreamKinds;
namespace T = KindText;
using E = PropertyEditorKind;

// One row per kind, in the order of PropertyKind.
const std::array<PropertyKindInfo, 17> kKinds = {{
    {PropertyKind::Unsupported, "a value of an unsupported type", S::loadUnsupported, S::saveUnsupported,
     T::unknownText, T::setNothing, E::ReadOnly},
    {PropertyKind::Bool, "a Boolean", S::loadBool, S::saveBool, T::boolText, T::setBool, E::Values},
    {PropertyKind::Integer, "an integer", S::loadInteger, S::saveInteger, T::integerText, T::setInteger, E::Integer},
    {PropertyKind::Char, "a character", S::loadString, S::saveString, T::charText, T::setChar, E::Text},
    {PropertyKind::Float, "a number", S::loadFloat, S::saveFloat, T::floatText, T::setFloat, E::Text},
    {PropertyKind::DateTime, "a date", S::loadDate, S::saveDate, T::dateTimeText, T::setDateTime, E::Text},
    {PropertyKind::Date, "a date", S::loadDate, S::saveDate, T::dateText, T::setDate, E::Text},
    {PropertyKind::String, "a string", S::loadString, S::saveString, T::stringText, T::setString, E::Text},
    {PropertyKind::StringList, "a list of strings", S::loadStringList, S::saveStringList, T::stringListText,
     T::setNothing, E::Dialog},
    {PropertyKind::Bytes, "binary data", S::loadBytes, S::saveBytes, T::unknownText, T::setNothing, E::ReadOnly},
    {PropertyKind::Enum, "an identifier", S::loadEnum, S::saveEnum, T::enumText, T::setEnum, E::Values},
    {PropertyKind::Set, "a set", S::loadSet, S::saveSet, T::membersText, T::setMembers, E::Set},
    {PropertyKind::IntegerConst, "an identifier or an integer", S::loadIntegerConst, S::saveIntegerConst,
     T::integerText, T::setInteger, E::Text},
    {PropertyKind::Method, "a method name", S::loadMethod, S::saveMethod, T::methodText, T::setNothing, E::Values},
    {PropertyKind::ComponentRef, "a component reference", S::loadReference, S::saveReference, T::referenceText,
     T::setReference, E::Values},
    {PropertyKind::Collection, "a collection", S::loadCollection, S::saveCollection, T::classText, T::setNothing,
     E::ReadOnly},
    {PropertyKind::Persistent, "nested properties", S::loadPersistent, S::savePersistent, T::classText, T::setNothing,
     E::Nested},
}};

// Whether the class declaring `property` lists it among its character properties.
bool isCharProperty(const QMetaProperty& property)
{
    // The class info is looked up from the declaring class, and indexOfClassInfo also searches its
    // base classes, so an entry inherited from a base counts; a class with no entry has no
    // character properties.
    const QMetaObject* mo = property.enclosingMetaObject();
    const int index = mo ? mo->indexOfClassInfo(kCharPropertiesInfo) : -1;
    if (index < 0)
        return false;
    const QByteArray names = mo->classInfo(index).value();
    // Each listed name is trimmed, so "PasswordChar, Separator" matches the property Separator.
    for (const QByteArray& name : names.split(',')) {
        if (name.trimmed() == property.name())
            return true;
    }
    return false;
}
}

const PropertyKindInfo& propertyKindInfo(PropertyKind kind)
{
    // The table is indexed by the enum's value, so its rows must stay in PropertyKind's order and
    // its size must grow with the enum; the assert catches a row out of place.
    const PropertyKindInfo& info = kKinds[size_t(kind)];
    Q_ASSERT(info.kind == kind);
    return info;
}

PropertyKind propertyKind(const QMetaProperty& property)
{
    registerBaseTypes(); // colours and cursors are told apart from integers once registered
    const QMetaType type = property.metaType();
    // The order of the tests matters: the method type and registered integer-constant types are
    // caught before the integer fallback at the end could claim them, and flags come before enums
    // because QMetaProperty::isEnumType is also true for a flags property.
    if (type == QMetaType::fromType<TMethod>())
        return PropertyKind::Method;
    if (hasIntegerConsts(type))
        return PropertyKind::IntegerConst;
    if (property.isFlagType() && property.enumerator().isValid())
        return PropertyKind::Set;
    if (property.isEnumType() && property.enumerator().isValid())
        return PropertyKind::Enum;
    if (type.flags() & QMetaType::PointerToQObject) {
        // The most specific base is tested first; a QObject pointer of any other class, or one
        // without a meta-object, is unsupported.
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
        return isCharProperty(property) ? PropertyKind::Char : PropertyKind::String;
    case QMetaType::QStringList:
        return PropertyKind::StringList;
    case QMetaType::QByteArray:
        return PropertyKind::Bytes;
    default:
        break;
    }
    // What remains is an integer only if integerRange knows the type: the built-in integer types,
    // or an enumeration type that the Set and Enum tests above let through.
    qint64 min = 0;
    qint64 max = 0;
    if (integerRange(type, min, max))
        return PropertyKind::Integer;
    return PropertyKind::Unsupported;
}

QString propertyKindName(PropertyKind kind)
{
    return QString::fromLatin1(propertyKindInfo(kind).description);
}

StreamClass::StreamClass(const QMetaObject* metaObject)
{
    // Starting at firstStreamProperty leaves out QObject's own properties; the rest keep
    // meta-object order, base classes' properties before the subclass's.
    for (int i = firstStreamProperty(); i < metaObject->propertyCount(); ++i) {
        const QMetaProperty p = metaObject->property(i);
        StreamProperty sp{
            p, &propertyKindInfo(propertyKind(p)), QByteArray(p.name()), QByteArray(p.name()) + '.', p.metaType(),
            i, p.isReadable() && p.isStored(),     p.isWritable()};
        // moc puts the property accessors of every class in its static dispatch function; a
        // property typed QVariant is left to QMetaProperty, which handles it specially.
        if (const QMetaObject* declaring = p.enclosingMetaObject();
            declaring && p.isReadable() && p.metaType() != QMetaType::fromType<QVariant>()) {
            // relativePropertyIndex counts within the declaring class alone, which is the index
            // its static dispatch expects.
            sp.readProperty = declaring->d.static_metacall;
            sp.relativeIndex = p.relativePropertyIndex();
        }
        m_properties.push_back(sp);
    }
}

QVariant StreamProperty::read(const QObject* instance) const
{
    // Without a direct accessor, as for a QVariant-typed or unreadable property, the general
    // QMetaProperty path is taken.
    if (!readProperty)
        return property.read(instance);
    // The variant is made of the property's type first, because the dispatch writes the value
    // through argv[0] into its storage; argv has the layout QMetaProperty::read passes too.
    QVariant value(type, nullptr);
    int status = -1;
    void* argv[] = {value.data(), &value, &status};
    readProperty(const_cast<QObject*>(instance), QMetaObject::ReadProperty, relativeIndex, argv);
    return value;
}

const StreamProperty* StreamClass::find(QByteArrayView name) const
{
    // Two passes, so an exact match always wins over a case-insensitive one; a lookup of "width"
    // for a property "Width" is found only in the second pass.
    for (const StreamProperty& p : m_properties) {
        if (p.name == name)
            return &p;
    }
    for (const StreamProperty& p : m_properties) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

const StreamClass& streamClass(const QMetaObject* metaObject)
{
    // Kept for the process, as the classes are; a pointer, so nothing is freed after the
    // application object.
    static auto* classes = new QHash<const QMetaObject*, std::shared_ptr<const StreamClass>>();
    // A class's StreamClass is built on its first request; the shared_ptr keeps each one at a
    // fixed address when the hash grows, so returned references stay valid.
    auto it = classes->constFind(metaObject);
    if (it == classes->cend())
        it = classes->insert(metaObject, std::make_shared<const StreamClass>(metaObject));
    return **it;
}

bool integerRange(QMetaType type, qint64& min, qint64& max)
{
    // Sets both bounds and returns true, so each case below is a single return.
    auto set = [&](auto lo, auto hi) {
        min = qint64(lo);
        max = qint64(hi);
        return true;
    };
    switch (type.id()) {
    case QMetaType::Int:
        return set(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    case QMetaType::UInt:
        return set(0, std::numeric_limits<quint32>::max());
    case QMetaType::Short:
        return set(std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
    case QMetaType::UShort:
        return set(0, std::numeric_limits<quint16>::max());
    case QMetaType::Char:
    case QMetaType::SChar:
        return set(std::numeric_limits<qint8>::min(), std::numeric_limits<qint8>::max());
    case QMetaType::UChar:
        return set(0, std::numeric_limits<quint8>::max());
    case QMetaType::Long:
    case QMetaType::LongLong:
    // Unsigned 64-bit values travel as their bit pattern.
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return set(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    default:
        break;
    }
    // An enumeration's range spans the signed minimum to the unsigned maximum of its size, so a
    // one-byte enum accepts -128 through 255 whatever the signedness of its underlying type.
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
    // QObject's own properties come first in every class, so their count is the index where
    // subclass properties begin.
    return QObject::staticMetaObject.propertyCount();
}

int findStreamProperty(const QMetaObject* metaObject, const QString& name)
{
    const QByteArray key = name.toLatin1();
    const int exact = metaObject->indexOfProperty(key.constData());
    // An exact match below firstStreamProperty is refused, and so is a case-insensitive one, since
    // the scan starts there too: "objectName" and "objectname" both give -1.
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
    // QVariant copies the pointer stored at &object under the given type, so the variant holds the
    // property's own pointer type rather than QObject*, and a null object still yields a variant
    // of that type.
    return QVariant(type, &object);
}

qint64 enumValue(const QVariant& value)
{
    const QMetaType type = value.metaType();
    const void* data = value.constData();
    // The bytes are copied with memcpy into a signed integer of the type's size, so values
    // sign-extend: a one-byte enum holding 200 gives -56; sizes other than 1, 2 and 8 are read as
    // four bytes.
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

qint64 integerValue(const QVariant& value)
{
    const void* data = value.constData();
    switch (value.metaType().id()) {
    case QMetaType::Int:
        return *static_cast<const qint32*>(data);
    case QMetaType::UInt:
        return *static_cast<const quint32*>(data);
    case QMetaType::Short:
        return *static_cast<const qint16*>(data);
    case QMetaType::UShort:
        return *static_cast<const quint16*>(data);
    case QMetaType::Char:
    case QMetaType::SChar:
        return *static_cast<const qint8*>(data);
    case QMetaType::UChar:
        return *static_cast<const quint8*>(data);
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // The 64-bit types are read as qint64, so an unsigned 18446744073709551615 comes back as
        // -1, matching the bit-pattern rule of integerRange; UInt and UShort stay positive.
        return *static_cast<const qint64*>(data);
    default:
        break;
    }
    // Enumerations go through enumValue; any other type, such as a string, yields 0.
    if (value.metaType().flags() & QMetaType::IsEnumeration)
        return enumValue(value);
    return 0;
}
