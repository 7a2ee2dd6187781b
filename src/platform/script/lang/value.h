#pragma once

#include <QList>
#include <QString>

#include <bitset>
#include <cstdint>
#include <memory>

class QObject;

namespace Script {

class ClassInfo;

// The kinds of value a script handles. Every variable is a variant at heart; a declared type only
// decides the initial value and how an assigned value is converted.
enum class ValueType : std::uint8_t {
    Unassigned, // a variant never assigned (also an empty result)
    Null,       // the variant Null
    Boolean,
    Integer,    // 64 bits
    Float,
    DateTime,   // days since 1899-12-30, the fraction is the time of day
    String,     // a Char is a string of one character
    Object,     // a component or other object; nil is an Object with no target
    Class,      // a class reference (TVxCSV, Exception)
    Array,      // shared: assigning an array shares it, as dynamic arrays do
    Set,        // ordinals 0..255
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
    qint64 low = 0; // index of items[0]
    bool charIndex = false; // indexed by characters (array[Char])
};

// The shared part of a set value: one bit per ordinal 0 to 255.
struct SetData : HeapData {
    std::bitset<256> bits;
};

// A script value. Small values live inline; strings in a QString; objects, arrays and sets in a
// shared heap part. Copying is cheap: no allocation for numbers, a reference count otherwise.
class Value
{
public:
    Value() = default;
    Value(bool b) : m_type(ValueType::Boolean) { m_u.b = b; }
    Value(int i) : m_type(ValueType::Integer) { m_u.i = i; }
    Value(qint64 i) : m_type(ValueType::Integer) { m_u.i = i; }
    Value(double f) : m_type(ValueType::Float) { m_u.f = f; }
    Value(const QString& s) : m_type(ValueType::String), m_s(s) {}
    Value(QString&& s) : m_type(ValueType::String), m_s(std::move(s)) {}
    Value(const char*) = delete;
    Value(const Value&) = default;
    Value(Value&&) noexcept = default;
    ~Value() = default;
    // Most values a script moves are numbers: copying one touches neither the text nor the heap
    // part when neither side has one.
    Value& operator=(const Value& other)
    {
        m_type = other.m_type;
        m_u = other.m_u;
        if (!m_s.isNull() || !other.m_s.isNull())
            m_s = other.m_s;
        if (m_heap || other.m_heap)
            m_heap = other.m_heap;
        return *this;
    }
    Value& operator=(Value&& other) noexcept
    {
        m_type = other.m_type;
        m_u = other.m_u;
        if (!m_s.isNull() || !other.m_s.isNull())
            m_s = std::move(other.m_s);
        if (m_heap || other.m_heap)
            m_heap = std::move(other.m_heap);
        return *this;
    }
    // Makes this an integer in place.
    void setInteger(qint64 i)
    {
        if (!m_s.isNull())
            m_s = QString();
        if (m_heap)
            m_heap.reset();
        m_type = ValueType::Integer;
        m_u.i = i;
    }

    static Value null() { Value v; v.m_type = ValueType::Null; return v; }
    static Value dateTime(double days) { Value v(days); v.m_type = ValueType::DateTime; return v; }
    static Value nil() { Value v; v.m_type = ValueType::Object; return v; }
    static Value object(QObject* object);
    static Value object(std::shared_ptr<ObjectData> data);
    static Value classRef(const ClassInfo* cls) { Value v; v.m_type = ValueType::Class; v.m_u.cls = cls; return v; }
    static Value array(std::shared_ptr<ArrayData> data);
    static Value array(QList<Value> items, qint64 low = 0);
    static Value set(const std::bitset<256>& bits);

    ValueType type() const { return m_type; }
    bool isUnassigned() const { return m_type == ValueType::Unassigned; }
    bool isNull() const { return m_type == ValueType::Null; }
    bool isInteger() const { return m_type == ValueType::Integer; }
    bool isNumber() const { return m_type == ValueType::Integer || m_type == ValueType::Float || m_type == ValueType::DateTime; }
    bool isString() const { return m_type == ValueType::String; }
    bool isObject() const { return m_type == ValueType::Object; }
    bool isNil() const { return m_type == ValueType::Object && !m_heap; }

    // Raw access for fast paths that have checked the type.
    qint64 rawInt() const { return m_u.i; }
    double rawFloat() const { return m_u.f; }
    bool rawBool() const { return m_u.b; }
    const QString& rawString() const { return m_s; }
    void setRawInt(qint64 i) { m_u.i = i; }
    // Appends to a String value in place (amortised constant time when the text is not shared).
    void appendRawString(const QString& tail) { m_s += tail; }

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
        return m_type == ValueType::Object ? std::static_pointer_cast<const ObjectData>(m_heap) : nullptr;
    }
    const ClassInfo* classInfo() const; // of a class reference, or of an object
    ArrayData* arrayData() const;
    const SetData* setData() const;

    // The type name used in messages ("Integer", "String", "TButton").
    QString typeName() const;

private:
    ValueType m_type = ValueType::Unassigned;
    union {
        qint64 i;
        double f;
        bool b;
        const ClassInfo* cls;
    } m_u{0};
    QString m_s;
    std::shared_ptr<HeapData> m_heap;
};

// A value that has no form of the kind asked for ("'abc'" as an Integer).
struct ConversionError {
    QString message;
};

} // namespace Script
