/*
 * Formats numbers and dates by pattern text and parses typed text back, driven by a
 * TFormatSettings that supplies separators, date and time patterns and a locale. For numbers,
 * FormatFloat splits a pattern into positive, negative and zero sections, reads a section into a
 * NumberPattern and builds the digits with formatDigits; FloatToStr tries an exact-decimal path
 * before general shortest-digit formatting. For dates, a pattern is compiled once into tokens and
 * cached by its text, and formatDateParts walks the tokens into a stack buffer, recursing for the
 * settings' short date and time patterns. The parsing functions trim their input and answer
 * nullopt when any part does not read.
 */
#include "platform/base/formatsettings.h"

#include <QHash>
#include <QStringList>
#include <QVarLengthArray>

#include <memory>

#include <cmath>

// A single settings object, built on first use and shared by every caller that asks for it.
TFormatSettings& FormatSettings()
{
    static TFormatSettings settings;
    return settings;
}

namespace {

// Splits a pattern at `separator` outside quoted literals.
QStringList splitSections(const QString& format, QChar separator)
{
    // Quote characters stay in the section text. A quote left open keeps the rest of the pattern
    // in the last section, and a pattern that ends in the separator yields an empty last section.
    // Example: "0.00;(0.00)" gives "0.00" and "(0.00)".
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == separator) {
            sections.append(current);
            current.clear();
            continue;
        }
        current.append(c);
    }
    sections.append(current);
    return sections;
}

struct NumberPattern {
    QString prefix;
    QString suffix;
    // intZeros counts the '0' places before the point, the minimum integer digits. fracMax counts
    // all places after the point and fracMin reaches the last '0' among them, so "0.0#" gives 1
    // and 2, and "0.#0" gives 2 and 2.
    int intZeros = 0;
    int fracMin = 0;
    int fracMax = 0;
    bool grouping = false;
    bool scientific = false;
    bool exponentSign = false; // "E+" always shows the sign; "E-" only a minus
    QChar exponentLetter;
    // The number of '0's after E+ or E-, which is the minimum width of the exponent.
    int exponentDigits = 0;
};

NumberPattern parseNumberPattern(const QString& section)
{
    NumberPattern p;
    bool seenDigit = false;
    bool afterPoint = false;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        // Literal text goes to prefix until the first digit place or point and to suffix
        // afterwards; quoted text is added without its quotes. Example: "#,##0.00 'kg'" gives
        // grouping, intZeros 1, fracMin and fracMax 2 and suffix " kg".
        QString& literal = seenDigit ? p.suffix : p.prefix;
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = section.indexOf(c, i + 1);
            const int stop = end < 0 ? int(section.size()) : end;
            literal += section.mid(i + 1, stop - i - 1);
            i = stop;
        } else if (p.scientific) {
            literal.append(c);
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            seenDigit = true;
            if (!p.suffix.isEmpty()) // a literal between digit places stays in the middle: rare, kept at the end
                continue;
            if (afterPoint) {
                ++p.fracMax;
                if (c == QLatin1Char('0'))
                    p.fracMin = p.fracMax;
            } else if (c == QLatin1Char('0')) {
                ++p.intZeros;
            }
        } else if (c == QLatin1Char('.') && !afterPoint) {
            afterPoint = true;
            seenDigit = true;
        } else if (c == QLatin1Char(',')) {
            // A comma anywhere only switches grouping on; it is not kept as text, and its position
            // does not set the group size.
            p.grouping = true;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < section.size()
                   && (section.at(i + 1) == QLatin1Char('+') || section.at(i + 1) == QLatin1Char('-'))) {
            // E or e counts as an exponent only when a sign follows; otherwise it falls through to
            // literal text.
            p.scientific = true;
            p.exponentLetter = c.toUpper();
            p.exponentSign = section.at(i + 1) == QLatin1Char('+');
            i += 2;
            while (i < section.size() && section.at(i) == QLatin1Char('0')) {
                ++p.exponentDigits;
                ++i;
            }
            // Steps back one place so that the loop's increment lands on the first character after
            // the exponent zeros.
            --i;
        } else {
            literal.append(c);
        }
    }
    return p;
}

