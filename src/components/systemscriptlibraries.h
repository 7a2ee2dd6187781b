#pragma once

#include <QString>

namespace Script {
class Library;
}

// The script libraries of the program's own units: what a report script sees of the message
// boxes, the input boxes, the amounts in words, the system information routines and the CSV
// component. Each
// class names its library and fills its declarations when an engine loads it.

class TatUErroLibrary
{
public:
    static QString LibraryName() { return QStringLiteral("UErro"); }
    static void Init(Script::Library& library);
};

class TatUInformacaoLibrary
{
public:
    static QString LibraryName() { return QStringLiteral("UInformacao"); }
    static void Init(Script::Library& library);
};

class TatUPerguntaLibrary
{
public:
    static QString LibraryName() { return QStringLiteral("UPergunta"); }
    static void Init(Script::Library& library);
};

class TatUAceitaNumeroLibrary
{
public:
    static QString LibraryName() { return QStringLiteral("UAceitaNumero"); }
    static void Init(Script::Library& library);
};

class TatUAceitaNomeDescricaoLibrary
{
public:
    static QString LibraryName() { return QStringLiteral("UAceitaNomeDescricao"); }
    static void Init(Script::Library& library);
};

class TatUAceitaDocumentoLibrary
{
public:
    static QString LibraryName() { return QStringLiteral("UAceitaDocumento"); }
    static void Init(Script::Library& library);
};

class TatUAceitaDataLibrary
{
public:
    static QString LibraryName() { return QStringLiteral("UAceitaData"); }
    static void Init(Script::Library& library);
};

class TatUAceitaCodigoLibrary
{
public:
    static QString LibraryName() { return QStringLiteral("UAceitaCodigo"); }
    static void Init(Script::Library& library);
};

class TatUAceitaNumeroLoteLibrary
{
public:
    static QString LibraryName() { return QStringLiteral("UAceitaNumeroLote"); }
    static void Init(Script::Library& library);
};

class TatVxCSVLibrary
{
public:
    static QString LibraryName() { return QStringLiteral("VxCSV"); }
    static void Init(Script::Library& library);
};

class TatUFormataExtensoLibrary
{
public:
    static QString LibraryName() { return QStringLiteral("UFormataExtenso"); }
    static void Init(Script::Library& library);
};

class TatUExtensosLibrary
{
public:
    static QString LibraryName() { return QStringLiteral("UExtensos"); }
    static void Init(Script::Library& library);
};

class TattbSysLibrary
{
public:
    static QString LibraryName() { return QStringLiteral("tbSys"); }
    static void Init(Script::Library& library);
};

class TatuXurSearchDialogZeosLibrary
{
public:
    static QString LibraryName() { return QStringLiteral("uXurSearchDialogZeos"); }
    static void Init(Script::Library& library);
};

class TatuXurSearchDialogLibrary
{
public:
    static QString LibraryName() { return QStringLiteral("uXurSearchDialog"); }
    static void Init(Script::Library& library);
};

// Declares the libraries above to the script language and appends each to the script-library
// list marked for loading by `uses` only, in the order above. Runs once per process (later calls
// do nothing), so the list gets the marked entries once, before the start-up lists add them again
// unmarked.
void registerSystemScriptLibraries();
