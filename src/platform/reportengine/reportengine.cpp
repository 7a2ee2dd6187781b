/*
 * Turns a report's design into recorded pages. It sorts the bands, groups and sub-details of the
 * report by role, then walks the report's records and prints bands through their print items into
 * a PageRecorder, handing each finished page to the graphic storage. A Run holds all the state of
 * one report's preparation and is also the PrintContext that print items read fields, formulas,
 * page numbers and results from. ReportEngine::prepare runs one Run per report of the NextReport
 * chain on the same storage. registerReportEngine hooks preparation, saving, preview and printing
 * into TRLReport.
 */
#include "platform/reportengine/reportengine.h"

#include "platform/base/eventdispatch.h"
#include "platform/db/databaseerror.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/formatsettings.h"
#include "platform/pages/graphicstorage.h"
#include "platform/report/rlband.h"
#include "platform/report/rldbtext.h"
#include "platform/report/rlgroup.h"
#include "platform/report/rlreport.h"
#include "platform/report/rlsubdetail.h"
#include "platform/reportengine/previewwindow.h"
#include "platform/reportengine/datacursor.h"
#include "platform/reportengine/exportfilters.h"
#include "platform/report/rlexpression.h"
#include "platform/report/rlfilter.h"
#include "platform/reportengine/pagerecorder.h"
#include "platform/reportengine/printcontext.h"
#include "platform/reportengine/printitems.h"
#include "platform/reportengine/progress.h"
#include "platform/reportengine/reportresults.h"
#include "platform/reportengine/reporterror.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPen>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <map>

namespace {

// Progress is reported at least this often while records print, so Cancel answers quickly.
constexpr int kRecordsPerProgress = 256;

QString nameOf(const QObject* o)
{
    // The component's Name when it has one, otherwise its class name, so error messages can name
    // the object.
    if (auto* c = qobject_cast<const TComponent*>(o); c && !c->Name().isEmpty())
        return c->Name();
    return QString::fromLatin1(o->metaObject()->className());
}

// Ends a preparation the user stopped: the pages already in the storage stay, the one being
// recorded is dropped. Caught by ReportEngine::prepare, so it never leaves the engine.
struct PreparationStopped {
};

// The storages being prepared now. The event loop runs while a report is prepared (the preview
// shows the first pages, the progress window answers), and what it runs could ask for the same
// pages again.
QSet<const TRLGraphicStorage*>& storagesInPreparation()
{
    // Keyed by storage address. prepare adds the storage before running and a scope guard removes
    // it on any exit, so a nested prepare of the same storage fails instead of clearing its pages
    // mid-run.
    static QSet<const TRLGraphicStorage*> storages;
    return storages;
}

// A band with the print items of its controls, made once when the layout is built and reused for
// every record and copy.
struct BandPrint {
    TRLCustomBand* band = nullptr;
    std::vector<std::unique_ptr<PrintItem>> items;
};

// What a report, a group or a sub-detail holds, sorted by role, in the order of their Top.
struct Layout {
    TRLCustomSite* site = nullptr;
    std::vector<BandPrint> title, pageHeader, columnHeader, headers, details, columnFooter, summary, pageFooter,
        footers;
    // Only the first group in Top order is kept for a site; deeper grouping comes from that
    // group's own inner group.
    std::unique_ptr<Layout> group;
    std::vector<std::unique_ptr<Layout>> subDetails;
};

// Only controls stacked in the site take part, and stable_sort keeps the design order for equal
// Top. In the report, the header-, title- and footer-like bands fill their page roles; in a group
// or sub-detail they all become plain headers or footers printed around that site's records.
// Detail bands become details in both cases.
std::unique_ptr<Layout> buildLayout(TRLCustomSite& site, bool isReport)
{
    auto layout = std::make_unique<Layout>();
    layout->site = &site;
    std::vector<TRLCustomControl*> children;
    for (int i = 0; i < site.ControlCount(); ++i)
        if (auto* c = qobject_cast<TRLCustomControl*>(site.Controls(i)); c && c->isStackedInSite())
            children.push_back(c);
    std::stable_sort(children.begin(), children.end(), [](auto* a, auto* b) { return a->Top() < b->Top(); });
    for (TRLCustomControl* child : children) {
        if (auto* group = qobject_cast<TRLGroup*>(child)) {
            if (!layout->group)
                layout->group = buildLayout(*group, false);
            continue;
        }
        if (auto* sub = qobject_cast<TRLSubDetail*>(child)) {
            layout->subDetails.push_back(buildLayout(*sub, false));
            continue;
        }
        auto* band = qobject_cast<TRLCustomBand*>(child);
        if (!band)
            continue;
        // The print items are built here once per band; fetchItems refetches them for every print.
        BandPrint print{band, makeChildItems(*band)};
        // A band whose type matches none of these cases is left out of the layout and never
        // prints.
        switch (band->BandType()) {
        case RL::btHeader:
            (isReport ? layout->pageHeader : layout->headers).push_back(std::move(print));
            break;
        case RL::btTitle:
            (isReport ? layout->title : layout->headers).push_back(std::move(print));
            break;
        case RL::btColumnHeader:
            (isReport ? layout->columnHeader : layout->headers).push_back(std::move(print));
            break;
        case RL::btDetail:
            layout->details.push_back(std::move(print));
            break;
        case RL::btColumnFooter:
            (isReport ? layout->columnFooter : layout->footers).push_back(std::move(print));
            break;
        case RL::btSummary:
            (isReport ? layout->summary : layout->footers).push_back(std::move(print));
            break;
        case RL::btFooter:
            (isReport ? layout->pageFooter : layout->footers).push_back(std::move(print));
            break;
        }
    }
    return layout;
}

} // namespace

