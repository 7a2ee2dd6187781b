// Feeds arbitrary text to the script parser and compiler (with the language's own libraries).
// Every input must end in a program or in diagnostics with places inside the text; deep nesting
// must be a diagnostic, never a stack overflow. Scripts are not run: a fuzzed loop may not end.

#include "platform/script/lang/interpreter.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        Script::registerCoreLibraries();
        return true;
    }();
    (void)registered;
    const QString source = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    Script::Interpreter in;
    for (const char* name : {"System", "SysUtils", "DateUtils", "Variants", "Math", "StrUtils"})
        in.loadLibrary(QString::fromLatin1(name));
    const bool compiled = in.compile(source);
    const int lines = int(source.count(u'\n')) + 1;
    if (!compiled && in.diagnostics().isEmpty())
        std::abort();
    for (const Script::Diagnostic& d : in.diagnostics()) {
        if (d.pos.line < 1 || d.pos.line > lines) {
            std::fprintf(stderr, "diagnostic outside the text: %s\n", qPrintable(d.text()));
            std::abort();
        }
    }
    return 0;
}
