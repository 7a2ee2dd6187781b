#include "platform/script/lang/compiler.h"

#include "platform/script/lang/interpreter.h"
#include "platform/script/lang/parser.h"

#include <QSet>

#include <cmath>
#include <limits>

namespace Script {

namespace {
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

SType typeOfName(const QString& lower, bool* isDateTime)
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
    if (isDateTime)
        *isDateTime =
            lower == QLatin1String("tdatetime") || lower == QLatin1String("tdate") || lower == QLatin1String("ttime");
    return types.value(lower, SType::Any);
}

// The range of a built-in ordinal type. Integer types keep 64 bits in use; their ranges matter
// only for Low, High and the bounds of an array they index.
bool builtinRange(const QString& lower, qint64& low, qint64& high)
{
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
    const auto it = ranges.constFind(lower);
    if (it == ranges.constEnd())
        return false;
    low = it->first;
    high = it->second;
    return true;
}

// Frames at the top level: the main block's temporaries.
Frame constFrame(Interpreter& in, Program& program)
{
    static Value none[1];
    return Frame{none, program.globals.data(), &in};
}
}

// ---------------------------------------------------------------------------------------------
// Declarations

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

Compiler::TypeDesc Compiler::typeDesc(Node* typeRef)
{
    TypeDesc desc;
    if (!typeRef || typeRef->text.isEmpty())
        return desc;
    const QString lower = typeRef->text.toLower();
    if (lower == QLatin1String("array") && typeRef->kind == NodeKind::TypeRef) {
        // array[a..b, c..d] of T is array[a..b] of array[c..d] of T: built from the inside out.
        const TypeDesc element = typeDesc(typeRef->kids.empty() ? nullptr : typeRef->kids.back().get());
        VarInit init = element.init;
        const size_t indexCount = typeRef->kids.empty() ? 0 : typeRef->kids.size() - 1;
        // Far more than any report needs; a typo such as 1..10000000000 must not eat memory.
        constexpr qint64 kMaxStaticArray = 10'000'000;
        qint64 total = 1;
        if (indexCount == 0) {
            VarInit dynamic;
            dynamic.isArray = true;
            dynamic.element = std::make_shared<VarInit>(init);
            init = dynamic;
        }
        for (size_t i = indexCount; i-- > 0;) {
            Node* index = typeRef->kid(i);
            VarInit arr;
            arr.isArray = arr.isStatic = true;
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
                const TypeDesc t = typeDesc(index);
                if (!t.ordinal)
                    fail(index->pos, QStringLiteral("Ordinal type expected"));
                arr.low = t.low;
                arr.high = t.high;
                arr.charIndex = t.isChar;
            }
            if (arr.high - arr.low >= kMaxStaticArray || arr.high < arr.low - 1)
                fail(index->pos, QStringLiteral("Array too large"));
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
        qint64 n = 0;
        for (const NodePtr& k : typeRef->kids) {
            const QString member = k->text.toLower();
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
    desc.init.type = typeOfName(lower, nullptr);
    if (builtinRange(lower, desc.low, desc.high)) {
        desc.ordinal = true;
        desc.isChar = desc.init.type == SType::Char;
        desc.isBool = desc.init.type == SType::Bool;
    }
    return desc;
}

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
    if (!init.isArray)
        fail(list.pos, QStringLiteral("Only an array constant takes a list of values"));
    const qint64 count = init.isStatic ? init.high - init.low + 1 : qint64(list.kids.size());
    if (qint64(list.kids.size()) != count)
        fail(list.pos, QStringLiteral("Expected %1 values, found %2").arg(count).arg(list.kids.size()));
    static const VarInit variant;
    const VarInit& element = init.element ? *init.element : variant;
    auto data = std::make_shared<ArrayData>();
    data->low = init.isStatic ? init.low : 0;
    data->charIndex = init.charIndex;
    for (const NodePtr& k : list.kids) {
        if (k->kind == NodeKind::ArrayLit) {
            data->items.append(arrayConstant(*k, element));
            continue;
        }
        Value v = constantValue(*k);
        try {
            data->items.append(element.type == SType::Any ? v : coerce(v, element.type));
        } catch (const ConversionError& e) {
            fail(k->pos, e.message);
        }
    }
    return Value::array(std::move(data));
}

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
        if (m_topLevel) {
            if (m_globalSlots.contains(lower))
                fail(n->pos, QStringLiteral("Identifier redeclared: '%1'").arg(n->text));
            const int slot = int(program.globalInit.size());
            program.globalInit.push_back(init);
            m_globalSlots.insert(lower, slot);
            target = std::make_unique<GlobalExpr>(slot, init.isArray ? SType::Any : init.type);
        } else {
            if (m_localConsts.contains(lower))
                fail(n->pos, QStringLiteral("Identifier redeclared: '%1'").arg(n->text));
            const int slot = addLocal(n->text, init, n->pos);
            target = std::make_unique<LocalExpr>(slot, init.isArray ? SType::Any : init.type);
        }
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
    for (const NodePtr& p : node.kid(0)->kids) {
        for (const NodePtr& k : p->kids)
            written += k->kind == NodeKind::Name ? 1 : 0;
    }
    for (ScriptRoutine* r = existing; r; r = r->nextOverload) {
        if (!r->hasBody && !isForward && r->paramCount == written) {
            r->hasBody = true; // the forward declaration gets its body
            m_routineOf.insert(&node, r);
            return r;
        }
    }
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
        for (Node* n : names) {
            if (seen.contains(n->text.toLower()))
                fail(n->pos, QStringLiteral("Identifier redeclared: '%1'").arg(n->text));
            seen.insert(n->text.toLower());
            routine->slots.push_back(init);
            routine->byRef.push_back(p->flag);
            routine->openArray.push_back(open);
            routine->out.push_back(p->op == Tok::Out);
            routine->defaults.push_back(def ? std::make_unique<ConstExpr>(constantValue(*def)) : nullptr);
            if (def && p->flag)
                fail(def->pos, QStringLiteral("A var parameter cannot have a default value"));
        }
    }
    routine->paramCount = int(routine->slots.size());
    for (size_t i = 0; i < routine->byRef.size(); ++i) {
        routine->hasByRef = routine->hasByRef || routine->byRef[i];
        routine->hasOpenArray = routine->hasOpenArray || routine->openArray[i];
        routine->hasOut = routine->hasOut || routine->out[i];
    }
    if (routine->isFunction) {
        routine->resultSlot = routine->paramCount;
        const VarInit result = varInit(node.kid(1));
        routine->slots.push_back(result);
    }
    ScriptRoutine* made = routine.get();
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
    m_routineOf.insert(&node, made);
    return made;
}