// One preparation: the page being recorded, where the next band goes, the data cursors and the
// running results.
struct ReportEngine::Run : PrintContext {
    TRLReport& report;
    TRLGraphicStorage& pages;
    ProgressSink* progressSink;
    QDateTime moment;
    std::unique_ptr<Layout> root;
    // One cursor per dataset, created on first use and shared by every site, control and result
    // that reads that dataset.
    std::map<TDataSet*, std::unique_ptr<DataSetCursor>> cursors;
    // The results read fields and cursors back through this run, so they follow the same current
    // records as the bands.
    ReportResults results{
        [this](TDataSet* set, const QString& name, const QString& field) { return fieldValue(set, name, field); },
        [this](TDataSet* set) -> DataCursor& { return cursorFor(set); }};
    // The data sources of the sites printing now, innermost last: a data control without a data
    // source of its own reads the innermost.
    std::vector<TDataSource*> sources;

    QSizeF pageSize;
    QRectF content;
    std::unique_ptr<PageRecorder> recorder;
    // Pages of this report only; the first startPage makes it 1.
    int page = 0;
    // Pages of the reports printed before this one (NextReport chains continue their numbering).
    int pageOffset = 0;
    // records also counts script-supplied records and the single pass without data; details is not
    // raised for that single pass.
    int records = 0;
    int details = 0;
    // The carbon copy being printed, counted from 1 and read by copyNumber; printBand sets it back
    // to 1 after each band.
    int copy = 1;
    // Top of the place where the next body band goes, in page coordinates.
    qreal y = 0;
    // Whether a body band has printed on this page. Breaks and moves to a new page only happen
    // when it is true, so a band too tall for an empty page is split or overflows instead of
    // opening pages without end.
    bool bodyPrinted = false;
    // Set by a pbAfterPrint band or group (and a pbBeforePrint group); the next body band or grid
    // start opens a new page.
    bool breakPending = false;
    // Column headers repeat from startPage only once the title has printed; on the first page
    // execute prints them right after the title.
    bool titleDone = false;
    // Design height of the page and column footers, kept free at the bottom of every page through
    // bodyBottom.
    qreal reservedBottom = 0;
    // The detail grid being filled on this page: in rows, the row's top and height; in columns,
    // where the grid started, how far down the current column is and the lowest column's bottom.
    TRLDetailGrid* gridBand = nullptr;
    int gridColumn = 0;
    qreal gridRowTop = 0;
    qreal gridRowHeight = 0;
    qreal gridColumnY = 0;
    qreal gridBottom = 0;

    Run(TRLReport& r, TRLGraphicStorage& p, ProgressSink* sink, QDateTime now)
        : report(r), pages(p), progressSink(sink), moment(std::move(now))
    {
    }

    // ----- PrintContext ------------------------------------------------------------------

    TDataSet* dataSetOf(const TRLCustomControl& who, TDataSource* source)
    {
        // A control without a data source of its own falls back to the innermost site's source;
        // with neither, or without a dataset, it throws.
        if (!source)
            source = sources.empty() ? nullptr : sources.back();
        if (!source || !source->DataSet())
            throw EReportError(QStringLiteral("%1: no data source to read the field from").arg(nameOf(&who)));
        return source->DataSet();
    }

    DataSetCursor& cursorFor(TDataSet* dataSet)
    {
        // operator[] inserts an empty slot on first lookup, filled here with a cursor that is not
        // forward-only. Since openCursor reuses an existing slot, a dataset first reached here
        // keeps that kind of cursor for the whole run.
        auto& slot = cursors[dataSet];
        if (!slot)
            slot = std::make_unique<DataSetCursor>(dataSet);
        return *slot;
    }

