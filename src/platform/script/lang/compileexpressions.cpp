// The compiler's expressions: literals, operators with their integer fast paths, names resolved to
// locals, globals, constants, routines, classes and what the host knows, calls of script and
// library routines with their arguments, casts, and the targets of assignments.
#include "platform/script/lang/compiler.h"

#include "platform/script/lang/interpreter.h"

#include <cmath>
#include <limits>

namespace Script {

namespace {
// These are the operators makeIntBinary accepts when both operands are Int. Slash is not among
// them, so / between two integers stays a general BinaryExpr.
bool isArithmetic(Tok op)
{
    switch (op) {
    case Tok::Plus:
    case Tok::Minus:
    case Tok::Star:
    case Tok::Div:
    case Tok::Mod:
    case Tok::And:
    case Tok::Or:
    case Tok::Xor:
    case Tok::Shl:
    case Tok::Shr:
        return true;
    default:
        return false;
    }
}

bool isComparison(Tok op)
{
    switch (op) {
    case Tok::Equal:
    case Tok::NotEqual:
    case Tok::Less:
    case Tok::LessEqual:
    case Tok::Greater:
    case Tok::GreaterEqual:
        return true;
    default:
        return false;
    }
}
}

// Searches the innermost scope first, so a name declared in a nested scope hides one of the same
// name outside it; -1 when no scope has it.
int Compiler::findLocal(const QString& lower) const
{
    for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it) {
        const auto found = it->constFind(lower);
        if (found != it->constEnd())
            return found.value();
    }
    return -1;
}

const ClassInfo* Compiler::lookupClass(const QString& lower) const
{
    // A class a library registered with the interpreter takes precedence over the process-wide
    // table.
    if (const ClassInfo* c = in.libraryClasses().value(lower))
        return c;
    exceptionClass(); // the built-in classes exist before the first lookup
    return findClass(lower);
}

ExprPtr Compiler::compileExpr(Node& node)
{
    ExprPtr out;
    switch (node.kind) {
    case NodeKind::IntLit:
        out = std::make_unique<ConstExpr>(Value(node.intValue));
        break;
    case NodeKind::FloatLit:
        out = std::make_unique<ConstExpr>(Value(node.floatValue));
        break;
    case NodeKind::StrLit:
        out = std::make_unique<ConstExpr>(Value(node.text));
        break;
    case NodeKind::NilLit:
        out = std::make_unique<ConstExpr>(Value::nil());
        break;
    case NodeKind::Name:
        out = compileName(node.text, node.pos, nullptr, true);
        break;
    case NodeKind::Member: {
        auto m = std::make_unique<MemberExpr>();
        m->object = compileExpr(*node.kid(0));
        m->name = node.text;
        out = std::move(m);
        break;
    }
    case NodeKind::Index: {
        auto ix = std::make_unique<IndexExpr>();
        ix->base = compileExpr(*node.kid(0));
        for (size_t i = 1; i < node.kids.size(); ++i)
            ix->index.push_back(compileExpr(*node.kid(i)));
        out = std::move(ix);
        break;
    }
    case NodeKind::Call:
        out = compileCall(node);
        break;
    case NodeKind::Unary: {
        ExprPtr operand = compileExpr(*node.kid(0));
        if (auto* c = dynamic_cast<ConstExpr*>(operand.get())) {
            // The operator runs now, at compile time, in the frame constFrame gives; the result
            // replaces the whole expression.
            Frame f = constFrame(in, program);
            try {
                out = std::make_unique<ConstExpr>(unaryOp(f, node.pos, node.op, c->value));
                break;
            } catch (const ScriptError&) {
                // left for run time, where it raises at the statement
            }
        }
        auto u = std::make_unique<UnaryExpr>(node.op, std::move(operand));
        // Not of a Bool is Bool. Negation keeps Int or Float and gives Any otherwise. Not of any
        // other operand keeps the type UnaryExpr starts with.
        if (node.op == Tok::Not && u->operand->type == SType::Bool)
            u->type = SType::Bool;
        else if (node.op != Tok::Not)
            u->type =
                u->operand->type == SType::Int || u->operand->type == SType::Float ? u->operand->type : SType::Any;
        out = std::move(u);
        break;
    }
    case NodeKind::Binary:
        out = compileBinary(node);
        break;
    case NodeKind::SetLit: {
        auto s = std::make_unique<SetExpr>();
        for (const NodePtr& k : node.kids) {
            SetExpr::Element e;
            if (k->kind == NodeKind::Range) {
                // hasRange records that at least one element is a low..high range; a single value
                // leaves high empty.
                s->hasRange = true;
                e.low = compileExpr(*k->kid(0));
                e.high = compileExpr(*k->kid(1));
            } else {
                e.low = compileExpr(*k);
            }
            s->elements.push_back(std::move(e));
        }
        out = std::move(s);
        break;
    }
    case NodeKind::Field: {
        auto field = std::make_unique<FieldExpr>();
        field->value = compileExpr(*node.kid(0));
        field->width = compileExpr(*node.kid(1));
        // The third child (decimals) may be absent, as in X:8 against X:8:2. Either way the result
        // is a string.
        if (node.kid(2))
            field->decimals = compileExpr(*node.kid(2));
        field->type = SType::Str;
        out = std::move(field);
        break;
    }
    case NodeKind::ArrayLit:
        // An array literal is accepted only where a typed constant is compiled; anywhere else it
        // is a compile error.
        fail(node.pos, QStringLiteral("A list of values is only allowed as the value of a typed constant"));
    default:
        fail(node.pos, QStringLiteral("Expression expected"));
    }
    // Every expression built in this switch gets the position of its node here.
    out->pos = node.pos;
    return out;
}