QString groupDigits(const QString& digits, QChar separator)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // Puts the separator before each digit whose count from the end is a multiple of three:
        // "1234567" becomes "1,234,567".
        if (i > 0 && (n - i) % 3 == 0)
            out.append(separator);
        out.append(digits.at(i));
    }
    return out;
}

// Digits of |value| by the pattern, without sign, prefix or suffix.
QString formatDigits(const NumberPattern& p, double magnitude, const TFormatSettings& s)
{
    int exponent = 0;
    // Zero has no logarithm, so it keeps exponent 0 and skips the scaling.
    if (p.scientific && magnitude != 0.0) {
        // Scales the magnitude so that it has max(intZeros, 1) integer digits: 12345 under
        // "0.00E+00" gives exponent 4 and 1.2345, written "1.23E+04".
        exponent = int(std::floor(std::log10(magnitude))) - std::max(p.intZeros, 1) + 1;
        magnitude /= std::pow(10.0, exponent);
        // Rounding may carry into another digit place.
        if (QString::number(magnitude, 'f', p.fracMax).split(QLatin1Char('.')).first().size()
            > std::max(p.intZeros, 1)) {
            // Example: 9.999 under "0.00E+00" rounds to "10.00", which has two integer digits, so
            // it becomes 0.9999 with exponent 1 and is written "1.00E+01".
            magnitude /= 10.0;
            ++exponent;
        }
    }
    QString text = QString::number(magnitude, 'f', p.fracMax);
    QString intPart = text.section(QLatin1Char('.'), 0, 0);
    QString fracPart = text.section(QLatin1Char('.'), 1, 1);
    // The value is rounded to fracMax places, then trailing zeros are dropped only down to fracMin
    // places.
    while (fracPart.size() > p.fracMin && fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);
    // With no '0' integer places, a zero integer part is dropped: 0.5 under "#.##" gives ".5".
    if (intPart == QLatin1String("0") && p.intZeros == 0)
        intPart.clear();
    while (intPart.size() < p.intZeros)
        intPart.prepend(QLatin1Char('0'));
    if (p.grouping)
        intPart = groupDigits(intPart, s.thousandSeparator);
    QString out = intPart;
    if (!fracPart.isEmpty())
        out += s.decimalSeparator + fracPart;
    if (p.scientific) {
        // The exponent is padded to exponentDigits; a minus always shows, and a plus only for E+.
        QString exp = QString::number(std::abs(exponent)).rightJustified(p.exponentDigits, QLatin1Char('0'));
        if (exponent < 0)
            exp.prepend(QLatin1Char('-'));
        else if (p.exponentSign)
            exp.prepend(QLatin1Char('+'));
        out += p.exponentLetter + exp;
    }
    return out;
}

// Only digits are checked, so separators, the exponent letter and signs are ignored; the callers
// use this to spot values that round to zero.
bool allZeroDigits(const QString& digits)
{
    for (QChar c : digits) {
        if (c.isDigit() && c != QLatin1Char('0'))
            return false;
    }
    return true;
}

} // namespace

