#pragma once

#include <QString>

#include <xlsxwriter.h>

// The functions of libxlsxwriter the spreadsheet exports call (the prepared report's and the data
// grid's), bound when the first spreadsheet is written: the library and what it needs are not
// loaded at the program's start.
struct XlsxWriter {
    decltype(&::workbook_new) workbookNew = nullptr;
    decltype(&::workbook_new_opt) workbookNewOpt = nullptr;
    decltype(&::workbook_add_worksheet) addWorksheet = nullptr;
    decltype(&::workbook_set_properties) setProperties = nullptr;
    decltype(&::workbook_add_format) addFormat = nullptr;
    decltype(&::workbook_close) close = nullptr;
    decltype(&::worksheet_write_number) writeNumber = nullptr;
    decltype(&::worksheet_write_string) writeString = nullptr;
    decltype(&::worksheet_write_blank) writeBlank = nullptr;
    decltype(&::worksheet_set_margins) setMargins = nullptr;
    decltype(&::worksheet_set_header) setHeader = nullptr;
    decltype(&::worksheet_set_footer) setFooter = nullptr;
    decltype(&::worksheet_set_start_page) setStartPage = nullptr;
    decltype(&::format_set_pattern) setPattern = nullptr;
    decltype(&::format_set_bg_color) setBgColor = nullptr;
    decltype(&::format_set_num_format) setNumFormat = nullptr;
    decltype(&::lxw_strerror) strerror = nullptr;
};

// Null, with the reason in `error`, when the library or one of its functions is missing.
const XlsxWriter* xlsxWriter(QString* error);

// Closes `workbook`, which is when the library writes the file; false with `*reason` set when it
// could not. Where the library words only a failure of its file or zip writing ("Zip generic
// error ZIP_ERRNO"), the reason is the system's ("No space left on device").
[[nodiscard]] bool closeWorkbook(const XlsxWriter& xlsx, lxw_workbook* workbook, QString* reason);
