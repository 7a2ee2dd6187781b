/*
 * Builds the condition of a search query from criteria lines and puts it in place of the query's
 * "%WHERE%" marker. BuildWhere walks the lines in order and skips any without a field, a
 * WhereSyntax or a comparison. For each remaining line it picks a template from EmptyConditions,
 * NotEmptyConditions or ComparisonConditions. It turns the typed value into SQL through dateValue,
 * orderedValue or a case-mapped escaped literal, and fills the template with formatSql. It then
 * joins the conditions with the join operator of the line before. The clock and format settings
 * set on the builder steer how date formulas and numbers are read.
 */
#include "components/searchwherebuilder.h"

#include "components/formulatodatetime.h"
#include "components/xursearchdialogintl.h"
#include "components/xursearchdialogtypes.h"
#include "platform/db/zconnection.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace XurSearch;

namespace {

using T = TXurSearchDialogIntl;
// Every condition that BuildWhere adds ends with this line break, so each condition sits on a line
// of its own in the SQL.
const QString kCrLf = QStringLiteral("\r\n");
// The SQL string quote: every database reads '...' as a text, where "..." names a column on most.
constexpr QLatin1Char kQuote('\'');
// The escape character of LIKE patterns: one that no dialect reads as special inside a literal.
constexpr QLatin1Char kLikeEscape('!');

// The field's settings are read as dynamic properties, so a property that is missing reads as 0.
Db::TFieldType fieldType(const TXurSearchDialogField& f)
{
    return Db::TFieldType(f.property("FieldType").toInt());
}
int searchCase(const TXurSearchDialogField& f)
{
    return f.property("SearchCase").toInt();
}
int emptyOperation(const TXurSearchDialogField& f)
{
    return f.property("EmptyOperation").toInt();
}

// Maps the value text with the current locale's case rules. Any case value other than the three
// known ones throws.
QString applyCase(const QString& text, int searchCase)
{
    switch (searchCase) {
    case scMixed:
        return text;
    case scUpper:
        return QLocale().toUpper(text);
    case scLower:
        return QLocale().toLower(text);
    }
    throw EXurSearchDialogException(QStringLiteral("Invalid case value"));
}

} // namespace

SearchWhereBuilder::SearchWhereBuilder(SearchWhereSettings settings)
    : m_settings(std::move(settings)), m_now([] { return QDateTime::currentDateTime(); })
{
}

// Walks the format once, and each '%' consumes the character after it. For example, "UPPER(%s)"
// with {"c.NAME"} gives "UPPER(c.NAME)". Arguments left over are ignored without an error.
QString SearchWhereBuilder::formatSql(const QString& format, const QStringList& args)
{
    QString out;
    int next = 0;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        // A '%' at the very end has no specifier. The null QChar then falls through to the throw.
        const QChar spec = i + 1 < format.size() ? format.at(i + 1) : QChar();
        if (spec == QLatin1Char('%')) {
            out += QLatin1Char('%');
        } else if ((spec == QLatin1Char('s') || spec == QLatin1Char('S')) && next < args.size()) {
            out += args.at(next++);
        } else {
            throw EXurSearchDialogException(
                QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
        }
        // Skips the specifier that has just been handled.
        ++i;
    }
    return out;
}

bool SearchWhereBuilder::backslashEscapes(const QString& protocol)
{
    // Only protocols whose driver is QMYSQL count as escaping with backslashes.
    return TZConnection::driverFor(protocol).driver == QLatin1String("QMYSQL");
}

// "O'Brien" becomes "O''Brien". With BackslashEscapes, "a\b" also becomes "a\\b".
QString SearchWhereBuilder::escapedLiteral(const QString& text) const
{
    QString inside = text;
    if (m_settings.BackslashEscapes)
        inside.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return inside.replace(kQuote, QString(kQuote) + kQuote);
}

QString SearchWhereBuilder::quotedLiteral(const QString& text) const
{
    return kQuote + escapedLiteral(text) + kQuote;
}

// With CaseFormatUpper "UPPER(%s)", the expression "NAME" becomes "UPPER(NAME)". An empty format
// leaves the expression as it is, and an unknown case value throws.
QString SearchWhereBuilder::ApplyCaseFormat(const QString& expression, int searchCase) const
{
    switch (searchCase) {
    case scMixed:
        return expression;
    case scUpper:
        return m_settings.CaseFormatUpper.isEmpty() ? expression : formatSql(m_settings.CaseFormatUpper, {expression});
    case scLower:
        return m_settings.CaseFormatLower.isEmpty() ? expression : formatSql(m_settings.CaseFormatLower, {expression});
    }
    throw EXurSearchDialogException(QStringLiteral("Invalid case value"));
}

