// The first page of a long report on the screen: the time from the preview asked for (the
// connection open, the report's query about to run) to the first page drawn in the preview
// window, the time to the whole report prepared with the window open, and the peak memory.
// Two ways in the same run, alternating:
//   shown while preparing  what the program does (previewModal): the window opens on the first
//                          page and the rest is prepared while it is shown;
//   prepared first         every page prepared, then the window opened (the way before).
// Aims: the first page within 0.5 s whatever the page count (the first page at the largest size
// no later than at the smallest, as a ratio), the whole report in about the time of the way
// before (the event loop's turns cost little), the same peak memory.
//
// Report and data as report_bench's (48 records to a page): sizes in pages, default 31, 3,125
// and 12,500 (the first argument, comma-separated, changes them); RUNS runs of each way (default
// 5, the second argument). Each run is a child process ("--run shown|first DB"), so the peak is
// its own. Offscreen by default; QT_QPA_PLATFORM=xcb under a display puts the window on it.

#include "platform/pages/graphicstorage.h"
#include "platform/reportengine/previewwindow.h"
#include "platform/reportengine/reportengine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <malloc.h>

#include "benchreport.h"
#include "spread.h"

namespace {

using namespace BenchReport;

// Notes when a preview window first draws a page: every window shown is watched.
class FirstPageWatch : public QObject
{
public:
    explicit FirstPageWatch(const QElapsedTimer& clock) : m_clock(clock) { qApp->installEventFilter(this); }
    double seconds() const { return m_seconds; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* window = qobject_cast<PreviewWindow*>(watched))
                connect(window, &PreviewWindow::pageDrawn, this, [this] {
                    if (m_seconds < 0)
                        m_seconds = m_clock.nsecsElapsed() / 1e9;
                });
        return false;
    }

private:
    const QElapsedTimer& m_clock;
    double m_seconds = -1;
};

struct Measure {
    double firstPage = 0;
    double whole = 0;
    double peakMb = 0;
    int pages = 0;
};

// One way in this process: prints the first page's time, the whole report's, the peak and the pages.
void runOnce(bool shownWhilePreparing, const QString& dbPath)
{
    TForm form;
    TRLReport* report = makeReport(form, dbPath);
    registerReportEngine();
    QElapsedTimer clock;
    FirstPageWatch watch(clock);
    double whole = 0;
    int pages = 0;
    clock.start();
    if (shownWhilePreparing) {
        previewRunner() = [&](PreviewWindow& window) {
            whole = clock.nsecsElapsed() / 1e9;
            pages = window.pageCount();
            // The first page may not have been drawn yet on a small report.
            while (watch.seconds() < 0)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        };
        report->PreviewModal();
    } else {
        TRLGraphicStorage& storage = report->pageStorage();
        ReportEngine(*report).prepare(storage);
        whole = clock.nsecsElapsed() / 1e9;
        pages = storage.pageCount();
        PreviewWindow window(storage);
        window.show();
        while (watch.seconds() < 0)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    std::printf("%f %f %f %d\n", watch.seconds(), whole, residentKb("VmHWM:") / 1024.0, pages);
}

Measure measure(const QString& way, const QString& db)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--run"), way, db});
    child.waitForFinished(-1);
    const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
    Measure m;
    if (out.size() == 4) {
        m.firstPage = out[0].toDouble();
        m.whole = out[1].toDouble();
        m.peakMb = out[2].toDouble();
        m.pages = out[3].toInt();
    }
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--run") {
        // The same allocator thresholds in both ways, as in report_bench.
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
        runOnce(QByteArray(argv[2]) == "shown", QString::fromLocal8Bit(argv[3]));
        return 0;
    }
    QList<int> sizes = {31, 3125, 12500};
    if (argc > 1) {
        sizes.clear();
        for (const QByteArray& size : QByteArray(argv[1]).split(','))
            if (size.toInt() > 0)
                sizes << size.toInt();
    }
    const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 5;
    QTemporaryDir dir;
    std::printf("preview_bench: %d runs of each way, alternating; seconds and MB as min/median/max\n", runs);
    double firstAtSmallest = 0, firstAtLargest = 0;
    for (int size : sizes) {
        const QString db = dir.filePath(QStringLiteral("bench%1.db").arg(size));
        makeDatabase(db, size * kRecordsPerPage);
        std::vector<double> first[2], whole[2], peak[2];
        int pages[2] = {0, 0};
        for (int run = 0; run < runs; ++run)
            for (int k = 0; k < 2; ++k) {
                const int way = (k + run) % 2; // 0 shown while preparing, 1 prepared first
                const Measure m = measure(way == 0 ? QStringLiteral("shown") : QStringLiteral("first"), db);
                first[way].push_back(m.firstPage);
                whole[way].push_back(m.whole);
                peak[way].push_back(m.peakMb);
                pages[way] = m.pages;
            }
        std::printf("%d pages\n", pages[0]);
        const char* names[2] = {"shown while preparing", "prepared first       "};
        Spread f[2], w[2], p[2];
        for (int way = 0; way < 2; ++way) {
            f[way] = Spread::of(first[way]);
            w[way] = Spread::of(whole[way]);
            p[way] = Spread::of(peak[way]);
            std::printf("  %s first page s ", names[way]);
            f[way].print(3);
            std::printf("  whole report s ");
            w[way].print(3);
            std::printf("  peak MB ");
            p[way].print(1);
            std::printf("  %d pages\n", pages[way]);
        }
        std::printf("  ratio  first page x%.3f  whole report x%.2f  memory x%.2f\n", f[0].median / f[1].median,
                    w[0].median / w[1].median, p[0].median / p[1].median);
        if (size == sizes.first())
            firstAtSmallest = f[0].median;
        firstAtLargest = f[0].median;
    }
    if (sizes.size() > 1)
        std::printf("first page shown while preparing, largest size against smallest: x%.2f\n",
                    firstAtLargest / firstAtSmallest);
    return 0;
}