    QString fieldText(const TRLCustomControl& who, TDataSource* source, const QString& field,
                      const QString& mask) override
    {
        // Checked before the data source, so a missing DataField is reported as such.
        if (field.isEmpty())
            throw EReportError(QStringLiteral("%1: no field is given (DataField)").arg(nameOf(&who)));
        try {
            return cursorFor(dataSetOf(who, source)).text(field, mask);
        } catch (const EDatabaseError& e) {
            throw EReportError(QStringLiteral("%1: %2").arg(nameOf(&who), e.message()));
        }
    }

    QByteArray fieldBytes(const TRLCustomControl& who, TDataSource* source, const QString& field) override
    {
        try {
            return cursorFor(dataSetOf(who, source)).bytes(field);
        } catch (const EDatabaseError& e) {
            throw EReportError(QStringLiteral("%1: %2").arg(nameOf(&who), e.message()));
        }
    }

    // A named dataset is looked up among the components of the report's owner, or of the report
    // when it has no owner, and replaces the default. Either way the value comes from that
    // dataset's shared cursor, so it follows the current record.
    QVariant fieldValue(TDataSet* defaultSet, const QString& dataSetName, const QString& field)
    {
        TDataSet* dataSet = defaultSet;
        if (!dataSetName.isEmpty()) {
            TComponent* owner = report.Owner() ? report.Owner() : &report;
            dataSet = qobject_cast<TDataSet*>(owner->FindComponent(dataSetName));
            if (!dataSet)
                throw EDatabaseError(QStringLiteral("Dataset '%1' not found").arg(dataSetName));
        }
        if (!dataSet)
            throw EDatabaseError(QStringLiteral("No dataset to read field '%1' from").arg(field));
        return cursorFor(dataSet).value(field);
    }

    QVariant formula(const TRLCustomControl& who, const QString& text) override
    {
        try {
            const RLExpression expression(text);
            // Formulas read the innermost site's dataset; with an empty stack or a site without a
            // data source it is null, and fieldValue then throws for any field not naming a
            // dataset.
            TDataSet* dataSet = sources.empty() || !sources.back() ? nullptr : sources.back()->DataSet();
            return expression.evaluate(
                [&](const QString& set, const QString& field) { return fieldValue(dataSet, set, field); });
        } catch (const EComponentModelError& e) {
            throw EReportError(QStringLiteral("%1: %2").arg(nameOf(&who), e.message()));
        }
    }

    QString resultText(const TRLDBResult& control) override { return results.text(control); }

    // Example: a chained report after 3 earlier pages, on its own page 2 with FirstPageNumber 1,
    // shows 3 + 2 + 1 - 1 = 4.
    int pageNumber() const override { return pageOffset + page + report.FirstPageNumber() - 1; }
    int recordNumber() const override { return records; }
    int detailCount() const override { return details; }
    int copyNumber() const override { return copy; }
    QString title() const override { return report.Title(); }
    QDateTime now() const override { return moment; }

    // ----- events and progress -----------------------------------------------------------

    void fire(const TMethod& event, QObject* sender)
    {
        if (event.isAssigned())
            fireEvent(event, sender);
    }

    bool askPrint(const TMethod& event, QObject* sender)
    {
        // Handlers clear the by-reference flag to skip printing; with no handler assigned the
        // answer is always yes.
        bool printIt = true;
        if (event.isAssigned())
            fireEvent(event, sender, byRef(printIt));
        return printIt;
    }

    void reportProgress()
    {
        if (!progressSink)
            return;
        // Counts pages of the whole chain. endPage stores its page before calling this, so a stop
        // here keeps that page.
        progressSink->progress(pageOffset + page, records);
        // Cancel is checked before stop, so it wins when both answer true; both exceptions unwind
        // through the band loops up to prepare.
        if (progressSink->cancelled())
            throw EReportCancelled(QStringLiteral("%1: preparation cancelled").arg(nameOf(&report)));
        if (progressSink->stopped())
            throw PreparationStopped{};
    }

    // ----- pages -------------------------------------------------------------------------

    qreal designHeight(const std::vector<BandPrint>& bands) const
    {
        // Only visible bands count, each at its design height.
        qreal h = 0;
        for (const BandPrint& b : bands)
            if (b.band->Visible())
                h += b.band->Height();
        return h;
    }

    qreal bodyBottom() const { return content.bottom() - reservedBottom; }

    void startPage()
    {
        // The page number is raised first so OnPageStarting and the page headers see the new
        // number, and the background is recorded before the headers.
        ++page;
        recorder = std::make_unique<PageRecorder>(pages, pageSize);
        y = content.top();
        bodyPrinted = false;
        breakPending = false;
        fire(report.OnPageStarting(), &report);
        printBackground();
        for (BandPrint& b : root->pageHeader)
            printBand(b, false);
        if (titleDone)
            for (BandPrint& b : root->columnHeader)
                printBand(b, false);
    }