void Compiler::compileRoutineBody(Node& node, ScriptRoutine* routine, int level)
{
    if (!routine || node.intValue == 1)
        return;
    // The routine around this one (or the main block) becomes an enclosing scope.
    Context saved;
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
    m_scopes.assign(1, {});
    m_localConsts.clear();
    m_localTypes.clear();
    m_localRoutines.clear();
    m_withSlots.clear();
    m_loopDepth = 0;
    // Parameter names, then Result.
    int slot = 0;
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
    for (size_t i = size_t(routine->paramCount); i < routine->slots.size(); ++i) {
        const VarInit& init = routine->slots[i];
        routine->startsAsArray.push_back(init.isArray);
        routine->hasArrayLocals = routine->hasArrayLocals || init.isArray;
        routine->startValues.push_back(init.isArray ? Value() : initialValue(init));
    }
    routine->paramTypes.clear();
    for (int i = 0; i < routine->paramCount; ++i)
        routine->paramTypes.push_back(routine->slots[size_t(i)].type);
    routine->scalarFrame = routine->slots.size() <= FrameSlots::kInline;
    for (const VarInit& init : routine->slots) {
        const bool scalar = init.type == SType::Int || init.type == SType::Float || init.type == SType::Bool
                            || init.type == SType::Date;
        routine->scalarFrame = routine->scalarFrame && scalar && !init.isArray;
    }
}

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
            case NodeKind::Uses:
            case NodeKind::ConstDecl:
            case NodeKind::TypeDecl:
                break;
            case NodeKind::VarDecl:
                while (nextInit < globalInits.size() && globalInits[nextInit].first == k.get())
                    mainBlock->body.push_back(std::move(globalInits[nextInit++].second));
                break;
            case NodeKind::Routine:
                compileRoutineBody(*k, m_routineOf.value(k.get()), 1);
                break;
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

// ---------------------------------------------------------------------------------------------
// Statements

StmtPtr Compiler::compileCompound(Node& node)
{
    auto block = std::make_unique<BlockStmt>();
    block->pos = node.pos;
    for (const NodePtr& s : node.kids) {
        try {
            block->body.push_back(compileStatement(*s));
        } catch (const CompileError& e) {
            report(e);
        }
    }
    return block;
}

