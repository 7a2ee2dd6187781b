/*
 * Gives each SQL dialect the builder knows its identifier quoting, its folding of unquoted names
 * and its quoting of typed values, plus the lists the dialect and version pickers show.
 * quoteIdentifier chooses bare or quoted from a plain-word pattern, a keyword set and the case the
 * dialect folds to. foldsToUpper feeds both quoteIdentifier and foldUnquoted, so a name written
 * bare folds back to itself. quoteQualified quotes each half of a dotted name through
 * quoteIdentifier.
 */
#include "platform/querybuilder/sqldialect.h"

#include <QRegularExpression>
#include <QSet>

namespace {
// Built once, on the first call, and kept in a function-level static. Entries are upper case, so
// callers test name.toUpper() against it.
const QSet<QString>& keywords()
{
    // Words a bare identifier must not be: the statement's own keywords and those the servers
    // reserve most often.
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w :
             {"ALL",       "AND",   "ANY",      "AS",    "ASC",    "AVG",    "BETWEEN", "BY",      "CASE",
              "CAST",      "CHECK", "COLUMN",   "COUNT", "CREATE", "CROSS",  "CURRENT", "DATE",    "DEFAULT",
              "DELETE",    "DESC",  "DISTINCT", "DROP",  "ELSE",   "END",    "EXISTS",  "FALSE",   "FOR",
              "FOREIGN",   "FROM",  "FULL",     "GROUP", "HAVING", "IN",     "INDEX",   "INNER",   "INSERT",
              "INTO",      "IS",    "JOIN",     "KEY",   "LEFT",   "LIKE",   "LIMIT",   "MAX",     "MIN",
              "NATURAL",   "NOT",   "NULL",     "ON",    "OR",     "ORDER",  "OUTER",   "PRIMARY", "REFERENCES",
              "RIGHT",     "ROWS",  "SELECT",   "SET",   "SOME",   "SUM",    "TABLE",   "THEN",    "TIME",
              "TIMESTAMP", "TO",    "TRUE",     "UNION", "UNIQUE", "UPDATE", "USER",    "USING",   "VALUE",
              "VALUES",    "VIEW",  "WHEN",     "WHERE", "WITH"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

// Dialects whose servers fold unquoted names to upper case. foldUnquoted and quoteIdentifier both
// test it, so they agree on which case a bare name must have.
bool foldsToUpper(SqlSyntax d)
{
    return d == SqlSyntax::Oracle || d == SqlSyntax::Firebird || d == SqlSyntax::InterBase || d == SqlSyntax::Ansi92
           || d == SqlSyntax::Ansi89;
}
}

// Several codes share one result: 70 and 72 both give Access JET 3, and 71 and 73 to 75 give JET
// 4. Any code not listed here gives ANSI SQL/92 with an empty version.
TSyntaxProvider TSyntaxProvider::fromCode(int code)
{
    auto p = [](SqlSyntax d, const char* v = "") { return TSyntaxProvider{d, QString::fromLatin1(v)}; };
    switch (code) {
    case 1:
        return p(SqlSyntax::Ansi89);
    case 10:
        return p(SqlSyntax::MSSQL, "7");
    case 11:
        return p(SqlSyntax::MSSQL, "2000");
    case 12:
        return p(SqlSyntax::MSSQL, "2005");
    case 20:
        return p(SqlSyntax::MySQL, "3.0.0");
    case 21:
        return p(SqlSyntax::MySQL, "4.0.0");
    case 22:
        return p(SqlSyntax::MySQL, "4.1.0");
    case 23:
        return p(SqlSyntax::MySQL, "5.0.0");
    case 30:
        return p(SqlSyntax::PostgreSQL);
    case 40:
        return p(SqlSyntax::SQLite);
    case 50:
        return p(SqlSyntax::Oracle, "7");
    case 51:
        return p(SqlSyntax::Oracle, "8");
    case 52:
        return p(SqlSyntax::Oracle, "9");
    case 53:
        return p(SqlSyntax::Oracle, "10");
    case 60:
        return p(SqlSyntax::Informix, "DS 8");
    case 61:
        return p(SqlSyntax::Informix, "DS 9");
    case 62:
        return p(SqlSyntax::Informix, "DS 10");
    case 70:
    case 72:
        return p(SqlSyntax::Access, "JET 3");
    case 71:
    case 73:
    case 74:
    case 75:
        return p(SqlSyntax::Access, "JET 4");
    case 100:
        return p(SqlSyntax::Sybase, "ASA");
    case 101:
        return p(SqlSyntax::Sybase, "ASE");
    default:
        return p(SqlSyntax::Ansi92);
    }
}

QStringList TSyntaxProvider::dialectNames()
{
    // Kept in SqlSyntax order, so entry n names the enumerator whose value is n: Ansi92 first,
    // Sybase last.
    return {QStringLiteral("ANSI SQL/92"),
            QStringLiteral("Microsoft SQL Server"),
            QStringLiteral("Microsoft Access"),
            QStringLiteral("Oracle"),
            QStringLiteral("MySQL"),
            QStringLiteral("PostgreSQL"),
            QStringLiteral("InterBase"),
            QStringLiteral("Firebird"),
            QStringLiteral("Informix"),
            QStringLiteral("SQLite"),
            QStringLiteral("ANSI SQL/89"),
            QStringLiteral("Sybase")};
}

QStringList TSyntaxProvider::versions(SqlSyntax dialect)
{
    switch (dialect) {
    case SqlSyntax::MSSQL:
        return {QStringLiteral("7"), QStringLiteral("2000"), QStringLiteral("2005")};
    case SqlSyntax::Oracle:
        return {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10")};
    case SqlSyntax::Firebird:
        return {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2.0")};
    case SqlSyntax::Informix:
        return {QStringLiteral("DS 8"), QStringLiteral("DS 9"), QStringLiteral("DS 10")};
    case SqlSyntax::Access:
        return {QStringLiteral("JET 3"), QStringLiteral("JET 4")};
    case SqlSyntax::Sybase:
        return {QStringLiteral("ASA"), QStringLiteral("ASE")};
    default:
        return {};
    }
}

QString TSyntaxProvider::quoteIdentifier(const QString& name) const
{
    // Anchored to the whole text: "$" alone would let a name end in a line break.
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*")));
    // A name stays bare only if it is a plain ASCII word that is not in the keyword set once
    // upper-cased. For example, order becomes ORDER, which is a keyword, so it is quoted.
    bool bare = plain.match(name).hasMatch() && !keywords().contains(name.toUpper());
    // Where the server folds case, a bare name must already be in the folded case. In PostgreSQL,
    // Name is quoted and name stays bare; in Oracle, name is quoted and NAME stays bare.
    if (bare && (dialect == SqlSyntax::PostgreSQL || dialect == SqlSyntax::Informix))
        bare = name == name.toLower();
    else if (bare && foldsToUpper(dialect))
        bare = name == name.toUpper();
    if (bare)
        return name;
    // Double quotes by default, backticks in MySQL, and square brackets in SQL Server, Access and
    // Sybase.
    QString open = QStringLiteral("\""), close = open;
    if (dialect == SqlSyntax::MySQL)
        open = close = QStringLiteral("`");
    else if (dialect == SqlSyntax::MSSQL || dialect == SqlSyntax::Access || dialect == SqlSyntax::Sybase) {
        open = QStringLiteral("[");
        close = QStringLiteral("]");
    }
    QString inner = name;
    // Only the closing quote is doubled, so in SQL Server a]b becomes [a]]b].
    inner.replace(close, close + close);
    return open + inner + close;
}

QString TSyntaxProvider::foldUnquoted(const QString& name) const
{
    if (dialect == SqlSyntax::PostgreSQL || dialect == SqlSyntax::Informix)
        return name.toLower();
    if (foldsToUpper(dialect))
        return name.toUpper();
    return name;
}

QString TSyntaxProvider::quoteQualified(const QString& name) const
{
    // Splits at the first dot only. With no dot, or a dot at index 0, the whole text is quoted as
    // one name. For a.b.c, the half b.c fails the plain-word pattern and is quoted whole.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot <= 0)
        return quoteIdentifier(name);
    return quoteIdentifier(name.left(dot)) + QLatin1Char('.') + quoteIdentifier(name.mid(dot + 1));
}

QString TSyntaxProvider::criterionValue(const QString& typed, SqlSyntax dialect)
{
    // Passes through a :name parameter, an integer or decimal with an optional minus sign, or one
    // quoted string whose inner quotes are doubled. There is no exponent form, so 1e5 gets quoted.
    static const QRegularExpression token(QRegularExpression::anchoredPattern(
        QStringLiteral("(:[A-Za-z_][A-Za-z0-9_]*|-?[0-9]+(\\.[0-9]+)?|'([^']|'')*')")));
    // MySQL reads a backslash in a string as an escape: "\'" does not end it.
    static const QRegularExpression mysqlToken(QRegularExpression::anchoredPattern(
        QStringLiteral("(:[A-Za-z_][A-Za-z0-9_]*|-?[0-9]+(\\.[0-9]+)?|'([^'\\\\]|''|\\\\.)*')")));
    const bool mysql = dialect == SqlSyntax::MySQL;
    const QString value = typed.trimmed();
    if ((mysql ? mysqlToken : token).match(value).hasMatch())
        return value;
    QString inner = value;
    if (mysql)
        inner.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}
