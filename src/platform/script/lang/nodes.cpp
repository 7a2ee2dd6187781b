#include "platform/script/lang/nodes.h"

#include <cmath>

namespace Script {

Value initialValue(const VarInit& init)
{
    if (init.isArray) {
        QList<Value> items;
        if (init.isStatic && init.high >= init.low) {
            VarInit element;
            element.type = init.elementType;
            items.fill(initialValue(element), init.high - init.low + 1);
        }
        return Value::array(std::move(items), init.isStatic ? init.low : 0);
    }
    if (init.isDateTime)
        return Value::dateTime(0);
    switch (init.type) {
    case SType::Int: return Value(qint64(0));
    case SType::Float: return Value(0.0);
    case SType::Str: return Value(QString());
    case SType::Bool: return Value(false);
    case SType::Any: break;
    }
    return Value();
}

Value coerce(const Value& value, SType type)
{
    switch (type) {
    case SType::Int: return value.isInteger() ? value : Value(value.toInteger());
    case SType::Float: return value.type() == ValueType::Float ? value : Value(value.toFloat());
    case SType::Str: return value.isString() ? value : Value(value.toString());
    case SType::Bool: return value.type() == ValueType::Boolean ? value : Value(value.toBoolean());
    case SType::Any: break;
    }
    return value;
}

Flow execStatement(Stmt* s, Frame& f)
{
    try {
        return s->exec(f);
    } catch (const ConversionError& e) {
        f.in->throwError(s->pos, QStringLiteral("EConvertError"), e.message);
    }
}

ConstExpr::ConstExpr(Value v)
    : value(std::move(v))
{
    switch (value.type()) {
    case ValueType::Integer: type = SType::Int; break;
    case ValueType::Float: type = SType::Float; break;
    case ValueType::String: type = SType::Str; break;
    case ValueType::Boolean: type = SType::Bool; break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// Operators

namespace {
[[noreturn]] void badOperands(Frame& f, SourcePos pos, Tok op, const Value& a, const Value& b)
{
    f.in->throwError(pos, QStringLiteral("EVariantError"),
                     QStringLiteral("Operator %1 cannot be applied to %2 and %3")
                         .arg(tokenName(op), a.typeName(), b.typeName()));
}

bool isSetLike(const Value& v)
{
    return v.type() == ValueType::Set || v.type() == ValueType::Array;
}

std::bitset<256> toBits(Frame& f, SourcePos pos, const Value& v)
{
    if (const SetData* s = v.setData())
        return s->bits;
    std::bitset<256> bits;
    if (const ArrayData* a = v.arrayData()) {
        for (const Value& item : a->items) {
            const qint64 n = item.toOrdinal();
            if (n < 0 || n > 255)
                f.in->throwError(pos, QStringLiteral("ERangeError"), QStringLiteral("Set element %1 out of range 0..255").arg(n));
            bits.set(size_t(n));
        }
    }
    return bits;
}

bool isFloatLike(const Value& v)
{
    return v.type() == ValueType::Float || v.type() == ValueType::DateTime;
}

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
            return QString::compare(a.toString(), b.toString());
        }
    }
    if (a.isInteger() && b.isInteger())
        return a.rawInt() < b.rawInt() ? -1 : (a.rawInt() > b.rawInt() ? 1 : 0);
    if ((a.isNumber() || a.isUnassigned() || a.type() == ValueType::Boolean)
        && (b.isNumber() || b.isUnassigned() || b.type() == ValueType::Boolean)) {
        const double x = a.toFloat(), y = b.toFloat();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.isString() || b.isString())
        return QString::compare(a.toString(), b.toString());
    badOperands(f, pos, op, a, b);
}
}

