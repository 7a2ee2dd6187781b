// The SELECT grammar the reader checks a statement against: the with list, the select list, the
// from list with its joins, where, group by, having, unions, order by and the clauses that end a
// statement (limit, offset, fetch, for update); what it notes of the main SELECT goes into the
// capture that the model is built from.
#include "platform/querybuilder/selectreader.h"

namespace Qb {

// Built once on first use. It holds lower-case words that end or separate clauses. primary()
// rejects an expression that starts with one of them unless "(" follows, and "interval" is not
// taken as a literal before one.
const QSet<QString>& SelectReader::clauseWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w :
             {"from",    "where",  "group",  "order",         "having", "union",  "except", "intersect", "minus",
              "limit",   "offset", "fetch",  "for",           "window", "into",   "join",   "inner",     "left",
              "right",   "full",   "cross",  "natural",       "on",     "using",  "outer",  "as",        "and",
              "or",      "not",    "select", "when",          "then",   "else",   "end",    "is",        "in",
              "between", "like",   "ilike",  "escape",        "asc",    "desc",   "nulls",  "lateral",   "returning",
              "with",    "values", "case",   "collate",       "over",   "filter", "within", "similar",   "rows",
              "row",     "only",   "apply",  "straight_join", "regexp", "rlike",  "glob"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

// Tokenizes the whole statement once and collects its comments apart in m_comments. A lexer error
// becomes a Failure with the same message and position, so callers catch one exception type.
SelectReader::SelectReader(const QString& sql, const TSyntaxProvider& provider, const ColumnLookup& lookup)
    : m_sql(sql), m_provider(provider), m_lookup(lookup)
{
    try {
        m_t = tokenizeSql(sql, provider.dialect, &m_comments);
    } catch (const SqlLexError& e) {
        throw Failure{e.message, e.pos};
    }
}

TQueryModel SelectReader::run()
{
    // Reads one query into m_cap. One optional semicolon may follow, and then only the end. For
    // example, "select 1 select 2" fails at the second "select".
    const int start = m_i;
    query(&m_cap);
    const Span whole{start, m_i};
    const bool semicolon = acceptSymbol(";");
    if (cur().kind != Tok::End)
        throw Failure{QStringLiteral("Unexpected \"%1\"").arg(cur().text), cur().pos};
    TQueryModel m;
    // Trailing text begins after the last consumed token, which is the semicolon if there is one,
    // or at 0 if nothing was read.
    int trailFrom = m_i > 0 ? m_t.at(m_i - 1).end : 0;
    // Only a plain statement is split into pieces with their comments. placeComments moves
    // trailFrom past the comments on the statement's last line that it hands to the last piece, so
    // they are not also kept as the trailing comment. Any other statement keeps its whole text
    // verbatim.
    if (m_cap.plain) {
        trailFrom = placeComments(whole.end, semicolon, trailFrom);
        m = build();
    } else {
        m.verbatim = text(whole);
    }
    // Comments around the statement stay with it.
    m.leadingComment = m_sql.left(m_t.first().pos).trimmed();
    m.trailingComment = m_sql.mid(trailFrom).trimmed();
    return m;
}

// Looks ahead without consuming. "select" or "with" may sit behind any number of "(", but "values"
// counts only as the current word. The End token stops the scan of brackets.
bool SelectReader::atQuery() const
{
    if (peekWord("select") || peekWord("with") || peekWord("values"))
        return true;
    // "((select ...))"
    int j = m_i;
    while (isSymbol(m_t.at(j), "("))
        ++j;
    return j > m_i && (isWord(m_t.at(j), "select") || isWord(m_t.at(j), "with"));
}

// cap is null for every nested query, so only the main SELECT is noted. The with span begins after
// the word "with" and covers "recursive" and each definition.
void SelectReader::query(Capture* cap)
{
    Depth depth(this);
    if (acceptWord("with")) {
        const int b = m_i;
        acceptWord("recursive");
        do {
            name();
            if (peekSymbol("("))
                nameList();
            expectWord("as");
            acceptWord("not");
            acceptWord("materialized");
            expectSymbol("(");
            query(nullptr);
            expectSymbol(")");
        } while (acceptSymbol(","));
        if (cap)
            cap->with = Span{b, m_i};
    }
    if (peekWord("select")) {
        select(cap);
    } else {
        // A query that begins with "values" or a bracketed term is not plain, so run() keeps it as
        // typed.
        term();
        if (cap)
            cap->plain = false;
    }
    // With no union, this span is empty; pieces() drops empty spans.
    const int compoundStart = m_i;
    while (peekWord("union") || peekWord("except") || peekWord("intersect") || peekWord("minus")) {
        ++m_i;
        if (!acceptWord("all"))
            acceptWord("distinct");
        term();
    }
    if (cap)
        cap->compound = Span{compoundStart, m_i};
    // The order by belongs to the whole query, after any unions. Each item's expr span stops
    // before asc/desc, while its end also covers the sort words and any "nulls first/last".
    if (peekWord("order") && isWord(peek(), "by")) {
        m_i += 2;
        const int b = m_i;
        do {
            OrderItem item;
            item.expr.begin = m_i;
            expression();
            item.expr.end = m_i;
            if (acceptWord("desc"))
                item.sort = SortOrder::Desc;
            else
                acceptWord("asc");
            if (acceptWord("nulls")) {
                if (!acceptWord("first"))
                    expectWord("last");
                // An explicit nulls ordering marks the order as not drawable.
                if (cap)
                    cap->orderDrawable = false;
            }
            item.end = m_i;
            if (cap)
                cap->order << item;
        } while (acceptSymbol(","));
        if (cap)
            cap->orderWhole = Span{b, m_i};
    }
    // The tail span covers every limit, offset, fetch and for clause, and it is empty when there
    // are none.
    const int tailStart = m_i;
    tailClauses();
    if (cap)
        cap->tail = Span{tailStart, m_i};
}

// One part of a union: a SELECT, a query in parentheses, or a values list.
void SelectReader::term()
{
    Depth depth(this);
    if (peekWord("select")) {
        select(nullptr);
    } else if (acceptWord("values")) {
        do
            parenthesizedList();
        while (acceptSymbol(","));
    } else if (acceptSymbol("(")) {
        query(nullptr);
        expectSymbol(")");
    } else {
        throw Failure{QStringLiteral("\"select\" expected"), cur().pos};
    }
}

// Clauses may come in any order and may repeat. Examples are "limit 5, 10", "limit 10 offset 5"
// and "offset 5 rows fetch next 10 rows only".
void SelectReader::tailClauses()
{
    for (;;) {
        if (acceptWord("limit")) {
            if (!acceptWord("all"))
                expression();
            if (acceptSymbol(",") || acceptWord("offset"))
                expression();
        } else if (acceptWord("offset")) {
            expression();
            if (!acceptWord("rows"))
                acceptWord("row");
        } else if (acceptWord("fetch")) {
            if (!acceptWord("first"))
                expectWord("next");
            if (!peekWord("row") && !peekWord("rows"))
                expression();
            if (!acceptWord("rows"))
                expectWord("row");
            if (!acceptWord("only")) {
                expectWord("with");
                expectWord("ties");
            }
        } else if (acceptWord("for")) {
            // for update [of ...] [nowait | skip locked], for share, for read only
            if (!acceptWord("update") && !acceptWord("share") && !acceptWord("no")) {
                // "for read only" takes no options, so the loop goes straight on to the next
                // clause.
                expectWord("read");
                expectWord("only");
                continue;
            }
            // Covers "for no key update" and "for update of t1, t2 nowait" or "… skip locked".
            acceptWord("key");
            acceptWord("update");
            if (acceptWord("of")) {
                do
                    qualifiedName();
                while (acceptSymbol(","));
            }
            if (!acceptWord("nowait") && acceptWord("skip"))
                expectWord("locked");
        } else {
            return;
        }
    }
}

void SelectReader::select(Capture* cap)
{
    Depth depth(this);
    expectWord("select");
    const int prefixStart = m_i;
    // "top" and "first"/"skip" are taken only when a count follows, so a column of that name still
    // reads as an item. Since peek() is the next token, "select first 5 skip 10" passes only in
    // the Firebird, InterBase and Informix dialects.
    for (;;) {
        const bool countFollows = peek().kind == Tok::Number || peek().kind == Tok::Param || isSymbol(peek(), "(");
        if (peekWord("top") && countFollows) {
            ++m_i;
            if (acceptSymbol("(")) {
                expression();
                expectSymbol(")");
            } else {
                primary();
            }
            acceptWord("percent");
            if (acceptWord("with"))
                expectWord("ties");
        } else if ((peekWord("first") || peekWord("skip")) && countFollows && firstSkipDialect()) {
            ++m_i;
            if (acceptSymbol("(")) {
                expression();
                expectSymbol(")");
            } else {
                primary();
            }
        } else {
            break;
        }
    }
    // The prefix span covers the count clauses and is stretched over "distinct on (…)". A plain
    // "distinct" is noted only as a flag and stays outside it.
    Span prefix{prefixStart, m_i};
    bool distinct = false;
    if (peekWord("distinct")) {
        if (isWord(peek(), "on")) {
            m_i += 2;
            parenthesizedList();
            prefix.end = m_i;
        } else {
            ++m_i;
            distinct = true;
        }
    } else {
        acceptWord("all");
    }
    if (cap) {
        cap->prefix = prefix;
        cap->distinct = distinct;
    }
    // Each item's expr span ends before its alias, and its end comes after the alias. A string
    // alias is accepted after "as", or without "as" in the MySQL dialect.
    do {
        SelectItem item;
        item.expr.begin = m_i;
        if (acceptSymbol("*")) {
            item.star = true;
        } else {
            expression();
        }
        item.expr.end = m_i;
        if (acceptWord("as")) {
            item.alias = cur().kind == Tok::String ? stringAlias() : name();
        } else if (atName()) {
            item.alias = name();
        } else if (cur().kind == Tok::String && m_provider.dialect == SqlSyntax::MySQL) {
            item.alias = stringAlias();
        }
        item.end = m_i;
        if (cap)
            cap->items << item;
    } while (acceptSymbol(","));
    // The star check runs only for the main SELECT, because star stays false when cap is null.
    // There, "select *" without "from" fails.
    bool star = false;
    if (cap)
        for (const SelectItem& item : std::as_const(cap->items))
            star = star || item.star;
    if (acceptWord("from"))
        fromList(cap);
    else if (star)
        throw Failure{QStringLiteral("\"from\" expected"), cur().pos};
    // where and having are split at their top-level "and"s into separate spans.
    if (acceptWord("where"))
        condition(cap ? &cap->where : nullptr);
    if (peekWord("group") && isWord(peek(), "by")) {
        m_i += 2;
        do {
            const int b = m_i;
            expression();
            if (cap)
                cap->groupBy << Span{b, m_i};
        } while (acceptSymbol(","));
    }
    if (acceptWord("having"))
        condition(cap ? &cap->having : nullptr);
    // A window clause is skipped unchecked and makes the statement not plain.
    if (acceptWord("window")) {
        do {
            name();
            expectWord("as");
            balanced();
        } while (acceptSymbol(","));
        if (cap)
            cap->plain = false;
    }
}

bool SelectReader::firstSkipDialect() const
{
    const SqlSyntax d = m_provider.dialect;
    return d == SqlSyntax::Firebird || d == SqlSyntax::InterBase || d == SqlSyntax::Informix;
}

// Strips the quotes and undoubles inner ones, so 'it''s' becomes it's. A text shorter than two
// characters is returned unchanged.
QString SelectReader::stringAlias()
{
    QString s = m_t.at(m_i++).text;
    return s.size() >= 2 ? s.mid(1, s.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")) : s;
}

// The first table is flagged as such, and each later one is a comma item or a join. A join's whole
// span begins before "natural" or its join-type words, so those words are part of it.
void SelectReader::fromList(Capture* cap)
{
    FromItem first;
    first.first = true;
    first.whole.begin = m_i;
    tableRef(first);
    first.whole.end = m_i;
    if (cap)
        cap->from << first;
    for (;;) {
        FromItem item;
        if (acceptSymbol(",")) {
            item.comma = true;
            item.whole.begin = m_i;
            tableRef(item);
            item.whole.end = m_i;
            if (cap)
                cap->from << item;
            continue;
        }
        item.whole.begin = m_i;
        item.natural = acceptWord("natural");
        if (acceptWord("cross")) {
            // cross and outer apply are checked but not added to the capture, and they make the
            // statement not plain.
            if (acceptWord("apply")) {
                tableRef(item);
                if (cap)
                    cap->plain = false;
                continue;
            }
            item.cross = true;
        } else if (acceptWord("inner")) {
            item.kind = JoinKind::Inner;
        } else if (acceptWord("left")) {
            item.kind = JoinKind::Left;
            acceptWord("outer");
        } else if (acceptWord("right")) {
            item.kind = JoinKind::Right;
            acceptWord("outer");
        } else if (acceptWord("full")) {
            item.kind = JoinKind::Full;
            acceptWord("outer");
        } else if (peekWord("outer") && isWord(peek(), "apply")) {
            m_i += 2;
            tableRef(item);
            if (cap)
                cap->plain = false;
            continue;
        } else if (!peekWord("join") && !peekWord("straight_join")) {
            if (item.natural)
                throw Failure{QStringLiteral("\"join\" expected"), cur().pos};
            break;
        }
        if (!acceptWord("straight_join"))
            expectWord("join");
        tableRef(item);
        // Cross and natural joins take no condition. Every other join must have "on" or "using
        // (…)".
        if (!item.cross && !item.natural) {
            if (acceptWord("on")) {
                condition(&item.on);
            } else if (peekWord("using")) {
                ++m_i;
                item.usingList.begin = m_i;
                nameList();
                item.usingList.end = m_i;
            } else {
                throw Failure{QStringLiteral("\"on\" expected"), cur().pos};
            }
        }
        item.whole.end = m_i;
        if (cap)
            cap->from << item;
    }
}

// The name span runs from b, so it includes "lateral" and any brackets. "lateral" must be followed
// by a sub-query or a table function.
void SelectReader::tableRef(FromItem& item)
{
    Depth depth(this);
    const int b = m_i;
    const bool lateral = acceptWord("lateral");
    // A bracket holds either a sub-query or a bracketed join, which fromList reads without noting.
    if (acceptSymbol("(")) {
        if (atQuery())
            query(nullptr);
        else
            fromList(nullptr); // a join in parentheses
        expectSymbol(")");
        item.derived = true;
    } else {
        qualifiedName();
        if (peekSymbol("(")) {
            arguments(); // a table function
            item.derived = true;
        } else if (lateral) {
            throw Failure{QStringLiteral("A sub-query expected"), cur().pos};
        }
    }
    item.name = Span{b, m_i};
    if (acceptWord("as") || atName())
        item.alias = name();
    // A column list after an alias, as in "(select …) as t(a, b)", is allowed only for a derived
    // table. "orders o(a)" fails.
    if (!item.alias.isEmpty() && peekSymbol("(")) {
        if (!item.derived)
            throw Failure{QStringLiteral("Column names after a table's alias"), cur().pos};
        item.derivedColumns.begin = m_i;
        nameList();
        item.derivedColumns.end = m_i;
    }
    // SQL Server table hints: with (nolock)
    if (peekWord("with") && isSymbol(peek(), "(")) {
        ++m_i;
        balanced();
    }
}

void SelectReader::qualifiedName()
{
    name();
    while (acceptSymbol("."))
        name();
}

void SelectReader::nameList()
{
    expectSymbol("(");
    do
        name();
    while (acceptSymbol(","));
    expectSymbol(")");
}

void SelectReader::parenthesizedList()
{
    expectSymbol("(");
    do
        expression();
    while (acceptSymbol(","));
    expectSymbol(")");
}

// Tokens up to the matching ")" (a window, a table hint): read, not checked.
void SelectReader::balanced()
{
    // Counts bracket depth until the matching ")". For example, "(partition by a order by (b))"
    // goes 1, 2, 1, 0. Reaching End first is an error.
    expectSymbol("(");
    int level = 1;
    while (level > 0) {
        if (cur().kind == Tok::End)
            throw Failure{QStringLiteral("\")\" expected"), cur().pos};
        if (peekSymbol("("))
            ++level;
        else if (peekSymbol(")"))
            --level;
        ++m_i;
    }
}

// A condition split at its top-level "and"s; a condition with a top-level "or" is one piece.
void SelectReader::condition(QList<Span>* conjuncts)
{
    // Each conjunct is read by notExpression, so the loop itself can take the "and" that separates
    // conjuncts. A between's "and" is taken inside its predicate, so "x between 1 and 2 and y = 3"
    // gives two spans.
    const int b = m_i;
    QList<Span> parts;
    do {
        const int s = m_i;
        notExpression();
        parts << Span{s, m_i};
    } while (acceptWord("and"));
    // If an "or" follows, the remaining arms are read and every part is replaced by one span. For
    // example, "a = 1 and b = 2 or c = 3" becomes a single conjunct.
    const bool disjunction = peekWord("or");
    while (acceptWord("or"))
        andExpression();
    if (disjunction)
        parts = {Span{b, m_i}};
    if (conjuncts)
        *conjuncts << parts;
}

} // namespace Qb
