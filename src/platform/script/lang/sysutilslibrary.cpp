// The locale-free part of SysUtils: the classic Format and FloatToStrF, conversions, texts, file
// names and dates, and the number parsing a SysUtils with the program's decimal mark declares again.

#include "platform/script/lang/corelibraries.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

// GCC 12 at -O3 warns that a Value moved out of a temporary integer or float (`c.arg(1) =
// Value(n)`) may read its string uninitialized: it inlines the move but not the proof that the
// string branch is never taken for those kinds. The warning is false; the same assignments
// elsewhere inline differently and are not flagged.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace Script {

using namespace CoreLibrary;

namespace {
// Digits of a fixed-point text grouped by thousands ("1234567.5" -> "1,234,567.5").
QString groupThousands(const QString& fixed, QChar separator)
{
    // Groups the integer part only: the scan stops at the first '.', and a leading minus sign is
    // never given a separator after it, so "-123456" becomes "-123,456" and not "-,123,456".
    const int point = fixed.indexOf(u'.');
    const int end = point < 0 ? int(fixed.size()) : point;
    const int start = fixed.startsWith(u'-') ? 1 : 0;
    QString out = fixed;
    // Inserting from the right leaves every position to the left unchanged. For "1234567.5", end
    // is 7: the first pass inserts at 4 ("1234,567.5"), the next at 1 ("1,234,567.5"), and -2 ends
    // the loop.
    for (int i = end - 3; i > start; i -= 3)
        out.insert(i, separator);
    return out;
}
}

// ---- Format, the classic way: %[index:][-][width][.precision]type
QString formatText(const QString& format, const QList<Value>& args, QChar decimalSeparator, QChar thousandSeparator)
{
    // Copies plain characters through and expands each '%' spec in order. Any malformed spec,
    // missing argument or mismatched type raises a conversion error instead of producing partial
    // text.
    QString out;
    // Index of the argument the next spec consumes. An explicit "index:" prefix resets it, so
    // later specs continue from there.
    int next = 0;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != u'%') {
            out += c;
            continue;
        }
        // A lone '%' at the very end of the format is an error; "%%" emits one '%'.
        if (++i >= format.size())
            convertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
        if (format.at(i) == u'%') {
            out += u'%';
            continue;
        }
        // A '*' takes the number from the next argument (0 if none is left) and consumes it.
        // Otherwise decimal digits are read. If there are neither, the function returns false and
        // leaves the value untouched, so width and precision stay -1 when absent.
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
        // Digits count as an index only if a ':' follows. Otherwise i rewinds, so that in "%5d"
        // the 5 is read again below as the width, while "%1:s" sets next to 1.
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
        // The type letter must exist and an argument must remain; "%d" with an empty argument list
        // fails here.
        if (i >= format.size() || next >= args.size())
            convertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
        const Value& v = args[next++];
        QString text;
        // Type letters are case-insensitive, so "%D" behaves like "%d".
        switch (format.at(i).toLower().unicode()) {
        case 'd':
        case 'u': {
            // Only integer values are accepted; a float passed to %d is an error rather than being
            // truncated.
            if (!v.isInteger())
                convertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
            // Zero padding is applied to the magnitude and the sign is added afterwards, so -42
            // with precision 4 gives "-0042", not "00-42".
            text = QString::number(qAbs(v.rawInt()));
            if (precision > text.size())
                text = QString(precision - text.size(), u'0') + text;
            if (v.rawInt() < 0)
                text.prepend(u'-');
            break;
        }
        case 's':
            text = v.toString();
            // For strings the precision is a maximum length: "%.3s" of "abcdef" gives "abc".
            if (precision >= 0)
                text = text.left(precision);
            break;
        case 'f':
        case 'm':
            // Precision means decimals here, defaulting to 2. Qt produces a '.', which is then
            // swapped for the caller's decimal mark.
            text = QString::number(v.toFloat(), 'f', precision < 0 ? 2 : precision).replace(u'.', decimalSeparator);
            break;
        case 'n':
            // Groups are inserted with the placeholder \x1 first, so replacing '.' with the
            // decimal mark cannot touch them even when the thousands mark is itself '.'. The
            // placeholder becomes the real thousands mark last.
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
            // Casting to quint64 shows negative numbers in two's complement, so -1 becomes
            // "FFFFFFFFFFFFFFFF". Zero padding to precision follows as for %d.
            text = QString::number(quint64(v.toInteger()), 16).toUpper();
            if (precision > text.size())
                text = QString(precision - text.size(), u'0') + text;
            break;
        default:
            convertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
        }
        // Width only pads, with spaces, on the left by default and on the right with '-'. Text
        // longer than the width is never cut.
        if (width > text.size())
            text = left ? text.leftJustified(width) : text.rightJustified(width);
        out += text;
    }
    return out;
}

