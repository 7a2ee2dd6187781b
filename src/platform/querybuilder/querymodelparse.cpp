// Building the model from what the reader noted: a piece of a shape the builder draws becomes
// tables, joins and column cells (a column or an aggregate of one, a criterion against a value, an
// equality between two tables' columns), and any other piece is kept as the text the user typed.
#include "platform/querybuilder/querymodel.h"
#include "platform/querybuilder/selectreader.h"

#include <algorithm>

namespace Qb {

namespace {

// Words that read as a value without a table: never taken for a column of the one table.
const QSet<QString>& valueWords()
{
    // The set is built once, on the first call, and holds lower-case words only, so callers
    // lower-case a name before looking it up.
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w : {"null",
                              "true",
                              "false",
                              "unknown",
                              "default",
                              "current_date",
                              "current_time",
                              "current_timestamp",
                              "current_user",
                              "session_user",
                              "system_user",
                              "user",
                              "localtime",
                              "localtimestamp",
                              "sysdate",
                              "systimestamp",
                              "rownum",
                              "rowid",
                              "current_schema",
                              "current_role",
                              "current_catalog",
                              "now"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

} // namespace

// The span as a column reference: names separated by dots, possibly ending in ".*".
bool SelectReader::columnRef(const Span& s, RawColumn& r) const
{
    // An empty span never names a column. The parts are appended to `r` without clearing it, so a
    // caller that reuses a RawColumn resets it first.
    if (s.isEmpty())
        return false;
    int i = s.begin;
    for (;;) {
        const SqlToken& t = m_t.at(i);
        // Tokens alternate between a name and a dot. A "*" counts only after at least one name, so
        // a bare "*" is refused here and left to callers.
        if (isSymbol(t, "*") && !r.parts.isEmpty())
            r.parts << QStringLiteral("*");
        else if (t.kind == Tok::Quoted || (t.kind == Tok::Word && !isClauseWord(t)))
            r.parts << nameOf(t);
        else
            return false;
        ++i;
        if (i == s.end)
            break;
        // After a name the next token must be a dot. Nothing may follow a "*", so "t.*.x" fails.
        if (!isSymbol(m_t.at(i), ".") || r.parts.last() == QLatin1String("*"))
            return false;
        ++i;
        // A trailing dot, as in "t.", is refused.
        if (i == s.end)
            return false;
    }
    // At most schema.table.column: "s.t.x" gives {s, t, x}, and a fourth part is refused.
    return r.parts.size() <= 3;
}

// count(x), sum(t.x), count(*) ...
bool SelectReader::aggregateRef(const Span& s, Aggregate& agg, RawColumn& r) const
{
    // Needs at least a word, "(", one token and ")", and the span has to end in ")". A word with
    // anything after its closing parenthesis is not an aggregate.
    if (s.end - s.begin < 4 || m_t.at(s.begin).kind != Tok::Word || !isSymbol(m_t.at(s.begin + 1), "(")
        || !isSymbol(m_t.at(s.end - 1), ")"))
        return false;
    agg = Aggregate::None;
    // The function name is compared, case-insensitively, with the text of each of the five
    // aggregates; any other function is refused.
    for (Aggregate a : {Aggregate::Count, Aggregate::Sum, Aggregate::Avg, Aggregate::Min, Aggregate::Max})
        if (m_t.at(s.begin).text.compare(aggregateText(a), Qt::CaseInsensitive) == 0)
            agg = a;
    if (agg == Aggregate::None)
        return false;
    const Span inner{s.begin + 2, s.end - 1};
    // Only count takes "*": count(*) gives the single part "*", while sum(*) is refused.
    if (inner.end - inner.begin == 1 && isSymbol(m_t.at(inner.begin), "*")) {
        if (agg != Aggregate::Count)
            return false;
        r.parts = {QStringLiteral("*")};
        return true;
    }
    // The argument must be a plain column reference: "SUM(o.total)" gives Sum with {o, total}, and
    // count(t.*) is refused.
    return columnRef(inner, r) && r.parts.last() != QLatin1String("*");
}

// The table a column reference names, or the one table that has the column.
bool SelectReader::resolve(const RawColumn& r, QString& table, QString& column) const
{
    column = r.parts.last();
    // An unqualified name is looked up in the known columns of every table, case-insensitively,
    // and each table is counted at most once.
    if (r.parts.size() == 1) {
        if (column == QLatin1String("*"))
            return false;
        QStringList found;
        bool known = false;
        for (const Table& t : m_model.tables) {
            const QStringList cols = columnsOf(t);
            known = known || !cols.isEmpty();
            for (const QString& c : cols)
                if (c.compare(column, Qt::CaseInsensitive) == 0) {
                    found << t.ref();
                    break;
                }
        }
        // Exactly one table having the column decides it. When two tables have it, the name is
        // ambiguous and stays undrawn.
        if (found.size() == 1) {
            table = found.first();
            return true;
        }
        // If no table's columns are known, a single base table claims the name: "select name from
        // clientes" without a lookup gives clientes.name. Words such as now or current_date are
        // excluded, since they read as values.
        if (found.isEmpty() && !known && m_model.tables.size() == 1 && m_model.tables.first().derived.isEmpty()
            && !valueWords().contains(column.toLower())) {
            table = m_model.tables.first().ref();
            return true;
        }
        return false;
    }
    // The second-to-last part is the table qualifier, and the first part is a schema only when
    // there are three parts.
    const QString qualifier = r.parts.at(r.parts.size() - 2);
    const QString schema = r.parts.size() == 3 ? r.parts.first() : QString();
    for (const Table& t : m_model.tables) {
        // A table with an alias matches only by that alias, and only without a schema. An
        // unaliased base table matches by name, and by schema when one is given. With "orders o",
        // "o.x" resolves but "orders.x" does not.
        const bool byAlias =
            !t.alias.isEmpty() && schema.isEmpty() && t.alias.compare(qualifier, Qt::CaseInsensitive) == 0;
        const bool byName = t.alias.isEmpty() && t.derived.isEmpty()
                            && t.name.compare(qualifier, Qt::CaseInsensitive) == 0
                            && (schema.isEmpty() || t.schema.compare(schema, Qt::CaseInsensitive) == 0);
        if (byAlias || byName) {
            table = t.ref();
            return true;
        }
    }
    return false;
}

// Results are cached by table ref, empty lists included, so a sub-query is parsed and the lookup
// called at most once per table in a reading.
QStringList SelectReader::columnsOf(const Table& t) const
{
    const auto cached = m_columns.constFind(t.ref());
    if (cached != m_columns.constEnd())
        return *cached;
    const QStringList names = readColumnsOf(t);
    m_columns.insert(t.ref(), names);
    return names;
}

QStringList SelectReader::readColumnsOf(const Table& t) const
{
    // "(a, b)" is stripped of its parentheses, split on commas, trimmed, and each name folded as
    // the dialect folds unquoted names.
    if (!t.derivedColumns.isEmpty()) {
        QStringList names;
        for (QString n : t.derivedColumns.mid(1, t.derivedColumns.size() - 2).split(QLatin1Char(',')))
            names << m_provider.foldUnquoted(n.trimmed());
        return names;
    }
    // A sub-query is read with the same dialect and lookup, and its output columns give their
    // alias or column name. A "select *" body yields no columns, so the list comes back empty.
    if (!t.derived.isEmpty()) {
        // The names a sub-query gives its columns.
        TQueryModel inner;
        ParseError error;
        const QString body = t.derived.mid(1, t.derived.size() - 2);
        // A derived text that does not start with "(" (a table function), or a body that fails to
        // parse, gives no known columns.
        if (!t.derived.startsWith(QLatin1Char('(')) || !TQueryModel::parse(body, inner, error, m_provider, m_lookup))
            return {};
        QStringList names;
        for (const Column& c : inner.columns)
            if (c.output)
                names << (c.alias.isEmpty() ? c.column : c.alias);
        return names;
    }
    // Without a lookup the columns stay unknown. That leaves resolve's single-table rule in play.
    if (!m_lookup)
        return {};
    return m_lookup(t.schema, t.name);
}

// A value the criterion cell keeps as it is: a parameter, a number, a plain string.
bool SelectReader::valueOperand(const Span& s, QString& value) const
{
    // Accepts a minus sign followed by a number, written as one value without a space ("-5"), or a
    // single number, string or parameter token.
    const int n = s.end - s.begin;
    if (n == 2 && isSymbol(m_t.at(s.begin), "-") && m_t.at(s.begin + 1).kind == Tok::Number)
        value = QLatin1Char('-') + m_t.at(s.begin + 1).text;
    else if (n == 1
             && (m_t.at(s.begin).kind == Tok::Number || m_t.at(s.begin).kind == Tok::String
                 || m_t.at(s.begin).kind == Tok::Param))
        value = m_t.at(s.begin).text;
    else
        return false;
    // The operand is kept only if criterionValue returns it unchanged, so the cell writes back
    // exactly the text that was read.
    return TSyntaxProvider::criterionValue(value, m_provider.dialect) == value;
}

// Reuses the drawn cell with the same table, column and aggregate, or appends a hidden one. The
// returned reference is good only until the column list grows again.
Column& SelectReader::columnFor(const QString& table, const QString& column, Aggregate agg)
{
    for (Column& c : m_model.columns)
        if (c.isDrawn() && c.table == table && c.column == column && c.aggregate == agg)
            return c;
    Column c;
    c.table = table;
    c.column = column;
    c.aggregate = agg;
    c.output = false;
    m_model.columns << c;
    return m_model.columns.last();
}

// Expression cells are shared by identical text, and only among those without an aggregate.
Column& SelectReader::expressionFor(const QString& expr)
{
    for (Column& c : m_model.columns)
        if (!c.expression.isEmpty() && c.aggregate == Aggregate::None && c.expression == expr)
            return c;
    Column c;
    c.expression = expr;
    c.output = false;
    m_model.columns << c;
    return m_model.columns.last();
}

// The drawn cell of a column or an aggregate of one; null for any other expression.
Column* SelectReader::drawnCellFor(const Span& s)
{
    // A plain column is tried first, then an aggregate. `r` is reset in between because columnRef
    // appends to it.
    RawColumn r;
    Aggregate agg = Aggregate::None;
    QString table, column;
    if (columnRef(s, r) && r.parts.last() != QLatin1String("*") && resolve(r, table, column))
        return &columnFor(table, column, Aggregate::None);
    r = {};
    if (aggregateRef(s, agg, r)) {
        // count(*) gets the cell with an empty table and column "*".
        if (r.parts == QStringList{QStringLiteral("*")})
            return &columnFor(QString(), QStringLiteral("*"), agg);
        if (resolve(r, table, column))
            return &columnFor(table, column, agg);
    }
    return nullptr;
}

// The column cell an expression names: drawn when it is a column or an aggregate of one.
Column& SelectReader::cellFor(const Span& s)
{
    // Anything that is not drawn gets an expression cell keyed by its text.
    if (Column* c = drawnCellFor(s))
        return *c;
    return expressionFor(text(s));
}

// A hidden row that carries the whole condition, with `having` choosing the clause it is written
// in.
void SelectReader::addCriterionText(const QString& condition, bool having, const QString& comment)
{
    Column c;
    c.output = false;
    c.criterion = condition;
    c.havingCriterion = having;
    c.criterionComment = comment;
    m_model.columns << c;
}

// One condition of where or having: a criterion cell, a join, or kept as text.
void SelectReader::addCondition(const Span& s, bool having, bool whereJoins)
{
    static const QList<std::pair<const char*, Operator>> ops{
        {"=", Operator::Equal},      {"<>", Operator::NotEqual}, {"!=", Operator::NotEqual},    {"<", Operator::Less},
        {"<=", Operator::LessEqual}, {">", Operator::Greater},   {">=", Operator::GreaterEqual}};
    // The first operator at the top level of the condition.
    int level = 0;
    int at = -1;
    Operator op = Operator::None;
    for (int i = s.begin; i < s.end && at < 0; ++i) {
        const SqlToken& t = m_t.at(i);
        if (isSymbol(t, "(")) {
            ++level;
            continue;
        }
        if (isSymbol(t, ")")) {
            --level;
            continue;
        }
        if (level > 0)
            continue;
        for (const auto& [sym, o] : ops)
            if (isSymbol(t, sym)) {
                at = i;
                op = o;
            }
        if (isWord(t, "like")) {
            at = i;
            op = Operator::Like;
        } else if (isWord(t, "is")) {
            at = i;
            const bool no = i + 1 < s.end && isWord(m_t.at(i + 1), "not");
            const int nullAt = i + (no ? 2 : 1);
            if (nullAt + 1 == s.end && isWord(m_t.at(nullAt), "null"))
                op = no ? Operator::IsNotNull : Operator::IsNull;
        } else if (at < 0 && isClauseWord(t)) {
            break; // not, between, in ...
        }
    }
    // The condition needs a left operand and a recognised operator; everything else falls through
    // to the text row at the end.
    if (at > s.begin && op != Operator::None) {
        const Span left{s.begin, at};
        // The right side starts past the operator. For is null it skips two tokens and for is not
        // null three, leaving it empty.
        const Span right{at + (op == Operator::IsNull ? 2 : op == Operator::IsNotNull ? 3 : 1), s.end};
        RawColumn lr;
        Aggregate agg = Aggregate::None;
        QString table, column;
        bool drawn = false;
        if (columnRef(left, lr) && lr.parts.last() != QLatin1String("*") && resolve(lr, table, column))
            drawn = true;
        else if (lr = {}; aggregateRef(left, agg, lr)) {
            if (lr.parts == QStringList{QStringLiteral("*")}) {
                table.clear();
                column = QStringLiteral("*");
                drawn = true;
            } else {
                drawn = resolve(lr, table, column);
            }
        }
        // A plain column's criterion is drawn only in where, and an aggregate's only in having. A
        // mismatch is kept as text so it is written back in the same clause.
        if (drawn && having == (agg != Aggregate::None)) {
            QString value;
            if (op == Operator::IsNull || op == Operator::IsNotNull || valueOperand(right, value)) {
                Column* c = &columnFor(table, column, agg);
                // With "x > 1 and x < 9", the second condition finds x's cell already holding a
                // criterion and gets a copy with no output, alias, sort or grouping.
                if (c->op != Operator::None) {
                    // A second criterion on the same column gets a cell of its own.
                    Column extra = *c;
                    extra.output = false;
                    extra.alias.clear();
                    extra.sort = SortOrder::None;
                    extra.sortPosition = 0;
                    extra.groupBy = false;
                    m_model.columns << extra;
                    c = &m_model.columns.last();
                }
                c->op = op;
                c->value = value;
                addComment(c->criterionComment, attached(s));
                return;
            }
            // t.a = u.b between two tables of inner joins: a join of the diagram.
            RawColumn rr;
            QString rTable, rColumn;
            if (whereJoins && op == Operator::Equal && agg == Aggregate::None && columnRef(right, rr)
                && rr.parts.last() != QLatin1String("*") && resolve(rr, rTable, rColumn) && rTable != table) {
                // addJoin skips a join that is already there. In that case no comment is set, and
                // the condition is still not kept as text.
                const qsizetype before = m_model.joins.size();
                m_model.addJoin(Join{table, column, rTable, rColumn, JoinKind::Inner});
                if (m_model.joins.size() > before)
                    m_model.joins.last().comment = attached(s);
                return;
            }
        }
    }
    // Anything else is kept whole as text.
    addCriterionText(text(s), having, attached(s, {s}));
}

TQueryModel SelectReader::build()
{
    // `m` is the reader's own model, and a copy of it is returned.
    TQueryModel& m = m_model;
    m.with = text(m_cap.with);
    m.withComment = attached(m_cap.with, {m_cap.with});
    m.selectPrefix = text(m_cap.prefix);
    m.selectComment = attached(m_cap.prefix, {m_cap.prefix});
    m.distinct = m_cap.distinct;

    // Tables first: columns are read against them.
    for (const FromItem& f : m_cap.from) {
        Table t;
        t.alias = f.alias;
        // A derived table takes its alias as its name, or its whole text when it has no alias.
        if (f.derived) {
            t.derived = text(f.name);
            t.derivedColumns = text(f.derivedColumns);
            t.name = f.alias.isEmpty() ? t.derived : f.alias;
        } else {
            // The name's tokens are read at every other position, skipping the dots:
            // "sales.orders" gives schema "sales" and name "orders".
            QStringList parts;
            for (int i = f.name.begin; i < f.name.end; i += 2)
                parts << nameOf(m_t.at(i));
            t.name = parts.takeLast();
            t.schema = parts.join(QLatin1Char('.'));
        }
        // "from t, t" throws here. parse reports the message together with the position of the
        // name's first token.
        if (m.findTable(t.ref()))
            throw Failure{QStringLiteral("Table \"%1\" appears twice without an alias of its own").arg(t.ref()),
                          m_t.at(f.name.begin).pos};
        // Tables are laid out in a row 220 apart, so the third one stands at x = 460.
        t.position = QPointF(20 + 220 * m.tables.size(), 20);
        t.comma = f.comma;
        t.natural = f.natural;
        t.joinKind = f.kind;
        t.joinUsing = text(f.usingList);
        m.tables << t;
    }
    // Where conditions between two tables become joins only while every join is an inner
    // one: moved into an outer join's "on" they would change its result.
    bool allInner = true;
    for (const Table& t : m.tables)
        allInner = allInner && t.joinKind == JoinKind::Inner && !t.natural && t.joinUsing.isEmpty();
    // A second pass, once every table is in place, so columns in "on" can be resolved against the
    // whole from list.
    for (int n = 0; n < m_cap.from.size(); ++n) {
        const FromItem& f = m_cap.from.at(n);
        QStringList rest;
        QList<Span> kept{f.usingList, f.derivedColumns};
        if (f.derived)
            kept << f.name;
        // Each piece of the "on" that joinLink draws becomes a join. The rest is rejoined with "
        // and ": "a.id = b.id and b.x > 0" leaves "b.x > 0".
        for (const Span& s : f.on)
            if (!joinLink(s, n, f.kind)) {
                rest << text(s);
                kept << s;
            }
        m.tables[n].joinOn = rest.join(QStringLiteral(" and "));
        m.tables[n].comment = attached(f.whole, kept);
    }

    for (const SelectItem& item : m_cap.items) {
        const Span range{item.expr.begin, item.end};
        // Only a lone "*" means that no columns are chosen. A "*" among other items is kept as an
        // expression row.
        if (item.star && m_cap.items.size() == 1) {
            addComment(m.selectComment, attached(range));
            break; // select *: no columns chosen
        }
        Column c;
        RawColumn r;
        Aggregate agg = Aggregate::None;
        QString table, column;
        if (!item.star && columnRef(item.expr, r) && resolve(r, table, column)) {
            c.table = table;
            c.column = column;
        } else if (r = {}; !item.star && aggregateRef(item.expr, agg, r)
                           && (r.parts == QStringList{QStringLiteral("*")} || resolve(r, table, column))) {
            c.table = table;
            c.column = r.parts == QStringList{QStringLiteral("*")} ? QStringLiteral("*") : column;
            c.aggregate = agg;
        } else {
            c.expression = text(item.expr);
        }
        c.alias = item.alias;
        c.comment = attached(range, c.expression.isEmpty() ? QList<Span>{} : QList<Span>{item.expr});
        m.columns << c;
    }
    for (const Span& s : m_cap.where)
        addCondition(s, false, allInner);
    // A group key that is a plain column flags its drawn cell. An aggregate or expression key
    // flags an expression cell instead.
    for (const Span& g : m_cap.groupBy) {
        Column* drawn = drawnCellFor(g);
        if (!drawn || drawn->aggregate != Aggregate::None) {
            expressionFor(text(g)).groupBy = true;
            addComment(m.groupComment, attached(g, {g}));
        } else {
            drawn->groupBy = true;
            addComment(m.groupComment, attached(g));
        }
    }
    // Having conditions are never turned into joins.
    for (const Span& s : m_cap.having)
        addCondition(s, true, false);
    m.compound = text(m_cap.compound);
    m.compoundComment = attached(m_cap.compound, {m_cap.compound});
    // A key order that the reader marked as not drawable is kept as text, just like the order of a
    // union.
    if (!m.compound.isEmpty() || !m_cap.orderDrawable) {
        // The order of a union names its result's columns: kept as typed.
        m.orderText = text(m_cap.orderWhole);
        for (const OrderItem& o : m_cap.order)
            addComment(m.orderComment, attached(Span{o.expr.begin, o.end}, {m_cap.orderWhole}));
    } else {
        int position = 0;
        for (const OrderItem& o : m_cap.order) {
            // A key that names a column of a table is drawn on its cell; any other key (an
            // alias of the select list, an expression, a column number, the same column
            // twice) is kept as typed on a row of its own.
            Column* c = nullptr;
            RawColumn r;
            // A single name that matches an output alias is treated as that alias, even when it
            // also names a column: "select price as total ... order by total".
            const bool alias = columnRef(o.expr, r) && r.parts.size() == 1
                               && std::any_of(m.columns.begin(), m.columns.end(), [&](const Column& out) {
                                      return out.output && out.alias.compare(r.parts.first(), Qt::CaseInsensitive) == 0;
                                  });
            if (!alias) {
                c = drawnCellFor(o.expr);
                // A cell that already has a sort means the same key appears twice, so the second
                // gets a row of its own.
                if (c && c->sort != SortOrder::None)
                    c = nullptr;
            }
            const Span range{o.expr.begin, o.end};
            if (!c) {
                Column key;
                key.expression = text(o.expr);
                key.output = false;
                m.columns << key;
                c = &m.columns.last();
                addComment(m.orderComment, attached(range, {o.expr}));
            } else {
                addComment(m.orderComment, attached(range));
            }
            c->sort = o.sort;
            // Keys are numbered 1, 2, ... in the order they were typed.
            c->sortPosition = ++position;
        }
    }
    m.tail = text(m_cap.tail);
    m.tailComment = attached(m_cap.tail, {m_cap.tail});
    m.typedNames = m_typedNames;
    return m;
}

// "a.x = b.y" in the "on" of the table at `index`, between it and a table before it.
bool SelectReader::joinLink(const Span& s, int index, JoinKind kind)
{
    // The span must hold exactly one "="; a second one makes it text.
    int at = -1;
    for (int i = s.begin; i < s.end; ++i)
        if (isSymbol(m_t.at(i), "=")) {
            if (at >= 0)
                return false;
            at = i;
        }
    if (at <= s.begin)
        return false;
    RawColumn a, b;
    QString ta, ca, tb, cb;
    // Both sides must be plain columns that resolve to two different tables.
    if (!columnRef(Span{s.begin, at}, a) || !columnRef(Span{at + 1, s.end}, b) || a.parts.last() == QLatin1String("*")
        || b.parts.last() == QLatin1String("*") || !resolve(a, ta, ca) || !resolve(b, tb, cb) || ta == tb)
        return false;
    const QString self = m_model.tables.at(index).ref();
    auto before = [&](const QString& ref) {
        for (int i = 0; i < index; ++i)
            if (m_model.tables.at(i).ref() == ref)
                return true;
        return false;
    };
    // One side must be this table and the other a table before it. "join c on a.x = b.y" is not
    // drawn and stays in the "on" text.
    if (!((ta == self && before(tb)) || (tb == self && before(ta))))
        return false;
    Join j{ta, ca, tb, cb, kind};
    // The join's kind is stored from its left table's side.
    if (ta == self)
        j.kind = kind == JoinKind::Left ? JoinKind::Right : kind == JoinKind::Right ? JoinKind::Left : kind;
    // Returns true even when addJoin skips a duplicate, so the condition is not kept as text
    // either.
    m_model.addJoin(j);
    return true;
}

bool TQueryModel::parse(const QString& sql, TQueryModel& model, ParseError& error, const TSyntaxProvider& provider,
                        const ColumnLookup& columns)
{
    try {
        // The model is assigned only after run() returns, so a failure leaves the caller's model
        // as it was.
        model = SelectReader(sql, provider, columns).run();
        return true;
    } catch (const SelectReader::Failure& f) {
        error = ParseError{f.message, f.pos};
        return false;
    }
}

} // namespace Qb