bool valuesEqual(const Value& a, const Value& b)
{
    if (a.type() == ValueType::Object || b.type() == ValueType::Object) {
        if (a.type() != b.type())
            return (a.isNil() && b.isUnassigned()) || (b.isNil() && a.isUnassigned());
        if (a.isNil() || b.isNil())
            return a.isNil() && b.isNil();
        const QObject* qa = a.toQObject();
        if (qa || b.toQObject())
            return qa == b.toQObject();
        return a.objectData() == b.objectData();
    }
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
    try {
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

Value binaryOp(Frame& f, SourcePos pos, Tok op, const Value& a, const Value& b)
{
    if ((a.isNull() || b.isNull()) && op != Tok::Equal && op != Tok::NotEqual && op != Tok::Is && op != Tok::In)
        return Value::null();
    switch (op) {
    case Tok::Plus:
        if (a.isString() || b.isString())
            return Value(a.toString() + b.toString());
        if (isSetLike(a) && isSetLike(b))
            return Value::set(toBits(f, pos, a) | toBits(f, pos, b));
        if (a.isInteger() && b.isInteger())
            return Value(qint64(quint64(a.rawInt()) + quint64(b.rawInt())));
        if (a.isUnassigned() && b.isUnassigned())
            return Value();
        if (a.type() == ValueType::DateTime || b.type() == ValueType::DateTime)
            return Value::dateTime(a.toFloat() + b.toFloat());
        if ((a.isNumber() || a.isUnassigned()) && (b.isNumber() || b.isUnassigned()))
            return isFloatLike(a) || isFloatLike(b) ? Value(a.toFloat() + b.toFloat()) : Value(a.toInteger() + b.toInteger());
        break;
    case Tok::Minus:
        if (isSetLike(a) && isSetLike(b))
            return Value::set(toBits(f, pos, a) & ~toBits(f, pos, b));
        if (a.isInteger() && b.isInteger())
            return Value(qint64(quint64(a.rawInt()) - quint64(b.rawInt())));
        if (a.type() == ValueType::DateTime && b.type() != ValueType::DateTime)
            return Value::dateTime(a.toFloat() - b.toFloat());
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
        if (isSetLike(a) || isSetLike(b) || a.isObject() || b.isObject())
            break;
        const double d = b.toFloat();
        if (d == 0)
            f.in->throwError(pos, QStringLiteral("EZeroDivide"), QStringLiteral("Floating point division by zero"));
        return Value(a.toFloat() / d);
    }
    case Tok::Div:
    case Tok::Mod: {
        if (isSetLike(a) || isSetLike(b) || a.isObject() || b.isObject())
            break;
        const qint64 x = a.toInteger(), y = b.toInteger();
        if (y == 0)
            f.in->throwError(pos, QStringLiteral("EDivByZero"), QStringLiteral("Division by zero"));
        if (y == -1) // the one quotient that overflows
            return op == Tok::Div ? Value(qint64(0 - quint64(x))) : Value(qint64(0));
        return op == Tok::Div ? Value(x / y) : Value(x % y);
    }
    case Tok::And:
    case Tok::Or:
    case Tok::Xor:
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
        if (y < 0 || y > 63)
            return Value(qint64(0));
        return op == Tok::Shl ? Value(qint64(quint64(x) << y)) : Value(qint64(quint64(x) >> y));
    }
    case Tok::Equal: return Value(valuesEqual(a, b));
    case Tok::NotEqual: return Value(!valuesEqual(a, b));
    case Tok::Less: return Value(compareValues(f, pos, op, a, b) < 0);
    case Tok::Greater: return Value(compareValues(f, pos, op, a, b) > 0);
    case Tok::LessEqual:
        if (isSetLike(a) && isSetLike(b)) {
            const auto x = toBits(f, pos, a);
            return Value((x & toBits(f, pos, b)) == x);
        }
        return Value(compareValues(f, pos, op, a, b) <= 0);
    case Tok::GreaterEqual:
        if (isSetLike(a) && isSetLike(b)) {
            const auto y = toBits(f, pos, b);
            return Value((toBits(f, pos, a) & y) == y);
        }
        return Value(compareValues(f, pos, op, a, b) >= 0);
    case Tok::In: {
        if (const SetData* s = b.setData()) {
            const qint64 n = a.toOrdinal();
            return Value(n >= 0 && n <= 255 && s->bits.test(size_t(n)));
        }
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
        const ClassInfo* cls = b.type() == ValueType::Class ? b.classInfo() : nullptr;
        if (!cls)
            break;
        if (a.isNil() || a.isUnassigned())
            return Value(false);
        const ClassInfo* own = a.classInfo();
        return Value(own && own->inheritsFrom(cls));
    }
    case Tok::As: {
        const ClassInfo* cls = b.type() == ValueType::Class ? b.classInfo() : nullptr;
        if (!cls || !(a.isObject() || a.isUnassigned()))
            break;
        if (a.isNil() || a.isUnassigned())
            return Value::nil();
        const ClassInfo* own = a.classInfo();
        if (!own || !own->inheritsFrom(cls))
            f.in->throwError(pos, QStringLiteral("EInvalidCast"),
                             QStringLiteral("Invalid class typecast: %1 is not a %2").arg(a.typeName(), cls->name()));
        return a;
    }
    default:
        break;
    }
    badOperands(f, pos, op, a, b);
}

