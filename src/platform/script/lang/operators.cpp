// Operators on variants and the integer fast paths.

#include "platform/script/lang/nodes.h"

#include <optional>

namespace Script {

// ---------------------------------------------------------------------------------------------
// Operators

namespace {
// Throws EVariantError naming the operator and both operand types. Every operator case that
// matches no combination of operand types ends here, and so does compareValues.
[[noreturn]] void badOperands(Frame& f, SourcePos pos, Tok op, const Value& a, const Value& b)
{
    f.rt->throwError(
        pos, QStringLiteral("EVariantError"),
        QStringLiteral("Operator %1 cannot be applied to %2 and %3").arg(tokenName(op), a.typeName(), b.typeName()));
}

// Set values and arrays both count as sets, because a literal with no ranges evaluates to an array
// (see SetExpr::eval) and still has to take part in set union, difference and intersection.
bool isSetLike(const Value& v)
{
    return v.type() == ValueType::Set || v.type() == ValueType::Array;
}

// A Set gives its bits as they are. An array is converted item by item through toOrdinal, so [1,
// 3, 3] sets bits 1 and 3 and the repetition collapses. Any other value gives an empty bitset.
std::bitset<256> toBits(Frame& f, SourcePos pos, const Value& v)
{
    if (const SetData* s = v.setData())
        return s->bits;
    std::bitset<256> bits;
    if (const ArrayData* a = v.arrayData()) {
        for (const Value& item : a->items) {
            const qint64 n = item.toOrdinal();
            // Unlike bitsIfSet, an out-of-range member is an error here, not a reason to treat the
            // value as a plain array.
            if (n < 0 || n > 255)
                f.rt->throwError(pos, QStringLiteral("ERangeError"),
                                 QStringLiteral("Set element %1 out of range 0..255").arg(n));
            bits.set(size_t(n));
        }
    }
    return bits;
}

// The members of a set-like value, or nothing when it holds anything but ordinals 0..255 (an
// array of texts or objects, which compares as an array).
std::optional<std::bitset<256>> bitsIfSet(const Value& v)
{
    if (const SetData* s = v.setData())
        return s->bits;
    std::bitset<256> bits;
    if (const ArrayData* a = v.arrayData()) {
        for (const Value& item : a->items) {
            // Only integers, booleans and one-character strings qualify. ['a', 'bc'] gives nothing
            // because 'bc' has two characters, and any value that is neither set nor array gives
            // an empty bitset.
            if (!(item.isInteger() || item.type() == ValueType::Boolean
                  || (item.isString() && item.rawString().size() == 1)))
                return std::nullopt;
            const qint64 n = item.toOrdinal();
            if (n < 0 || n > 255)
                return std::nullopt;
            bits.set(size_t(n));
        }
    }
    return bits;
}

// DateTime goes with Float, so arithmetic involving a date is done in doubles.
bool isFloatLike(const Value& v)
{
    return v.type() == ValueType::Float || v.type() == ValueType::DateTime;
}

// Returns negative, zero or positive for a before, equal to or after b. The checks run in order,
// and the first that matches decides how the pair is compared.
int compareValues(Frame& f, SourcePos pos, Tok op, const Value& a, const Value& b)
{
    if (a.isString() && b.isString())
        return QString::compare(a.rawString(), b.rawString());
    if (a.isString() != b.isString() && (a.isNumber() || b.isNumber())) {
        // A variant string meets a number: compare as numbers when the text is one.
        try {
            const double x = a.toFloat(), y = b.toFloat();
            return x < y ? -1 : (x > y ? 1 : 0);
        } catch (const ConversionError&) {
            // A text that is not a number falls back to comparing both values as text. 'abc'
            // against 9 compares 'abc' with the text of 9.
            return QString::compare(a.toString(), b.toString());
        }
    }
    // Two integers compare exactly, since converting a 64-bit integer to double loses precision
    // beyond 2^53.
    if (a.isInteger() && b.isInteger())
        return a.rawInt() < b.rawInt() ? -1 : (a.rawInt() > b.rawInt() ? 1 : 0);
    // False < True: booleans order by their ordinals, not by their variant values (True is -1).
    if (a.type() == ValueType::Boolean && b.type() == ValueType::Boolean)
        return int(a.rawBool()) - int(b.rawBool());
    // Mixed numbers, Unassigned and booleans compare as doubles.
    if ((a.isNumber() || a.isUnassigned() || a.type() == ValueType::Boolean)
        && (b.isNumber() || b.isUnassigned() || b.type() == ValueType::Boolean)) {
        const double x = a.toFloat(), y = b.toFloat();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // A string against something that is not a number, such as a boolean, compares as text.
    if (a.isString() || b.isString())
        return QString::compare(a.toString(), b.toString());
    // Anything left, such as objects, classes or sets, cannot be ordered and raises an error.
    badOperands(f, pos, op, a, b);
}
}

// Needs no frame and raises no error of its own: a failed conversion makes the values unequal. The
// order of the tests decides which rule a mixed pair follows.
bool valuesEqual(const Value& a, const Value& b)
{
    if (a.type() == ValueType::Object || b.type() == ValueType::Object) {
        // An object against a non-object is equal only for Nil against Unassigned, in either
        // order.
        if (a.type() != b.type())
            return (a.isNil() && b.isUnassigned()) || (b.isNil() && a.isUnassigned());
        if (a.isNil() || b.isNil())
            return a.isNil() && b.isNil();
        const QObject* qa = a.toQObject();
        // When either side wraps a QObject, identity of the QObject pointer decides. Otherwise
        // script objects are equal only when they share the same data.
        if (qa || b.toQObject())
            return qa == b.toQObject();
        return a.objectData() == b.objectData();
    }
    // Classes are equal only to the same ClassInfo, never to any other type.
    if (a.type() == ValueType::Class || b.type() == ValueType::Class)
        return a.type() == b.type() && a.classInfo() == b.classInfo();
    if (a.isString() && b.isString())
        return a.rawString() == b.rawString();
    if (a.isInteger() && b.isInteger())
        return a.rawInt() == b.rawInt();
    if (a.type() == ValueType::Boolean && b.type() == ValueType::Boolean)
        return a.rawBool() == b.rawBool();
    if (a.isUnassigned() && b.isUnassigned())
        return true;
    // Null equals only Null. binaryOp sends = and <> here before it can return Null for them.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (isSetLike(a) && isSetLike(b)) {
        // Sets are equal by their members, whatever the order or repetition they were written
        // in; arrays of other things are equal only when they are the same array.
        const auto x = bitsIfSet(a), y = bitsIfSet(b);
        if (x && y)
            return *x == *y;
        return a.arrayData() && a.arrayData() == b.arrayData();
    }
    try {
        // A string with a number compares numerically, and a string with anything else compares as
        // text. So '1' = 1 is true, and 'abc' = 1 is false through the caught conversion error.
        if (a.isString() || b.isString()) {
            if (a.isNumber() || b.isNumber())
                return a.toFloat() == b.toFloat();
            return a.toString() == b.toString();
        }
        return a.toFloat() == b.toFloat();
    } catch (const ConversionError&) {
        return false;
    }
}

// Evaluates one binary operator on two variants. Each case tries its type combinations in order
// and breaks to the shared error at the end when none fits.
Value binaryOp(Frame& f, SourcePos pos, Tok op, const Value& a, const Value& b)
{
    // Null propagates: with a Null operand, every operator except =, <>, is and in gives Null,
    // including < and as.
    if ((a.isNull() || b.isNull()) && op != Tok::Equal && op != Tok::NotEqual && op != Tok::Is && op != Tok::In)
        return Value::null();
    switch (op) {
    case Tok::Plus:
        // Text wins over numbers, so '1' + 2 gives '12'.
        if (a.isString() || b.isString()) {
            const QString left = a.toString();
            const QString right = b.toString();
            // Checked before the copy: a string that doubles each turn would take all memory.
            f.rt->reserveMemory((qint64(left.size()) + right.size()) * qint64(sizeof(QChar)), pos);
            return Value(left + right);
        }
        if (isSetLike(a) && isSetLike(b))
            return Value::set(toBits(f, pos, a) | toBits(f, pos, b));
        // Adding as unsigned wraps instead of overflowing a signed value. The largest qint64 plus
        // 1 gives the smallest.
        if (a.isInteger() && b.isInteger())
            return Value(qint64(quint64(a.rawInt()) + quint64(b.rawInt())));
        // Unassigned plus Unassigned stays Unassigned rather than becoming 0.
        if (a.isUnassigned() && b.isUnassigned())
            return Value();
        // Adding anything to a DateTime gives a DateTime built from the sum of the doubles.
        if (a.type() == ValueType::DateTime || b.type() == ValueType::DateTime)
            return Value::dateTime(a.toFloat() + b.toFloat());
        // The result is an integer unless either side is Float or DateTime.
        if ((a.isNumber() || a.isUnassigned()) && (b.isNumber() || b.isUnassigned()))
            return isFloatLike(a) || isFloatLike(b) ? Value(a.toFloat() + b.toFloat())
                                                    : Value(a.toInteger() + b.toInteger());
        break;
    case Tok::Minus:
        if (isSetLike(a) && isSetLike(b))
            return Value::set(toBits(f, pos, a) & ~toBits(f, pos, b));
        if (a.isInteger() && b.isInteger())
            return Value(qint64(quint64(a.rawInt()) - quint64(b.rawInt())));
        // DateTime minus a non-date stays a DateTime. DateTime minus DateTime falls through to the
        // next test and gives a plain Float difference.
        if (a.type() == ValueType::DateTime && b.type() != ValueType::DateTime)
            return Value::dateTime(a.toFloat() - b.toFloat());
        // Strings force double arithmetic: '3' - 1 gives the Float 2, not an integer.
        if (a.isString() || b.isString() || isFloatLike(a) || isFloatLike(b))
            return Value(a.toFloat() - b.toFloat());
        if ((a.isNumber() || a.isUnassigned()) && (b.isNumber() || b.isUnassigned()))
            return Value(a.toInteger() - b.toInteger());
        break;
    case Tok::Star:
        if (isSetLike(a) && isSetLike(b))
            return Value::set(toBits(f, pos, a) & toBits(f, pos, b));
        if (a.isInteger() && b.isInteger())
            return Value(qint64(quint64(a.rawInt()) * quint64(b.rawInt())));
        if (a.isString() || b.isString() || isFloatLike(a) || isFloatLike(b))
            return Value(a.toFloat() * b.toFloat());
        if ((a.isNumber() || a.isUnassigned()) && (b.isNumber() || b.isUnassigned()))
            return Value(a.toInteger() * b.toInteger());
        break;
    case Tok::Slash: {
        // / always divides in doubles. The zero test applies to the converted divisor, so 1 / 0
        // and 1 / 0.0 both raise EZeroDivide.
        if (isSetLike(a) || isSetLike(b) || a.isObject() || b.isObject())
            break;
        const double d = b.toFloat();
        if (d == 0)
            f.rt->throwError(pos, QStringLiteral("EZeroDivide"), QStringLiteral("Floating point division by zero"));
        return Value(a.toFloat() / d);
    }
    case Tok::Div:
    case Tok::Mod: {
        if (isSetLike(a) || isSetLike(b) || a.isObject() || b.isObject())
            break;
        // div and mod convert both sides to integers. C++ truncates toward zero and the remainder
        // takes the dividend's sign: -7 div 2 is -3 and -7 mod 2 is -1.
        const qint64 x = a.toInteger(), y = b.toInteger();
        if (y == 0)
            f.rt->throwError(pos, QStringLiteral("EDivByZero"), QStringLiteral("Division by zero"));
        if (y == -1) // the one quotient that overflows
            return op == Tok::Div ? Value(qint64(0 - quint64(x))) : Value(qint64(0));
        return op == Tok::Div ? Value(x / y) : Value(x % y);
    }
    case Tok::And:
    case Tok::Or:
    case Tok::Xor:
        // When either side is a boolean, both are taken as truth values. Otherwise integers and
        // strings combine bit by bit, so 6 and 3 gives 2.
        if (a.type() == ValueType::Boolean || b.type() == ValueType::Boolean) {
            const bool x = a.toBoolean(), y = b.toBoolean();
            return Value(op == Tok::And ? (x && y) : op == Tok::Or ? (x || y) : (x != y));
        }
        if ((a.isInteger() || a.isString()) && (b.isInteger() || b.isString())) {
            const qint64 x = a.toInteger(), y = b.toInteger();
            return Value(op == Tok::And ? (x & y) : op == Tok::Or ? (x | y) : (x ^ y));
        }
        break;
    case Tok::Shl:
    case Tok::Shr: {
        const qint64 x = a.toInteger(), y = b.toInteger();
        // Counts outside 0..63 give 0 for both directions. shr works on the unsigned bits, so -1
        // shr 63 gives 1, not -1.
        if (y < 0 || y > 63)
            return Value(qint64(0));
        return op == Tok::Shl ? Value(qint64(quint64(x) << y)) : Value(qint64(quint64(x) >> y));
    }
    case Tok::Equal:
        return Value(valuesEqual(a, b));
    case Tok::NotEqual:
        return Value(!valuesEqual(a, b));
    case Tok::Less:
        return Value(compareValues(f, pos, op, a, b) < 0);
    case Tok::Greater:
        return Value(compareValues(f, pos, op, a, b) > 0);
    case Tok::LessEqual:
        // For two sets, <= is the subset test: a is contained in b when a & b equals a. [1] <= [1,
        // 2] is true.
        if (isSetLike(a) && isSetLike(b)) {
            const auto x = toBits(f, pos, a);
            return Value((x & toBits(f, pos, b)) == x);
        }
        return Value(compareValues(f, pos, op, a, b) <= 0);
    case Tok::GreaterEqual:
        // >= is the superset test, the mirror of <=.
        if (isSetLike(a) && isSetLike(b)) {
            const auto y = toBits(f, pos, b);
            return Value((toBits(f, pos, a) & y) == y);
        }
        return Value(compareValues(f, pos, op, a, b) >= 0);
    case Tok::In: {
        // A left value outside 0..255 is simply not a member of a set, not an error.
        if (const SetData* s = b.setData()) {
            const qint64 n = a.toOrdinal();
            return Value(n >= 0 && n <= 255 && s->bits.test(size_t(n)));
        }
        // An array is searched linearly with valuesEqual, so 'x' in ['x', 'y'] works for any item
        // type.
        if (const ArrayData* arr = b.arrayData()) {
            for (const Value& item : arr->items) {
                if (valuesEqual(a, item))
                    return Value(true);
            }
            return Value(false);
        }
        break;
    }
    case Tok::Is: {
        // The right side must be a class, otherwise the shared operand error is raised.
        const ClassInfo* cls = b.type() == ValueType::Class ? b.classInfo() : nullptr;
        if (!cls)
            break;
        // Nil and Unassigned are never instances of any class.
        if (a.isNil() || a.isUnassigned())
            return Value(false);
        const ClassInfo* own = a.classInfo();
        return Value(own && own->inheritsFrom(cls));
    }
    case Tok::As: {
        const ClassInfo* cls = b.type() == ValueType::Class ? b.classInfo() : nullptr;
        // Only objects, or Unassigned, can be cast to a class. Nil and Unassigned cast to Nil
        // without any check.
        if (!cls || !(a.isObject() || a.isUnassigned()))
            break;
        if (a.isNil() || a.isUnassigned())
            return Value::nil();
        const ClassInfo* own = a.classInfo();
        if (!own || !own->inheritsFrom(cls))
            f.rt->throwError(pos, QStringLiteral("EInvalidCast"),
                             QStringLiteral("Invalid class typecast: %1 is not a %2").arg(a.typeName(), cls->name()));
        // A successful cast returns the operand itself unchanged.
        return a;
    }
    default:
        break;
    }
    badOperands(f, pos, op, a, b);
}

Value unaryOp(Frame& f, SourcePos pos, Tok op, const Value& a)
{
    // Null passes through every unary operator unchanged.
    if (a.isNull())
        return a;
    switch (op) {
    case Tok::Minus:
        // Negation wraps through unsigned, so the smallest qint64 negates to itself.
        if (a.isInteger())
            return Value(qint64(0 - quint64(a.rawInt())));
        if (a.isNumber() || a.isString())
            return Value(-a.toFloat());
        break;
    case Tok::Plus:
        if (a.isNumber())
            return a;
        // Unary plus turns text into a Float and leaves numbers as they are.
        if (a.isString())
            return Value(a.toFloat());
        break;
    case Tok::Not:
        if (a.type() == ValueType::Boolean)
            return Value(!a.rawBool());
        // not on an integer is bitwise: not 0 gives -1. Strings and Unassigned are negated as
        // truth values.
        if (a.isInteger())
            return Value(~a.rawInt());
        if (a.isString() || a.isUnassigned())
            return Value(!a.toBoolean());
        break;
    default:
        break;
    }
    f.rt->throwError(pos, QStringLiteral("EVariantError"),
                     QStringLiteral("Operator %1 cannot be applied to %2").arg(tokenName(op), a.typeName()));
}

IntOperand::IntOperand(Expr* e) : node(e)
{
    // An operand is read directly only when the node is a local or global statically typed Int, or
    // a constant holding an integer. In every other case kind is left untouched here.
    if (auto* local = dynamic_cast<LocalExpr*>(e); local && local->type == SType::Int) {
        kind = Kind::Local;
        slot = local->slot;
    } else if (auto* global = dynamic_cast<GlobalExpr*>(e); global && global->type == SType::Int) {
        kind = Kind::Global;
        slot = global->slot;
    } else if (auto* c = dynamic_cast<ConstExpr*>(e); c && c->value.isInteger()) {
        kind = Kind::Constant;
        constant = c->value.rawInt();
    }
}

// The general integer node, used by makeIntBinary for div, mod, and, or, xor, shl and shr.
// Comparison operators make it Bool-typed.
IntBinaryExpr::IntBinaryExpr(Tok o, ExprPtr lhs, ExprPtr rhs)
    : op(o), left(std::move(lhs)), right(std::move(rhs)), l(left.get()), r(right.get())
{
    switch (op) {
    case Tok::Equal:
    case Tok::NotEqual:
    case Tok::Less:
    case Tok::LessEqual:
    case Tok::Greater:
    case Tok::GreaterEqual:
        type = SType::Bool;
        break;
    default:
        type = SType::Int;
        break;
    }
}

qint64 IntBinaryExpr::evalInt(Frame& f)
{
    // Both operands are read, left first, before the operator is chosen. They are read even when
    // the divisor later proves to be zero.
    const qint64 x = l.get(f);
    const qint64 y = r.get(f);
    switch (op) {
    case Tok::Plus:
        return qint64(quint64(x) + quint64(y));
    case Tok::Minus:
        return qint64(quint64(x) - quint64(y));
    case Tok::Star:
        return qint64(quint64(x) * quint64(y));
    case Tok::Div:
    case Tok::Mod:
        if (y == 0)
            f.rt->throwError(pos, QStringLiteral("EDivByZero"), QStringLiteral("Division by zero"));
        // Same treatment of -1 as in binaryOp: the quotient wraps and the remainder is 0.
        if (y == -1)
            return op == Tok::Div ? qint64(0 - quint64(x)) : 0;
        return op == Tok::Div ? x / y : x % y;
    case Tok::And:
        // and, or and xor are bitwise here, with no short-circuit and no boolean form.
        return x & y;
    case Tok::Or:
        return x | y;
    case Tok::Xor:
        return x ^ y;
    case Tok::Shl:
        return y < 0 || y > 63 ? 0 : qint64(quint64(x) << y);
    case Tok::Shr:
        return y < 0 || y > 63 ? 0 : qint64(quint64(x) >> y);
    default:
        // Comparison operators used as integers give -1 for true and 0 for false.
        return evalBool(f) ? -1 : 0;
    }
}

bool IntBinaryExpr::evalBool(Frame& f)
{
    // Non-comparison operators count as true when their integer result is nonzero.
    if (type != SType::Bool)
        return evalInt(f) != 0;
    const qint64 x = l.get(f);
    const qint64 y = r.get(f);
    switch (op) {
    case Tok::Equal:
        return x == y;
    case Tok::NotEqual:
        return x != y;
    case Tok::Less:
        return x < y;
    case Tok::LessEqual:
        return x <= y;
    case Tok::Greater:
        return x > y;
    default:
        return x >= y;
    }
}

Value IntBinaryExpr::eval(Frame& f)
{
    return type == SType::Bool ? Value(evalBool(f)) : Value(evalInt(f));
}

namespace {
// Where an operand of integer arithmetic comes from, fixed when the node is built, so the common
// forms (a typed variable, a constant) read their integer with no dispatch at all.
struct LocalInt {
    int slot;
    // rawInt reads the slot with no type check. That is sound only because IntOperand picks this
    // form for slots statically typed Int.
    qint64 get(Frame& f) const { return f.locals[slot].rawInt(); }
};
struct GlobalInt {
    int slot;
    qint64 get(Frame& f) const { return f.globals[slot].rawInt(); }
};
struct ConstInt {
    qint64 value;
    qint64 get(Frame&) const { return value; }
};
struct NodeInt {
    Expr* node;
    // Falls back to the node's own virtual evalInt when the operand has no direct form.
    qint64 get(Frame& f) const { return node->evalInt(f); }
};

template <Tok Op>
constexpr bool kIsComparison = Op == Tok::Equal || Op == Tok::NotEqual || Op == Tok::Less || Op == Tok::LessEqual
                               || Op == Tok::Greater || Op == Tok::GreaterEqual;

// One operator over two operand kinds: +, -, * wrap at 64 bits, comparisons give -1/0 as integers.
template <Tok Op, typename L, typename R> struct IntOpExpr final : Expr {
    // left and right keep ownership of the operand nodes, so the pointer held by a NodeInt stays
    // valid for the life of this node.
    ExprPtr left, right;
    L l;
    R r;
    IntOpExpr(ExprPtr lhs, ExprPtr rhs, L lo, R ro) : left(std::move(lhs)), right(std::move(rhs)), l(lo), r(ro)
    {
        // A comparison node is Bool-typed, and so are its results through eval.
        type = kIsComparison<Op> ? SType::Bool : SType::Int;
    }
    static bool compare(qint64 x, qint64 y)
    {
        if constexpr (Op == Tok::Equal)
            return x == y;
        else if constexpr (Op == Tok::NotEqual)
            return x != y;
        else if constexpr (Op == Tok::Less)
            return x < y;
        else if constexpr (Op == Tok::LessEqual)
            return x <= y;
        else if constexpr (Op == Tok::Greater)
            return x > y;
        else
            return x >= y;
    }
    qint64 evalInt(Frame& f) override
    {
        const qint64 x = l.get(f);
        const qint64 y = r.get(f);
        // The branches are chosen at compile time, so each instance holds exactly one operation
        // with no switch. +, - and * wrap through unsigned.
        if constexpr (Op == Tok::Plus)
            return qint64(quint64(x) + quint64(y));
        else if constexpr (Op == Tok::Minus)
            return qint64(quint64(x) - quint64(y));
        else if constexpr (Op == Tok::Star)
            return qint64(quint64(x) * quint64(y));
        else
            return compare(x, y) ? -1 : 0;
    }
    bool evalBool(Frame& f) override
    {
        if constexpr (kIsComparison<Op>) {
            const qint64 x = l.get(f);
            const qint64 y = r.get(f);
            return compare(x, y);
        } else {
            // An arithmetic node used as a condition is true when its result is nonzero.
            return evalInt(f) != 0;
        }
    }
    Value eval(Frame& f) override
    {
        if constexpr (kIsComparison<Op>)
            return Value(evalBool(f));
        else
            return Value(evalInt(f));
    }
};

// Picks the right operand's form after withOperands has picked the left. Four left forms times
// four right forms give sixteen node types for each of the nine operators in makeIntBinary.
template <Tok Op, typename L> ExprPtr withRight(ExprPtr left, ExprPtr right, L l)
{
    const IntOperand r(right.get());
    switch (r.kind) {
    case IntOperand::Kind::Local:
        return std::make_unique<IntOpExpr<Op, L, LocalInt>>(std::move(left), std::move(right), l, LocalInt{r.slot});
    case IntOperand::Kind::Global:
        return std::make_unique<IntOpExpr<Op, L, GlobalInt>>(std::move(left), std::move(right), l, GlobalInt{r.slot});
    case IntOperand::Kind::Constant:
        return std::make_unique<IntOpExpr<Op, L, ConstInt>>(std::move(left), std::move(right), l, ConstInt{r.constant});
    case IntOperand::Kind::Node:
        break;
    }
    // The raw pointer is taken before right is moved away, since the order in which call arguments
    // are evaluated is unspecified.
    Expr* node = right.get();
    return std::make_unique<IntOpExpr<Op, L, NodeInt>>(std::move(left), std::move(right), l, NodeInt{node});
}

template <Tok Op> ExprPtr withOperands(ExprPtr left, ExprPtr right)
{
    const IntOperand l(left.get());
    switch (l.kind) {
    case IntOperand::Kind::Local:
        return withRight<Op>(std::move(left), std::move(right), LocalInt{l.slot});
    case IntOperand::Kind::Global:
        return withRight<Op>(std::move(left), std::move(right), GlobalInt{l.slot});
    case IntOperand::Kind::Constant:
        return withRight<Op>(std::move(left), std::move(right), ConstInt{l.constant});
    case IntOperand::Kind::Node:
        break;
    }
    // Taken before the move for the same reason as in withRight.
    Expr* node = left.get();
    return withRight<Op>(std::move(left), std::move(right), NodeInt{node});
}
}

// Only +, - and * and the six comparisons get specialized nodes. Every other operator uses the
// general IntBinaryExpr.
ExprPtr makeIntBinary(Tok op, ExprPtr left, ExprPtr right)
{
    switch (op) {
    case Tok::Plus:
        return withOperands<Tok::Plus>(std::move(left), std::move(right));
    case Tok::Minus:
        return withOperands<Tok::Minus>(std::move(left), std::move(right));
    case Tok::Star:
        return withOperands<Tok::Star>(std::move(left), std::move(right));
    case Tok::Equal:
        return withOperands<Tok::Equal>(std::move(left), std::move(right));
    case Tok::NotEqual:
        return withOperands<Tok::NotEqual>(std::move(left), std::move(right));
    case Tok::Less:
        return withOperands<Tok::Less>(std::move(left), std::move(right));
    case Tok::LessEqual:
        return withOperands<Tok::LessEqual>(std::move(left), std::move(right));
    case Tok::Greater:
        return withOperands<Tok::Greater>(std::move(left), std::move(right));
    case Tok::GreaterEqual:
        return withOperands<Tok::GreaterEqual>(std::move(left), std::move(right));
    default:
        return std::make_unique<IntBinaryExpr>(op, std::move(left), std::move(right));
    }
}

Value BinaryExpr::eval(Frame& f)
{
    // Short-circuiting applies only when the node allows it and the left value is a boolean. False
    // and X gives False, and True or X gives True, without evaluating X. Any other left value
    // evaluates both sides.
    if (shortCircuit && (op == Tok::And || op == Tok::Or)) {
        const Value a = left->eval(f);
        if (a.type() == ValueType::Boolean) {
            if (op == Tok::And && !a.rawBool())
                return Value(false);
            if (op == Tok::Or && a.rawBool())
                return Value(true);
        }
        return binaryOp(f, pos, op, a, right->eval(f));
    }
    // Storing a first fixes left-to-right evaluation, which passing both calls as arguments would
    // not guarantee.
    const Value a = left->eval(f);
    return binaryOp(f, pos, op, a, right->eval(f));
}

Value SetExpr::eval(Frame& f)
{
    // With no range element the literal stays an array, so it can hold texts or objects and still
    // act as a set through isSetLike.
    if (!hasRange) {
        QList<Value> items;
        items.reserve(qsizetype(elements.size()));
        for (const Element& e : elements)
            items.append(e.low->eval(f));
        return Value::array(std::move(items));
    }
    std::bitset<256> bits;
    for (const Element& e : elements) {
        const qint64 low = e.low->eval(f).toOrdinal();
        // A single element is a range from a value to itself.
        const qint64 high = e.high ? e.high->eval(f).toOrdinal() : low;
        // [250..260] raises ERangeError. A range whose low end exceeds its high end adds no
        // members.
        if (low < 0 || high > 255)
            f.rt->throwError(pos, QStringLiteral("ERangeError"), QStringLiteral("Set element out of range 0..255"));
        for (qint64 n = low; n <= high; ++n)
            bits.set(size_t(n));
    }
    return Value::set(bits);
}

} // namespace Script