QString SearchWhereBuilder::dateValue(const TXurSearchDialogField& field, const QString& text, int line) const
{
    const Db::TFieldType type = fieldType(field);
    QDateTime value;
    try {
        // The text may be a formula, read against m_now and the user's format settings. Any
        // failure to read it becomes a value error for this line.
        value = FormulaToDateTime(text, m_now(), m_format);
    } catch (const EXurSearchDialogException&) {
        const T::Text error = type == Db::ftDate   ? T::ErrorInvalidDate
                              : type == Db::ftTime ? T::ErrorInvalidTime
                                                   : T::ErrorInvalidDateTime;
        throw EXurSearchValueError(SearchDialogIntl().text(error), line);
    }
    // dateValue is only reached for date, time and date-time fields, so every other type gets the
    // date-time format here.
    const QString& format = type == Db::ftDate   ? m_settings.CompareFormatDate
                            : type == Db::ftTime ? m_settings.CompareFormatTime
                                                 : m_settings.CompareFormatDateTime;
    const QString written = formatDateParts(format, value.date(), value.time(), m_format);
    return m_settings.QuotedDateTime ? quotedLiteral(written) : written;
}

// Returns the SQL text of the value for the ordered comparisons. For booleans and other types it
// may also wrap `expression` in the case format, through the reference.
QString SearchWhereBuilder::orderedValue(const TXurSearchDialogField& field, const QString& text, QString& expression,
                                         int line) const
{
    const auto invalidNumber = [line] {
        return EXurSearchValueError(SearchDialogIntl().text(T::ErrorInvalidNumber), line);
    };
    switch (fieldType(field)) {
    case Db::ftSmallint:
    case Db::ftInteger:
    case Db::ftWord:
    case Db::ftAutoInc:
    case Db::ftLargeint: {
        // A large-integer column holds 64-bit values: reading its value as 32 bits would refuse
        // every key past two thousand million.
        bool ok = false;
        // The number is written back from the parsed value, so "007" becomes "7". A value such as
        // "3000000000" fails for a 32-bit column and is refused.
        const qint64 n = fieldType(field) == Db::ftLargeint ? text.toLongLong(&ok, 10) : text.toInt(&ok, 10);
        if (!ok)
            throw invalidNumber();
        return QString::number(n);
    }
    case Db::ftFloat:
    case Db::ftCurrency:
    case Db::ftBCD: {
        const std::optional<double> n = StrToFloat(text, m_format);
        // inf and nan would reach the SQL as bare words.
        if (!n || !std::isfinite(*n))
            throw invalidNumber();
        // The number is read with the user's format settings and written with DecimalChar as the
        // separator, or '.' when DecimalChar is empty.
        TFormatSettings writing = m_format;
        writing.decimalSeparator = m_settings.DecimalChar.isEmpty() ? QLatin1Char('.') : m_settings.DecimalChar.at(0);
        return FloatToStr(*n, writing);
    }
    default:
        break;
    }
    // Other types (booleans, time stamps) compare with the text itself. A number or TRUE/FALSE is
    // written as typed so that boolean columns keep matching; anything else becomes a quoted literal
    // so that no typed text can add SQL of its own.
    try {
        const QString value = applyCase(text, searchCase(field));
        expression = ApplyCaseFormat(expression, searchCase(field));
        static const QRegularExpression bare(QStringLiteral("^(?:[+-]?\\d+(?:\\.\\d+)?|true|false)$"),
                                             QRegularExpression::CaseInsensitiveOption);
        // "-12.5" and "true" in any case are written bare, while "12abc" becomes '12abc'.
        return bare.match(value).hasMatch() ? value : quotedLiteral(value);
    } catch (const EXurSearchDialogException&) {
        // Errors from the case mapping or from a bad case format also reach the user as an
        // invalid-number error on this line.
        throw invalidNumber();
    }
}

