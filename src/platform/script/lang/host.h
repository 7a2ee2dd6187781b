#pragma once

#include "platform/script/lang/diagnostics.h"
#include "platform/script/lang/value.h"

#include <QVarLengthArray>

namespace Script {

// Arguments of a call; small calls need no heap.
using ArgList = QVarLengthArray<Value, 6>;

// Everything the language needs from the program it runs in, as one narrow interface: names
// the script does not declare, members of objects, units, output and errors. The component
// bridge implements it over the component model; tests and the command-line runner use it
// as well. Every member answers false when it does not know the name, so the language can
// report the error at the script's line.
class Host
{
public:
    virtual ~Host() = default;

    // A name the script and its libraries do not declare (a component of the report form,
    // "Form", an enumeration value). `constant` says the value never changes, so the
    // compiler may keep it.
    virtual bool resolveGlobal(const QString& name, Value& out, bool& constant) { return false; }

    // Published properties of an object (or of a class, for class-level values).
    virtual bool getMember(const Value& object, const QString& name, Value& out) { return false; }
    virtual bool setMember(const Value& object, const QString& name, const Value& value) { return false; }
    // An indexed property (Strings[i], Cells[c, r]); an empty name is the default one (List[i]).
    virtual bool getIndexed(const Value& object, const QString& name, const ArgList& index, Value& out)
    {
        return false;
    }
    virtual bool setIndexed(const Value& object, const QString& name, const ArgList& index, const Value& value)
    {
        return false;
    }
    // A method of an object, or a class method of a class reference (TVxCSV.Create(Form)).
    // Arguments the method changes are written into `args` with their bit set in `byRef`.
    virtual bool callMethod(const Value& object, const QString& name, ArgList& args, quint64& byRef, Value& result)
    {
        return false;
    }
    // Whether callMethod would find a method of that name (any number of arguments), asked
    // before the arguments are evaluated.
    virtual bool hasMethod(const Value& object, const QString& name) { return false; }

    // A unit named by `uses` that no registered library implements: true when the host knows
    // it (a library that is declared but empty), false for an unknown unit.
    virtual bool loadUnit(const QString& name) { return false; }

    // Output of Write/WriteLn.
    virtual void write(const QString& text) {}
    // A run-time error that ended a run or an event handler.
    virtual void reportError(const ScriptError& error) {}
};

} // namespace Script
