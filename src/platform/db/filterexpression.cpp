/*
 * Parses a dataset filter text into a tree of Nodes once, then evaluates that tree for each
 * record. tokenize cuts the text into Tokens with 1-based positions. Parser builds the tree by
 * recursive descent (OR below AND below NOT below comparison below + and - below * and / below
 * signs below values), resolving each field name to a handle through the Resolver while parsing.
 * precompile turns LIKE patterns that are literals into regular expressions. matches runs an
 * Evaluator over the tree, reading field values by handle from the ValueSource; a null operand
 * makes comparisons, LIKE and IN false and arithmetic null.
 */
#include "platform/db/filterexpression.h"

#include "platform/db/databaseerror.h"
#include "platform/base/formatsettings.h"
#include "platform/db/likepattern.h"
#include "platform/db/recordstore.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Kinds of token; tokenize always appends an End token placed one past the text, so an error at
// the end of the text still has a position.
enum class Tok {
    End,
    Number,
    String,
    Ident,
    Bracketed,
    LParen,
    RParen,
    Comma,
    Op
};

struct Token {
    Tok kind = Tok::End;
    QString text;
    int pos = 0; // 1-based position in the filter text
};

// Or, And and Arithmetic hold a whole chain of operands ("a OR b OR c" is one node with three),
// so a long flat chain makes a wide node, not a deep tree that recursion would walk.
enum class Op {
    Or,
    And,
    Not,
    // Comparison nodes hold exactly two args and IsNull and IsNotNull hold one; In and NotIn hold
    // the tested value first and then the list items.
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Like,
    NotLike,
    IsNull,
    IsNotNull,
    In,
    NotIn,
    Arithmetic,
    // Add, Sub, Mul and Div never become nodes of their own; they appear only in an Arithmetic
    // node's ops.
    Add,
    Sub,
    Mul,
    Div,
    Neg,
    Field,
    Literal,
    // A Func node holds the upper-cased function name in name and its arguments in args.
    Func
};

// Parentheses, NOT, signs and function calls nest; a filter is written by hand and never nests
// more than a few levels. Each level costs about eight parser frames and a few evaluator frames,
// so 128 keeps both well inside any thread's stack (in sanitizer builds too), where thousands of
// levels from hostile input would overflow it.
constexpr int kMaxNesting = 128;

} // namespace

// Each node owns its children through args, so destroying the root frees the whole tree.
struct TFilterExpression::Node {
    Op op = Op::Literal;
    QVariant value;  // Literal
    int handle = -1; // Field
    QString name;    // Func
    std::vector<std::unique_ptr<Node>> args;
    std::vector<Op> ops; // Arithmetic: ops[i] (Add, Sub, Mul, Div) joins args[i] to what is before
    std::unique_ptr<QRegularExpression> pattern; // LIKE with a literal pattern
};

