#pragma once

#include "platform/script/lang/ast.h"
#include "platform/script/lang/nodes.h"

namespace Script {

class Interpreter;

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
        : in(interpreter), program(prog), diagnostics(diags)
    {
    }

    void compileProgram(Node& root);

private:
    // Ends the compilation of the current routine; the message becomes a diagnostic.
    struct CompileError {
        SourcePos pos;
        QString message;
    };
    [[noreturn]] void fail(SourcePos pos, const QString& message) { throw CompileError{pos, message}; }
    void report(const CompileError& e) { diagnostics.append({e.pos, e.message}); }

    // A type as declarations use it: the variable it makes and, for an ordinal type, its range.
    struct TypeDesc {
        VarInit init;
        bool ordinal = false;
        bool isChar = false;
        bool isBool = false;
        qint64 low = 0, high = -1;
    };
    // What the compiler knows of the routine whose body it compiles; routines nested in it push
    // their own and see these as their enclosing scopes.
    struct Context {
        ScriptRoutine* routine = nullptr;
        int level = 0; // 0 the main block, 1 a routine of the script, 2 one nested in it...
        std::vector<QHash<QString, int>> scopes;
        QHash<QString, Value> consts;
        QHash<QString, TypeDesc> types;
        QHash<QString, ScriptRoutine*> routines; // nested routines declared here
        std::vector<int> withSlots;
        int loopDepth = 0;
    };

    // Declarations (compiler.cpp)
    void declareGlobals(Node& root);
    ScriptRoutine* declareRoutine(Node& node, QHash<QString, ScriptRoutine*>& table, int level);
    void compileRoutineBody(Node& node, ScriptRoutine* routine, int level);
    VarInit varInit(Node* typeRef) { return typeDesc(typeRef).init; }
    TypeDesc typeDesc(Node* typeRef);
    const TypeDesc* findType(const QString& lower) const;
    void declareType(Node& decl);
    Value arrayConstant(Node& list, const VarInit& init);
    Value constantValue(Node& expr);
    int addLocal(const QString& name, const VarInit& init, SourcePos pos);
    void declareLocals(Node& decl, std::vector<StmtPtr>* initializers);
    // The kind of value a built-in type name (lower case) holds; Any for a name that is none.
    static SType typeOfName(const QString& lower, bool* isDateTime);
    static Frame constFrame(Interpreter& in, Program& program);

    // Statements (compilestatements.cpp)
    StmtPtr compileStatement(Node& node);
    StmtPtr compileAssign(Node& node);
    StmtPtr compileFor(Node& node);
    StmtPtr compileTryExcept(Node& node);
    StmtPtr compileWith(Node& node);
    StmtPtr compileExit(Node& node);
    StmtPtr compileCompound(Node& node);

    // Expressions (compileexpressions.cpp)
    ExprPtr compileExpr(Node& node);
    ExprPtr compileBinary(Node& node);
    ExprPtr compileCall(Node& node);
    ExprPtr compileName(const QString& name, SourcePos pos, std::vector<Node*>* args, bool mustResolve);
    ExprPtr resolveName(const QString& name, SourcePos pos, std::vector<Node*>* args, bool mustResolve);
    ExprPtr compileTarget(Node& node);
    const VarInit* declaredInit(Node& node) const;
    void compileArgs(std::vector<Node*>& args, CallArgs& out, const std::vector<bool>* byRef, const QString& routine);
    ExprPtr callScript(const ScriptRoutine* routine, SourcePos pos, std::vector<Node*>* args);
    const ScriptRoutine* pickOverload(const ScriptRoutine* first, const std::vector<SType>& args);
    ExprPtr compileCast(const TypeDesc& to, const QString& lower, Node& operand);
    ExprPtr callNative(const NativeRoutine* routine, SourcePos pos, std::vector<Node*>* args);
    const ClassInfo* lookupClass(const QString& lower) const;
    int findLocal(const QString& lower) const;

    ScriptRoutine* m_routine = nullptr; // the routine being compiled (the main block at the top)
    bool m_topLevel = true;
    int m_level = 0;
    std::vector<QHash<QString, int>> m_scopes; // local names, innermost last
    QHash<QString, Value> m_localConsts;
    QHash<QString, TypeDesc> m_localTypes;
    QHash<QString, ScriptRoutine*> m_localRoutines;
    std::vector<Context> m_enclosing; // routines around the one being compiled, innermost last
    QHash<QString, int> m_globalSlots;
    QHash<QString, Value> m_globalConsts;
    QHash<QString, TypeDesc> m_globalTypes;
    QHash<const Node*, ScriptRoutine*> m_routineOf; // each routine node's routine (overloads share names)
    std::vector<int> m_withSlots;                   // innermost last
    bool m_bypassWith = false;                      // the next name is resolved as if outside every with
    int m_loopDepth = 0;
};

} // namespace Script
