// The compiler's declarations: types, constants, variables and routines (with their frames and
// nested scopes), the program's two passes, and the interpreter's entry to compiling. Statements
// are compiled in compilestatements.cpp, expressions and names in compileexpressions.cpp.
#include "platform/script/lang/compiler.h"

#include "platform/script/lang/interpreter.h"
#include "platform/script/lang/parser.h"

#include <QSet>

#include <limits>

namespace Script {

namespace {
// The range of a built-in ordinal type. Integer types keep 64 bits in use; their ranges matter
// only for Low, High and the bounds of an array they index.
bool builtinRange(const QString& lower, qint64& low, qint64& high)
{
    // Built once on first use. Each pair is an inclusive low and high. The minimum is written as
    // -2147483647 - 1 because the literal 2147483648 does not fit in an int before it is negated.
    // Names absent here, such as "uint64" and "nativeint", give no range even though typeOfName
    // maps them to Int.
    static const QHash<QString, std::pair<qint64, qint64>> ranges = {
        {"boolean", {0, 1}},
        {"bytebool", {0, 1}},
        {"wordbool", {0, 1}},
        {"longbool", {0, 1}},
        {"char", {0, 255}},
        {"ansichar", {0, 255}},
        {"widechar", {0, 65535}},
        {"byte", {0, 255}},
        {"shortint", {-128, 127}},
        {"word", {0, 65535}},
        {"smallint", {-32768, 32767}},
        {"integer", {-2147483647 - 1, 2147483647}},
        {"longint", {-2147483647 - 1, 2147483647}},
        {"cardinal", {0, 4294967295}},
        {"longword", {0, 4294967295}},
        {"int64", {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()}},
    };
    // The key must already be lower case; a mixed-case name misses. On a miss, low and high are
    // left untouched.
    const auto it = ranges.constFind(lower);
    if (it == ranges.constEnd())
        return false;
    low = it->first;
    high = it->second;
    return true;
}
}

// Maps a lower-case built-in type name to the kind of value it stores. Any name not in the table,
// including every declared type, gives SType::Any.
SType Compiler::typeOfName(const QString& lower, bool* isDateTime)
{
    static const QHash<QString, SType> types = {
        {"integer", SType::Int},     {"int64", SType::Int},      {"longint", SType::Int},
        {"cardinal", SType::Int},    {"word", SType::Int},       {"byte", SType::Int},
        {"smallint", SType::Int},    {"shortint", SType::Int},   {"longword", SType::Int},
        {"uint64", SType::Int},      {"nativeint", SType::Int},  {"double", SType::Float},
        {"extended", SType::Float},  {"single", SType::Float},   {"real", SType::Float},
        {"currency", SType::Float},  {"comp", SType::Float},     {"string", SType::Str},
        {"ansistring", SType::Str},  {"widestring", SType::Str}, {"unicodestring", SType::Str},
        {"shortstring", SType::Str}, {"char", SType::Char},      {"widechar", SType::Char},
        {"ansichar", SType::Char},   {"pchar", SType::Str},      {"boolean", SType::Bool},
        {"bytebool", SType::Bool},   {"wordbool", SType::Bool},  {"longbool", SType::Bool},
        {"tdatetime", SType::Date},  {"tdate", SType::Date},     {"ttime", SType::Date},
        {"set", SType::Set},
    };
    // When a pointer is given it is always written, with false for every name other than the three
    // date types.
    if (isDateTime)
        *isDateTime =
            lower == QLatin1String("tdatetime") || lower == QLatin1String("tdate") || lower == QLatin1String("ttime");
    return types.value(lower, SType::Any);
}

// Frames at the top level: the main block's temporaries.
Frame Compiler::constFrame(Interpreter& in, Program& program)
{
    // A compile-time constant gets no real locals: its frame's local storage is one shared static
    // Value. Interpreter::compile sizes program.globals only after compileProgram returns, so
    // during compiling this points at an empty vector's storage.
    static Value none[1];
    return Frame{none, program.globals.data(), &in};
}

// Looks from the innermost scope outward: the current routine's types, then each enclosing routine
// from the nearest (the back of m_enclosing), then the globals. An inner declaration therefore
// shadows an outer one of the same name. The pointer refers into a hash, so callers copy it before
// any further type is declared.
const Compiler::TypeDesc* Compiler::findType(const QString& lower) const
{
    if (auto it = m_localTypes.constFind(lower); it != m_localTypes.constEnd())
        return &it.value();
    for (auto c = m_enclosing.rbegin(); c != m_enclosing.rend(); ++c) {
        if (auto it = c->types.constFind(lower); it != c->types.constEnd())
            return &it.value();
    }
    if (auto it = m_globalTypes.constFind(lower); it != m_globalTypes.constEnd())
        return &it.value();
    return nullptr;
}

// Resolves a type reference in this order: arrays, set, enum, subrange, declared names, then
// built-in names. A null node or one with empty text gives a default TypeDesc. Because declared
// names are tried before built-ins, a declared type called "integer" hides the built-in one.
Compiler::TypeDesc Compiler::typeDesc(Node* typeRef)
{
    TypeDesc desc;
    if (!typeRef || typeRef->text.isEmpty())
        return desc;
    const QString lower = typeRef->text.toLower();
    // The last kid is the element type and every kid before it is one index type.
    if (lower == QLatin1String("array") && typeRef->kind == NodeKind::TypeRef) {
        // array[a..b, c..d] of T is array[a..b] of array[c..d] of T: built from the inside out.
        const TypeDesc element = typeDesc(typeRef->kids.empty() ? nullptr : typeRef->kids.back().get());
        VarInit init = element.init;
        const size_t indexCount = typeRef->kids.empty() ? 0 : typeRef->kids.size() - 1;
        // Far more than any report needs; a typo such as 1..10000000000 must not eat memory.
        constexpr qint64 kMaxStaticArray = 10'000'000;
        // The running product of the extents of all static dimensions, checked after each step.
        qint64 total = 1;
        // With no index types, as in `array of integer`, the result is a dynamic array whose
        // element is the element type.
        if (indexCount == 0) {
            VarInit dynamic;
            dynamic.isArray = true;
            dynamic.element = std::make_shared<VarInit>(init);
            init = dynamic;
        }
        // Walks the indices from last to first, so each new level wraps the one built before it.
        // For array[1..2, 0..9] of T, the first step makes 0..9 of T; the second makes 1..2 whose
        // element is that array.
        for (size_t i = indexCount; i-- > 0;) {
            Node* index = typeRef->kid(i);
            VarInit arr;
            arr.isArray = arr.isStatic = true;
            // Literal bounds are evaluated as constants now. When the lower bound is a string, as
            // in 'a'..'z', the index is a character index.
            if (index->kind == NodeKind::Range) {
                const Value low = constantValue(*index->kid(0)), high = constantValue(*index->kid(1));
                try {
                    arr.low = low.toOrdinal();
                    arr.high = high.toOrdinal();
                } catch (const ConversionError&) {
                    fail(index->pos, QStringLiteral("Ordinal type expected"));
                }
                arr.charIndex = low.isString();
            } else {
                // A named index type must be ordinal. For example, boolean gives 0..1 and byte
                // gives 0..255; string is rejected.
                const TypeDesc t = typeDesc(index);
                if (!t.ordinal)
                    fail(index->pos, QStringLiteral("Ordinal type expected"));
                arr.low = t.low;
                arr.high = t.high;
                arr.charIndex = t.isChar;
            }
            // The first test rejects an extent over 10,000,000. The second allows high = low - 1,
            // as in 1..0, which is an empty dimension, but rejects anything lower, such as 1..-1.
            if (arr.high - arr.low >= kMaxStaticArray || arr.high < arr.low - 1)
                fail(index->pos, QStringLiteral("Array too large"));
            // An empty dimension counts as 1 so it cannot zero the product. Each extent is at most
            // 10^7 and the product is checked after every step, so it never exceeds 10^14 before
            // the check. For [0..999, 0..99999], 1000 × 100000 = 10^8, so it fails.
            total *= std::max<qint64>(1, arr.high - arr.low + 1);
            if (total > kMaxStaticArray)
                fail(index->pos, QStringLiteral("Array too large"));
            arr.element = std::make_shared<VarInit>(init);
            init = arr;
        }
        desc.init = init;
        return desc;
    }
    if (lower == QLatin1String("set")) {
        desc.init.type = SType::Set;
        return desc;
    }
    if (lower == QLatin1String("enum")) {
        // The members are constants 0, 1, 2... where the type is declared.
        QHash<QString, Value>& consts = m_topLevel ? m_globalConsts : m_localConsts;
        // For (Red, Green, Blue) this gives Red = 0, Green = 1, Blue = 2, with low 0 and high 2.
        // An empty member list would give high -1.
        qint64 n = 0;
        for (const NodePtr& k : typeRef->kids) {
            const QString member = k->text.toLower();
            // At top level a member may not reuse a global variable's name either. Inside a
            // routine only the local constants are checked.
            if (consts.contains(member) || (m_topLevel && m_globalSlots.contains(member)))
                fail(k->pos, QStringLiteral("Identifier redeclared: '%1'").arg(k->text));
            consts.insert(member, Value(n++));
        }
        desc.init.type = SType::Int;
        desc.ordinal = true;
        desc.low = 0;
        desc.high = n - 1;
        return desc;
    }
    if (lower == QLatin1String("subrange")) {
        // Both bounds must be constant ordinals. The lower bound's kind decides the type: 'a'..'z'
        // is Char, False..True is Bool, and 1..10 is Int. Equal bounds such as 5..5 are allowed.
        const Value low = constantValue(*typeRef->kid(0)), high = constantValue(*typeRef->kid(1));
        try {
            desc.low = low.toOrdinal();
            desc.high = high.toOrdinal();
        } catch (const ConversionError&) {
            fail(typeRef->pos, QStringLiteral("Ordinal type expected"));
        }
        if (desc.high < desc.low)
            fail(typeRef->pos, QStringLiteral("High range limit < low range limit"));
        desc.ordinal = true;
        desc.isChar = low.isString();
        desc.isBool = low.type() == ValueType::Boolean;
        desc.init.type = desc.isChar ? SType::Char : desc.isBool ? SType::Bool : SType::Int;
        return desc;
    }
    if (const TypeDesc* declared = findType(lower))
        return *declared;
    // An unknown name is Any with no range, so it cannot index a static array.
    desc.init.type = typeOfName(lower, nullptr);
    if (builtinRange(lower, desc.low, desc.high)) {
        desc.ordinal = true;
        desc.isChar = desc.init.type == SType::Char;
        desc.isBool = desc.init.type == SType::Bool;
    }
    return desc;
}

// Registers a named type in the global table at top level, otherwise in the current routine's
// table. Only the same table is checked, so a routine's type may shadow a global one. The body is
// resolved before the name is inserted, so a type cannot refer to itself.
void Compiler::declareType(Node& decl)
{
    const QString lower = decl.text.toLower();
    QHash<QString, TypeDesc>& types = m_topLevel ? m_globalTypes : m_localTypes;
    if (types.contains(lower))
        fail(decl.pos, QStringLiteral("Identifier redeclared: '%1'").arg(decl.text));
    types.insert(lower, typeDesc(decl.kid(0)));
}

// The value of a typed constant array: (1, 2, 3), with nested lists for more dimensions.
Value Compiler::arrayConstant(Node& list, const VarInit& init)
{
    // Only an array type accepts a parenthesised list. A typed constant of any other type given a
    // list fails here.
    if (!init.isArray)
        fail(list.pos, QStringLiteral("Only an array constant takes a list of values"));
    // A static array needs exactly one value per index: array[1..3] needs 3 values. A dynamic
    // array takes as many values as are listed.
    const qint64 count = init.isStatic ? init.high - init.low + 1 : qint64(list.kids.size());
    if (qint64(list.kids.size()) != count)
        fail(list.pos, QStringLiteral("Expected %1 values, found %2").arg(count).arg(list.kids.size()));
    static const VarInit variant;
    // When the init has no element description, a default VarInit stands in for the elements.
    const VarInit& element = init.element ? *init.element : variant;
    auto data = std::make_shared<ArrayData>();
    // A dynamic array constant is indexed from 0; a static one keeps its declared low bound.
    data->low = init.isStatic ? init.low : 0;
    data->charIndex = init.charIndex;
    for (const NodePtr& k : list.kids) {
        // A nested list builds the next dimension recursively against the element description.
        if (k->kind == NodeKind::ArrayLit) {
            data->items.append(arrayConstant(*k, element));
            continue;
        }
        Value v = constantValue(*k);
        try {
            // Each value is converted to the element type. A conversion failure is reported at
            // that item's own position, not at the list's position.
            data->items.append(element.type == SType::Any ? v : coerce(v, element.type));
        } catch (const ConversionError& e) {
            fail(k->pos, e.message);
        }
    }
    return Value::array(std::move(data));
}

// Compiles the expression and evaluates it immediately in the top-level constant frame, so 2 * 3
// yields 6 at compile time. Runtime and conversion errors become compile errors at the
// expression's position.
Value Compiler::constantValue(Node& expr)
{
    ExprPtr e = compileExpr(expr);
    Frame f = constFrame(in, program);
    try {
        return e->eval(f);
    } catch (const ScriptError& err) {
        fail(expr.pos, err.message);
    } catch (const ConversionError& err) {
        fail(expr.pos, err.message);
    }
}

// Slot numbers are the positions in the current routine's slot list and are never reused. Only the
// innermost scope is checked, so a name may shadow one in an outer scope of the same routine. An
// empty name makes an anonymous slot that no lookup can find.
int Compiler::addLocal(const QString& name, const VarInit& init, SourcePos pos)
{
    const QString lower = name.toLower();
    if (!name.isEmpty() && m_scopes.back().contains(lower))
        fail(pos, QStringLiteral("Identifier redeclared: '%1'").arg(name));
    const int slot = int(m_routine->slots.size());
    m_routine->slots.push_back(init);
    if (!name.isEmpty())
        m_scopes.back().insert(lower, slot);
    return slot;
}

void Compiler::declareLocals(Node& decl, std::vector<StmtPtr>* initializers)
{
    // A constant may carry a declared type in kid(0); its value is in kid(1). A typed scalar is
    // converted here, while an array constant was already converted element by element in
    // arrayConstant.
    if (decl.kind == NodeKind::ConstDecl) {
        const QString lower = decl.text.toLower();
        if ((m_topLevel ? m_globalConsts : m_localConsts).contains(lower))
            fail(decl.pos, QStringLiteral("Identifier redeclared: '%1'").arg(decl.text));
        const VarInit init = varInit(decl.kid(0));
        Value v =
            decl.kid(1)->kind == NodeKind::ArrayLit ? arrayConstant(*decl.kid(1), init) : constantValue(*decl.kid(1));
        if (init.type != SType::Any && !init.isArray) {
            try {
                v = coerce(v, init.type);
            } catch (const ConversionError& e) {
                fail(decl.kid(1)->pos, e.message);
            }
        }
        (m_topLevel ? m_globalConsts : m_localConsts).insert(lower, v);
        return;
    }
    if (decl.kind == NodeKind::TypeDecl) {
        declareType(decl);
        return;
    }
    // VarDecl: names, then an optional type, then an optional initial value.
    Node* type = nullptr;
    Node* value = nullptr;
    std::vector<Node*> names;
    // Names are taken until the first TypeRef appears. Anything after the type, or any kid that is
    // neither a name nor a TypeRef, is the initial value. For `a, b: integer = 5`, the names are a
    // and b, the type is integer and the value is 5.
    for (const NodePtr& k : decl.kids) {
        if (k->kind == NodeKind::Name && !type)
            names.push_back(k.get());
        else if (k->kind == NodeKind::TypeRef && !type)
            type = k.get();
        else
            value = k.get();
    }
    const VarInit init = varInit(type);
    for (Node* n : names) {
        const QString lower = n->text.toLower();
        ExprPtr target;
        // A global gets the next slot in program.globalInit. An array variable is accessed with
        // type Any, so its element type is not fixed in the access expression.
        if (m_topLevel) {
            if (m_globalSlots.contains(lower))
                fail(n->pos, QStringLiteral("Identifier redeclared: '%1'").arg(n->text));
            const int slot = int(program.globalInit.size());
            program.globalInit.push_back(init);
            m_globalSlots.insert(lower, slot);
            target = std::make_unique<GlobalExpr>(slot, init.isArray ? SType::Any : init.type);
        } else {
            // A local is checked against local constants here and against its own scope in
            // addLocal, but not against globals, so it may shadow a global.
            if (m_localConsts.contains(lower))
                fail(n->pos, QStringLiteral("Identifier redeclared: '%1'").arg(n->text));
            const int slot = addLocal(n->text, init, n->pos);
            target = std::make_unique<LocalExpr>(slot, init.isArray ? SType::Any : init.type);
        }
        // Each name gets its own assignment, and the value is compiled once per name. For `a, b:
        // integer = f()` there are two assignments, each calling f. An array literal is built at
        // compile time as a ready value.
        if (value && initializers) {
            auto assign = std::make_unique<AssignStmt>();
            assign->pos = n->pos;
            assign->target = std::move(target);
            if (value->kind == NodeKind::ArrayLit) {
                auto start = std::make_unique<ArrayStartExpr>();
                start->value = arrayConstant(*value, init);
                assign->value = std::move(start);
            } else {
                assign->value = compileExpr(*value);
            }
            initializers->push_back(std::move(assign));
        }
    }
}

// `+` in op marks an overload and intValue 1 marks a forward declaration. At level 1 the name may
// not clash with a global variable or constant; deeper, it may not clash with a visible local or a
// local constant.
ScriptRoutine* Compiler::declareRoutine(Node& node, QHash<QString, ScriptRoutine*>& table, int level)
{
    const QString lower = node.text.toLower();
    const bool overload = node.op == Tok::Plus;
    ScriptRoutine* existing = table.value(lower);
    const bool isForward = node.intValue == 1;
    if (level == 1 && (m_globalSlots.contains(lower) || m_globalConsts.contains(lower)))
        fail(node.pos, QStringLiteral("Identifier redeclared: '%1'").arg(node.text));
    if (level > 1 && (findLocal(lower) >= 0 || m_localConsts.contains(lower)))
        fail(node.pos, QStringLiteral("Identifier redeclared: '%1'").arg(node.text));
    // Parameters as written, to match a body to its forward declaration among overloads.
    int written = 0;
    // Counts the parameter names written in each group. A body is matched to its forward
    // declaration by this count alone.
    for (const NodePtr& p : node.kid(0)->kids) {
        for (const NodePtr& k : p->kids)
            written += k->kind == NodeKind::Name ? 1 : 0;
    }
    // The first forward declaration in the overload chain with the same count receives this body.
    // If two forward overloads share a count, the earlier one gets the first body.
    for (ScriptRoutine* r = existing; r; r = r->nextOverload) {
        if (!r->hasBody && !isForward && r->paramCount == written) {
            r->hasBody = true; // the forward declaration gets its body
            m_routineOf.insert(&node, r);
            return r;
        }
    }
    // A second routine of the same name is allowed only when both it and the first routine in the
    // chain are marked as overloads.
    if (existing && !(overload && existing->overloaded))
        fail(node.pos, QStringLiteral("Identifier redeclared: '%1'").arg(node.text));
    auto routine = std::make_unique<ScriptRoutine>();
    routine->name = node.text;
    routine->pos = node.pos;
    routine->isFunction = node.flag;
    routine->hasBody = !isForward;
    routine->level = level;
    routine->overloaded = overload;
    Node* params = node.kid(0);
    // Catches a parameter name repeated anywhere in the list, across groups as well as within one
    // group.
    QSet<QString> seen;
    for (const NodePtr& p : params->kids) {
        Node* type = nullptr;
        Node* def = nullptr;
        std::vector<Node*> names;
        for (const NodePtr& k : p->kids) {
            if (k->kind == NodeKind::Name && !type)
                names.push_back(k.get());
            else if (k->kind == NodeKind::TypeRef && !type)
                type = k.get();
            else
                def = k.get();
        }
        // An array parameter keeps its declared type for what SetLength and `out` make of it.
        const VarInit init = varInit(type);
        // `array of T` takes any array, seen from index 0.
        const bool open = init.isArray && !init.isStatic;
        // All names in one group share that group's type, var flag, out flag and default.
        for (Node* n : names) {
            if (seen.contains(n->text.toLower()))
                fail(n->pos, QStringLiteral("Identifier redeclared: '%1'").arg(n->text));
            seen.insert(n->text.toLower());
            routine->slots.push_back(init);
            routine->byRef.push_back(p->flag);
            routine->openArray.push_back(open);
            routine->out.push_back(p->op == Tok::Out);
            // A default value is evaluated to a constant now. The var check follows, so a default
            // that cannot be evaluated is reported before that check.
            routine->defaults.push_back(def ? std::make_unique<ConstExpr>(constantValue(*def)) : nullptr);
            if (def && p->flag)
                fail(def->pos, QStringLiteral("A var parameter cannot have a default value"));
        }
    }
    // At this point the slots hold only the parameters, so their count is the parameter count.
    routine->paramCount = int(routine->slots.size());
    for (size_t i = 0; i < routine->byRef.size(); ++i) {
        routine->hasByRef = routine->hasByRef || routine->byRef[i];
        routine->hasOpenArray = routine->hasOpenArray || routine->openArray[i];
        routine->hasOut = routine->hasOut || routine->out[i];
    }
    // A function's Result takes the slot right after the parameters. Its type comes from kid(1).
    if (routine->isFunction) {
        routine->resultSlot = routine->paramCount;
        const VarInit result = varInit(node.kid(1));
        routine->slots.push_back(result);
    }
    ScriptRoutine* made = routine.get();
    // An overload is appended to the end of the chain and owned by program.nested, even at level
    // 1. Only the first routine of a name goes into the table.
    if (existing) {
        ScriptRoutine* last = existing;
        while (last->nextOverload)
            last = last->nextOverload;
        last->nextOverload = made;
        program.nested.push_back(std::move(routine));
    } else {
        table.insert(lower, made);
        if (level == 1)
            program.routines.push_back(std::move(routine));
        else
            program.nested.push_back(std::move(routine));
    }
    // Pass 2 and compileRoutineBody find the routine for a node through this map, including a
    // forward declaration that received a body.
    m_routineOf.insert(&node, made);
    return made;
}

void Compiler::compileRoutineBody(Node& node, ScriptRoutine* routine, int level)
{
    // A forward declaration has no body to compile. A null routine means its declaration failed
    // and was already reported.
    if (!routine || node.intValue == 1)
        return;
    // The routine around this one (or the main block) becomes an enclosing scope.
    Context saved;
    // The caller's whole context is moved out and replaced. Only a nested routine pushes it onto
    // m_enclosing, so a level-1 routine sees the global tables but not the main block's scopes.
    saved.routine = m_routine;
    saved.level = m_level;
    saved.scopes = std::move(m_scopes);
    saved.consts = std::move(m_localConsts);
    saved.types = std::move(m_localTypes);
    saved.routines = std::move(m_localRoutines);
    saved.withSlots = std::move(m_withSlots);
    saved.loopDepth = m_loopDepth;
    const bool wasTop = m_topLevel;
    if (level > 1)
        m_enclosing.push_back(saved);
    // Puts the caller's context back when this function leaves by any path, including an exception
    // thrown during parameter or body compiling.
    struct Restore {
        Compiler& c;
        Context& saved;
        bool wasTop;
        int level;
        ~Restore()
        {
            if (level > 1)
                c.m_enclosing.pop_back();
            c.m_routine = saved.routine;
            c.m_level = saved.level;
            c.m_scopes = std::move(saved.scopes);
            c.m_localConsts = std::move(saved.consts);
            c.m_localTypes = std::move(saved.types);
            c.m_localRoutines = std::move(saved.routines);
            c.m_withSlots = std::move(saved.withSlots);
            c.m_loopDepth = saved.loopDepth;
            c.m_topLevel = wasTop;
        }
    } restore{*this, saved, wasTop, level};
    m_routine = routine;
    m_level = level;
    m_topLevel = false;
    // Starts the routine with one fresh scope and no local constants, types, routines, with-slots
    // or loop depth.
    m_scopes.assign(1, {});
    m_localConsts.clear();
    m_localTypes.clear();
    m_localRoutines.clear();
    m_withSlots.clear();
    m_loopDepth = 0;
    // Parameter names, then Result.
    int slot = 0;
    // Numbers parameters in the same order declareRoutine stored their slots. For (a, b: integer;
    // c: string), a = 0, b = 1 and c = 2, and a function's Result is 3. Locals declared later come
    // after these.
    for (const NodePtr& p : node.kid(0)->kids) {
        for (const NodePtr& k : p->kids) {
            if (k->kind == NodeKind::Name)
                m_scopes.back().insert(k->text.toLower(), slot++);
            else
                break;
        }
    }
    if (routine->isFunction)
        m_scopes.back().insert(QStringLiteral("result"), routine->resultSlot);
    std::vector<StmtPtr> initializers;
    Node* body = nullptr;
    // Kids 0 and 1 are the parameters and result type. Unlike the top level, each nested routine
    // is declared and compiled in one step, in source order. A failed declaration is reported, and
    // compiling goes on with the next one.
    for (size_t i = 2; i < node.kids.size(); ++i) {
        Node* k = node.kid(i);
        if (k->kind == NodeKind::Compound) {
            body = k;
            continue;
        }
        try {
            if (k->kind == NodeKind::Routine)
                compileRoutineBody(*k, declareRoutine(*k, m_localRoutines, level + 1), level + 1);
            else
                declareLocals(*k, &initializers);
        } catch (const CompileError& e) {
            report(e);
        }
    }
    auto block = std::make_unique<BlockStmt>();
    block->pos = node.pos;
    block->body = std::move(initializers);
    // A statement that fails to compile is reported and left out, and the remaining statements are
    // still compiled.
    if (body) {
        for (const NodePtr& s : body->kids) {
            try {
                block->body.push_back(compileStatement(*s));
            } catch (const CompileError& e) {
                report(e);
            }
        }
    }
    // A body of one statement is run as that statement (its errors carry its own place either way).
    routine->entry = block->body.size() == 1 ? block->body.front().get() : block.get();
    routine->body = std::move(block);
    // What each local starts as, made once for every call.
    routine->startValues.clear();
    routine->startsAsArray.clear();
    routine->hasArrayLocals = false;
    // Entries are indexed from the first slot after the parameters, so startValues[0] is a
    // function's Result slot. An array slot's entry is an empty placeholder, marked in
    // startsAsArray.
    for (size_t i = size_t(routine->paramCount); i < routine->slots.size(); ++i) {
        const VarInit& init = routine->slots[i];
        routine->startsAsArray.push_back(init.isArray);
        routine->hasArrayLocals = routine->hasArrayLocals || init.isArray;
        routine->startValues.push_back(init.isArray ? Value() : initialValue(init));
    }
    routine->paramTypes.clear();
    for (int i = 0; i < routine->paramCount; ++i)
        routine->paramTypes.push_back(routine->slots[size_t(i)].type);
    // True only when there are at most kInline slots and every slot, parameters included, is a
    // non-array Int, Float, Bool or Date. A function with two integer parameters and an integer
    // Result qualifies.
    routine->scalarFrame = routine->slots.size() <= FrameSlots::kInline;
    for (const VarInit& init : routine->slots) {
        const bool scalar = init.type == SType::Int || init.type == SType::Float || init.type == SType::Bool
                            || init.type == SType::Date;
        routine->scalarFrame = routine->scalarFrame && scalar && !init.isArray;
    }
}

// Builds the main routine at level 0, then makes two passes over the top-level nodes.
void Compiler::compileProgram(Node& root)
{
    program.main = std::make_unique<ScriptRoutine>();
    program.main->name = QStringLiteral("main");
    program.main->hasBody = true;
    program.main->level = 0;
    m_routine = program.main.get();
    m_scopes.assign(1, {});
    // Pass 1: every global, constant, type and routine, so routines may call each other in any
    // order.
    auto mainBlock = std::make_unique<BlockStmt>();
    // Each global initializer is tagged with its declaring node so that pass 2 can emit it where
    // that declaration stands.
    std::vector<std::pair<Node*, StmtPtr>> globalInits;
    for (const NodePtr& k : root.kids) {
        try {
            if (k->kind == NodeKind::VarDecl || k->kind == NodeKind::ConstDecl || k->kind == NodeKind::TypeDecl) {
                std::vector<StmtPtr> inits;
                declareLocals(*k, &inits);
                for (StmtPtr& s : inits)
                    globalInits.emplace_back(k.get(), std::move(s));
            } else if (k->kind == NodeKind::Routine) {
                declareRoutine(*k, program.byName, 1);
            }
        } catch (const CompileError& e) {
            report(e);
        }
    }
    // Checks only the level-1 table. Nested forward declarations are not checked here.
    for (const auto& [name, first] : program.byName.asKeyValueRange()) {
        for (const ScriptRoutine* routine = first; routine; routine = routine->nextOverload) {
            if (!routine->hasBody)
                diagnostics.append(
                    {routine->pos, QStringLiteral("Unsatisfied forward declaration: '%1'").arg(routine->name)});
        }
    }
    // Pass 2: bodies, and the main block's statements with the global initial values where
    // they stand.
    size_t nextInit = 0;
    for (const NodePtr& k : root.kids) {
        try {
            switch (k->kind) {
            // Units were loaded in Interpreter::compile, and constants and types were fully
            // handled in pass 1.
            case NodeKind::Uses:
            case NodeKind::ConstDecl:
            case NodeKind::TypeDecl:
                break;
            case NodeKind::VarDecl:
                while (nextInit < globalInits.size() && globalInits[nextInit].first == k.get())
                    mainBlock->body.push_back(std::move(globalInits[nextInit++].second));
                break;
            case NodeKind::Routine:
                // The lookup gives null when the declaration failed in pass 1, and
                // compileRoutineBody then does nothing.
                compileRoutineBody(*k, m_routineOf.value(k.get()), 1);
                break;
            // Any other top-level node is a statement of the main block.
            default:
                mainBlock->body.push_back(compileStatement(*k));
                break;
            }
        } catch (const CompileError& e) {
            report(e);
        }
    }
    program.main->body = std::move(mainBlock);
}

// The interpreter's entry to compiling, kept here beside the compiler it runs, so the
// interpreter needs nothing of the compiler.
bool Interpreter::compile(const QString& source)
{
    // The previous program is dropped first, so a failed compile leaves no program.
    m_program.reset();
    m_diagnostics.clear();
    Parser parser(source);
    NodePtr root = parser.parseProgram();
    m_diagnostics = parser.diagnostics();
    // Parse errors stop here, before any unit is loaded.
    if (!m_diagnostics.isEmpty())
        return false;
    for (const NodePtr& k : root->kids) {
        if (k->kind != NodeKind::Uses)
            continue;
        for (const NodePtr& unit : k->kids) {
            // A missing unit is recorded, but compiling still runs so that its errors are reported
            // too. The result is still failure.
            if (!loadLibrary(unit->text))
                m_diagnostics.append({unit->pos, QStringLiteral("Unit not found: '%1'").arg(unit->text)});
        }
    }
    auto program = std::make_unique<Program>();
    Compiler compiler(*this, *program, m_diagnostics);
    compiler.compileProgram(*root);
    if (!m_diagnostics.isEmpty())
        return false;
    // The global storage is sized to one value per declared global only on success.
    program->globals.resize(program->globalInit.size());
    m_program = std::move(program);
    return true;
}

} // namespace Script