namespace {

// The text FloatToStr gives for a value that is a whole number of hundred-thousandths or coarser
// and under 10^15: its plain digits, as the shortest form (or, for whole numbers the shortest form
// writes with an exponent, the fifteen-digit form) has them. Empty for any other value, which
// takes the general path. Money and quantities are mostly of this kind, and the general path
// costs several times more.
QString plainDecimalText(double value, QChar decimalSeparator)
{
    constexpr int kMaxDecimals = 5;
    constexpr double kLimit = 1e15;
    const double magnitude = std::abs(value);
    // Zero, NaN, infinities and values outside 1e-4 to 1e15 fail this test and give empty text.
    if (!(magnitude >= 1e-4 && magnitude < kLimit))
        return QString();
    double scale = 1;
    for (int decimals = 0; decimals <= kMaxDecimals; ++decimals, scale *= 10) {
        // Example: 12.5 fails at 0 decimals (13 / 1 differs) and passes at 1 decimal (125 / 10),
        // giving "12.5".
        const double scaled = std::round(magnitude * scale);
        if (scaled >= kLimit)
            return QString();
        // The digits stand for the value exactly when reading them back gives the same double;
        // the fewest decimals that do are the shortest form's.
        if (scaled / scale != magnitude)
            continue;
        char digits[24];
        int n = 0;
        auto whole = quint64(scaled);
        do {
            digits[n++] = char('0' + whole % 10);
            whole /= 10;
        } while (whole > 0);
        // Pads with zeros so that a digit stands before the separator: 0.05 passes at 2 decimals
        // with digits "5", which are padded to three places and written "0.05".
        while (n <= decimals)
            digits[n++] = '0';
        char16_t text[32];
        int length = 0;
        if (value < 0)
            text[length++] = u'-';
        // The digits were collected least significant first, so they are copied in reverse, with
        // the separator placed after the digit at index decimals.
        for (int i = n - 1; i >= 0; --i) {
            text[length++] = char16_t(digits[i]);
            if (i == decimals && decimals > 0)
                text[length++] = decimalSeparator.unicode();
        }
        return QString(reinterpret_cast<const QChar*>(text), length);
    }
    return QString();
}

} // namespace

QString FloatToStr(double value, const TFormatSettings& s)
{
    // NaN and infinities never take the fast path, so they reach the checks below.
    if (QString plain = plainDecimalText(value, s.decimalSeparator); !plain.isEmpty())
        return plain;
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Fifteen significant digits, as the historic text form has it. The shortest form is the same
    // text whenever it needs no more digits, and it is much cheaper to make.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    int digits = 0;
    for (QChar c : text) {
        if (c == QLatin1Char('e'))
            break;
        digits += c.isDigit() ? 1 : 0;
    }
    const bool hasExponent = text.contains(QLatin1Char('e'));
    // Example: 0.1 + 0.2 has a 17-digit shortest form and is rewritten with 15 digits as "0.3";
    // the shortest form of 1e20, "1e+20", has an exponent and becomes "1E20".
    if (digits > 15 || hasExponent) {
        text = QString::number(value, 'g', 15);
        text.replace(QLatin1String("e+"), QLatin1String("E"));
        text.replace(QLatin1String("e-"), QLatin1String("E-"));
    }
    // Qt writes the number with '.', so the settings' separator is swapped in last.
    if (s.decimalSeparator != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), s.decimalSeparator);
    return text;
}

QString FormatFloat(const QString& format, double value, const TFormatSettings& s)
{
    // An empty pattern and non-finite values are written as FloatToStr writes them.
    if (format.isEmpty() || std::isnan(value) || std::isinf(value))
        return FloatToStr(value, s);
    const QStringList sections = splitSections(format, QLatin1Char(';'));
    const bool negative = value < 0;
    const double magnitude = std::abs(value);

    NumberPattern positive = parseNumberPattern(sections.at(0));
    QString digits = formatDigits(positive, magnitude, s);
    // The zero section is chosen when the positive pattern rounds the value to all zeros, and it
    // is tested before the negative section: -0.001 under "0.00;(0.00);Zero" gives "Zero".
    if (allZeroDigits(digits) && sections.size() > 2 && !sections.at(2).isEmpty()) {
        const NumberPattern zero = parseNumberPattern(sections.at(2));
        // The zero section formats 0 itself, so any digit places it has show zeros.
        return zero.prefix + formatDigits(zero, 0.0, s) + zero.suffix;
    }
    // A negative section receives the magnitude and must supply its own sign: -1.5 under
    // "0.00;(0.00)" gives "(1.50)". An empty section falls through to the positive one.
    if (negative && sections.size() > 1 && !sections.at(1).isEmpty()) {
        const NumberPattern neg = parseNumberPattern(sections.at(1));
        return neg.prefix + formatDigits(neg, magnitude, s) + neg.suffix;
    }
    // Without a negative section, a minus goes before the prefix unless the digits are all zeros,
    // so -0.001 under "0.00" gives "0.00".
    const QString sign = negative && !allZeroDigits(digits) ? QStringLiteral("-") : QString();
    return sign + positive.prefix + digits + positive.suffix;
}