StmtPtr Compiler::compileStatement(Node& node)
{
    StmtPtr out;
    switch (node.kind) {
    case NodeKind::Compound:
        out = compileCompound(node);
        break;
    case NodeKind::Assign:
        out = compileAssign(node);
        break;
    case NodeKind::ExprStmt: {
        auto s = std::make_unique<ExprStmt>();
        Node* e = node.kid(0);
        if (e->kind == NodeKind::Name) {
            // A bare name as a statement is a call without arguments.
            std::vector<Node*> none;
            s->expr = compileName(e->text, e->pos, &none, true);
        } else if (e->kind == NodeKind::Member) {
            auto call = std::make_unique<MethodCallExpr>();
            call->pos = e->pos;
            call->object = compileExpr(*e->kid(0));
            call->name = e->text;
            s->expr = std::move(call);
        } else if (e->kind == NodeKind::Call) {
            s->expr = compileExpr(*e);
        } else {
            fail(node.pos, QStringLiteral("Statement expected, but expression found"));
        }
        out = std::move(s);
        break;
    }
    case NodeKind::If: {
        auto s = std::make_unique<IfStmt>();
        s->condition = compileExpr(*node.kid(0));
        s->then = compileStatement(*node.kid(1));
        if (node.kid(2))
            s->otherwise = compileStatement(*node.kid(2));
        out = std::move(s);
        break;
    }
    case NodeKind::Case: {
        auto s = std::make_unique<CaseStmt>();
        s->selector = compileExpr(*node.kid(0));
        for (size_t i = 1; i < node.kids.size(); ++i) {
            Node* k = node.kid(i);
            if (k->kind == NodeKind::Compound) {
                s->otherwise = compileCompound(*k);
                continue;
            }
            CaseStmt::Arm arm;
            for (const NodePtr& label : k->kid(0)->kids) {
                if (label->kind == NodeKind::Range)
                    arm.labels.emplace_back(constantValue(*label->kid(0)), constantValue(*label->kid(1)));
                else {
                    const Value v = constantValue(*label);
                    arm.labels.emplace_back(v, v);
                }
            }
            arm.body = compileStatement(*k->kid(1));
            s->arms.push_back(std::move(arm));
        }
        out = std::move(s);
        break;
    }
    case NodeKind::For:
        out = compileFor(node);
        break;
    case NodeKind::ForIn: {
        auto s = std::make_unique<ForInStmt>();
        Node name(NodeKind::Name, node.pos);
        name.text = node.text;
        s->variable = compileTarget(name);
        s->collection = compileExpr(*node.kid(0));
        s->setLiteral = node.kid(0)->kind == NodeKind::SetLit;
        ++m_loopDepth;
        s->body = compileStatement(*node.kid(1));
        --m_loopDepth;
        out = std::move(s);
        break;
    }
    case NodeKind::While: {
        auto s = std::make_unique<WhileStmt>();
        s->condition = compileExpr(*node.kid(0));
        ++m_loopDepth;
        s->body = compileStatement(*node.kid(1));
        --m_loopDepth;
        out = std::move(s);
        break;
    }
    case NodeKind::Repeat: {
        auto s = std::make_unique<RepeatStmt>();
        ++m_loopDepth;
        s->body = compileCompound(*node.kid(0));
        --m_loopDepth;
        s->condition = compileExpr(*node.kid(1));
        out = std::move(s);
        break;
    }
    case NodeKind::TryExcept:
        out = compileTryExcept(node);
        break;
    case NodeKind::TryFinally: {
        auto s = std::make_unique<TryFinallyStmt>();
        s->body = compileCompound(*node.kid(0));
        s->finally = compileCompound(*node.kid(1));
        out = std::move(s);
        break;
    }
    case NodeKind::Raise: {
        auto s = std::make_unique<RaiseStmt>();
        if (node.kid(0))
            s->exception = compileExpr(*node.kid(0));
        out = std::move(s);
        break;
    }
    case NodeKind::With:
        out = compileWith(node);
        break;
    case NodeKind::Exit:
        out = compileExit(node);
        break;
    case NodeKind::Break:
    case NodeKind::Continue:
        if (m_loopDepth == 0)
            fail(node.pos,
                 QStringLiteral("'%1' outside a loop").arg(node.kind == NodeKind::Break ? "Break" : "Continue"));
        out = std::make_unique<JumpStmt>(node.kind == NodeKind::Break ? Flow::Break : Flow::Continue);
        break;
    case NodeKind::Empty:
        out = std::make_unique<EmptyStmt>();
        break;
    default:
        fail(node.pos, QStringLiteral("Statement expected"));
    }
    out->pos = node.pos;
    return out;
}