namespace {

using Node = TFilterExpression::Node;
using NodePtr = std::unique_ptr<Node>;

// Never returns; the parser relies on this to abandon a branch at the first error.
[[noreturn]] void fail(int pos, const QString& what)
{
    throw EFilterError(QStringLiteral("Filter expression error at position %1: %2").arg(pos).arg(what));
}

// Scans once from left to right; whitespace only separates tokens. Example: "[Qty] >= 10" gives
// Bracketed Qty at 1, Op >= at 7, Number 10 at 10 and End at 12.
std::vector<Token> tokenize(const QString& s)
{
    std::vector<Token> out;
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.pos = i + 1;
        // Either quote opens text and only the same quote closes it, so 'it''s' gives it's and
        // "say 'hi'" keeps its inner single quotes.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text; the quote doubled stands for itself.
            int j = i + 1;
            QString text;
            bool closed = false;
            while (j < n) {
                if (s.at(j) == c) {
                    if (j + 1 < n && s.at(j + 1) == c) {
                        text += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                text += s.at(j++);
            }
            if (!closed)
                fail(t.pos, QStringLiteral("unterminated text"));
            t.kind = Tok::String;
            t.text = text;
            // j is at the closing quote, so scanning resumes just after it.
            i = j + 1;
        } else if (c == QLatin1Char('[')) {
            // Brackets have no escape: the first ']' ends the name, which may hold spaces or
            // operator characters.
            const int end = int(s.indexOf(QLatin1Char(']'), i + 1));
            if (end < 0)
                fail(t.pos, QStringLiteral("missing ']'"));
            t.kind = Tok::Bracketed;
            t.text = s.mid(i + 1, end - i - 1);
            i = end + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s.at(i + 1).isDigit())) {
            int j = i;
            // Digits and dots are taken together, so 1.2.3 becomes one token that parsePrimary
            // rejects as not a number.
            while (j < n && (s.at(j).isDigit() || s.at(j) == QLatin1Char('.')))
                ++j;
            // The exponent is consumed only when a digit follows the e and its optional sign; in
            // 2e the e is left to start an identifier.
            if (j < n && (s.at(j) == QLatin1Char('e') || s.at(j) == QLatin1Char('E'))) {
                int k = j + 1;
                if (k < n && (s.at(k) == QLatin1Char('+') || s.at(k) == QLatin1Char('-')))
                    ++k;
                if (k < n && s.at(k).isDigit()) {
                    j = k;
                    while (j < n && s.at(j).isDigit())
                        ++j;
                }
            }
            t.kind = Tok::Number;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i;
            // Dots are allowed inside identifiers, so a name such as Orders.Qty reaches the
            // resolver whole.
            while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == QLatin1Char('_') || s.at(j) == QLatin1Char('.')))
                ++j;
            t.kind = Tok::Ident;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('(')) {
            t.kind = Tok::LParen;
            ++i;
        } else if (c == QLatin1Char(')')) {
            t.kind = Tok::RParen;
            ++i;
        } else if (c == QLatin1Char(',')) {
            t.kind = Tok::Comma;
            ++i;
        } else {
            // Two-character operators are tried first, so <= is not split into < and =.
            const QStringView two = QStringView(s).mid(i, 2);
            t.kind = Tok::Op;
            if (two == u"<>" || two == u"<=" || two == u">=" || two == u"!=") {
                t.text = two.toString();
                i += 2;
            } else if (QStringLiteral("=<>+-*/").contains(c)) {
                t.text = c;
                ++i;
            } else {
                fail(t.pos, QStringLiteral("unexpected character '%1'").arg(c));
            }
        }
        out.push_back(t);
    }
    Token end;
    end.pos = n + 1;
    out.push_back(end);
    return out;
}

// Recursive-descent parser over the whole token list, with one method per precedence level; m_pos
// only moves forward.
class Parser
{
public:
    Parser(const QString& text, const TFilterExpression::Resolver& resolve)
        : m_tokens(tokenize(text)), m_resolve(resolve)
    {
    }