    void printBackground()
    {
        // The picture is encoded as PNG for the recorder on every page. Stretched, it fills the
        // whole page; otherwise it keeps its pixel size at the page's top-left corner, outside the
        // margins.
        TPicture* picture = report.Background()->Picture();
        if (picture->isEmpty())
            return;
        const QImage image = picture->image();
        if (image.isNull())
            throw EReportError(QStringLiteral("%1: the background picture cannot be decoded").arg(nameOf(&report)));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        const QRectF box = report.Background()->Stretch() ? QRectF(QPointF(0, 0), pageSize)
                                                          : QRectF(QPointF(0, 0), QSizeF(image.size()));
        // Bands leave the origin at their own top-left, so it is reset to the page corner here.
        recorder->setOrigin(QPointF(0, 0));
        recorder->image(box, png);
    }

    void endPage()
    {
        // An open grid is closed first so the column footers go below its cells.
        flushGrid();
        for (BandPrint& b : root->columnFooter)
            printBand(b, false);
        // Page footers stand at the bottom of the page, the last one on the bottom margin.
        std::vector<std::pair<BandPrint*, qreal>> footers;
        qreal total = 0;
        for (BandPrint& b : root->pageFooter) {
            if (!b.band->Visible())
                continue;
            footers.emplace_back(&b, b.band->Height());
            total += b.band->Height();
        }
        // Example: content bottom 1000 and footers 40 and 30 give a total of 70, so they start at
        // 930, unless the body already passed 930, in which case they follow it.
        y = std::max(y, content.bottom() - total);
        for (auto& [b, h] : footers)
            printBand(*b, false);
        fire(report.OnPageEnding(), &report);
        // The page goes to the storage before progress is reported.
        pages.addPage(recorder->take());
        reportProgress();
    }

    void newPage()
    {
        endPage();
        startPage();
    }

    // ----- bands -------------------------------------------------------------------------

    std::vector<PrintItem*> fetchItems(BandPrint& b, qreal& height)
    {
        // Every call refetches every item, which runs their BeforePrint again and rereads fields.
        // With AutoExpand the band grows to the lowest item bottom plus the bottom inside margin
        // but never below its design height: design 50, item bottom 70 and margin 4 give 74.
        std::vector<PrintItem*> printing;
        height = b.band->Height();
        for (auto& item : b.items) {
            if (!item->control().Visible() || !item->fetch(*this))
                continue;
            printing.push_back(item.get());
            if (b.band->AutoExpand())
                height = std::max(height, item->measure().bottom() + b.band->InsideMargins()->toPixels().bottom());
        }
        return printing;
    }

    void paintBand(TRLCustomBand& band, const std::vector<PrintItem*>& items, const QRectF& box)
    {
        // Items and borders draw in band coordinates from here on.
        recorder->setOrigin(box.topLeft());
        const QRectF local(QPointF(0, 0), box.size());
        if (!band.Transparent())
            recorder->rect(local, Qt::NoPen, QBrush(band.Color().toQColor()));
        // Each item paints into the box it measured for the content it fetched.
        for (PrintItem* item : items)
            item->paint(*recorder, item->measure());
        const TRLBorders& borders = *band.Borders();
        if (borders.isVisible()) {
            const QColor color = borders.Color().toQColor();
            // Each line is drawn half its width inside the edge, so a border of width w lies
            // within the band.
            const qreal w = borders.Width(), h = w / 2;
            if (borders.DrawTop())
                recorder->line(QPointF(0, h), QPointF(local.width(), h), color, w);
            if (borders.DrawBottom())
                recorder->line(QPointF(0, local.height() - h), QPointF(local.width(), local.height() - h), color, w);
            if (borders.DrawLeft())
                recorder->line(QPointF(h, 0), QPointF(h, local.height()), color, w);
            if (borders.DrawRight())
                recorder->line(QPointF(local.width() - h, 0), QPointF(local.width() - h, local.height()), color, w);
        }
        // The items' AfterPrint runs after the band is drawn, once per copy.
        for (PrintItem* item : items)
            item->printed();
    }

