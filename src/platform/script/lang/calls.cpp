// Names the host knows, members of objects, indexing and calls.

#include "platform/script/lang/nodes.h"

#include <cmath>

namespace Script {

// Resolves a name the compiler could not bind, by asking the host on every evaluation; the
// `constant` answer is not used here. Without a host, or when the host does not know the name, the
// script gets an EScriptError at the name's position.
Value DynamicGlobalExpr::eval(Frame& f)
{
    Value out;
    bool constant = false;
    if (f.rt->host() && f.rt->host()->resolveGlobal(name, out, constant))
        return out;
    f.rt->throwError(pos, QStringLiteral("EScriptError"), QStringLiteral("Undeclared identifier: '%1'").arg(name));
}

// ---------------------------------------------------------------------------------------------
// Members

namespace {
// Raises EAccessViolation naming the member, for member access through nil or an unassigned
// variable. It never returns, so callers go on as if the object were usable.
[[noreturn]] void nilObject(Frame& f, SourcePos pos, const QString& name)
{
    f.rt->throwError(pos, QStringLiteral("EAccessViolation"),
                     QStringLiteral("Access violation: '%1' of a nil object").arg(name));
}

bool isDeadObject(const Value& v)
{
    // An object value whose QObject has been freed.
    const ObjectData* data = v.objectData();
    // A value with no object data at all is never reported as dead.
    return data && !data->classInfo();
}

// Copies the arguments into the list the native function sees, and turns any C++ exception into a
// script error at `pos`. Afterwards only the positions whose bit is set in `routine.byRef` are
// copied back. For example, byRef 0b101 copies back arguments 0 and 2.
Value callNative(Frame& f, const NativeRoutine& routine, const Value& self, ArgList& args, SourcePos pos)
{
    QList<Value> list(args.begin(), args.end());
    CallContext ctx{*f.rt, self, list};
    Value result;
    try {
        result = routine.function(ctx);
    } catch (...) {
        f.rt->rethrowAsScriptError(pos);
    }
    for (qsizetype i = 0; i < args.size() && i < list.size(); ++i) {
        if (routine.byRef & (quint64(1) << i))
            args[i] = list[i];
    }
    return result;
}

// A negative maxArgs means no upper limit. With minArgs 1 and maxArgs 2, zero arguments and three
// arguments both raise an error, so a wrong count never falls through to the host.
void checkArgCount(Frame& f, const NativeRoutine& routine, int count, SourcePos pos)
{
    if (count < routine.minArgs)
        f.rt->throwError(pos, QStringLiteral("EScriptError"),
                         QStringLiteral("Not enough actual parameters for '%1'").arg(routine.name));
    if (routine.maxArgs >= 0 && count > routine.maxArgs)
        f.rt->throwError(pos, QStringLiteral("EScriptError"),
                         QStringLiteral("Too many actual parameters for '%1'").arg(routine.name));
}
}

// Tries each source of a member in a fixed order: nil and freed checks, ClassName, the Message of
// a language exception, a class-info property, the host, and finally a parameterless method. It
// returns false only when every source declines, which leaves the error to the caller.
bool tryGetMember(Frame& f, const Value& object, const QString& name, Value& out, SourcePos pos)
{
    if (object.isNil() || object.isUnassigned())
        nilObject(f, pos, name);
    if (isDeadObject(object))
        f.rt->throwError(pos, QStringLiteral("EAccessViolation"),
                         QStringLiteral("Access violation: '%1' of a freed object").arg(name));
    // Class-info lookups use lowercase keys, so member names match in any case. The host gets the
    // name as written.
    const QString lower = name.toLower();
    if (object.type() == ValueType::Object || object.type() == ValueType::Class) {
        const ClassInfo* cls = object.classInfo();
        if (lower == QLatin1String("classname") && cls) {
            out = Value(cls->name());
            return true;
        }
        // A language exception is an object with no QObject behind it; its message is answered
        // here before any property lookup.
        if (object.type() == ValueType::Object && !object.toQObject()) {
            if (auto* e = dynamic_cast<const ExceptionData*>(object.objectData())) {
                if (lower == QLatin1String("message")) {
                    out = Value(e->message);
                    return true;
                }
            }
        }
        if (cls) {
            // The getter runs with no arguments. An exception it throws becomes a script error at
            // the member's position.
            if (const ClassInfo::Property* property = cls->findProperty(lower)) {
                QList<Value> none;
                CallContext ctx{*f.rt, object, none};
                try {
                    out = property->getter(ctx);
                } catch (...) {
                    f.rt->rethrowAsScriptError(pos);
                }
                return true;
            }
        }
    }
    // The host is asked only after ClassName, Message and the class info have found nothing.
    if (Host* host = f.rt->host()) {
        try {
            if (host->getMember(object, name, out))
                return true;
        } catch (...) {
            f.rt->rethrowAsScriptError(pos);
        }
    }
    // A method without parentheses.
    ArgList none;
    quint64 byRef = 0;
    // With no arguments there is nothing to write back, so the by-reference mask is dropped. False
    // here means the name is neither a property nor a method.
    return tryCallMember(f, object, name, none, byRef, out, pos);
}

// The throwing form of tryGetMember. Its error names the value's type and the member.
Value getMember(Frame& f, const Value& object, const QString& name, SourcePos pos)
{
    Value out;
    if (tryGetMember(f, object, name, out, pos))
        return out;
    f.rt->throwError(pos, QStringLiteral("EScriptError"),
                     QStringLiteral("'%1' has no member '%2'").arg(object.typeName(), name));
}

// Same order as tryGetMember: nil and freed checks, the Message of an exception, a class-info
// property setter, then the host. False means no source took the name.
bool trySetMember(Frame& f, const Value& object, const QString& name, const Value& value, SourcePos pos)
{
    if (object.isNil() || object.isUnassigned())
        nilObject(f, pos, name);
    if (isDeadObject(object))
        f.rt->throwError(pos, QStringLiteral("EAccessViolation"),
                         QStringLiteral("Access violation: '%1' of a freed object").arg(name));
    // The dynamic_cast yields null for values without exception data, so only exception objects
    // reach the Message branch.
    if (auto* e = dynamic_cast<const ExceptionData*>(object.objectData())) {
        if (name.compare(QLatin1String("message"), Qt::CaseInsensitive) == 0) {
            // The exception data is reached through a const pointer, so the const is cast away to
            // change the message in place.
            const_cast<ExceptionData*>(e)->message = value.toString();
            return true;
        }
    }
    if (const ClassInfo* cls = object.classInfo()) {
        if (const ClassInfo::Property* property = cls->findProperty(name.toLower())) {
            // A property found without a setter raises an error instead of returning false, so the
            // host is never asked for it.
            if (!property->setter)
                f.rt->throwError(pos, QStringLiteral("EScriptError"),
                                 QStringLiteral("Property '%1' is read-only").arg(name));
            QList<Value> args{value};
            CallContext ctx{*f.rt, object, args};
            try {
                property->setter(ctx);
            } catch (...) {
                f.rt->rethrowAsScriptError(pos);
            }
            return true;
        }
    }
    if (Host* host = f.rt->host()) {
        try {
            // The host's answer is final; its false makes the caller report the member as
            // unassignable.
            return host->setMember(object, name, value);
        } catch (...) {
            f.rt->rethrowAsScriptError(pos);
        }
    }
    return false;
}

// Tries ClassName, then a native method from the class info, the exception constructors, Free and
// Destroy on language objects, and finally the host. No freed-object check is made here;
// MethodCallExpr::eval and WithNameExpr make that check themselves.
bool tryCallMember(Frame& f, const Value& object, const QString& name, ArgList& args, quint64& byRef, Value& result,
                   SourcePos pos)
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
            // A class method matches only when called on a class value; an instance method matches
            // on both objects and classes. A class method called on an instance falls through to
            // the later cases.
            if (m->isClassMethod == (object.type() == ValueType::Class) || !m->isClassMethod) {
                checkArgCount(f, *m, int(args.size()), pos);
                result = callNative(f, *m, object, args, pos);
                // Tells the caller which arguments to assign back to their expressions.
                byRef = m->byRef;
                return true;
            }
        }
        // Exceptions are made by the language itself.
        if (object.type() == ValueType::Class && cls->inheritsFrom(exceptionClass())
            && (lower == QLatin1String("create") || lower == QLatin1String("createfmt"))) {
            // Create takes its first argument as the message; with no arguments the message is
            // empty.
            QString message = args.isEmpty() ? QString() : args[0].toString();
            // CreateFmt('%d items', [3]) formats its first two arguments through the library's
            // Format. When that routine is not loaded, the message is the pattern unchanged.
            // Arguments after the second are ignored.
            if (lower == QLatin1String("createfmt") && args.size() > 1) {
                // The format routine lives in a library; use it when loaded.
                const auto it = f.rt->libraryRoutines().constFind(QStringLiteral("format"));
                if (it != f.rt->libraryRoutines().constEnd()) {
                    ArgList fmtArgs{args[0], args[1]};
                    message = callNative(f, it.value(), Value(), fmtArgs, pos).toString();
                }
            }
            result = Value::object(std::make_shared<ExceptionData>(cls, message));
            return true;
        }
        // An object with no QObject is a language object. Free and Destroy on it do nothing and
        // give an empty value.
        if (object.type() == ValueType::Object && !object.toQObject()
            && (lower == QLatin1String("free") || lower == QLatin1String("destroy"))) {
            result = Value();
            return true; // language objects go with their last reference
        }
    }
    if (Host* host = f.rt->host()) {
        try {
            if (host->callMethod(object, name, args, byRef, result))
                return true;
        } catch (...) {
            f.rt->rethrowAsScriptError(pos);
        }
    }
    return false;
}