StmtPtr Compiler::compileAssign(Node& node)
{
    ExprPtr target = compileTarget(*node.kid(0));
    ExprPtr value = compileExpr(*node.kid(1));
    if (value->type == SType::Int && target->type == SType::Int) {
        if (auto* local = dynamic_cast<LocalExpr*>(target.get())) {
            auto s = std::make_unique<AssignIntStmt<false>>();
            s->slot = local->slot;
            s->value = std::move(value);
            return s;
        }
        if (auto* global = dynamic_cast<GlobalExpr*>(target.get())) {
            auto s = std::make_unique<AssignIntStmt<true>>();
            s->slot = global->slot;
            s->value = std::move(value);
            return s;
        }
    }
    if (auto* sum = dynamic_cast<BinaryExpr*>(value.get());
        sum && sum->op == Tok::Plus && (target->type == SType::Str || target->type == SType::Any)) {
        auto sameSlot = [&](bool& global, int& slot) {
            auto* tl = dynamic_cast<LocalExpr*>(target.get());
            auto* sl = dynamic_cast<LocalExpr*>(sum->left.get());
            if (tl && sl && tl->slot == sl->slot) {
                global = false;
                slot = tl->slot;
                return true;
            }
            auto* tg = dynamic_cast<GlobalExpr*>(target.get());
            auto* sg = dynamic_cast<GlobalExpr*>(sum->left.get());
            if (tg && sg && tg->slot == sg->slot) {
                global = true;
                slot = tg->slot;
                return true;
            }
            return false;
        };
        auto append = std::make_unique<AppendStmt>();
        if (sameSlot(append->global, append->slot)) {
            append->varType = target->type;
            append->tail = std::move(sum->right);
            return append;
        }
    }
    auto s = std::make_unique<AssignStmt>();
    s->target = std::move(target);
    s->value = std::move(value);
    return s;
}

StmtPtr Compiler::compileFor(Node& node)
{
    auto s = std::make_unique<ForStmt>();
    const QString lower = node.text.toLower();
    const int local = findLocal(lower);
    if (local >= 0 && !m_topLevel) {
        s->global = false;
        s->slot = local;
        s->varType = m_routine->slots[size_t(local)].type;
    } else if (m_globalSlots.contains(lower)) {
        s->global = true;
        s->slot = m_globalSlots.value(lower);
        s->varType = program.globalInit[size_t(s->slot)].type;
    } else {
        fail(node.pos, QStringLiteral("For loop control variable must be a declared variable: '%1'").arg(node.text));
    }
    if (s->varType != SType::Int && s->varType != SType::Any && s->varType != SType::Char && s->varType != SType::Bool)
        fail(node.pos, QStringLiteral("For loop control variable must be of an ordinal type"));
    s->downto = node.flag;
    s->from = compileExpr(*node.kid(0));
    s->to = compileExpr(*node.kid(1));
    ++m_loopDepth;
    s->body = compileStatement(*node.kid(2));
    --m_loopDepth;
    return s;
}

StmtPtr Compiler::compileTryExcept(Node& node)
{
    auto s = std::make_unique<TryExceptStmt>();
    s->body = compileCompound(*node.kid(0));
    for (size_t i = 1; i < node.kids.size(); ++i) {
        Node* k = node.kid(i);
        if (k->kind == NodeKind::Compound) {
            s->hasOtherwise = true;
            s->otherwise = compileCompound(*k);
            continue;
        }
        TryExceptStmt::Handler h;
        const QString clsName = k->kid(0)->text;
        h.cls = lookupClass(clsName.toLower());
        if (!h.cls || !h.cls->inheritsFrom(exceptionClass()))
            fail(k->kid(0)->pos, QStringLiteral("Exception class expected: '%1'").arg(clsName));
        h.slot = -1;
        if (!k->text.isEmpty()) {
            m_scopes.emplace_back();
            h.slot = addLocal(k->text, VarInit(), k->pos);
        }
        try {
            h.body = compileStatement(*k->kid(1));
        } catch (...) {
            if (!k->text.isEmpty())
                m_scopes.pop_back();
            throw;
        }
        if (!k->text.isEmpty())
            m_scopes.pop_back();
        s->handlers.push_back(std::move(h));
    }
    if (node.flag)
        s->hasOtherwise = true;
    return s;
}