    // Prints a band where the next band goes. Body bands move to a new page when they do not fit;
    // page headers and footers print where the page puts them.
    void printBand(BandPrint& b, bool body)
    {
        TRLCustomBand& band = *b.band;
        if (!band.Visible())
            return;
        // A body band ends any open grid first, so it starts below the cells.
        if (body)
            flushGrid();
        if (!askPrint(band.BeforePrint(), &band))
            return;
        // The break is only taken when the page already holds body content, so a breaking band at
        // the top of a page does not leave an empty page before it.
        if (body && bodyPrinted && (breakPending || band.PageBreaking() == RL::pbBeforePrint))
            newPage();
        // Each carbon copy is fetched again, so the controls see copyNumber rise from 1 to
        // CarbonCopies.
        for (copy = 1; copy <= band.CarbonCopies(); ++copy) {
            qreal height = 0;
            std::vector<PrintItem*> items = fetchItems(b, height);
            // A band that does not fit moves to a new page only when this page already has body
            // content; on an empty page it stays and is split instead.
            if (body && y + height > bodyBottom() && bodyPrinted) {
                newPage();
                items = fetchItems(b, height); // page numbers changed
            }
            // Still too tall on a page of its own: what fits prints here and the splittable
            // contents go on.
            if (body && y + height > bodyBottom())
                items = splitAcrossPages(band, items, height);
            paintBand(band, items, QRectF(content.left(), y, content.width(), height));
            y += height;
            if (body)
                bodyPrinted = true;
        }
        copy = 1;
        fire(band.AfterPrint(), &band);
        // Results that reset when this band has printed are reset only after its AfterPrint event.
        results.resetAfterPrint(band);
        // The break is only marked here; the next body band or grid opens the new page.
        if (body && band.PageBreaking() == RL::pbAfterPrint)
            breakPending = true;
    }

    // A band taller than what is left of an empty page: what fits prints here, the rest of the
    // controls that can split (memos) continues on the next pages.
    std::vector<PrintItem*> splitAcrossPages(TRLCustomBand& band, std::vector<PrintItem*> items, qreal& height)
    {
        // The rests are painted on later pages, so they are kept alive in the run until it ends.
        std::vector<std::unique_ptr<PrintItem>>& keep = m_continuations;
        for (;;) {
            const qreal room = bodyBottom() - y;
            // Stops when the rest fits or when no room is left, so the loop cannot run without
            // progress.
            if (height <= room || room <= 0)
                return items;
            std::vector<std::unique_ptr<PrintItem>> rests;
            for (PrintItem* item : items) {
                const QRectF box = item->measure();
                // Only items reaching past the room are split, at the room measured from the
                // item's own top: room 300 and item top 40 split at 260.
                if (box.bottom() > room)
                    if (auto rest = item->splitAt(room - box.top()))
                        rests.push_back(std::move(rest));
            }
            if (rests.empty())
                return items; // nothing can split: the band overflows its page
            // The part that fits is painted with the band cut to the room left on the page.
            paintBand(band, items, QRectF(content.left(), y, content.width(), room));
            y += room;
            bodyPrinted = true;
            newPage();
            items.clear();
            height = 0;
            for (auto& rest : rests) {
                items.push_back(rest.get());
                // The continued band is as tall as its rests alone, without the band's design
                // height, and the loop repeats until they fit.
                height = std::max(height, rest->measure().bottom());
                keep.push_back(std::move(rest));
            }
        }
    }
    std::vector<std::unique_ptr<PrintItem>> m_continuations;

    void flushGrid()
    {
        // A column grid resumes below its lowest column; a row grid with a partial row resumes
        // under that row. A full row already moved y in printGridCell, so gridColumn 0 leaves y
        // alone.
        if (gridBand && gridBand->Organization() == RL::goInColumns)
            y = std::max(y, gridBottom);
        else if (gridBand && gridColumn > 0)
            y = gridRowTop + gridRowHeight;
        gridBand = nullptr;
        gridColumn = 0;
        gridRowHeight = 0;
    }

    // Starts the grid's cells at the current place, on a new page when the first cell does not fit.
    void startGrid(BandPrint& b, TRLDetailGrid& grid, std::vector<PrintItem*>& items, qreal& height)
    {
        // The pending break and the fit are checked here, so the first cell of a grid or of each
        // row honours them like a band would.
        if ((breakPending || y + height > bodyBottom()) && bodyPrinted) {
            newPage();
            items = fetchItems(b, height);
        }
        gridBand = &grid;
        gridColumn = 0;
        gridRowTop = gridColumnY = gridBottom = y;
        gridRowHeight = 0;
    }