QString FormatDateTime(const QString& format, const QDateTime& value, const TFormatSettings& s)
{
    return formatDateParts(format, value.date(), value.time(), s);
}

namespace {

// A date pattern read once into pieces; patterns come from a handful of display formats, so the
// pieces are kept by pattern text.
enum class DatePiece {
    Literal,
    Day,
    Day2,
    DayNameShort,
    DayNameLong,
    ShortDate,
    LongDate,
    Month,
    Month2,
    MonthNameShort,
    MonthNameLong,
    Year2,
    Year4,
    Hour,
    Hour2,
    Minute,
    Minute2,
    Second,
    Second2,
    Msec,
    Msec3,
    AmPm,
    AP,
    AmPmUpper,
    DateSeparator,
    TimeSeparator,
    DateAndTime,
    ShortTime,
    LongTime
};

struct DateToken {
    DatePiece piece;
    QString text;       // Literal
    bool upper = false; // am/pm and a/p written in capitals
};

struct DatePattern {
    QList<DateToken> tokens;
    bool twelveHour = false;
};

DatePattern compileDatePattern(const QString& pattern)
{
    DatePattern out;
    // Any am/pm, a/p or ampm marker anywhere in the pattern turns every hour piece to 12-hour
    // form, whether the marker stands before or after the hours.
    out.twelveHour = pattern.contains(QLatin1String("am/pm"), Qt::CaseInsensitive)
                     || pattern.contains(QLatin1String("a/p"), Qt::CaseInsensitive)
                     || pattern.contains(QLatin1String("ampm"), Qt::CaseInsensitive);
    // Set after an hour piece and cleared by other letters but not by separators or literals, so
    // the m's in "hh:mm" are minutes.
    bool lastWasHour = false;
    int i = 0;
    const int n = int(pattern.size());
    auto runOf = [&](QChar letter) {
        int count = 0;
        while (i + count < n && pattern.at(i + count).toLower() == letter)
            ++count;
        return count;
    };
    auto add = [&out](DatePiece piece, const QString& text = QString(), bool upper = false) {
        // Adjacent literal pieces are merged into one token.
        if (piece == DatePiece::Literal && !out.tokens.isEmpty() && out.tokens.last().piece == DatePiece::Literal)
            out.tokens.last().text += text;
        else
            out.tokens.append({piece, text, upper});
    };
    while (i < n) {
        const QChar c = pattern.at(i);
        const QChar lower = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = int(pattern.indexOf(c, i + 1));
            const int stop = end < 0 ? n : end;
            add(DatePiece::Literal, pattern.mid(i + 1, stop - i - 1));
            // A quote with no closing partner takes the rest of the pattern as literal text.
            i = stop + 1;
            continue;
        }
        if (lower == QLatin1Char('c')) {
            add(DatePiece::DateAndTime);
            ++i;
            lastWasHour = false;
        } else if (lower == QLatin1Char('d')) {
            const int count = runOf(QLatin1Char('d'));
            static const DatePiece byCount[] = {DatePiece::Day,         DatePiece::Day2,      DatePiece::DayNameShort,
                                                DatePiece::DayNameLong, DatePiece::ShortDate, DatePiece::LongDate};
            // The run length picks the piece: d is the day, dd the two-digit day, ddd and dddd the
            // day names, ddddd the short date, and six or more the long date.
            add(byCount[std::min(count, 6) - 1]);
            i += count;
            lastWasHour = false;
        } else if (lower == QLatin1Char('y')) {
            const int count = runOf(QLatin1Char('y'));
            // One or two y's give a two-digit year; three or more give a four-digit year.
            add(count <= 2 ? DatePiece::Year2 : DatePiece::Year4);
            i += count;
            lastWasHour = false;
        } else if (lower == QLatin1Char('m')) {
            const int count = runOf(QLatin1Char('m'));
            // After an hour, m and mm are minutes; mmm and longer are always month names.
            if (lastWasHour && count <= 2) {
                add(count == 1 ? DatePiece::Minute : DatePiece::Minute2);
            } else {
                static const DatePiece byCount[] = {DatePiece::Month, DatePiece::Month2, DatePiece::MonthNameShort,
                                                    DatePiece::MonthNameLong};
                add(byCount[std::min(count, 4) - 1]);
            }
            i += count;
            lastWasHour = false;
        } else if (lower == QLatin1Char('h')) {
            const int count = runOf(QLatin1Char('h'));
            add(count == 1 ? DatePiece::Hour : DatePiece::Hour2);
            i += count;
            lastWasHour = true;
        } else if (lower == QLatin1Char('n')) {
            const int count = runOf(QLatin1Char('n'));
            add(count == 1 ? DatePiece::Minute : DatePiece::Minute2);
            i += count;
            lastWasHour = false;
        } else if (lower == QLatin1Char('s')) {
            const int count = runOf(QLatin1Char('s'));
            add(count == 1 ? DatePiece::Second : DatePiece::Second2);
            i += count;
            lastWasHour = false;
        } else if (lower == QLatin1Char('z')) {
            const int count = runOf(QLatin1Char('z'));
            // A single z gives unpadded milliseconds; zz and longer give three digits.
            add(count == 1 ? DatePiece::Msec : DatePiece::Msec3);
            i += count;
            lastWasHour = false;
        } else if (lower == QLatin1Char('t')) {
            const int count = runOf(QLatin1Char('t'));
            add(count == 1 ? DatePiece::ShortTime : DatePiece::LongTime);
            i += count;
            lastWasHour = false;
        } else if (lower == QLatin1Char('a')
                   && pattern.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            add(DatePiece::AmPm, QString(), c.isUpper());
            i += 5;
        } else if (lower == QLatin1Char('a')
                   && pattern.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            add(DatePiece::AP, QString(), c.isUpper());
            i += 3;
        } else if (lower == QLatin1Char('a')
                   && pattern.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
            add(DatePiece::AmPmUpper);
            i += 4;
        } else if (c == QLatin1Char('/')) {
            add(DatePiece::DateSeparator);
            ++i;
        } else if (c == QLatin1Char(':')) {
            add(DatePiece::TimeSeparator);
            ++i;
        } else {
            // Any other character, including an 'a' that does not start a marker, is kept as
            // literal text.
            add(DatePiece::Literal, QString(c));
            ++i;
        }
    }
    return out;
}

