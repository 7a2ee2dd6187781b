/*
 * Implements the out-of-line parts of Value: conversions in the variant manner, typed access to
 * the heap parts of objects, arrays and sets, and type names for messages. Each failed conversion
 * ends in cannotConvert, which throws a ConversionError naming the value and the kind asked for.
 * Class names come from a process-wide naming that the class table installs through
 * ClassNaming::install; until then every class name is an empty text. Copy assignment between
 * owning kinds goes through assignOwned, which keeps the old payload alive until the copy is made.
 */
#include "platform/script/lang/value.h"

#include "platform/script/lang/datetime.h"

#include <QDate>

#include <atomic>
#include <optional>
#include <cmath>

namespace Script {

namespace {
// Null until install is called; the acquire load in nameOf pairs with the release store in
// install, so a naming is seen fully built.
std::atomic<const ClassNaming*> s_naming{nullptr};

// A string shows as its first 40 characters in quotes, so "abc" read as an Integer gives "Could
// not convert 'abc' to Integer"; any other kind shows its type name.
[[noreturn]] void cannotConvert(const Value& v, const char* to)
{
    QString shown = v.typeName();
    if (v.isString())
        shown = QStringLiteral("'%1'").arg(v.rawString().left(40));
    throw ConversionError{QStringLiteral("Could not convert %1 to %2").arg(shown, QLatin1String(to))};
}

QString floatText(double f)
{
    if (std::isnan(f))
        return QStringLiteral("NAN");
    if (std::isinf(f))
        return f > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Fifteen significant digits, as the classic FloatToStr gives, without a trailing ".0".
    return QString::number(f, 'g', 15);
}
}

void ClassNaming::install(const ClassNaming* naming)
{
    s_naming.store(naming, std::memory_order_release);
}

QString ClassNaming::nameOf(const ClassInfo& cls)
{
    const ClassNaming* naming = s_naming.load(std::memory_order_acquire);
    return naming ? naming->className(cls) : QString();
}

// A static empty text, so rawString can hand out a reference for a value that is not a String.
const QString& Value::emptyText()
{
    static const QString empty;
    return empty;
}

void Value::assignOwned(const Value& other)
{
    // The source may live inside what this value owns (an element of its own array): what this
    // held is kept until the copy is made.
    const Value old(std::move(*this));
    // Once the move is done, this holds no owned payload, so copyOwned builds into an empty slot;
    // old is destroyed only on return, after the copy.
    m_type = other.m_type;
    if (owns(other.m_type))
        copyOwned(other);
    else
        m_p.i = other.m_p.i;
}

// Copies of the returned value point to the same ArrayData, so a write through one is seen by all.
Value Value::array(std::shared_ptr<ArrayData> data)
{
    return heapValue(ValueType::Array, std::move(data));
}

// low is the index of the first item: items a, b, c with low 1 are indexed 1 to 3.
Value Value::array(QList<Value> items, qint64 low)
{
    auto data = std::make_shared<ArrayData>();
    data->items = std::move(items);
    data->low = low;
    return array(std::move(data));
}

Value Value::set(const std::bitset<256>& bits)
{
    auto data = std::make_shared<SetData>();
    data->bits = bits;
    return heapValue(ValueType::Set, std::move(data));
}

qint64 Value::toInteger() const
{
    switch (m_type) {
    case ValueType::Integer:
        return m_p.i;
    case ValueType::Boolean:
        // True converts to -1, the variant convention; toOrdinal gives 1 instead.
        return m_p.b ? -1 : 0;
    case ValueType::Unassigned:
        return 0;
    case ValueType::Float:
    case ValueType::DateTime: {
        // A variant float converts to an integer by rounding, as variants do.
        const double r = std::nearbyint(m_p.f);
        // The bound lies below the largest qint64, so the cast that follows is always defined; a
        // larger rounded value is refused.
        if (!std::isfinite(r) || std::fabs(r) > 9.2e18)
            cannotConvert(*this, "Integer");
        return qint64(r);
    }
    case ValueType::String: {
        bool ok = false;
        const QString t = m_p.s.trimmed();
        // Trimmed first, so " 12 " gives 12; a leading $ reads the rest as hexadecimal, so "$FF"
        // gives 255.
        qint64 n = t.startsWith(u'$') ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok);
        if (!ok)
            cannotConvert(*this, "Integer");
        return n;
    }
    default:
        cannotConvert(*this, "Integer");
    }
}

double Value::toFloat() const
{
    switch (m_type) {
    case ValueType::Integer:
        return double(m_p.i);
    case ValueType::Float:
    case ValueType::DateTime:
        return m_p.f;
    case ValueType::Boolean:
        return m_p.b ? -1 : 0;
    case ValueType::Unassigned:
        return 0;
    case ValueType::String: {
        bool ok = false;
        QString t = m_p.s.trimmed();
        double f = t.toDouble(&ok);
        // A retry with commas made points, so "1,5" gives 1.5 when the first read fails.
        if (!ok) {
            t.replace(u',', u'.');
            f = t.toDouble(&ok);
        }
        if (!ok)
            cannotConvert(*this, "Double");
        return f;
    }
    default:
        cannotConvert(*this, "Double");
    }
}