    // One record of a detail grid: the next cell across the row (goInRows), or down the column
    // and then on to the next column (goInColumns).
    void printGridCell(BandPrint& b, TRLDetailGrid& grid)
    {
        if (!grid.Visible() || !askPrint(grid.BeforePrint(), &grid))
            return;
        if (gridBand != &grid)
            flushGrid();
        qreal height = 0;
        std::vector<PrintItem*> items = fetchItems(b, height);
        // Example: content width 600, 3 columns and spacing 12 px give (600 - 24) / 3 = 192 px per
        // cell when ColWidth is 0.
        const int columns = std::max(1, grid.ColCount());
        const qreal spacing = RL::mmToPixels(grid.ColSpacing());
        const qreal width = grid.ColWidth() > 0 ? RL::mmToPixels(grid.ColWidth())
                                                : (content.width() - spacing * (columns - 1)) / columns;
        qreal top = 0;
        if (grid.Organization() == RL::goInColumns) {
            if (!gridBand) {
                startGrid(b, grid, items, height);
            } else if (gridColumnY + height > bodyBottom()) {
                if (gridColumn + 1 < columns) {
                    ++gridColumn;
                    gridColumnY = gridRowTop;
                } else {
                    newPage();
                    items = fetchItems(b, height);
                    startGrid(b, grid, items, height);
                }
            }
            top = gridColumnY;
            gridColumnY += height;
            gridBottom = std::max(gridBottom, gridColumnY);
        } else {
            // Each row's first cell starts it at the current y; the other cells of the row take
            // its top.
            if (gridColumn == 0)
                startGrid(b, grid, items, height);
            top = gridRowTop;
            gridRowHeight = std::max(gridRowHeight, height);
        }
        paintBand(grid, items, QRectF(content.left() + gridColumn * (width + spacing), top, width, height));
        bodyPrinted = true;
        // A full row moves y below its tallest cell and starts the next row.
        if (grid.Organization() == RL::goInRows && ++gridColumn >= columns) {
            y = gridRowTop + gridRowHeight;
            gridColumn = 0;
            gridRowHeight = 0;
        }
        fire(grid.AfterPrint(), &grid);
    }

    void printBands(std::vector<BandPrint>& bands)
    {
        for (BandPrint& b : bands) {
            // Grids print one cell per record; all other bands print whole, as body bands.
            if (auto* grid = qobject_cast<TRLDetailGrid*>(b.band))
                printGridCell(b, *grid);
            else
                printBand(b, true);
        }
    }

    // ----- data --------------------------------------------------------------------------

    // The cursor over a site's records, on the first record. The report's own records are read
    // once from first to last, so a closed dataset is opened forward-only for them.
    DataSetCursor& openCursor(TRLCustomControl& site, TDataSource* source, bool forwardOnly = false)
    {
        // Every call rewinds to the first record, so a sub-detail reprints all its records each
        // time its master record prints.
        TDataSet* dataSet = source ? source->DataSet() : nullptr;
        if (!dataSet)
            throw EReportError(QStringLiteral("%1: the data source has no dataset").arg(nameOf(&site)));
        // An existing cursor is reused with the kind it was made with; forwardOnly only counts for
        // a new one.
        auto& slot = cursors[dataSet];
        if (!slot)
            slot = std::make_unique<DataSetCursor>(dataSet, forwardOnly);
        DataSetCursor& cursor = *slot;
        try {
            cursor.first();
        } catch (const EComponentModelError& e) {
            throw EReportError(QStringLiteral("%1: the dataset %2 cannot be opened: %3")
                                   .arg(nameOf(&site), nameOf(dataSet), e.message()));
        }
        return cursor;
    }

    void advance(TRLCustomControl& site, DataSetCursor& cursor)
    {
        try {
            cursor.next();
        } catch (const EComponentModelError& e) {
            throw EReportError(QStringLiteral("%1: reading the records of %2 failed: %3")
                                   .arg(nameOf(&site), cursor.name(), e.message()));
        }
    }

    QStringList groupKey(TRLGroup& group, DataSetCursor& cursor)
    {
        // Each field's value as a string, plus the formula's text; records belong to the same
        // group when these lists compare equal.
        QStringList key;
        try {
            for (const QString& field : group.dataFieldList())
                key << cursor.value(field).toString();
            if (!group.DataFormula().isEmpty())
                key << expressionValueText(formula(group, group.DataFormula()));
        } catch (const EDatabaseError& e) {
            throw EReportError(QStringLiteral("%1: %2").arg(nameOf(&group), e.message()));
        }
        return key;
    }

    // The records of one group value: header, the records (or the inner groups), footer.
    void runGroup(Layout& layout, DataSetCursor& cursor)
    {
        auto& group = static_cast<TRLGroup&>(*layout.site);
        const QStringList key = groupKey(group, cursor);
        // Marks a break before the group's header when the page already holds body content.
        if (group.PageBreaking() == RL::pbBeforePrint && bodyPrinted)
            breakPending = true;
        results.resetScope(&group);
        fire(group.BeforePrint(), &group);
        printBands(layout.headers);
        // The caller only calls this on a record, so at least one prints; printRecord or the inner
        // group moves the cursor on, and the loop ends when the key changes or the records run
        // out.
        do {
            if (layout.group)
                runGroup(*layout.group, cursor);
            else
                printRecord(layout, cursor);
        } while (!cursor.eof() && groupKey(group, cursor) == key);
        printBands(layout.footers);
        fire(group.AfterPrint(), &group);
        if (group.PageBreaking() == RL::pbAfterPrint)
            breakPending = true;
    }