    // Rejects both an empty text and tokens the grammar leaves unused: in "a = 1 b" the parse
    // stops before b and fails there, and "a = b = c" fails at the second =.
    NodePtr parseAll()
    {
        if (peek().kind == Tok::End)
            fail(peek().pos, QStringLiteral("the expression is empty"));
        NodePtr root = parseOr();
        if (peek().kind != Tok::End)
            fail(peek().pos, QStringLiteral("unexpected '%1'").arg(describe(peek())));
        return root;
    }

private:
    const Token& peek() const { return m_tokens[m_pos]; }
    Token take() { return m_tokens[m_pos++]; }
    // Keywords are identifier tokens compared without regard to case, so OR, or and Or are the
    // same.
    bool isKeyword(const char* word) const
    {
        return peek().kind == Tok::Ident && peek().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    // Looks ahead without moving, returning false past the end; it is used to tell NOT LIKE and
    // NOT IN from a NOT that is not followed by either.
    bool isKeywordAt(size_t offset, const char* word) const
    {
        const size_t at = m_pos + offset;
        return at < m_tokens.size() && m_tokens[at].kind == Tok::Ident
               && m_tokens[at].text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isOp(const char* op) const { return peek().kind == Tok::Op && peek().text == QLatin1String(op); }
    // Renders a token for error messages; quoted text is shown in single quotes, whichever quote
    // it was written with.
    static QString describe(const Token& t)
    {
        switch (t.kind) {
        case Tok::End:
            return QStringLiteral("end of text");
        case Tok::String:
            return QLatin1Char('\'') + t.text + QLatin1Char('\'');
        case Tok::LParen:
            return QStringLiteral("(");
        case Tok::RParen:
            return QStringLiteral(")");
        case Tok::Comma:
            return QStringLiteral(",");
        case Tok::Bracketed:
            return QLatin1Char('[') + t.text + QLatin1Char(']');
        default:
            return t.text;
        }
    }
    void expect(Tok kind, const char* what)
    {
        if (peek().kind != kind)
            fail(peek().pos, QStringLiteral("expected %1 but found %2").arg(QLatin1String(what), describe(peek())));
        ++m_pos;
    }
    // Null arguments are skipped, so make(op) gives a node with no args for the caller to fill.
    static NodePtr make(Op op, NodePtr a = nullptr, NodePtr b = nullptr)
    {
        auto node = std::make_unique<Node>();
        node->op = op;
        if (a)
            node->args.push_back(std::move(a));
        if (b)
            node->args.push_back(std::move(b));
        return node;
    }

    // Counts one level of nesting while it lives.
    class Nested
    {
    public:
        // Once the count passes kMaxNesting, the constructor raises and the parse is abandoned, so
        // the raised count is never undone.
        explicit Nested(Parser& parser) : m_parser(parser)
        {
            if (++m_parser.m_depth > kMaxNesting)
                fail(m_parser.peek().pos,
                     QStringLiteral("the expression is nested more than %1 levels deep").arg(kMaxNesting));
        }
        ~Nested() { --m_parser.m_depth; }
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;

    private:
        Parser& m_parser;
    };

    // One node for a whole chain of `keyword`-joined operands.
    template <typename Next> NodePtr parseChain(const char* keyword, Op op, Next next)
    {
        // next is a pointer to a Parser member; a lone operand is returned as it is, with no chain
        // node around it.
        NodePtr first = (this->*next)();
        if (!isKeyword(keyword))
            return first;
        NodePtr chain = make(op, std::move(first));
        while (isKeyword(keyword)) {
            ++m_pos;
            chain->args.push_back((this->*next)());
        }
        return chain;
    }
    // Only parseOr, NOT and signs count nesting. Parentheses and function arguments re-enter
    // parseOr, so each of those levels counts once here.
    NodePtr parseOr()
    {
        const Nested level(*this);
        return parseChain("or", Op::Or, &Parser::parseAnd);
    }
    // AND binds tighter than OR: a OR b AND c gives Or[a, And[b, c]].
    NodePtr parseAnd() { return parseChain("and", Op::And, &Parser::parseNot); }
    // NOT applies to a whole comparison and may repeat; in NOT NOT a = 1, each NOT adds one node
    // and one level of nesting.
    NodePtr parseNot()
    {
        if (isKeyword("not")) {
            const Nested level(*this);
            ++m_pos;
            return make(Op::Not, parseNot());
        }
        return parseComparison();
    }
    // Operands are additive expressions, so a + 1 > b * 2 compares the two results. At most one
    // comparison is taken per level.
    NodePtr parseComparison()
    {
        NodePtr left = parseAdditive();
        // Tokens hold whole operators, so the order of this table does not matter; <> and != both
        // give Ne.
        static const std::pair<const char*, Op> ops[] = {{"=", Op::Eq}, {"<>", Op::Ne}, {"!=", Op::Ne}, {"<", Op::Lt},
                                                         {">", Op::Gt}, {"<=", Op::Le}, {">=", Op::Ge}};
        for (const auto& [text, op] : ops) {
            if (isOp(text)) {
                ++m_pos;
                return make(op, std::move(left), parseAdditive());
            }
        }
        bool negated = false;
        // NOT is consumed here only when LIKE or IN follows; otherwise it is left for the caller,
        // which then fails on it.
        if (isKeyword("not") && (isKeywordAt(1, "like") || isKeywordAt(1, "in"))) {
            negated = true;
            ++m_pos;
        }
        if (isKeyword("like")) {
            ++m_pos;
            NodePtr node = make(negated ? Op::NotLike : Op::Like, std::move(left), parseAdditive());
            return node;
        }
        // IN needs parentheses and at least one item; the items are additive expressions, not full
        // conditions.
        if (isKeyword("in")) {
            ++m_pos;
            expect(Tok::LParen, "'('");
            NodePtr node = make(negated ? Op::NotIn : Op::In, std::move(left));
            node->args.push_back(parseAdditive());
            while (peek().kind == Tok::Comma) {
                ++m_pos;
                node->args.push_back(parseAdditive());
            }
            expect(Tok::RParen, "')'");
            return node;
        }
        // NULL is the only word accepted after IS or IS NOT.
        if (isKeyword("is")) {
            ++m_pos;
            bool isNot = false;
            if (isKeyword("not")) {
                isNot = true;
                ++m_pos;
            }
            if (!isKeyword("null"))
                fail(peek().pos, QStringLiteral("expected NULL but found %1").arg(describe(peek())));
            ++m_pos;
            return make(isNot ? Op::IsNotNull : Op::IsNull, std::move(left));
        }
        return left;
    }
    // One Arithmetic node for a chain of operands joined by the two operators of one precedence,
    // evaluated from left to right.
    template <typename Next>
    NodePtr parseArithmetic(const char* first, Op firstOp, const char* second, Op secondOp, Next next)
    {
        // Example: 1 - 2 + 3 gives args 1, 2, 3 and ops Add, Sub, Add, which evaluate as (1 - 2) +
        // 3 = 2.
        NodePtr operand = (this->*next)();
        if (!isOp(first) && !isOp(second))
            return operand;
        NodePtr chain = make(Op::Arithmetic, std::move(operand));
        chain->ops.push_back(Op::Add); // unused: the first operand starts the chain
        while (isOp(first) || isOp(second)) {
            // take consumes the operator, and its text picks which of the two ops joins the next
            // operand.
            chain->ops.push_back(take().text == QLatin1String(first) ? firstOp : secondOp);
            chain->args.push_back((this->*next)());
        }
        return chain;
    }
    NodePtr parseAdditive() { return parseArithmetic("+", Op::Add, "-", Op::Sub, &Parser::parseMultiplicative); }
    NodePtr parseMultiplicative() { return parseArithmetic("*", Op::Mul, "/", Op::Div, &Parser::parseUnary); }
    // Signs bind tighter than * and /, so -a * b is (-a) * b; a leading + adds no node.
    NodePtr parseUnary()
    {
        if (isOp("-") || isOp("+")) {
            const Nested level(*this);
            const bool negate = take().text == QLatin1String("-");
            NodePtr operand = parseUnary();
            return negate ? make(Op::Neg, std::move(operand)) : std::move(operand);
        }
        return parsePrimary();
    }
    NodePtr literal(const QVariant& value)
    {
        auto node = std::make_unique<Node>();
        node->value = value;
        return node;
    }
    // Names are resolved now, so an unknown field fails at parse time with its position, and
    // evaluation reads values only by handle.
    NodePtr field(const Token& t)
    {
        const int handle = m_resolve(t.text);
        if (handle < 0)
            fail(t.pos, QStringLiteral("Field '%1' not found").arg(t.text));
        auto node = std::make_unique<Node>();
        node->op = Op::Field;
        node->handle = handle;
        return node;
    }
    NodePtr parsePrimary()
    {
        const Token t = take();
        switch (t.kind) {
        case Tok::Number: {
            bool ok = false;
            // Text without a dot or exponent becomes a 64-bit integer, so 10 is a qlonglong; 10.0,
            // 1e3 and an integer too large for 64 bits become doubles.
            if (!t.text.contains(QLatin1Char('.')) && !t.text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
                const qlonglong v = t.text.toLongLong(&ok);
                if (ok)
                    return literal(v);
            }
            const double d = t.text.toDouble(&ok);
            if (!ok)
                fail(t.pos, QStringLiteral("'%1' is not a number").arg(t.text));
            return literal(d);
        }
        case Tok::String:
            return literal(t.text);
        case Tok::Bracketed:
            return field(t);
        // Parentheses open a new parseOr, so any condition may be grouped.
        case Tok::LParen: {
            NodePtr inner = parseOr();
            expect(Tok::RParen, "')'");
            return inner;
        }
        case Tok::Ident: {
            const QString upper = t.text.toUpper();
            // An identifier followed by '(' is a function call only when no field has that name.
            if (peek().kind == Tok::LParen && m_resolve(t.text) < 0)
                return parseFunction(t);
            // TRUE, FALSE and NULL, in any case, are literals rather than field names; a field
            // with one of those names must be bracketed.
            if (upper == QLatin1String("TRUE"))
                return literal(true);
            if (upper == QLatin1String("FALSE"))
                return literal(false);
            if (upper == QLatin1String("NULL"))
                return literal(QVariant());
            return field(t);
        }
        default:
            fail(t.pos, QStringLiteral("expected a value but found %1").arg(describe(t)));
        }
    }
    // Arguments are full conditions parsed by parseOr. The count is checked after the closing
    // parenthesis: SUBSTRING takes two or three, every other function exactly one. So TRIM()
    // parses and then fails with the wrong number of arguments.
    NodePtr parseFunction(const Token& t)
    {
        static const QStringList known = {QStringLiteral("UPPER"), QStringLiteral("LOWER"), QStringLiteral("TRIM"),
                                          QStringLiteral("LTRIM"), QStringLiteral("RTRIM"), QStringLiteral("SUBSTRING"),
                                          QStringLiteral("YEAR"),  QStringLiteral("MONTH"), QStringLiteral("DAY")};
        const QString name = t.text.toUpper();
        if (!known.contains(name))
            fail(t.pos, QStringLiteral("unknown function %1").arg(t.text));
        expect(Tok::LParen, "'('");
        auto node = std::make_unique<Node>();
        node->op = Op::Func;
        node->name = name;
        if (peek().kind != Tok::RParen) {
            node->args.push_back(parseOr());
            while (peek().kind == Tok::Comma) {
                ++m_pos;
                node->args.push_back(parseOr());
            }
        }
        expect(Tok::RParen, "')'");
        const size_t want = name == QLatin1String("SUBSTRING") ? 2 : 1;
        if (node->args.size() < want || node->args.size() > (want == 2 ? 3 : 1))
            fail(t.pos, QStringLiteral("wrong number of arguments for %1").arg(name));
        return node;
    }

    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    int m_depth = 0; // levels of nesting open at m_pos
    // Held by reference; parse creates and uses the parser within one call, while the resolver it
    // was given is alive.
    const TFilterExpression::Resolver& m_resolve;
};

// Runs once after parsing, children first. Only a LIKE whose pattern is a literal is compiled
// here, with the case option given to parse; a pattern computed per record is compiled anew on
// every evaluation.
void precompile(Node& node, Db::TFilterOptions options)
{
    for (auto& arg : node.args)
        precompile(*arg, options);
    if ((node.op == Op::Like || node.op == Op::NotLike) && node.args[1]->op == Op::Literal)
        node.pattern = std::make_unique<QRegularExpression>(
            likePattern(node.args[1]->value.toString(), options.testFlag(Db::foCaseInsensitive)));
}

// Only a QString value counts as text; numbers, dates and booleans do not.
bool isText(const QVariant& v)
{
    return v.metaType().id() == QMetaType::QString;
}

// A quoted literal compared with a date, time or number takes that kind.
QVariant coerceLiteral(const QVariant& literal, const QVariant& other)
{
    // Any text value is affected, whether a literal or a field's, but only when the other side is
    // a non-null value that is not text. Text that does not parse stays text.
    if (!isText(literal) || isText(other) || other.isNull())
        return literal;
    const QString text = literal.toString();
    switch (other.metaType().id()) {
    case QMetaType::QDate:
        if (const auto d = StrToDate(text))
            return *d;
        break;
    case QMetaType::QDateTime:
        if (const auto dt = StrToDateTime(text))
            return *dt;
        break;
    case QMetaType::QTime:
        if (const auto t = StrToTime(text))
            return *t;
        break;
    case QMetaType::Bool: {
        const QString u = text.trimmed().toUpper();
        // For a boolean, TRUE, T and 1 or FALSE, F and 0 are accepted in any case after trimming.
        if (u == QLatin1String("TRUE") || u == QLatin1String("T") || u == QLatin1String("1"))
            return true;
        if (u == QLatin1String("FALSE") || u == QLatin1String("F") || u == QLatin1String("0"))
            return false;
        break;
    }
    default:
        break;
    }
    return literal;
}

double toNumber(const QVariant& v, const char* op)
{
    if (isText(v)) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            throw EFilterError(QStringLiteral("Filter expression error: '%1' is not a number for %2")
                                   .arg(v.toString(), QLatin1String(op)));
        return d;
    }
    return v.toDouble();
}

// A character position or count from any number: NaN and values past the range of a text's
// length are held to it, where a plain conversion would be undefined.
int toPosition(double d)
{
    if (std::isnan(d))
        return 0;
    // Example: 1e20 becomes 1000000000 and -1e20 becomes -1000000000.
    return int(std::clamp(d, -1e9, 1e9));
}

// Only these integer types take the exact 64-bit path in arithmetic and negation; booleans and
// doubles do not.
bool isIntegral(const QVariant& v)
{
    const int id = v.metaType().id();
    return id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt || id == QMetaType::ULongLong
           || id == QMetaType::Short || id == QMetaType::UShort;
}

// Built anew for each matches call. m_ci makes text comparison, IN and LIKE ignore case. m_partial
// enables trailing-* prefix matching in = and <> unless foNoPartialCompare is set.
class Evaluator
{
public:
    Evaluator(const TFilterExpression::ValueSource& values, Db::TFilterOptions options)
        : m_values(values), m_ci(options.testFlag(Db::foCaseInsensitive)),
          m_partial(!options.testFlag(Db::foNoPartialCompare))
    {
    }

