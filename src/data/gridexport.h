#pragma once

#include "platform/base/color.h"

#include <QList>
#include <QString>

#include <functional>

class TDataSet;
class TField;

// Writes columns and records of a dataset to a file, in the formats the query builder's result
// grid and the export options window offer. Shared formats: dates day/month/year with four-digit
// years, ":" between time parts, "," as decimal separator, currency with "R$ ", Booleans
// "True"/"False"; the spreadsheets (xlsx, WKS, WQ1) hold dates as date values. A file is written whole or not at all; a failure raises with the file's name and
// the reason, a cancelled export raises the silent abort.
namespace GridExport {

enum class Format {
    Xls, // an Office Open XML workbook, in a file named ".xlsx"
    Doc,
    Sql,
    Mdb,
    Txt,
    Rtf,
    Wks,
    Dbf,
    FixedTxt,
    Html,
    Xml,
    Sylk,
    Dif,
    Quattro
};

// A column written: its field and the heading it gets.
struct Column {
    TField* field = nullptr;
    QString title;
};

// What a grid export writes besides the rows: titles, merging, masks, the columns and records chosen.
struct Options {
    // The column names first (where the format has rows of text).
    bool titleRow = true;
    // The table of the SQL statements, the title of HTML and XML; empty: "Tessary".
    QString tableName;
    // A zero number as an empty cell, in every format (NULL in the SQL statements).
    bool blankIfZero = false;
    // A field with a display format written as that format shows it, where the format writes text
    // (numbers stay numbers in the formats that have them).
    bool fieldMask = false;
    // The rows added after those of an existing file of the same format (no title row then); a
    // file that does not exist, or is empty, is written new. A file that does not end as this
    // format ends, or a spreadsheet (xlsx, which cannot be read back), is refused untouched.
    bool merge = false;
    // The columns in order; empty: every visible field under its display label.
    QList<Column> columns;
    // The record numbers (from 1) written, in this order; empty: every record.
    QList<int> records;
    // Gives a cell its background (HTML and the spreadsheet): called on the cell's record with
    // white, a colour it changes is written.
    std::function<void(const TField* field, TColor& background)> cellColour;
    // Told (records done, records in all) before the first record and after each; answering
    // false stops the export with nothing written.
    std::function<bool(int done, int total)> status;
};

void write(TDataSet* dataSet, Format format, const QString& path, const Options& options = {});

// The rows as text for the clipboard: cells separated by tabs, one line a record.
QString clipboardText(TDataSet* dataSet, const Options& options = {});

} // namespace GridExport