ExprPtr Compiler::compileBinary(Node& node)
{
    ExprPtr left = compileExpr(*node.kid(0));
    ExprPtr right = compileExpr(*node.kid(1));
    // Constant operands are folded now (case labels, constants built from constants).
    auto* lc = dynamic_cast<ConstExpr*>(left.get());
    auto* rc = dynamic_cast<ConstExpr*>(right.get());
    // Traced: 1.0/0.0 has x>0 true and signbit(0.0) false, so it gives +infinity. 1.0/-0.0 has
    // signbit true, so it gives -infinity. A zero or NaN numerator gives NaN.
    if (lc && rc && node.op == Tok::Slash && lc->value.isNumber() && rc->value.isNumber() && rc->value.toFloat() == 0) {
        // A constant such as 1.0 / 0.0 is the infinity (or NaN) it denotes, as compilers fold it;
        // a division by zero at run time still raises.
        const double x = lc->value.toFloat();
        return std::make_unique<ConstExpr>(Value(x == 0 || std::isnan(x) ? std::numeric_limits<double>::quiet_NaN()
                                                 : (x > 0) != std::signbit(rc->value.toFloat())
                                                     ? std::numeric_limits<double>::infinity()
                                                     : -std::numeric_limits<double>::infinity()));
    }
    // Any other pair of constants is folded through binaryOp. If that raises a ScriptError or
    // ConversionError, the expression is kept for run time, where the same error raises at the
    // statement.
    if (lc && rc) {
        Frame f = constFrame(in, program);
        try {
            return std::make_unique<ConstExpr>(binaryOp(f, node.pos, node.op, lc->value, rc->value));
        } catch (const ScriptError&) {
        } catch (const ConversionError&) {
        }
    }
    // Both operands statically Int with an arithmetic or comparison operator take the integer fast
    // path.
    if (left->type == SType::Int && right->type == SType::Int && (isArithmetic(node.op) || isComparison(node.op)))
        return makeIntBinary(node.op, std::move(left), std::move(right));
    // The operand types are read before left and right are moved into the BinaryExpr.
    const SType lt = left->type, rt = right->type;
    auto b = std::make_unique<BinaryExpr>(node.op, std::move(left), std::move(right));
    // Comparisons, in and is are Bool. Plus with a string or char on either side is Str. And, or
    // and xor of two Bools are Bool. Any other case keeps the type BinaryExpr starts with.
    if (isComparison(node.op) || node.op == Tok::In || node.op == Tok::Is)
        b->type = SType::Bool;
    else if (node.op == Tok::Plus && (lt == SType::Str || rt == SType::Str || lt == SType::Char || rt == SType::Char))
        b->type = SType::Str;
    else if ((node.op == Tok::And || node.op == Tok::Or || node.op == Tok::Xor) && lt == SType::Bool
             && rt == SType::Bool)
        b->type = SType::Bool;
    return b;
}

