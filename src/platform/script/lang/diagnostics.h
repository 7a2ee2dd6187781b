#pragma once

#include "platform/script/lang/value.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Script {

// A place in the source: 1-based line and column. Line 0 means "no place" (a native call made
// outside any script line).
struct SourcePos {
    int line = 0;
    int column = 0;
};

// A compile-time message: what is wrong and where.
struct Diagnostic {
    SourcePos pos;
    QString message;

    // "line:column: message", the form every front end prints.
    QString text() const { return QStringLiteral("%1:%2: %3").arg(pos.line).arg(pos.column).arg(message); }
};

// A run-time error on its way out of the script: raised by `raise`, by the language (division
// by zero, a bad conversion) or by native code a script called. A script's try/except catches it.
struct ScriptError {
    QString className = QStringLiteral("Exception"); // "EConvertError", "EDivByZero", ...
    QString message;
    SourcePos pos;
    // The routines active when it was raised, innermost first ("Button1Click (line 12)").
    QStringList callStack;
    // The exception object `on E: Exception do` hands to the script (made on demand).
    Value object;

    QString text() const { return QStringLiteral("%1:%2: %3").arg(pos.line).arg(pos.column).arg(message); }
};

// The user stopped the script, or the script called Halt (then `exitCode` is its status). Not
// an exception a script can catch.
struct ScriptHalt {
    SourcePos pos;
    int exitCode = -1; // -1: stopped by the user
};

} // namespace Script
