// The libraries that need only the language and Qt Core: DateUtils, Variants, Math and
// StrUtils here, System in systemlibrary.cpp and the locale-free SysUtils in sysutilslibrary.cpp.

#include "platform/script/lang/corelibraries.h"

#include <cmath>
#include <limits>

namespace Script {

using namespace CoreLibrary;

namespace {
// Milliseconds in one day (24 × 60 × 60 × 1000); a date-time's fraction times this gives the
// milliseconds since midnight.
constexpr double kMSecsPerDay = 86400000.0;
constexpr double kUnixEpoch = 25569.0;     // 1970-01-01 as a date-time
constexpr double kJulianEpoch = 2415018.5; // the Julian day of 1899-12-30, a date-time's zero

// Date-times reach these routines as floats of days since 1899-12-30 and leave through dt, so
// results keep the date-time type; dateOf takes the day from the floor and timeOf the time from
// the fraction.
void declareDateUtils(Library& l)
{
    l.addRoutine("YearOf", 1, 1, [](Ctx& c) { return Value(qint64(dateOf(flt(c, 0)).year())); });
    l.addRoutine("MonthOf", 1, 1, [](Ctx& c) { return Value(qint64(dateOf(flt(c, 0)).month())); });
    l.addRoutine("DayOf", 1, 1, [](Ctx& c) { return Value(qint64(dateOf(flt(c, 0)).day())); });
    l.addRoutine("HourOf", 1, 1, [](Ctx& c) { return Value(qint64(timeOf(flt(c, 0)).hour())); });
    l.addRoutine("MinuteOf", 1, 1, [](Ctx& c) { return Value(qint64(timeOf(flt(c, 0)).minute())); });
    l.addRoutine("SecondOf", 1, 1, [](Ctx& c) { return Value(qint64(timeOf(flt(c, 0)).second())); });
    l.addRoutine("MilliSecondOf", 1, 1, [](Ctx& c) { return Value(qint64(timeOf(flt(c, 0)).msec())); });
    // Registers one Inc routine that adds `unit` days per step; the optional step count is read as
    // a float and defaults to 1, so IncHour(v, 3) adds 3 × 1/24 = 0.125 days.
    auto add = [&l](const char* name, double unit) {
        l.addRoutine(QString::fromLatin1(name), 1, 2,
                     [unit](Ctx& c) { return dt(flt(c, 0) + unit * (c.count() > 1 ? flt(c, 1) : 1)); });
    };
    add("IncDay", 1);
    add("IncWeek", 7);
    add("IncHour", 1.0 / 24);
    add("IncMinute", 1.0 / 1440);
    add("IncSecond", 1.0 / 86400);
    // Unlike the routines above, the count is read as an integer: IncMilliSecond(v, 500) adds 500
    // / 86400000 days.
    l.addRoutine("IncMilliSecond", 1, 2,
                 [](Ctx& c) { return dt(flt(c, 0) + double(c.count() > 1 ? num(c, 1) : 1) / kMSecsPerDay); });
    // Unix time counts whole seconds from 1970-01-01; the milliseconds of a moment are dropped.
    l.addRoutine("DateTimeToUnix", 1, 1, [](Ctx& c) {
        const double v = flt(c, 0);
        // Rounding to whole milliseconds first removes float noise; then the part below a second
        // is taken off toward zero and the 1970 offset subtracted. Example: 25569.5 gives
        // 2209204800000 ms, no remainder, 2209204800 s minus 25569 × 86400, so 43200.
        const double wholeMs = std::round(v * kMSecsPerDay);
        const double ms = std::fmod(std::fabs(wholeMs), 1000.0);
        return Value(qint64(std::llround((wholeMs - std::copysign(ms, wholeMs)) / 1000.0 - kUnixEpoch * 86400)));
    });
    // The inverse: 43200 seconds gives 25569 + 0.5 = 25569.5, with any part of a day kept as the
    // fraction.
    l.addRoutine("UnixToDateTime", 1, 1, [](Ctx& c) { return dt(kUnixEpoch + double(num(c, 0)) / 86400); });
    // Julian dates and date-times differ only by kJulianEpoch, so each direction is one
    // subtraction or addition; DateTimeToJulianDate returns a plain float, not a date-time.
    l.addRoutine("JulianDateToDateTime", 1, 1, [](Ctx& c) { return dt(flt(c, 0) - kJulianEpoch); });
    l.addRoutine("DateTimeToJulianDate", 1, 1, [](Ctx& c) { return Value(flt(c, 0) + kJulianEpoch); });
    l.addRoutine("IncYear", 1, 2, [](Ctx& c) {
        const double v = flt(c, 0);
        // The years are added to the calendar date by QDate::addYears, which moves 29 February to
        // 28 February in a non-leap year, and the original time-of-day fraction is added back.
        return dt(toScriptDate(dateOf(v).addYears(int(c.count() > 1 ? num(c, 1) : 1))) + (v - std::floor(v)));
    });
    // These count whole units of the absolute gap, truncated; the 1e-9 lets a gap that float
    // arithmetic left just under a whole number, such as 0.9999999999 days, still count as 1.
    l.addRoutine("DaysBetween", 2, 2,
                 [](Ctx& c) { return Value(qint64(std::trunc(std::fabs(flt(c, 0) - flt(c, 1)) + 1e-9))); });
    l.addRoutine("HoursBetween", 2, 2,
                 [](Ctx& c) { return Value(qint64(std::trunc(std::fabs(flt(c, 0) - flt(c, 1)) * 24 + 1e-9))); });
    l.addRoutine("MinutesBetween", 2, 2,
                 [](Ctx& c) { return Value(qint64(std::trunc(std::fabs(flt(c, 0) - flt(c, 1)) * 1440 + 1e-9))); });
    l.addRoutine("DaysInMonth", 1, 1, [](Ctx& c) { return Value(qint64(dateOf(flt(c, 0)).daysInMonth())); });
    // Takes year and month directly; day 1 is there only to build a date whose month length can be
    // read.
    l.addRoutine("DaysInAMonth", 2, 2,
                 [](Ctx& c) { return Value(qint64(QDate(int(num(c, 0)), int(num(c, 1)), 1).daysInMonth())); });
    l.addRoutine("StartOfTheMonth", 1, 1, [](Ctx& c) {
        const QDate d = dateOf(flt(c, 0));
        return dt(toScriptDate(QDate(d.year(), d.month(), 1)));
    });
    l.addRoutine("EndOfTheMonth", 1, 1, [](Ctx& c) {
        const QDate d = dateOf(flt(c, 0));
        // 86399999 / 86400000 of a day is 23:59:59.999, the last millisecond timeOf can return, so
        // the end of a month or year is its final day at that moment.
        return dt(toScriptDate(QDate(d.year(), d.month(), d.daysInMonth())) + 86399999.0 / 86400000.0);
    });
    l.addRoutine("StartOfTheYear", 1, 1,
                 [](Ctx& c) { return dt(toScriptDate(QDate(dateOf(flt(c, 0)).year(), 1, 1))); });
    l.addRoutine("EndOfTheYear", 1, 1, [](Ctx& c) {
        return dt(toScriptDate(QDate(dateOf(flt(c, 0)).year(), 12, 31)) + 86399999.0 / 86400000.0);
    });
    // 1 = Monday ... 7 = Sunday.
    l.addRoutine("DayOfTheWeek", 1, 1, [](Ctx& c) { return Value(qint64(dateOf(flt(c, 0)).dayOfWeek())); });
    // Today, Yesterday and Tomorrow carry no time: the whole day count of the current local date,
    // minus or plus one.
    l.addRoutine("Today", 0, 0, [](Ctx&) { return dt(toScriptDate(QDate::currentDate())); });
    l.addRoutine("Yesterday", 0, 0, [](Ctx&) { return dt(toScriptDate(QDate::currentDate()) - 1); });
    l.addRoutine("Tomorrow", 0, 0, [](Ctx&) { return dt(toScriptDate(QDate::currentDate()) + 1); });
    l.addRoutine("DateOf", 1, 1, [](Ctx& c) { return dt(std::floor(flt(c, 0))); });
    // floor keeps the result in [0, 1) for negative values too: TimeOf(-1.25) is -1.25 - (-2) =
    // 0.75.
    l.addRoutine("TimeOf", 1, 1, [](Ctx& c) {
        const double v = flt(c, 0);
        return dt(v - std::floor(v));
    });
    l.addRoutine("IsSameDay", 2, 2, [](Ctx& c) { return Value(std::floor(flt(c, 0)) == std::floor(flt(c, 1))); });
    l.addRoutine("EncodeDateTime", 7, 7, [](Ctx& c) {
        const QDate d(int(num(c, 0)), int(num(c, 1)), int(num(c, 2)));
        const QTime t(int(num(c, 3)), int(num(c, 4)), int(num(c, 5)), int(num(c, 6)));
        // convertError does not return, so a part out of range, such as month 13 or minute 60,
        // ends the call with EConvertError before any date-time is built.
        if (!d.isValid() || !t.isValid())
            convertError(QStringLiteral("Invalid argument to date encode"));
        return dt(QDateTime(d, t));
    });
}

void declareVariants(Library& l)
{
    l.addConstant("Null", Value::null());
    // Value() is the unassigned value, which VarIsEmpty tests; Null is a distinct value.
    l.addConstant("Unassigned", Value());
    // Type codes a script can compare with VarType; VarType answers 0, 1, 5, 7, 11, 20 and 258
    // from this table, and 0x200C and 9 besides.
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
    // Same test as VarIsEmpty: true only for an unassigned value.
    l.addRoutine("VarIsClear", 1, 1, [](Ctx& c) { return Value(c.arg(0).isUnassigned()); });
    l.addRoutine("VarIsArray", 1, 1, [](Ctx& c) { return Value(c.arg(0).arrayData() != nullptr); });
    l.addRoutine("VarIsStr", 1, 1, [](Ctx& c) { return Value(c.arg(0).isString()); });
    // Only integers and floats count; a date-time, though held as days, is not numeric here.
    l.addRoutine("VarIsNumeric", 1, 1,
                 [](Ctx& c) { return Value(c.arg(0).isInteger() || c.arg(0).type() == ValueType::Float); });
    // Null becomes the empty string; every other value, unassigned included, goes through
    // toString.
    l.addRoutine("VarToStr", 1, 1, [](Ctx& c) { return Value(c.arg(0).isNull() ? QString() : c.arg(0).toString()); });
    // Unlike VarToStr, falls back to the second argument for both null and unassigned.
    l.addRoutine("VarToStrDef", 2, 2, [](Ctx& c) {
        return c.arg(0).isNull() || c.arg(0).isUnassigned() ? Value(str(c, 1)) : Value(c.arg(0).toString());
    });
    // Integers report varInt64 (20) and strings varUString (258); arrays report 0x200C, the
    // varArray bit joined with varVariant (12).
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
    // A scalar argument becomes a one-element array, since arrayItems wraps any non-array value.
    l.addRoutine("VarArrayOf", 1, 1, [](Ctx& c) { return Value::array(arrayItems(c.arg(0))); });
    l.addRoutine("VarArrayCreate", 2, 2, [](Ctx& c) {
        const QList<Value> bounds = arrayItems(c.arg(0));
        // The first argument must be an array of exactly two items, low and high.
        if (bounds.size() != 2)
            Interpreter::raise(QStringLiteral("EVariantError"),
                               QStringLiteral("VarArrayCreate takes one pair of bounds"));
        const qint64 low = bounds[0].toInteger(), high = bounds[1].toInteger();
        // Length is high - low + 1, so bounds [1, 3] make three items; high more than one below
        // low gives an empty array, and a length past kMaxLength raises ERangeError. Items start
        // as Value(), unassigned.
        QList<Value> items(checkedLength(high - low + 1));
        return Value::array(std::move(items), low);
    });
    l.addRoutine("VarArrayLowBound", 2, 2, [](Ctx& c) {
        const ArrayData* a = c.arg(0).arrayData();
        // A non-array answers 0 here and -1 from VarArrayHighBound, so a loop from low to high
        // runs no times.
        return Value(a ? a->low : qint64(0));
    });
    l.addRoutine("VarArrayHighBound", 2, 2, [](Ctx& c) {
        const ArrayData* a = c.arg(0).arrayData();
        // For an empty array this is low - 1.
        return Value(a ? a->low + a->items.size() - 1 : qint64(-1));
    });
}

void declareMath(Library& l)
{
    l.addRoutine("Max", 2, 2, [](Ctx& c) {
        // Two integers keep integer type and compare exactly; any other mix compares as floats and
        // returns a float.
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
    // Unlike Power, the exponent is converted to an integer before std::pow.
    l.addRoutine("IntPower", 2, 2, [](Ctx& c) { return Value(std::pow(flt(c, 0), double(num(c, 1)))); });
    l.addRoutine("Ceil", 1, 1, [](Ctx& c) { return Value(qint64(std::ceil(flt(c, 0)))); });
    l.addRoutine("Floor", 1, 1, [](Ctx& c) { return Value(qint64(std::floor(flt(c, 0)))); });
    l.addRoutine("Log10", 1, 1, [](Ctx& c) { return Value(std::log10(flt(c, 0))); });
    l.addRoutine("Tan", 1, 1, [](Ctx& c) { return Value(std::tan(flt(c, 0))); });
    // RoundTo(x, -2) rounds to hundredths, halves to even like Round.
    l.addRoutine("RoundTo", 2, 2, [](Ctx& c) {
        // -2 digits give scale 100: 1234.5678 becomes 123456.78, rounds to 123457 and divides back
        // to 1234.57. std::nearbyint in the default rounding mode sends exact halves to even, so
        // 0.125 gives 0.12.
        const double scale = std::pow(10.0, double(-num(c, 1)));
        return Value(std::nearbyint(flt(c, 0) * scale) / scale);
    });
    l.addRoutine("SimpleRoundTo", 1, 2, [](Ctx& c) {
        // Digits default to -2; std::round sends halves away from zero, so SimpleRoundTo(0.125)
        // gives 0.13 where RoundTo gives 0.12.
        const double scale = std::pow(10.0, double(-(c.count() > 1 ? num(c, 1) : -2)));
        return Value(std::round(flt(c, 0) * scale) / scale);
    });
    l.addRoutine("IfThen", 2, 3, [](Ctx& c) {
        // Without a third argument the false branch is the integer 0.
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
    // Base first: LogN(2, 8) is ln 8 / ln 2 = 3.
    l.addRoutine("LogN", 2, 2, [](Ctx& c) { return Value(std::log(flt(c, 1)) / std::log(flt(c, 0))); });
    l.addRoutine("Sign", 1, 1, [](Ctx& c) {
        const double f = flt(c, 0);
        // NaN fails both comparisons and gives 0.
        return Value(qint64(f > 0 ? 1 : f < 0 ? -1 : 0));
    });
    l.addRoutine("Hypot", 2, 2, [](Ctx& c) { return Value(std::hypot(flt(c, 0), flt(c, 1))); });
    l.addRoutine("DegToRad", 1, 1, [](Ctx& c) { return Value(flt(c, 0) * M_PI / 180); });
    l.addRoutine("RadToDeg", 1, 1, [](Ctx& c) { return Value(flt(c, 0) * 180 / M_PI); });
    l.addRoutine("InRange", 3, 3, [](Ctx& c) { return Value(flt(c, 0) >= flt(c, 1) && flt(c, 0) <= flt(c, 2)); });
    l.addRoutine("EnsureRange", 3, 3, [](Ctx& c) {
        // The upper bound is raised to at least the lower one before qBound, so when high is below
        // low every value maps to low: EnsureRange(5, 10, 3) gives 10.
        if (c.arg(0).isInteger() && c.arg(1).isInteger() && c.arg(2).isInteger())
            return Value(qBound(c.arg(1).rawInt(), c.arg(0).rawInt(), qMax(c.arg(1).rawInt(), c.arg(2).rawInt())));
        return Value(qBound(flt(c, 1), flt(c, 0), qMax(flt(c, 1), flt(c, 2))));
    });
}

void declareStrUtils(Library& l)
{
    // Negative counts are clamped to 0, giving the empty string.
    l.addRoutine("LeftStr", 2, 2, [](Ctx& c) { return Value(str(c, 0).left(int(qMax<qint64>(0, num(c, 1))))); });
    l.addRoutine("RightStr", 2, 2, [](Ctx& c) { return Value(str(c, 0).right(int(qMax<qint64>(0, num(c, 1))))); });
    l.addRoutine("MidStr", 3, 3, [](Ctx& c) {
        // The start is 1-based and clamped to at least 1: MidStr('Hello', 2, 3) is mid(1, 3),
        // 'ell'.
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
        // The bytes are claimed from the runtime before the string is built: DupeString('ab', 3)
        // reserves 6 × 2 = 12 bytes and returns 'ababab'. An empty s or n of 0 gives length 0 and
        // the empty string.
        c.runtime.reserveMemory(length * qint64(sizeof(QChar)));
        if (length == 0)
            return Value(QString());
        return Value(s.repeated(int(n)));
    });
    // Both replace every occurrence; the Text variant ignores case. An empty search string leaves
    // the text unchanged.
    l.addRoutine("AnsiReplaceStr", 3, 3,
                 [](Ctx& c) { return Value(replaceText(str(c, 0), str(c, 1), str(c, 2), true, false)); });
    l.addRoutine("AnsiReplaceText", 3, 3,
                 [](Ctx& c) { return Value(replaceText(str(c, 0), str(c, 1), str(c, 2), true, true)); });
    l.addRoutine("AnsiContainsText", 2, 2,
                 [](Ctx& c) { return Value(str(c, 0).contains(str(c, 1), Qt::CaseInsensitive)); });
    l.addRoutine("AnsiContainsStr", 2, 2, [](Ctx& c) { return Value(str(c, 0).contains(str(c, 1))); });
    // The substring comes first and the text second, so StartsText('ab', 'ABC') is true; each Ansi
    // name behaves like its plain one.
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
        // The offset is 1-based and clamped to at least 1; adding 1 to indexOf's 0-based answer
        // makes a miss return 0. PosEx('b', 'abcb', 3) searches from index 2, finds 3 and returns
        // 4.
        const qint64 offset = c.count() > 2 ? qMax<qint64>(1, num(c, 2)) : 1;
        return Value(qint64(str(c, 1).indexOf(str(c, 0), offset - 1) + 1));
    });
    // This IfThen converts both branches to strings and gives the empty string when the third
    // argument is absent.
    l.addRoutine("IfThen", 2, 3, [](Ctx& c) {
        return c.arg(0).toBoolean() ? Value(str(c, 1)) : Value(c.count() > 2 ? str(c, 2) : QString());
    });
}
}

void registerCoreLibraries()
{
    // A function-local static is initialized once, even with concurrent callers, so only the first
    // call registers the libraries.
    static const bool done = [] {
        registerLibrary(QStringLiteral("System"), declareSystem);
        registerLibrary(QStringLiteral("SysUtils"), declareLanguageSysUtils);
        registerLibrary(QStringLiteral("DateUtils"), declareDateUtils);
        registerLibrary(QStringLiteral("Variants"), declareVariants);
        registerLibrary(QStringLiteral("Math"), declareMath);
        registerLibrary(QStringLiteral("StrUtils"), declareStrUtils);
        return true;
    }();
    (void)done;
}

} // namespace Script