StmtPtr Compiler::compileWith(Node& node)
{
    auto s = std::make_unique<WithStmt>();
    const size_t count = node.kids.size() - 1;
    const size_t before = m_withSlots.size();
    for (size_t i = 0; i < count; ++i) {
        ExprPtr e = compileExpr(*node.kid(i));
        const int slot = addLocal(QString(), VarInit(), node.pos);
        s->objects.emplace_back(slot, std::move(e));
        m_withSlots.push_back(slot);
    }
    try {
        s->body = compileStatement(*node.kids.back());
    } catch (...) {
        m_withSlots.resize(before);
        throw;
    }
    m_withSlots.resize(before);
    return s;
}

StmtPtr Compiler::compileExit(Node& node)
{
    if (!node.kid(0))
        return std::make_unique<JumpStmt>(Flow::Exit);
    if (m_routine->resultSlot < 0)
        fail(node.pos, QStringLiteral("Exit with a value outside a function"));
    auto block = std::make_unique<BlockStmt>();
    auto assign = std::make_unique<AssignStmt>();
    assign->pos = node.pos;
    assign->target =
        std::make_unique<LocalExpr>(m_routine->resultSlot, m_routine->slots[size_t(m_routine->resultSlot)].type);
    assign->value = compileExpr(*node.kid(0));
    block->body.push_back(std::move(assign));
    block->body.push_back(std::make_unique<JumpStmt>(Flow::Exit));
    block->body.back()->pos = node.pos;
    return block;
}

// ---------------------------------------------------------------------------------------------
// Expressions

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
            Frame f = constFrame(in, program);
            try {
                out = std::make_unique<ConstExpr>(unaryOp(f, node.pos, node.op, c->value));
                break;
            } catch (const ScriptError&) {
                // left for run time, where it raises at the statement
            }
        }
        auto u = std::make_unique<UnaryExpr>(node.op, std::move(operand));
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
        if (node.kid(2))
            field->decimals = compileExpr(*node.kid(2));
        field->type = SType::Str;
        out = std::move(field);
        break;
    }
    case NodeKind::ArrayLit:
        fail(node.pos, QStringLiteral("A list of values is only allowed as the value of a typed constant"));
    default:
        fail(node.pos, QStringLiteral("Expression expected"));
    }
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
    if (lc && rc && node.op == Tok::Slash && lc->value.isNumber() && rc->value.isNumber() && rc->value.toFloat() == 0) {
        // A constant such as 1.0 / 0.0 is the infinity (or NaN) it denotes, as compilers fold it;
        // a division by zero at run time still raises.
        const double x = lc->value.toFloat();
        return std::make_unique<ConstExpr>(Value(x == 0 || std::isnan(x) ? std::numeric_limits<double>::quiet_NaN()
                                                 : (x > 0) != std::signbit(rc->value.toFloat())
                                                     ? std::numeric_limits<double>::infinity()
                                                     : -std::numeric_limits<double>::infinity()));
    }
    if (lc && rc) {
        Frame f = constFrame(in, program);
        try {
            return std::make_unique<ConstExpr>(binaryOp(f, node.pos, node.op, lc->value, rc->value));
        } catch (const ScriptError&) {
        } catch (const ConversionError&) {
        }
    }
    if (left->type == SType::Int && right->type == SType::Int && (isArithmetic(node.op) || isComparison(node.op)))
        return makeIntBinary(node.op, std::move(left), std::move(right));
    const SType lt = left->type, rt = right->type;
    auto b = std::make_unique<BinaryExpr>(node.op, std::move(left), std::move(right));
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
        if (byRef && i < byRef->size() && (*byRef)[i] && !e->isLValue())
            fail(args[i]->pos, QStringLiteral("Variable required for argument %1 of '%2'").arg(i + 1).arg(routine));
        out.exprs.push_back(std::move(e));
    }
}