// The object expression is evaluated on each assignment. A false from trySetMember becomes an
// error naming the type and the property.
void MemberExpr::assign(Frame& f, const Value& v)
{
    const Value target = object->eval(f);
    if (!trySetMember(f, target, name, v, pos))
        f.rt->throwError(pos, QStringLiteral("EScriptError"),
                         QStringLiteral("'%1' has no property '%2' that can be assigned").arg(target.typeName(), name));
}

// ---------------------------------------------------------------------------------------------
// Indexing

namespace {
// The host's indexed property of an object (Items[i]; an empty name is the default one), read
// into `out` or, with `value`, written; false when the object has no such property.
bool hostIndexed(Frame& f, SourcePos pos, const Value& object, const QString& name, const ArgList& idx, Value& out,
                 const Value* value)
{
    // Only non-nil object values go to the host, and only when a host is set. Strings, arrays and
    // numbers return false here.
    if (!object.isObject() || object.isNil() || !f.rt->host())
        return false;
    try {
        return value ? f.rt->host()->setIndexed(object, name, idx, *value)
                     : f.rt->host()->getIndexed(object, name, idx, out);
    } catch (...) {
        f.rt->rethrowAsScriptError(pos);
    }
}

// The 0-based place of a 1-based string index.
qsizetype stringIndex(Frame& f, SourcePos pos, const ArgList& idx, const QString& s)
{
    // Only the first index counts. For 'abc', indexes 1..3 map to 0..2, while 0 or 4 raise
    // ERangeError.
    const qint64 i = idx[0].toInteger();
    if (i < 1 || i > s.size())
        f.rt->throwError(pos, QStringLiteral("ERangeError"),
                         QStringLiteral("String index %1 out of range 1..%2").arg(i).arg(s.size()));
    return qsizetype(i - 1);
}

// The element an index list names in an array (of arrays).
Value& arrayElement(Frame& f, SourcePos pos, const Value& array, const ArgList& idx)
{
    // Walks one nesting level per index, subtracting each level's low bound. For array[5..7],
    // index 6 picks items[1]. An index past the last nested level raises "Too many indexes". The
    // result is a reference into the array's items, so the caller can write through it.
    Value* cur = nullptr;
    ArrayData* arr = array.arrayData();
    for (const Value& iv : idx) {
        if (cur)
            arr = cur->arrayData();
        if (!arr)
            f.rt->throwError(pos, QStringLiteral("ERangeError"), QStringLiteral("Too many indexes"));
        // Characters index an array[Char]; False and True are 0 and 1 as indexes.
        const qint64 n =
            iv.type() == ValueType::Boolean || (arr->charIndex && iv.isString()) ? iv.toOrdinal() : iv.toInteger();
        const qint64 i = n - arr->low;
        if (i < 0 || i >= arr->items.size())
            f.rt->throwError(pos, QStringLiteral("ERangeError"),
                             QStringLiteral("Array index %1 out of range %2..%3")
                                 .arg(n)
                                 .arg(arr->low)
                                 .arg(arr->low + arr->items.size() - 1));
        cur = &arr->items[i];
    }
    return *cur;
}
}

