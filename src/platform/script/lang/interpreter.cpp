/*
 * Loads libraries into the interpreter's tables and runs a compiled program: run resets the
 * globals and executes the main block, call executes one named routine and copies by-reference
 * arguments back. Both clear the previous outcome first and do their work inside enter. Routines
 * are looked up by lower-cased name in byName, so names are case-insensitive.
 */
#include "platform/script/lang/interpreter.h"

#include "platform/script/lang/nodes.h"

namespace Script {

Interpreter::Interpreter(Host* host) : Runtime(host)
{
    exceptionClass();
}

Interpreter::~Interpreter() = default;

bool Interpreter::loadLibrary(const QString& name)
{
    // Names compare case-insensitively, so 'math' after 'Math' is already loaded and returns true.
    const QString lower = name.toLower();
    for (const QString& loaded : m_loadedOrder) {
        if (loaded.toLower() == lower)
            return true;
    }
    Library library(name);
    if (!declareLibrary(name, library)) {
        // A unit only the host knows adds nothing, its library being empty, but is still recorded
        // as loaded.
        if (!host()->loadUnit(name))
            return false;
    }
    addLibraryRoutines(library.routines());
    for (auto it = library.constants().begin(); it != library.constants().end(); ++it)
        m_constants.insert(it.key(), it.value());
    for (auto it = library.classes().begin(); it != library.classes().end(); ++it)
        m_classes.insert(it.key(), it.value());
    for (auto it = library.variables().begin(); it != library.variables().end(); ++it)
        m_variables.insert(it.key(), it.value());
    m_loadedOrder.append(name);
    return true;
}

bool Interpreter::isLoaded(const QString& name) const
{
    for (const QString& loaded : m_loadedOrder) {
        if (loaded.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool Interpreter::run()
{
    clearOutcome();
    if (!m_program)
        return false;
    Program& p = *m_program;
    for (size_t i = 0; i < p.globalInit.size(); ++i)
        p.globals[i] = initialValue(p.globalInit[i]);
    return enter([&] {
        const ScriptRoutine& main = *p.main;
        QVarLengthArray<Value, 16> slots(qsizetype(main.slots.size()));
        Frame frame{slots.data(), p.globals.data(), this};
        execStatement(main.body.get(), frame);
    });
}

bool Interpreter::call(const QString& routineName, QList<Value>& args, Value* result)
{
    clearOutcome();
    if (!m_program)
        return false;
    const ScriptRoutine* routine = m_program->byName.value(routineName.toLower());
    if (!routine) {
        ScriptError e;
        e.message = QStringLiteral("Routine not found: '%1'").arg(routineName);
        reportCaught(e);
        return false;
    }
    return enter([&] {
        ArgList values(args.begin(), args.end());
        Value none[1];
        // No script routine is calling, so the caller frame gets a one-slot dummy for its locals.
        Frame caller{none, m_program->globals.data(), this};
        const Value r = callRoutine(caller, *routine, values, routine->pos);
        // Only positions present in args, values and the byRef flags alike are copied back, and
        // only by-reference ones.
        for (qsizetype i = 0; i < args.size() && i < values.size() && i < qsizetype(routine->byRef.size()); ++i) {
            if (routine->byRef[size_t(i)])
                args[i] = values[i];
        }
        if (result)
            *result = r;
    });
}

bool Interpreter::hasRoutine(const QString& name) const
{
    return m_program && m_program->byName.contains(name.toLower());
}

int Interpreter::routineParameterCount(const QString& name) const
{
    const ScriptRoutine* r = m_program ? m_program->byName.value(name.toLower()) : nullptr;
    return r ? r->paramCount : -1;
}

QStringList Interpreter::routineNames() const
{
    QStringList names;
    if (m_program) {
        for (const auto& r : m_program->routines)
            names.append(r->name);
    }
    return names;
}

Value* Interpreter::globals()
{
    return m_program ? m_program->globals.data() : nullptr;
}

} // namespace Script
