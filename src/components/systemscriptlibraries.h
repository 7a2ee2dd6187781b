#pragma once

#include <QString>

namespace Script {
class Library;
}

// The script libraries of the program's own units: what a report script sees of the message
// boxes, the input boxes, the amounts in words, the system information routines and the CSV
// component. Each
// class names its library and fills its declarations when an engine loads it.

// The error box (MsgErro) for scripts.
class TatUErroLibrary
{
public:
    static QString LibraryName() { return QStringLiteral("UErro"); }
    static void Init(Script::Library& library);
};

// The information box (MsgInformacao) for scripts.
class TatUInformacaoLibrary
{
public:
    static QString LibraryName() { return QStringLiteral("UInformacao"); }
    static void Init(Script::Library& library);
};

// The question box (MsgPergunta) for scripts.
class TatUPerguntaLibrary
{
public:
    static QString LibraryName() { return QStringLiteral("UPergunta"); }
    static void Init(Script::Library& library);
};

// The number input box for scripts.
class TatUAceitaNumeroLibrary
{
public:
    static QString LibraryName() { return QStringLiteral("UAceitaNumero"); }
    static void Init(Script::Library& library);
};

// The name-and-description input box for scripts.
class TatUAceitaNomeDescricaoLibrary
{
public:
    static QString LibraryName() { return QStringLiteral("UAceitaNomeDescricao"); }
    static void Init(Script::Library& library);
};

// The document-number input box for scripts.
class TatUAceitaDocumentoLibrary
{
public:
    static QString LibraryName() { return QStringLiteral("UAceitaDocumento"); }
    static void Init(Script::Library& library);
};

// The date input box for scripts.
class TatUAceitaDataLibrary
{
public:
    static QString LibraryName() { return QStringLiteral("UAceitaData"); }
    static void Init(Script::Library& library);
};

// The code input box for scripts.
class TatUAceitaCodigoLibrary
{
public:
    static QString LibraryName() { return QStringLiteral("UAceitaCodigo"); }
    static void Init(Script::Library& library);
};

// The batch-number input box for scripts.
class TatUAceitaNumeroLoteLibrary
{
public:
    static QString LibraryName() { return QStringLiteral("UAceitaNumeroLote"); }
    static void Init(Script::Library& library);
};

// The CSV component for scripts.
class TatVxCSVLibrary
{
public:
    static QString LibraryName() { return QStringLiteral("VxCSV"); }
    static void Init(Script::Library& library);
};

// FormataExtenso (an amount in words over up to four lines) for scripts.
class TatUFormataExtensoLibrary
{
public:
    static QString LibraryName() { return QStringLiteral("UFormataExtenso"); }
    static void Init(Script::Library& library);
};

// ExtensoValor and ExtensoCentena (amounts in words) for scripts.
class TatUExtensosLibrary
{
public:
    static QString LibraryName() { return QStringLiteral("UExtensos"); }
    static void Init(Script::Library& library);
};

// The system information routines for scripts.
class TattbSysLibrary
{
public:
    static QString LibraryName() { return QStringLiteral("tbSys"); }
    static void Init(Script::Library& library);
};

// The database search dialog for scripts.
class TatuXurSearchDialogZeosLibrary
{
public:
    static QString LibraryName() { return QStringLiteral("uXurSearchDialogZeos"); }
    static void Init(Script::Library& library);
};

// The search dialog class and its registration routines for scripts.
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
