// The System library: Write, Halt, the ordinal, arithmetic, text, array and set routines, Random,
// and the resizing of strings and arrays that SetLength and `array of` variables share.

#include "platform/script/lang/corelibraries.h"
#include "platform/script/lang/nodes.h"

#include <QRandomGenerator>

#include <cmath>

namespace Script {

using namespace CoreLibrary;

namespace {
// Most dimensions SetLength takes at once; arrays of more are not met in reports.
constexpr int kMaxDimensions = 8;

// What Write prints for a value: booleans in capitals, as Pascal's Write spells them.
QString writtenText(const QList<Value>& args)
{
    // Each argument is appended with no separator, and only Booleans differ from toString(): (1,
    // true, 'x') gives "1TRUEx".
    QString text;
    for (const Value& v : args)
        text += v.type() == ValueType::Boolean ? (v.rawBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))
                                               : v.toString();
    return text;
}

// A set value gives its bits as they are. An array gives one bit per item, clamped into 0..255, so
// an item of -3 sets bit 0 and one of 300 sets bit 255. Any other value gives the empty set.
std::bitset<256> setBits(const Value& v)
{
    if (const SetData* s = v.setData())
        return s->bits;
    std::bitset<256> bits;
    if (const ArrayData* a = v.arrayData()) {
        for (const Value& item : a->items)
            bits.set(size_t(qBound<qint64>(qint64(0), item.toOrdinal(), qint64(255))));
    }
    return bits;
}

// Unlike setBits, an element outside 0..255 raises ERangeError here instead of being clamped.
qint64 setElement(Ctx& c, int i)
{
    const qint64 n = c.arg(i).toOrdinal();
    if (n < 0 || n > 255)
        Interpreter::raise(QStringLiteral("ERangeError"), QStringLiteral("Set element %1 out of range 0..255").arg(n));
    return n;
}
}

// Resizes `v` to lengths[0], then resizes each item to the following lengths. `count` is how many
// lengths there are, and `element` is the initialiser for new items at this level.
void resizeValue(Runtime& rt, Value& v, const qint64* lengths, size_t count, const VarInit* element)
{
    const qint64 n = checkedLength(lengths[0]);
    ArrayData* a = v.arrayData();
    // A string, or any assigned value that is not an array, is resized as text. Only an unassigned
    // value or an array goes on to the array path.
    if (!a && (v.isString() || !v.isUnassigned())) {
        if (count > 1)
            Interpreter::raise(QStringLiteral("ERangeError"), QStringLiteral("A text has one dimension"));
        QString s = v.toString();
        // The change is reserved before it is made, so an over-budget run raises before the
        // allocation. When shrinking, the count is negative.
        rt.reserveMemory((n - s.size()) * qint64(sizeof(QChar)));
        // leftJustified with truncation pads with spaces or cuts: 'abc' to 5 gives 'abc  ', and to
        // 2 gives 'ab'.
        v = Value(s.leftJustified(int(n), u' ', true));
        return;
    }
    if (!a) {
        // An untyped variable becomes a dynamic array, as `array of` declarations do.
        v = Value::array(QList<Value>());
        a = v.arrayData();
    }
    // Existing items keep their values; only the slots from `old` up to n are initialised.
    const qint64 old = a->items.size();
    rt.reserveMemory((n - old) * qint64(sizeof(Value)));
    a->items.resize(n);
    // Without an element initialiser, new items come from a default-constructed VarInit.
    static const VarInit variant;
    const VarInit& each = element ? *element : variant;
    for (qint64 i = old; i < n; ++i)
        a->items[i] = initialValue(each);
    // Every item, old and new, is resized to the next length with the next level's initialiser.
    // SetLength(a, 2, 3) gives 2 items of 3 each.
    if (count > 1) {
        for (Value& item : a->items)
            resizeValue(rt, item, lengths + 1, count - 1, each.element.get());
    }
}