// The indexes are evaluated once, first. A Member base is then tried as a host indexed property,
// which evaluates its object. When that fails, the whole base is evaluated, and the result is
// tried as a string, an array, and the host's default indexed property, in that order.
Value IndexExpr::eval(Frame& f)
{
    ArgList idx;
    for (const ExprPtr& e : index)
        idx.append(e->eval(f));
    Value out;
    // An indexed property of an object: Items[i] is tried before reading Items.
    if (auto* member = dynamic_cast<MemberExpr*>(base.get());
        member && hostIndexed(f, pos, member->object->eval(f), member->name, idx, out, nullptr))
        return out;
    const Value b = base->eval(f);
    // Indexing a string gives a one-character string.
    if (b.isString())
        return Value(QString(b.rawString().at(stringIndex(f, pos, idx, b.rawString()))));
    if (b.arrayData())
        return arrayElement(f, pos, b, idx);
    if (hostIndexed(f, pos, b, QString(), idx, out, nullptr))
        return out;
    f.rt->throwError(pos, QStringLiteral("EScriptError"), QStringLiteral("%1 cannot be indexed").arg(b.typeName()));
}

// Resolves the target in the same order as eval, but writes `v` instead of reading.
void IndexExpr::assign(Frame& f, const Value& v)
{
    ArgList idx;
    for (const ExprPtr& e : index)
        idx.append(e->eval(f));
    Value none;
    if (auto* member = dynamic_cast<MemberExpr*>(base.get());
        member && hostIndexed(f, pos, member->object->eval(f), member->name, idx, none, &v))
        return;
    const Value b = base->eval(f);
    // The value must convert to exactly one character, and that check comes before the lvalue
    // check. The whole string is then assigned back through the base expression.
    if (b.isString()) {
        // Strings are values: the changed text is stored back where it came from.
        QString s = b.rawString();
        const qsizetype at = stringIndex(f, pos, idx, s);
        const QString c = v.toString();
        if (c.size() != 1)
            f.rt->throwError(pos, QStringLiteral("EConvertError"), QStringLiteral("A character expected"));
        if (!base->isLValue())
            f.rt->throwError(pos, QStringLiteral("EScriptError"), QStringLiteral("Left side cannot be assigned to"));
        s[at] = c.at(0);
        base->assign(f, Value(std::move(s)));
        return;
    }
    if (b.arrayData()) {
        // The element is written in place in the array data `b` refers to, so the base is not
        // assigned back.
        arrayElement(f, pos, b, idx) = v;
        return;
    }
    if (hostIndexed(f, pos, b, QString(), idx, none, &v))
        return;
    f.rt->throwError(pos, QStringLiteral("EScriptError"), QStringLiteral("%1 cannot be indexed").arg(b.typeName()));
}

