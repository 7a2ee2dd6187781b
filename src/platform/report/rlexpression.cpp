/*
 * Parses formula text once into a tree of Nodes with a recursive-descent Parser, then walks that
 * tree in eval on each evaluation, asking the caller's resolver for every field value. The Parser
 * keeps one token of lookahead in m_tok, which advance() refills from m_pos. Precedence runs from
 * or (lowest) through and, not, a single comparison, + and -, then * / div mod, then unary sign,
 * and finally primaries. Parse and evaluation faults alike are thrown as EExpressionError carrying
 * a 1-based column. toNumber, toBool and compare hold the rules for mixing numbers, texts,
 * booleans, dates and nulls.
 */
#include "platform/report/rlexpression.h"

#include "platform/db/formatsettings.h"

#include <cmath>
#include <vector>

// The kind decides which fields matter: Literal uses value, Field uses name and dataSet, Unary,
// Binary and Call use name and args. column is the 1-based position used in error messages.
struct RLExpression::Node {
    enum Kind {
        Literal,
        Field,
        Unary,
        Binary,
        Call
    } kind = Literal;
    QVariant value;
    QString name;    // field name, function name or operator
    QString dataSet; // field's dataset
    int column = 0;
    std::vector<std::unique_ptr<Node>> args;
};

using Node = RLExpression::Node;

namespace {

// For a String token, text holds the contents without the quotes, with doubled quotes folded.
// number is set only for Number tokens.
struct Token {
    enum Kind {
        End,
        Number,
        String,
        Ident,
        Op
    } kind = End;
    QString text;
    double number = 0;
    int column = 0;
};

// Every parse and evaluation error goes through here, so messages read like "Column 3: division by
// zero".
[[noreturn]] void fail(int column, const QString& message)
{
    throw EExpressionError(QStringLiteral("Column %1: %2").arg(column).arg(message));
}

class Parser
{
public:
    // Priming the first token here keeps m_tok as the lookahead for every parse method. A bad
    // first character already throws at this point.
    explicit Parser(const QString& text) : m_text(text) { advance(); }

