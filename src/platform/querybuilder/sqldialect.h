#pragma once

#include <QString>
#include <QStringList>

// The SQL dialects the query builder writes. The order is the order of the dialect list the
// builder window shows.
enum class SqlSyntax {
    Ansi92,
    MSSQL,
    Access,
    Oracle,
    MySQL,
    PostgreSQL,
    InterBase,
    Firebird,
    Informix,
    SQLite,
    Ansi89,
    Sybase,
};

// A dialect with the server version it writes for ("2005", "JET 4", "5.0.0" ...); empty when the
// dialect has no versions.
struct TSyntaxProvider {
    SqlSyntax dialect = SqlSyntax::Ansi92;
    QString version;

    bool operator==(const TSyntaxProvider&) const = default;

    // The provider a numeric dialect code names; an unknown code gives ANSI SQL/92.
    static TSyntaxProvider fromCode(int code);
    // The names shown in the dialect list, one per dialect in enum order.
    static QStringList dialectNames();
    // The versions a dialect's version list offers, in order; empty for dialects without one.
    static QStringList versions(SqlSyntax dialect);

    // An identifier as this dialect's SQL needs it: kept bare when the server reads it back
    // unchanged (a plain word in the case the server folds to, not a keyword), otherwise quoted
    // with the dialect's quotes and any quote inside doubled.
    QString quoteIdentifier(const QString& name) const;
    // An unquoted name as the server reads it: upper case where the server folds to upper, lower
    // case where it folds to lower, unchanged elsewhere.
    QString foldUnquoted(const QString& name) const;
    // "schema.table" quoted part by part.
    QString quoteQualified(const QString& name) const;
    // A criterion value as typed, made one SQL operand: a parameter (":name"), a number or a
    // string the dialect reads as one literal stays as typed; any other text becomes a quoted
    // string with its quotes doubled (and, in MySQL, whose strings take backslash escapes, its
    // backslashes doubled too), so typed text is always a value and never more SQL.
    static QString criterionValue(const QString& typed, SqlSyntax dialect = SqlSyntax::Ansi92);
};
