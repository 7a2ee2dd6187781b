#pragma once

#include <QList>
#include <QString>

#include <bitset>
#include <cstdint>
#include <memory>
#include <new>

class QObject;

namespace Script {

class ClassInfo;

// The kinds of value a script handles. Every variable is a variant at heart; a declared type only
// decides the initial value and how an assigned value is converted.
enum class ValueType : std::uint8_t {
    Unassigned, // a variant never assigned (also an empty result)
    Null,       // the variant Null
    Boolean,
    Integer, // 64 bits
    Float,
    DateTime, // days since 1899-12-30, the fraction is the time of day
    String,   // a Char is a string of one character
    Object,   // a component or other object; nil is an Object with no target
    Class,    // a class reference (TVxCSV, Exception)
    Array,    // shared: assigning an array shares it, as dynamic arrays do
    Set,      // ordinals 0..255
};

// How a value names a class (the text of a class reference, the type name of an object) without
// depending on the class table, which sits above values: the table installs its naming before it
// makes its first class, so every class a value can hold is named through it.
class ClassNaming
{
public:
    virtual QString className(const ClassInfo& cls) const = 0;

    // The naming lives as long as the process; installing again replaces it.
    static void install(const ClassNaming* naming);
    // The class's name, or an empty text while no naming is installed.
    static QString nameOf(const ClassInfo& cls);

protected:
    ~ClassNaming() = default;
};

// Heap part of objects, arrays and sets; shared between copies of a value.
struct HeapData {
    virtual ~HeapData() = default;
};

// An object a script holds: a QObject (through a guarded pointer, so a freed component reads as
// nil instead of dangling) or an object the language makes itself (an exception).
struct ObjectData : HeapData {
    virtual QObject* qobject() const { return nullptr; }
    virtual const ClassInfo* classInfo() const = 0;
};

// The shared part of an array value.
struct ArrayData : HeapData {
    QList<class Value> items;
    qint64 low = 0;         // index of items[0]
    bool charIndex = false; // indexed by characters (array[Char])
};

// The shared part of a set value: one bit per ordinal 0 to 255.
struct SetData : HeapData {
    std::bitset<256> bits;
};

// A script value: a type tag and one payload. Numbers, booleans and class references are the
// payload itself; a string keeps its QString there, objects, arrays and sets a shared pointer to
// their heap part. Only those two kinds own anything, so creating, copying, moving and dropping a
// number touches the tag and eight bytes and calls nothing, which is what calls and arithmetic
// loops do most.
class Value
{
public:
    Value() noexcept { m_p.i = 0; }
    Value(bool b) noexcept : m_type(ValueType::Boolean)
    {
        m_p.i = 0;
        m_p.b = b;
    }
    Value(int i) noexcept : m_type(ValueType::Integer) { m_p.i = i; }
    Value(qint64 i) noexcept : m_type(ValueType::Integer) { m_p.i = i; }
    Value(double f) noexcept : m_type(ValueType::Float) { m_p.f = f; }
    Value(const QString& s) : m_type(ValueType::String) { new (&m_p.s) QString(s); }
    Value(QString&& s) noexcept : m_type(ValueType::String) { new (&m_p.s) QString(std::move(s)); }
    Value(const char*) = delete;
    Value(const Value& other) : m_type(other.m_type)
    {
        if (owns(other.m_type))
            copyOwned(other);
        else
            m_p.i = other.m_p.i;
    }
    Value(Value&& other) noexcept : m_type(other.m_type)
    {
        if (owns(other.m_type))
            moveOwned(std::move(other));
        else
            m_p.i = other.m_p.i;
    }
    ~Value()
    {
        if (owns(m_type))
            release();
    }
    Value& operator=(const Value& other)
    {
        if (!owns(m_type) && !owns(other.m_type)) {
            m_type = other.m_type;
            m_p.i = other.m_p.i;
            return *this;
        }
        if (this != &other)
            assignOwned(other);
        return *this;
    }
    Value& operator=(Value&& other) noexcept
    {
        if (this == &other)
            return *this;
        if (owns(m_type))
            release();
        m_type = other.m_type;
        if (owns(other.m_type))
            moveOwned(std::move(other));
        else
            m_p.i = other.m_p.i;
        return *this;
    }
    // Makes this an integer in place.
    void setInteger(qint64 i) noexcept
    {
        if (owns(m_type))
            release();
        m_type = ValueType::Integer;
        m_p.i = i;
    }

    static Value null()
    {
        Value v;
        v.m_type = ValueType::Null;
        return v;
    }
    static Value dateTime(double days)
    {
        Value v(days);
        v.m_type = ValueType::DateTime;
        return v;
    }
    static Value nil() { return heapValue(ValueType::Object, nullptr); }
    // An object value of a QObject is made by the class table (objectValue), which knows its class.
    static Value object(std::shared_ptr<ObjectData> data) { return heapValue(ValueType::Object, std::move(data)); }
    static Value classRef(const ClassInfo* cls)
    {
        Value v;
        v.m_type = ValueType::Class;
        v.m_p.cls = cls;
        return v;
    }
    static Value array(std::shared_ptr<ArrayData> data);
    static Value array(QList<Value> items, qint64 low = 0);
    static Value set(const std::bitset<256>& bits);

