// The libraries that need only the language and Qt Core: System, SysUtils (its locale-free
// part), DateUtils, Variants, Math and StrUtils.

#include "platform/script/lang/datetime.h"
#include "platform/script/lang/interpreter.h"
#include "platform/script/lang/library.h"
#include "platform/script/lang/nodes.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cmath>
#include <limits>

namespace Script {

namespace {
using Ctx = CallContext;

// Longest string or array SetLength and StringOfChar make: far beyond any report, far below
// what would exhaust memory.
constexpr qint64 kMaxLength = 64 * 1024 * 1024;
// Most dimensions SetLength takes at once; arrays of more are not met in reports.
constexpr int kMaxDimensions = 8;
constexpr double kMSecsPerDay = 86400000.0;
constexpr double kUnixEpoch = 25569.0;     // 1970-01-01 as a date-time
constexpr double kJulianEpoch = 2415018.5; // the Julian day of 1899-12-30, a date-time's zero

QString str(Ctx& c, int i)
{
    return c.arg(i).toString();
}
qint64 num(Ctx& c, int i)
{
    return c.arg(i).toInteger();
}
double flt(Ctx& c, int i)
{
    return c.arg(i).toFloat();
}

[[noreturn]] void convertError(const QString& message)
{
    Interpreter::raise(QStringLiteral("EConvertError"), message);
}

qint64 checkedLength(qint64 n)
{
    if (n < 0)
        return 0;
    if (n > kMaxLength)
        Interpreter::raise(QStringLiteral("ERangeError"), QStringLiteral("Length %1 too large").arg(n));
    return n;
}

Value dt(double days)
{
    return Value::dateTime(days);
}
Value dt(const QDateTime& d)
{
    return Value::dateTime(toScriptDateTime(d));
}

// Digits of a fixed-point text grouped by thousands ("1234567.5" -> "1,234,567.5").
QString groupThousands(const QString& fixed, QChar separator)
{
    const int point = fixed.indexOf(u'.');
    const int end = point < 0 ? int(fixed.size()) : point;
    const int start = fixed.startsWith(u'-') ? 1 : 0;
    QString out = fixed;
    for (int i = end - 3; i > start; i -= 3)
        out.insert(i, separator);
    return out;
}
}

// ---- Format, the classic way: %[index:][-][width][.precision]type
QString formatText(const QString& format, const QList<Value>& args, QChar decimalSeparator, QChar thousandSeparator)
{
    QString out;
    int next = 0;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != u'%') {
            out += c;
            continue;
        }
        if (++i >= format.size())
            convertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
        if (format.at(i) == u'%') {
            out += u'%';
            continue;
        }
        auto readNumber = [&](int& value) {
            if (i < format.size() && format.at(i) == u'*') {
                value = next < args.size() ? int(args[next++].toInteger()) : 0;
                ++i;
                return true;
            }
            const int start = i;
            while (i < format.size() && format.at(i).isDigit())
                ++i;
            if (i == start)
                return false;
            value = format.mid(start, i - start).toInt();
            return true;
        };
        int first = -1;
        bool left = false;
        int width = -1, precision = -1;
        const int save = i;
        if (readNumber(first) && i < format.size() && format.at(i) == u':') {
            next = first;
            ++i;
        } else {
            i = save;
        }
        if (i < format.size() && format.at(i) == u'-') {
            left = true;
            ++i;
        }
        readNumber(width);
        if (i < format.size() && format.at(i) == u'.') {
            ++i;
            readNumber(precision);
        }
        if (i >= format.size() || next >= args.size())
            convertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
        const Value& v = args[next++];
        QString text;
        switch (format.at(i).toLower().unicode()) {
        case 'd':
        case 'u': {
            if (!v.isInteger())
                convertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
            text = QString::number(qAbs(v.rawInt()));
            if (precision > text.size())
                text = QString(precision - text.size(), u'0') + text;
            if (v.rawInt() < 0)
                text.prepend(u'-');
            break;
        }
        case 's':
            text = v.toString();
            if (precision >= 0)
                text = text.left(precision);
            break;
        case 'f':
        case 'm':
            text = QString::number(v.toFloat(), 'f', precision < 0 ? 2 : precision).replace(u'.', decimalSeparator);
            break;
        case 'n':
            text = groupThousands(QString::number(v.toFloat(), 'f', precision < 0 ? 2 : precision), u'\x1')
                       .replace(u'.', decimalSeparator)
                       .replace(u'\x1', thousandSeparator);
            break;
        case 'e':
            text =
                QString::number(v.toFloat(), 'E', precision < 0 ? 14 : precision - 1).replace(u'.', decimalSeparator);
            break;
        case 'g':
            text = QString::number(v.toFloat(), 'g', precision < 0 ? 15 : precision).replace(u'.', decimalSeparator);
            break;
        case 'x':
            text = QString::number(quint64(v.toInteger()), 16).toUpper();
            if (precision > text.size())
                text = QString(precision - text.size(), u'0') + text;
            break;
        default:
            convertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
        }
        if (width > text.size())
            text = left ? text.leftJustified(width) : text.rightJustified(width);
        out += text;
    }
    return out;
}

namespace {
QList<Value> arrayItems(const Value& v)
{
    if (const ArrayData* a = v.arrayData())
        return a->items;
    return {v};
}

QString replaceText(const QString& s, const QString& from, const QString& to, bool all, bool ignoreCase)
{
    if (from.isEmpty())
        return s;
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (all)
        return QString(s).replace(from, to, cs);
    const int at = s.indexOf(from, 0, cs);
    return at < 0 ? s : s.left(at) + to + s.mid(at + from.size());
}

bool setHas(const Value& v, int bit)
{
    if (const SetData* s = v.setData())
        return s->bits.test(size_t(bit));
    if (const ArrayData* a = v.arrayData()) {
        for (const Value& item : a->items) {
            if (item.isInteger() && item.rawInt() == bit)
                return true;
        }
    }
    return false;
}

// What Write prints for a value: booleans in capitals, as Pascal's Write spells them.
QString writtenText(const QList<Value>& args)
{
    QString text;
    for (const Value& v : args)
        text += v.type() == ValueType::Boolean ? (v.rawBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))
                                               : v.toString();
    return text;
}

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