    QVariant eval(const Node& n) const
    {
        switch (n.op) {
        case Op::Literal:
            return n.value;
        case Op::Field:
            return m_values(n.handle);
        // OR and AND stop at the first operand that decides the result, so later operands, and any
        // errors they would raise, are skipped.
        case Op::Or:
            for (const NodePtr& arg : n.args) {
                if (truth(eval(*arg)))
                    return true;
            }
            return false;
        case Op::And:
            for (const NodePtr& arg : n.args) {
                if (!truth(eval(*arg)))
                    return false;
            }
            return true;
        // NOT of a null value is false, so NOT [Flag] is false both when Flag is true and when it
        // is null.
        case Op::Not: {
            const QVariant v = eval(*n.args[0]);
            return v.isNull() ? false : !truth(v);
        }
        case Op::IsNull:
            return eval(*n.args[0]).isNull();
        case Op::IsNotNull:
            return !eval(*n.args[0]).isNull();
        case Op::Eq:
        case Op::Ne:
        case Op::Lt:
        case Op::Gt:
        case Op::Le:
        case Op::Ge:
            return compare(n);
        case Op::Like:
        case Op::NotLike: {
            const QVariant v = eval(*n.args[0]);
            if (v.isNull())
                return false;
            // A null value or a null pattern gives false for LIKE and NOT LIKE alike.
            bool hit;
            if (n.pattern) {
                hit = n.pattern->match(v.toString()).hasMatch();
            } else {
                const QVariant p = eval(*n.args[1]);
                if (p.isNull())
                    return false;
                hit = likePattern(p.toString(), m_ci).match(v.toString()).hasMatch();
            }
            return n.op == Op::Like ? hit : !hit;
        }
        case Op::In:
        case Op::NotIn: {
            const QVariant v = eval(*n.args[0]);
            if (v.isNull())
                return false;
            bool hit = false;
            // Stops at the first hit. Each item is coerced against the tested value, so a quoted
            // item compared with a date field is read as a date first; null items never match.
            for (size_t i = 1; i < n.args.size() && !hit; ++i) {
                const QVariant item = coerceLiteral(eval(*n.args[i]), v);
                hit = !item.isNull() && sameValue(v, item, m_ci);
            }
            return n.op == Op::In ? hit : !hit;
        }
        case Op::Neg: {
            const QVariant v = eval(*n.args[0]);
            if (v.isNull())
                return QVariant();
            // Integers are negated exactly. The smallest qlonglong has no positive counterpart, so
            // it, like any value that is not an integer, is negated as a double.
            if (isIntegral(v) && v.toLongLong() != std::numeric_limits<qlonglong>::min())
                return QVariant(-v.toLongLong());
            return QVariant(-toNumber(v, "-"));
        }
        case Op::Arithmetic: {
            // Folds from the left: ops[i] joins args[i] to the result so far, and ops[0] is never
            // read.
            QVariant result = eval(*n.args[0]);
            for (size_t i = 1; i < n.args.size(); ++i)
                result = arithmetic(n.ops[i], result, eval(*n.args[i]));
            return result;
        }
        case Op::Add:
        case Op::Sub:
        case Op::Mul:
        case Op::Div:
            break; // only inside an Arithmetic chain
        case Op::Func:
            return function(n);
        }
        return QVariant();
    }

