#pragma once

#include "platform/script/lang/ast.h"
#include "platform/script/lang/nodes.h"

namespace Script {

// Turns a syntax tree into the evaluator's nodes: resolves every name (locals and parameters to
// slots of their routine's frame, globals to global slots, routines, constants and classes of
// the script and of loaded libraries, then names the host knows), checks argument counts and
// var arguments, and picks the integer fast paths where declarations allow them. Errors are
// collected per statement, like the parser's.
struct Compiler {
    Interpreter& in;
    Program& program;
    QList<Diagnostic>& diagnostics;

    Compiler(Interpreter& interpreter, Program& prog, QList<Diagnostic>& diags)
        : in(interpreter), program(prog), diagnostics(diags) {}

    void compileProgram(Node& root);

private:
    // Ends the compilation of the current routine; the message becomes a diagnostic.
    struct CompileError {
        SourcePos pos;
        QString message;
    };
    [[noreturn]] void fail(SourcePos pos, const QString& message) { throw CompileError{pos, message}; }
    void report(const CompileError& e) { diagnostics.append({e.pos, e.message}); }

    // Declarations
    void declareGlobals(Node& root);
    void declareRoutine(Node& node);
    void compileRoutineBody(Node& node);
    VarInit varInit(Node* typeRef);
    Value constantValue(Node& expr);
    int addLocal(const QString& name, const VarInit& init, SourcePos pos);
    void declareLocals(Node& decl, std::vector<StmtPtr>* initializers);

    // Statements
    StmtPtr compileStatement(Node& node);
    StmtPtr compileAssign(Node& node);
    StmtPtr compileFor(Node& node);
    StmtPtr compileTryExcept(Node& node);
    StmtPtr compileWith(Node& node);
    StmtPtr compileExit(Node& node);
    StmtPtr compileCompound(Node& node);

    // Expressions
    ExprPtr compileExpr(Node& node);
    ExprPtr compileBinary(Node& node);
    ExprPtr compileCall(Node& node);
    ExprPtr compileName(const QString& name, SourcePos pos, std::vector<Node*>* args, bool mustResolve);
    ExprPtr resolveName(const QString& name, SourcePos pos, std::vector<Node*>* args, bool mustResolve);
    ExprPtr compileTarget(Node& node);
    void compileArgs(std::vector<Node*>& args, CallArgs& out, const std::vector<bool>* byRef, const QString& routine);
    ExprPtr callScript(const ScriptRoutine* routine, SourcePos pos, std::vector<Node*>* args);
    ExprPtr callNative(const NativeRoutine* routine, SourcePos pos, std::vector<Node*>* args);
    const ClassInfo* lookupClass(const QString& lower) const;
    int findLocal(const QString& lower) const;

    ScriptRoutine* m_routine = nullptr; // the routine being compiled (the main block at the top)
    bool m_topLevel = true;
    std::vector<QHash<QString, int>> m_scopes; // local names, innermost last
    QHash<QString, Value> m_localConsts;
    QHash<QString, int> m_globalSlots;
    QHash<QString, Value> m_globalConsts;
    std::vector<int> m_withSlots; // innermost last
    bool m_bypassWith = false;    // the next name is resolved as if outside every with
    int m_loopDepth = 0;
};

} // namespace Script
