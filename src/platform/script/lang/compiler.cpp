#include "platform/script/lang/compiler.h"

#include <QSet>

namespace Script {

namespace {
bool isArithmetic(Tok op)
{
    switch (op) {
    case Tok::Plus: case Tok::Minus: case Tok::Star: case Tok::Div: case Tok::Mod: case Tok::And:
    case Tok::Or: case Tok::Xor: case Tok::Shl: case Tok::Shr:
        return true;
    default:
        return false;
    }
}

bool isComparison(Tok op)
{
    switch (op) {
    case Tok::Equal: case Tok::NotEqual: case Tok::Less: case Tok::LessEqual: case Tok::Greater:
    case Tok::GreaterEqual:
        return true;
    default:
        return false;
    }
}

SType typeOfName(const QString& lower, bool* isDateTime)
{
    static const QHash<QString, SType> types = {
        {"integer", SType::Int}, {"int64", SType::Int}, {"longint", SType::Int}, {"cardinal", SType::Int},
        {"word", SType::Int}, {"byte", SType::Int}, {"smallint", SType::Int}, {"shortint", SType::Int},
        {"longword", SType::Int}, {"uint64", SType::Int}, {"nativeint", SType::Int},
        {"double", SType::Float}, {"extended", SType::Float}, {"single", SType::Float}, {"real", SType::Float},
        {"currency", SType::Float}, {"comp", SType::Float},
        {"string", SType::Str}, {"ansistring", SType::Str}, {"widestring", SType::Str},
        {"unicodestring", SType::Str}, {"shortstring", SType::Str}, {"char", SType::Str},
        {"widechar", SType::Str}, {"ansichar", SType::Str}, {"pchar", SType::Str},
        {"boolean", SType::Bool}, {"bytebool", SType::Bool}, {"wordbool", SType::Bool}, {"longbool", SType::Bool},
    };
    *isDateTime = lower == QLatin1String("tdatetime") || lower == QLatin1String("tdate") || lower == QLatin1String("ttime");
    return types.value(lower, SType::Any);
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

VarInit Compiler::varInit(Node* typeRef)
{
    VarInit init;
    if (!typeRef || typeRef->text.isEmpty())
        return init;
    const QString lower = typeRef->text.toLower();
    if (lower == QLatin1String("array")) {
        init.isArray = true;
        if (typeRef->kids.size() == 3) {
            init.isStatic = true;
            init.low = constantValue(*typeRef->kid(0)).toOrdinal();
            init.high = constantValue(*typeRef->kid(1)).toOrdinal();
            // Far more than any report needs; a typo such as 1..10000000000 must not eat memory.
            constexpr qint64 kMaxStaticArray = 10'000'000;
            if (init.high - init.low >= kMaxStaticArray)
                fail(typeRef->pos, QStringLiteral("Array too large"));
        }
        Node* element = typeRef->kids.empty() ? nullptr : typeRef->kids.back().get();
        bool dt = false;
        if (element && !element->text.isEmpty())
            init.elementType = typeOfName(element->text.toLower(), &dt);
        return init;
    }
    init.type = typeOfName(lower, &init.isDateTime);
    return init;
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
        Value v = constantValue(*decl.kid(1));
        const VarInit init = varInit(decl.kid(0));
        if (init.type != SType::Any)
            v = coerce(v, init.type);
        (m_topLevel ? m_globalConsts : m_localConsts).insert(lower, v);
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
            const int slot = addLocal(n->text, init, n->pos);
            target = std::make_unique<LocalExpr>(slot, init.isArray ? SType::Any : init.type);
        }
        if (value && initializers) {
            auto assign = std::make_unique<AssignStmt>();
            assign->pos = n->pos;
            assign->target = std::move(target);
            assign->value = compileExpr(*value);
            initializers->push_back(std::move(assign));
        }
    }
}

void Compiler::declareRoutine(Node& node)
{
    const QString lower = node.text.toLower();
    ScriptRoutine* existing = program.byName.value(lower);
    if (existing && (existing->hasBody || node.intValue == 1))
        fail(node.pos, QStringLiteral("Identifier redeclared: '%1'").arg(node.text));
    if (m_globalSlots.contains(lower) || m_globalConsts.contains(lower))
        fail(node.pos, QStringLiteral("Identifier redeclared: '%1'").arg(node.text));
    if (existing) {
        existing->hasBody = true; // the forward declaration gets its body
        return;
    }
    auto routine = std::make_unique<ScriptRoutine>();
    routine->name = node.text;
    routine->pos = node.pos;
    routine->isFunction = node.flag;
    routine->hasBody = node.intValue != 1;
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
        VarInit init = varInit(type);
        if (init.isArray)
            init = VarInit(); // open arrays arrive as they are
        for (Node* n : names) {
            if (seen.contains(n->text.toLower()))
                fail(n->pos, QStringLiteral("Identifier redeclared: '%1'").arg(n->text));
            seen.insert(n->text.toLower());
            routine->slots.push_back(init);
            routine->byRef.push_back(p->flag);
            routine->defaults.push_back(def ? std::make_unique<ConstExpr>(constantValue(*def)) : nullptr);
            if (def && p->flag)
                fail(def->pos, QStringLiteral("A var parameter cannot have a default value"));
        }
    }
    routine->paramCount = int(routine->slots.size());
    if (routine->isFunction) {
        routine->resultSlot = routine->paramCount;
        routine->slots.push_back(varInit(node.kid(1)));
    }
    program.byName.insert(lower, routine.get());
    program.routines.push_back(std::move(routine));
}