qint64 setElement(Ctx& c, int i)
{
    const qint64 n = c.arg(i).toOrdinal();
    if (n < 0 || n > 255)
        Interpreter::raise(QStringLiteral("ERangeError"), QStringLiteral("Set element %1 out of range 0..255").arg(n));
    return n;
}

}

void resizeValue(Runtime& rt, Value& v, const qint64* lengths, size_t count, const VarInit* element)
{
    const qint64 n = checkedLength(lengths[0]);
    ArrayData* a = v.arrayData();
    if (!a && (v.isString() || !v.isUnassigned())) {
        if (count > 1)
            Interpreter::raise(QStringLiteral("ERangeError"), QStringLiteral("A text has one dimension"));
        QString s = v.toString();
        rt.reserveMemory((n - s.size()) * qint64(sizeof(QChar)));
        v = Value(s.leftJustified(int(n), u' ', true));
        return;
    }
    if (!a) {
        // An untyped variable becomes a dynamic array, as `array of` declarations do.
        v = Value::array(QList<Value>());
        a = v.arrayData();
    }
    const qint64 old = a->items.size();
    rt.reserveMemory((n - old) * qint64(sizeof(Value)));
    a->items.resize(n);
    static const VarInit variant;
    const VarInit& each = element ? *element : variant;
    for (qint64 i = old; i < n; ++i)
        a->items[i] = initialValue(each);
    if (count > 1) {
        for (Value& item : a->items)
            resizeValue(rt, item, lengths + 1, count - 1, each.element.get());
    }
}

namespace {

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
            c.arg(0) = Value(writtenText(c.args.mid(1)));
            return Value();
        },
        0x1);
    // Halt ends the whole run with an exit status; nothing in the script can catch it.
    l.addRoutine("Halt", 0, 1, [](Ctx& c) -> Value {
        throw ScriptHalt{SourcePos(), int(c.count() > 0 ? qBound<qint64>(qint64(0), num(c, 0), qint64(255)) : 0)};
    });
    // The exception being handled, for an except part without "on E: Exception do".
    l.addRoutine("ExceptionMessage", 0, 0, [](Ctx& c) {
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
            if (wantsInteger) {
                const qint64 n = t.startsWith(u'$') ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok);
                result = Value(n);
            } else {
                const double f = t.toDouble(&ok);
                result = Value(f);
            }
            if (ok && !t.isEmpty()) {
                c.arg(1) = result;
                c.arg(2) = Value(qint64(0));
                return Value();
            }
            // The first place where the text stops being a number.
            qsizetype at = 0;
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
            c.arg(1) = wantsInteger ? Value(qint64(0)) : Value(0.0);
            c.arg(2) = Value(qint64(qMax<qsizetype>(1, at + 1)));
            return Value();
        },
        0x6);
    l.addRoutine("Length", 1, 1, [](Ctx& c) {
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
        if (const ArrayData* a = c.arg(0).arrayData()) {
            const qint64 from = qBound<qint64>(0, index, a->items.size());
            const qint64 n = qBound<qint64>(0, count, a->items.size() - from);
            return Value::array(a->items.mid(from, n));
        }
        const QString s = str(c, 0);
        const qint64 from = qMax<qint64>(1, index);
        if (from > s.size() || count <= 0)
            return Value(QString());
        return Value(s.mid(from - 1, qMin<qint64>(count, s.size())));
    });
    l.addRoutine("Pos", 2, 3, [](Ctx& c) {
        const qint64 offset = c.count() > 2 ? qMax<qint64>(1, num(c, 2)) : 1;
        return Value(qint64(str(c, 1).indexOf(str(c, 0), offset - 1) + 1));
    });
    l.addRoutine(
        "Delete", 3, 3,
        [](Ctx& c) {
            QString s = str(c, 0);
            const qint64 index = num(c, 1), count = num(c, 2);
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
            const qint64 index = qBound<qint64>(1, num(c, 2), s.size() + 1);
            s.insert(index - 1, str(c, 0));
            c.arg(1) = Value(s);
            return Value();
        },
        0x2);
    l.addRoutine(
        "SetLength", 2, 1 + kMaxDimensions,
        [](Ctx& c) {
            qint64 n[kMaxDimensions];
            for (int i = 1; i < c.count(); ++i)
                n[i - 1] = num(c, i);
            resizeValue(c.runtime, c.arg(0), n, size_t(c.count() - 1), nullptr);
            return Value();
        },
        0x1);
    l.addRoutine("High", 1, 1, [](Ctx& c) {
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
        return Value(QString(QChar(char16_t(n))));
    });
    // The next or previous value of an ordinal, of its own kind: Succ('a') is 'b'.
    auto step = [&l](const char* name, qint64 by) {
        l.addRoutine(QString::fromLatin1(name), 1, 1, [by](Ctx& c) {
            const Value& v = c.arg(0);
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
        if (!std::isfinite(f) || std::fabs(f) > 9.2e18)
            Interpreter::raise(QStringLiteral("EInvalidOp"), QStringLiteral("Invalid floating point operation"));
        return Value(qint64(f));
    };
    l.addRoutine("Trunc", 1, 1, [toInt](Ctx& c) { return toInt(std::trunc(flt(c, 0))); });
    // Round halves to the even neighbour, as the classic Round does.
    l.addRoutine("Round", 1, 1, [toInt](Ctx& c) { return toInt(std::nearbyint(flt(c, 0))); });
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
        return Value(n <= 0 ? qint64(0) : qint64(QRandomGenerator::global()->bounded(quint64(n))));
    });
    l.addRoutine("Randomize", 0, 0, [](Ctx&) { return Value(); });
    l.addRoutine("UpCase", 1, 1, [](Ctx& c) { return Value(str(c, 0).toUpper()); });
    l.addRoutine("Assigned", 1, 1, [](Ctx& c) {
        const Value& v = c.arg(0);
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
        const qint64 n = checkedLength(num(c, 1));
        c.runtime.reserveMemory(n * qint64(sizeof(QChar)));
        return Value(QString(int(n), ch.isEmpty() ? QChar(u' ') : ch.at(0)));
    });
    l.addConstant("MaxInt", Value(qint64(2147483647)));
}