Value unaryOp(Frame& f, SourcePos pos, Tok op, const Value& a)
{
    if (a.isNull())
        return a;
    switch (op) {
    case Tok::Minus:
        if (a.isInteger())
            return Value(qint64(0 - quint64(a.rawInt())));
        if (a.isNumber() || a.isString())
            return Value(-a.toFloat());
        break;
    case Tok::Plus:
        if (a.isNumber())
            return a;
        if (a.isString())
            return Value(a.toFloat());
        break;
    case Tok::Not:
        if (a.type() == ValueType::Boolean)
            return Value(!a.rawBool());
        if (a.isInteger())
            return Value(~a.rawInt());
        if (a.isString() || a.isUnassigned())
            return Value(!a.toBoolean());
        break;
    default:
        break;
    }
    f.in->throwError(pos, QStringLiteral("EVariantError"),
                     QStringLiteral("Operator %1 cannot be applied to %2").arg(tokenName(op), a.typeName()));
}

IntBinaryExpr::IntBinaryExpr(Tok o, ExprPtr l, ExprPtr r)
    : op(o), left(std::move(l)), right(std::move(r))
{
    switch (op) {
    case Tok::Equal: case Tok::NotEqual: case Tok::Less: case Tok::LessEqual: case Tok::Greater:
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
    const qint64 x = left->evalInt(f);
    const qint64 y = right->evalInt(f);
    switch (op) {
    case Tok::Plus: return qint64(quint64(x) + quint64(y));
    case Tok::Minus: return qint64(quint64(x) - quint64(y));
    case Tok::Star: return qint64(quint64(x) * quint64(y));
    case Tok::Div:
    case Tok::Mod:
        if (y == 0)
            f.in->throwError(pos, QStringLiteral("EDivByZero"), QStringLiteral("Division by zero"));
        if (y == -1)
            return op == Tok::Div ? qint64(0 - quint64(x)) : 0;
        return op == Tok::Div ? x / y : x % y;
    case Tok::And: return x & y;
    case Tok::Or: return x | y;
    case Tok::Xor: return x ^ y;
    case Tok::Shl: return y < 0 || y > 63 ? 0 : qint64(quint64(x) << y);
    case Tok::Shr: return y < 0 || y > 63 ? 0 : qint64(quint64(x) >> y);
    default: return evalBool(f) ? -1 : 0;
    }
}

bool IntBinaryExpr::evalBool(Frame& f)
{
    if (type != SType::Bool)
        return evalInt(f) != 0;
    const qint64 x = left->evalInt(f);
    const qint64 y = right->evalInt(f);
    switch (op) {
    case Tok::Equal: return x == y;
    case Tok::NotEqual: return x != y;
    case Tok::Less: return x < y;
    case Tok::LessEqual: return x <= y;
    case Tok::Greater: return x > y;
    default: return x >= y;
    }
}

Value IntBinaryExpr::eval(Frame& f)
{
    return type == SType::Bool ? Value(evalBool(f)) : Value(evalInt(f));
}

Value BinaryExpr::eval(Frame& f)
{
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
    const Value a = left->eval(f);
    return binaryOp(f, pos, op, a, right->eval(f));
}

Value SetExpr::eval(Frame& f)
{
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
        const qint64 high = e.high ? e.high->eval(f).toOrdinal() : low;
        if (low < 0 || high > 255)
            f.in->throwError(pos, QStringLiteral("ERangeError"), QStringLiteral("Set element out of range 0..255"));
        for (qint64 n = low; n <= high; ++n)
            bits.set(size_t(n));
    }
    return Value::set(bits);
}

Value DynamicGlobalExpr::eval(Frame& f)
{
    Value out;
    bool constant = false;
    if (f.in->host() && f.in->host()->resolveGlobal(name, out, constant))
        return out;
    f.in->throwError(pos, QStringLiteral("EScriptError"), QStringLiteral("Undeclared identifier: '%1'").arg(name));
}

// ---------------------------------------------------------------------------------------------
// Members

