// The expression grammar of the SELECT reader: or, and, not, the predicates (comparisons, is,
// in, between, like), operators, casts, literals, case, sub-queries and function calls with the
// forms their arguments take. Expressions are checked, not noted: a piece of the statement keeps
// them as the text the user typed.
#include "platform/querybuilder/selectreader.h"

namespace Qb {

// Operator precedence runs down the call chain, from or through and, not and the predicates to the
// operators and unary signs. Each level only moves m_i past the tokens it accepts and notes
// nothing. A syntax error throws a Failure at the offending token.
void SelectReader::expression()
{
    Depth depth(this);
    andExpression();
    while (acceptWord("or"))
        andExpression();
}

void SelectReader::andExpression()
{
    notExpression();
    while (acceptWord("and"))
        notExpression();
}

// A leading "not" recurses, so "not not x" nests. The early return keeps a negated operand from
// being read twice.
void SelectReader::notExpression()
{
    Depth depth(this);
    if (acceptWord("not")) {
        notExpression();
        return;
    }
    predicate();
}

// Only looks at the current token and consumes nothing; predicate() steps over the matched
// operator itself.
bool SelectReader::atComparison() const
{
    static const char* const ops[] = {"=", "<>", "!=", "<", ">", "<=", ">=", "~", "~*", "!~", "!~*", "@>", "<@", "&&"};
    for (const char* op : ops)
        if (peekSymbol(op))
            return true;
    return false;
}

// The loop lets one operand take several predicates in a row, read left to right. For example, "a
// between 1 and 2 is true" reads the between and then the "is". The loop returns at the first
// token that starts no predicate.
void SelectReader::predicate()
{
    additive();
    for (;;) {
        if (atComparison()) {
            ++m_i;
            // The quantifier word and its "(" must both be present before they are taken.
            // Otherwise a name such as "any" is read as an ordinary operand by additive(). The
            // first step skips the quantifier, and expectSymbol takes the bracket.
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
        // Accepts "is [not] distinct from x" or "is [not] null/true/false/unknown"; any other word
        // after "is" fails at that token.
        if (acceptWord("is")) {
            acceptWord("not");
            if (acceptWord("distinct")) {
                expectWord("from");
                additive();
            } else if (!acceptWord("null") && !acceptWord("true") && !acceptWord("false") && !acceptWord("unknown")) {
                throw Failure{QStringLiteral("\"null\" expected"), cur().pos};
            }
            continue;
        }
        if (acceptWord("isnull") || acceptWord("notnull"))
            continue;
        // A "not" is taken only tentatively. If no in, between or like follows, m_i goes back to
        // the saved position, and the predicate ends just before the "not".
        const int save = m_i;
        const bool negated = acceptWord("not");
        // m_noIn is set while function arguments are read, so the "in" of position('a' in b) is
        // left to arguments(). Without a bracket, "in" takes a single primary.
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
        // In the "similar to" case, "m_i += 2" both skips the two words and yields a non-zero
        // value. Because of short-circuiting, it runs only after both words have been seen.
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

// All binary operators share one level with no precedence between them, because expressions are
// only checked, never evaluated. Each operator must be followed by another unary operand.
void SelectReader::additive()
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

// Prefix signs recurse, so "- -x" is accepted. A primary then takes any number of postfix forms.
void SelectReader::unary()
{
    Depth depth(this);
    if (acceptSymbol("-") || acceptSymbol("+") || acceptSymbol("~") || acceptSymbol("!")) {
        unary();
        return;
    }
    primary();
    postfix();
}

// The loop chains postfix forms, as in "x::int[]". A "[" starts a subscript or a slice such as
// "a[1:2]" only in the PostgreSQL dialect. "at time zone" takes a unary operand after "zone".
void SelectReader::postfix()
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

// Reads the type's first word or quoted name, then any dotted parts. After that it takes any mix
// of bracketed modifiers and the listed words, as in "character varying(20)" or "double
// precision".
void SelectReader::typeName()
{
    static const QSet<QString> words{QStringLiteral("varying"),  QStringLiteral("precision"), QStringLiteral("with"),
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
                // A word is accepted inside the brackets as well as a number, as in
                // "varchar(max)".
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
    // Each "[]" pair marks an array type and is skipped two tokens at a time, so "int[][]" moves
    // m_i by four past the name.
    while (peekSymbol("[") && isSymbol(peek(), "]"))
        m_i += 2;
}

// Numbers, strings and parameters are single tokens. End, or a symbol other than "(" or "{", is an
// error. Words and quoted names go on to the keyword forms and name handling below.
void SelectReader::primary()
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
            // A bracket clears m_noIn, so "in" is a predicate again inside nested brackets within
            // function arguments. The caller's value comes back after the ")". A comma list here
            // accepts row values such as "(a, b)".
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
        // A "case" not directly followed by "when" has an operand that is read first. At least one
        // when/then pair is required, and "end" must close the expression.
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
        // "exists" counts as the operator only before "(". Otherwise it falls through to name
        // handling. "m_i += 2" skips the word and its bracket before the sub-query.
        if (w == QLatin1String("exists") && isSymbol(peek(), "(")) {
            m_i += 2;
            query(nullptr);
            expectSymbol(")");
            return;
        }
        // A typed literal such as "date '…'" is the word plus the following string, two tokens in
        // all. Without the string, the word is read as a name or a function.
        if ((w == QLatin1String("date") || w == QLatin1String("time") || w == QLatin1String("timestamp")
             || w == QLatin1String("datetime") || w == QLatin1String("timestamptz"))
            && peek().kind == Tok::String) {
            m_i += 2;
            return;
        }
        // typeName() itself reads "timestamp with time zone", because its "with" is followed by
        // "time". Exactly one string must follow.
        if ((w == QLatin1String("timestamp") || w == QLatin1String("time")) && isWord(peek(), "with")) {
            // timestamp with time zone '...'
            typeName();
            if (cur().kind != Tok::String)
                throw Failure{QStringLiteral("A string expected"), cur().pos};
            ++m_i;
            return;
        }
        // "interval" is a literal only when an operand could follow it. Before "(", a comma, ")",
        // a clause word or the end, it is a name or a function. The value is then read as a unary,
        // so both "interval '1' day" and "interval 1 day" pass.
        if (w == QLatin1String("interval") && !isSymbol(peek(), "(") && peek().kind != Tok::End && !isClauseWord(peek())
            && !isSymbol(peek(), ",") && !isSymbol(peek(), ")")) {
            ++m_i;
            unary();
            intervalQualifier();
            return;
        }
        // "array(" takes a sub-query, and "array[" takes a list of elements, which may be empty
        // ("array[]").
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
        // A clause word such as "from" cannot start an expression. Followed by "(", it is a
        // function call, as in "left(name, 3)".
        if (isClauseWord(t) && !isSymbol(peek(), "("))
            throw Failure{QStringLiteral("An expression expected"), t.pos};
    }
    // A name, a dotted name, name.*, or a function call.
    ++m_i;
    // Each dot must be followed by a name, a quoted name or "*". "t.*" ends the primary right
    // there.
    while (acceptSymbol(".")) {
        if (acceptSymbol("*"))
            return;
        if (cur().kind != Tok::Word && cur().kind != Tok::Quoted)
            throw Failure{QStringLiteral("Name expected"), cur().pos};
        ++m_i;
    }
    // After a call's arguments come optional "within group (…)", "filter (where …)" and "over".
    // The within group and a bracketed window are skipped unchecked by balanced(); a named window
    // takes one name.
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

// If the first token is not a listed unit, nothing is consumed. A unit may carry a numeric
// precision, and a "to" after a unit must be followed by a second unit, as in "day to second(3)".
void SelectReader::intervalQualifier()
{
    static const QSet<QString> units{
        QStringLiteral("year"),   QStringLiteral("years"),   QStringLiteral("month"),      QStringLiteral("months"),
        QStringLiteral("day"),    QStringLiteral("days"),    QStringLiteral("hour"),       QStringLiteral("hours"),
        QStringLiteral("minute"), QStringLiteral("minutes"), QStringLiteral("second"),     QStringLiteral("seconds"),
        QStringLiteral("week"),   QStringLiteral("quarter"), QStringLiteral("microsecond")};
    auto unit = [&] {
        // Returns false without moving m_i, so the caller can tell an absent unit from a consumed
        // one.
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
void SelectReader::arguments()
{
    Depth depth(this);
    expectSymbol("(");
    // Empty brackets end the arguments at once; "(*)" and "(+)" are recognised only when the ")"
    // follows directly.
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
    // At most one of "distinct" or "all" is taken, and only before the first argument.
    if (!acceptWord("distinct"))
        acceptWord("all");
    for (;;) {
        // Each pass reads an optional trim side word, an argument, and then the word or comma that
        // separates it from the next. For example, "trim(leading from s)" skips "leading", skips
        // the expression because "from" follows, takes "from", and then reads s.
        if (peekWord("leading") || peekWord("trailing") || peekWord("both"))
            ++m_i;
        if (!peekWord("from")) {
            // "in" separates there (position('a' in b)), so it starts no predicate.
            const bool noIn = m_noIn;
            m_noIn = true;
            expression();
            m_noIn = noIn;
        }
        // These separators cover substring(x from 1 for 2), position('a' in b), overlay(… placing
        // …) and group_concat(… separator ',').
        if (acceptSymbol(",") || acceptWord("from") || acceptWord("for") || acceptWord("in") || acceptWord("separator")
            || acceptWord("placing"))
            continue;
        // "as" or "using" is followed by a type name, as in cast(x as int) or convert(x using
        // utf8). A comma after it continues the list.
        if (acceptWord("as") || acceptWord("using")) {
            typeName();
            if (acceptSymbol(","))
                continue;
        }
        // An aggregate's own ordering, such as string_agg(x, ',' order by y), ends the argument
        // list. Only ")" may follow it.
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

} // namespace Qb