    static bool truth(const QVariant& v)
    {
        if (v.isNull())
            return false;
        if (v.metaType().id() == QMetaType::Bool)
            return v.toBool();
        if (isText(v)) {
            const QString u = v.toString().trimmed().toUpper();
            return u == QLatin1String("TRUE") || u == QLatin1String("T") || u == QLatin1String("1")
                   || u == QLatin1String("S");
        }
        return v.toDouble() != 0.0;
    }

private:
    // Both sides are evaluated first, then each is coerced against the other, so a quoted literal
    // may stand on either side. With m_partial, [Name] = 'Sm*' is true for Smith, and <> gives the
    // opposite; the * counts only when the right side is a literal.
    QVariant compare(const Node& n) const
    {
        QVariant a = eval(*n.args[0]);
        QVariant b = eval(*n.args[1]);
        if (a.isNull() || b.isNull())
            return false;
        a = coerceLiteral(a, b);
        b = coerceLiteral(b, a);
        // 'ABC*' matches every text that starts with ABC.
        if ((n.op == Op::Eq || n.op == Op::Ne) && m_partial && isText(b) && isText(a) && n.args[1]->op == Op::Literal) {
            const QString pattern = b.toString();
            if (pattern.endsWith(QLatin1Char('*'))) {
                const bool hit =
                    a.toString().startsWith(pattern.chopped(1), m_ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
                return n.op == Op::Eq ? hit : !hit;
            }
        }
        const int c = compareValues(a, b, m_ci);
        switch (n.op) {
        case Op::Eq:
            return c == 0;
        case Op::Ne:
            return c != 0;
        case Op::Lt:
            return c < 0;
        case Op::Gt:
            return c > 0;
        case Op::Le:
            return c <= 0;
        default:
            return c >= 0;
        }
    }

    // Null on either side gives null. + joins text when one side is text and neither is an integer
    // type, so 'ab' + 'cd' gives abcd and '1' + 2.5 gives 12.5. 'ab' + 1 takes the numeric path
    // and raises for 'ab'.
    static QVariant arithmetic(Op op, const QVariant& a, const QVariant& b)
    {
        if (a.isNull() || b.isNull())
            return QVariant();
        if (op == Op::Add && (isText(a) || isText(b)) && !(isIntegral(a) || isIntegral(b)))
            return QString(a.toString() + b.toString());
        const char* name = op == Op::Add ? "+" : op == Op::Sub ? "-" : op == Op::Mul ? "*" : "/";
        // Integer operands stay exact for +, - and *, while / always works in doubles, so 7 / 2
        // gives 3.5.
        if (op != Op::Div && isIntegral(a) && isIntegral(b)) {
            const qlonglong x = a.toLongLong(), y = b.toLongLong();
            qlonglong r = 0;
            const bool overflow = op == Op::Add   ? __builtin_add_overflow(x, y, &r)
                                  : op == Op::Sub ? __builtin_sub_overflow(x, y, &r)
                                                  : __builtin_mul_overflow(x, y, &r);
            // A result past 64 bits goes on as a float, as it does with float operands.
            if (!overflow)
                return r;
        }
        const double x = toNumber(a, name), y = toNumber(b, name);
        switch (op) {
        case Op::Add:
            return x + y;
        case Op::Sub:
            return x - y;
        case Op::Mul:
            return x * y;
        default:
            // Division by zero gives null, so any comparison with that result is false.
            if (y == 0.0)
                return QVariant();
            return x / y;
        }
    }

    // A null first argument makes every function null before its name is checked.
    QVariant function(const Node& n) const
    {
        const QVariant v = eval(*n.args[0]);
        if (v.isNull())
            return QVariant();
        const QString& f = n.name;
        if (f == QLatin1String("UPPER"))
            return v.toString().toUpper();
        if (f == QLatin1String("LOWER"))
            return v.toString().toLower();
        if (f == QLatin1String("TRIM"))
            return v.toString().trimmed();
        if (f == QLatin1String("LTRIM")) {
            QString s = v.toString();
            qsizetype i = 0;
            while (i < s.size() && s.at(i).isSpace())
                ++i;
            return s.mid(i);
        }
        if (f == QLatin1String("RTRIM")) {
            QString s = v.toString();
            while (!s.isEmpty() && s.back().isSpace())
                s.chop(1);
            return s;
        }
        if (f == QLatin1String("SUBSTRING")) {
            // Positions start at 1, and positions below 1 count as 1; without a length the rest of
            // the text is taken. Example: SUBSTRING('Hello', 2, 3) calls mid(1, 3) and gives ell.
            const int from = toPosition(toNumber(eval(*n.args[1]), "SUBSTRING"));
            const int length = n.args.size() > 2 ? toPosition(toNumber(eval(*n.args[2]), "SUBSTRING")) : -1;
            return v.toString().mid(std::max(from, 1) - 1, length);
        }
        // YEAR, MONTH and DAY take a QDate as it is, or the date part of what QVariant converts to
        // a QDateTime. Failing that, the value's text is read with StrToDate, and text that does
        // not parse gives null.
        QDate date = v.metaType().id() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
        if (!date.isValid()) {
            if (const auto parsed = StrToDate(v.toString()))
                date = *parsed;
            else
                return QVariant();
        }
        if (f == QLatin1String("YEAR"))
            return date.year();
        if (f == QLatin1String("MONTH"))
            return date.month();
        return date.day();
    }

    const TFilterExpression::ValueSource& m_values;
    bool m_ci;
    bool m_partial;
};

} // namespace

TFilterExpression::~TFilterExpression() = default;

// Tokenizing, parsing, name resolution and precompiling all happen here, so every error in the
// text itself surfaces from parse; matches raises only for values, such as text that is not a
// number.
std::unique_ptr<TFilterExpression> TFilterExpression::parse(const QString& text, const Resolver& resolve,
                                                            Db::TFilterOptions options)
{
    Parser parser(text, resolve);
    std::unique_ptr<TFilterExpression> expr(new TFilterExpression);
    expr->m_root = parser.parseAll();
    expr->m_options = options;
    precompile(*expr->m_root, options);
    return expr;
}

// The root's result is reduced with truth, so a filter that is just a field or a number, such as
// [Active] or 1, is accepted.
bool TFilterExpression::matches(const ValueSource& values) const
{
    return Evaluator::truth(Evaluator(values, m_options).eval(*m_root));
}