bool Value::toBoolean() const
{
    switch (m_type) {
    case ValueType::Boolean:
        return m_p.b;
    case ValueType::Integer:
        return m_p.i != 0;
    case ValueType::Float:
        return m_p.f != 0;
    case ValueType::Unassigned:
        return false;
    case ValueType::String: {
        // The words are matched without trimming; any other text is trimmed and read as an
        // integer, so "2" gives true and " 0 " gives false.
        if (m_p.s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (m_p.s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        bool ok = false;
        const qint64 n = m_p.s.trimmed().toLongLong(&ok);
        if (!ok)
            cannotConvert(*this, "Boolean");
        return n != 0;
    }
    default:
        cannotConvert(*this, "Boolean");
    }
}

namespace {
// An array of characters read as a text, as Pascal converts one: an array counted from 0 ends
// at its first #0, as a C string would; any other holds all its characters.
std::optional<QString> charArrayText(const ArrayData& a)
{
    QString text;
    text.reserve(a.items.size());
    // Only an array counted from 0 and not indexed by characters stops at #0: items a, b, #0, c
    // give "ab" with low 0 and all four characters with low 1.
    const bool zeroBased = a.low == 0 && !a.charIndex;
    for (const Value& item : a.items) {
        // A single item that is not a one-character string makes the whole array unreadable as
        // text.
        if (!item.isString() || item.rawString().size() != 1)
            return std::nullopt;
        const QChar c = item.rawString().at(0);
        if (zeroBased && c.unicode() == 0)
            break;
        text += c;
    }
    return text;
}
}

QString Value::toString() const
{
    switch (m_type) {
    case ValueType::String:
        return m_p.s;
    case ValueType::Integer:
        return QString::number(m_p.i);
    case ValueType::Float:
        return floatText(m_p.f);
    case ValueType::Boolean:
        return m_p.b ? QStringLiteral("True") : QStringLiteral("False");
    case ValueType::Unassigned:
    case ValueType::Null:
        return QString();
    case ValueType::DateTime: {
        QString text = dateOf(m_p.f).toString(QStringLiteral("dd/MM/yyyy"));
        const QTime time = timeOf(m_p.f);
        // A value with no time of day shows the date alone.
        if (time.msecsSinceStartOfDay() != 0)
            text += u' ' + time.toString(QStringLiteral("hh:mm:ss"));
        return text;
    }
    case ValueType::Class:
        // A null class reference gives an empty text, as does any class while no naming is
        // installed.
        return m_p.cls ? ClassNaming::nameOf(*m_p.cls) : QString();
    case ValueType::Array:
        // An array converts only when charArrayText accepts every item; otherwise it throws like
        // any other kind.
        if (std::optional<QString> text = charArrayText(*arrayData()))
            return *text;
        cannotConvert(*this, "String");
    default:
        cannotConvert(*this, "String");
    }
}

qint64 Value::toOrdinal() const
{
    switch (m_type) {
    case ValueType::Integer:
        return m_p.i;
    case ValueType::Boolean:
        return m_p.b ? 1 : 0;
    case ValueType::String:
        // A one-character string gives its UTF-16 code, so "A" gives 65; longer strings fall
        // through to the error.
        if (m_p.s.size() == 1)
            return m_p.s.at(0).unicode();
        break;
    default:
        break;
    }
    cannotConvert(*this, "an ordinal");
}

QObject* Value::toQObject() const
{
    // Nil (no heap part) gives nullptr, and so does an object made by the language, since
    // ObjectData::qobject defaults to nullptr.
    if (m_type == ValueType::Object)
        return m_p.heap ? static_cast<const ObjectData*>(m_p.heap.get())->qobject() : nullptr;
    if (m_type == ValueType::Unassigned)
        return nullptr;
    cannotConvert(*this, "an object");
}

const ObjectData* Value::objectData() const
{
    return m_type == ValueType::Object ? static_cast<const ObjectData*>(m_p.heap.get()) : nullptr;
}

const ClassInfo* Value::classInfo() const
{
    if (m_type == ValueType::Class)
        return m_p.cls;
    if (const ObjectData* o = objectData())
        return o->classInfo();
    return nullptr;
}

ArrayData* Value::arrayData() const
{
    // The pointer is writable even from a const value, since the array is shared by every copy
    // anyway.
    return m_type == ValueType::Array ? static_cast<ArrayData*>(m_p.heap.get()) : nullptr;
}

const SetData* Value::setData() const
{
    return m_type == ValueType::Set ? static_cast<const SetData*>(m_p.heap.get()) : nullptr;
}

QString Value::typeName() const
{
    switch (m_type) {
    case ValueType::Unassigned:
        return QStringLiteral("Unassigned");
    case ValueType::Null:
        return QStringLiteral("Null");
    case ValueType::Boolean:
        return QStringLiteral("Boolean");
    case ValueType::Integer:
        return QStringLiteral("Integer");
    case ValueType::Float:
        return QStringLiteral("Double");
    case ValueType::DateTime:
        return QStringLiteral("TDateTime");
    case ValueType::String:
        return QStringLiteral("String");
    case ValueType::Object: {
        // An Object with no heap part is nil; one whose data reports no class reads as a freed
        // object.
        if (!m_p.heap)
            return QStringLiteral("nil");
        const ClassInfo* c = classInfo();
        return c ? ClassNaming::nameOf(*c) : QStringLiteral("freed object");
    }
    case ValueType::Class:
        return QStringLiteral("class reference");
    case ValueType::Array:
        return QStringLiteral("Array");
    case ValueType::Set:
        return QStringLiteral("Set");
    }
    // Reached only for a tag outside the enumeration.
    return QString();
}

} // namespace Script
