#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>

class TComponent;
class TDataSet;
class TZConnection;
class TZQuery;
class TZTable;

// The routines a report run uses to prepare, open and close every dataset of a report form and to put
// back the filters a run changes. The container is a form or a report component (then only what the
// report component owns); other containers are left alone, and nil is allowed everywhere.
//
// A dataset's Tag decides its part in a run: 0 is opened before and closed after it; -1 marks a query
// run once as an action statement before the datasets open; any other value is left alone.
//
// Dataset errors never reach the caller: each is shown in the error box (userServices().errorBox,
// which MsgErroProc names) and reported by the Boolean results. The expected order around a run is
// GuardaFiltros, ExecutaQueriesMarcadas, then AbreArquivos when that succeeded, RestauraFiltros when
// either fails; after the run FechaArquivos, then RestauraFiltros. Main thread only.

// One dataset as the filter memory records it.
struct TPropriedadesArquivo {
    QString NomeComponente;         // the dataset's Name; empty ends the used part of the table
    QString TextoFiltro;            // its Filter before the run
    QPointer<TZConnection> Conexao; // the shared connection; kept for callers, nothing reads it
};

// The filter memory: entries filled from index 0 upwards. Datasets beyond the 51st are kept in a
// list of their own and restored like the others, so a form with more filtered datasets does not keep
// the values a run pasted into their filters.
inline constexpr int filterTableSize = 51;
extern std::array<TPropriedadesArquivo, filterTableSize> PropriedadesArquivos;

// The database kind of the current run; "fbdParadox" (the start value) turns preparation off.
extern QString TipoBanco;

void GuardaFiltros(TComponent* Container);
bool ExecutaQueriesMarcadas(TComponent* Container, const QString& Kind);
bool AbreArquivos(TComponent* Container, const QString& Kind);
void FechaArquivos(TComponent* Container);
void RestauraFiltros(TComponent* Container);

// Inner routines, public for the tests and for callers that handle one dataset.

// False when the upper-cased name holds "TEMPORARIO", "PADRAO", "FORMAS", "USUARIO", "MSACCESS" or
// "PROGRAMAS": the system's own databases, which preparation leaves alone.
bool BaseDoUsuario(const QString& DatabaseName);
void PreparaArquivos(TComponent* Container);
void PreparaArquivo(TDataSet* DataSet);
// Index field names "IS_" + table name (at most 31 characters) for a table without any whose name
// does not begin with "T_". False only when something raised.
bool IndicePadrao(TZTable* Table);
// Removes the first quoted parameter piece (":NAME" between double quotes) of every SQL line;
// string literals, comments and casts are never touched. True when a line changed. The text
// before the change comes back with RestauraFiltros.
bool RetiraParametrosSQL(TZQuery* Query);
// Collects the parameter names of a filter (":" up to the next blank) into Names[0..Last]; the result
// is the index of the last name stored, -1 for none. At most Last + 1 names are kept; markers beyond
// them are ignored.
int ParametrosDoFiltro(const QString& Filter, QStringList& Names, int Last = filterTableSize - 1);
// Pastes the master's field values into a detail's filter in place of its parameters. Text, date and
// time values go in quotes, with a quote inside doubled so that the data cannot end the literal.
bool AplicaFiltroMestre(TDataSet* DataSet);
bool AbreArquivoDados(TDataSet* DataSet);
void AbreArquivo(TDataSet* DataSet);
bool ExecutaQuery(TDataSet* Query);
void FechaArquivo(TDataSet* DataSet);

// The text a master field value becomes in a detail's filter (see AplicaFiltroMestre).
QString filterLiteral(const class TField* field);
