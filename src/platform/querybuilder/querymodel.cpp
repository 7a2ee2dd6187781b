#include "platform/querybuilder/querymodel.h"

#include <QSet>

namespace Qb {

QString operatorText(Operator op)
{
    switch (op) {
    case Operator::None: return {};
    case Operator::Equal: return QStringLiteral("=");
    case Operator::NotEqual: return QStringLiteral("<>");
    case Operator::Less: return QStringLiteral("<");
    case Operator::LessEqual: return QStringLiteral("<=");
    case Operator::Greater: return QStringLiteral(">");
    case Operator::GreaterEqual: return QStringLiteral(">=");
    case Operator::Like: return QStringLiteral("like");
    case Operator::IsNull: return QStringLiteral("is null");
    case Operator::IsNotNull: return QStringLiteral("is not null");
    }
    return {};
}

QString aggregateText(Aggregate a)
{
    switch (a) {
    case Aggregate::None: return {};
    case Aggregate::Count: return QStringLiteral("count");
    case Aggregate::Sum: return QStringLiteral("sum");
    case Aggregate::Avg: return QStringLiteral("avg");
    case Aggregate::Min: return QStringLiteral("min");
    case Aggregate::Max: return QStringLiteral("max");
    }
    return {};
}

void TQueryModel::clear()
{
    tables.clear();
    joins.clear();
    columns.clear();
    distinct = false;
}

QString TQueryModel::addTable(const QString& schema, const QString& name, QPointF position)
{
    Table t{schema, name, QString(), position};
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
        if (c.aggregate == Aggregate::None && c.table == table && c.column == column)
            return i;
    }
    return -1;
}

void TQueryModel::addJoin(const Join& join)
{
    for (const Join& j : joins) {
        const bool same = j.leftTable == join.leftTable && j.leftColumn == join.leftColumn &&
                          j.rightTable == join.rightTable && j.rightColumn == join.rightColumn;
        const bool mirrored = j.leftTable == join.rightTable && j.leftColumn == join.rightColumn &&
                              j.rightTable == join.leftTable && j.rightColumn == join.leftColumn;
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
    case JoinKind::Inner: return QStringLiteral("inner join");
    case JoinKind::Left: return QStringLiteral("left outer join");
    case JoinKind::Right: return QStringLiteral("right outer join");
    case JoinKind::Full: return QStringLiteral("full outer join");
    }
    return {};
}

JoinKind mirrored(JoinKind kind)
{
    if (kind == JoinKind::Left)
        return JoinKind::Right;
    if (kind == JoinKind::Right)
        return JoinKind::Left;
    return kind;
}
}

QString TQueryModel::generate(const TSyntaxProvider& p) const
{
    if (tables.isEmpty())
        return {};
    auto tableSql = [&](const Table& t) -> QString {
        QString s = t.schema.isEmpty() ? p.quoteIdentifier(t.name)
                                       : p.quoteIdentifier(t.schema) + QLatin1Char('.') + p.quoteIdentifier(t.name);
        if (!t.alias.isEmpty())
            s += QLatin1Char(' ') + p.quoteIdentifier(t.alias);
        return s;
    };
    auto qualifier = [&](const QString& ref) -> QString {
        const Table* t = findTable(ref);
        if (t && t->alias.isEmpty() && !t->schema.isEmpty())
            return p.quoteIdentifier(t->schema) + QLatin1Char('.') + p.quoteIdentifier(t->name);
        return p.quoteIdentifier(t ? t->ref() : ref);
    };
    auto columnSql = [&](const QString& table, const QString& column) -> QString {
        const QString name = column == QLatin1String("*") ? column : p.quoteIdentifier(column);
        return qualifier(table) + QLatin1Char('.') + name;
    };
    auto expression = [&](const Column& c) -> QString {
        const QString e = columnSql(c.table, c.column);
        return c.aggregate == Aggregate::None ? e : aggregateText(c.aggregate) + QLatin1Char('(') + e + QLatin1Char(')');
    };
    auto criterion = [&](const Column& c) -> QString {
        QString s = expression(c) + QLatin1Char(' ') + operatorText(c.op);
        if (c.op != Operator::IsNull && c.op != Operator::IsNotNull)
            s += QLatin1Char(' ') + TSyntaxProvider::criterionValue(c.value);
        return s;
    };

    QStringList items;
    for (const Column& c : columns) {
        if (!c.output)
            continue;
        QString item = expression(c);
        if (!c.alias.isEmpty())
            item += QStringLiteral(" as ") + p.quoteIdentifier(c.alias);
        items << item;
    }
    QString sql = QStringLiteral("select ");
    if (distinct)
        sql += QStringLiteral("distinct ");
    sql += items.isEmpty() ? QStringLiteral("*") : items.join(QStringLiteral(",\n  "));

    // The first table opens the from clause; each next one is the first table left that a join
    // links to those already placed, with every join between them in its condition; a table no
    // join reaches is a cross join.
    sql += QStringLiteral("\nfrom ") + tableSql(tables.first());
    QSet<QString> placed{tables.first().ref()};
    QList<Table> left = tables.mid(1);
    while (!left.isEmpty()) {
        int pick = 0;
        QList<Join> links;
        for (int i = 0; i < left.size() && links.isEmpty(); ++i) {
            const QString ref = left.at(i).ref();
            for (const Join& j : joins) {
                if ((j.leftTable == ref && placed.contains(j.rightTable)) ||
                    (j.rightTable == ref && placed.contains(j.leftTable)))
                    links << j;
            }
            if (!links.isEmpty())
                pick = i;
        }
        const Table t = left.takeAt(pick);
        if (links.isEmpty()) {
            sql += QStringLiteral("\n  cross join ") + tableSql(t);
        } else {
            const Join& first = links.first();
            const JoinKind kind = first.rightTable == t.ref() ? first.kind : mirrored(first.kind);
            QStringList conditions;
            for (const Join& j : links)
                conditions << columnSql(j.leftTable, j.leftColumn) + QStringLiteral(" = ") +
                                  columnSql(j.rightTable, j.rightColumn);
            sql += QStringLiteral("\n  ") + joinKeyword(kind) + QLatin1Char(' ') + tableSql(t) + QStringLiteral(" on ") +
                   conditions.join(QStringLiteral(" and "));
        }
        placed.insert(t.ref());
    }

    QStringList where, having, groupBy, orderBy;
    for (const Column& c : columns) {
        if (c.op != Operator::None)
            (c.aggregate == Aggregate::None ? where : having) << criterion(c);
        if (c.groupBy && c.aggregate == Aggregate::None)
            groupBy << expression(c);
        if (c.sort != SortOrder::None)
            orderBy << expression(c) + (c.sort == SortOrder::Desc ? QStringLiteral(" desc") : QString());
    }
    if (!where.isEmpty())
        sql += QStringLiteral("\nwhere ") + where.join(QStringLiteral("\n  and "));
    if (!groupBy.isEmpty())
        sql += QStringLiteral("\ngroup by ") + groupBy.join(QStringLiteral(", "));
    if (!having.isEmpty())
        sql += QStringLiteral("\nhaving ") + having.join(QStringLiteral("\n  and "));
    if (!orderBy.isEmpty())
        sql += QStringLiteral("\norder by ") + orderBy.join(QStringLiteral(", "));
    return sql;
}

} // namespace Qb