    // Text that is empty or only spaces is reported at column 1. A complete expression followed by
    // more input fails on the leftover token, e.g. "1 2" gives "Column 3: unexpected '2'".
    std::unique_ptr<Node> parseAll()
    {
        if (m_tok.kind == Token::End)
            fail(1, QStringLiteral("the formula is empty"));
        auto node = parseOr();
        if (m_tok.kind != Token::End)
            fail(m_tok.column, QStringLiteral("unexpected '%1'").arg(m_tok.text));
        return node;
    }

private:
    // Skips spaces, then reads one token starting at the next character. The column is the index
    // after the spaces plus one, so the End token points just past the last character.
    void advance()
    {
        int i = m_pos;
        while (i < m_text.size() && m_text[i].isSpace())
            ++i;
        m_tok = Token();
        m_tok.column = i + 1;
        if (i >= m_text.size()) {
            m_pos = i;
            return;
        }
        const QChar c = m_text[i];
        // A leading dot followed by a digit starts a number, so ".5" reads as 0.5. A lone "."
        // stays an operator for DataSet.FIELD.
        if (c.isDigit() || (c == u'.' && i + 1 < m_text.size() && m_text[i + 1].isDigit())) {
            int j = i;
            while (j < m_text.size() && (m_text[j].isDigit() || m_text[j] == u'.'))
                ++j;
            // An exponent is taken only when digits follow the e and its optional sign. In "2e"
            // the number stops at "2", and the leftover identifier "e" then fails as unexpected.
            if (j < m_text.size() && (m_text[j] == u'e' || m_text[j] == u'E')) {
                int k = j + 1;
                if (k < m_text.size() && (m_text[k] == u'+' || m_text[k] == u'-'))
                    ++k;
                if (k < m_text.size() && m_text[k].isDigit()) {
                    j = k;
                    while (j < m_text.size() && m_text[j].isDigit())
                        ++j;
                }
            }
            bool ok = false;
            m_tok.kind = Token::Number;
            m_tok.text = m_text.mid(i, j - i);
            m_tok.number = m_tok.text.toDouble(&ok);
            if (!ok)
                fail(m_tok.column, QStringLiteral("'%1' is not a number").arg(m_tok.text));
            m_pos = j;
        } else if (c == u'\'') {
            QString s;
            int j = i + 1;
            for (;;) {
                // The unclosed-quote error is reported at the column of the opening quote.
                if (j >= m_text.size())
                    fail(m_tok.column, QStringLiteral("the text is not closed with a quote"));
                if (m_text[j] == u'\'') {
                    // Two quotes in a row stand for one quote inside the text, so 'it''s' yields
                    // it's.
                    if (j + 1 < m_text.size() && m_text[j + 1] == u'\'') {
                        s += u'\'';
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                s += m_text[j++];
            }
            m_tok.kind = Token::String;
            m_tok.text = s;
            m_pos = j;
        } else if (c.isLetter() || c == u'_') {
            int j = i;
            while (j < m_text.size() && (m_text[j].isLetterOrNumber() || m_text[j] == u'_'))
                ++j;
            m_tok.kind = Token::Ident;
            m_tok.text = m_text.mid(i, j - i);
            m_pos = j;
        } else {
            // The two-character operators are checked before the single ones, so "<=" is not split
            // into "<" followed by "=".
            static const QStringList twoChar = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
            const QString two = m_text.mid(i, 2);
            m_tok.kind = Token::Op;
            if (twoChar.contains(two)) {
                m_tok.text = two;
                m_pos = i + 2;
            } else if (QStringLiteral("+-*/=<>(),.").contains(c)) {
                m_tok.text = c;
                m_pos = i + 1;
            } else {
                fail(m_tok.column, QStringLiteral("unexpected character '%1'").arg(c));
            }
        }
    }

    bool isOp(const char* op) const { return m_tok.kind == Token::Op && m_tok.text == QLatin1String(op); }
    // Keywords match case-insensitively ("AND", "Or"). Because of this, an identifier spelled like
    // a keyword can never be read as a field.
    bool isWord(const char* word) const
    {
        return m_tok.kind == Token::Ident && m_tok.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    std::unique_ptr<Node> binary(const QString& op, int column, std::unique_ptr<Node> l, std::unique_ptr<Node> r)
    {
        auto n = std::make_unique<Node>();
        n->kind = Node::Binary;
        n->name = op;
        n->column = column;
        n->args.push_back(std::move(l));
        n->args.push_back(std::move(r));
        return n;
    }

    // Counts nesting for the lifetime of the guard and undoes the count in its destructor, even
    // while a fail() exception unwinds. Parentheses and call arguments nest through parseOr, so
    // deep bracketing is caught as well as chains like "not not not".
    struct Depth {
        explicit Depth(Parser& p) : parser(p)
        {
            if (++parser.m_depth > RLExpression::kMaxDepth)
                fail(parser.m_tok.column, QStringLiteral("the formula is nested too deeply"));
        }
        ~Depth() { --parser.m_depth; }
        Parser& parser;
    };

    std::unique_ptr<Node> parseOr()
    {
        Depth depth(*this);
        auto left = parseAnd();
        // The loop builds left-associated nodes: "a or b or c" becomes or(or(a, b), c). The same
        // pattern holds in parseAnd, parseAdditive and parseMultiplicative.
        while (isWord("or")) {
            const int col = m_tok.column;
            advance();
            left = binary(QStringLiteral("or"), col, std::move(left), parseAnd());
        }
        return left;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto left = parseNot();
        while (isWord("and")) {
            const int col = m_tok.column;
            advance();
            left = binary(QStringLiteral("and"), col, std::move(left), parseNot());
        }
        return left;
    }

    std::unique_ptr<Node> parseNot()
    {
        // Recursing into parseNot lets "not not x" nest, and each level counts toward the depth
        // limit.
        if (isWord("not")) {
            Depth depth(*this);
            auto n = std::make_unique<Node>();
            n->kind = Node::Unary;
            n->name = QStringLiteral("not");
            n->column = m_tok.column;
            advance();
            n->args.push_back(parseNot());
            return n;
        }
        return parseComparison();
    }

    std::unique_ptr<Node> parseComparison()
    {
        auto left = parseAdditive();
        static const QStringList ops = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                        QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
        // This is an if, not a loop, so comparisons do not chain. In "1 < 2 < 3" the second "<" is
        // left over and parseAll reports it as unexpected.
        if (m_tok.kind == Token::Op && ops.contains(m_tok.text)) {
            const QString op = m_tok.text;
            const int col = m_tok.column;
            advance();
            left = binary(op, col, std::move(left), parseAdditive());
        }
        return left;
    }

    std::unique_ptr<Node> parseAdditive()
    {
        auto left = parseMultiplicative();
        while (isOp("+") || isOp("-")) {
            const QString op = m_tok.text;
            const int col = m_tok.column;
            advance();
            left = binary(op, col, std::move(left), parseMultiplicative());
        }
        return left;
    }

    std::unique_ptr<Node> parseMultiplicative()
    {
        auto left = parseUnary();
        while (isOp("*") || isOp("/") || isWord("div") || isWord("mod")) {
            // Lowercasing makes "DIV" and "Mod" arrive in eval as "div" and "mod", the spellings
            // it compares against.
            const QString op = m_tok.text.toLower();
            const int col = m_tok.column;
            advance();
            left = binary(op, col, std::move(left), parseUnary());
        }
        return left;
    }

    std::unique_ptr<Node> parseUnary()
    {
        // A sign binds tighter than * and /, so "-2*3" is (-2)*3. Repeated signs such as "- -1"
        // nest.
        if (isOp("-") || isOp("+")) {
            Depth depth(*this);
            auto n = std::make_unique<Node>();
            n->kind = Node::Unary;
            n->name = m_tok.text;
            n->column = m_tok.column;
            advance();
            n->args.push_back(parseUnary());
            return n;
        }
        return parsePrimary();
    }

    std::unique_ptr<Node> parsePrimary()
    {
        auto n = std::make_unique<Node>();
        // The column is taken before any advance, so errors point at the first character of the
        // primary.
        n->column = m_tok.column;
        switch (m_tok.kind) {
        case Token::Number:
            n->value = m_tok.number;
            advance();
            return n;
        case Token::String:
            n->value = m_tok.text;
            advance();
            return n;
        case Token::Ident: {
            // true and false are read as boolean literals whatever their case, so they can never
            // name a field.
            if (isWord("true") || isWord("false")) {
                n->value = isWord("true");
                advance();
                return n;
            }
            const QString name = m_tok.text;
            advance();
            if (isOp("(")) {
                Depth depth(*this);
                n->kind = Node::Call;
                // The call name is lowercased for checkCall and evalCall. The spelling as written
                // is kept in name for error messages.
                n->name = name.toLower();
                advance();
                // An empty list "f()" is parsed, and checkCall then rejects it by arity. A
                // trailing comma as in "f(1,)" fails on the ")" as an unexpected operator.
                if (!isOp(")")) {
                    for (;;) {
                        n->args.push_back(parseOr());
                        if (isOp(","))
                            advance();
                        else
                            break;
                    }
                }
                if (!isOp(")"))
                    fail(m_tok.column, QStringLiteral("')' expected after the arguments of %1").arg(name));
                advance();
                checkCall(*n, name);
                return n;
            }
            n->kind = Node::Field;
            n->name = name;
            // "Sales.TOTAL" becomes dataSet "Sales" with name "TOTAL". A bare name leaves dataSet
            // empty. Both keep the case they were written in.
            if (isOp(".")) {
                advance();
                if (m_tok.kind != Token::Ident)
                    fail(m_tok.column, QStringLiteral("a field name is expected after '%1.'").arg(name));
                n->dataSet = name;
                n->name = m_tok.text;
                advance();
            }
            return n;
        }
        case Token::Op:
            if (isOp("(")) {
                advance();
                auto inner = parseOr();
                if (!isOp(")"))
                    fail(m_tok.column, QStringLiteral("')' expected"));
                advance();
                // Parentheses only group: the inner node is returned as is, with no node of their
                // own.
                return inner;
            }
            fail(m_tok.column, QStringLiteral("unexpected '%1'").arg(m_tok.text));
        case Token::End:
            fail(m_tok.column, QStringLiteral("the formula ends early"));
        }
        return n;
    }

    // Checks the argument count against the function's arity at parse time, so a formula that
    // parses can only call the functions listed here. For example, "Copy('abc', 1)" fails with
    // "Copy takes 3 argument(s), not 2", and a fourth Round argument gives "round takes 1 to 2
    // argument(s), not 3".
    static void checkCall(const Node& n, const QString& name)
    {
        struct Arity {
            const char* name;
            int min;
            int max;
        };
        static const Arity table[] = {{"upper", 1, 1}, {"lower", 1, 1},       {"trim", 1, 1},  {"length", 1, 1},
                                      {"copy", 3, 3},  {"round", 1, 2},       {"trunc", 1, 1}, {"abs", 1, 1},
                                      {"str", 1, 1},   {"formatfloat", 2, 2}, {"if", 3, 3}};
        for (const Arity& a : table) {
            // n.name is already lowercase, so the table holds only lowercase names.
            if (n.name == QLatin1String(a.name)) {
                const int count = int(n.args.size());
                if (count < a.min || count > a.max)
                    fail(n.column, QStringLiteral("%1 takes %2 argument(s), not %3")
                                       .arg(name)
                                       .arg(a.min == a.max ? QString::number(a.min)
                                                           : QStringLiteral("%1 to %2").arg(a.min).arg(a.max))
                                       .arg(count));
                return;
            }
        }
        fail(n.column, QStringLiteral("unknown function '%1'").arg(name));
    }

    // This is a reference, so the text must outlive the Parser. RLExpression hands over its own
    // member for this reason.
    const QString& m_text;
    int m_pos = 0;
    int m_depth = 0;
    Token m_tok;
};

// A null value counts as 0, and true counts as 1. Text is trimmed before parsing, so " 12 " gives
// 12. Text that is not a number, and dates, raise an error.
double toNumber(const QVariant& v, int column)
{
    if (v.isNull())
        return 0;
    if (isNumberValue(v) || v.typeId() == QMetaType::Bool)
        return v.toDouble();
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (!ok)
        fail(column, QStringLiteral("'%1' is not a number").arg(v.toString()));
    return d;
}

// Only booleans and numbers are accepted, and any non-zero number is true. Text, dates and an
// untyped value raise an error instead of being coerced.
bool toBool(const QVariant& v, int column)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isNumberValue(v))
        return v.toDouble() != 0;
    fail(column, QStringLiteral("'%1' is not true or false").arg(v.toString()));
}

// Numbers and nulls compare as numbers, with null equal to 0. A date on the left compares as a
// date. Everything else compares as case-sensitive text, so the text '10' against the number 9
// compares "10" with "9", and '10' < 9 is true.
int compare(const QVariant& a, const QVariant& b, int column)
{
    if ((isNumberValue(a) || a.isNull()) && (isNumberValue(b) || b.isNull())) {
        const double x = toNumber(a, column), y = toNumber(b, column);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDate || a.typeId() == QMetaType::QDateTime)
        return QVariant::compare(a, b) == QPartialOrdering::Less ? -1 : (a == b ? 0 : 1);
    return QString::compare(a.toString(), b.toString());
}

// Declared ahead because evalCall and eval call each other.
QVariant eval(const Node& n, const RLExpression::FieldResolver& fields);

QVariant evalCall(const Node& n, const RLExpression::FieldResolver& fields)
{
    // Each call to arg evaluates that argument again. This is why If evaluates, and resolves
    // fields for, only the branch it picks.
    auto arg = [&](int i) { return eval(*n.args[size_t(i)], fields); };
    const QString& f = n.name;
    if (f == u"if")
        return toBool(arg(0), n.column) ? arg(1) : arg(2);
    if (f == u"upper")
        return arg(0).toString().toUpper();
    if (f == u"lower")
        return arg(0).toString().toLower();
    if (f == u"trim")
        return arg(0).toString().trimmed();
    if (f == u"length")
        return double(arg(0).toString().size());
    if (f == u"copy") {
        const QString s = arg(0).toString();
        const int start = int(toNumber(arg(1), n.column));
        const int count = int(toNumber(arg(2), n.column));
        // start is 1-based: Copy('abcdef', 2, 3) gives mid(1, 3), which is "bcd". A start of 0 or
        // below reads from the beginning, and a negative count gives an empty text.
        return s.mid(std::max(0, start - 1), std::max(0, count));
    }
    if (f == u"round") {
        const double v = toNumber(arg(0), n.column);
        const int digits = n.args.size() > 1 ? int(toNumber(arg(1), n.column)) : 0;
        // The digits are clamped to -15..15. Negative digits round to tens and hundreds:
        // Round(1234.5, -2) scales by 0.01, 12.345 rounds to 12, and 12 / 0.01 gives 1200.
        // std::round moves halves away from zero, so Round(-2.5) is -3.
        const double scale = std::pow(10.0, std::clamp(digits, -15, 15));
        return std::round(v * scale) / scale;
    }
    if (f == u"trunc")
        return std::trunc(toNumber(arg(0), n.column));
    if (f == u"abs")
        return std::fabs(toNumber(arg(0), n.column));
    if (f == u"str")
        return expressionValueText(arg(0));
    if (f == u"formatfloat")
        return FormatFloat(arg(0).toString(), toNumber(arg(1), n.column));
    // Reached only if a name is accepted by checkCall's table but has no branch above.
    fail(n.column, QStringLiteral("unknown function '%1'").arg(f));
}

QVariant eval(const Node& n, const RLExpression::FieldResolver& fields)
{
    switch (n.kind) {
    case Node::Literal:
        return n.value;
    case Node::Field:
        // The resolver receives an empty dataSet for a bare field name. Deciding what that means
        // is left to the resolver.
        return fields(n.dataSet, n.name);
    case Node::Call:
        return evalCall(n, fields);
    case Node::Unary: {
        const QVariant v = eval(*n.args[0], fields);
        if (n.name == u"not")
            return !toBool(v, n.column);
        const double d = toNumber(v, n.column);
        return n.name == u"-" ? -d : d;
    }
    case Node::Binary: {
        const QString& op = n.name;
        if (op == u"and")
            return toBool(eval(*n.args[0], fields), n.column) && toBool(eval(*n.args[1], fields), n.column);
        if (op == u"or")
            return toBool(eval(*n.args[0], fields), n.column) || toBool(eval(*n.args[1], fields), n.column);
        const QVariant a = eval(*n.args[0], fields);
        const QVariant b = eval(*n.args[1], fields);
        // When neither side is a number or null, + joins the texts, so 'a' + 'b' gives 'ab'. This
        // includes two texts holding digits, so '2' + '3' gives '23'.
        if (op == u"+" && !(isNumberValue(a) || a.isNull()) && !(isNumberValue(b) || b.isNull()))
            return QString(a.toString() + b.toString());
        // With one side a number or null and the other a text, the text decides: a numeric text
        // falls through to addition ('2' + 3 is 5), while any other text joins as printed ('No ' +
        // 5 is 'No 5').
        if (op == u"+" && (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)) {
            bool okA = true, okB = true;
            if (a.typeId() == QMetaType::QString)
                a.toString().trimmed().toDouble(&okA);
            if (b.typeId() == QMetaType::QString)
                b.toString().trimmed().toDouble(&okB);
            if (!okA || !okB)
                return QString(expressionValueText(a) + expressionValueText(b));
        }
        if (op == u"=")
            return compare(a, b, n.column) == 0;
        if (op == u"<>")
            return compare(a, b, n.column) != 0;
        if (op == u"<")
            return compare(a, b, n.column) < 0;
        if (op == u">")
            return compare(a, b, n.column) > 0;
        if (op == u"<=")
            return compare(a, b, n.column) <= 0;
        if (op == u">=")
            return compare(a, b, n.column) >= 0;
        // Arithmetic reads null operands as 0, and text operands must parse as numbers.
        const double x = toNumber(a, n.column), y = toNumber(b, n.column);
        if (op == u"+")
            return x + y;
        if (op == u"-")
            return x - y;
        if (op == u"*")
            return x * y;
        if ((op == u"/" || op == u"div" || op == u"mod") && y == 0)
            fail(n.column, QStringLiteral("division by zero"));
        if (op == u"/")
            return x / y;
        // div truncates toward zero: 7 div 2 is 3, and -7 div 2 is -3.
        if (op == u"div")
            return std::trunc(x / y);
        // mod truncates both operands first, and the result keeps the sign of the left one: 7.9
        // mod 2 is 1, and -7 mod 2 is -1.
        return std::fmod(std::trunc(x), std::trunc(y));
    }
    }
    return QVariant();
}

// Walks the tree depth first and lists names in order of first appearance. Repeats are dropped
// case-insensitively, keeping the first spelling.
void collectFields(const Node& n, QStringList& out)
{
    if (n.kind == Node::Field) {
        const QString name = n.dataSet.isEmpty() ? n.name : n.dataSet + u'.' + n.name;
        if (!out.contains(name, Qt::CaseInsensitive))
            out << name;
    }
    for (const auto& a : n.args)
        collectFields(*a, out);
}

} // namespace

// Parsing happens in the constructor, so an RLExpression exists only for a formula that parsed,
// and m_root is then never null.
RLExpression::RLExpression(const QString& text) : m_text(text)
{
    // The Parser holds a reference to the text, so it is given the member, which lives as long as
    // this object.
    Parser parser(m_text);
    m_root = parser.parseAll();
}

// Defined here, where Node is complete, because unique_ptr<Node> must see the full type to destroy
// it.
RLExpression::~RLExpression() = default;
RLExpression::RLExpression(RLExpression&&) noexcept = default;
RLExpression& RLExpression::operator=(RLExpression&&) noexcept = default;

QVariant RLExpression::evaluate(const FieldResolver& fields) const
{
    return eval(*m_root, fields);
}

QStringList RLExpression::fieldNames() const
{
    QStringList out;
    collectFields(*m_root, out);
    return out;
}

// Bool is deliberately not a number here. toNumber, toBool and expressionValueText each handle
// booleans separately.
bool isNumberValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::Long:
        return true;
    default:
        return false;
    }
}

// Null prints as an empty text. Whole numbers below 1e15 print without decimals, so 3.0 becomes
// "3", while 2.5 and 1e15 go through FormatFloat with an empty format.
QString expressionValueText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (isNumberValue(value)) {
        const double d = value.toDouble();
        if (d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return FormatFloat(QString(), d);
    }
    return value.toString();
}