void declareSysUtils(Library& l)
{
    l.addRoutine("IntToStr", 1, 1, [](Ctx& c) { return Value(QString::number(num(c, 0))); });
    l.addRoutine("IntToHex", 2, 2, [](Ctx& c) {
        return Value(QString::number(quint64(num(c, 0)), 16)
                         .toUpper()
                         .rightJustified(int(qBound<qint64>(qint64(0), num(c, 1), qint64(16))), u'0'));
    });
    auto strToInt = [](const QString& text, bool* ok) {
        const QString t = text.trimmed();
        if (t.startsWith(u'$'))
            return t.mid(1).toLongLong(ok, 16);
        if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            return t.mid(2).toLongLong(ok, 16);
        return t.toLongLong(ok);
    };
    l.addRoutine("StrToInt", 1, 1, [strToInt](Ctx& c) {
        bool ok = false;
        const qint64 n = strToInt(str(c, 0), &ok);
        if (!ok)
            convertError(QStringLiteral("'%1' is not a valid integer value").arg(str(c, 0)));
        return Value(n);
    });
    l.addRoutine("StrToInt64", 1, 1, [strToInt](Ctx& c) {
        bool ok = false;
        const qint64 n = strToInt(str(c, 0), &ok);
        if (!ok)
            convertError(QStringLiteral("'%1' is not a valid integer value").arg(str(c, 0)));
        return Value(n);
    });
    l.addRoutine("StrToIntDef", 2, 2, [strToInt](Ctx& c) {
        bool ok = false;
        const qint64 n = strToInt(str(c, 0), &ok);
        return ok ? Value(n) : Value(num(c, 1));
    });
    l.addRoutine(
        "TryStrToInt", 2, 2,
        [strToInt](Ctx& c) {
            bool ok = false;
            const qint64 n = strToInt(str(c, 0), &ok);
            if (ok)
                c.arg(1) = Value(n);
            return Value(ok);
        },
        0x2);
    l.addRoutine("FloatToStr", 1, 1, [](Ctx& c) { return Value(Value(flt(c, 0)).toString()); });
    declareNumberParsing(l, [](const QString& text) -> std::optional<double> {
        bool ok = false;
        const double f = text.trimmed().toDouble(&ok);
        return ok ? std::optional<double>(f) : std::nullopt;
    });
    l.addRoutine("UpperCase", 1, 1, [](Ctx& c) { return Value(str(c, 0).toUpper()); });
    l.addRoutine("LowerCase", 1, 1, [](Ctx& c) { return Value(str(c, 0).toLower()); });
    l.addRoutine("AnsiUpperCase", 1, 1, [](Ctx& c) { return Value(str(c, 0).toUpper()); });
    l.addRoutine("AnsiLowerCase", 1, 1, [](Ctx& c) { return Value(str(c, 0).toLower()); });
    l.addRoutine("Trim", 1, 1, [](Ctx& c) { return Value(str(c, 0).trimmed()); });
    l.addRoutine("TrimLeft", 1, 1, [](Ctx& c) {
        const QString s = str(c, 0);
        int i = 0;
        while (i < s.size() && s.at(i).unicode() <= ' ')
            ++i;
        return Value(s.mid(i));
    });
    l.addRoutine("TrimRight", 1, 1, [](Ctx& c) {
        QString s = str(c, 0);
        while (!s.isEmpty() && s.back().unicode() <= ' ')
            s.chop(1);
        return Value(s);
    });
    l.addRoutine("QuotedStr", 1, 1,
                 [](Ctx& c) { return Value(u'\'' + QString(str(c, 0)).replace(u'\'', QLatin1String("''")) + u'\''); });
    l.addRoutine("CompareText", 2, 2,
                 [](Ctx& c) { return Value(qint64(QString::compare(str(c, 0), str(c, 1), Qt::CaseInsensitive))); });
    l.addRoutine("CompareStr", 2, 2, [](Ctx& c) { return Value(qint64(QString::compare(str(c, 0), str(c, 1)))); });
    l.addRoutine("AnsiCompareText", 2, 2, [](Ctx& c) {
        return Value(qint64(QString::localeAwareCompare(str(c, 0).toLower(), str(c, 1).toLower())));
    });
    l.addRoutine("AnsiCompareStr", 2, 2,
                 [](Ctx& c) { return Value(qint64(QString::localeAwareCompare(str(c, 0), str(c, 1)))); });
    l.addRoutine("SameText", 2, 2,
                 [](Ctx& c) { return Value(QString::compare(str(c, 0), str(c, 1), Qt::CaseInsensitive) == 0); });
    l.addRoutine("AnsiSameText", 2, 2,
                 [](Ctx& c) { return Value(QString::compare(str(c, 0), str(c, 1), Qt::CaseInsensitive) == 0); });
    l.addRoutine("AnsiPos", 2, 2, [](Ctx& c) { return Value(qint64(str(c, 1).indexOf(str(c, 0)) + 1)); });
    l.addRoutine("StringReplace", 4, 4, [](Ctx& c) {
        return Value(replaceText(str(c, 0), str(c, 1), str(c, 2), setHas(c.arg(3), 0), setHas(c.arg(3), 1)));
    });
    l.addConstant("rfReplaceAll", Value(qint64(0)));
    l.addConstant("rfIgnoreCase", Value(qint64(1)));
    l.addRoutine("Format", 2, 2, [](Ctx& c) { return Value(formatText(str(c, 0), formatArguments(c.arg(1)))); });
    l.addRoutine("BoolToStr", 1, 2, [](Ctx& c) {
        const bool b = c.arg(0).toBoolean();
        if (c.count() > 1 && c.arg(1).toBoolean())
            return Value(b ? QStringLiteral("True") : QStringLiteral("False"));
        return Value(b ? QStringLiteral("-1") : QStringLiteral("0"));
    });
    l.addRoutine("StrToBool", 1, 1, [](Ctx& c) {
        const QString s = str(c, 0).trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return Value(true);
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return Value(false);
        bool ok = false;
        const qint64 n = s.toLongLong(&ok);
        if (!ok)
            convertError(QStringLiteral("'%1' is not a valid boolean value").arg(s));
        return Value(n != 0);
    });
    l.addRoutine("Now", 0, 0, [](Ctx&) { return dt(QDateTime::currentDateTime()); });
    l.addRoutine("Date", 0, 0, [](Ctx&) { return dt(toScriptDate(QDate::currentDate())); });
    l.addRoutine("Time", 0, 0, [](Ctx&) { return dt(QTime::currentTime().msecsSinceStartOfDay() / 86400000.0); });
    l.addRoutine("EncodeDate", 3, 3, [](Ctx& c) {
        const QDate d(int(num(c, 0)), int(num(c, 1)), int(num(c, 2)));
        if (!d.isValid())
            convertError(QStringLiteral("Invalid argument to date encode"));
        return dt(toScriptDate(d));
    });
    l.addRoutine("EncodeTime", 4, 4, [](Ctx& c) {
        const QTime t(int(num(c, 0)), int(num(c, 1)), int(num(c, 2)), int(num(c, 3)));
        if (!t.isValid())
            convertError(QStringLiteral("Invalid argument to time encode"));
        return dt(t.msecsSinceStartOfDay() / 86400000.0);
    });
    l.addRoutine(
        "DecodeDate", 4, 4,
        [](Ctx& c) {
            const QDate d = dateOf(flt(c, 0));
            c.arg(1) = Value(qint64(d.year()));
            c.arg(2) = Value(qint64(d.month()));
            c.arg(3) = Value(qint64(d.day()));
            return Value();
        },
        0xE);
    l.addRoutine(
        "DecodeTime", 5, 5,
        [](Ctx& c) {
            const QTime t = timeOf(flt(c, 0));
            c.arg(1) = Value(qint64(t.hour()));
            c.arg(2) = Value(qint64(t.minute()));
            c.arg(3) = Value(qint64(t.second()));
            c.arg(4) = Value(qint64(t.msec()));
            return Value();
        },
        0x1E);
    // 1 = Sunday ... 7 = Saturday.
    l.addRoutine("DayOfWeek", 1, 1, [](Ctx& c) { return Value(qint64(dateOf(flt(c, 0)).dayOfWeek() % 7 + 1)); });
    l.addRoutine("IsLeapYear", 1, 1, [](Ctx& c) { return Value(QDate::isLeapYear(int(num(c, 0)))); });
    l.addRoutine("IncMonth", 1, 2, [](Ctx& c) {
        const double v = flt(c, 0);
        const QDate d = dateOf(v).addMonths(int(c.count() > 1 ? num(c, 1) : 1));
        return dt(toScriptDate(d) + (v - std::floor(v)));
    });
    l.addRoutine("DateToStr", 1, 1,
                 [](Ctx& c) { return Value(dateOf(flt(c, 0)).toString(QStringLiteral("dd/MM/yyyy"))); });
    l.addRoutine("TimeToStr", 1, 1,
                 [](Ctx& c) { return Value(timeOf(flt(c, 0)).toString(QStringLiteral("hh:mm:ss"))); });
    l.addRoutine("DateTimeToStr", 1, 1, [](Ctx& c) { return Value(Value::dateTime(flt(c, 0)).toString()); });
    l.addRoutine("FileExists", 1, 1, [](Ctx& c) { return Value(QFileInfo(str(c, 0)).isFile()); });
    l.addRoutine("DirectoryExists", 1, 1, [](Ctx& c) { return Value(QFileInfo(str(c, 0)).isDir()); });
    l.addRoutine("ExtractFileName", 1, 1, [](Ctx& c) {
        const QString s = str(c, 0);
        return Value(s.mid(s.lastIndexOf(u'/') + 1));
    });
    l.addRoutine("ExtractFilePath", 1, 1, [](Ctx& c) {
        const QString s = str(c, 0);
        return Value(s.left(s.lastIndexOf(u'/') + 1));
    });
    l.addRoutine("ExtractFileDir", 1, 1, [](Ctx& c) {
        const QString s = str(c, 0);
        const int at = s.lastIndexOf(u'/');
        return Value(at <= 0 ? s.left(at + 1) : s.left(at));
    });
    l.addRoutine("ExtractFileExt", 1, 1, [](Ctx& c) {
        const QString s = str(c, 0);
        const int dot = s.lastIndexOf(u'.');
        return Value(dot > s.lastIndexOf(u'/') ? s.mid(dot) : QString());
    });
    l.addRoutine("ChangeFileExt", 2, 2, [](Ctx& c) {
        const QString s = str(c, 0);
        const int dot = s.lastIndexOf(u'.');
        return Value((dot > s.lastIndexOf(u'/') ? s.left(dot) : s) + str(c, 1));
    });
    l.addRoutine("IncludeTrailingPathDelimiter", 1, 1, [](Ctx& c) {
        const QString s = str(c, 0);
        return Value(s.endsWith(u'/') ? s : s + u'/');
    });
    l.addRoutine("ExcludeTrailingPathDelimiter", 1, 1, [](Ctx& c) {
        QString s = str(c, 0);
        if (s.size() > 1 && s.endsWith(u'/'))
            s.chop(1);
        return Value(s);
    });
    l.addRoutine("GetCurrentDir", 0, 0, [](Ctx&) { return Value(QDir::currentPath()); });
    l.addRoutine("LastDelimiter", 2, 2, [](Ctx& c) {
        const QString delims = str(c, 0), s = str(c, 1);
        for (int i = s.size() - 1; i >= 0; --i) {
            if (delims.contains(s.at(i)))
                return Value(qint64(i + 1));
        }
        return Value(qint64(0));
    });
    l.addRoutine("Abort", 0, 0, [](Ctx&) -> Value {
        Interpreter::raise(QStringLiteral("EAbort"), QStringLiteral("Operation aborted"));
    });
    // A script may pause briefly; a long sleep would freeze the program, so it is cut to 10 s.
    l.addRoutine("Sleep", 1, 1, [](Ctx& c) {
        c.runtime.sleep(qBound<qint64>(qint64(0), num(c, 0), qint64(10000)));
        return Value();
    });
    l.addConstant("PathDelim", Value(QStringLiteral("/")));
    l.addConstant("sLineBreak", Value(QStringLiteral("\n")));
    l.addConstant("ffGeneral", Value(qint64(0)));
    l.addConstant("ffExponent", Value(qint64(1)));
    l.addConstant("ffFixed", Value(qint64(2)));
    l.addConstant("ffNumber", Value(qint64(3)));
    l.addConstant("ffCurrency", Value(qint64(4)));
    l.addRoutine("FloatToStrF", 4, 4,
                 [](Ctx& c) { return Value(floatToStrF(flt(c, 0), int(num(c, 1)), int(num(c, 2)), int(num(c, 3)))); });
    // WrapText(Line, MaxCol) or WrapText(Line, BreakStr, BreakChars, MaxCol): lines of at most
    // MaxCol characters, broken after one of the break characters where there is one.
    l.addRoutine("WrapText", 1, 4, [](Ctx& c) {
        const QString line = str(c, 0);
        QString breakStr = QStringLiteral("\n");
        QString breakChars = QStringLiteral(" -\t");
        qint64 maxCol = 45;
        if (c.count() == 2) {
            maxCol = num(c, 1);
        } else if (c.count() >= 3) {
            breakStr = str(c, 1);
            breakChars.clear();
            if (const ArrayData* a = c.arg(2).arrayData()) {
                for (const Value& v : a->items)
                    breakChars += v.toString();
            } else if (const SetData* set = c.arg(2).setData()) {
                for (size_t i = 0; i < 256; ++i) {
                    if (set->bits.test(i))
                        breakChars += QChar(char16_t(i));
                }
            } else {
                breakChars = str(c, 2);
            }
            if (c.count() > 3)
                maxCol = num(c, 3);
        }
        maxCol = qMax<qint64>(1, maxCol);
        QString out;
        qsizetype start = 0;
        while (line.size() - start > maxCol) {
            qsizetype cut = -1;
            // A blank just past the column still ends a line that fits (it is dropped).
            for (qsizetype i = start + maxCol; i > start; --i) {
                if (breakChars.contains(line.at(i)) && (i - start < maxCol || line.at(i) == u' ')) {
                    cut = i + 1;
                    break;
                }
            }
            if (cut < 0) { // no place to break within the column: break at the next one
                for (qsizetype i = start + maxCol; i < line.size(); ++i) {
                    if (breakChars.contains(line.at(i))) {
                        cut = i + 1;
                        break;
                    }
                }
                if (cut < 0)
                    break;
            }
            QString piece = line.mid(start, cut - start);
            while (piece.endsWith(u' '))
                piece.chop(1);
            out += piece + breakStr;
            start = cut;
            while (start < line.size() && line.at(start) == u' ')
                ++start;
        }
        return Value(out + line.mid(start));
    });
}