// The overload whose parameters suit the arguments best: the count first, then the declared
// types against what the arguments are known to be.
const ScriptRoutine* Compiler::pickOverload(const ScriptRoutine* first, const std::vector<SType>& args)
{
    const ScriptRoutine* best = first;
    int bestScore = std::numeric_limits<int>::min();
    for (const ScriptRoutine* r = first; r; r = r->nextOverload) {
        int required = 0;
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
    if (int(list.size()) < required)
        fail(pos, QStringLiteral("Not enough actual parameters for '%1'").arg(routine->name));
    if (int(list.size()) > routine->paramCount)
        fail(pos, QStringLiteral("Too many actual parameters for '%1'").arg(routine->name));
    auto call = std::make_unique<ScriptCallExpr>();
    call->routine = routine;
    if (routine->level > 1)
        call->hops = m_level - (routine->level - 1);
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
    if (auto* c = dynamic_cast<ConstExpr*>(cast->operand.get()))
        cast->operandIsChar = c->value.isString() && c->value.rawString().size() == 1;
    else
        cast->operandIsChar = cast->operand->type == SType::Char;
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
    if (routine->maxArgs >= 0 && int(list.size()) > routine->maxArgs)
        fail(pos, QStringLiteral("Too many actual parameters for '%1'").arg(routine->name));
    auto call = std::make_unique<NativeCallExpr>();
    call->routine = routine;
    compileArgs(list, call->args, nullptr, routine->name);
    return call;
}

ExprPtr Compiler::compileCall(Node& node)
{
    Node* callee = node.kid(0);
    std::vector<Node*> args;
    for (size_t i = 1; i < node.kids.size(); ++i)
        args.push_back(node.kid(i));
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
    if (e)
        e->pos = pos;
    return e;
}

ExprPtr Compiler::resolveName(const QString& name, SourcePos pos, std::vector<Node*>* args, bool mustResolve)
{
    const QString lower = name.toLower();
    const bool bypassWith = m_bypassWith;
    m_bypassWith = false;
    if (!m_withSlots.empty() && !bypassWith) {
        auto w = std::make_unique<WithNameExpr>();
        w->pos = pos;
        w->name = name;
        w->withSlots.assign(m_withSlots.rbegin(), m_withSlots.rend());
        w->isCall = args && !args->empty();
        if (w->isCall) {
            compileArgs(*args, w->args, nullptr, name);
        }
        // What the name means outside the with-objects; its arguments still see them.
        m_bypassWith = true;
        w->outer = compileName(name, pos, args, false);
        return w;
    }
    auto noArgs = [&](const char* what) {
        if (args && !args->empty())
            fail(pos, QStringLiteral("'%1' is %2, not a routine").arg(name, QLatin1String(what)));
    };
    // The function's own name stands for a recursive call; Result is a variable.
    const int local = m_topLevel ? -1 : findLocal(lower);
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
    if (!mustResolve)
        return nullptr;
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
    if (node.kind == NodeKind::Index) {
        const VarInit* base = node.kid(0) ? declaredInit(*node.kid(0)) : nullptr;
        for (size_t i = 1; base && i < node.kids.size(); ++i)
            base = base->isArray ? base->element.get() : nullptr;
        return base;
    }
    if (node.kind != NodeKind::Name || !m_withSlots.empty())
        return nullptr;
    const QString lower = node.text.toLower();
    if (const int local = m_topLevel ? -1 : findLocal(lower); local >= 0)
        return &m_routine->slots[size_t(local)];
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
        if (!e->isLValue())
            fail(node.pos, QStringLiteral("Left side cannot be assigned to: '%1'").arg(node.text));
        e->pos = node.pos;
        return e;
    }
    if (node.kind == NodeKind::Member || node.kind == NodeKind::Index)
        return compileExpr(node);
    fail(node.pos, QStringLiteral("Left side cannot be assigned to"));
}

// The interpreter's entry to compiling, kept here beside the compiler it runs, so the
// interpreter needs nothing of the compiler.
bool Interpreter::compile(const QString& source)
{
    m_program.reset();
    m_diagnostics.clear();
    Parser parser(source);
    NodePtr root = parser.parseProgram();
    m_diagnostics = parser.diagnostics();
    if (!m_diagnostics.isEmpty())
        return false;
    for (const NodePtr& k : root->kids) {
        if (k->kind != NodeKind::Uses)
            continue;
        for (const NodePtr& unit : k->kids) {
            if (!loadLibrary(unit->text))
                m_diagnostics.append({unit->pos, QStringLiteral("Unit not found: '%1'").arg(unit->text)});
        }
    }
    auto program = std::make_unique<Program>();
    Compiler compiler(*this, *program, m_diagnostics);
    compiler.compileProgram(*root);
    if (!m_diagnostics.isEmpty())
        return false;
    program->globals.resize(program->globalInit.size());
    m_program = std::move(program);
    return true;
}

} // namespace Script
