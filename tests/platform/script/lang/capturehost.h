#pragma once

#include "platform/script/lang/interpreter.h"

// A host that keeps what a script writes and the errors it reports, so tests can compare them.
class CaptureHost : public Script::Host
{
public:
    void write(const QString& text) override { output += text; }
    void reportError(const Script::ScriptError& error) override { errors.append(error); }

    QString output;
    QList<Script::ScriptError> errors;
};

// The libraries every language test loads: those that need nothing but the language.
inline void loadCoreLibraries(Script::Interpreter& in)
{
    Script::registerCoreLibraries();
    for (const char* name : {"System", "SysUtils", "DateUtils", "Variants", "Math", "StrUtils"})
        in.loadLibrary(QString::fromLatin1(name));
}
