#pragma once

#include <QString>
#include <QStringList>

class TClientDataSet;
class TComponent;
class TListBox;

// A report's parameter definitions travel inside the report as the lines of a list box named
// exactly "_Parametros": the text of the definitions dataset as an XML data packet, one text line
// per list line. They are read from those lines in memory; a file is written only for the window
// that edits them (the parameter list).

inline const QString kListaParametros = QStringLiteral("_Parametros");

// The list box "_Parametros" of a report's root that holds its parameter definitions, or null
// (none, or a component of that name that is no list box).
TListBox* ListaParametros(TComponent* root);

// Opens `definitions` on the definitions the list holds; a list without lines is a report without
// parameters (no record). Raises the data layer's error naming "_Parametros" for lines that are no
// definitions.
void loadParameterDefinitions(const TListBox& list, TClientDataSet& definitions);
// The "Nome" of every definition of the open `definitions`, first to last; leaves it on the first.
QStringList parameterNames(TClientDataSet& definitions);
// Writes the definitions the list holds to `path`, for a window that reads them from a file.
void writeParameterDefinitions(const TListBox& list, const QString& path);