    // One record of the report's data source: its detail bands and sub-details, then the next.
    void printRecord(Layout& layout, DataSetCursor& cursor)
    {
        ++records;
        ++details;
        results.accumulate(cursor.dataSet());
        fire(report.OnDataRecord(), &report);
        printBands(layout.details);
        // Root sub-details positioned as details print after each record's detail bands.
        for (auto& sub : root->subDetails)
            if (static_cast<TRLSubDetail*>(sub->site)->Positioning() == RL::btDetail)
                runSubDetail(*sub);
        // A group's own sub-details print for each record; the root's are left to the positioning
        // rule above and to runSubDetails.
        for (auto& sub : layout.subDetails)
            if (&layout != root.get())
                runSubDetail(*sub);
        // Progress goes out every 256 records, so Cancel is noticed between pages too.
        if (records % kRecordsPerProgress == 0)
            reportProgress();
        // The cursor moves on only after everything of this record printed.
        advance(report, cursor);
    }

    void runSubDetail(Layout& layout)
    {
        auto& sub = static_cast<TRLSubDetail&>(*layout.site);
        if (!sub.Visible())
            return;
        DataSetCursor& cursor = openCursor(sub, sub.DataSource());
        // An empty sub-detail prints nothing unless PrintEmpty, in which case its headers and
        // footers still print.
        if (cursor.eof() && !sub.PrintEmpty())
            return;
        // Pushed so the sub-detail's controls read its dataset by default; popped when it ends.
        sources.push_back(sub.DataSource());
        results.resetScope(&sub);
        fire(sub.BeforePrint(), &sub);
        printBands(layout.headers);
        while (!cursor.eof()) {
            results.accumulate(cursor.dataSet());
            printBands(layout.details);
            for (auto& inner : layout.subDetails)
                runSubDetail(*inner);
            advance(sub, cursor);
        }
        printBands(layout.footers);
        fire(sub.AfterPrint(), &sub);
        sources.pop_back();
    }

    // Root sub-details with title-like positions run once after the title, those with footer-like
    // positions once before the summary.
    void runSubDetails(RL::TRLBandType position)
    {
        for (auto& sub : root->subDetails) {
            const RL::TRLBandType p = static_cast<TRLSubDetail*>(sub->site)->Positioning();
            const bool before = p == RL::btTitle || p == RL::btHeader || p == RL::btColumnHeader;
            const bool after = p == RL::btSummary || p == RL::btFooter || p == RL::btColumnFooter;
            if ((position == RL::btTitle && before) || (position == RL::btSummary && after))
                runSubDetail(*sub);
        }
    }

    void execute()
    {
        const QSizeF mm = report.PageSetup()->orientedSizeMM();
        // Page size in pixels at 96 per inch: 210 mm gives 210 * 96 / 25.4, about 793.7 px.
        pageSize = QSizeF(mm.width() * 96 / 25.4, mm.height() * 96 / 25.4);
        const QMargins margins = report.Margins()->toPixels();
        content = QRectF(QPointF(0, 0), pageSize)
                      .adjusted(margins.left(), margins.top(), -margins.right(), -margins.bottom());
        if (content.width() <= 0 || content.height() <= 0)
            throw EReportError(QStringLiteral("%1: the margins leave no room on the page").arg(nameOf(&report)));

        root = buildLayout(report, true);
        results.collect(report);
        // The footer room is checked up front so no page can be left without room for body bands.
        reservedBottom = designHeight(root->pageFooter) + designHeight(root->columnFooter);
        if (reservedBottom >= content.height())
            throw EReportError(
                QStringLiteral("%1: the page footers leave no room for the other bands").arg(nameOf(&report)));

        // A BeforePrint that says no leaves this report without pages.
        if (!askPrint(report.BeforePrint(), &report))
            return;
        DataSetCursor* cursor = nullptr;
        if (report.DataSource()) {
            // Forward-only, since the report's own records are read once from first to last.
            cursor = &openCursor(report, report.DataSource(), true);
            // An empty dataset without PrintEmpty adds no pages for this report.
            if (cursor->eof() && !report.PrintEmpty())
                return;
        }
        // Pushed even when null; dataSetOf then throws for data controls that have no source of
        // their own.
        sources.push_back(report.DataSource());
        startPage();
        for (BandPrint& b : root->title)
            printBand(b, true);
        titleDone = true;
        // The first page's column headers print here, under the title; later pages print them in
        // startPage.
        for (BandPrint& b : root->columnHeader)
            printBand(b, false);
        runSubDetails(RL::btTitle);
        if (cursor) {
            while (!cursor->eof()) {
                if (root->group)
                    runGroup(*root->group, *cursor);
                else
                    printRecord(*root, *cursor);
            }
        } else if (root->group) {
            // Without data a group prints once, as one record would.
            Layout& g = *root->group;
            printBands(g.headers);
            printBands(g.details);
            printBands(g.footers);
        } else if (report.OnNeedData().isAssigned()) {
            // Records a script supplies: the handler says whether there is one more.
            for (;;) {
                bool moreData = false;
                // The handler sets moreData to say whether one more record follows; false ends the
                // loop.
                fireEvent(report.OnNeedData(), &report, byRef(moreData));
                if (!moreData)
                    break;
                ++records;
                ++details;
                printBands(root->details);
                if (records % kRecordsPerProgress == 0)
                    reportProgress();
            }
        } else {
            // Without data source, group or script, the details print once as a single record.
            ++records;
            printBands(root->details);
        }
        runSubDetails(RL::btSummary);
        flushGrid();
        for (BandPrint& b : root->summary)
            printBand(b, true);
        // The last page is closed and stored like every other.
        endPage();
        fire(report.AfterPrint(), &report);
        for (auto& [dataSet, c] : cursors)
            c->release();
    }
};

