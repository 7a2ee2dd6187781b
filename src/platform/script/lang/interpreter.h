#pragma once

#include "platform/script/lang/diagnostics.h"
#include "platform/script/lang/library.h"
#include "platform/script/lang/runtime.h"

#include <QHash>
#include <QStringList>

#include <memory>

namespace Script {

struct Program;

// Runs one script: compiles the source (parse, resolve names to slots, build the evaluator's
// tree of nodes), runs its main block, and calls its routines by name for event handlers.
// Errors reach the host once, with "line:column: message"; a run never throws to the caller.
// What a run reaches while it runs (stop, poll hook, call stack, memory budget) is its Runtime.
class Interpreter : public Runtime
{
public:
    explicit Interpreter(Host* host = nullptr);
    ~Interpreter();

    // Loads a registered library (or one the host knows) into this interpreter before
    // compiling; false for an unknown name. Loading twice does nothing.
    bool loadLibrary(const QString& name);
    bool isLoaded(const QString& name) const;
    QStringList loadedLibraries() const { return m_loadedOrder; }

    // Compiles the script; false with diagnostics() on a syntax or name error. Compiling again
    // replaces the program (global variables start over). Defined in compiler.cpp.
    bool compile(const QString& source);
    const QList<Diagnostic>& diagnostics() const { return m_diagnostics; }
    bool isCompiled() const { return bool(m_program); }

    // Runs the main block; false after a run-time error (lastError(), also sent to the host)
    // or a stop.
    bool run();
    // Calls a routine of the script by name; `args` receive what by-reference parameters hold
    // afterwards. False when there is no such routine or it failed.
    bool call(const QString& routine, QList<Value>& args, Value* result = nullptr);
    bool hasRoutine(const QString& name) const;
    // Number of parameters of a script routine, -1 when there is none.
    int routineParameterCount(const QString& name) const;
    QStringList routineNames() const;

    // What the loaded libraries declared, for the compiler (routines: libraryRoutines()).
    const QHash<QString, Value>& libraryConstants() const { return m_constants; }
    const QHash<QString, const ClassInfo*>& libraryClasses() const { return m_classes; }
    const QHash<QString, NativeVariable>& libraryVariables() const { return m_variables; }
    Value* globals();

private:
    QHash<QString, Value> m_constants;
    QHash<QString, const ClassInfo*> m_classes;
    QHash<QString, NativeVariable> m_variables;
    QStringList m_loadedOrder;
    std::unique_ptr<Program> m_program;
    QList<Diagnostic> m_diagnostics;

    friend struct Compiler;
};

} // namespace Script
