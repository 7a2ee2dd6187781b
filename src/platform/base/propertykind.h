#pragma once

#include <QMetaProperty>
#include <QString>
#include <QVariant>

// How a Qt property maps onto the stream: shared by the reader and the writer so both agree.
enum class PropertyKind {
    Unsupported,
    Bool,         // vaFalse / vaTrue
    Integer,      // smallest integer type (vaInt64 beyond 32 bits)
    Float,        // vaExtended
    DateTime,     // vaDate
    Date,         // vaDate
    String,       // vaString / vaLString / vaWString
    StringList,   // vaList of strings
    Bytes,        // vaBinary
    Enum,         // vaIdent with the key name
    Set,          // vaSet of key names
    IntegerConst, // vaIdent when the value has a name, an integer otherwise (TColor, TCursor)
    Method,       // vaIdent with the handler's name (TMethod)
    ComponentRef, // vaIdent with the component's name, vaNil for none
    Collection,   // vaCollection of items
    Persistent,   // nested object: its properties under dotted names ("Font.Name")
};

PropertyKind propertyKind(const QMetaProperty& property);
QString propertyKindName(PropertyKind kind);

// Range of an integer property type; false for a type that is no integer.
bool integerRange(QMetaType type, qint64& min, qint64& max);

// Index of the first property a stream walks: QObject's own (objectName) are never stored.
int firstStreamProperty();
// The property of that name compared without regard to case; -1 when none.
int findStreamProperty(const QMetaObject* metaObject, const QString& name);

// A QVariant holding `object` as the exact pointer type of a property (null included), which is
// what QMetaProperty::write needs.
QVariant pointerVariant(QMetaType type, QObject* object);

// The integer held by an enumeration or flags value of any size.
qint64 enumValue(const QVariant& value);