namespace {
[[noreturn]] void nilObject(Frame& f, SourcePos pos, const QString& name)
{
    f.in->throwError(pos, QStringLiteral("EAccessViolation"),
                     QStringLiteral("Access violation: '%1' of a nil object").arg(name));
}

bool isDeadObject(const Value& v)
{
    // An object value whose QObject has been freed.
    const ObjectData* data = v.objectData();
    return data && !data->classInfo();
}

Value callNative(Frame& f, const NativeRoutine& routine, const Value& self, ArgList& args, SourcePos pos)
{
    QList<Value> list(args.begin(), args.end());
    CallContext ctx{*f.in, self, list};
    Value result;
    try {
        result = routine.function(ctx);
    } catch (...) {
        f.in->rethrowAsScriptError(pos);
    }
    for (qsizetype i = 0; i < args.size() && i < list.size(); ++i) {
        if (routine.byRef & (quint64(1) << i))
            args[i] = list[i];
    }
    return result;
}

void checkArgCount(Frame& f, const NativeRoutine& routine, int count, SourcePos pos)
{
    if (count < routine.minArgs)
        f.in->throwError(pos, QStringLiteral("EScriptError"), QStringLiteral("Not enough actual parameters for '%1'").arg(routine.name));
    if (routine.maxArgs >= 0 && count > routine.maxArgs)
        f.in->throwError(pos, QStringLiteral("EScriptError"), QStringLiteral("Too many actual parameters for '%1'").arg(routine.name));
}
}

bool tryGetMember(Frame& f, const Value& object, const QString& name, Value& out, SourcePos pos)
{
    if (object.isNil() || object.isUnassigned())
        nilObject(f, pos, name);
    if (isDeadObject(object))
        f.in->throwError(pos, QStringLiteral("EAccessViolation"), QStringLiteral("Access violation: '%1' of a freed object").arg(name));
    const QString lower = name.toLower();
    if (object.type() == ValueType::Object || object.type() == ValueType::Class) {
        const ClassInfo* cls = object.classInfo();
        if (lower == QLatin1String("classname") && cls) {
            out = Value(cls->name());
            return true;
        }
        if (object.type() == ValueType::Object && !object.toQObject()) {
            if (auto* e = dynamic_cast<const ExceptionData*>(object.objectData())) {
                if (lower == QLatin1String("message")) {
                    out = Value(e->message);
                    return true;
                }
            }
        }
        if (cls) {
            if (const ClassInfo::Property* property = cls->findProperty(lower)) {
                QList<Value> none;
                CallContext ctx{*f.in, object, none};
                try {
                    out = property->getter(ctx);
                } catch (...) {
                    f.in->rethrowAsScriptError(pos);
                }
                return true;
            }
        }
    }
    if (Host* host = f.in->host()) {
        try {
            if (host->getMember(object, name, out))
                return true;
        } catch (...) {
            f.in->rethrowAsScriptError(pos);
        }
    }
    // A method without parentheses.
    ArgList none;
    quint64 byRef = 0;
    return tryCallMember(f, object, name, none, byRef, out, pos);
}

Value getMember(Frame& f, const Value& object, const QString& name, SourcePos pos)
{
    Value out;
    if (tryGetMember(f, object, name, out, pos))
        return out;
    f.in->throwError(pos, QStringLiteral("EScriptError"),
                     QStringLiteral("'%1' has no member '%2'").arg(object.typeName(), name));
}

bool trySetMember(Frame& f, const Value& object, const QString& name, const Value& value, SourcePos pos)
{
    if (object.isNil() || object.isUnassigned())
        nilObject(f, pos, name);
    if (isDeadObject(object))
        f.in->throwError(pos, QStringLiteral("EAccessViolation"), QStringLiteral("Access violation: '%1' of a freed object").arg(name));
    if (auto* e = dynamic_cast<const ExceptionData*>(object.objectData())) {
        if (name.compare(QLatin1String("message"), Qt::CaseInsensitive) == 0) {
            const_cast<ExceptionData*>(e)->message = value.toString();
            return true;
        }
    }
    if (const ClassInfo* cls = object.classInfo()) {
        if (const ClassInfo::Property* property = cls->findProperty(name.toLower())) {
            if (!property->setter)
                f.in->throwError(pos, QStringLiteral("EScriptError"), QStringLiteral("Property '%1' is read-only").arg(name));
            QList<Value> args{value};
            CallContext ctx{*f.in, object, args};
            try {
                property->setter(ctx);
            } catch (...) {
                f.in->rethrowAsScriptError(pos);
            }
            return true;
        }
    }
    if (Host* host = f.in->host()) {
        try {
            return host->setMember(object, name, value);
        } catch (...) {
            f.in->rethrowAsScriptError(pos);
        }
    }
    return false;
}

