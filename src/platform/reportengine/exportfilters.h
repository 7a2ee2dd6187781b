#pragma once

#include <QIODevice>
#include <QList>
#include <QString>

#include <functional>

class ProgressSink;
class TComponent;
class TRLCustomFilter;
class TRLGraphicStorage;
class TRLXLSPageSetup;

// Export of prepared pages through the report's output filters. Every writer replays the same
// recorded pages, and every file is written to a temporary file that is renamed into place only
// when complete: a failed or cancelled export leaves no partial file and keeps an older one.
// Errors raise EReportError naming the file.

// The pages of a prepared report to export: 1-based, inclusive, clipped to the report.
struct PageRange {
    int first = 1;
    int last = 99999;
};

// Writes `pages` through `filter` into `fileName` (the filter's FileName when empty). The kind
// of file follows the filter's class: PDF, HTML, RTF, spreadsheet or draft text.
void exportPages(const TRLCustomFilter& filter, const TRLGraphicStorage& pages, const QString& fileName = QString(),
                 PageRange range = {}, ProgressSink* progress = nullptr);

// The save filter among `candidates` whose default extension is `extension` (with or without
// the dot, any case); nullptr when there is none. Printer filters are not save filters.
TRLCustomFilter* saveFilterByExtension(const QList<TComponent*>& candidates, const QString& extension);

// The writers behind the filters.
struct PdfDocumentInfo {
    QString title, subject, author, keyWords, creator, producer;
};
void writePdf(const TRLGraphicStorage& pages, const QString& fileName, const PdfDocumentInfo& info,
              PageRange range = {}, ProgressSink* progress = nullptr);
void writeHtml(const TRLGraphicStorage& pages, const QString& fileName, PageRange range = {},
               ProgressSink* progress = nullptr);
void writeRtf(const TRLGraphicStorage& pages, const QString& fileName, PageRange range = {},
              ProgressSink* progress = nullptr);
void writeXlsx(const TRLGraphicStorage& pages, const QString& fileName, const TRLXLSPageSetup* setup,
               PageRange range = {}, ProgressSink* progress = nullptr);
// Plain text laid out on a character grid of `columns` columns, pages ended as `eject` says
// (0: padded with line feeds, 1: a form feed, 2: nothing).
void writeDraftText(const TRLGraphicStorage& pages, const QString& fileName, int columns, int eject,
                    PageRange range = {}, ProgressSink* progress = nullptr);

// Tells `progress` (when there is one) that page `page` is written; raises EReportCancelled when
// the user stopped the export.
void exportProgress(ProgressSink* progress, int page);

// Writes a file through a temporary file in the same folder renamed over `fileName` once
// `write` returned; raises EReportError and leaves no file behind when anything fails.
void writeFileAtomically(const QString& fileName, const std::function<void(QIODevice&)>& write);
