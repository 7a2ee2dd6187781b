#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMetaProperty>
#include <QString>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

class QMetaEnum;
class QObject;
class TPersistent;
class TReader;
class TWriter;
struct StreamProperty;

// How a Qt property maps onto the stream and onto its text: the same classification serves the
// reader, the writer and the property text, so all three agree.
enum class PropertyKind {
    Unsupported,
    Bool,         // vaFalse / vaTrue
    Integer,      // smallest integer type (vaInt64 beyond 32 bits)
    Char,         // a one-character string property (see below); stored as a string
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

// A string property that holds one character (a password character, a CSV separator) is a
// character property when its class names it in the class information "CharProperties", a
// comma-separated list of property names:
//     Q_CLASSINFO("CharProperties", "PasswordChar")
// The entry is inherited, so a base class may name properties that its subclasses publish.
inline constexpr char kCharPropertiesInfo[] = "CharProperties";

// The in-place editor the object inspector offers for a kind of property.
enum class PropertyEditorKind {
    ReadOnly, // shown, never edited in place (binary data, unsupported types, collections)
    Text,     // a line edit taking the kind's text form
    Integer,  // a spin box over the property type's range
    Values,   // a drop-down list of the values the kind allows (names, components, True/False)
    Set,      // expandable: one True/False row per member
    Nested,   // expandable: the nested object's own properties
    Dialog,   // edited only by an external editor behind the row's button (string lists)
};

// What the stream and the property text do with one kind of property: one row per kind, so that
// a new consumer of properties (an editor of the object inspector) is one more column, never
// another switch over the kinds.
struct PropertyKindInfo {
    PropertyKind kind;
    // "an integer": what the kind holds, for messages.
    const char* description;
    // Reads the value that comes next in the stream and assigns it; EReadError names the property.
    void (*read)(TReader& reader, TPersistent* instance, const StreamProperty& property);
    // Writes the property's name and value when the value differs from the ancestor's (the same
    // property of the class's prototype); nested objects write their own properties.
    void (*write)(TWriter& writer, TPersistent* instance, const StreamProperty& property, const TPersistent* ancestor);
    // The property's value as text; "Unknown" for kinds that have none.
    QString (*toText)(QObject* instance, const QMetaProperty& property);
    // Assigns the value the text gives; EConvertError when the text is no value of the property.
    // An empty text clears strings and references and leaves every other kind as it is; kinds
    // without a written form (nested objects, events) are left as they are.
    void (*fromText)(QObject* instance, const QMetaProperty& property, const QString& text);
    PropertyEditorKind editor;
};

const PropertyKindInfo& propertyKindInfo(PropertyKind kind);

PropertyKind propertyKind(const QMetaProperty& property);
QString propertyKindName(PropertyKind kind);

// One published property of a class as streams see it, with what the writer needs at hand.
struct StreamProperty {
    QMetaProperty property;
    const PropertyKindInfo* kind;
    QByteArray name;
    QByteArray prefix; // "Font.": the name in front of a nested object's properties
    QMetaType type;
    int index; // among the properties of the class
    // Readable and stored (the STORED flag; an instance may still refuse it, IsPropertyStored).
    bool stored;
    bool writable;
    // The declaring class's own property dispatch and the property's index in it: reading
    // through them skips the walk up the class chain that QMetaProperty::read takes for every
    // value, which is most of the cost of writing a stream.
    void (*readProperty)(QObject*, QMetaObject::Call, int, void**) = nullptr;
    int relativeIndex = -1;

    // The property's value on `instance` (an instance of a class that has this property).
    QVariant read(const QObject* instance) const;
    // The same into a T, which must be the property's type.
    template <class T> T readAs(const QObject* instance) const
    {
        if (!readProperty)
            return property.read(instance).template value<T>();
        T value{};
        int status = -1;
        void* argv[] = {&value, nullptr, &status};
        readProperty(const_cast<QObject*>(instance), QMetaObject::ReadProperty, relativeIndex, argv);
        return value;
    }
};

// The published properties of one class in declaration order, made once per class and kept for
// the process (classes never change). Main thread only.
class StreamClass
{
public:
    explicit StreamClass(const QMetaObject* metaObject);

    const std::vector<StreamProperty>& properties() const { return m_properties; }
    // The property of that name; letter case is ignored when no property has the exact name.
    const StreamProperty* find(QByteArrayView name) const;

private:
    std::vector<StreamProperty> m_properties;
};

const StreamClass& streamClass(const QMetaObject* metaObject);

// Range of an integer property type; false for a type that is no integer.
bool integerRange(QMetaType type, qint64& min, qint64& max);

// Index of the first property a stream walks: QObject's own (objectName) are never stored.
int firstStreamProperty();
// The property of that name compared without regard to case; -1 when none.
int findStreamProperty(const QMetaObject* metaObject, const QString& name);

// A QVariant holding `object` as the exact pointer type of a property (null included), which is
// what QMetaProperty::write needs.
QVariant pointerVariant(QMetaType type, QObject* object);

// The members of a set type as (ordinal, name), in ordinal order: single-bit keys only, since
// combined keys are shorthands.
std::vector<std::pair<int, QString>> setMemberNames(const QMetaEnum& e);

// The integer held by an enumeration or flags value of any size.
qint64 enumValue(const QVariant& value);
// The integer held by a value of an integer type (or an enumeration); 0 for any other type.
qint64 integerValue(const QVariant& value);