bool tryCallMember(Frame& f, const Value& object, const QString& name, ArgList& args, quint64& byRef,
                   Value& result, SourcePos pos)
{
    if (object.isNil() || object.isUnassigned())
        nilObject(f, pos, name);
    const QString lower = name.toLower();
    const ClassInfo* cls = object.classInfo();
    if (lower == QLatin1String("classname") && cls && args.isEmpty()) {
        result = Value(cls->name());
        return true;
    }
    if (cls) {
        if (const NativeRoutine* m = cls->findMethod(lower)) {
            if (m->isClassMethod == (object.type() == ValueType::Class) || !m->isClassMethod) {
                checkArgCount(f, *m, int(args.size()), pos);
                result = callNative(f, *m, object, args, pos);
                byRef = m->byRef;
                return true;
            }
        }
        // Exceptions are made by the language itself.
        if (object.type() == ValueType::Class && cls->inheritsFrom(exceptionClass())
            && (lower == QLatin1String("create") || lower == QLatin1String("createfmt"))) {
            QString message = args.isEmpty() ? QString() : args[0].toString();
            if (lower == QLatin1String("createfmt") && args.size() > 1) {
                // The format routine lives in a library; use it when loaded.
                const auto it = f.in->libraryRoutines().constFind(QStringLiteral("format"));
                if (it != f.in->libraryRoutines().constEnd()) {
                    ArgList fmtArgs{args[0], args[1]};
                    message = callNative(f, it.value(), Value(), fmtArgs, pos).toString();
                }
            }
            result = Value::object(std::make_shared<ExceptionData>(cls, message));
            return true;
        }
        if (object.type() == ValueType::Object && !object.toQObject()
            && (lower == QLatin1String("free") || lower == QLatin1String("destroy"))) {
            result = Value();
            return true; // language objects go with their last reference
        }
    }
    if (Host* host = f.in->host()) {
        try {
            if (host->callMethod(object, name, args, byRef, result))
                return true;
        } catch (...) {
            f.in->rethrowAsScriptError(pos);
        }
    }
    return false;
}

void MemberExpr::assign(Frame& f, const Value& v)
{
    const Value target = object->eval(f);
    if (!trySetMember(f, target, name, v, pos))
        f.in->throwError(pos, QStringLiteral("EScriptError"),
                         QStringLiteral("'%1' has no property '%2' that can be assigned").arg(target.typeName(), name));
}

// ---------------------------------------------------------------------------------------------
// Indexing

Value IndexExpr::eval(Frame& f)
{
    ArgList idx;
    for (const ExprPtr& e : index)
        idx.append(e->eval(f));
    // An indexed property of an object: Items[i] is tried before reading Items.
    if (auto* member = dynamic_cast<MemberExpr*>(base.get())) {
        const Value object = member->object->eval(f);
        if (object.isObject() && !object.isNil() && f.in->host()) {
            Value out;
            try {
                if (f.in->host()->getIndexed(object, member->name, idx, out))
                    return out;
            } catch (...) {
                f.in->rethrowAsScriptError(pos);
            }
        }
    }
    const Value b = base->eval(f);
    if (b.isString()) {
        const qint64 i = idx[0].toInteger();
        const QString& s = b.rawString();
        if (i < 1 || i > s.size())
            f.in->throwError(pos, QStringLiteral("ERangeError"), QStringLiteral("String index %1 out of range 1..%2").arg(i).arg(s.size()));
        return Value(QString(s.at(i - 1)));
    }
    if (ArrayData* a = b.arrayData()) {
        Value cur = b;
        for (const Value& iv : idx) {
            ArrayData* arr = cur.arrayData();
            if (!arr)
                f.in->throwError(pos, QStringLiteral("ERangeError"), QStringLiteral("Too many indexes"));
            const qint64 i = iv.toInteger() - arr->low;
            if (i < 0 || i >= arr->items.size())
                f.in->throwError(pos, QStringLiteral("ERangeError"),
                                 QStringLiteral("Array index %1 out of range %2..%3").arg(iv.toInteger()).arg(arr->low).arg(arr->low + arr->items.size() - 1));
            cur = arr->items.at(i);
        }
        (void)a;
        return cur;
    }
    if (b.isObject() && !b.isNil() && f.in->host()) {
        Value out;
        try {
            if (f.in->host()->getIndexed(b, QString(), idx, out))
                return out;
        } catch (...) {
            f.in->rethrowAsScriptError(pos);
        }
    }
    f.in->throwError(pos, QStringLiteral("EScriptError"), QStringLiteral("%1 cannot be indexed").arg(b.typeName()));
}