void Compiler::compileRoutineBody(Node& node)
{
    ScriptRoutine* routine = program.byName.value(node.text.toLower());
    if (!routine || node.intValue == 1)
        return;
    m_routine = routine;
    m_topLevel = false;
    m_scopes.assign(1, {});
    m_localConsts.clear();
    m_withSlots.clear();
    m_loopDepth = 0;
    struct Restore {
        Compiler& c;
        ~Restore() { c.m_topLevel = true; c.m_routine = c.program.main.get(); c.m_scopes.assign(1, {}); }
    } restore{*this};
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
    routine->body = std::move(block);
}

void Compiler::compileProgram(Node& root)
{
    program.main = std::make_unique<ScriptRoutine>();
    program.main->name = QStringLiteral("main");
    program.main->hasBody = true;
    m_routine = program.main.get();
    m_scopes.assign(1, {});
    // Pass 1: every global, constant and routine, so routines may call each other in any order.
    auto mainBlock = std::make_unique<BlockStmt>();
    std::vector<std::pair<Node*, StmtPtr>> globalInits;
    for (const NodePtr& k : root.kids) {
        try {
            if (k->kind == NodeKind::VarDecl || k->kind == NodeKind::ConstDecl) {
                std::vector<StmtPtr> inits;
                declareLocals(*k, &inits);
                for (StmtPtr& s : inits)
                    globalInits.emplace_back(k.get(), std::move(s));
            } else if (k->kind == NodeKind::Routine) {
                declareRoutine(*k);
            }
        } catch (const CompileError& e) {
            report(e);
        }
    }
    for (const auto& [name, routine] : program.byName.asKeyValueRange()) {
        if (!routine->hasBody)
            diagnostics.append({routine->pos, QStringLiteral("Unsatisfied forward declaration: '%1'").arg(routine->name)});
    }
    // Pass 2: bodies, and the main block's statements with the global initial values where
    // they stand.
    size_t nextInit = 0;
    for (const NodePtr& k : root.kids) {
        try {
            switch (k->kind) {
            case NodeKind::Uses:
            case NodeKind::ConstDecl:
                break;
            case NodeKind::VarDecl:
                while (nextInit < globalInits.size() && globalInits[nextInit].first == k.get())
                    mainBlock->body.push_back(std::move(globalInits[nextInit++].second));
                break;
            case NodeKind::Routine:
                compileRoutineBody(*k);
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
            fail(node.pos, QStringLiteral("'%1' outside a loop").arg(node.kind == NodeKind::Break ? "Break" : "Continue"));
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
            auto s = std::make_unique<AssignIntStmt>();
            s->global = false;
            s->slot = local->slot;
            s->value = std::move(value);
            return s;
        }
        if (auto* global = dynamic_cast<GlobalExpr*>(target.get())) {
            auto s = std::make_unique<AssignIntStmt>();
            s->global = true;
            s->slot = global->slot;
            s->value = std::move(value);
            return s;
        }
    }
    if (auto* sum = dynamic_cast<BinaryExpr*>(value.get()); sum && sum->op == Tok::Plus
        && (target->type == SType::Str || target->type == SType::Any)) {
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
    if (s->varType != SType::Int && s->varType != SType::Any)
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
    assign->target = std::make_unique<LocalExpr>(m_routine->resultSlot, m_routine->slots[size_t(m_routine->resultSlot)].type);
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
            u->type = u->operand->type == SType::Int || u->operand->type == SType::Float ? u->operand->type : SType::Any;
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
    if (lc && rc) {
        Frame f = constFrame(in, program);
        try {
            return std::make_unique<ConstExpr>(binaryOp(f, node.pos, node.op, lc->value, rc->value));
        } catch (const ScriptError&) {
        } catch (const ConversionError&) {
        }
    }
    if (left->type == SType::Int && right->type == SType::Int && (isArithmetic(node.op) || isComparison(node.op)))
        return std::make_unique<IntBinaryExpr>(node.op, std::move(left), std::move(right));
    const SType lt = left->type, rt = right->type;
    auto b = std::make_unique<BinaryExpr>(node.op, std::move(left), std::move(right));
    if (isComparison(node.op) || node.op == Tok::In || node.op == Tok::Is)
        b->type = SType::Bool;
    else if (node.op == Tok::Plus && (lt == SType::Str || rt == SType::Str))
        b->type = SType::Str;
    else if ((node.op == Tok::And || node.op == Tok::Or || node.op == Tok::Xor) && lt == SType::Bool && rt == SType::Bool)
        b->type = SType::Bool;
    return b;
}

void Compiler::compileArgs(std::vector<Node*>& args, CallArgs& out, const std::vector<bool>* byRef, const QString& routine)
{
    for (size_t i = 0; i < args.size(); ++i) {
        ExprPtr e = compileExpr(*args[i]);
        if (byRef && i < byRef->size() && (*byRef)[i] && !e->isLValue())
            fail(args[i]->pos, QStringLiteral("Variable required for argument %1 of '%2'").arg(i + 1).arg(routine));
        out.exprs.push_back(std::move(e));
    }
}

ExprPtr Compiler::callScript(const ScriptRoutine* routine, SourcePos pos, std::vector<Node*>* args)
{
    std::vector<Node*> none;
    std::vector<Node*>& list = args ? *args : none;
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
    compileArgs(list, call->args, &routine->byRef, routine->name);
    if (routine->isFunction)
        call->type = routine->slots[size_t(routine->resultSlot)].isArray ? SType::Any : routine->slots[size_t(routine->resultSlot)].type;
    return call;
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
    const auto constant = in.libraryConstants().constFind(lower);
    if (constant != in.libraryConstants().constEnd()) {
        noArgs("a constant");
        return std::make_unique<ConstExpr>(constant.value());
    }
    const auto native = in.libraryRoutines().constFind(lower);
    if (native != in.libraryRoutines().constEnd())
        return callNative(&native.value(), pos, args);
    if (args && args->size() == 1) {
        bool dt = false;
        const SType to = typeOfName(lower, &dt);
        if (to != SType::Any || lower == QLatin1String("variant")) {
            auto cast = std::make_unique<CastExpr>();
            cast->operand = compileExpr(*(*args)[0]);
            cast->to = to;
            cast->type = to;
            return cast;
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

ExprPtr Compiler::compileTarget(Node& node)
{
    if (node.kind == NodeKind::Name) {
        const QString lower = node.text.toLower();
        // Inside a function its own name is its result.
        if (!m_topLevel && m_routine->isFunction && lower == m_routine->name.toLower() && findLocal(lower) < 0) {
            ExprPtr e = std::make_unique<LocalExpr>(m_routine->resultSlot, m_routine->slots[size_t(m_routine->resultSlot)].type);
            e->pos = node.pos;
            return e;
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

} // namespace Script