QString SearchWhereBuilder::BuildWhere(const QList<SearchCriteriaLine>& lines) const
{
    QString result;
    // Counts the lines that add a condition. The first one gets no operator in front.
    int included = 0;
    int openGroups = 0;
    for (int n = 0; n < lines.size(); ++n) {
        const SearchCriteriaLine& line = lines.at(n);
        if (!line.field)
            continue;
        const TXurSearchDialogField& field = *line.field;
        // The field's SQL expression. Text and boolean values may replace it with a case-wrapped
        // form.
        QString expression = field.property("WhereSyntax").toString();
        if (expression.isEmpty() || !line.comparison)
            continue;
        const TSearchComparison comparison = *line.comparison;
        // Lines can come from stored searches; an ordinal past the tables must not index them.
        if (comparison < scLess || comparison > scNotEmpty)
            throw EXurSearchDialogException(QStringLiteral("Unknown SearchComparison"));
        const bool emptiness = comparison == scEmpty || comparison == scNotEmpty;
        // A stored value out of range takes the nearest end of the range.
        const int emptyOp = std::clamp(emptyOperation(field), int(eoNull), int(eoBoth));
        QString condition;
        if (emptiness) {
            // Double quotes in the templates become single quotes. With eoBoth the template takes
            // the expression twice.
            const QString tmpl = QString(comparison == scEmpty ? EmptyConditions[emptyOp] : NotEmptyConditions[emptyOp])
                                     .replace(QLatin1Char('"'), kQuote);
            condition =
                formatSql(tmpl, emptyOp == eoBoth ? QStringList{expression, expression} : QStringList{expression});
        } else {
            const QString tmpl = QString(ComparisonConditions[comparison]).replace(QLatin1Char('"'), kQuote);
            const QString text = line.value;
            // An empty value skips the line without counting it. Empty and not-empty comparisons
            // never reach this check.
            if (text.isEmpty() && m_settings.IgnoreEmptyValues)
                continue;
            QString value;
            const Db::TFieldType type = fieldType(field);
            // Date, time and date-time fields always go through dateValue, whatever the
            // comparison.
            if (type == Db::ftDate || type == Db::ftTime || type == Db::ftDateTime) {
                value = dateValue(field, text, n);
            } else if (comparison <= scNotEqual) {
                value = orderedValue(field, text, expression, n);
            } else {
                const int sc = searchCase(field);
                if (sc < scMixed || sc > scLower)
                    throw EXurSearchDialogException(QStringLiteral("Invalid case value for search field %1")
                                                        .arg(field.property("FieldName").toString()));
                // The text comparisons get only the escaped inside of a literal here, with no
                // quotes around it.
                value = escapedLiteral(applyCase(text, sc));
                expression = ApplyCaseFormat(expression, sc);
            }
            // "starts with", "contains" and "ends with" look for the typed text itself: a % or _ in
            // it is escaped so that it matches only itself, not any text.
            const bool pattern = comparison >= scBeginsWith && comparison <= scNotEndsWith;
            QString escape;
            if (pattern
                && (value.contains(QLatin1Char('%')) || value.contains(QLatin1Char('_'))
                    || value.contains(kLikeEscape))) {
                // The escape character is doubled first, so the escapes added after it are not
                // doubled too. For example, "50%_!" becomes "50!%!_!!", followed by ESCAPE '!'.
                value.replace(kLikeEscape, QString(2, kLikeEscape));
                value.replace(QLatin1Char('%'), QString(kLikeEscape) + QLatin1Char('%'));
                value.replace(QLatin1Char('_'), QString(kLikeEscape) + QLatin1Char('_'));
                escape = QStringLiteral(" ESCAPE '") + kLikeEscape + kQuote;
            }
            condition = expression + QLatin1Char(' ') + formatSql(tmpl, {value}) + escape;
        }
        ++included;
        if (included == 1) {
            result += QLatin1Char('(') + condition + QStringLiteral(") ") + kCrLf;
            continue;
        }
        // The operator comes from the line just before in the list, even when that line added no
        // condition. It is AND when that line has no operator.
        const TSearchOperator op = n > 0 && lines.at(n - 1).joinOperator ? *lines.at(n - 1).joinOperator : soAnd;
        if (op < soAnd || op > soOrAll)
            throw EXurSearchDialogException(QStringLiteral("Unknown SearchOperator"));
        const QString& keyword = SqlOperators[op];
        // AND and OR join directly. Any other operator opens a parenthesis that stays open to the
        // end. For example, c1, then such an operator K, then c2 gives "(c1)", then "K (", then
        // "(c2)" on following lines, closed by the final ')'.
        if (op == soAnd || op == soOr) {
            result += keyword + QStringLiteral(" (") + condition + QStringLiteral(") ") + kCrLf;
        } else {
            result +=
                keyword + QStringLiteral(" (") + kCrLf + QLatin1Char('(') + condition + QStringLiteral(") ") + kCrLf;
            ++openGroups;
        }
    }
    // Closes one parenthesis for each group opened above.
    result += QString(openGroups, QLatin1Char(')'));
    // With AdditionalWhere "x=1" and a single condition c1, the result is "((c1) <CR LF>) AND
    // (x=1)". With no condition, it is "x=1" alone.
    if (!m_settings.AdditionalWhere.isEmpty())
        result = result.isEmpty() ? m_settings.AdditionalWhere
                                  : QLatin1Char('(') + result + QStringLiteral(") AND (") + m_settings.AdditionalWhere
                                        + QLatin1Char(')');
    return result;
}

QString SearchWhereBuilder::ReplaceWhere(const QString& queryText, const QList<SearchCriteriaLine>& lines,
                                         bool additionalWhereOnly) const
{
    // The lines are ignored when only the additional condition is asked for.
    QString condition = additionalWhereOnly ? m_settings.AdditionalWhere : BuildWhere(lines);
    if (condition.isEmpty())
        condition = m_settings.TrueExpression;
    QString result = queryText;
    // Only the first marker is replaced, and 7 is its length. A query without the marker comes
    // back unchanged.
    const qsizetype at = result.indexOf(QStringLiteral("%WHERE%"), 0, Qt::CaseInsensitive);
    if (at >= 0)
        result.replace(at, 7, condition);
    return result;
}
