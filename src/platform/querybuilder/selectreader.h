// The reader of SELECT statements behind TQueryModel::parse. It checks the whole statement against
// the SELECT grammar of the dialects the builder knows (recursive descent over the tokens) and
// notes where each select item, table, condition and sort key stands; the model is then built
// from those pieces: a piece of a shape the builder draws becomes tables, joins and column cells,
// and any other piece is kept as the text the user typed. Private to the query builder.
//
// Its parts live apart: the statement and its clauses in selectreader.cpp, expressions in
// selectexpressions.cpp, the comments between pieces in selectcomments.cpp, and building the
// model from the pieces in querymodelparse.cpp.
#pragma once

#include "platform/querybuilder/querymodel.h"
#include "platform/querybuilder/sqllexer.h"

#include <QHash>
#include <QSet>

namespace Qb {

// Reads one statement into a model; a statement it cannot read throws a Failure, which
// TQueryModel::parse turns into its error. One reader reads one statement.
class SelectReader
{
public:
    // Why the statement cannot be read, and the offset in its text where that shows.
    struct Failure {
        QString message;
        int pos;
    };

    SelectReader(const QString& sql, const TSyntaxProvider& provider, const ColumnLookup& lookup);
    TQueryModel run();

private:
    using Tok = TokenKind;

    // A run of tokens [begin, end).
    struct Span {
        int begin = 0;
        int end = 0;
        bool isEmpty() const { return end <= begin; }
    };

    // One item of the select list: its expression, where its alias ends and the alias.
    struct SelectItem {
        Span expr;
        int end = 0; // after the alias
        QString alias;
        bool star = false; // a bare "*"
    };

    // One table of the from list, with how it joins the ones before it.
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

    // One item of the order by list and its direction.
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

    // Nesting deeper than this is refused, so a hostile text cannot exhaust the stack.
    static constexpr int kMaxDepth = 1000;

    // Words that end an expression or a list, so they are never read as a bare alias.
    static const QSet<QString>& clauseWords();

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

    // Counts how deeply the reader is nested while it lives; too deep a statement is refused.
    struct Depth {
        explicit Depth(SelectReader* r) : m_r(r)
        {
            if (++r->m_depth > kMaxDepth)
                throw Failure{QStringLiteral("The statement is nested too deeply"), r->cur().pos};
        }
        ~Depth() { --m_r->m_depth; }
        SelectReader* m_r;
    };

    // ---- Statements (selectreader.cpp) -------------------------------------------------------
    bool atQuery() const;
    void query(Capture* cap);
    void term();
    void tailClauses();
    void select(Capture* cap);
    bool firstSkipDialect() const;
    QString stringAlias();
    void fromList(Capture* cap);
    void tableRef(FromItem& item);
    void qualifiedName();
    void nameList();
    void parenthesizedList();
    void balanced();
    void condition(QList<Span>* conjuncts);

    // ---- Expressions (selectexpressions.cpp) -------------------------------------------------
    void expression();
    void andExpression();
    void notExpression();
    bool atComparison() const;
    void predicate();
    void additive();
    void unary();
    void postfix();
    void typeName();
    void primary();
    void intervalQualifier();
    void arguments();

    // ---- Comments (selectcomments.cpp) -------------------------------------------------------
    int gapOf(const SqlComment& c) const;
    bool sameLine(int from, int to) const;
    QList<Span> pieces() const;
    int placeComments(int end, bool semicolon, int trailFrom);
    QString attached(const Span& piece, const QList<Span>& kept = {}) const;
    static void addComment(QString& to, const QString& comment) { to = joinComments(to, comment); }

    // ---- Building the model (querymodelparse.cpp) --------------------------------------------
    struct RawColumn {
        QStringList parts; // [[schema.]table.]column, the last "*" for all columns
    };
    bool columnRef(const Span& s, RawColumn& r) const;
    bool aggregateRef(const Span& s, Aggregate& agg, RawColumn& r) const;
    bool resolve(const RawColumn& r, QString& table, QString& column) const;
    QStringList columnsOf(const Table& t) const;
    QStringList readColumnsOf(const Table& t) const;
    bool valueOperand(const Span& s, QString& value) const;
    Column& columnFor(const QString& table, const QString& column, Aggregate agg);
    Column& expressionFor(const QString& expr);
    Column* drawnCellFor(const Span& s);
    Column& cellFor(const Span& s);
    void addCriterionText(const QString& condition, bool having, const QString& comment);
    void addCondition(const Span& s, bool having, bool whereJoins);
    TQueryModel build();
    bool joinLink(const Span& s, int index, JoinKind kind);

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

} // namespace Qb
