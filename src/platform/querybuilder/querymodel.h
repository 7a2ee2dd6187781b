#pragma once

#include "platform/querybuilder/sqldialect.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>

// What the query builder edits: the tables of a SELECT, the joins between them and the columns
// with their output, aggregate, sorting, grouping and criterion. It writes the statement in a
// dialect (`generate`) and reads any SELECT (`parse`): what the diagram and the grid cannot draw
// (an expression, a condition, a sub-query, a union) is kept as the text the user wrote and
// written back as it was read.
namespace Qb {

enum class JoinKind {
    Inner,
    Left,
    Right,
    Full
};
enum class Aggregate {
    None,
    Count,
    Sum,
    Avg,
    Min,
    Max
};
enum class SortOrder {
    None,
    Asc,
    Desc
};
enum class Operator {
    None,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Like,
    IsNull,
    IsNotNull
};

// A table of the query's FROM part, placed on the diagram.
struct Table {
    QString schema;
    QString name;     // for a derived table, its alias (or its text when it has none)
    QString alias;    // empty: the table is referred to by its name
    QPointF position; // where the diagram shows it
    // A sub-query or table function in the from clause, as read ("(select ...)"); empty for a
    // table of the database.
    QString derived;
    QString derivedColumns; // "(a, b)": names a derived table gives its columns, after its alias
    // How it joins the tables before it where no drawn join reaches it: the kind, the part of its
    // "on" condition the diagram does not draw, a "using (...)" list, "natural", or a comma.
    JoinKind joinKind = JoinKind::Inner;
    QString joinOn;
    QString joinUsing;
    bool natural = false;
    bool comma = false;
    // Comments typed with the table or its join, written at the end of its line.
    QString comment;
    bool joinedByText() const { return !joinOn.isEmpty() || !joinUsing.isEmpty() || natural; }
    // How columns and joins refer to it: the alias, else the name.
    QString ref() const { return alias.isEmpty() ? name : alias; }
};

// A join line between two tables' columns.
struct Join {
    QString leftTable; // table refs
    QString leftColumn;
    QString rightTable;
    QString rightColumn;
    JoinKind kind = JoinKind::Inner; // Left keeps every row of the left table
    QString comment;                 // typed with its condition, written at the end of its line
};

// A row of the column grid: an output column, a sort key or a criterion.
struct Column {
    QString table;  // table ref; empty with an expression, a condition, or count(*)
    QString column; // "*" for all columns
    // An expression the grid cannot draw, as read ("sum(price * (1 - discount))"); table and
    // column are then empty.
    QString expression;
    QString alias;
    Aggregate aggregate = Aggregate::None;
    bool output = true;
    SortOrder sort = SortOrder::None;
    bool groupBy = false;
    Operator op = Operator::None;
    QString value; // one SQL operand (TSyntaxProvider::criterionValue); unused by IS [NOT] NULL
    // A condition the criterion cells cannot draw, as read and whole ("a.x between 1 and 5"),
    // and whether it belongs in having.
    QString criterion;
    bool havingCriterion = false;
    // Place in the order by list (1 first); 0 sorts after the numbered ones, in column order.
    int sortPosition = 0;
    // Comments typed with the select item and with the condition, each written at the end of
    // that one's line.
    QString comment;
    QString criterionComment;

    bool isDrawn() const { return expression.isEmpty() && criterion.isEmpty(); }
};

// A statement that could not be read: the message and the character position (0-based).
struct ParseError {
    QString message;
    int position = -1;
};

// The columns a table of the database has, or an empty list when that is not known.
using ColumnLookup = std::function<QStringList(const QString& schema, const QString& table)>;

// The query the builder edits, independent of any window; it writes the SQL text.
class TQueryModel
{
public:
    QList<Table> tables;
    QList<Join> joins;
    QList<Column> columns;
    bool distinct = false;
    // Parts of the statement kept as read: the with list (after "with"), what stands between
    // select and its list ("top 10", "distinct on (a)"), the union, except or intersect that
    // follows, an order by list the grid cannot draw, and limit, offset, fetch or for update.
    QString with;
    QString selectPrefix;
    QString compound;
    QString orderText;
    QString tail;
    // A statement whose first part is not one plain SELECT ("(select ...) union ..."), kept whole.
    QString verbatim;
    // Comments before and after the statement, as typed ("-- sales by state").
    QString leadingComment;
    QString trailingComment;
    // Comments typed in a clause, between its pieces, written at the end of its line: the select
    // line (with its prefix), group by, order by, the with list, the union part and the tail.
    QString selectComment;
    QString groupComment;
    QString orderComment;
    QString withComment;
    QString compoundComment;
    QString tailComment;
    // Names as typed without quotes, by the name the server reads ("NOME" for nome on
    // PostgreSQL): written so again, so a statement keeps the case its writer gave it.
    QHash<QString, QString> typedNames;

    bool isEmpty() const { return tables.isEmpty() && columns.isEmpty() && verbatim.isEmpty(); }
    void clear();
    // Adds a table and returns its ref; a table already present gets an alias of its own
    // ("CLIENTES1", "CLIENTES2" ...).
    QString addTable(const QString& schema, const QString& name, QPointF position = {});
    // Removes a table with its joins and columns.
    void removeTable(const QString& ref);
    const Table* findTable(const QString& ref) const;
    // The column entry of table.column that no aggregate uses, or -1.
    int findColumn(const QString& table, const QString& column) const;
    // Joins two columns; a join between the same columns is not added twice.
    void addJoin(const Join& join);

    // The statement in the dialect, keywords in lower case.
    QString generate(const TSyntaxProvider& provider) const;
    // Reads a SELECT statement into a new model: tables, joins, columns, aggregates, criteria,
    // grouping and the typed sort order are drawn; every other part is kept as read. Only text
    // that is no SELECT is refused, with the position where reading stopped; the model is then
    // left as it was. Unquoted names are read as the dialect's server reads them (folded to its
    // case). A column written without its table is drawn when `columns` or the from list shows
    // which table it belongs to.
    static bool parse(const QString& sql, TQueryModel& model, ParseError& error,
                      const TSyntaxProvider& provider = TSyntaxProvider{SqlSyntax::SQLite, {}},
                      const ColumnLookup& columns = {});

private:
    QString statementSql(const TSyntaxProvider& provider) const;
};

// Two runs of comments as one, to stand at the end of a line: block comments first, line
// comments last, since a line comment runs to the end of its line.
QString joinComments(const QString& a, const QString& b);

QString operatorText(Operator op);
QString aggregateText(Aggregate a);

} // namespace Qb
