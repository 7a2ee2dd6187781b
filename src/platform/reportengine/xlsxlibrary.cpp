/*
 * Binds libxlsxwriter's functions by name on first use and hands them out as one table, and closes
 * a workbook with a reason a user can act on. Binding happens once per process, so every later
 * call gets the same table or the same error. The spreadsheet file is written during
 * closeWorkbook, so its reason is the one an export reports.
 */
#include "platform/reportengine/xlsxlibrary.h"

#include "platform/base/lazylibrary.h"

#include <cerrno>
#include <cstring>

const XlsxWriter* xlsxWriter(QString* error)
{
    struct Bound {
        XlsxWriter functions;
        QString error;
    };
    // A function-local static is initialised once, on the first call, and that initialisation is
    // thread-safe; a failed bind is not retried later in the same run.
    static const Bound bound = [] {
        static LazyLibrary library(QStringLiteral(TESSARY_XLSXWRITER_LIBRARY));
        Bound b;
        XlsxWriter& f = b.functions;
        library.bind(f.workbookNew, "workbook_new");
        library.bind(f.workbookNewOpt, "workbook_new_opt");
        library.bind(f.addWorksheet, "workbook_add_worksheet");
        library.bind(f.setProperties, "workbook_set_properties");
        library.bind(f.addFormat, "workbook_add_format");
        library.bind(f.close, "workbook_close");
        library.bind(f.writeNumber, "worksheet_write_number");
        library.bind(f.writeString, "worksheet_write_string");
        library.bind(f.writeBlank, "worksheet_write_blank");
        library.bind(f.setMargins, "worksheet_set_margins");
        library.bind(f.setHeader, "worksheet_set_header");
        library.bind(f.setFooter, "worksheet_set_footer");
        library.bind(f.setStartPage, "worksheet_set_start_page");
        library.bind(f.setPattern, "format_set_pattern");
        library.bind(f.setBgColor, "format_set_bg_color");
        library.bind(f.setNumFormat, "format_set_num_format");
        library.bind(f.strerror, "lxw_strerror");
        b.error = library.errorString();
        return b;
    }();
    if (error)
        *error = bound.error;
    // The table is handed out only when binding left no error text; with a null `error` a caller
    // still gets null.
    return bound.error.isEmpty() ? &bound.functions : nullptr;
}

bool closeWorkbook(const XlsxWriter& xlsx, lxw_workbook* workbook, QString* reason)
{
    // Cleared so that a value left by an earlier call is not blamed on this close; it is read
    // right after the close, before anything else can set it.
    errno = 0;
    const lxw_error error = xlsx.close(workbook);
    const int cause = errno;
    if (error == LXW_NO_ERROR)
        return true;
    switch (error) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        // Only these file and zip failures use the system's reason, and only when errno was set;
        // every other failure uses the library's own text.
        if (cause != 0) {
            *reason = QString::fromLocal8Bit(std::strerror(cause));
            return false;
        }
        break;
    default:
        break;
    }
    *reason = QString::fromUtf8(xlsx.strerror(error));
    return false;
}