void Compiler::compileArgs(std::vector<Node*>& args, CallArgs& out, const std::vector<bool>* byRef,
                           const QString& routine)
{
    for (size_t i = 0; i < args.size(); ++i) {
        ExprPtr e = compileExpr(*args[i]);
        // Only positions that byRef lists as by-reference must be assignable, such as a variable
        // or a field. Positions past the end of byRef, and every position when byRef is null, are
        // unchecked.
        if (byRef && i < byRef->size() && (*byRef)[i] && !e->isLValue())
            fail(args[i]->pos, QStringLiteral("Variable required for argument %1 of '%2'").arg(i + 1).arg(routine));
        out.exprs.push_back(std::move(e));
    }
}

// The overload whose parameters suit the arguments best: the count first, then the declared
// types against what the arguments are known to be.
const ScriptRoutine* Compiler::pickOverload(const ScriptRoutine* first, const std::vector<SType>& args)
{
    // best starts at first, so when no overload accepts the argument count, the first is returned
    // and callScript's count checks report the error against it.
    const ScriptRoutine* best = first;
    int bestScore = std::numeric_limits<int>::min();
    for (const ScriptRoutine* r = first; r; r = r->nextOverload) {
        int required = 0;
        // required is one past the last parameter without a default. With defaults (none, none,
        // 5), required is 2, so 2 or 3 arguments are accepted.
        for (int i = 0; i < r->paramCount; ++i) {
            if (!r->defaults[size_t(i)])
                required = i + 1;
        }
        if (int(args.size()) < required || int(args.size()) > r->paramCount)
            continue;
        int score = 0;
        for (size_t i = 0; i < args.size(); ++i) {
            const SType a = args[i];
            const SType p = r->slots[i].type;
            // An exact match scores 3; Int to Float or Date, and Char to or from Str, score 2; Any
            // on either side scores 1; anything else costs 100. An open-array parameter scores 1
            // only for an argument of unknown type. For the argument types (Int, Str), overloads
            // (Float, Str) and (Int, Char) both score 5.
            if (r->openArray[i])
                score += a == SType::Any ? 1 : -100;
            else if (a == p)
                score += 3;
            else if (a == SType::Any || p == SType::Any)
                score += 1;
            else if (a == SType::Int && (p == SType::Float || p == SType::Date))
                score += 2;
            else if ((a == SType::Char && p == SType::Str) || (a == SType::Str && p == SType::Char))
                score += 2;
            else
                score -= 100;
        }
        // The comparison is strict, so on a tie the overload listed first is kept.
        if (score > bestScore) {
            bestScore = score;
            best = r;
        }
    }
    return best;
}

ExprPtr Compiler::callScript(const ScriptRoutine* routine, SourcePos pos, std::vector<Node*>* args)
{
    std::vector<Node*> none;
    std::vector<Node*>& list = args ? *args : none;
    // Overloads: the arguments are compiled once, their types pick the routine.
    std::vector<ExprPtr> compiled;
    // With overloads, each argument is compiled once to learn its type. The compiled expressions
    // are reused below instead of being compiled again for the chosen routine.
    if (routine->nextOverload) {
        std::vector<SType> types;
        for (Node* a : list) {
            compiled.push_back(compileExpr(*a));
            types.push_back(compiled.back()->type);
        }
        routine = pickOverload(routine, types);
    }
    int required = 0;
    for (int i = 0; i < routine->paramCount; ++i) {
        if (!routine->defaults[size_t(i)])
            required = i + 1;
    }
    // The count is checked against the overload chosen, not against first.
    if (int(list.size()) < required)
        fail(pos, QStringLiteral("Not enough actual parameters for '%1'").arg(routine->name));
    if (int(list.size()) > routine->paramCount)
        fail(pos, QStringLiteral("Too many actual parameters for '%1'").arg(routine->name));
    auto call = std::make_unique<ScriptCallExpr>();
    call->routine = routine;
    // hops is how many frames up the routine's declaring frame lies. A level-2 routine is declared
    // in a level-1 one, so calling it from code at level 3 gives 3 - 1 = 2.
    if (routine->level > 1)
        call->hops = m_level - (routine->level - 1);
    // A direct call is possible only when no argument is passed by reference, no parameter is an
    // open array, and every parameter has an argument, so no default needs filling in.
    call->direct = !routine->hasByRef && !routine->hasOpenArray && int(list.size()) == routine->paramCount;
    if (compiled.empty()) {
        compileArgs(list, call->args, &routine->byRef, routine->name);
    } else {
        for (size_t i = 0; i < compiled.size(); ++i) {
            if (i < routine->byRef.size() && routine->byRef[i] && !compiled[i]->isLValue())
                fail(list[i]->pos,
                     QStringLiteral("Variable required for argument %1 of '%2'").arg(i + 1).arg(routine->name));
            call->args.exprs.push_back(std::move(compiled[i]));
        }
    }
    // intCall is set only when every parameter is a plain Int and every argument is statically
    // Int. intArgs then points at the same expressions that args.exprs owns.
    if (call->direct) {
        bool allInt = true;
        for (size_t i = 0; i < call->args.exprs.size(); ++i)
            allInt = allInt && routine->slots[i].type == SType::Int && !routine->slots[i].isArray
                     && call->args.exprs[i]->type == SType::Int;
        call->intCall = allInt;
        if (allInt) {
            for (const ExprPtr& e : call->args.exprs)
                call->intArgs.emplace_back(e.get());
        }
    }
    // A function whose result slot is an array has the static type Any.
    if (routine->isFunction)
        call->type = routine->slots[size_t(routine->resultSlot)].isArray
                         ? SType::Any
                         : routine->slots[size_t(routine->resultSlot)].type;
    return call;
}