void IndexExpr::assign(Frame& f, const Value& v)
{
    ArgList idx;
    for (const ExprPtr& e : index)
        idx.append(e->eval(f));
    if (auto* member = dynamic_cast<MemberExpr*>(base.get())) {
        const Value object = member->object->eval(f);
        if (object.isObject() && !object.isNil() && f.in->host()) {
            try {
                if (f.in->host()->setIndexed(object, member->name, idx, v))
                    return;
            } catch (...) {
                f.in->rethrowAsScriptError(pos);
            }
        }
    }
    const Value b = base->eval(f);
    if (b.isString()) {
        const qint64 i = idx[0].toInteger();
        QString s = b.rawString();
        if (i < 1 || i > s.size())
            f.in->throwError(pos, QStringLiteral("ERangeError"), QStringLiteral("String index %1 out of range 1..%2").arg(i).arg(s.size()));
        const QString c = v.toString();
        if (c.size() != 1)
            f.in->throwError(pos, QStringLiteral("EConvertError"), QStringLiteral("A character expected"));
        s[i - 1] = c.at(0);
        if (!base->isLValue())
            f.in->throwError(pos, QStringLiteral("EScriptError"), QStringLiteral("Left side cannot be assigned to"));
        base->assign(f, Value(std::move(s)));
        return;
    }
    if (b.arrayData()) {
        Value cur = b;
        for (qsizetype k = 0; k < idx.size(); ++k) {
            ArrayData* arr = cur.arrayData();
            if (!arr)
                f.in->throwError(pos, QStringLiteral("ERangeError"), QStringLiteral("Too many indexes"));
            const qint64 i = idx[k].toInteger() - arr->low;
            if (i < 0 || i >= arr->items.size())
                f.in->throwError(pos, QStringLiteral("ERangeError"),
                                 QStringLiteral("Array index %1 out of range %2..%3").arg(idx[k].toInteger()).arg(arr->low).arg(arr->low + arr->items.size() - 1));
            if (k + 1 == idx.size())
                arr->items[i] = v;
            else
                cur = arr->items.at(i);
        }
        return;
    }
    if (b.isObject() && !b.isNil() && f.in->host()) {
        try {
            if (f.in->host()->setIndexed(b, QString(), idx, v))
                return;
        } catch (...) {
            f.in->rethrowAsScriptError(pos);
        }
    }
    f.in->throwError(pos, QStringLiteral("EScriptError"), QStringLiteral("%1 cannot be indexed").arg(b.typeName()));
}

// ---------------------------------------------------------------------------------------------
// Calls

void CallArgs::evaluate(Frame& f, ArgList& out) const
{
    out.reserve(qsizetype(exprs.size()));
    for (const ExprPtr& e : exprs)
        out.append(e->eval(f));
}

void CallArgs::writeBack(Frame& f, const ArgList& values, quint64 byRef) const
{
    if (!byRef)
        return;
    for (size_t i = 0; i < exprs.size() && i < size_t(values.size()) && i < 64; ++i) {
        if ((byRef & (quint64(1) << i)) && exprs[i]->isLValue())
            exprs[i]->assign(f, values[qsizetype(i)]);
    }
}

Value callRoutine(Frame& caller, const ScriptRoutine& routine, ArgList& args, SourcePos pos)
{
    Interpreter& in = *caller.in;
    if (in.stopRequested())
        in.throwHalt(pos);
    in.enterCall(&routine, pos);
    struct Leave {
        Interpreter& in;
        ~Leave() { in.leaveCall(); }
    } leave{in};
    QVarLengthArray<Value, 16> slots(qsizetype(routine.slots.size()));
    for (size_t i = 0; i < routine.slots.size(); ++i) {
        const VarInit& init = routine.slots[i];
        if (int(i) < routine.paramCount) {
            if (qsizetype(i) < args.size())
                slots[qsizetype(i)] = init.type == SType::Any ? args[qsizetype(i)] : coerce(args[qsizetype(i)], init.type);
            else if (routine.defaults[i]) {
                Frame df{slots.data(), caller.globals, &in};
                slots[qsizetype(i)] = routine.defaults[i]->eval(df);
            }
        } else if (init.type != SType::Any || init.isArray || init.isDateTime) {
            slots[qsizetype(i)] = initialValue(init);
        }
    }
    Frame frame{slots.data(), caller.globals, &in};
    execStatement(routine.body.get(), frame);
    for (int i = 0; i < routine.paramCount && i < args.size(); ++i) {
        if (routine.byRef[size_t(i)])
            args[i] = slots[i];
    }
    return routine.resultSlot >= 0 ? slots[routine.resultSlot] : Value();
}

