/*
 * Keeps each Library's tables of routines, constants, variables and classes under lower-cased
 * names, and a process-wide registry that maps a lower-cased unit name to its spelling as
 * registered and the function that declares it. registerLibrary stores a declaration,
 * declareLibrary runs it to fill a caller's Library, and registeredLibraryNames lists the stored
 * spellings.
 */
#include "platform/script/lang/library.h"

namespace Script {

namespace {
QHash<QString, std::pair<QString, LibraryDeclaration>>& registry()
{
    // A function-local static is built on first use, so a registration made while another file's
    // statics are being initialized still finds the table.
    static QHash<QString, std::pair<QString, LibraryDeclaration>> table;
    return table;
}
}

void Library::addRoutine(const QString& name, int minArgs, int maxArgs, NativeFunction function, quint64 byRef)
{
    NativeRoutine r;
    r.name = name;
    r.minArgs = minArgs;
    r.maxArgs = maxArgs;
    r.byRef = byRef;
    r.function = std::move(function);
    m_routines.insert(name.toLower(), std::move(r));
}

void Library::addConstant(const QString& name, const Value& value)
{
    m_constants.insert(name.toLower(), value);
}

void Library::addVariable(const QString& name, std::function<Value()> get, std::function<void(const Value&)> set)
{
    m_variables.insert(name.toLower(), NativeVariable{name, std::move(get), std::move(set)});
}

void Library::addClass(const ClassInfo* cls)
{
    // A null class is ignored rather than stored.
    if (cls)
        m_classes.insert(cls->name().toLower(), cls);
}

void registerLibrary(const QString& name, LibraryDeclaration declare)
{
    // The first element keeps the spelling as given, for registeredLibraryNames; registering
    // "math" after "Math" replaces the entry and its spelling.
    registry().insert(name.toLower(), {name, std::move(declare)});
}

bool hasLibrary(const QString& name)
{
    return registry().contains(name.toLower());
}

bool declareLibrary(const QString& name, Library& library)
{
    const auto it = registry().constFind(name.toLower());
    if (it == registry().constEnd())
        return false;
    it->second(library);
    return true;
}

QStringList registeredLibraryNames()
{
    QStringList names;
    for (const auto& entry : registry())
        names.append(entry.first);
    // The hash gives no order, so the names are sorted here, ignoring case.
    names.sort(Qt::CaseInsensitive);
    return names;
}

} // namespace Script