ExprPtr Compiler::compileCast(const TypeDesc& to, const QString& lower, Node& operand)
{
    auto cast = std::make_unique<CastExpr>();
    cast->operand = compileExpr(operand);
    cast->to = to.init.type;
    cast->type = to.init.type;
    // A constant string of one character counts as a char operand, just as an expression
    // statically typed Char does.
    if (auto* c = dynamic_cast<ConstExpr*>(cast->operand.get()))
        cast->operandIsChar = c->value.isString() && c->value.rawString().size() == 1;
    else
        cast->operandIsChar = cast->operand->type == SType::Char;
    // WordBool keeps the low 16 bits and LongBool the low 32 bits when the cast is done.
    if (lower == QLatin1String("wordbool"))
        cast->boolMask = 0xFFFF;
    else if (lower == QLatin1String("longbool"))
        cast->boolMask = 0xFFFFFFFF;
    return cast;
}

ExprPtr Compiler::callNative(const NativeRoutine* routine, SourcePos pos, std::vector<Node*>* args)
{
    std::vector<Node*> none;
    std::vector<Node*>& list = args ? *args : none;
    if (int(list.size()) < routine->minArgs)
        fail(pos, QStringLiteral("Not enough actual parameters for '%1'").arg(routine->name));
    // A maxArgs of -1 removes the upper limit, as for WriteLn.
    if (routine->maxArgs >= 0 && int(list.size()) > routine->maxArgs)
        fail(pos, QStringLiteral("Too many actual parameters for '%1'").arg(routine->name));
    auto call = std::make_unique<NativeCallExpr>();
    call->routine = routine;
    // No byRef list is passed, so compileArgs requires no argument here to be a variable.
    compileArgs(list, call->args, nullptr, routine->name);
    return call;
}

ExprPtr Compiler::compileCall(Node& node)
{
    Node* callee = node.kid(0);
    std::vector<Node*> args;
    for (size_t i = 1; i < node.kids.size(); ++i)
        args.push_back(node.kid(i));
    // A plain name is resolved together with its arguments. A member call is left as a
    // MethodCallExpr that names the method, and any other callee is a compile error.
    if (callee->kind == NodeKind::Name)
        return compileName(callee->text, callee->pos, &args, true);
    if (callee->kind == NodeKind::Member) {
        auto call = std::make_unique<MethodCallExpr>();
        call->object = compileExpr(*callee->kid(0));
        call->name = callee->text;
        compileArgs(args, call->args, nullptr, callee->text);
        return call;
    }
    fail(node.pos, QStringLiteral("This expression cannot be called"));
}

ExprPtr Compiler::compileName(const QString& name, SourcePos pos, std::vector<Node*>* args, bool mustResolve)
{
    ExprPtr e = resolveName(name, pos, args, mustResolve);
    // The result is null only when mustResolve is false and nothing had the name.
    if (e)
        e->pos = pos;
    return e;
}