namespace {
// Tests a flag given either as a set value, by bit, or as an array of integers, by membership.
// StringReplace uses it so both forms of its flags argument work. Any other kind of value has no
// flags.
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

// Registers every SysUtils routine and constant that does not depend on the program's decimal
// mark. Each lambda reads its arguments through num, flt, str or c.arg and returns a Value.
void declareSysUtils(Library& l)
{
    l.addRoutine("IntToStr", 1, 1, [](Ctx& c) { return Value(QString::number(num(c, 0))); });
    // The digit count is clamped to 0..16 and only pads with zeros; a longer hex text is never
    // truncated. Negative numbers print in two's complement, as in %x.
    l.addRoutine("IntToHex", 2, 2, [](Ctx& c) {
        return Value(QString::number(quint64(num(c, 0)), 16)
                         .toUpper()
                         .rightJustified(int(qBound<qint64>(qint64(0), num(c, 1), qint64(16))), u'0'));
    });
    // Shared by all the StrToInt variants. It ignores surrounding whitespace and accepts a '$' or
    // "0x"/"0X" prefix for hexadecimal, so "$FF" and "0xff" both give 255. Success is reported
    // through ok.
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
        // A text that fails to parse yields the second argument, read as an integer.
        return ok ? Value(n) : Value(num(c, 1));
    });
    l.addRoutine(
        "TryStrToInt", 2, 2,
        [strToInt](Ctx& c) {
            // The trailing 0x2 mask has bit 1 set, matching argument 1, the only one this routine
            // assigns. The DecodeDate and DecodeTime masks likewise cover the arguments they
            // write. On failure the argument keeps its old value.
            bool ok = false;
            const qint64 n = strToInt(str(c, 0), &ok);
            if (ok)
                c.arg(1) = Value(n);
            return Value(ok);
        },
        0x2);
    // Uses the same text a float Value gives when shown anywhere else in the language.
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
    // Strips every character with code 32 or below, control characters included. Trim uses Qt's
    // whitespace rules instead, so the two can differ on the same text.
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
        // Both texts are lowercased before the locale-aware comparison, which makes it
        // case-insensitive.
        return Value(qint64(QString::localeAwareCompare(str(c, 0).toLower(), str(c, 1).toLower())));
    });
    l.addRoutine("AnsiCompareStr", 2, 2,
                 [](Ctx& c) { return Value(qint64(QString::localeAwareCompare(str(c, 0), str(c, 1)))); });
    l.addRoutine("SameText", 2, 2,
                 [](Ctx& c) { return Value(QString::compare(str(c, 0), str(c, 1), Qt::CaseInsensitive) == 0); });
    l.addRoutine("AnsiSameText", 2, 2,
                 [](Ctx& c) { return Value(QString::compare(str(c, 0), str(c, 1), Qt::CaseInsensitive) == 0); });
    // The substring comes first and the text second. The result is 1-based, and a missing
    // substring gives indexOf's -1 + 1 = 0.
    l.addRoutine("AnsiPos", 2, 2, [](Ctx& c) { return Value(qint64(str(c, 1).indexOf(str(c, 0)) + 1)); });
    l.addRoutine("StringReplace", 4, 4, [](Ctx& c) {
        return Value(replaceText(str(c, 0), str(c, 1), str(c, 2), setHas(c.arg(3), 0), setHas(c.arg(3), 1)));
    });
    // These values are the bit indices setHas tests for StringReplace: bit 0 replaces all
    // occurrences, bit 1 ignores case.
    l.addConstant("rfReplaceAll", Value(qint64(0)));
    l.addConstant("rfIgnoreCase", Value(qint64(1)));
    l.addRoutine("Format", 2, 2, [](Ctx& c) { return Value(formatText(str(c, 0), formatArguments(c.arg(1)))); });
    l.addRoutine("BoolToStr", 1, 2, [](Ctx& c) {
        const bool b = c.arg(0).toBoolean();
        // Without a true second argument the numeric forms "-1" and "0" are returned.
        if (c.count() > 1 && c.arg(1).toBoolean())
            return Value(b ? QStringLiteral("True") : QStringLiteral("False"));
        return Value(b ? QStringLiteral("-1") : QStringLiteral("0"));
    });
    l.addRoutine("StrToBool", 1, 1, [](Ctx& c) {
        // Besides "true" and "false" in any case, any integer text is accepted and nonzero means
        // true, so "2" gives true. Anything else raises.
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
    // Times are fractions of a day, so 12:00:00 gives 43200000 / 86400000 = 0.5.
    l.addRoutine("Time", 0, 0, [](Ctx&) { return dt(QTime::currentTime().msecsSinceStartOfDay() / 86400000.0); });
    l.addRoutine("EncodeDate", 3, 3, [](Ctx& c) {
        // QDate rejects impossible dates such as February 30, and that turns into a conversion
        // error.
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
        // With one argument the date moves forward one month. The time-of-day fraction of the
        // input is added back, so the clock time survives.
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
        // Only '/' counts as a delimiter. Without one, lastIndexOf gives -1, so the whole string
        // is the name.
        return Value(s.mid(s.lastIndexOf(u'/') + 1));
    });
    l.addRoutine("ExtractFilePath", 1, 1, [](Ctx& c) {
        const QString s = str(c, 0);
        // Keeps the trailing '/'; a bare name gives an empty path.
        return Value(s.left(s.lastIndexOf(u'/') + 1));
    });
    l.addRoutine("ExtractFileDir", 1, 1, [](Ctx& c) {
        const QString s = str(c, 0);
        const int at = s.lastIndexOf(u'/');
        // Drops the final '/' except when it is the first character, so "/a" gives "/", "a/b"
        // gives "a", and a bare name gives "".
        return Value(at <= 0 ? s.left(at + 1) : s.left(at));
    });
    l.addRoutine("ExtractFileExt", 1, 1, [](Ctx& c) {
        const QString s = str(c, 0);
        const int dot = s.lastIndexOf(u'.');
        // A dot only counts if it lies after the last '/', so "dir.x/file" has no extension. The
        // result includes the dot.
        return Value(dot > s.lastIndexOf(u'/') ? s.mid(dot) : QString());
    });
    l.addRoutine("ChangeFileExt", 2, 2, [](Ctx& c) {
        const QString s = str(c, 0);
        const int dot = s.lastIndexOf(u'.');
        // The new extension is appended exactly as given, so it must carry its own dot. Any old
        // extension is removed first.
        return Value((dot > s.lastIndexOf(u'/') ? s.left(dot) : s) + str(c, 1));
    });
    l.addRoutine("IncludeTrailingPathDelimiter", 1, 1, [](Ctx& c) {
        const QString s = str(c, 0);
        return Value(s.endsWith(u'/') ? s : s + u'/');
    });
    l.addRoutine("ExcludeTrailingPathDelimiter", 1, 1, [](Ctx& c) {
        QString s = str(c, 0);
        // A lone "/" is kept as the root rather than emptied.
        if (s.size() > 1 && s.endsWith(u'/'))
            s.chop(1);
        return Value(s);
    });
    l.addRoutine("GetCurrentDir", 0, 0, [](Ctx&) { return Value(QDir::currentPath()); });
    l.addRoutine("LastDelimiter", 2, 2, [](Ctx& c) {
        const QString delims = str(c, 0), s = str(c, 1);
        // Scans from the end for any character of the delimiter set and returns its 1-based
        // position, or 0 if none occurs.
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
        // Negative durations become 0; the upper clamp is 10000.
        c.runtime.sleep(qBound<qint64>(qint64(0), num(c, 0), qint64(10000)));
        return Value();
    });
    l.addConstant("PathDelim", Value(QStringLiteral("/")));
    l.addConstant("sLineBreak", Value(QStringLiteral("\n")));
    // These numbers are the format codes floatToStrF switches on.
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
        // Defaults are a "\n" break, the break characters space, '-' and tab, and 45 columns. Two
        // arguments set only MaxCol. Three keep 45 columns while replacing the break string and
        // break characters.
        const QString line = str(c, 0);
        QString breakStr = QStringLiteral("\n");
        QString breakChars = QStringLiteral(" -\t");
        qint64 maxCol = 45;
        if (c.count() == 2) {
            maxCol = num(c, 1);
        } else if (c.count() >= 3) {
            breakStr = str(c, 1);
            breakChars.clear();
            // Break characters may come as an array of texts, a set of character codes below 256,
            // or a plain string.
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
        // A column limit below 1 would never shrink the remaining text, so it is raised to 1.
        maxCol = qMax<qint64>(1, maxCol);
        QString out;
        qsizetype start = 0;
        // Loops while the rest is too long. Since more than maxCol characters remain, index start
        // + maxCol is always valid. For "aaa bbb" with 3 columns, the space at index 3 is cut,
        // giving "aaa\nbbb".
        while (line.size() - start > maxCol) {
            qsizetype cut = -1;
            // A blank just past the column still ends a line that fits (it is dropped).
            for (qsizetype i = start + maxCol; i > start; --i) {
                // A break character inside the column ends the line after itself. At exactly the
                // column only a space qualifies, and it is then chopped. The character at start
                // itself is never a break point.
                if (breakChars.contains(line.at(i)) && (i - start < maxCol || line.at(i) == u' ')) {
                    cut = i + 1;
                    break;
                }
            }
            if (cut < 0) { // no place to break within the column: break at the next one
                // With no break inside the column, the line overruns up to the next break
                // character. If there is none at all, the rest of the text is kept on one line.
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
            // Trailing spaces of each line and leading spaces of the next are dropped, so break
            // points never leave blanks at line edges.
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
}

QList<Value> formatArguments(const Value& v)
{
    // Format's second argument is spread into its items, one per spec.
    return arrayItems(v);
}

QString floatToStrF(double value, int format, int precision, int digits, QChar decimalSeparator,
                    QChar thousandSeparator)
{
    // NaN and infinities get fixed texts before any clamping or digit arithmetic.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Precision (significant digits) is kept to 1..18 and digits (decimals or exponent width) to
    // 0..18, so negative or huge requests cannot reach QString::number.
    precision = qBound(1, precision, 18);
    digits = qBound(0, digits, 18);
    auto localize = [&](QString text) -> QString {
        text.replace(u'.', decimalSeparator);
        return text;
    };
    // Keeps precision significant digits and pads the exponent to expDigits. For 1234.5 with
    // precision 3 and digits 2, "1.23E+03" stays "1.23E+03"; with digits 0 it becomes "1.23E+3".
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
        // Only ffFixed falls back to exponent form, once the integer part needs more than
        // precision digits. 123456 at precision 4 gives "1.235E5". ffNumber and ffCurrency always
        // print fixed and grouped, with no currency symbol.
        if (std::fabs(value) >= std::pow(10.0, precision) && format == 2)
            return exponentForm(0, false);
        const QString fixed = QString::number(value, 'f', digits);
        // The \x1 placeholder keeps group marks apart from the '.' that localize replaces, as in
        // Format's %n.
        return localize(format == 2 ? fixed : groupThousands(fixed, u'\x1')).replace(u'\x1', thousandSeparator);
    }
    default: { // ffGeneral: the shorter of fixed and exponent, with no trailing zeros
        // The decimal exponent of the leading digit, e.g. 2 for 123.4, decides between the two
        // notations; zero is treated as exponent 0.
        const int exponent = value == 0 ? 0 : int(std::floor(std::log10(std::fabs(value))));
        if (exponent >= precision || exponent < -5) {
            QString t = QString::number(value, 'E', precision - 1);
            const qsizetype e = t.indexOf(u'E');
            QString mantissa = t.left(e);
            // Trailing zeros and a bare point are stripped only from a mantissa that has a point,
            // so a mantissa such as "100" in other output keeps its zeros. For 1234567 at
            // precision 4, "1.235E+06" becomes "1.235E6", without the plus sign or exponent
            // padding.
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

// Registers the float and currency parsers around the given parse function, which returns nothing
// for text it rejects. The same routines can then be declared again with a different decimal mark.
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
    // The fallback is used only when parsing fails. It is taken as a float, unlike StrToIntDef's
    // integer fallback.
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
            // On failure the output argument is left as it was and only false is returned.
            if (f)
                c.arg(1) = Value(currency(*f));
            return Value(f.has_value());
        },
        0x2);
}

void declareLanguageSysUtils(Library& library)
{
    // Declares the locale-free SysUtils routines into the given library.
    declareSysUtils(library);
}

} // namespace Script
