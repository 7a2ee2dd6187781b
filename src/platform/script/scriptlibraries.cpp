/*
 * Keeps one program-wide, ordered list of script library entries in a function-local static. The
 * append functions grow it, scriptLibraries returns a copy of it, and hasScriptLibrary searches it
 * by name without regard to case.
 */
#include "platform/script/scriptlibraries.h"

namespace {
QList<ScriptLibraryEntry>& entries()
{
    // Built on the first call, so appends made while other files are being statically initialised
    // still find it.
    static QList<ScriptLibraryEntry> list;
    return list;
}
}

QString scriptLibraryClassName(const QString& libraryName)
{
    if (libraryName.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("TatDelphiSystemLibrary");
    // "DB" gives "TatDBLibrary"; only "System", in any letter case, maps otherwise.
    return QStringLiteral("Tat") + libraryName + QStringLiteral("Library");
}

void appendScriptLibrary(const QString& libraryName, bool isDefault)
{
    entries().append({scriptLibraryClassName(libraryName), libraryName, isDefault});
}

void appendScriptLibraries(std::initializer_list<const char*> libraryNames)
{
    for (const char* name : libraryNames)
        appendScriptLibrary(QString::fromLatin1(name));
}

QList<ScriptLibraryEntry> scriptLibraries()
{
    return entries();
}

bool hasScriptLibrary(const QString& libraryName)
{
    for (const ScriptLibraryEntry& e : entries()) {
        if (e.libraryName.compare(libraryName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void clearScriptLibraries()
{
    entries().clear();
}