ExprPtr Compiler::resolveName(const QString& name, SourcePos pos, std::vector<Node*>* args, bool mustResolve)
{
    const QString lower = name.toLower();
    // m_bypassWith is read and cleared on entry, so it covers only the next resolution. That is
    // the call at the end of the with branch; the arguments compiled inside it again see the
    // with-objects.
    const bool bypassWith = m_bypassWith;
    m_bypassWith = false;
    if (!m_withSlots.empty() && !bypassWith) {
        auto w = std::make_unique<WithNameExpr>();
        w->pos = pos;
        w->name = name;
        // withSlots is stored innermost first, the reverse of m_withSlots.
        w->withSlots.assign(m_withSlots.rbegin(), m_withSlots.rend());
        w->isCall = args && !args->empty();
        if (w->isCall) {
            compileArgs(*args, w->args, nullptr, name);
        }
        // What the name means outside the with-objects; its arguments still see them.
        m_bypassWith = true;
        // outer stays null when the name means nothing outside the with-objects.
        w->outer = compileName(name, pos, args, false);
        return w;
    }
    auto noArgs = [&](const char* what) {
        if (args && !args->empty())
            fail(pos, QStringLiteral("'%1' is %2, not a routine").arg(name, QLatin1String(what)));
    };
    // The function's own name stands for a recursive call; Result is a variable.
    const int local = m_topLevel ? -1 : findLocal(lower);
    // Locals are tried first, so a local hides any constant, global, routine, library name or
    // class of the same name. An array variable has the static type Any.
    if (local >= 0) {
        noArgs("a variable");
        const VarInit& init = m_routine->slots[size_t(local)];
        return std::make_unique<LocalExpr>(local, init.isArray ? SType::Any : init.type);
    }
    if (m_topLevel) {
        // Temporaries of the main block (exception variables) live in its frame.
        const int temp = findLocal(lower);
        if (temp >= 0)
            return std::make_unique<LocalExpr>(temp, SType::Any);
    }
    if (m_localConsts.contains(lower)) {
        noArgs("a constant");
        return std::make_unique<ConstExpr>(m_localConsts.value(lower));
    }
    if (ScriptRoutine* nested = m_localRoutines.value(lower))
        return callScript(nested, pos, args);
    // Names of the routines around a nested one: their variables, constants and routines.
    int hops = 0;
    // hops counts the frames climbed, starting at 1 for the routine just around this one; the
    // climb stops at the main block.
    for (auto c = m_enclosing.rbegin(); c != m_enclosing.rend(); ++c) {
        ++hops;
        if (c->level == 0)
            break; // the main block's temporaries are not the routine's to see
        for (auto scope = c->scopes.rbegin(); scope != c->scopes.rend(); ++scope) {
            if (const auto found = scope->constFind(lower); found != scope->constEnd()) {
                noArgs("a variable");
                const VarInit& init = c->routine->slots[size_t(found.value())];
                return std::make_unique<OuterLocalExpr>(hops, found.value(), init.isArray ? SType::Any : init.type);
            }
        }
        if (const auto found = c->consts.constFind(lower); found != c->consts.constEnd()) {
            noArgs("a constant");
            return std::make_unique<ConstExpr>(found.value());
        }
        if (ScriptRoutine* nested = c->routines.value(lower))
            return callScript(nested, pos, args);
    }
    if (m_globalConsts.contains(lower)) {
        noArgs("a constant");
        return std::make_unique<ConstExpr>(m_globalConsts.value(lower));
    }
    if (m_globalSlots.contains(lower)) {
        noArgs("a variable");
        const int slot = m_globalSlots.value(lower);
        const VarInit& init = program.globalInit[size_t(slot)];
        return std::make_unique<GlobalExpr>(slot, init.isArray ? SType::Any : init.type);
    }
    // Script routines come before true, false and every library name, so a script routine hides a
    // library routine of the same name.
    if (const ScriptRoutine* routine = program.byName.value(lower))
        return callScript(routine, pos, args);
    if (lower == QLatin1String("true") || lower == QLatin1String("false")) {
        noArgs("a constant");
        return std::make_unique<ConstExpr>(Value(lower == QLatin1String("true")));
    }
    if (const auto var = in.libraryVariables().constFind(lower); var != in.libraryVariables().constEnd()) {
        noArgs("a variable");
        return std::make_unique<LibraryVarExpr>(&var.value());
    }
    const auto constant = in.libraryConstants().constFind(lower);
    if (constant != in.libraryConstants().constEnd()) {
        noArgs("a constant");
        return std::make_unique<ConstExpr>(constant.value());
    }
    // Low(T), High(T) of an ordinal type are constants.
    if (args && args->size() == 1 && (*args)[0]->kind == NodeKind::Name
        && (lower == QLatin1String("low") || lower == QLatin1String("high"))) {
        const QString typeName = (*args)[0]->text.toLower();
        const bool isVariable = findLocal(typeName) >= 0 || m_globalSlots.contains(typeName);
        if (!isVariable && (findType(typeName) || typeOfName(typeName, nullptr) != SType::Any)) {
            Node typeRef(NodeKind::TypeRef, pos);
            typeRef.text = (*args)[0]->text;
            const TypeDesc t = typeDesc(&typeRef);
            if (!t.ordinal)
                fail(pos, QStringLiteral("Ordinal type expected"));
            const qint64 n = lower == QLatin1String("low") ? t.low : t.high;
            return std::make_unique<ConstExpr>(t.isChar   ? Value(QString(QChar(char16_t(n))))
                                               : t.isBool ? Value(n != 0)
                                                          : Value(n));
        }
    }
    const auto native = in.libraryRoutines().constFind(lower);
    // SetLength on a declared array becomes a SetLengthExpr that keeps the element type, with one
    // length per extra argument. Any other first argument falls through to the library routine.
    if (lower == QLatin1String("setlength") && native != in.libraryRoutines().constEnd() && args && args->size() >= 2
        && int(args->size()) <= native->maxArgs) {
        if (const VarInit* init = declaredInit(*(*args)[0]); init && init->isArray) {
            auto s = std::make_unique<SetLengthExpr>();
            s->target = compileExpr(*(*args)[0]);
            if (!s->target->isLValue())
                fail((*args)[0]->pos, QStringLiteral("Variable required for argument 1 of 'SetLength'"));
            for (size_t i = 1; i < args->size(); ++i)
                s->lengths.push_back(compileExpr(*(*args)[i]));
            s->element = init->element;
            return s;
        }
    }
    if (native != in.libraryRoutines().constEnd())
        return callNative(&native.value(), pos, args);
    // A type name applied to one argument is a cast. A set type is excluded, and variant is let
    // through by name.
    if (args && args->size() == 1) {
        if (const TypeDesc* declared = findType(lower))
            return compileCast(*declared, lower, *(*args)[0]);
        const SType to = typeOfName(lower, nullptr);
        if ((to != SType::Any && to != SType::Set) || lower == QLatin1String("variant")) {
            TypeDesc t;
            t.init.type = to;
            return compileCast(t, lower, *(*args)[0]);
        }
    }
    // A class name with one argument is a class cast; a bare class name is a class reference.
    if (const ClassInfo* cls = lookupClass(lower)) {
        if (args && args->size() == 1) {
            auto cast = std::make_unique<CastExpr>();
            cast->operand = compileExpr(*(*args)[0]);
            cast->cls = cls;
            return cast;
        }
        noArgs("a class");
        return std::make_unique<ConstExpr>(Value::classRef(cls));
    }
    // The host is asked last. A class with one argument is a cast, a constant value is folded in,
    // and anything else is read by name each time the line runs.
    if (Host* host = in.host()) {
        Value v;
        bool isConstant = false;
        if (host->resolveGlobal(name, v, isConstant)) {
            if (v.type() == ValueType::Class && args && args->size() == 1) {
                auto cast = std::make_unique<CastExpr>();
                cast->operand = compileExpr(*(*args)[0]);
                cast->cls = v.classInfo();
                return cast;
            }
            noArgs(v.type() == ValueType::Class ? "a class" : "a value");
            if (isConstant)
                return std::make_unique<ConstExpr>(v);
            auto d = std::make_unique<DynamicGlobalExpr>();
            d->name = name;
            return d;
        }
    }
    // Returned only for the with fallback, so that the WithNameExpr can tell that the name has no
    // outer meaning.
    if (!mustResolve)
        return nullptr;
    // An unknown name that is called fails now; a bare unknown name is deferred, as below.
    if (args && !args->empty())
        fail(pos, QStringLiteral("Undeclared identifier: '%1'").arg(name));
    // Not known now: a component the script itself will make and name (TLabel.Create(Form),
    // then Name := 'Label1'). The name is looked up when the line runs, and is an error there
    // when nothing has it.
    auto d = std::make_unique<DynamicGlobalExpr>();
    d->name = name;
    return d;
}