Value ScriptCallExpr::eval(Frame& f)
{
    ArgList values;
    args.evaluate(f, values);
    const Value result = callRoutine(f, *routine, values, pos);
    for (size_t i = 0; i < args.exprs.size() && i < routine->byRef.size(); ++i) {
        if (routine->byRef[i])
            args.exprs[i]->assign(f, values[qsizetype(i)]);
    }
    return result;
}

Value NativeCallExpr::eval(Frame& f)
{
    ArgList values;
    args.evaluate(f, values);
    const Value result = callNative(f, *routine, Value(), values, pos);
    args.writeBack(f, values, routine->byRef);
    return result;
}

Value MethodCallExpr::eval(Frame& f)
{
    const Value target = object->eval(f);
    ArgList values;
    args.evaluate(f, values);
    Value result;
    quint64 byRef = 0;
    if (isDeadObject(target))
        f.in->throwError(pos, QStringLiteral("EAccessViolation"), QStringLiteral("Access violation: '%1' of a freed object").arg(name));
    if (!tryCallMember(f, target, name, values, byRef, result, pos)) {
        // A property holding something callable is not a thing here; an indexed property
        // read with parentheses is not either.
        f.in->throwError(pos, QStringLiteral("EScriptError"),
                         QStringLiteral("'%1' has no method '%2'").arg(target.typeName(), name));
    }
    args.writeBack(f, values, byRef);
    return result;
}

Value WithNameExpr::eval(Frame& f)
{
    for (int slot : withSlots) {
        const Value& object = f.locals[slot];
        if (object.isNil() || object.isUnassigned() || isDeadObject(object))
            continue;
        Value out;
        if (isCall) {
            ArgList values;
            args.evaluate(f, values);
            quint64 byRef = 0;
            if (tryCallMember(f, object, name, values, byRef, out, pos)) {
                args.writeBack(f, values, byRef);
                return out;
            }
        } else if (tryGetMember(f, object, name, out, pos)) {
            return out;
        }
    }
    if (outer)
        return outer->eval(f);
    f.in->throwError(pos, QStringLiteral("EScriptError"), QStringLiteral("Unknown identifier '%1'").arg(name));
}

void WithNameExpr::assign(Frame& f, const Value& v)
{
    for (int slot : withSlots) {
        const Value& object = f.locals[slot];
        if (object.isNil() || object.isUnassigned() || isDeadObject(object))
            continue;
        if (trySetMember(f, object, name, v, pos))
            return;
    }
    if (outer && outer->isLValue()) {
        outer->assign(f, v);
        return;
    }
    f.in->throwError(pos, QStringLiteral("EScriptError"), QStringLiteral("Cannot assign to '%1'").arg(name));
}

Value CastExpr::eval(Frame& f)
{
    const Value v = operand->eval(f);
    if (cls) {
        if (v.isNil() || v.isUnassigned())
            return Value::nil();
        const ClassInfo* own = v.classInfo();
        if (!v.isObject() || !own || !own->inheritsFrom(cls))
            f.in->throwError(pos, QStringLiteral("EInvalidCast"),
                             QStringLiteral("Invalid class typecast: %1 is not a %2").arg(v.typeName(), cls->name()));
        return v;
    }
    try {
        return coerce(v, to);
    } catch (const ConversionError& e) {
        f.in->throwError(pos, QStringLiteral("EConvertError"), e.message);
    }
}

// ---------------------------------------------------------------------------------------------
// Statements

Flow BlockStmt::exec(Frame& f)
{
    for (const StmtPtr& s : body) {
        const Flow flow = execStatement(s.get(), f);
        if (flow != Flow::Normal)
            return flow;
    }
    return Flow::Normal;
}

Flow IfStmt::exec(Frame& f)
{
    if (condition->evalBool(f))
        return execStatement(then.get(), f);
    return otherwise ? execStatement(otherwise.get(), f) : Flow::Normal;
}

Flow CaseStmt::exec(Frame& f)
{
    const Value v = selector->eval(f);
    for (const Arm& arm : arms) {
        for (const auto& [low, high] : arm.labels) {
            const bool hit = (&low == &high || valuesEqual(low, high))
                                 ? valuesEqual(v, low)
                                 : (binaryOp(f, pos, Tok::GreaterEqual, v, low).rawBool()
                                    && binaryOp(f, pos, Tok::LessEqual, v, high).rawBool());
            if (hit)
                return execStatement(arm.body.get(), f);
        }
    }
    return otherwise ? execStatement(otherwise.get(), f) : Flow::Normal;
}