void declareDateUtils(Library& l)
{
    l.addRoutine("YearOf", 1, 1, [](Ctx& c) { return Value(qint64(dateOf(flt(c, 0)).year())); });
    l.addRoutine("MonthOf", 1, 1, [](Ctx& c) { return Value(qint64(dateOf(flt(c, 0)).month())); });
    l.addRoutine("DayOf", 1, 1, [](Ctx& c) { return Value(qint64(dateOf(flt(c, 0)).day())); });
    l.addRoutine("HourOf", 1, 1, [](Ctx& c) { return Value(qint64(timeOf(flt(c, 0)).hour())); });
    l.addRoutine("MinuteOf", 1, 1, [](Ctx& c) { return Value(qint64(timeOf(flt(c, 0)).minute())); });
    l.addRoutine("SecondOf", 1, 1, [](Ctx& c) { return Value(qint64(timeOf(flt(c, 0)).second())); });
    l.addRoutine("MilliSecondOf", 1, 1, [](Ctx& c) { return Value(qint64(timeOf(flt(c, 0)).msec())); });
    auto add = [&l](const char* name, double unit) {
        l.addRoutine(QString::fromLatin1(name), 1, 2,
                     [unit](Ctx& c) { return dt(flt(c, 0) + unit * (c.count() > 1 ? flt(c, 1) : 1)); });
    };
    add("IncDay", 1);
    add("IncWeek", 7);
    add("IncHour", 1.0 / 24);
    add("IncMinute", 1.0 / 1440);
    add("IncSecond", 1.0 / 86400);
    l.addRoutine("IncMilliSecond", 1, 2,
                 [](Ctx& c) { return dt(flt(c, 0) + double(c.count() > 1 ? num(c, 1) : 1) / kMSecsPerDay); });
    // Unix time counts whole seconds from 1970-01-01; the milliseconds of a moment are dropped.
    l.addRoutine("DateTimeToUnix", 1, 1, [](Ctx& c) {
        const double v = flt(c, 0);
        const double wholeMs = std::round(v * kMSecsPerDay);
        const double ms = std::fmod(std::fabs(wholeMs), 1000.0);
        return Value(qint64(std::llround((wholeMs - std::copysign(ms, wholeMs)) / 1000.0 - kUnixEpoch * 86400)));
    });
    l.addRoutine("UnixToDateTime", 1, 1, [](Ctx& c) { return dt(kUnixEpoch + double(num(c, 0)) / 86400); });
    l.addRoutine("JulianDateToDateTime", 1, 1, [](Ctx& c) { return dt(flt(c, 0) - kJulianEpoch); });
    l.addRoutine("DateTimeToJulianDate", 1, 1, [](Ctx& c) { return Value(flt(c, 0) + kJulianEpoch); });
    l.addRoutine("IncYear", 1, 2, [](Ctx& c) {
        const double v = flt(c, 0);
        return dt(toScriptDate(dateOf(v).addYears(int(c.count() > 1 ? num(c, 1) : 1))) + (v - std::floor(v)));
    });
    l.addRoutine("DaysBetween", 2, 2,
                 [](Ctx& c) { return Value(qint64(std::trunc(std::fabs(flt(c, 0) - flt(c, 1)) + 1e-9))); });
    l.addRoutine("HoursBetween", 2, 2,
                 [](Ctx& c) { return Value(qint64(std::trunc(std::fabs(flt(c, 0) - flt(c, 1)) * 24 + 1e-9))); });
    l.addRoutine("MinutesBetween", 2, 2,
                 [](Ctx& c) { return Value(qint64(std::trunc(std::fabs(flt(c, 0) - flt(c, 1)) * 1440 + 1e-9))); });
    l.addRoutine("DaysInMonth", 1, 1, [](Ctx& c) { return Value(qint64(dateOf(flt(c, 0)).daysInMonth())); });
    l.addRoutine("DaysInAMonth", 2, 2,
                 [](Ctx& c) { return Value(qint64(QDate(int(num(c, 0)), int(num(c, 1)), 1).daysInMonth())); });
    l.addRoutine("StartOfTheMonth", 1, 1, [](Ctx& c) {
        const QDate d = dateOf(flt(c, 0));
        return dt(toScriptDate(QDate(d.year(), d.month(), 1)));
    });
    l.addRoutine("EndOfTheMonth", 1, 1, [](Ctx& c) {
        const QDate d = dateOf(flt(c, 0));
        return dt(toScriptDate(QDate(d.year(), d.month(), d.daysInMonth())) + 86399999.0 / 86400000.0);
    });
    l.addRoutine("StartOfTheYear", 1, 1,
                 [](Ctx& c) { return dt(toScriptDate(QDate(dateOf(flt(c, 0)).year(), 1, 1))); });
    l.addRoutine("EndOfTheYear", 1, 1, [](Ctx& c) {
        return dt(toScriptDate(QDate(dateOf(flt(c, 0)).year(), 12, 31)) + 86399999.0 / 86400000.0);
    });
    // 1 = Monday ... 7 = Sunday.
    l.addRoutine("DayOfTheWeek", 1, 1, [](Ctx& c) { return Value(qint64(dateOf(flt(c, 0)).dayOfWeek())); });
    l.addRoutine("Today", 0, 0, [](Ctx&) { return dt(toScriptDate(QDate::currentDate())); });
    l.addRoutine("Yesterday", 0, 0, [](Ctx&) { return dt(toScriptDate(QDate::currentDate()) - 1); });
    l.addRoutine("Tomorrow", 0, 0, [](Ctx&) { return dt(toScriptDate(QDate::currentDate()) + 1); });
    l.addRoutine("DateOf", 1, 1, [](Ctx& c) { return dt(std::floor(flt(c, 0))); });
    l.addRoutine("TimeOf", 1, 1, [](Ctx& c) {
        const double v = flt(c, 0);
        return dt(v - std::floor(v));
    });
    l.addRoutine("IsSameDay", 2, 2, [](Ctx& c) { return Value(std::floor(flt(c, 0)) == std::floor(flt(c, 1))); });
    l.addRoutine("EncodeDateTime", 7, 7, [](Ctx& c) {
        const QDate d(int(num(c, 0)), int(num(c, 1)), int(num(c, 2)));
        const QTime t(int(num(c, 3)), int(num(c, 4)), int(num(c, 5)), int(num(c, 6)));
        if (!d.isValid() || !t.isValid())
            convertError(QStringLiteral("Invalid argument to date encode"));
        return dt(QDateTime(d, t));
    });
}