// The declared type of a variable, or of an element of one (m[i] of an array of arrays); null
// when the expression is no such thing.
const VarInit* Compiler::declaredInit(Node& node) const
{
    // Each index position descends one element level, so m[i, j] and m[i][j] both reach the
    // element type of the element type. A non-array along the way gives null.
    if (node.kind == NodeKind::Index) {
        const VarInit* base = node.kid(0) ? declaredInit(*node.kid(0)) : nullptr;
        for (size_t i = 1; base && i < node.kids.size(); ++i)
            base = base->isArray ? base->element.get() : nullptr;
        return base;
    }
    // Inside a with, a bare name may belong to a with-object, so no declared type is claimed.
    if (node.kind != NodeKind::Name || !m_withSlots.empty())
        return nullptr;
    const QString lower = node.text.toLower();
    if (const int local = m_topLevel ? -1 : findLocal(lower); local >= 0)
        return &m_routine->slots[size_t(local)];
    // Like resolveName, this does not look past the routines into the main block's temporaries.
    for (auto c = m_enclosing.rbegin(); c != m_enclosing.rend() && c->level > 0; ++c) {
        for (auto scope = c->scopes.rbegin(); scope != c->scopes.rend(); ++scope) {
            if (const auto found = scope->constFind(lower); found != scope->constEnd())
                return &c->routine->slots[size_t(found.value())];
        }
    }
    if (const auto global = m_globalSlots.constFind(lower); global != m_globalSlots.constEnd())
        return &program.globalInit[size_t(global.value())];
    return nullptr;
}

