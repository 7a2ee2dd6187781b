// Reading a SELECT statement into the model. The reader checks the whole statement against the
// SELECT grammar of the dialects the builder knows (recursive descent over the tokens) and notes
// where each select item, table, condition and sort key stands; the model is then built from
// those pieces: a piece of a shape the builder draws becomes tables, joins and column cells, and
// any other piece is kept as the text the user typed.
#include "platform/querybuilder/querymodel.h"
#include "platform/querybuilder/sqllexer.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace Qb {

namespace {

using Tok = TokenKind;

struct Failure {
    QString message;
    int pos;
};

// A run of tokens [begin, end).
struct Span {
    int begin = 0;
    int end = 0;
    bool isEmpty() const { return end <= begin; }
};

struct SelectItem {
    Span expr;
    int end = 0; // after the alias
    QString alias;
    bool star = false; // a bare "*"
};

struct FromItem {
    Span name; // the table's name tokens, or the derived table's tokens
    bool derived = false;
    QString alias;
    bool comma = false;
    bool cross = false;
    bool natural = false;
    JoinKind kind = JoinKind::Inner;
    QList<Span> on;      // the "on" condition's conjuncts
    Span usingList;      // "(a, b)"
    Span derivedColumns; // "(a, b)" after a derived table's alias
    bool first = false;
    Span whole; // from its join words (after a comma) to the end of its condition
};

struct OrderItem {
    Span expr;
    int end = 0; // after asc, desc, nulls first or last
    SortOrder sort = SortOrder::Asc;
};

// What the reader noted about the statement's main SELECT.
struct Capture {
    Span with;
    Span prefix;
    bool distinct = false;
    QList<SelectItem> items;
    QList<FromItem> from;
    QList<Span> where;
    QList<Span> groupBy;
    QList<Span> having;
    Span compound;
    QList<OrderItem> order;
    Span orderWhole;
    bool orderDrawable = true;
    Span tail;
    bool plain = true; // the first part is one SELECT
};

// Words that end an expression or a list, so they are never read as a bare alias.
const QSet<QString>& clauseWords()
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

// Words that read as a value without a table: never taken for a column of the one table.
const QSet<QString>& valueWords()
{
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

// Nesting deeper than this is refused, so a hostile text cannot exhaust the stack.
constexpr int kMaxDepth = 1000;

class Reader
{
public:
    Reader(const QString& sql, const TSyntaxProvider& provider, const ColumnLookup& lookup)
        : m_sql(sql), m_provider(provider), m_lookup(lookup)
    {
        try {
            m_t = tokenizeSql(sql, provider.dialect, &m_comments);
        } catch (const SqlLexError& e) {
            throw Failure{e.message, e.pos};
        }
    }

    TQueryModel run()
    {
        const int start = m_i;
        query(&m_cap);
        const Span whole{start, m_i};
        const bool semicolon = acceptSymbol(";");
        if (cur().kind != Tok::End)
            throw Failure{QStringLiteral("Unexpected \"%1\"").arg(cur().text), cur().pos};
        TQueryModel m;
        int trailFrom = m_i > 0 ? m_t.at(m_i - 1).end : 0;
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

private:
    // ---- Tokens ------------------------------------------------------------------------------
    const SqlToken& cur() const { return m_t.at(m_i); }
    const SqlToken& peek(int ahead = 1) const { return m_t.at(qMin(m_i + ahead, int(m_t.size()) - 1)); }
    static bool isWord(const SqlToken& t, const char* w)
    {
        return t.kind == Tok::Word && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool peekWord(const char* w) const { return isWord(cur(), w); }
    bool acceptWord(const char* w)
    {
        if (!peekWord(w))
            return false;
        ++m_i;
        return true;
    }
    void expectWord(const char* w)
    {
        if (!acceptWord(w))
            throw Failure{QStringLiteral("\"%1\" expected").arg(QLatin1String(w)), cur().pos};
    }
    static bool isSymbol(const SqlToken& t, const char* s)
    {
        return t.kind == Tok::Symbol && t.text == QLatin1String(s);
    }
    bool peekSymbol(const char* s) const { return isSymbol(cur(), s); }
    bool acceptSymbol(const char* s)
    {
        if (!peekSymbol(s))
            return false;
        ++m_i;
        return true;
    }
    void expectSymbol(const char* s)
    {
        if (!acceptSymbol(s))
            throw Failure{QStringLiteral("\"%1\" expected").arg(QLatin1String(s)), cur().pos};
    }
    bool isClauseWord(const SqlToken& t) const
    {
        return t.kind == Tok::Word && clauseWords().contains(t.text.toLower());
    }
    bool atName() const { return cur().kind == Tok::Quoted || (cur().kind == Tok::Word && !isClauseWord(cur())); }
    QString name()
    {
        if (!atName())
            throw Failure{QStringLiteral("Name expected"), cur().pos};
        return nameOf(m_t.at(m_i++));
    }
    QString nameOf(const SqlToken& t) const
    {
        if (t.kind != Tok::Word)
            return t.text;
        const QString folded = m_provider.foldUnquoted(t.text);
        if (folded != t.text && !m_typedNames.contains(folded))
            m_typedNames.insert(folded, t.text);
        return folded;
    }
    QString text(const Span& s) const
    {
        if (s.isEmpty())
            return {};
        const int from = m_t.at(s.begin).pos;
        return m_sql.mid(from, m_t.at(s.end - 1).end - from);
    }

    struct Depth {
        explicit Depth(Reader* r) : m_r(r)
        {
            if (++r->m_depth > kMaxDepth)
                throw Failure{QStringLiteral("The statement is nested too deeply"), r->cur().pos};
        }
        ~Depth() { --m_r->m_depth; }
        Reader* m_r;
    };

    // ---- Statements --------------------------------------------------------------------------
    bool atQuery() const
    {
        if (peekWord("select") || peekWord("with") || peekWord("values"))
            return true;
        // "((select ...))"
        int j = m_i;
        while (isSymbol(m_t.at(j), "("))
            ++j;
        return j > m_i && (isWord(m_t.at(j), "select") || isWord(m_t.at(j), "with"));
    }

    void query(Capture* cap)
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
            term();
            if (cap)
                cap->plain = false;
        }
        const int compoundStart = m_i;
        while (peekWord("union") || peekWord("except") || peekWord("intersect") || peekWord("minus")) {
            ++m_i;
            if (!acceptWord("all"))
                acceptWord("distinct");
            term();
        }
        if (cap)
            cap->compound = Span{compoundStart, m_i};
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
        const int tailStart = m_i;
        tailClauses();
        if (cap)
            cap->tail = Span{tailStart, m_i};
    }

    // One part of a union: a SELECT, a query in parentheses, or a values list.
    void term()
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

    void tailClauses()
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
                    expectWord("read");
                    expectWord("only");
                    continue;
                }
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

    void select(Capture* cap)
    {
        Depth depth(this);
        expectWord("select");
        const int prefixStart = m_i;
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
        bool star = false;
        if (cap)
            for (const SelectItem& item : std::as_const(cap->items))
                star = star || item.star;
        if (acceptWord("from"))
            fromList(cap);
        else if (star)
            throw Failure{QStringLiteral("\"from\" expected"), cur().pos};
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

    bool firstSkipDialect() const
    {
        const SqlSyntax d = m_provider.dialect;
        return d == SqlSyntax::Firebird || d == SqlSyntax::InterBase || d == SqlSyntax::Informix;
    }

    QString stringAlias()
    {
        QString s = m_t.at(m_i++).text;
        return s.size() >= 2 ? s.mid(1, s.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")) : s;
    }

    void fromList(Capture* cap)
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

    void tableRef(FromItem& item)
    {
        Depth depth(this);
        const int b = m_i;
        const bool lateral = acceptWord("lateral");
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

    void qualifiedName()
    {
        name();
        while (acceptSymbol("."))
            name();
    }

    void nameList()
    {
        expectSymbol("(");
        do
            name();
        while (acceptSymbol(","));
        expectSymbol(")");
    }

    void parenthesizedList()
    {
        expectSymbol("(");
        do
            expression();
        while (acceptSymbol(","));
        expectSymbol(")");
    }

    // Tokens up to the matching ")" (a window, a table hint): read, not checked.
    void balanced()
    {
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
    void condition(QList<Span>* conjuncts)
    {
        const int b = m_i;
        QList<Span> parts;
        do {
            const int s = m_i;
            notExpression();
            parts << Span{s, m_i};
        } while (acceptWord("and"));
        const bool disjunction = peekWord("or");
        while (acceptWord("or"))
            andExpression();
        if (disjunction)
            parts = {Span{b, m_i}};
        if (conjuncts)
            *conjuncts << parts;
    }

    // ---- Expressions -------------------------------------------------------------------------
    void expression()
    {
        Depth depth(this);
        andExpression();
        while (acceptWord("or"))
            andExpression();
    }

    void andExpression()
    {
        notExpression();
        while (acceptWord("and"))
            notExpression();
    }

    void notExpression()
    {
        Depth depth(this);
        if (acceptWord("not")) {
            notExpression();
            return;
        }
        predicate();
    }

    bool atComparison() const
    {
        static const char* const ops[] = {
            "=", "<>", "!=", "<", ">", "<=", ">=", "~", "~*", "!~", "!~*", "@>", "<@", "&&"};
        for (const char* op : ops)
            if (peekSymbol(op))
                return true;
        return false;
    }

    void predicate()
    {
        additive();
        for (;;) {
            if (atComparison()) {
                ++m_i;
                if ((peekWord("any") || peekWord("all") || peekWord("some")) && isSymbol(peek(), "(")) {
                    ++m_i;
                    expectSymbol("(");
                    if (atQuery())
                        query(nullptr);
                    else
                        expression();
                    expectSymbol(")");
                } else {
                    additive();
                }
                continue;
            }
            if (acceptWord("is")) {
                acceptWord("not");
                if (acceptWord("distinct")) {
                    expectWord("from");
                    additive();
                } else if (!acceptWord("null") && !acceptWord("true") && !acceptWord("false")
                           && !acceptWord("unknown")) {
                    throw Failure{QStringLiteral("\"null\" expected"), cur().pos};
                }
                continue;
            }
            if (acceptWord("isnull") || acceptWord("notnull"))
                continue;
            const int save = m_i;
            const bool negated = acceptWord("not");
            if (!m_noIn && acceptWord("in")) {
                if (peekSymbol("(")) {
                    ++m_i;
                    if (atQuery()) {
                        query(nullptr);
                    } else {
                        do
                            expression();
                        while (acceptSymbol(","));
                    }
                    expectSymbol(")");
                } else {
                    primary(); // a parameter or an array
                }
                continue;
            }
            if (acceptWord("between")) {
                acceptWord("symmetric");
                additive();
                expectWord("and");
                additive();
                continue;
            }
            if (acceptWord("like") || acceptWord("ilike") || acceptWord("regexp") || acceptWord("rlike")
                || acceptWord("glob") || (peekWord("similar") && isWord(peek(), "to") && (m_i += 2))) {
                additive();
                if (acceptWord("escape"))
                    additive();
                continue;
            }
            if (negated)
                m_i = save;
            return;
        }
    }

    void additive()
    {
        static const char* const ops[] = {"+", "-", "||", "&", "|", "^", "<<", ">>", "->", "->>", "#", "*", "/", "%"};
        unary();
        for (;;) {
            bool found = false;
            for (const char* op : ops)
                if (peekSymbol(op)) {
                    found = true;
                    break;
                }
            if (!found && (peekWord("div") || peekWord("mod")))
                found = true;
            if (!found)
                return;
            ++m_i;
            unary();
        }
    }

    void unary()
    {
        Depth depth(this);
        if (acceptSymbol("-") || acceptSymbol("+") || acceptSymbol("~") || acceptSymbol("!")) {
            unary();
            return;
        }
        primary();
        postfix();
    }

    void postfix()
    {
        for (;;) {
            if (acceptSymbol("::")) {
                typeName();
            } else if (peekSymbol("[") && m_provider.dialect == SqlSyntax::PostgreSQL) {
                ++m_i;
                expression();
                if (acceptSymbol(":"))
                    expression();
                expectSymbol("]");
            } else if (acceptWord("collate")) {
                qualifiedName();
            } else if (peekWord("at") && isWord(peek(), "time")) {
                m_i += 2;
                expectWord("zone");
                unary();
            } else {
                return;
            }
        }
    }

    void typeName()
    {
        static const QSet<QString> words{
            QStringLiteral("varying"),  QStringLiteral("precision"), QStringLiteral("with"),
            QStringLiteral("without"),  QStringLiteral("time"),      QStringLiteral("zone"),
            QStringLiteral("unsigned"), QStringLiteral("signed"),    QStringLiteral("varchar"),
            QStringLiteral("char"),     QStringLiteral("character"), QStringLiteral("integer"),
            QStringLiteral("int")};
        if (cur().kind != Tok::Word && cur().kind != Tok::Quoted)
            throw Failure{QStringLiteral("A type expected"), cur().pos};
        ++m_i;
        while (acceptSymbol("."))
            name();
        for (;;) {
            if (peekSymbol("(")) {
                ++m_i;
                do {
                    if (cur().kind == Tok::Number || cur().kind == Tok::Word)
                        ++m_i;
                    else
                        throw Failure{QStringLiteral("A number expected"), cur().pos};
                } while (acceptSymbol(","));
                expectSymbol(")");
            } else if (cur().kind == Tok::Word && words.contains(cur().text.toLower())
                       && !(peekWord("with") && !isWord(peek(), "time"))) {
                ++m_i;
            } else {
                break;
            }
        }
        while (peekSymbol("[") && isSymbol(peek(), "]"))
            m_i += 2;
    }

    void primary()
    {
        Depth depth(this);
        const SqlToken& t = cur();
        switch (t.kind) {
        case Tok::Number:
        case Tok::String:
        case Tok::Param:
            ++m_i;
            return;
        case Tok::End:
            throw Failure{QStringLiteral("An expression expected"), t.pos};
        case Tok::Symbol:
            if (acceptSymbol("(")) {
                const bool noIn = m_noIn;
                m_noIn = false;
                if (atQuery()) {
                    query(nullptr);
                } else {
                    do
                        expression();
                    while (acceptSymbol(","));
                }
                expectSymbol(")");
                m_noIn = noIn;
                return;
            }
            if (acceptSymbol("{")) {
                // ODBC escapes: {d '2024-01-01'}, {fn ucase(x)}
                name();
                expression();
                expectSymbol("}");
                return;
            }
            throw Failure{QStringLiteral("An expression expected"), t.pos};
        case Tok::Quoted:
        case Tok::Word:
            break;
        }
        if (t.kind == Tok::Word) {
            const QString w = t.text.toLower();
            if (w == QLatin1String("case")) {
                ++m_i;
                if (!peekWord("when"))
                    expression();
                expectWord("when");
                do {
                    expression();
                    expectWord("then");
                    expression();
                } while (acceptWord("when"));
                if (acceptWord("else"))
                    expression();
                expectWord("end");
                return;
            }
            if (w == QLatin1String("exists") && isSymbol(peek(), "(")) {
                m_i += 2;
                query(nullptr);
                expectSymbol(")");
                return;
            }
            if ((w == QLatin1String("date") || w == QLatin1String("time") || w == QLatin1String("timestamp")
                 || w == QLatin1String("datetime") || w == QLatin1String("timestamptz"))
                && peek().kind == Tok::String) {
                m_i += 2;
                return;
            }
            if ((w == QLatin1String("timestamp") || w == QLatin1String("time")) && isWord(peek(), "with")) {
                // timestamp with time zone '...'
                typeName();
                if (cur().kind != Tok::String)
                    throw Failure{QStringLiteral("A string expected"), cur().pos};
                ++m_i;
                return;
            }
            if (w == QLatin1String("interval") && !isSymbol(peek(), "(") && peek().kind != Tok::End
                && !isClauseWord(peek()) && !isSymbol(peek(), ",") && !isSymbol(peek(), ")")) {
                ++m_i;
                unary();
                intervalQualifier();
                return;
            }
            if (w == QLatin1String("array") && (isSymbol(peek(), "[") || isSymbol(peek(), "("))) {
                ++m_i;
                if (acceptSymbol("(")) {
                    query(nullptr);
                    expectSymbol(")");
                    return;
                }
                expectSymbol("[");
                if (!peekSymbol("]")) {
                    do
                        expression();
                    while (acceptSymbol(","));
                }
                expectSymbol("]");
                return;
            }
            if (isClauseWord(t) && !isSymbol(peek(), "("))
                throw Failure{QStringLiteral("An expression expected"), t.pos};
        }
        // A name, a dotted name, name.*, or a function call.
        ++m_i;
        while (acceptSymbol(".")) {
            if (acceptSymbol("*"))
                return;
            if (cur().kind != Tok::Word && cur().kind != Tok::Quoted)
                throw Failure{QStringLiteral("Name expected"), cur().pos};
            ++m_i;
        }
        if (peekSymbol("(")) {
            arguments();
            if (peekWord("within") && isWord(peek(), "group")) {
                m_i += 2;
                balanced();
            }
            if (peekWord("filter") && isSymbol(peek(), "(")) {
                ++m_i;
                expectSymbol("(");
                expectWord("where");
                expression();
                expectSymbol(")");
            }
            if (acceptWord("over")) {
                if (peekSymbol("("))
                    balanced();
                else
                    name();
            }
        }
    }

    void intervalQualifier()
    {
        static const QSet<QString> units{
            QStringLiteral("year"),    QStringLiteral("years"),   QStringLiteral("month"),
            QStringLiteral("months"),  QStringLiteral("day"),     QStringLiteral("days"),
            QStringLiteral("hour"),    QStringLiteral("hours"),   QStringLiteral("minute"),
            QStringLiteral("minutes"), QStringLiteral("second"),  QStringLiteral("seconds"),
            QStringLiteral("week"),    QStringLiteral("quarter"), QStringLiteral("microsecond")};
        auto unit = [&] {
            if (cur().kind != Tok::Word || !units.contains(cur().text.toLower()))
                return false;
            ++m_i;
            if (peekSymbol("(")) {
                ++m_i;
                if (cur().kind != Tok::Number)
                    throw Failure{QStringLiteral("A number expected"), cur().pos};
                ++m_i;
                expectSymbol(")");
            }
            return true;
        };
        if (unit() && acceptWord("to") && !unit())
            throw Failure{QStringLiteral("A time unit expected"), cur().pos};
    }

    // A function's arguments: "(*)", "(distinct x)", "(x, y order by z)", "(x as type)",
    // "(year from d)", "(x for 2)", "(x using utf8)", "(x separator ',')", an Oracle "(+)".
    void arguments()
    {
        Depth depth(this);
        expectSymbol("(");
        if (acceptSymbol(")"))
            return;
        if (peekSymbol("*") && isSymbol(peek(), ")")) {
            m_i += 2;
            return;
        }
        if (peekSymbol("+") && isSymbol(peek(), ")")) {
            m_i += 2;
            return;
        }
        if (!acceptWord("distinct"))
            acceptWord("all");
        for (;;) {
            if (peekWord("leading") || peekWord("trailing") || peekWord("both"))
                ++m_i;
            if (!peekWord("from")) {
                // "in" separates there (position('a' in b)), so it starts no predicate.
                const bool noIn = m_noIn;
                m_noIn = true;
                expression();
                m_noIn = noIn;
            }
            if (acceptSymbol(",") || acceptWord("from") || acceptWord("for") || acceptWord("in")
                || acceptWord("separator") || acceptWord("placing"))
                continue;
            if (acceptWord("as") || acceptWord("using")) {
                typeName();
                if (acceptSymbol(","))
                    continue;
            }
            if (peekWord("order") && isWord(peek(), "by")) {
                m_i += 2;
                do {
                    expression();
                    if (!acceptWord("desc"))
                        acceptWord("asc");
                } while (acceptSymbol(","));
            }
            break;
        }
        expectSymbol(")");
    }

    // ---- Comments ------------------------------------------------------------------------------
    // The index of the first token after a comment.
    int gapOf(const SqlComment& c) const
    {
        const auto it =
            std::lower_bound(m_t.begin(), m_t.end(), c.end, [](const SqlToken& t, int at) { return t.pos < at; });
        return int(it - m_t.begin());
    }

    bool sameLine(int from, int to) const
    {
        for (int i = from; i < to; ++i)
            if (m_sql.at(i) == QLatin1Char('\n') || m_sql.at(i) == QLatin1Char('\r'))
                return false;
        return true;
    }

    // The pieces of the main SELECT that comments can belong to.
    QList<Span> pieces() const
    {
        QList<Span> out{m_cap.with, m_cap.prefix, m_cap.compound, m_cap.tail};
        for (const SelectItem& i : m_cap.items)
            out << Span{i.expr.begin, i.end};
        for (const FromItem& f : m_cap.from)
            out << f.whole;
        out << m_cap.where << m_cap.groupBy << m_cap.having;
        for (const OrderItem& o : m_cap.order)
            out << Span{o.expr.begin, o.end};
        out.removeIf([](const Span& p) { return p.isEmpty(); });
        return out;
    }

    // Gives each comment inside the statement (tokens before `end`, or before the semicolon) to
    // a piece: the one it stands in; else the piece before it when it follows on that piece's line;
    // else the piece after it. Comments after the statement on its last line belong to its last
    // piece. Returns where the comments after the statement begin.
    int placeComments(int end, bool semicolon, int trailFrom)
    {
        const QList<Span> all = pieces();
        if (all.isEmpty())
            return trailFrom;
        int lastGap = -1;
        int lineFrom = 0; // where the line of a comment that follows a piece is looked for
        for (const SqlComment& c : std::as_const(m_comments)) {
            const int g = gapOf(c);
            // A comment after another on the line of the same token follows it there.
            if (g != lastGap)
                lineFrom = g > 0 ? m_t.at(g - 1).end : 0;
            lastGap = g;
            if (g == 0 || (g > end && semicolon))
                continue; // before the statement, or after its semicolon
            if (g >= end && !semicolon) {
                // After the last token: on its line, it belongs to the last piece.
                if (!sameLine(trailFrom, c.pos))
                    continue;
                trailFrom = c.end;
            }
            const Span* in = nullptr;
            const Span* before = nullptr;
            const Span* after = nullptr;
            for (const Span& p : all) {
                if (p.begin < g && g < p.end)
                    in = &p;
                if (p.end <= g && (!before || p.end > before->end))
                    before = &p;
                if (p.begin >= g && (!after || p.begin < after->begin))
                    after = &p;
            }
            const bool follows = before && sameLine(lineFrom, c.pos);
            if (follows)
                lineFrom = c.end;
            const Span* owner = in ? in : (follows || !after) ? before : after;
            if (owner)
                m_pieceComments[owner->begin] << std::pair<int, QString>{g, m_sql.mid(c.pos, c.end - c.pos)};
        }
        return trailFrom;
    }

    // The comments of a piece, less those inside the spans written back as typed (which keep them).
    QString attached(const Span& piece, const QList<Span>& kept = {}) const
    {
        if (piece.isEmpty())
            return {}; // no such piece (it would share its first token with the next one)
        QString out;
        for (const auto& [g, comment] : m_pieceComments.value(piece.begin)) {
            const bool inKept =
                std::any_of(kept.begin(), kept.end(), [g = g](const Span& k) { return k.begin < g && g < k.end; });
            if (!inKept)
                out = joinComments(out, comment);
        }
        return out;
    }

    static void addComment(QString& to, const QString& comment) { to = joinComments(to, comment); }

    // ---- Building the model ------------------------------------------------------------------
    struct RawColumn {
        QStringList parts; // [[schema.]table.]column, the last "*" for all columns
    };

    // The span as a column reference: names separated by dots, possibly ending in ".*".
    bool columnRef(const Span& s, RawColumn& r) const
    {
        if (s.isEmpty())
            return false;
        int i = s.begin;
        for (;;) {
            const SqlToken& t = m_t.at(i);
            if (isSymbol(t, "*") && !r.parts.isEmpty())
                r.parts << QStringLiteral("*");
            else if (t.kind == Tok::Quoted || (t.kind == Tok::Word && !isClauseWord(t)))
                r.parts << nameOf(t);
            else
                return false;
            ++i;
            if (i == s.end)
                break;
            if (!isSymbol(m_t.at(i), ".") || r.parts.last() == QLatin1String("*"))
                return false;
            ++i;
            if (i == s.end)
                return false;
        }
        return r.parts.size() <= 3;
    }

    // count(x), sum(t.x), count(*) ...
    bool aggregateRef(const Span& s, Aggregate& agg, RawColumn& r) const
    {
        if (s.end - s.begin < 4 || m_t.at(s.begin).kind != Tok::Word || !isSymbol(m_t.at(s.begin + 1), "(")
            || !isSymbol(m_t.at(s.end - 1), ")"))
            return false;
        agg = Aggregate::None;
        for (Aggregate a : {Aggregate::Count, Aggregate::Sum, Aggregate::Avg, Aggregate::Min, Aggregate::Max})
            if (m_t.at(s.begin).text.compare(aggregateText(a), Qt::CaseInsensitive) == 0)
                agg = a;
        if (agg == Aggregate::None)
            return false;
        const Span inner{s.begin + 2, s.end - 1};
        if (inner.end - inner.begin == 1 && isSymbol(m_t.at(inner.begin), "*")) {
            if (agg != Aggregate::Count)
                return false;
            r.parts = {QStringLiteral("*")};
            return true;
        }
        return columnRef(inner, r) && r.parts.last() != QLatin1String("*");
    }

    // The table a column reference names, or the one table that has the column.
    bool resolve(const RawColumn& r, QString& table, QString& column) const
    {
        column = r.parts.last();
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
            if (found.size() == 1) {
                table = found.first();
                return true;
            }
            if (found.isEmpty() && !known && m_model.tables.size() == 1 && m_model.tables.first().derived.isEmpty()
                && !valueWords().contains(column.toLower())) {
                table = m_model.tables.first().ref();
                return true;
            }
            return false;
        }
        const QString qualifier = r.parts.at(r.parts.size() - 2);
        const QString schema = r.parts.size() == 3 ? r.parts.first() : QString();
        for (const Table& t : m_model.tables) {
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

    QStringList columnsOf(const Table& t) const
    {
        const auto cached = m_columns.constFind(t.ref());
        if (cached != m_columns.constEnd())
            return *cached;
        const QStringList names = readColumnsOf(t);
        m_columns.insert(t.ref(), names);
        return names;
    }

    QStringList readColumnsOf(const Table& t) const
    {
        if (!t.derivedColumns.isEmpty()) {
            QStringList names;
            for (QString n : t.derivedColumns.mid(1, t.derivedColumns.size() - 2).split(QLatin1Char(',')))
                names << m_provider.foldUnquoted(n.trimmed());
            return names;
        }
        if (!t.derived.isEmpty()) {
            // The names a sub-query gives its columns.
            TQueryModel inner;
            ParseError error;
            const QString body = t.derived.mid(1, t.derived.size() - 2);
            if (!t.derived.startsWith(QLatin1Char('('))
                || !TQueryModel::parse(body, inner, error, m_provider, m_lookup))
                return {};
            QStringList names;
            for (const Column& c : inner.columns)
                if (c.output)
                    names << (c.alias.isEmpty() ? c.column : c.alias);
            return names;
        }
        if (!m_lookup)
            return {};
        return m_lookup(t.schema, t.name);
    }

    // A value the criterion cell keeps as it is: a parameter, a number, a plain string.
    bool valueOperand(const Span& s, QString& value) const
    {
        const int n = s.end - s.begin;
        if (n == 2 && isSymbol(m_t.at(s.begin), "-") && m_t.at(s.begin + 1).kind == Tok::Number)
            value = QLatin1Char('-') + m_t.at(s.begin + 1).text;
        else if (n == 1
                 && (m_t.at(s.begin).kind == Tok::Number || m_t.at(s.begin).kind == Tok::String
                     || m_t.at(s.begin).kind == Tok::Param))
            value = m_t.at(s.begin).text;
        else
            return false;
        return TSyntaxProvider::criterionValue(value, m_provider.dialect) == value;
    }

    Column& columnFor(const QString& table, const QString& column, Aggregate agg)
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

    Column& expressionFor(const QString& expr)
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
    Column* drawnCellFor(const Span& s)
    {
        RawColumn r;
        Aggregate agg = Aggregate::None;
        QString table, column;
        if (columnRef(s, r) && r.parts.last() != QLatin1String("*") && resolve(r, table, column))
            return &columnFor(table, column, Aggregate::None);
        r = {};
        if (aggregateRef(s, agg, r)) {
            if (r.parts == QStringList{QStringLiteral("*")})
                return &columnFor(QString(), QStringLiteral("*"), agg);
            if (resolve(r, table, column))
                return &columnFor(table, column, agg);
        }
        return nullptr;
    }

    // The column cell an expression names: drawn when it is a column or an aggregate of one.
    Column& cellFor(const Span& s)
    {
        if (Column* c = drawnCellFor(s))
            return *c;
        return expressionFor(text(s));
    }

    void addCriterionText(const QString& condition, bool having, const QString& comment)
    {
        Column c;
        c.output = false;
        c.criterion = condition;
        c.havingCriterion = having;
        c.criterionComment = comment;
        m_model.columns << c;
    }

    // One condition of where or having: a criterion cell, a join, or kept as text.
    void addCondition(const Span& s, bool having, bool whereJoins)
    {
        static const QList<std::pair<const char*, Operator>> ops{
            {"=", Operator::Equal},        {"<>", Operator::NotEqual},  {"!=", Operator::NotEqual},
            {"<", Operator::Less},         {"<=", Operator::LessEqual}, {">", Operator::Greater},
            {">=", Operator::GreaterEqual}};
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
        if (at > s.begin && op != Operator::None) {
            const Span left{s.begin, at};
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
            if (drawn && having == (agg != Aggregate::None)) {
                QString value;
                if (op == Operator::IsNull || op == Operator::IsNotNull || valueOperand(right, value)) {
                    Column* c = &columnFor(table, column, agg);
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
                    const qsizetype before = m_model.joins.size();
                    m_model.addJoin(Join{table, column, rTable, rColumn, JoinKind::Inner});
                    if (m_model.joins.size() > before)
                        m_model.joins.last().comment = attached(s);
                    return;
                }
            }
        }
        addCriterionText(text(s), having, attached(s, {s}));
    }

    TQueryModel build()
    {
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
            if (f.derived) {
                t.derived = text(f.name);
                t.derivedColumns = text(f.derivedColumns);
                t.name = f.alias.isEmpty() ? t.derived : f.alias;
            } else {
                QStringList parts;
                for (int i = f.name.begin; i < f.name.end; i += 2)
                    parts << nameOf(m_t.at(i));
                t.name = parts.takeLast();
                t.schema = parts.join(QLatin1Char('.'));
            }
            if (m.findTable(t.ref()))
                throw Failure{QStringLiteral("Table \"%1\" appears twice without an alias of its own").arg(t.ref()),
                              m_t.at(f.name.begin).pos};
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
        for (int n = 0; n < m_cap.from.size(); ++n) {
            const FromItem& f = m_cap.from.at(n);
            QStringList rest;
            QList<Span> kept{f.usingList, f.derivedColumns};
            if (f.derived)
                kept << f.name;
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
        for (const Span& s : m_cap.having)
            addCondition(s, true, false);
        m.compound = text(m_cap.compound);
        m.compoundComment = attached(m_cap.compound, {m_cap.compound});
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
                const bool alias =
                    columnRef(o.expr, r) && r.parts.size() == 1
                    && std::any_of(m.columns.begin(), m.columns.end(), [&](const Column& out) {
                           return out.output && out.alias.compare(r.parts.first(), Qt::CaseInsensitive) == 0;
                       });
                if (!alias) {
                    c = drawnCellFor(o.expr);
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
                c->sortPosition = ++position;
            }
        }
        m.tail = text(m_cap.tail);
        m.tailComment = attached(m_cap.tail, {m_cap.tail});
        m.typedNames = m_typedNames;
        return m;
    }

    // "a.x = b.y" in the "on" of the table at `index`, between it and a table before it.
    bool joinLink(const Span& s, int index, JoinKind kind)
    {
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
        if (!columnRef(Span{s.begin, at}, a) || !columnRef(Span{at + 1, s.end}, b)
            || a.parts.last() == QLatin1String("*") || b.parts.last() == QLatin1String("*") || !resolve(a, ta, ca)
            || !resolve(b, tb, cb) || ta == tb)
            return false;
        const QString self = m_model.tables.at(index).ref();
        auto before = [&](const QString& ref) {
            for (int i = 0; i < index; ++i)
                if (m_model.tables.at(i).ref() == ref)
                    return true;
            return false;
        };
        if (!((ta == self && before(tb)) || (tb == self && before(ta))))
            return false;
        Join j{ta, ca, tb, cb, kind};
        // The join's kind is stored from its left table's side.
        if (ta == self)
            j.kind = kind == JoinKind::Left ? JoinKind::Right : kind == JoinKind::Right ? JoinKind::Left : kind;
        m_model.addJoin(j);
        return true;
    }

    QString m_sql;
    TSyntaxProvider m_provider;
    ColumnLookup m_lookup;
    QList<SqlToken> m_t;
    int m_i = 0;
    int m_depth = 0;
    bool m_noIn = false;                           // reading a function's argument
    mutable QHash<QString, QStringList> m_columns; // per table ref
    QList<SqlComment> m_comments;
    // The comments of each piece, by the piece's first token: where each stands and its text.
    QHash<int, QList<std::pair<int, QString>>> m_pieceComments;
    mutable QHash<QString, QString> m_typedNames; // name as read -> as typed
    Capture m_cap;
    TQueryModel m_model;
};

} // namespace

bool TQueryModel::parse(const QString& sql, TQueryModel& model, ParseError& error, const TSyntaxProvider& provider,
                        const ColumnLookup& columns)
{
    try {
        model = Reader(sql, provider, columns).run();
        return true;
    } catch (const Failure& f) {
        error = ParseError{f.message, f.pos};
        return false;
    }
}

} // namespace Qb