void declareVariants(Library& l)
{
    l.addConstant("Null", Value::null());
    l.addConstant("Unassigned", Value());
    for (auto [name, code] : {std::pair{"varEmpty", 0},
                              {"varNull", 1},
                              {"varSmallint", 2},
                              {"varInteger", 3},
                              {"varSingle", 4},
                              {"varDouble", 5},
                              {"varCurrency", 6},
                              {"varDate", 7},
                              {"varOleStr", 8},
                              {"varBoolean", 11},
                              {"varVariant", 12},
                              {"varByte", 17},
                              {"varInt64", 20},
                              {"varString", 256},
                              {"varUString", 258},
                              {"varArray", 0x2000}})
        l.addConstant(QString::fromLatin1(name), Value(qint64(code)));
    l.addRoutine("VarIsNull", 1, 1, [](Ctx& c) { return Value(c.arg(0).isNull()); });
    l.addRoutine("VarIsEmpty", 1, 1, [](Ctx& c) { return Value(c.arg(0).isUnassigned()); });
    l.addRoutine("VarIsClear", 1, 1, [](Ctx& c) { return Value(c.arg(0).isUnassigned()); });
    l.addRoutine("VarIsArray", 1, 1, [](Ctx& c) { return Value(c.arg(0).arrayData() != nullptr); });
    l.addRoutine("VarIsStr", 1, 1, [](Ctx& c) { return Value(c.arg(0).isString()); });
    l.addRoutine("VarIsNumeric", 1, 1,
                 [](Ctx& c) { return Value(c.arg(0).isInteger() || c.arg(0).type() == ValueType::Float); });
    l.addRoutine("VarToStr", 1, 1, [](Ctx& c) { return Value(c.arg(0).isNull() ? QString() : c.arg(0).toString()); });
    l.addRoutine("VarToStrDef", 2, 2, [](Ctx& c) {
        return c.arg(0).isNull() || c.arg(0).isUnassigned() ? Value(str(c, 1)) : Value(c.arg(0).toString());
    });
    l.addRoutine("VarType", 1, 1, [](Ctx& c) {
        switch (c.arg(0).type()) {
        case ValueType::Unassigned:
            return Value(qint64(0));
        case ValueType::Null:
            return Value(qint64(1));
        case ValueType::Integer:
            return Value(qint64(20));
        case ValueType::Float:
            return Value(qint64(5));
        case ValueType::DateTime:
            return Value(qint64(7));
        case ValueType::Boolean:
            return Value(qint64(11));
        case ValueType::String:
            return Value(qint64(258));
        case ValueType::Array:
            return Value(qint64(0x200C));
        default:
            return Value(qint64(9)); // varDispatch: objects
        }
    });
    l.addRoutine("VarArrayOf", 1, 1, [](Ctx& c) { return Value::array(arrayItems(c.arg(0))); });
    l.addRoutine("VarArrayCreate", 2, 2, [](Ctx& c) {
        const QList<Value> bounds = arrayItems(c.arg(0));
        if (bounds.size() != 2)
            Interpreter::raise(QStringLiteral("EVariantError"),
                               QStringLiteral("VarArrayCreate takes one pair of bounds"));
        const qint64 low = bounds[0].toInteger(), high = bounds[1].toInteger();
        QList<Value> items(checkedLength(high - low + 1));
        return Value::array(std::move(items), low);
    });
    l.addRoutine("VarArrayLowBound", 2, 2, [](Ctx& c) {
        const ArrayData* a = c.arg(0).arrayData();
        return Value(a ? a->low : qint64(0));
    });
    l.addRoutine("VarArrayHighBound", 2, 2, [](Ctx& c) {
        const ArrayData* a = c.arg(0).arrayData();
        return Value(a ? a->low + a->items.size() - 1 : qint64(-1));
    });
}

