/*
 * Converts the query model's enums to SQL words, edits the model's tables and joins, and writes
 * the statement. generate wraps statementSql with the leading and trailing comments. statementSql
 * returns the verbatim text when there is one; otherwise it writes the clauses in order: with,
 * select items, from with its joins, where, group by, having, the compound part, order by and
 * tail. A comment typed with a part is kept at the end of that part's line, because a line comment
 * would swallow whatever followed it on the line.
 */
#include "platform/querybuilder/querymodel.h"

#include "platform/querybuilder/sqllexer.h"

#include <QSet>

#include <algorithm>
#include <climits>

namespace Qb {

QString operatorText(Operator op)
{
    switch (op) {
    case Operator::None:
        return {};
    case Operator::Equal:
        return QStringLiteral("=");
    case Operator::NotEqual:
        return QStringLiteral("<>");
    case Operator::Less:
        return QStringLiteral("<");
    case Operator::LessEqual:
        return QStringLiteral("<=");
    case Operator::Greater:
        return QStringLiteral(">");
    case Operator::GreaterEqual:
        return QStringLiteral(">=");
    case Operator::Like:
        return QStringLiteral("like");
    case Operator::IsNull:
        return QStringLiteral("is null");
    case Operator::IsNotNull:
        return QStringLiteral("is not null");
    }
    return {};
}

QString joinComments(const QString& a, const QString& b)
{
    // With one side empty, the other is returned unchanged and is not tokenized.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() ? b : a;
    const QString all = a + QLatin1Char(' ') + b;
    QList<SqlComment> found;
    // The joined text is lexed only to find where each comment starts and ends; a text the lexer
    // rejects is kept as the plain join.
    try {
        // MySQL's rules know every kind of comment ("#" too).
        tokenizeSql(all, SqlSyntax::MySQL, &found);
    } catch (const SqlLexError&) {
        return all;
    }
    QStringList blocks, lines;
    for (const SqlComment& c : std::as_const(found)) {
        const QString text = all.mid(c.pos, c.end - c.pos);
        (text.startsWith(QLatin1String("/*")) ? blocks : lines) << text;
    }
    return (blocks + lines).join(QLatin1Char(' '));
}

QString aggregateText(Aggregate a)
{
    switch (a) {
    case Aggregate::None:
        return {};
    case Aggregate::Count:
        return QStringLiteral("count");
    case Aggregate::Sum:
        return QStringLiteral("sum");
    case Aggregate::Avg:
        return QStringLiteral("avg");
    case Aggregate::Min:
        return QStringLiteral("min");
    case Aggregate::Max:
        return QStringLiteral("max");
    }
    return {};
}

void TQueryModel::clear()
{
    tables.clear();
    joins.clear();
    columns.clear();
    distinct = false;
    with.clear();
    selectPrefix.clear();
    compound.clear();
    orderText.clear();
    tail.clear();
    verbatim.clear();
    leadingComment.clear();
    trailingComment.clear();
    selectComment.clear();
    groupComment.clear();
    orderComment.clear();
    withComment.clear();
    compoundComment.clear();
    tailComment.clear();
    typedNames.clear();
}

QString TQueryModel::addTable(const QString& schema, const QString& name, QPointF position)
{
    Table t;
    t.schema = schema;
    t.name = name;
    t.position = position;
    // findTable compares refs without case, so a name already used by a table or an alias gets the
    // first free suffix: with "orders" and "orders1" present, the new table is aliased "orders2".
    if (findTable(name)) {
        for (int n = 1;; ++n) {
            t.alias = name + QString::number(n);
            if (!findTable(t.alias))
                break;
        }
    }
    tables.append(t);
    return t.ref();
}

void TQueryModel::removeTable(const QString& ref)
{
    // These comparisons are exact, unlike findTable's; the table's joins and grid columns are
    // removed with it.
    tables.removeIf([&](const Table& t) { return t.ref() == ref; });
    joins.removeIf([&](const Join& j) { return j.leftTable == ref || j.rightTable == ref; });
    columns.removeIf([&](const Column& c) { return c.table == ref; });
}

const Table* TQueryModel::findTable(const QString& ref) const
{
    for (const Table& t : tables)
        if (t.ref().compare(ref, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

int TQueryModel::findColumn(const QString& table, const QString& column) const
{
    for (int i = 0; i < columns.size(); ++i) {
        const Column& c = columns.at(i);
        // Only a plain, unaggregated column for which isDrawn() holds can match; the first match
        // wins, and -1 means none.
        if (c.aggregate == Aggregate::None && c.isDrawn() && c.table == table && c.column == column)
            return i;
    }
    return -1;
}

void TQueryModel::addJoin(const Join& join)
{
    for (const Join& j : joins) {
        const bool same = j.leftTable == join.leftTable && j.leftColumn == join.leftColumn
                          && j.rightTable == join.rightTable && j.rightColumn == join.rightColumn;
        const bool mirrored = j.leftTable == join.rightTable && j.leftColumn == join.rightColumn
                              && j.rightTable == join.leftTable && j.rightColumn == join.leftColumn;
        // A join equal to one already present, or the same join with its sides swapped, is
        // ignored. The kind is not compared, so a duplicate of another kind is dropped too.
        if (same || mirrored)
            return;
    }
    joins.append(join);
}

// ---- Writing --------------------------------------------------------------------------------

namespace {
QString joinKeyword(JoinKind kind)
{
    switch (kind) {
    case JoinKind::Inner:
        return QStringLiteral("inner join");
    case JoinKind::Left:
        return QStringLiteral("left outer join");
    case JoinKind::Right:
        return QStringLiteral("right outer join");
    case JoinKind::Full:
        return QStringLiteral("full outer join");
    }
    return {};
}

// A condition as read with an "or" outside any parentheses: joined to others by "and", it is
// put in parentheses so it keeps its meaning.
bool hasTopLevelOr(const QString& condition, SqlSyntax dialect)
{
    try {
        int level = 0;
        // Parentheses are counted so that an "or" inside them is ignored: "a = 1 or b = 2" gives
        // true, "(a = 1 or b = 2)" gives false.
        for (const SqlToken& t : tokenizeSql(condition, dialect)) {
            if (t.kind == TokenKind::Symbol && t.text == QLatin1String("("))
                ++level;
            else if (t.kind == TokenKind::Symbol && t.text == QLatin1String(")"))
                --level;
            else if (level == 0 && t.kind == TokenKind::Word
                     && t.text.compare(QLatin1String("or"), Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    } catch (const SqlLexError&) {
        // A text that cannot be lexed is treated as having an "or", so it gets wrapped in
        // parentheses.
        return true;
    }
}

// A comment at the end of a line: a line comment must end it, so comments only ever stand last.
QString commented(const QString& text, const QString& comment)
{
    return comment.isEmpty() ? text : text + QLatin1Char(' ') + comment;
}

void addComment(QString& to, const QString& comment)
{
    to = joinComments(to, comment);
}

// A condition and the comments typed with it.
struct Condition {
    QString text;
    QString comment;
};

// Conditions joined by `separator`; with `lineEnds`, each condition's comment ends its line,
// otherwise all comments go to `comments` for the end of the one line.
QString joinedConditions(const QList<Condition>& conditions, const QString& separator, SqlSyntax dialect,
                         QString* comments = nullptr)
{
    QStringList parts;
    for (const Condition& c : conditions) {
        // A single condition is never wrapped.
        QString text = conditions.size() > 1 && hasTopLevelOr(c.text, dialect)
                           ? QLatin1Char('(') + c.text + QLatin1Char(')')
                           : c.text;
        // A non-null `comments` gathers every condition's comment for the end of one line; a null
        // one appends each comment after its own condition.
        if (comments)
            addComment(*comments, c.comment);
        else
            text = commented(text, c.comment);
        parts << text;
    }
    return parts.join(separator);
}

JoinKind mirrored(JoinKind kind)
{
    // Swaps the outer side when a join is written from its other table; inner and full joins read
    // the same either way.
    if (kind == JoinKind::Left)
        return JoinKind::Right;
    if (kind == JoinKind::Right)
        return JoinKind::Left;
    return kind;
}
}

QString TQueryModel::generate(const TSyntaxProvider& p) const
{
    const QString statement = statementSql(p);
    // An empty statement drops the comments too, so an empty model writes nothing.
    if (statement.isEmpty())
        return {};
    QString sql = statement;
    if (!leadingComment.isEmpty())
        sql.prepend(leadingComment + QLatin1Char('\n'));
    if (!trailingComment.isEmpty())
        sql += QLatin1Char('\n') + trailingComment;
    return sql;
}

QString TQueryModel::statementSql(const TSyntaxProvider& p) const
{
    // Text kept as given is written back unchanged; no part of it is taken from the model.
    if (!verbatim.isEmpty())
        return verbatim;
    if (isEmpty())
        return {};
    // A name as the dialect needs it, in the case it was typed when that reads the same.
    auto ident = [&](const QString& name) -> QString {
        const QString quoted = p.quoteIdentifier(name);
        // The typed case is used only when quoting leaves the name unchanged; a name the dialect
        // must quote is written quoted.
        if (quoted == name) {
            const auto typed = typedNames.constFind(name);
            if (typed != typedNames.constEnd())
                return *typed;
        }
        return quoted;
    };
    auto tableSql = [&](const Table& t) -> QString {
        // A derived table is written from its text, followed by its alias and column list when it
        // has an alias.
        if (!t.derived.isEmpty()) {
            if (t.alias.isEmpty())
                return t.derived;
            QString s = t.derived + QLatin1Char(' ') + ident(t.alias);
            if (!t.derivedColumns.isEmpty())
                s += QLatin1Char(' ') + t.derivedColumns;
            return s;
        }
        QString s = t.schema.isEmpty() ? ident(t.name) : ident(t.schema) + QLatin1Char('.') + ident(t.name);
        if (!t.alias.isEmpty())
            s += QLatin1Char(' ') + ident(t.alias);
        return s;
    };
    auto qualifier = [&](const QString& ref) -> QString {
        const Table* t = findTable(ref);
        // An unaliased table with a schema is qualified by schema and name; any other table by its
        // ref, and an unknown ref is quoted as it stands.
        if (t && t->alias.isEmpty() && !t->schema.isEmpty())
            return ident(t->schema) + QLatin1Char('.') + ident(t->name);
        return ident(t ? t->ref() : ref);
    };
    auto columnSql = [&](const QString& table, const QString& column) -> QString {
        // "*" is never quoted.
        const QString name = column == QLatin1String("*") ? column : ident(column);
        return table.isEmpty() ? name : qualifier(table) + QLatin1Char('.') + name;
    };
    auto expression = [&](const Column& c) -> QString {
        const QString e = c.expression.isEmpty() ? columnSql(c.table, c.column) : c.expression;
        // An aggregate wraps the expression: Sum over t.amount gives "sum(t.amount)".
        return c.aggregate == Aggregate::None ? e
                                              : aggregateText(c.aggregate) + QLatin1Char('(') + e + QLatin1Char(')');
    };
    auto criterion = [&](const Column& c) -> QString {
        QString s = expression(c) + QLatin1Char(' ') + operatorText(c.op);
        // "is null" and "is not null" take no value; every other operator appends the value as
        // criterionValue writes it for the dialect.
        if (c.op != Operator::IsNull && c.op != Operator::IsNotNull)
            s += QLatin1Char(' ') + TSyntaxProvider::criterionValue(c.value, p.dialect);
        return s;
    };

    // Each select item on a line of its own, its comment at the end of the line.
    QStringList items;
    QStringList itemComments;
    for (const Column& c : columns) {
        // A column with criterion text is only a filter and never a select item.
        if (!c.output || !c.criterion.isEmpty())
            continue;
        QString item = expression(c);
        if (!c.alias.isEmpty())
            item += QStringLiteral(" as ") + ident(c.alias);
        items << item;
        itemComments << c.comment;
    }
    QString sql;
    if (!with.isEmpty())
        sql += commented(QStringLiteral("with ") + with, withComment) + QLatin1Char('\n');
    sql += QStringLiteral("select ");
    if (!selectPrefix.isEmpty())
        sql += selectPrefix + QLatin1Char(' ');
    if (distinct)
        sql += QStringLiteral("distinct ");
    if (items.isEmpty()) {
        sql += commented(QStringLiteral("*"), selectComment);
    } else {
        // The select clause's comment joins the first item's comment.
        addComment(itemComments[0], selectComment);
        for (int i = 0; i < items.size(); ++i) {
            const bool last = i + 1 == items.size();
            // The comma goes before the comment, which must end the line.
            sql += commented(items.at(i) + (last ? QString() : QStringLiteral(",")), itemComments.at(i));
            if (!last)
                sql += QStringLiteral("\n  ");
        }
    }

    QList<Condition> where, having;
    QStringList groupBy;
    // The first table opens the from clause; each next one is the first table left that a join
    // links to those already placed, with every join between them in its condition. A table
    // joined by a condition the diagram does not draw keeps its place, after the tables written
    // before it; a table no join reaches follows a comma when it was typed so, else a cross join.
    // The from clause's lines, each with the comments that end it.
    QList<Condition> fromLines;
    if (!tables.isEmpty())
        fromLines << Condition{QStringLiteral("from ") + tableSql(tables.first()), tables.first().comment};
    // Commas stay commas beside outer joins, where a cross join would bind differently.
    bool keepCommas = false;
    // keepCommas becomes true once any table has an outer, natural or using join, or any drawn
    // join is not inner.
    for (const Table& t : tables)
        keepCommas = keepCommas || t.joinKind != JoinKind::Inner || t.natural || !t.joinUsing.isEmpty();
    for (const Join& j : joins)
        keepCommas = keepCommas || j.kind != JoinKind::Inner;
    QSet<QString> placed;
    if (!tables.isEmpty())
        placed.insert(tables.first().ref());
    QList<Table> left = tables.mid(1);
    while (!left.isEmpty()) {
        // When no remaining table qualifies, pick stays 0 and links stays empty, so the first one
        // left is placed unjoined.
        int pick = 0;
        QList<Join> links;
        for (int i = 0; i < left.size(); ++i) {
            // A table joined by a condition as read waits for every table before it.
            if (i > 0 && left.at(i).joinedByText())
                continue;
            const QString ref = left.at(i).ref();
            // links gathers every join from this table to a placed one; it is only ever filled for
            // the table then picked, because the loop stops there.
            for (const Join& j : joins) {
                if ((j.leftTable == ref && placed.contains(j.rightTable))
                    || (j.rightTable == ref && placed.contains(j.leftTable)))
                    links << j;
            }
            if (!links.isEmpty() || left.at(i).joinedByText()) {
                pick = i;
                break;
            }
        }
        const Table t = left.takeAt(pick);
        QList<Condition> conditions;
        for (const Join& j : links)
            conditions << Condition{columnSql(j.leftTable, j.leftColumn) + QStringLiteral(" = ")
                                        + columnSql(j.rightTable, j.rightColumn),
                                    j.comment};
        QString line;
        QString comment = t.comment;
        // An unlinked table follows a comma at the end of the previous line when it was typed
        // after a comma and commas are kept; otherwise it becomes a cross join.
        if (links.isEmpty() && !t.joinedByText()) {
            if (t.comma && keepCommas) {
                fromLines.last().text += QLatin1Char(',');
                line = tableSql(t);
            } else {
                line = QStringLiteral("cross join ") + tableSql(t);
            }
        } else {
            JoinKind kind = t.joinKind;
            if (!links.isEmpty()) {
                const Join& first = links.first();
                // The first link's kind is mirrored when the table being placed is that join's
                // left side: a Left join with orders on its left, placed after customers, is
                // written "right outer join orders", so all orders rows still stay.
                kind = first.rightTable == t.ref() ? first.kind : mirrored(first.kind);
            }
            line = (t.natural ? QStringLiteral("natural ") : QString()) + joinKeyword(kind) + QLatin1Char(' ')
                   + tableSql(t);
            if (!t.joinUsing.isEmpty() || t.natural) {
                // Such a join takes no "on": drawn links to it are filters of the where clause.
                if (!t.joinUsing.isEmpty())
                    line += QStringLiteral(" using ") + t.joinUsing;
                where << conditions;
            } else {
                // A typed "on" condition follows the drawn ones, and all the conditions' comments
                // are merged into the line's comment.
                if (!t.joinOn.isEmpty())
                    conditions << Condition{t.joinOn, QString()};
                line +=
                    QStringLiteral(" on ") + joinedConditions(conditions, QStringLiteral(" and "), p.dialect, &comment);
            }
        }
        fromLines << Condition{line, comment};
        placed.insert(t.ref());
    }
    // The first from line starts on a new line after the select items; each later line is
    // indented.
    for (int i = 0; i < fromLines.size(); ++i)
        sql += (i == 0 ? QStringLiteral("\n") : QStringLiteral("\n  "))
               + commented(fromLines.at(i).text, fromLines.at(i).comment);

    QList<const Column*> sorted;
    for (const Column& c : columns) {
        // A criterion chosen in the grid goes to where, or to having when the column is
        // aggregated.
        if (c.op != Operator::None)
            (c.aggregate == Aggregate::None ? where : having) << Condition{criterion(c), c.criterionComment};
        if (!c.criterion.isEmpty())
            (c.havingCriterion ? having : where) << Condition{c.criterion, c.criterionComment};
        // Only plain columns are grouped; aggregated columns and filters are not.
        if (c.groupBy && c.aggregate == Aggregate::None && c.criterion.isEmpty())
            groupBy << expression(c);
        if (c.sort != SortOrder::None && c.criterion.isEmpty())
            sorted << &c;
    }
    // The typed order first, then sorts chosen in the grid, in column order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Column* a, const Column* b) {
        // Columns A, B and C with sort positions 2, 0 and 1 are ordered C, A, B; a position of 0
        // or less sorts last, in column order.
        const int pa = a->sortPosition > 0 ? a->sortPosition : INT_MAX;
        const int pb = b->sortPosition > 0 ? b->sortPosition : INT_MAX;
        return pa < pb;
    });
    QStringList orderBy;
    if (!orderText.isEmpty())
        orderBy << orderText;
    for (const Column* c : sorted) {
        orderBy << expression(*c) + (c->sort == SortOrder::Desc ? QStringLiteral(" desc") : QString());
    }
    // The where and having separators start a new line, so each condition's typed comment ends its
    // own line.
    if (!where.isEmpty())
        sql += QStringLiteral("\nwhere ") + joinedConditions(where, QStringLiteral("\n  and "), p.dialect);
    if (!groupBy.isEmpty())
        sql += QStringLiteral("\ngroup by ") + commented(groupBy.join(QStringLiteral(", ")), groupComment);
    if (!having.isEmpty())
        sql += QStringLiteral("\nhaving ") + joinedConditions(having, QStringLiteral("\n  and "), p.dialect);
    // The compound part follows having and comes before order by.
    if (!compound.isEmpty())
        sql += QLatin1Char('\n') + commented(compound, compoundComment);
    if (!orderBy.isEmpty())
        sql += QStringLiteral("\norder by ") + commented(orderBy.join(QStringLiteral(", ")), orderComment);
    if (!tail.isEmpty())
        sql += QLatin1Char('\n') + commented(tail, tailComment);
    return sql;
}

} // namespace Qb
