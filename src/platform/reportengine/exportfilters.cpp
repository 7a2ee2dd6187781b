/*
 * Routes an export to the writer that matches the filter's class, and gives every writer the same
 * temporary-file handling. writeFileAtomically hands the writer a device, turns its errors into
 * EReportError naming the file, and commits only after the writer returns. exportProgress is the
 * writers' per-page hook for progress and cancellation.
 */
#include "platform/reportengine/exportfilters.h"

#include "platform/base/wholefile.h"
#include "platform/pages/graphicstorage.h"
#include "platform/report/rldraftfilter.h"
#include "platform/report/rlhtmlfilter.h"
#include "platform/report/rlpdffilter.h"
#include "platform/report/rlrichfilter.h"
#include "platform/report/rlxlsfilter.h"
#include "platform/reportengine/progress.h"
#include "platform/reportengine/reporterror.h"

void writeFileAtomically(const QString& fileName, const std::function<void(QIODevice&)>& write)
{
    if (fileName.isEmpty())
        throw EReportError(QStringLiteral("No file name to export to"));
    SafeFileWriter file(fileName);
    if (!file.begin())
        throw EReportError(QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()));
    // Only cancellation and EComponentModelError are caught; any other exception passes through
    // unchanged.
    try {
        write(*file.device());
    } catch (const EReportCancelled&) {
        throw; // the writer's destructor drops the temporary file
    } catch (const EComponentModelError& e) {
        // A full disk explains whatever the writer made of it ("no trailer").
        const QString cause = file.writeFailure();
        throw EReportError(QStringLiteral("Cannot write %1: %2").arg(fileName, cause.isEmpty() ? e.message() : cause));
    }
    // Both finishing and committing must succeed before the export counts as written.
    if (!file.finish() || !file.commit())
        throw EReportError(QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()));
}

void exportPages(const TRLCustomFilter& filter, const TRLGraphicStorage& pages, const QString& fileName,
                 PageRange range, ProgressSink* progress)
{
    // An explicit file name overrides the filter's own FileName.
    const QString target = fileName.isEmpty() ? filter.FileName() : fileName;
    if (auto* pdf = qobject_cast<const TRLPDFFilter*>(&filter)) {
        const TRLPDFFilterDocumentInfo* d = pdf->DocumentInfo();
        writePdf(pages, target, {d->Title(), d->Subject(), d->Author(), d->KeyWords(), d->Creator(), d->Producer()},
                 range, progress);
    } else if (qobject_cast<const TRLHTMLFilter*>(&filter)) {
        writeHtml(pages, target, range, progress);
    } else if (qobject_cast<const TRLRichFilter*>(&filter)) {
        writeRtf(pages, target, range, progress);
    } else if (auto* xls = qobject_cast<const TRLXLSFilter*>(&filter)) {
        writeXlsx(pages, target, xls->PageSetup(), range, progress);
    } else if (auto* draft = qobject_cast<const TRLDraftFilter*>(&filter)) {
        // Any form selection other than fs132Cols gives 80 columns.
        const int columns = draft->FormSelection() == RL::fs132Cols ? 132 : 80;
        // A draft filter with no file name at all writes to its device path.
        const QString device = target.isEmpty() ? draft->DevicePath() : target;
        writeDraftText(pages, device, columns, int(draft->EjectMethod()), range, progress);
    } else {
        throw EReportError(QStringLiteral("%1: this filter cannot write files").arg(filter.Name()));
    }
}

TRLCustomFilter* saveFilterByExtension(const QList<TComponent*>& candidates, const QString& extension)
{
    // Example: " pdf" and ".PDF" both become dotted names that match a default extension of
    // ".pdf". The first matching filter in candidates wins.
    QString wanted = extension.trimmed();
    if (!wanted.startsWith(u'.'))
        wanted.prepend(u'.');
    for (TComponent* c : candidates) {
        auto* filter = qobject_cast<TRLCustomFilter*>(c);
        // Components that are not filters, and print filters, are skipped.
        if (!filter || qobject_cast<TRLCustomPrintFilter*>(filter))
            continue;
        if (filter->defaultExtension().compare(wanted, Qt::CaseInsensitive) == 0)
            return filter;
    }
    return nullptr;
}

void exportProgress(ProgressSink* progress, int page)
{
    if (!progress)
        return;
    progress->progress(page, 0);
    // Cancellation is checked after the page is reported, so the count shown includes the page
    // just written.
    if (progress->cancelled())
        throw EReportCancelled(QStringLiteral("Export cancelled"));
}
