// The compiler's statements: assignments, calls, if, case, the loops, try, raise, with, exit and
// the jumps, each made into the evaluator's statement nodes.
#include "platform/script/lang/compiler.h"

namespace Script {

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

// Dispatches on the node kind, and every branch either sets out or throws through fail. So out is
// never null at the end, and the position is stamped here on whatever node the helper returned.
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
        // Only a name, a member access or a call can stand as a statement. Any other expression,
        // such as a literal or a sum, is rejected below.
        if (e->kind == NodeKind::Name) {
            // A bare name as a statement is a call without arguments.
            std::vector<Node*> none;
            s->expr = compileName(e->text, e->pos, &none, true);
        } else if (e->kind == NodeKind::Member) {
            // A member used as a statement becomes a method call with no arguments. Only the
            // object and the method name are filled in.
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
        // The else branch is optional, and kid(2) is null when it is absent.
        if (node.kid(2))
            s->otherwise = compileStatement(*node.kid(2));
        out = std::move(s);
        break;
    }
    case NodeKind::Case: {
        auto s = std::make_unique<CaseStmt>();
        s->selector = compileExpr(*node.kid(0));
        // Kids after the selector are arms, and a Compound kid is the else part. Each label is
        // stored as a low/high pair: `1..5` gives (1, 5) and a single `3` gives (3, 3). Labels
        // must be constants, so `x:` with a variable x fails in constantValue.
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
        // The loop variable comes only as text on the node. A temporary Name node lets
        // compileTarget resolve it exactly as it would an assignment target.
        Node name(NodeKind::Name, node.pos);
        name.text = node.text;
        s->variable = compileTarget(name);
        s->collection = compileExpr(*node.kid(0));
        s->setLiteral = node.kid(0)->kind == NodeKind::SetLit;
        // Raising m_loopDepth only around the body lets Break and Continue inside it pass the
        // check below. The collection is compiled outside the loop.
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
        // The condition of repeat is compiled after the depth is restored, since only the body is
        // inside the loop.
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
        // A jump is accepted only while at least one loop body is being compiled. Loops are
        // counted by m_loopDepth.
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

// Produces one of three statements. The first is an integer store straight into a slot, used when
// both sides are statically Int and the target is a plain local or global. The second is an
// in-place append for `x := x + tail`. The third is a general assignment. Positions are stamped by
// compileStatement.
StmtPtr Compiler::compileAssign(Node& node)
{
    ExprPtr target = compileTarget(*node.kid(0));
    ExprPtr value = compileExpr(*node.kid(1));
    if (value->type == SType::Int && target->type == SType::Int) {
        if (auto* local = dynamic_cast<LocalExpr*>(target.get())) {
            // The template argument selects the frame: false for a local slot, true for a global
            // one.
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
    // Only the left operand is matched. `s := s + 'a'` becomes an append of 'a`, but `s := 'a' +
    // s` stays a general assignment.
    if (auto* sum = dynamic_cast<BinaryExpr*>(value.get());
        sum && sum->op == Tok::Plus && (target->type == SType::Str || target->type == SType::Any)) {
        // The match requires the same kind and the same slot. Local slot 2 and global slot 2 do
        // not match.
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
            // Taking the right operand leaves the sum incomplete. The sum is owned by value, which
            // is discarded when this returns.
            append->tail = std::move(sum->right);
            return append;
        }
    }
    auto s = std::make_unique<AssignStmt>();
    s->target = std::move(target);
    s->value = std::move(value);
    return s;
}

// The control variable must be a declared variable: a local of the current routine, or a global.
// In the main block (m_topLevel) a local match is ignored, so only globals count there. The
// variable's type must be Int, Any, Char or Bool.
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
    // node.flag marks a downto loop. The bounds are compiled before the loop depth rises.
    s->downto = node.flag;
    s->from = compileExpr(*node.kid(0));
    s->to = compileExpr(*node.kid(1));
    ++m_loopDepth;
    s->body = compileStatement(*node.kid(2));
    --m_loopDepth;
    return s;
}

// Kid 0 is the protected block. Each later kid is either an `on` handler or, if it is a Compound,
// the else part.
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
        // The handler class must resolve and must descend from exceptionClass().
        if (!h.cls || !h.cls->inheritsFrom(exceptionClass()))
            fail(k->kid(0)->pos, QStringLiteral("Exception class expected: '%1'").arg(clsName));
        h.slot = -1;
        // A named handler variable gets its own scope holding one unnamed-type local, visible only
        // in the handler body. An unnamed handler keeps slot -1.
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
    // node.flag also sets hasOtherwise when no Compound kid has set it.
    if (node.flag)
        s->hasOtherwise = true;
    return s;
}

// The last kid is the body, and the kids before it are the with objects. Each object is evaluated
// into a fresh nameless local slot that is pushed on m_withSlots. Because each expression is
// compiled before its own slot is pushed, in `with a, b do` the expression b already resolves
// names against a.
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
        // m_withSlots is restored to its earlier size on both paths. The hidden slots stay
        // allocated in the routine's frame.
        m_withSlots.resize(before);
        throw;
    }
    m_withSlots.resize(before);
    return s;
}

// A bare Exit becomes an Exit jump. `Exit(5)` becomes a block that assigns 5 to the routine's
// result slot and then jumps, so it needs a function: a resultSlot below 0 fails.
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
    // Both inner statements get the Exit position here, because compileStatement stamps only the
    // outer block.
    block->body.back()->pos = node.pos;
    return block;
}

} // namespace Script