ExprPtr Compiler::compileTarget(Node& node)
{
    if (node.kind == NodeKind::Name) {
        const QString lower = node.text.toLower();
        // Inside a function its own name is its result.
        if (!m_topLevel && m_routine->isFunction && lower == m_routine->name.toLower() && findLocal(lower) < 0) {
            ExprPtr e = std::make_unique<LocalExpr>(m_routine->resultSlot,
                                                    m_routine->slots[size_t(m_routine->resultSlot)].type);
            e->pos = node.pos;
            return e;
        }
        // So is the name of a function around a nested routine, unless something nearer hides it.
        if (!m_topLevel && findLocal(lower) < 0 && !m_localConsts.contains(lower) && !m_localRoutines.contains(lower)) {
            int hops = 0;
            for (auto c = m_enclosing.rbegin(); c != m_enclosing.rend() && c->level > 0; ++c) {
                ++hops;
                // A constant, routine or variable of this name at that level hides the outer
                // function's name; the search stops and compileName decides what the name means.
                bool hidden = c->consts.contains(lower) || c->routines.contains(lower);
                for (const auto& scope : c->scopes)
                    hidden = hidden || scope.contains(lower);
                if (hidden)
                    break;
                if (c->routine->isFunction && lower == c->routine->name.toLower()) {
                    const int slot = c->routine->resultSlot;
                    ExprPtr e = std::make_unique<OuterLocalExpr>(hops, slot, c->routine->slots[size_t(slot)].type);
                    e->pos = node.pos;
                    return e;
                }
            }
        }
        ExprPtr e = compileName(node.text, node.pos, nullptr, true);
        // A name that is a constant, a class or a routine call cannot be assigned to and fails
        // here.
        if (!e->isLValue())
            fail(node.pos, QStringLiteral("Left side cannot be assigned to: '%1'").arg(node.text));
        e->pos = node.pos;
        return e;
    }
    // Member and index targets are compiled as ordinary expressions, with no isLValue check at
    // this point.
    if (node.kind == NodeKind::Member || node.kind == NodeKind::Index)
        return compileExpr(node);
    fail(node.pos, QStringLiteral("Left side cannot be assigned to"));
}

} // namespace Script
