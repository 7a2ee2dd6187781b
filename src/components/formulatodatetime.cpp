/*
 * Evaluates the search dialog's date formulas into wall-clock moments. The text loses its blanks
 * and is upper-cased in ASCII, then each keyword text from SearchDialogIntl is tried in turn: the
 * R keywords first (offsets from the present moment or today's midnight), then the plain ones
 * (offsets from the start of the current minute, hour, day, week, month, quarter or year), then
 * NOW, and last the untouched text as a short date. A keyword that prefixes the text but is
 * followed by no integer raises, and that raise ends the whole evaluation with false, so the first
 * keyword of the chain that prefixes the text decides. Every result is built through naive, in
 * UTC, so the arithmetic never meets a time zone change.
 */
#include "components/formulatodatetime.h"

#include "components/xursearchdialogconst.h"
#include "components/xursearchdialogintl.h"

namespace {

using T = TXurSearchDialogIntl;

// Keeps the date and clock fields as they are and only labels them UTC, so addSecs and addDays
// count plain wall-clock units; the time defaults to midnight.
QDateTime naive(const QDate& date, const QTime& time = QTime(0, 0))
{
    return QDateTime(date, time, Qt::UTC);
}

QDateTime startOfDay(const QDateTime& value)
{
    return naive(value.date());
}

// ASCII-only upper-casing: letters outside A-Z keep their case, as keyword texts are compared exactly.
QString asciiUpper(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return out;
}

// QDate::addMonths puts a day the target month lacks on its last day: 31 January plus one month
// gives 28 or 29 February. The clock time is carried over unchanged.
QDateTime addMonthsClamped(const QDateTime& value, int months)
{
    return naive(value.date().addMonths(months), value.time());
}

} // namespace

bool MatchFormulaKeyword(const QString& keyword, const QString& text, int& offset)
{
    if (!text.startsWith(keyword))
        return false;
    if (text.size() == keyword.size()) {
        offset = 0;
        return true;
    }
    // Example: keyword "DAY" and text "DAY-1" leave "-1", read as -1.
    const QString rest = text.mid(keyword.size());
    bool ok = false;
    const int n = rest.toInt(&ok, 10);
    // Refuses blanks around the number even where toInt would accept them. TryFormulaToDateTime
    // strips blanks first, so this only matters to other callers.
    if (!ok || rest.trimmed() != rest)
        throw EXurSearchDialogException(QStringLiteral("'%1' is not a valid integer value").arg(rest));
    offset = n;
    return true;
}

QDateTime StartOfMinute(const QDateTime& value)
{
    return naive(value.date(), QTime(value.time().hour(), value.time().minute()));
}

QDateTime StartOfHour(const QDateTime& value)
{
    return naive(value.date(), QTime(value.time().hour(), 0));
}

QDateTime StartOfQuarter(const QDateTime& value)
{
    const QDate d = value.date();
    // Example: month 8 gives (7 / 3) * 3 + 1 = 7, so an August date yields 1 July at 00:00.
    return naive(QDate(d.year(), (d.month() - 1) / 3 * 3 + 1, 1));
}

QDateTime IncQuarter(int n, const QDateTime& value)
{
    // (month - 1) % 3 is how far the value lies past its quarter's first month. For a May date, 4
    // % 3 = 1, so the move is 3n - 1 months: April plus 3n months.
    return addMonthsClamped(value, 3 * n - (value.date().month() - 1) % 3);
}

QDateTime IncHalfYear(int n, const QDateTime& value)
{
    // The same rule in steps of six: for a September date, 8 % 6 = 2, so the result is July plus
    // 6n months.
    return addMonthsClamped(value, 6 * n - (value.date().month() - 1) % 6);
}

bool TryFormulaToDateTime(const QString& text, QDateTime& value, const QDateTime& now, const TFormatSettings& settings)
{
    const TXurSearchDialogIntl& texts = SearchDialogIntl();
    QString s = text;
    s.remove(QLatin1Char(' '));
    s = asciiUpper(s);
    // present and today are the basis of every keyword below; offsets are applied to them, never
    // to now itself.
    const QDateTime present = naive(now.date(), now.time());
    const QDateTime today = startOfDay(present);
    const QDate d = present.date();
    try {
        int n = 0;
        // n receives the offset of the keyword that matched and is read by the branch that
        // follows.
        auto is = [&](T::Text keyword) { return MatchFormulaKeyword(texts.text(keyword), s, n); };
        if (is(T::DateTimeValueRSecond))
            value = present.addSecs(n);
        else if (is(T::DateTimeValueRMinute))
            value = present.addSecs(qint64(n) * 60);
        else if (is(T::DateTimeValueRHour))
            value = present.addSecs(qint64(n) * 3600);
        else if (is(T::DateTimeValueRDay))
            value = today.addDays(n);
        else if (is(T::DateTimeValueRWeek))
            value = today.addDays(qint64(n) * 7);
        else if (is(T::DateTimeValueRMonth))
            value = addMonthsClamped(today, n);
        else if (is(T::DateTimeValueRQuarter))
            value = addMonthsClamped(today, 3 * n);
        else if (is(T::DateTimeValueRYear))
            value = naive(d.addYears(n));
        else if (is(T::DateTimeValueSecond))
            value = present.addSecs(n);
        else if (is(T::DateTimeValueMinute))
            value = StartOfMinute(present).addSecs(qint64(n) * 60);
        else if (is(T::DateTimeValueHour))
            value = StartOfHour(present).addSecs(qint64(n) * 3600);
        else if (is(T::DateTimeValueDay))
            value = today.addDays(n);
        else if (is(T::DateTimeValueWeek))
            value = today.addDays(1 - d.dayOfWeek() + qint64(n) * 7);
        else if (is(T::DateTimeValueMonth))
            value = addMonthsClamped(naive(QDate(d.year(), d.month(), 1)), n);
        else if (is(T::DateTimeValueQuarter))
            value = IncQuarter(n, StartOfQuarter(present));
        else if (is(T::DateTimeValueHalfYear))
            value = IncHalfYear(n, naive(QDate(d.year(), 1, 1)));
        else if (is(T::DateTimeValueYear))
            value = naive(QDate(d.year() + n, 1, 1));
        else if (s == texts.text(T::DateTimeValueNow))
            value = present;
        else {
            // Parses the original text, not the blank-stripped, upper-cased copy used for the
            // keywords.
            const std::optional<QDate> date = StrToDate(text, settings);
            if (!date || !date->isValid())
                return false;
            value = naive(*date);
        }
    } catch (const std::exception&) {
        // Catches the raise of MatchFormulaKeyword for a keyword followed by no integer, and any
        // other std::exception thrown inside the try.
        return false;
    }
    // A result outside QDateTime's range, from a very large offset, comes out invalid and so
    // counts as no value.
    return value.isValid();
}

QDateTime FormulaToDateTime(const QString& text, const QDateTime& now, const TFormatSettings& settings)
{
    QDateTime value;
    // Turns the false of TryFormulaToDateTime into the localized invalid-formula message.
    if (!TryFormulaToDateTime(text, value, now, settings))
        throw EXurSearchDialogException(SearchDialogIntl().text(T::ErrorInvalidDateTimeFormula));
    return value;
}
