#pragma once

#include <QString>

class TDataSet;

// Writes the visible columns and the records of a dataset to a file, in the formats the query
// builder's result grid offers. Shared formats: dates day/month/year with four-digit years, ":"
// between time parts, "," as decimal separator, currency with "R$ ", Booleans "True"/"False".
// A file is written whole or not at all; a failure raises with the file's name and the reason.
namespace GridExport {

enum class Format { Xls, Doc, Sql, Mdb, Txt, Rtf, Wks, Dbf, FixedTxt, Html, Xml, Sylk, Dif };

// `titleRow` writes the column names first (where the format has rows of text).
// `tableName` names the table of the SQL statements (and the title of HTML and XML).
// `blankIfZero` writes a zero number as an empty cell in the text formats (CSV, fixed-width, HTML,
// XML, SYLK, DIF).
void write(TDataSet* dataSet, Format format, const QString& path, bool titleRow, const QString& tableName = QString(),
           bool blankIfZero = false);

// The rows as text for the clipboard: cells separated by tabs, one line a record.
QString clipboardText(TDataSet* dataSet, bool titleRow, bool blankIfZero = false);

} // namespace GridExport