ReportEngine::ReportEngine(TRLReport& report) : m_report(report) {}
ReportEngine::~ReportEngine() = default;

void ReportEngine::setNow(const QDateTime& now)
{
    m_now = now;
}

void ReportEngine::prepare(TRLGraphicStorage& pages, ProgressSink* progress)
{
    // A storage already being prepared, for instance by the event loop running during its own
    // preparation, is refused.
    if (storagesInPreparation().contains(&pages))
        throw EReportError(QStringLiteral("%1: the report is being prepared already").arg(nameOf(&m_report)));
    storagesInPreparation().insert(&pages);
    const auto done = qScopeGuard([&] { storagesInPreparation().remove(&pages); });
    pages.Clear();
    pages.SetTitle(m_report.Title());
    // One moment is taken for the whole chain, so every report shows the same date and time.
    const QDateTime now = m_now.isValid() ? m_now : QDateTime::currentDateTime();
    try {
        // The report, then the reports chained after it, each going on after the last page.
        QList<TRLReport*> chain;
        // The loop ends at a report already in the chain, so a chain that loops back prints each
        // report once.
        for (TRLReport* r = &m_report; r && !chain.contains(r); r = r->NextReport())
            chain << r;
        for (TRLReport* r : chain) {
            Run run(*r, pages, progress, now);
            // Each report continues the page numbering after the pages already stored.
            run.pageOffset = pages.pageCount();
            run.execute();
        }
    } catch (const PreparationStopped&) {
        // The pages done so far are the report.
    } catch (const EReportError&) {
        // Report errors leave no half-prepared pages behind.
        pages.Clear();
        throw;
    } catch (const EComponentModelError& e) {
        // An event handler or the data layer failed outside a control's own reading.
        pages.Clear();
        throw EReportError(QStringLiteral("%1: %2").arg(nameOf(&m_report), e.message()));
    } catch (...) {
        pages.Clear();
        throw;
    }
}

void registerReportEngine()
{
    TRLReport::PrepareProc() = [](TRLReport& report) {
        std::unique_ptr<ProgressSink> window;
        // A progress window is made only when the report asks for one and a factory is set; it is
        // destroyed once prepare returns.
        if (report.ShowProgress() && progressWindowFactory())
            window = progressWindowFactory()(report);
        ReportEngine(report).prepare(*report.Pages(), window.get());
    };
    TRLReport::SaveProc() = [](TRLReport& report, const QString& fileName) {
        // .rpf files take the prepared pages as stored; any other extension goes through an export
        // filter.
        if (fileName.endsWith(QStringLiteral(".rpf"), Qt::CaseInsensitive)) {
            report.Pages()->SaveToFile(fileName);
            return;
        }
        TComponent* owner = report.Owner() ? report.Owner() : &report;
        QList<TComponent*> candidates = owner->components();
        if (report.DefaultFilter())
            candidates.prepend(report.DefaultFilter());
        TRLCustomFilter* filter = saveFilterByExtension(candidates, QFileInfo(fileName).suffix());
        if (!filter)
            throw EReportError(QStringLiteral("%1: no export filter writes \"%2\" files")
                                   .arg(nameOf(&report), QFileInfo(fileName).suffix()));
        exportPages(*filter, *report.Pages(), fileName);
    };
    TRLReport::PreviewProc() = [](TRLReport& report) { previewModal(report); };
    TRLReport::PrintProc() = [](TRLReport& report) { printReport(report); };
}