// Patterns are few (the display formats of a report); a bounded cache keeps them compiled for the
// life of the process, so the pointers it hands out stay valid.
constexpr int kMaxCachedPatterns = 256;

const DatePattern* datePattern(const QString& pattern)
{
    static QHash<QString, const DatePattern*> cache;
    static QString lastText;
    static const DatePattern* last = nullptr;
    // The pattern used last is answered without hashing, since a column formats every value with
    // the same pattern.
    if (last && pattern == lastText)
        return last;
    const DatePattern* found = cache.value(pattern, nullptr);
    if (!found) {
        // Once the cache holds 256 patterns, each new one is compiled on every call into one
        // static object. The next such call overwrites that object, and it is not remembered as
        // the last pattern.
        if (cache.size() >= kMaxCachedPatterns) {
            static DatePattern overflow; // GUI thread only, like the rest of the formatting
            overflow = compileDatePattern(pattern);
            return &overflow;
        }
        // Cached patterns are allocated once and never freed, so the pointers handed out stay
        // valid for the life of the process.
        found = new DatePattern(compileDatePattern(pattern));
        cache.insert(pattern, found);
    }
    lastText = pattern;
    last = found;
    return found;
}

// Text built piece by piece on the stack and made into a QString once: a display format is
// applied to every value of a column, and appending to a QString a character at a time costs
// more than the rest of the formatting.
class TextBuffer
{
public:
    void add(QChar c) { m_text.append(c.unicode()); }
    // Goes through uchar so that Latin-1 characters above 127 are not sign-extended.
    void add(QLatin1Char c) { m_text.append(char16_t(uchar(c.toLatin1()))); }
    void add(QStringView s) { m_text.append(reinterpret_cast<const char16_t*>(s.utf16()), s.size()); }
    QString take() const { return QString(reinterpret_cast<const QChar*>(m_text.constData()), m_text.size()); }

private:
    // Up to 64 UTF-16 units are held inline; longer text moves to the heap.
    QVarLengthArray<char16_t, 64> m_text;
};

