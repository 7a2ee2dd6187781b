#pragma once

#include "components/xursearchdialogconst.h"
#include "platform/base/formatsettings.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class TXurSearchDialogField;

// A value error of one criteria line; Line (0-based) is the line whose value box takes the focus.
class EXurSearchValueError : public EXurSearchDialogException
{
public:
    EXurSearchValueError(const QString& message, int line) : EXurSearchDialogException(message), m_line(line) {}
    int line() const { return m_line; }

private:
    int m_line;
};

// What one criteria line of the search window holds: the chosen field, comparison and operator
// (absent when the box has no choice) and the value text as typed.
struct SearchCriteriaLine {
    const TXurSearchDialogField* field = nullptr;
    std::optional<XurSearch::TSearchComparison> comparison;
    QString value;
    std::optional<XurSearch::TSearchOperator> joinOperator;
};

// The dialog settings the WHERE text depends on; defaults are those of a new dialog.
struct SearchWhereSettings {
    // Kept for stored dialogs; values are always written as standard SQL string literals ('...'),
    // since a double quote names a column on most databases and would turn a typed value into one.
    QString QuoteChar = QStringLiteral("'");
    // The database reads a backslash inside a string literal as an escape (MySQL and MariaDB as
    // they come): backslashes in values are then doubled too. `backslashEscapes(protocol)` tells.
    bool BackslashEscapes = false;
    QString DecimalChar = QStringLiteral(".");
    bool QuotedDateTime = true;
    QString CompareFormatDate = QStringLiteral("YYYYMMDD");
    QString CompareFormatTime = QStringLiteral("HHNNSS");
    QString CompareFormatDateTime = QStringLiteral("YYYYMMDD");
    QString CaseFormatUpper;
    QString CaseFormatLower;
    bool IgnoreEmptyValues = true;
    QString AdditionalWhere;
    QString TrueExpression = QStringLiteral("1=1");
};

// Turns criteria lines into the condition of the search SQL and puts it in place of the query's
// "%WHERE%" marker. The SQL runs as text, so every value a user typed reaches it either re-written
// from a parsed number or date, or as a string literal of the database's dialect: between single
// quotes, with a single quote doubled (and a backslash, where the dialect escapes with it).
class SearchWhereBuilder
{
public:
    explicit SearchWhereBuilder(SearchWhereSettings settings = {});
    virtual ~SearchWhereBuilder() = default;

    const SearchWhereSettings& settings() const { return m_settings; }
    // The present moment for date formulas and the user's number and date formats (tests fix them).
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }
    void setFormatSettings(const TFormatSettings& settings) { m_format = settings; }

    // The field expression wrapped by the upper or lower case format ("%s" = the expression).
    virtual QString ApplyCaseFormat(const QString& expression, int searchCase) const;
    // The condition of the lines; empty when no line contributes and there is no AdditionalWhere.
    virtual QString BuildWhere(const QList<SearchCriteriaLine>& lines) const;
    // QueryText with its first "%WHERE%" (any case) replaced by the condition (TrueExpression when
    // empty). additionalWhereOnly: the window is setting itself up with no preset chosen.
    virtual QString ReplaceWhere(const QString& queryText, const QList<SearchCriteriaLine>& lines,
                                 bool additionalWhereOnly = false) const;

    // A format text whose "%s" take the arguments in turn and "%%" is a percent sign; any other
    // specifier, or too few arguments, raises EXurSearchDialogException.
    static QString formatSql(const QString& format, const QStringList& args);
    // Whether the database of a connection protocol reads backslashes in string literals as escapes.
    static bool backslashEscapes(const QString& protocol);

private:
    // The inside of a string literal holding `text`, and the whole literal.
    QString escapedLiteral(const QString& text) const;
    QString quotedLiteral(const QString& text) const;
    QString dateValue(const TXurSearchDialogField& field, const QString& text, int line) const;
    QString orderedValue(const TXurSearchDialogField& field, const QString& text, QString& expression, int line) const;

    SearchWhereSettings m_settings;
    std::function<QDateTime()> m_now;
    TFormatSettings m_format = FormatSettings();
};