    ValueType type() const { return m_type; }
    bool isUnassigned() const { return m_type == ValueType::Unassigned; }
    bool isNull() const { return m_type == ValueType::Null; }
    bool isInteger() const { return m_type == ValueType::Integer; }
    bool isNumber() const
    {
        return m_type == ValueType::Integer || m_type == ValueType::Float || m_type == ValueType::DateTime;
    }
    bool isString() const { return m_type == ValueType::String; }
    bool isObject() const { return m_type == ValueType::Object; }
    bool isNil() const { return m_type == ValueType::Object && !m_p.heap; }

    // Raw access for fast paths that have checked the type.
    qint64 rawInt() const { return m_p.i; }
    double rawFloat() const { return m_p.f; }
    bool rawBool() const { return m_p.b; }
    // The text of a String value; an empty text for any other.
    const QString& rawString() const { return m_type == ValueType::String ? m_p.s : emptyText(); }
    // Sets the integer of an Integer value (anything else becomes one).
    void setRawInt(qint64 i) noexcept
    {
        if (m_type == ValueType::Integer)
            m_p.i = i;
        else
            setInteger(i);
    }
    // Appends to a String value in place (amortised constant time when the text is not shared).
    void appendRawString(const QString& tail)
    {
        if (m_type == ValueType::String)
            m_p.s += tail;
        else
            *this = Value(toString() + tail);
    }

    // Conversions in the variant manner. They throw ConversionError (caught by the evaluator and
    // reported at the node that converted) when the value has no such form.
    qint64 toInteger() const;
    double toFloat() const;
    bool toBoolean() const;
    QString toString() const;
    // Ordinal of an integer, boolean or one-character string; throws otherwise.
    qint64 toOrdinal() const;

    QObject* toQObject() const; // nullptr for nil or a freed object; throws for a non-object
    const ObjectData* objectData() const;
    // The shared heap part of an object value (for objects that hand out parts of themselves).
    std::shared_ptr<const ObjectData> sharedObjectData() const
    {
        return m_type == ValueType::Object ? std::static_pointer_cast<const ObjectData>(m_p.heap) : nullptr;
    }
    const ClassInfo* classInfo() const; // of a class reference, or of an object
    ArrayData* arrayData() const;
    const SetData* setData() const;

    // The type name used in messages ("Integer", "String", "TButton").
    QString typeName() const;

private:
    // The kinds whose payload owns something: a text or a shared heap part.
    static constexpr unsigned kTextMask = 1u << unsigned(ValueType::String);
    static constexpr unsigned kHeapMask =
        (1u << unsigned(ValueType::Object)) | (1u << unsigned(ValueType::Array)) | (1u << unsigned(ValueType::Set));
    static bool owns(ValueType t) { return ((kTextMask | kHeapMask) >> unsigned(t)) & 1u; }
    static bool ownsHeap(ValueType t) { return (kHeapMask >> unsigned(t)) & 1u; }
    static const QString& emptyText();
    void assignOwned(const Value& other);
    static Value heapValue(ValueType t, std::shared_ptr<HeapData> heap)
    {
        Value v;
        v.m_type = t;
        new (&v.m_p.heap) std::shared_ptr<HeapData>(std::move(heap));
        return v;
    }
    // For an owning kind (m_type already set from the source).
    void copyOwned(const Value& other)
    {
        if (ownsHeap(other.m_type))
            new (&m_p.heap) std::shared_ptr<HeapData>(other.m_p.heap);
        else
            new (&m_p.s) QString(other.m_p.s);
    }
    void moveOwned(Value&& other) noexcept
    {
        if (ownsHeap(other.m_type)) {
            new (&m_p.heap) std::shared_ptr<HeapData>(std::move(other.m_p.heap));
            other.m_p.heap.~shared_ptr();
        } else {
            new (&m_p.s) QString(std::move(other.m_p.s));
            other.m_p.s.~QString();
        }
        other.m_type = ValueType::Unassigned;
        other.m_p.i = 0;
    }
    // Lets go of what an owning kind holds; the tag is left for the caller to set.
    void release() noexcept
    {
        if (ownsHeap(m_type))
            m_p.heap.~shared_ptr();
        else
            m_p.s.~QString();
    }

    ValueType m_type = ValueType::Unassigned;
    union Payload {
        qint64 i;
        double f;
        bool b;
        const ClassInfo* cls;
        QString s;                      // String
        std::shared_ptr<HeapData> heap; // Object (null for nil), Array, Set
        Payload() noexcept {}
        ~Payload() {}
    } m_p;
};

// A value that has no form of the kind asked for ("'abc'" as an Integer).
struct ConversionError {
    QString message;
};

} // namespace Script