Flow ForStmt::exec(Frame& f)
{
    Value* var = &(global ? f.globals : f.locals)[slot];
    const qint64 first = from->evalInt(f);
    const qint64 last = to->evalInt(f);
    if (downto ? first < last : first > last)
        return Flow::Normal;
    Interpreter* in = f.in;
    qint64 i = first;
    for (;;) {
        if (varType == SType::Int)
            var->setRawInt(i);
        else
            *var = Value(i);
        const Flow flow = execStatement(body.get(), f);
        if (flow == Flow::Break)
            break;
        if (flow == Flow::Exit)
            return flow;
        if (in->stopRequested())
            in->throwHalt(pos);
        if (i == last)
            break;
        downto ? --i : ++i;
    }
    return Flow::Normal;
}

Flow WhileStmt::exec(Frame& f)
{
    Interpreter* in = f.in;
    while (condition->evalBool(f)) {
        const Flow flow = execStatement(body.get(), f);
        if (flow == Flow::Break)
            break;
        if (flow == Flow::Exit)
            return flow;
        if (in->stopRequested())
            in->throwHalt(pos);
    }
    return Flow::Normal;
}

Flow RepeatStmt::exec(Frame& f)
{
    Interpreter* in = f.in;
    for (;;) {
        const Flow flow = execStatement(body.get(), f);
        if (flow == Flow::Break)
            break;
        if (flow == Flow::Exit)
            return flow;
        if (condition->evalBool(f))
            break;
        if (in->stopRequested())
            in->throwHalt(pos);
    }
    return Flow::Normal;
}

Flow TryExceptStmt::exec(Frame& f)
{
    ScriptError caught;
    try {
        return execStatement(body.get(), f);
    } catch (const ScriptError& e) {
        caught = e;
    } catch (const ScriptHalt&) {
        throw;
    } catch (...) {
        try {
            f.in->rethrowAsScriptError(pos);
        } catch (const ScriptError& e) {
            caught = e;
        }
    }
    const ClassInfo* cls = exceptionClassNamed(caught.className);
    if (caught.object.isUnassigned())
        caught.object = Value::object(std::make_shared<ExceptionData>(cls, caught.message));
    struct Handling {
        Interpreter& in;
        Handling(Interpreter& i, const ScriptError& e) : in(i) { in.handledErrors().push_back(e); }
        ~Handling() { in.handledErrors().pop_back(); }
    } handling(*f.in, caught);
    for (const Handler& h : handlers) {
        if (cls->inheritsFrom(h.cls)) {
            if (h.slot >= 0)
                f.locals[h.slot] = caught.object;
            return execStatement(h.body.get(), f);
        }
    }
    if (hasOtherwise)
        return otherwise ? execStatement(otherwise.get(), f) : Flow::Normal;
    throw caught;
}

Flow TryFinallyStmt::exec(Frame& f)
{
    Flow flow;
    try {
        flow = execStatement(body.get(), f);
    } catch (...) {
        execStatement(finally.get(), f);
        throw;
    }
    const Flow after = execStatement(finally.get(), f);
    return after != Flow::Normal ? after : flow;
}

Flow RaiseStmt::exec(Frame& f)
{
    if (!exception) {
        if (f.in->handledErrors().empty())
            f.in->throwError(pos, QStringLiteral("EScriptError"), QStringLiteral("'raise' without an exception outside an exception handler"));
        throw ScriptError(f.in->handledErrors().back());
    }
    const Value v = exception->eval(f);
    ScriptError e;
    if (auto* data = dynamic_cast<const ExceptionData*>(v.objectData())) {
        e.className = data->cls->name();
        e.message = data->message;
        e.object = v;
    } else if (v.type() == ValueType::Class && v.classInfo()->inheritsFrom(exceptionClass())) {
        e.className = v.classInfo()->name();
    } else {
        e.message = v.toString(); // raise 'text' raises an Exception with that message
    }
    e.pos = pos;
    e.callStack = f.in->callStack();
    throw e;
}

Flow WithStmt::exec(Frame& f)
{
    for (auto& [slot, expr] : objects) {
        Value v = expr->eval(f);
        if (!(v.isObject() || v.type() == ValueType::Class) || v.isNil())
            f.in->throwError(expr->pos, QStringLiteral("EScriptError"), QStringLiteral("'with' needs an object, not %1").arg(v.typeName()));
        f.locals[slot] = std::move(v);
    }
    return execStatement(body.get(), f);
}

Flow ExitStmt::exec(Frame& f)
{
    if (result)
        f.locals[resultSlot] = result->eval(f);
    return Flow::Exit;
}

} // namespace Script
