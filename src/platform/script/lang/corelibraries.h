// What the files of the core libraries share: the readers of a native routine's arguments, the
// longest text or array a routine makes, and the declaration of System, which
// registerCoreLibraries registers with the others. Only those files include it.
#pragma once

#include "platform/script/lang/datetime.h"
#include "platform/script/lang/interpreter.h"
#include "platform/script/lang/library.h"

namespace Script {

// System: Write, Halt, the ordinal, arithmetic, text, array and set routines, SetLength, Random
// (systemlibrary.cpp).
void declareSystem(Library& l);

namespace CoreLibrary {
using Ctx = CallContext;

// Longest string or array SetLength and StringOfChar make: far beyond any report, far below
// what would exhaust memory.
constexpr qint64 kMaxLength = 64 * 1024 * 1024;

inline QString str(Ctx& c, int i)
{
    return c.arg(i).toString();
}
inline qint64 num(Ctx& c, int i)
{
    return c.arg(i).toInteger();
}
inline double flt(Ctx& c, int i)
{
    return c.arg(i).toFloat();
}

[[noreturn]] inline void convertError(const QString& message)
{
    Interpreter::raise(QStringLiteral("EConvertError"), message);
}

inline qint64 checkedLength(qint64 n)
{
    if (n < 0)
        return 0;
    if (n > kMaxLength)
        Interpreter::raise(QStringLiteral("ERangeError"), QStringLiteral("Length %1 too large").arg(n));
    return n;
}

inline Value dt(double days)
{
    return Value::dateTime(days);
}
inline Value dt(const QDateTime& d)
{
    return Value::dateTime(toScriptDateTime(d));
}

inline QList<Value> arrayItems(const Value& v)
{
    if (const ArrayData* a = v.arrayData())
        return a->items;
    return {v};
}

inline QString replaceText(const QString& s, const QString& from, const QString& to, bool all, bool ignoreCase)
{
    if (from.isEmpty())
        return s;
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (all)
        return QString(s).replace(from, to, cs);
    const int at = s.indexOf(from, 0, cs);
    return at < 0 ? s : s.left(at) + to + s.mid(at + from.size());
}
} // namespace CoreLibrary

} // namespace Script