// ---------------------------------------------------------------------------------------------
// Calls

void CallArgs::evaluate(Frame& f, ArgList& out) const
{
    // Every argument is evaluated left to right before the call is made.
    out.reserve(qsizetype(exprs.size()));
    for (const ExprPtr& e : exprs)
        out.append(e->eval(f));
}

// Only the first 64 arguments can be written back. A by-reference bit on an argument that is not
// an lvalue is passed over silently. For example, byRef 0b10 assigns only the second argument.
void CallArgs::writeBack(Frame& f, const ArgList& values, quint64 byRef) const
{
    if (!byRef)
        return;
    for (size_t i = 0; i < exprs.size() && i < size_t(values.size()) && i < 64; ++i) {
        if ((byRef & (quint64(1) << i)) && exprs[i]->isLValue())
            exprs[i]->assign(f, values[qsizetype(i)]);
    }
}

namespace {
// A call of a script routine, recorded for as long as it runs.
class CallScope
{
public:
    // Enters the call record on construction and leaves it in the destructor, so the record is
    // popped even when an exception unwinds the call. The record points at the routine's name, so
    // the routine must outlive the scope.
    CallScope(Runtime& rt, const ScriptRoutine* routine, SourcePos callSite)
        : m_rt(rt), m_record{&routine->name, callSite}
    {
        rt.enterCall(m_record);
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;
    ~CallScope() { m_rt.leaveCall(m_record); }

private:
    Runtime& m_rt;
    Runtime::CallRecord m_record;
};
}

// The general path for calling a script routine. Slots hold the parameters first, then the locals.
// A missing argument takes its default, evaluated in a frame over the slots filled so far, and is
// coerced to the parameter's type. A missing argument with no default leaves its slot as an empty
// value.
Value callRoutine(Frame& caller, const ScriptRoutine& routine, ArgList& args, SourcePos pos, Frame* outer)
{
    Runtime& rt = *caller.rt;
    rt.checkpoint(pos);
    CallScope scope(rt, &routine, pos);
    const qsizetype slotCount = qsizetype(routine.slots.size());
    QVarLengthArray<Value, 16> slots(slotCount);
    // Arrays the caller indexes from other than 0, seen from 0 by an open-array parameter.
    std::vector<std::shared_ptr<ArrayData>> rebased;
    if (routine.hasOpenArray)
        rebased.resize(size_t(routine.paramCount));
    for (int i = 0; i < routine.paramCount; ++i) {
        const VarInit& init = routine.slots[size_t(i)];
        if (i < args.size()) {
            // The arguments are the call's own (by-reference ones are set again afterwards):
            // they move into the frame.
            Value& arg = args[i];
            // An open-array parameter sees the caller's array[1..3] as a copy indexed 0..2;
            // char-indexed arrays are rebased the same way.
            ArrayData* arr = routine.hasOpenArray && routine.openArray[size_t(i)] ? arg.arrayData() : nullptr;
            if (arr && (arr->low != 0 || arr->charIndex)) {
                rebased[size_t(i)] = std::make_shared<ArrayData>(*arr);
                rebased[size_t(i)]->low = 0;
                rebased[size_t(i)]->charIndex = false;
                slots[i] = Value::array(rebased[size_t(i)]);
            } else if (init.type == SType::Any || (init.type == SType::Int && arg.isInteger())) {
                // The argument is copied rather than moved when the routine has by-reference
                // parameters.
                slots[i] = routine.hasByRef ? arg : std::move(arg);
            } else {
                slots[i] = coerce(arg, init.type);
            }
        } else if (routine.defaults[size_t(i)]) {
            Frame df{slots.data(), caller.globals, &rt, outer};
            slots[i] = coerce(routine.defaults[size_t(i)]->eval(df), init.type);
        }
    }
    // Array locals are built fresh on each call. Other locals copy their start value unless it is
    // unassigned.
    for (qsizetype i = routine.paramCount; i < slotCount; ++i) {
        const size_t k = size_t(i - routine.paramCount);
        if (routine.startsAsArray[k])
            slots[i] = initialValue(routine.slots[size_t(i)]);
        else if (!routine.startValues[k].isUnassigned())
            slots[i] = routine.startValues[k];
    }
    Frame frame{slots.data(), caller.globals, &rt, outer};
    // The routine's entry statement is preferred to its body when it has one.
    execStatement(routine.entry ? routine.entry : routine.body.get(), frame);
    if (routine.hasByRef) {
        for (int i = 0; i < routine.paramCount && i < args.size(); ++i) {
            if (!routine.byRef[size_t(i)])
                continue;
            // For a var open array, the caller's array keeps its own bounds and receives the
            // callee's elements.
            if (!rebased.empty() && rebased[size_t(i)]) {
                // A var open array: the caller's array keeps its bounds and gets the elements.
                if (ArrayData* callerArray = args[i].arrayData()) {
                    if (const ArrayData* now = slots[i].arrayData())
                        callerArray->items = now->items;
                    continue;
                }
            }
            args[i] = std::move(slots[i]);
        }
    }
    // The result slot is moved out; a routine without one gives an empty value.
    return routine.resultSlot >= 0 ? std::move(slots[routine.resultSlot]) : Value();
}

// The fast path for a direct call. Arguments go straight into the slots, with integer parameters
// fed from integer expressions through evalInt, so no Value conversion is made. No by-reference
// write-back happens here. The arguments are evaluated before the checkpoint and before the call
// is recorded.
Value ScriptCallExpr::callDirect(Frame& f)
{
    const ScriptRoutine& r = *routine;
    Runtime& rt = *f.rt;
    FrameSlots slots(r.slots.size());
    for (int i = 0; i < r.paramCount; ++i) {
        Expr* e = args.exprs[size_t(i)].get();
        const SType t = r.paramTypes[size_t(i)];
        if (t == SType::Int && e->type == SType::Int) {
            slots.add(e->evalInt(f));
            continue;
        }
        Value v = e->eval(f);
        if (t == SType::Any || (t == SType::Int && v.isInteger()))
            slots.add(std::move(v));
        else
            slots.add(coerce(v, t));
    }
    // All start values are appended, and the array locals among them are then replaced by fresh
    // arrays.
    for (const Value& start : r.startValues)
        slots.add(start);
    if (r.hasArrayLocals) {
        for (size_t k = 0; k < r.startsAsArray.size(); ++k) {
            if (r.startsAsArray[k])
                slots[size_t(r.paramCount) + k] = initialValue(r.slots[size_t(r.paramCount) + k]);
        }
    }
    Frame* outer = outerFrame(f);
    rt.checkpoint(pos);
    CallScope scope(rt, &r, pos);
    Frame frame{slots.data(), f.globals, &rt, outer};
    execStatement(r.entry ? r.entry : r.body.get(), frame);
    return r.resultSlot >= 0 ? std::move(slots[size_t(r.resultSlot)]) : Value();
}

// `hops` is the number of outer links to follow from the caller's frame. A value of 0 gives the
// caller's frame itself, 1 gives its outer frame, and a negative value means no enclosing frame.
Frame* ScriptCallExpr::outerFrame(Frame& f) const
{
    if (hops < 0)
        return nullptr;
    Frame* outer = &f;
    for (int i = 0; i < hops; ++i)
        outer = outer->outer;
    return outer;
}

// Builds the frame with placement new in raw stack storage and never destroys it. This relies on
// every slot holding a number, boolean or date, and on the routine's parameters plus start values
// fitting in FrameSlots::kInline.
Value ScriptCallExpr::callScalar(Frame& f)
{
    const ScriptRoutine& r = *routine;
    Runtime& rt = *f.rt;
    // A frame of numbers, booleans and dates: made by plain stores, and nothing in it needs
    // dropping, whichever way the call ends.
    alignas(Value) unsigned char storage[FrameSlots::kInline * sizeof(Value)];
    Value* const slots = reinterpret_cast<Value*>(storage);
    Value* next = slots;
    if (intCall) {
        // When intCall is set, the precomputed integer operands replace evaluating the argument
        // expressions.
        for (const IntOperand& arg : intArgs)
            new (next++) Value(arg.get(f));
    } else {
        // Each argument converted to its parameter's type, which is a number, a boolean or a date.
        for (int i = 0; i < r.paramCount; ++i) {
            Expr* e = args.exprs[size_t(i)].get();
            const SType t = r.paramTypes[size_t(i)];
            if (t == SType::Int && e->type == SType::Int)
                new (next++) Value(e->evalInt(f));
            else
                new (next++) Value(coerce(e->eval(f), t));
        }
    }
    for (const Value& start : r.startValues)
        new (next++) Value(start);
    Frame* outer = outerFrame(f);
    rt.checkpoint(pos);
    CallScope scope(rt, &r, pos);
    Frame frame{slots, f.globals, &rt, outer};
    execStatement(r.entry ? r.entry : r.body.get(), frame);
    // The result is copied out rather than moved, because the slots are never destroyed.
    return r.resultSlot >= 0 ? slots[r.resultSlot] : Value();
}

// Dispatches like eval and then takes the integer, reading it raw when the result already is one.
qint64 ScriptCallExpr::evalInt(Frame& f)
{
    const Value v = direct && routine->scalarFrame ? callScalar(f) : direct ? callDirect(f) : eval(f);
    return v.isInteger() ? v.rawInt() : v.toInteger();
}

Value ScriptCallExpr::eval(Frame& f)
{
    if (direct && routine->scalarFrame)
        return callScalar(f);
    if (direct)
        return callDirect(f);
    ArgList values;
    args.evaluate(f, values);
    // Each argument for an out parameter is replaced by the parameter's initial value before the
    // call.
    if (routine->hasOut) {
        // What an out parameter held is not handed in.
        for (qsizetype i = 0; i < values.size() && size_t(i) < routine->out.size(); ++i) {
            if (routine->out[size_t(i)])
                values[i] = initialValue(routine->slots[size_t(i)]);
        }
    }
    Frame* outer = outerFrame(f);
    Value result = callRoutine(f, *routine, values, pos, outer);
    // Unlike CallArgs::writeBack, this assigns every by-reference argument back without checking
    // isLValue.
    if (routine->hasByRef) {
        for (size_t i = 0; i < args.exprs.size() && i < routine->byRef.size(); ++i) {
            if (routine->byRef[i])
                args.exprs[i]->assign(f, values[qsizetype(i)]);
        }
    }
    return result;
}

// Calls a global native routine with an empty self value; arguments are assigned back according to
// the routine's by-reference mask.
Value NativeCallExpr::eval(Frame& f)
{
    ArgList values;
    args.evaluate(f, values);
    const Value result = callNative(f, *routine, Value(), values, pos);
    args.writeBack(f, values, routine->byRef);
    return result;
}

Value SetLengthExpr::eval(Frame& f)
{
    // At most eight lengths are used, one per dimension; any further lengths are ignored. The
    // lengths are evaluated before the target.
    qint64 n[8];
    const size_t count = std::min(lengths.size(), std::size(n));
    for (size_t i = 0; i < count; ++i)
        n[i] = lengths[i]->evalInt(f);
    Value v = target->eval(f);
    try {
        // The target's value is resized as a copy and then assigned back through the target
        // expression.
        resizeValue(*f.rt, v, n, count, element.get());
    } catch (...) {
        f.rt->rethrowAsScriptError(pos);
    }
    target->assign(f, v);
    return Value();
}

Value MethodCallExpr::eval(Frame& f)
{
    // The target is evaluated before the arguments, and the freed-object check comes after both.
    const Value target = object->eval(f);
    ArgList values;
    args.evaluate(f, values);
    Value result;
    quint64 byRef = 0;
    if (isDeadObject(target))
        f.rt->throwError(pos, QStringLiteral("EAccessViolation"),
                         QStringLiteral("Access violation: '%1' of a freed object").arg(name));
    if (!tryCallMember(f, target, name, values, byRef, result, pos)) {
        // A property holding something callable is not a thing here; an indexed property
        // read with parentheses is not either.
        f.rt->throwError(pos, QStringLiteral("EScriptError"),
                         QStringLiteral("'%1' has no method '%2'").arg(target.typeName(), name));
    }
    args.writeBack(f, values, byRef);
    return result;
}

// Tries each object of the enclosing with statements in listed order, skipping nil, unassigned and
// freed ones. When none has the name, the expression the name would be without the with is
// evaluated; without one, an error is raised.
Value WithNameExpr::eval(Frame& f)
{
    for (int slot : withSlots) {
        const Value& object = f.locals[slot];
        if (object.isNil() || object.isUnassigned() || isDeadObject(object))
            continue;
        Value out;
        if (isCall) {
            // The arguments are evaluated once, for the routine that takes them.
            const ClassInfo* cls = object.classInfo();
            // The method's existence is checked through the class info or the host's hasMethod
            // first, so the arguments are evaluated only for the object that takes the call.
            const bool has =
                (cls && cls->findMethod(name.toLower())) || (f.rt->host() && f.rt->host()->hasMethod(object, name));
            if (!has)
                continue;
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
    f.rt->throwError(pos, QStringLiteral("EScriptError"), QStringLiteral("Unknown identifier '%1'").arg(name));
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
    // The outer expression is used only when it can be assigned to; otherwise the error names the
    // identifier.
    if (outer && outer->isLValue()) {
        outer->assign(f, v);
        return;
    }
    f.rt->throwError(pos, QStringLiteral("EScriptError"), QStringLiteral("Cannot assign to '%1'").arg(name));
}

Value CastExpr::eval(Frame& f)
{
    const Value v = operand->eval(f);
    // A class cast passes nil through as nil. Otherwise the value must be an object whose class
    // inherits from `cls`, and it is returned unchanged.
    if (cls) {
        if (v.isNil() || v.isUnassigned())
            return Value::nil();
        const ClassInfo* own = v.classInfo();
        if (!v.isObject() || !own || !own->inheritsFrom(cls))
            f.rt->throwError(pos, QStringLiteral("EInvalidCast"),
                             QStringLiteral("Invalid class typecast: %1 is not a %2").arg(v.typeName(), cls->name()));
        return v;
    }
    try {
        switch (to) {
        case SType::Int:
            // Integer(True) gives 1. Integer('A') gives 65, but only when the operand is a Char
            // holding exactly one character.
            if (v.type() == ValueType::Boolean)
                return Value(qint64(v.rawBool() ? 1 : 0));
            if (operandIsChar && v.isString() && v.rawString().size() == 1)
                return Value(qint64(v.rawString().at(0).unicode()));
            break;
        case SType::Char:
            // The ordinal is masked to 16 bits: Char(65601) gives 65601 & 0xFFFF = 65, which is
            // 'A'.
            if (v.type() == ValueType::Boolean || v.isInteger())
                return Value(QString(QChar(char16_t(v.toOrdinal() & 0xFFFF))));
            break;
        case SType::Bool:
            // An integer is true when any of its bits kept by boolMask is set.
            if (v.isInteger())
                return Value((quint64(v.rawInt()) & boolMask) != 0);
            break;
        default:
            break;
        }
        // Every other cast goes through coerce; a ConversionError becomes EConvertError at the
        // cast.
        return coerce(v, to);
    } catch (const ConversionError& e) {
        f.rt->throwError(pos, QStringLiteral("EConvertError"), e.message);
    }
}

Value FieldExpr::eval(Frame& f)
{
    const Value v = value->eval(f);
    const qint64 w = width->evalInt(f);
    QString text;
    if (decimals && (v.isNumber() || v.isString())) {
        // With decimals, numbers and strings are written in fixed notation, with the number of
        // decimals clamped to 0..64.
        const qint64 d = qBound<qint64>(qint64(0), decimals->evalInt(f), qint64(64));
        text = QString::number(v.toFloat(), 'f', int(d));
    } else if (v.type() == ValueType::Float) {
        // Scientific, with as many digits as the width leaves room for ("-1.5E+000" is 9 wide
        // with two digits).
        const double x = v.rawFloat();
        // Digits equal width minus 7, clamped to 2..18. For -1.5 at width 9, that gives 2 digits:
        // "1.5E+00" becomes mantissa "1.5" and exponent 0, written "-1.5E+000". Negative zero also
        // gets "-" through signbit.
        const int digits = int(qBound<qint64>(qint64(2), w - 7, qint64(18)));
        QString mantissaAndExp = QString::number(std::fabs(x), 'E', digits - 1);
        const int e = int(mantissaAndExp.indexOf(u'E'));
        const QString mantissa = mantissaAndExp.left(e);
        const int exponent = mantissaAndExp.mid(e + 1).toInt();
        text = (x < 0 || std::signbit(x) ? QStringLiteral("-") : QStringLiteral(" ")) + mantissa + u'E'
               + (exponent < 0 ? u'-' : u'+') + QString::number(std::abs(exponent)).rightJustified(3, u'0');
    } else if (v.type() == ValueType::Boolean) {
        // Booleans are written in capitals.
        text = v.rawBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    } else {
        text = v.toString();
    }
    // Padded on the left to the width, with the padding capped at 4096; text longer than the width
    // is left whole.
    return Value(w > text.size() ? text.rightJustified(int(qMin<qint64>(w, 4096)), u' ') : text);
}

} // namespace Script