void declareMath(Library& l)
{
    l.addRoutine("Max", 2, 2, [](Ctx& c) {
        if (c.arg(0).isInteger() && c.arg(1).isInteger())
            return Value(qMax(c.arg(0).rawInt(), c.arg(1).rawInt()));
        return Value(qMax(flt(c, 0), flt(c, 1)));
    });
    l.addRoutine("Min", 2, 2, [](Ctx& c) {
        if (c.arg(0).isInteger() && c.arg(1).isInteger())
            return Value(qMin(c.arg(0).rawInt(), c.arg(1).rawInt()));
        return Value(qMin(flt(c, 0), flt(c, 1)));
    });
    l.addRoutine("Power", 2, 2, [](Ctx& c) { return Value(std::pow(flt(c, 0), flt(c, 1))); });
    l.addRoutine("IntPower", 2, 2, [](Ctx& c) { return Value(std::pow(flt(c, 0), double(num(c, 1)))); });
    l.addRoutine("Ceil", 1, 1, [](Ctx& c) { return Value(qint64(std::ceil(flt(c, 0)))); });
    l.addRoutine("Floor", 1, 1, [](Ctx& c) { return Value(qint64(std::floor(flt(c, 0)))); });
    l.addRoutine("Log10", 1, 1, [](Ctx& c) { return Value(std::log10(flt(c, 0))); });
    l.addRoutine("Tan", 1, 1, [](Ctx& c) { return Value(std::tan(flt(c, 0))); });
    // RoundTo(x, -2) rounds to hundredths, halves to even like Round.
    l.addRoutine("RoundTo", 2, 2, [](Ctx& c) {
        const double scale = std::pow(10.0, double(-num(c, 1)));
        return Value(std::nearbyint(flt(c, 0) * scale) / scale);
    });
    l.addRoutine("SimpleRoundTo", 1, 2, [](Ctx& c) {
        const double scale = std::pow(10.0, double(-(c.count() > 1 ? num(c, 1) : -2)));
        return Value(std::round(flt(c, 0) * scale) / scale);
    });
    l.addRoutine("IfThen", 2, 3, [](Ctx& c) {
        return c.arg(0).toBoolean() ? c.arg(1) : (c.count() > 2 ? c.arg(2) : Value(qint64(0)));
    });
    l.addConstant("Infinity", Value(std::numeric_limits<double>::infinity()));
    l.addConstant("NegInfinity", Value(-std::numeric_limits<double>::infinity()));
    l.addConstant("NaN", Value(std::numeric_limits<double>::quiet_NaN()));
    l.addRoutine("IsNan", 1, 1, [](Ctx& c) { return Value(std::isnan(flt(c, 0))); });
    l.addRoutine("IsInfinite", 1, 1, [](Ctx& c) { return Value(std::isinf(flt(c, 0))); });
    l.addRoutine("ArcTan2", 2, 2, [](Ctx& c) { return Value(std::atan2(flt(c, 0), flt(c, 1))); });
    l.addRoutine("ArcSin", 1, 1, [](Ctx& c) { return Value(std::asin(flt(c, 0))); });
    l.addRoutine("ArcCos", 1, 1, [](Ctx& c) { return Value(std::acos(flt(c, 0))); });
    l.addRoutine("Log2", 1, 1, [](Ctx& c) { return Value(std::log2(flt(c, 0))); });
    l.addRoutine("LogN", 2, 2, [](Ctx& c) { return Value(std::log(flt(c, 1)) / std::log(flt(c, 0))); });
    l.addRoutine("Sign", 1, 1, [](Ctx& c) {
        const double f = flt(c, 0);
        return Value(qint64(f > 0 ? 1 : f < 0 ? -1 : 0));
    });
    l.addRoutine("Hypot", 2, 2, [](Ctx& c) { return Value(std::hypot(flt(c, 0), flt(c, 1))); });
    l.addRoutine("DegToRad", 1, 1, [](Ctx& c) { return Value(flt(c, 0) * M_PI / 180); });
    l.addRoutine("RadToDeg", 1, 1, [](Ctx& c) { return Value(flt(c, 0) * 180 / M_PI); });
    l.addRoutine("InRange", 3, 3, [](Ctx& c) { return Value(flt(c, 0) >= flt(c, 1) && flt(c, 0) <= flt(c, 2)); });
    l.addRoutine("EnsureRange", 3, 3, [](Ctx& c) {
        if (c.arg(0).isInteger() && c.arg(1).isInteger() && c.arg(2).isInteger())
            return Value(qBound(c.arg(1).rawInt(), c.arg(0).rawInt(), qMax(c.arg(1).rawInt(), c.arg(2).rawInt())));
        return Value(qBound(flt(c, 1), flt(c, 0), qMax(flt(c, 1), flt(c, 2))));
    });
}

