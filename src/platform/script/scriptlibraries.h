#pragma once

#include <QList>
#include <QString>

// The global list of script libraries every script engine offers to scripts: an ordered list
// of (library class, default flag) entries that keeps duplicates, because start-up code appends
// some libraries more than once and the order is the order engines load them in.
//
// A library is known by its name ("DB", "SysUtils", "UErro"); each name belongs to one library
// class ("TatDBLibrary"). Until the interpreter fills them in, a library is a name with an empty
// declaration.
struct ScriptLibraryEntry {
    QString className;   // "TatDBLibrary"
    QString libraryName; // "DB"
    bool isDefault = false;

    friend bool operator==(const ScriptLibraryEntry&, const ScriptLibraryEntry&) = default;
};

// The library class of a library name: "Tat" + name + "Library", except for the libraries
// whose classes are named otherwise ("System" is TatDelphiSystemLibrary).
QString scriptLibraryClassName(const QString& libraryName);

// Appends one entry; a library appended twice is listed twice.
void appendScriptLibrary(const QString& libraryName, bool isDefault = false);
// Appends one entry per name, in order, each with the default flag false.
void appendScriptLibraries(std::initializer_list<const char*> libraryNames);

// Every entry, in the order appended.
QList<ScriptLibraryEntry> scriptLibraries();
// Whether some entry names this library.
bool hasScriptLibrary(const QString& libraryName);

// Empties the list (tests only).
void clearScriptLibraries();