void declareSystem(Library& l)
{
    l.addRoutine("Write", 0, -1, [](Ctx& c) {
        c.runtime.write(writtenText(c.args));
        return Value();
    });
    l.addRoutine("WriteLn", 0, -1, [](Ctx& c) {
        c.runtime.write(writtenText(c.args) + u'\n');
        return Value();
    });
    // WriteStr(s, ...): what Write would print, into s.
    l.addRoutine(
        "WriteStr", 2, -1,
        [](Ctx& c) {
            // The trailing mask marks which arguments a routine writes back: 0x1 is argument 0.
            // Str uses 0x2 for argument 1, and Val uses 0x6 for arguments 1 and 2.
            c.arg(0) = Value(writtenText(c.args.mid(1)));
            return Value();
        },
        0x1);
    // Halt ends the whole run with an exit status; nothing in the script can catch it.
    l.addRoutine("Halt", 0, 1, [](Ctx& c) -> Value {
        // The status is clamped to 0..255, and no argument means 0, so Halt(300) exits with 255
        // and Halt(-1) with 0. It therefore stays non-negative, which Runtime::enter takes as a
        // normal end rather than a user stop.
        throw ScriptHalt{SourcePos(), int(c.count() > 0 ? qBound<qint64>(qint64(0), num(c, 0), qint64(255)) : 0)};
    });
    // The exception being handled, for an except part without "on E: Exception do".
    l.addRoutine("ExceptionMessage", 0, 0, [](Ctx& c) {
        // The innermost exception being handled is the last one in the list. Outside any except
        // part, the result is the empty string.
        const auto& handling = c.runtime.handledErrors();
        return handling.empty() ? Value(QString()) : Value(handling.back().message);
    });
    l.addRoutine("ExceptionClassName", 0, 0, [](Ctx& c) {
        const auto& handling = c.runtime.handledErrors();
        return handling.empty() ? Value(QString()) : Value(handling.back().className);
    });
    l.addRoutine(
        "Include", 2, 2,
        [](Ctx& c) {
            // The old set is read and a new set value is stored back into the variable. A variable
            // holding an array therefore ends up holding a set.
            auto bits = setBits(c.arg(0));
            bits.set(size_t(setElement(c, 1)));
            c.arg(0) = Value::set(bits);
            return Value();
        },
        0x1);
    l.addRoutine(
        "Exclude", 2, 2,
        [](Ctx& c) {
            auto bits = setBits(c.arg(0));
            bits.reset(size_t(setElement(c, 1)));
            c.arg(0) = Value::set(bits);
            return Value();
        },
        0x1);
    // Str(x, s): the text Write would print (with a field width, x:8:2, when given one).
    l.addRoutine(
        "Str", 2, 2,
        [](Ctx& c) {
            const Value& v = c.arg(0);
            // Only Booleans go through writtenText, to get TRUE/FALSE. Every other value uses
            // toString().
            c.arg(1) = Value(v.type() == ValueType::Boolean ? writtenText({v}) : v.toString());
            return Value();
        },
        0x2);
    // Val(s, v, code): v as the number s holds (an integer for an integer variable); code is
    // 0, or the place of the first character that does not fit.
    l.addRoutine(
        "Val", 3, 3,
        [](Ctx& c) {
            const QString s = str(c, 0);
            const bool wantsInteger = c.arg(1).isInteger();
            bool ok = false;
            Value result;
            const QString t = s.trimmed();
            // For an integer variable, a leading '$' reads hex: '$1F' gives 31. Surrounding spaces
            // are trimmed, so ' 12 ' succeeds with code 0.
            if (wantsInteger) {
                const qint64 n = t.startsWith(u'$') ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok);
                result = Value(n);
            } else {
                const double f = t.toDouble(&ok);
                result = Value(f);
            }
            // The check for empty text makes '' and '   ' fail even if the conversion reported
            // success.
            if (ok && !t.isEmpty()) {
                c.arg(1) = result;
                c.arg(2) = Value(qint64(0));
                return Value();
            }
            // The first place where the text stops being a number.
            qsizetype at = 0;
            // The scan skips leading spaces, then an optional sign, then digits. For a real
            // variable it also accepts one point before any exponent and one exponent with its own
            // sign.
            while (at < s.size() && s.at(at) == u' ')
                ++at;
            const qsizetype start = at;
            if (at < s.size() && (s.at(at) == u'-' || s.at(at) == u'+'))
                ++at;
            bool seenPoint = false, seenExp = false;
            while (at < s.size()) {
                const QChar ch = s.at(at);
                if (ch.isDigit() || (!wantsInteger && ch == u'.' && !seenPoint && !seenExp)) {
                    seenPoint = seenPoint || ch == u'.';
                } else if (!wantsInteger && (ch == u'e' || ch == u'E') && !seenExp && at > start) {
                    seenExp = true;
                    if (at + 1 < s.size() && (s.at(at + 1) == u'-' || s.at(at + 1) == u'+'))
                        ++at;
                } else {
                    break;
                }
                ++at;
            }
            // On failure the variable gets 0 of the kind it asked for.
            c.arg(1) = wantsInteger ? Value(qint64(0)) : Value(0.0);
            // The code is the 1-based place where the scan stopped, at least 1. For '12x' read as
            // an integer it is 3, and for '' it is 1. For '1e' as a real, both characters scan, so
            // the code is 3.
            c.arg(2) = Value(qint64(qMax<qsizetype>(1, at + 1)));
            return Value();
        },
        0x6);
    l.addRoutine("Length", 1, 1, [](Ctx& c) {
        // An array gives its item count and unassigned or null gives 0. Anything else gives the
        // length of its text, so Length(123) is 3.
        const Value& v = c.arg(0);
        if (const ArrayData* a = v.arrayData())
            return Value(qint64(a->items.size()));
        if (v.isUnassigned() || v.isNull())
            return Value(qint64(0));
        return Value(qint64(v.toString().size()));
    });
    l.addRoutine("Copy", 2, 3, [](Ctx& c) {
        const qint64 index = num(c, 1);
        const qint64 count = c.count() > 2 ? num(c, 2) : kMaxLength;
        // Arrays take a 0-based index, clamped with the count into range: Copy of [x,y,z] from 1
        // for 2 gives [y,z]. Texts are 1-based: Copy('hello', 2, 3) is 'ell'.
        if (const ArrayData* a = c.arg(0).arrayData()) {
            const qint64 from = qBound<qint64>(0, index, a->items.size());
            const qint64 n = qBound<qint64>(0, count, a->items.size() - from);
            return Value::array(a->items.mid(from, n));
        }
        const QString s = str(c, 0);
        // An index below 1 counts as 1. An index past the end, or a count of 0 or less, gives ''.
        const qint64 from = qMax<qint64>(1, index);
        if (from > s.size() || count <= 0)
            return Value(QString());
        return Value(s.mid(from - 1, qMin<qint64>(count, s.size())));
    });
    l.addRoutine("Pos", 2, 3, [](Ctx& c) {
        const qint64 offset = c.count() > 2 ? qMax<qint64>(1, num(c, 2)) : 1;
        // The offset is 1-based, and indexOf's -1 for no match becomes 0: Pos('lo', 'hello') is 4.
        return Value(qint64(str(c, 1).indexOf(str(c, 0), offset - 1) + 1));
    });
    l.addRoutine(
        "Delete", 3, 3,
        [](Ctx& c) {
            QString s = str(c, 0);
            const qint64 index = num(c, 1), count = num(c, 2);
            // With an index outside the text or a count of 0 or less, the text is written back
            // unchanged.
            if (index >= 1 && index <= s.size() && count > 0)
                s.remove(index - 1, qMin<qint64>(count, s.size()));
            c.arg(0) = Value(s);
            return Value();
        },
        0x1);
    l.addRoutine(
        "Insert", 3, 3,
        [](Ctx& c) {
            QString s = str(c, 1);
            // The index is clamped to 1..length+1, so Insert('x', 'ab', 10) gives 'abx'.
            const qint64 index = qBound<qint64>(1, num(c, 2), s.size() + 1);
            s.insert(index - 1, str(c, 0));
            c.arg(1) = Value(s);
            return Value();
        },
        0x2);
    l.addRoutine(
        "SetLength", 2, 1 + kMaxDimensions,
        [](Ctx& c) {
            // The routine takes at most 1 + kMaxDimensions arguments, so the lengths fit in this
            // array.
            qint64 n[kMaxDimensions];
            for (int i = 1; i < c.count(); ++i)
                n[i - 1] = num(c, i);
            resizeValue(c.runtime, c.arg(0), n, size_t(c.count() - 1), nullptr);
            return Value();
        },
        0x1);
    l.addRoutine("High", 1, 1, [](Ctx& c) {
        // An array's last index is low + count - 1, so an empty array gives low - 1. A text gives
        // its length, as texts index from 1.
        if (const ArrayData* a = c.arg(0).arrayData())
            return Value(a->low + a->items.size() - 1);
        return Value(qint64(str(c, 0).size()));
    });
    l.addRoutine("Low", 1, 1, [](Ctx& c) {
        if (const ArrayData* a = c.arg(0).arrayData())
            return Value(a->low);
        return Value(qint64(1));
    });
    l.addRoutine(
        "Inc", 1, 2,
        [](Ctx& c) {
            // The arithmetic goes through quint64 so overflow wraps around: Inc of the largest
            // qint64 gives the smallest.
            c.arg(0) = Value(qint64(quint64(num(c, 0)) + quint64(c.count() > 1 ? num(c, 1) : 1)));
            return Value();
        },
        0x1);
    l.addRoutine(
        "Dec", 1, 2,
        [](Ctx& c) {
            c.arg(0) = Value(qint64(quint64(num(c, 0)) - quint64(c.count() > 1 ? num(c, 1) : 1)));
            return Value();
        },
        0x1);
    l.addRoutine("Ord", 1, 1, [](Ctx& c) { return Value(c.arg(0).toOrdinal()); });
    l.addRoutine("Chr", 1, 1, [](Ctx& c) {
        const qint64 n = num(c, 0);
        if (n < 0 || n > 0xFFFF)
            Interpreter::raise(QStringLiteral("ERangeError"), QStringLiteral("Character code %1 out of range").arg(n));
        // The code becomes a single UTF-16 unit, hence the limit of 0xFFFF.
        return Value(QString(QChar(char16_t(n))));
    });
    // The next or previous value of an ordinal, of its own kind: Succ('a') is 'b'.
    auto step = [&l](const char* name, qint64 by) {
        l.addRoutine(QString::fromLatin1(name), 1, 1, [by](Ctx& c) {
            const Value& v = c.arg(0);
            // A string steps to the character whose code follows its ordinal. A Boolean result is
            // true for any nonzero sum.
            const qint64 n = v.toOrdinal() + by;
            if (v.isString())
                return Value(QString(QChar(char16_t(n))));
            if (v.type() == ValueType::Boolean)
                return Value(n != 0);
            return Value(n);
        });
    };
    step("Succ", 1);
    step("Pred", -1);
    l.addRoutine("Odd", 1, 1, [](Ctx& c) { return Value((num(c, 0) & 1) != 0); });
    l.addRoutine("Abs", 1, 1, [](Ctx& c) {
        // An integer stays an integer, and anything else becomes a float.
        return c.arg(0).isInteger() ? Value(qAbs(c.arg(0).rawInt())) : Value(std::fabs(flt(c, 0)));
    });
    l.addRoutine("Sqr", 1, 1, [](Ctx& c) {
        return c.arg(0).isInteger() ? Value(c.arg(0).rawInt() * c.arg(0).rawInt()) : Value(flt(c, 0) * flt(c, 0));
    });
    l.addRoutine("Sqrt", 1, 1, [](Ctx& c) {
        if (flt(c, 0) < 0)
            Interpreter::raise(QStringLiteral("EInvalidOp"), QStringLiteral("Invalid floating point operation"));
        return Value(std::sqrt(flt(c, 0)));
    });
    auto toInt = [](double f) {
        // The 9.2e18 bound lies just under the qint64 maximum, so the cast below stays in range.
        // NaN and infinity raise.
        if (!std::isfinite(f) || std::fabs(f) > 9.2e18)
            Interpreter::raise(QStringLiteral("EInvalidOp"), QStringLiteral("Invalid floating point operation"));
        return Value(qint64(f));
    };
    l.addRoutine("Trunc", 1, 1, [toInt](Ctx& c) { return toInt(std::trunc(flt(c, 0))); });
    // Round halves to the even neighbour, as the classic Round does.
    l.addRoutine("Round", 1, 1, [toInt](Ctx& c) { return toInt(std::nearbyint(flt(c, 0))); });
    // Unlike Trunc, the result stays a float.
    l.addRoutine("Int", 1, 1, [](Ctx& c) { return Value(std::trunc(flt(c, 0))); });
    l.addRoutine("Frac", 1, 1, [](Ctx& c) {
        const double f = flt(c, 0);
        return Value(f - std::trunc(f));
    });
    l.addRoutine("Sin", 1, 1, [](Ctx& c) { return Value(std::sin(flt(c, 0))); });
    l.addRoutine("Cos", 1, 1, [](Ctx& c) { return Value(std::cos(flt(c, 0))); });
    l.addRoutine("ArcTan", 1, 1, [](Ctx& c) { return Value(std::atan(flt(c, 0))); });
    l.addRoutine("Exp", 1, 1, [](Ctx& c) { return Value(std::exp(flt(c, 0))); });
    l.addRoutine("Ln", 1, 1, [](Ctx& c) {
        if (flt(c, 0) <= 0)
            Interpreter::raise(QStringLiteral("EInvalidOp"), QStringLiteral("Invalid floating point operation"));
        return Value(std::log(flt(c, 0)));
    });
    l.addRoutine("Pi", 0, 0, [](Ctx&) { return Value(M_PI); });
    l.addRoutine("Random", 0, 1, [](Ctx& c) {
        if (c.count() == 0)
            return Value(QRandomGenerator::global()->generateDouble());
        const qint64 n = num(c, 0);
        // With a bound, the result is an integer from 0 to n-1. A bound of 0 or less gives 0.
        return Value(n <= 0 ? qint64(0) : qint64(QRandomGenerator::global()->bounded(quint64(n))));
    });
    // It keeps no state and changes nothing; Random always draws from Qt's global generator.
    l.addRoutine("Randomize", 0, 0, [](Ctx&) { return Value(); });
    l.addRoutine("UpCase", 1, 1, [](Ctx& c) { return Value(str(c, 0).toUpper()); });
    l.addRoutine("Assigned", 1, 1, [](Ctx& c) {
        const Value& v = c.arg(0);
        // An object counts when it is not nil and has class information. An array counts when it
        // has items. Any other value counts unless it is unassigned or null.
        if (v.isObject())
            return Value(!v.isNil() && v.classInfo() != nullptr);
        if (const ArrayData* a = v.arrayData())
            return Value(!a->items.isEmpty()); // an empty dynamic array is nil
        return Value(!v.isUnassigned() && !v.isNull());
    });
    l.addRoutine("Concat", 1, -1, [](Ctx& c) {
        QString s;
        for (const Value& v : c.args)
            s += v.toString();
        return Value(s);
    });
    l.addRoutine("StringOfChar", 2, 2, [](Ctx& c) {
        const QString ch = str(c, 0);
        // The count is checked and reserved before the text is built. An empty character argument
        // repeats a space.
        const qint64 n = checkedLength(num(c, 1));
        c.runtime.reserveMemory(n * qint64(sizeof(QChar)));
        return Value(QString(int(n), ch.isEmpty() ? QChar(u' ') : ch.at(0)));
    });
    // This is the 32-bit maximum, even though the integers here are 64-bit.
    l.addConstant("MaxInt", Value(qint64(2147483647)));
}

} // namespace Script
