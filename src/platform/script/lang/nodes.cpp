/*
 * Gives variables their starting values, converts stored values to a declared type, and runs the
 * control statements of the evaluator tree. Each exec returns a Flow: a block stops at anything
 * but Normal and hands it up, loops consume Break and Continue, and Exit passes on to the caller.
 * Child statements run through execStatement, so a ConversionError becomes an EConvertError at
 * that statement. Loops call the runtime's checkpoint after each turn, and try/except keeps the
 * caught error on the runtime's handled-error stack while a handler runs, which is what a bare
 * raise throws again.
 */
#include "platform/script/lang/nodes.h"

#include <cmath>

namespace Script {

Value initialValue(const VarInit& init)
{
    // A static array[1..3] gets three elements and keeps low 1; a dynamic array, or a static one
    // with high below low, starts empty with low 0.
    if (init.isArray) {
        auto data = std::make_shared<ArrayData>();
        if (init.isStatic && init.high >= init.low) {
            // Each element gets its own value: the rows of a two-dimensional array are
            // separate arrays, not one shared row.
            data->items.reserve(init.high - init.low + 1);
            // A default VarInit is a variant that is not an array, so elements of an array with no
            // element description start unassigned.
            static const VarInit variant;
            const VarInit& element = init.element ? *init.element : variant;
            for (qint64 i = init.low; i <= init.high; ++i)
                data->items.append(initialValue(element));
        }
        data->low = init.isStatic ? init.low : 0;
        data->charIndex = init.charIndex;
        return Value::array(std::move(data));
    }
    switch (init.type) {
    case SType::Int:
        return Value(qint64(0));
    case SType::Float:
        return Value(0.0);
    case SType::Str:
        return Value(QString());
    case SType::Bool:
        return Value(false);
    case SType::Char:
        return Value(QString(QChar(u'\0')));
    case SType::Date:
        return Value::dateTime(0);
    case SType::Set:
        return Value::set({});
    case SType::Any:
        break;
    }
    return Value();
}

// Returns the value itself when it already has the target form; otherwise it converts through the
// value's own conversion.
Value coerce(const Value& value, SType type)
{
    switch (type) {
    case SType::Int:
        return value.isInteger() ? value : Value(value.toInteger());
    case SType::Float:
        return value.type() == ValueType::Float ? value : Value(value.toFloat());
    case SType::Str:
        return value.isString() ? value : Value(value.toString());
    case SType::Bool:
        return value.type() == ValueType::Boolean ? value : Value(value.toBoolean());
    case SType::Char:
        // A Char target takes any text as it is; only a value that is not a text is converted.
        return value.isString() ? value : Value(value.toString());
    case SType::Date:
        return value.type() == ValueType::DateTime ? value : Value::dateTime(value.toFloat());
    case SType::Set:
        if (value.type() == ValueType::Set)
            return value;
        // An array becomes a set by its elements' ordinals; [3, 300] throws "Set element 300 out
        // of range 0..255", which execStatement turns into an EConvertError.
        if (const ArrayData* a = value.arrayData()) {
            std::bitset<256> bits;
            for (const Value& item : a->items) {
                const qint64 n = item.toOrdinal();
                if (n < 0 || n > 255)
                    throw ConversionError{QStringLiteral("Set element %1 out of range 0..255").arg(n)};
                bits.set(size_t(n));
            }
            return Value::set(bits);
        }
        // Any other value reaches a Set variable unchanged.
        return value;
    case SType::Any:
        break;
    }
    return value;
}

void conversionFailed(const Stmt* s, Frame& f, const ConversionError& e)
{
    f.rt->throwError(s->pos, QStringLiteral("EConvertError"), e.message);
}

// Integer, Float, String and Boolean constants get a static type, so evalInt can read an integer
// constant in place; every other kind stays Any.
ConstExpr::ConstExpr(Value v) : value(std::move(v))
{
    switch (value.type()) {
    case ValueType::Integer:
        type = SType::Int;
        break;
    case ValueType::Float:
        type = SType::Float;
        break;
    case ValueType::String:
        type = SType::Str;
        break;
    case ValueType::Boolean:
        type = SType::Bool;
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Statements

Flow BlockStmt::exec(Frame& f)
{
    // Continue also stops the block here, so the rest of the loop body is skipped and the
    // enclosing loop decides what follows.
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
    // The selector is evaluated once; arms are tried in order and the first label that matches
    // wins.
    const Value v = selector->eval(f);
    for (const Arm& arm : arms) {
        for (const auto& [low, high] : arm.labels) {
            // A label whose bounds are equal is matched by equality; a range is matched by >= low
            // and <= high through the variant operators, so texts and characters compare as well
            // as numbers.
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

namespace {
// Nested arrays are copied at every level, so changing a row of the copy never reaches the stored
// value.
Value freshCopy(const Value& v)
{
    const ArrayData* a = v.arrayData();
    if (!a)
        return v;
    auto copy = std::make_shared<ArrayData>(*a);
    for (Value& item : copy->items)
        item = freshCopy(item);
    return Value::array(std::move(copy));
}
}

Value ArrayStartExpr::eval(Frame&)
{
    // Each evaluation hands out a new copy, so a routine that changes its local array leaves the
    // declared start value intact for the next call.
    return freshCopy(value);
}

Flow ForInStmt::exec(Frame& f)
{
    // The collection is evaluated once, before the first turn.
    const Value all = collection->eval(f);
    QList<Value> items;
    const ArrayData* a = all.arrayData();
    // An array that is not a set literal yields its elements in order, duplicates included; a set
    // literal or a set yields its members in ascending order, once each, so [3, 1, 3] runs 1 then
    // 3; anything else runs over the characters of its text.
    if (a && !setLiteral) {
        items = a->items; // shared, not copied: the loop sees the elements as they were
    } else if (a || all.setData()) {
        std::bitset<256> bits;
        bool chars = variable->type == SType::Char;
        if (a) {
            for (const Value& item : a->items) {
                const qint64 n = item.toOrdinal();
                // Ordinals outside 0..255 are left out of the set; a text element, or a Char loop
                // variable, makes the members come out as characters.
                if (n >= 0 && n < 256)
                    bits.set(size_t(n));
                chars = chars || item.isString();
            }
        } else {
            bits = all.setData()->bits;
        }
        for (size_t bit = 0; bit < bits.size(); ++bit) {
            if (bits.test(bit))
                items.append(chars ? Value(QString(QChar(char16_t(bit)))) : Value(qint64(bit)));
        }
    } else {
        const QString text = all.toString();
        items.reserve(text.size());
        for (QChar c : text)
            items.append(Value(QString(c)));
    }
    // Break ends the loop, Exit leaves the statement, and Normal or Continue moves on to the next
    // item.
    for (const Value& item : std::as_const(items)) {
        variable->assign(f, item);
        const Flow flow = execStatement(body.get(), f);
        if (flow == Flow::Break)
            break;
        if (flow == Flow::Exit)
            return flow;
        f.rt->checkpoint(pos);
    }
    return Flow::Normal;
}

Flow ForStmt::exec(Frame& f)
{
    // The loop writes its counter straight into the slot, bypassing assign and its conversion.
    Value* var = &(global ? f.globals : f.locals)[slot];
    // A variant variable may run over characters ('a' to 'z') as well as integers.
    bool chars = varType == SType::Char;
    const bool bools = varType == SType::Bool;
    qint64 first, last;
    // An Integer variable reads its bounds through evalInt; characters and Booleans use ordinals,
    // so 'a' to 'c' counts 97..99 and each value is stored back as a character.
    if (varType == SType::Int) {
        first = from->evalInt(f);
        last = to->evalInt(f);
    } else {
        const Value a = from->eval(f), b = to->eval(f);
        chars = chars || (varType == SType::Any && a.isString());
        const bool ordinals = chars || bools || a.type() == ValueType::Boolean;
        first = ordinals ? a.toOrdinal() : a.toInteger();
        last = ordinals ? b.toOrdinal() : b.toInteger();
    }
    // An empty range runs no turn and leaves the variable as it was: for i := 5 to 3 does nothing.
    if (downto ? first < last : first > last)
        return Flow::Normal;
    Runtime* rt = f.rt;
    qint64 i = first;
    if (varType == SType::Int) {
        // The common loop, on its own: an Integer variable holds an integer throughout.
        const qint64 step = downto ? -1 : 1;
        Stmt* const s = body.get();
        // The counter is compared with last before it steps, so it never moves past last; a loop
        // up to the largest qint64 ends without overflowing.
        for (;;) {
            var->setRawInt(i);
            const Flow flow = execStatement(s, f);
            // Continue is treated like Normal: the next turn follows.
            if (flow != Flow::Normal && flow != Flow::Continue) [[unlikely]] {
                if (flow == Flow::Break)
                    break;
                return flow;
            }
            rt->checkpoint(pos);
            if (i == last)
                break;
            i += step;
        }
        return Flow::Normal;
    }
    // For variables that are not Integers the counter is stored in the variable's form: a
    // one-character text for chars, i != 0 for Booleans, an integer otherwise.
    for (;;) {
        if (varType == SType::Int)
            var->setRawInt(i);
        else if (chars)
            *var = Value(QString(QChar(char16_t(i))));
        else if (bools)
            *var = Value(i != 0);
        else
            *var = Value(i);
        const Flow flow = execStatement(body.get(), f);
        if (flow == Flow::Break)
            break;
        if (flow == Flow::Exit)
            return flow;
        rt->checkpoint(pos);
        if (i == last)
            break;
        downto ? --i : ++i;
    }
    return Flow::Normal;
}

Flow WhileStmt::exec(Frame& f)
{
    Runtime* rt = f.rt;
    // The condition is tested before each turn, so the body may never run.
    while (condition->evalBool(f)) {
        const Flow flow = execStatement(body.get(), f);
        if (flow == Flow::Break)
            break;
        if (flow == Flow::Exit)
            return flow;
        rt->checkpoint(pos);
    }
    return Flow::Normal;
}

Flow RepeatStmt::exec(Frame& f)
{
    Runtime* rt = f.rt;
    for (;;) {
        const Flow flow = execStatement(body.get(), f);
        if (flow == Flow::Break)
            break;
        if (flow == Flow::Exit)
            return flow;
        // The condition is tested after the body, so the body runs at least once; a Break skips
        // the test.
        if (condition->evalBool(f))
            break;
        rt->checkpoint(pos);
    }
    return Flow::Normal;
}

Flow TryExceptStmt::exec(Frame& f)
{
    // A ScriptError is kept and a ScriptHalt passes through untouched; any other exception is
    // rethrown by the runtime as a ScriptError and caught here, so every error reaches the
    // handlers in one form.
    ScriptError caught;
    try {
        return execStatement(body.get(), f);
    } catch (const ScriptError& e) {
        caught = e;
    } catch (const ScriptHalt&) {
        throw;
    } catch (...) {
        try {
            f.rt->rethrowAsScriptError(pos);
        } catch (const ScriptError& e) {
            caught = e;
        }
    }
    // An error raised without an object gets a new exception object of its class, so a handler
    // variable always holds an object.
    const ClassInfo* cls = exceptionClassNamed(caught.className);
    if (caught.object.isUnassigned())
        caught.object = Value::object(std::make_shared<ExceptionData>(cls, caught.message));
    // The caught error stays on the runtime's stack for as long as this function runs, and its
    // destructor pops it even when a handler throws, so a bare raise inside a handler finds it.
    struct Handling {
        Runtime& rt;
        Handling(Runtime& r, const ScriptError& e) : rt(r) { rt.handledErrors().push_back(e); }
        ~Handling() { rt.handledErrors().pop_back(); }
    } handling(*f.rt, caught);
    // Handlers are tried in declared order and the first whose class is an ancestor of the error's
    // class wins: on Exception placed before on EConvertError catches both.
    for (const Handler& h : handlers) {
        if (cls->inheritsFrom(h.cls)) {
            if (h.slot >= 0)
                f.locals[h.slot] = caught.object;
            return execStatement(h.body.get(), f);
        }
    }
    // A bare except or else part takes every remaining error; with neither, the error propagates
    // as caught, object included.
    if (hasOtherwise)
        return otherwise ? execStatement(otherwise.get(), f) : Flow::Normal;
    throw caught;
}

Flow TryFinallyStmt::exec(Frame& f)
{
    // The finally part runs after normal completion and after any error, then the error is thrown
    // again.
    Flow flow;
    try {
        flow = execStatement(body.get(), f);
    } catch (const ScriptHalt& h) {
        // Halt ends the program where it stands; a stop by the user still cleans up.
        if (h.exitCode < 0)
            execStatement(finally.get(), f);
        throw;
    } catch (...) {
        execStatement(finally.get(), f);
        throw;
    }
    const Flow after = execStatement(finally.get(), f);
    // A flow out of the finally part replaces the body's: Exit in the body with a finally that
    // ends normally still returns Exit.
    return after != Flow::Normal ? after : flow;
}

Flow RaiseStmt::exec(Frame& f)
{
    // A bare raise throws the innermost error being handled again; outside any handler it raises
    // EScriptError instead.
    if (!exception) {
        if (f.rt->handledErrors().empty())
            f.rt->throwError(pos, QStringLiteral("EScriptError"),
                             QStringLiteral("'raise' without an exception outside an exception handler"));
        throw ScriptError(f.rt->handledErrors().back());
    }
    const Value v = exception->eval(f);
    ScriptError e;
    // An exception object keeps its class, message and object; a class value raises that class
    // with no message; any other value becomes the message.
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
    // The call stack is captured where the raise runs.
    e.callStack = f.rt->callStack();
    throw e;
}

Flow WithStmt::exec(Frame& f)
{
    // Each with-object is evaluated once, in order, and checked before the body runs; nil or a
    // value that is neither object nor class raises EScriptError.
    for (auto& [slot, expr] : objects) {
        Value v = expr->eval(f);
        if (!(v.isObject() || v.type() == ValueType::Class) || v.isNil())
            f.rt->throwError(expr->pos, QStringLiteral("EScriptError"),
                             QStringLiteral("'with' needs an object, not %1").arg(v.typeName()));
        f.locals[slot] = std::move(v);
    }
    return execStatement(body.get(), f);
}

Flow ExitStmt::exec(Frame& f)
{
    // exit(value) stores the function's result before leaving, so the caller reads it from the
    // result slot.
    if (result)
        f.locals[resultSlot] = result->eval(f);
    return Flow::Exit;
}

} // namespace Script