void declareStrUtils(Library& l)
{
    l.addRoutine("LeftStr", 2, 2, [](Ctx& c) { return Value(str(c, 0).left(int(qMax<qint64>(0, num(c, 1))))); });
    l.addRoutine("RightStr", 2, 2, [](Ctx& c) { return Value(str(c, 0).right(int(qMax<qint64>(0, num(c, 1))))); });
    l.addRoutine("MidStr", 3, 3, [](Ctx& c) {
        return Value(str(c, 0).mid(int(qMax<qint64>(1, num(c, 1)) - 1), int(qMax<qint64>(0, num(c, 2)))));
    });
    l.addRoutine("ReverseString", 1, 1, [](Ctx& c) {
        QString s = str(c, 0);
        std::reverse(s.begin(), s.end());
        return Value(s);
    });
    l.addRoutine("DupeString", 2, 2, [](Ctx& c) {
        const QString s = str(c, 0);
        const qint64 n = qMax<qint64>(0, num(c, 1));
        // n * size may not overflow on its way to the length check.
        const qint64 length = s.isEmpty() ? 0 : checkedLength(qMin(n, kMaxLength + 1) * s.size());
        c.runtime.reserveMemory(length * qint64(sizeof(QChar)));
        if (length == 0)
            return Value(QString());
        return Value(s.repeated(int(n)));
    });
    l.addRoutine("AnsiReplaceStr", 3, 3,
                 [](Ctx& c) { return Value(replaceText(str(c, 0), str(c, 1), str(c, 2), true, false)); });
    l.addRoutine("AnsiReplaceText", 3, 3,
                 [](Ctx& c) { return Value(replaceText(str(c, 0), str(c, 1), str(c, 2), true, true)); });
    l.addRoutine("AnsiContainsText", 2, 2,
                 [](Ctx& c) { return Value(str(c, 0).contains(str(c, 1), Qt::CaseInsensitive)); });
    l.addRoutine("AnsiContainsStr", 2, 2, [](Ctx& c) { return Value(str(c, 0).contains(str(c, 1))); });
    auto starts = [&l](const char* name, Qt::CaseSensitivity cs) {
        l.addRoutine(QString::fromLatin1(name), 2, 2,
                     [cs](Ctx& c) { return Value(str(c, 1).startsWith(str(c, 0), cs)); });
    };
    auto ends = [&l](const char* name, Qt::CaseSensitivity cs) {
        l.addRoutine(QString::fromLatin1(name), 2, 2,
                     [cs](Ctx& c) { return Value(str(c, 1).endsWith(str(c, 0), cs)); });
    };
    starts("StartsText", Qt::CaseInsensitive);
    starts("AnsiStartsText", Qt::CaseInsensitive);
    starts("StartsStr", Qt::CaseSensitive);
    starts("AnsiStartsStr", Qt::CaseSensitive);
    ends("EndsText", Qt::CaseInsensitive);
    ends("AnsiEndsText", Qt::CaseInsensitive);
    ends("EndsStr", Qt::CaseSensitive);
    ends("AnsiEndsStr", Qt::CaseSensitive);
    l.addRoutine("PosEx", 2, 3, [](Ctx& c) {
        const qint64 offset = c.count() > 2 ? qMax<qint64>(1, num(c, 2)) : 1;
        return Value(qint64(str(c, 1).indexOf(str(c, 0), offset - 1) + 1));
    });
    l.addRoutine("IfThen", 2, 3, [](Ctx& c) {
        return c.arg(0).toBoolean() ? Value(str(c, 1)) : Value(c.count() > 2 ? str(c, 2) : QString());
    });
}
}