void appendNumber(TextBuffer& out, int value, int width)
{
    char digits[12];
    int n = 0;
    unsigned v = unsigned(std::abs(value));
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0);
    if (value < 0)
        out.add(QLatin1Char('-'));
    // The width counts digits only, and the sign goes before the padding: (7, 2) gives "07" and
    // (-5, 3) gives "-005".
    for (int pad = n; pad < width; ++pad)
        out.add(QLatin1Char('0'));
    while (n > 0)
        out.add(QLatin1Char(digits[--n]));
}

} // namespace

QString formatDateParts(const QString& format, const QDate& date, const QTime& timeOfDay, const TFormatSettings& s)
{
    // An empty format means "c", the short date followed by the time.
    const DatePattern* pattern = datePattern(format.isEmpty() ? QStringLiteral("c") : format);
    // An invalid time is treated as midnight, so time pieces show zeros.
    const QTime time = timeOfDay.isValid() ? timeOfDay : QTime(0, 0);
    TextBuffer out;
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    for (const DateToken& t : pattern->tokens) {
        switch (t.piece) {
        case DatePiece::Literal:
            out.add(t.text);
            break;
        case DatePiece::Day:
            appendNumber(out, day, 1);
            break;
        case DatePiece::Day2:
            appendNumber(out, day, 2);
            break;
        case DatePiece::DayNameShort:
            out.add(s.locale.dayName(date.dayOfWeek(), QLocale::ShortFormat));
            break;
        case DatePiece::DayNameLong:
            out.add(s.locale.dayName(date.dayOfWeek(), QLocale::LongFormat));
            break;
        case DatePiece::ShortDate:
            // The short date uses the settings' pattern, applied by recursion; the long date below
            // uses the locale's long format instead.
            out.add(formatDateParts(s.shortDateFormat, date, time, s));
            break;
        case DatePiece::LongDate:
            out.add(s.locale.toString(date, QLocale::LongFormat));
            break;
        case DatePiece::Month:
            appendNumber(out, month, 1);
            break;
        case DatePiece::Month2:
            appendNumber(out, month, 2);
            break;
        case DatePiece::MonthNameShort:
            out.add(s.locale.monthName(month, QLocale::ShortFormat));
            break;
        case DatePiece::MonthNameLong:
            out.add(s.locale.monthName(month, QLocale::LongFormat));
            break;
        case DatePiece::Year2:
            // year % 100 is padded to two digits, so 1905 and 2005 both give "05"; a four-digit
            // year is padded, so 999 gives "0999".
            appendNumber(out, year % 100, 2);
            break;
        case DatePiece::Year4:
            appendNumber(out, year, 4);
            break;
        case DatePiece::Hour:
        case DatePiece::Hour2: {
            int hour = time.hour();
            if (pattern->twelveHour) {
                // In 12-hour form, hour 0 shows as 12 and hour 13 as 1.
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            appendNumber(out, hour, t.piece == DatePiece::Hour ? 1 : 2);
            break;
        }
        case DatePiece::Minute:
            appendNumber(out, time.minute(), 1);
            break;
        case DatePiece::Minute2:
            appendNumber(out, time.minute(), 2);
            break;
        case DatePiece::Second:
            appendNumber(out, time.second(), 1);
            break;
        case DatePiece::Second2:
            appendNumber(out, time.second(), 2);
            break;
        case DatePiece::Msec:
            appendNumber(out, time.msec(), 1);
            break;
        case DatePiece::Msec3:
            appendNumber(out, time.msec(), 3);
            break;
        case DatePiece::AmPm: {
            const QString text = time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            // The case follows the 'a' in the pattern: "AM/PM" gives AM or PM, and "am/pm" gives
            // am or pm.
            out.add(t.upper ? text.toUpper() : text);
            break;
        }
        case DatePiece::AP: {
            const QString text = time.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
            out.add(t.upper ? text.toUpper() : text);
            break;
        }
        case DatePiece::AmPmUpper:
            out.add(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
            break;
        case DatePiece::DateSeparator:
            out.add(s.dateSeparator);
            break;
        case DatePiece::TimeSeparator:
            out.add(s.timeSeparator);
            break;
        case DatePiece::DateAndTime:
            out.add(formatDateParts(s.shortDateFormat, date, time, s));
            // The time is added only when it is not midnight, after a space and in the long time
            // format, so midnight shows the date alone.
            if (time != QTime(0, 0)) {
                out.add(QLatin1Char(' '));
                out.add(formatDateParts(s.longTimeFormat, date, time, s));
            }
            break;
        case DatePiece::ShortTime:
            out.add(formatDateParts(s.shortTimeFormat, date, time, s));
            break;
        case DatePiece::LongTime:
            out.add(formatDateParts(s.longTimeFormat, date, time, s));
            break;
        }
    }
    return out.take();
}

QString DateToStr(const QDate& value, const TFormatSettings& s)
{
    // An invalid date gives empty text; midnight keeps any time pieces of the short date format at
    // zero.
    return value.isValid() ? formatDateParts(s.shortDateFormat, value, QTime(0, 0), s) : QString();
}

QString TimeToStr(const QTime& value, const TFormatSettings& s)
{
    // An invalid time gives empty text.
    return value.isValid() ? formatDateParts(s.longTimeFormat, QDate(1899, 12, 30), value, s) : QString();
}

QString DateTimeToStr(const QDateTime& value, const TFormatSettings& s)
{
    // Formats with "c": the short date, then the long time unless it is midnight.
    return value.isValid() ? FormatDateTime(QStringLiteral("c"), value, s) : QString();
}

std::optional<double> StrToFloat(const QString& text, const TFormatSettings& s)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // With a separator other than '.', text holding both that separator and '.' is refused;
    // otherwise the separator becomes '.', so "1,5" with ',' reads 1.5 and "1.5" is still
    // accepted.
    if (s.decimalSeparator != QLatin1Char('.')) {
        if (t.contains(s.decimalSeparator)) {
            if (t.contains(QLatin1Char('.')))
                return std::nullopt;
            t.replace(s.decimalSeparator, QLatin1Char('.'));
        }
    }
    bool ok = false;
    // The C locale reads the text, so the result does not depend on the system's number format.
    const double v = QLocale::c().toDouble(t, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

namespace {
// Order of day, month and year in a date pattern, from the first letter of each.
QString dateOrder(const QString& pattern)
{
    QString order;
    for (QChar c : pattern.toLower()) {
        if ((c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y')) && !order.contains(c))
            order.append(c);
    }
    // Example: "yyyy-mm-dd" gives "ymd"; a pattern lacking any of the three letters falls back to
    // "dmy".
    return order.size() == 3 ? order : QStringLiteral("dmy");
}

// Two-digit years fall within 50 years of the present, as users type them.
int expandYear(int year, int digits)
{
    // Three or more typed digits are taken as written, so "024" is the year 24.
    if (digits > 2)
        return year;
    const int current = QDate::currentDate().year();
    // Places the year in the current century, moves it a century back when it lies more than 50
    // years ahead, or a century on when it lies 50 or more years behind. With a current year of
    // 100c + 24, "80" gives 100c - 20 and "30" gives 100c + 30.
    int full = current - current % 100 + year;
    if (full > current + 50)
        full -= 100;
    else if (full <= current - 50)
        full += 100;
    return full;
}
} // namespace

std::optional<QDate> StrToDate(const QString& text, const TFormatSettings& s)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // ISO text (yyyy-mm-dd) is accepted whatever the settings say.
    QDate iso = QDate::fromString(t, Qt::ISODate);
    if (iso.isValid())
        return iso;
    const QStringList parts = t.split(s.dateSeparator);
    // Otherwise the text must split into exactly three parts at the settings' date separator,
    // placed by the order of the short date pattern.
    if (parts.size() != 3)
        return std::nullopt;
    const QString order = dateOrder(s.shortDateFormat);
    int d = 0, m = 0, y = 0, yearDigits = 4;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int v = parts.at(i).trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        switch (order.at(i).unicode()) {
        case 'd':
            d = v;
            break;
        case 'm':
            m = v;
            break;
        default:
            y = v;
            // The typed length of the year part decides whether expandYear widens it.
            yearDigits = int(parts.at(i).trimmed().size());
            break;
        }
    }
    const QDate date(expandYear(y, yearDigits), m, d);
    // QDate refuses impossible dates such as month 13 or 30 February, which then give nullopt.
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

std::optional<QTime> StrToTime(const QString& text, const TFormatSettings& s)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    int msec = 0;
    const int dot = int(t.indexOf(QLatin1Char('.')));
    if (dot >= 0) {
        bool ok = false;
        // The fraction after the first '.' is padded or cut to three digits: ".5" gives 500 ms and
        // ".1234" gives 123.
        msec = t.mid(dot + 1).leftJustified(3, QLatin1Char('0')).left(3).toInt(&ok);
        if (!ok)
            return std::nullopt;
        t.truncate(dot);
    }
    const QStringList parts = t.split(s.timeSeparator);
    // Two or three parts are needed: hours and minutes, with seconds optional and 0 when absent.
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    int values[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        values[i] = parts.at(i).trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const QTime time(values[0], values[1], values[2], msec);
    // QTime refuses out-of-range parts such as hour 24 or minute 60.
    return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}

std::optional<std::pair<QDate, QTime>> StrToDateTimeParts(const QString& text, const TFormatSettings& s)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Text with a 'T' is first tried as ISO with milliseconds; if that fails, the other forms are
    // tried.
    if (t.contains(QLatin1Char('T'))) {
        const QDateTime iso = QDateTime::fromString(t, Qt::ISODateWithMs);
        if (iso.isValid())
            return std::pair(iso.date(), iso.time());
    }
    const int space = int(t.indexOf(QLatin1Char(' ')));
    // With no space, a date alone gives midnight; failing that, text containing the time separator
    // is read as a time on a fixed date.
    if (space < 0) {
        if (const auto d = StrToDate(t, s))
            return std::pair(*d, QTime(0, 0));
        if (t.contains(s.timeSeparator)) {
            if (const auto tm = StrToTime(t, s))
                return std::pair(QDate(1899, 12, 30), *tm);
        }
        return std::nullopt;
    }
    // The first space splits the date from the time, and both halves must read.
    const auto d = StrToDate(t.left(space), s);
    const auto tm = StrToTime(t.mid(space + 1), s);
    if (!d || !tm)
        return std::nullopt;
    return std::pair(*d, *tm);
}

std::optional<QDateTime> StrToDateTime(const QString& text, const TFormatSettings& s)
{
    const QString t = text.trimmed();
    if (t.contains(QLatin1Char('T'))) {
        // An ISO text may carry its own offset, which the parts would lose.
        const QDateTime iso = QDateTime::fromString(t, Qt::ISODateWithMs);
        if (iso.isValid())
            return iso;
    }
    const auto parts = StrToDateTimeParts(t, s);
    if (!parts)
        return std::nullopt;
    // Parts read from typed text form a QDateTime in local time.
    return QDateTime(parts->first, parts->second);
}
