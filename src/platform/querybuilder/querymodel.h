#pragma once

#include "platform/querybuilder/sqldialect.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

// What the query builder edits: the tables of a SELECT, the joins between them and the columns
// with their output, aggregate, sorting, grouping and criterion. It writes the statement in a
// dialect (`generate`) and reads back the statements it writes (`parse`).
namespace Qb {

enum class JoinKind { Inner, Left, Right, Full };
enum class Aggregate { None, Count, Sum, Avg, Min, Max };
enum class SortOrder { None, Asc, Desc };
enum class Operator { None, Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Like, IsNull, IsNotNull };

// A table of the query's FROM part, placed on the diagram.
struct Table {
    QString schema;
    QString name;
    QString alias;     // empty: the table is referred to by its name
    QPointF position;  // where the diagram shows it
    // How columns and joins refer to it: the alias, else the name.
    QString ref() const { return alias.isEmpty() ? name : alias; }
};

// A join line between two tables' columns.
struct Join {
    QString leftTable;  // table refs
    QString leftColumn;
    QString rightTable;
    QString rightColumn;
    JoinKind kind = JoinKind::Inner; // Left keeps every row of the left table
};

// A row of the column grid: an output column, a sort key or a criterion.
struct Column {
    QString table;   // table ref
    QString column;  // "*" for all columns
    QString alias;
    Aggregate aggregate = Aggregate::None;
    bool output = true;
    SortOrder sort = SortOrder::None;
    bool groupBy = false;
    Operator op = Operator::None;
    QString value;   // one SQL operand (TSyntaxProvider::criterionValue); unused by IS [NOT] NULL
};

// A statement that could not be read: the message and the character position (0-based).
struct ParseError {
    QString message;
    int position = -1;
};

// The query the builder edits, independent of any window; it writes the SQL text.
class TQueryModel
{
public:
    QList<Table> tables;
    QList<Join> joins;
    QList<Column> columns;
    bool distinct = false;

    bool isEmpty() const { return tables.isEmpty(); }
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
    // Reads a statement of the form generate writes (select list, from, joins, where and having
    // criteria joined by "and", group by, order by) into a new model. Anything else is refused
    // with the position where reading stopped; the model is then left as it was. Unquoted names
    // are read as the dialect's server reads them (folded to its case).
    static bool parse(const QString& sql, TQueryModel& model, ParseError& error,
                      const TSyntaxProvider& provider = TSyntaxProvider{SqlSyntax::SQLite, {}});
};

QString operatorText(Operator op);
QString aggregateText(Aggregate a);

} // namespace Qb