QList<Value> formatArguments(const Value& v)
{
    return arrayItems(v);
}

QString floatToStrF(double value, int format, int precision, int digits, QChar decimalSeparator,
                    QChar thousandSeparator)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    precision = qBound(1, precision, 18);
    digits = qBound(0, digits, 18);
    auto localize = [&](QString text) -> QString {
        text.replace(u'.', decimalSeparator);
        return text;
    };
    auto exponentForm = [&](int expDigits, bool plusSign) -> QString {
        QString t = QString::number(value, 'E', precision - 1);
        const qsizetype e = t.indexOf(u'E');
        const int exponent = t.mid(e + 1).toInt();
        const QString sign = exponent < 0 ? QStringLiteral("-") : plusSign ? QStringLiteral("+") : QString();
        return localize(t.left(e)) + u'E' + sign + QString::number(std::abs(exponent)).rightJustified(expDigits, u'0');
    };
    switch (format) {
    case 1: // ffExponent
        return exponentForm(digits, true);
    case 2:   // ffFixed
    case 3:   // ffNumber
    case 4: { // ffCurrency
        if (std::fabs(value) >= std::pow(10.0, precision) && format == 2)
            return exponentForm(0, false);
        const QString fixed = QString::number(value, 'f', digits);
        return localize(format == 2 ? fixed : groupThousands(fixed, u'\x1')).replace(u'\x1', thousandSeparator);
    }
    default: { // ffGeneral: the shorter of fixed and exponent, with no trailing zeros
        const int exponent = value == 0 ? 0 : int(std::floor(std::log10(std::fabs(value))));
        if (exponent >= precision || exponent < -5) {
            QString t = QString::number(value, 'E', precision - 1);
            const qsizetype e = t.indexOf(u'E');
            QString mantissa = t.left(e);
            if (mantissa.contains(u'.')) {
                while (mantissa.endsWith(u'0'))
                    mantissa.chop(1);
                if (mantissa.endsWith(u'.'))
                    mantissa.chop(1);
            }
            const int exp = t.mid(e + 1).toInt();
            return localize(mantissa) + u'E' + (exp < 0 ? QStringLiteral("-") : QString())
                   + QString::number(std::abs(exp));
        }
        return localize(QString::number(value, 'g', precision));
    }
    }
}

void declareNumberParsing(Library& l, std::function<std::optional<double>(const QString&)> parse)
{
    auto invalid = [](const QString& text) {
        convertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    };
    // A currency holds four decimals.
    auto currency = [](double f) { return std::round(f * 10000) / 10000; };
    l.addRoutine("StrToFloat", 1, 1, [parse, invalid](Ctx& c) {
        const std::optional<double> f = parse(str(c, 0));
        if (!f)
            invalid(str(c, 0));
        return Value(*f);
    });
    l.addRoutine("StrToFloatDef", 2, 2, [parse](Ctx& c) { return Value(parse(str(c, 0)).value_or(flt(c, 1))); });
    l.addRoutine(
        "TryStrToFloat", 2, 2,
        [parse](Ctx& c) {
            const std::optional<double> f = parse(str(c, 0));
            if (f)
                c.arg(1) = Value(*f);
            return Value(f.has_value());
        },
        0x2);
    l.addRoutine("StrToCurr", 1, 1, [parse, invalid, currency](Ctx& c) {
        const std::optional<double> f = parse(str(c, 0));
        if (!f)
            invalid(str(c, 0));
        return Value(currency(*f));
    });
    l.addRoutine("StrToCurrDef", 2, 2,
                 [parse, currency](Ctx& c) { return Value(currency(parse(str(c, 0)).value_or(flt(c, 1)))); });
    l.addRoutine(
        "TryStrToCurr", 2, 2,
        [parse, currency](Ctx& c) {
            const std::optional<double> f = parse(str(c, 0));
            if (f)
                c.arg(1) = Value(currency(*f));
            return Value(f.has_value());
        },
        0x2);
}

void declareLanguageSysUtils(Library& library)
{
    declareSysUtils(library);
}

void registerCoreLibraries()
{
    static const bool done = [] {
        registerLibrary(QStringLiteral("System"), declareSystem);
        registerLibrary(QStringLiteral("SysUtils"), declareSysUtils);
        registerLibrary(QStringLiteral("DateUtils"), declareDateUtils);
        registerLibrary(QStringLiteral("Variants"), declareVariants);
        registerLibrary(QStringLiteral("Math"), declareMath);
        registerLibrary(QStringLiteral("StrUtils"), declareStrUtils);
        return true;
    }();
    (void)done;
}

} // namespace Script
