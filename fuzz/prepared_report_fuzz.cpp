// Feeds arbitrary bytes to the prepared-report reader. Every input must end in success or a read
// error; anything else (crash, sanitizer report, hang, huge allocation) is a finding. A report
// that reads is listed page by page (every item decoded against its tables), written again, and
// must read back to the same listing, and every page is painted into a small image: a page that
// reads must paint in bounded time and memory (libFuzzer's time-out and memory limit find one that
// does not).

#include "platform/base/errors.h"
#include "platform/pages/graphicstorage.h"
#include "platform/pages/pagedump.h"
#include "platform/pages/pagepainter.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>

// Fontconfig keeps its font caches for the life of the process, which the leak checker would
// report after every run that matched a new font; they are the system's, not ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libfreetype.so\n";
}

// Fonts need a GUI application; the offscreen platform needs no display.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "prepared_report_fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TRLGraphicStorage storage;
    try {
        storage.loadFromBytes(reinterpret_cast<const char*>(data), qsizetype(size), QStringLiteral("input"));
    } catch (const EReadError&) {
        return 0;
    }
    const QString listing = dumpPages(storage);
    {
        // Small, so the fuzzer stays fast; scaled, so the whole page is drawn.
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        const PagePainter painter(storage);
        for (int i = 0; i < storage.pageCount(); ++i) {
            const Pages::Page page = storage.page(i);
            image.fill(Qt::white);
            QPainter device(&image);
            device.scale(64.0 / page.size.width(), 64.0 / page.size.height());
            painter.paintPage(device, page, storage.pageCount());
        }
    }
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    storage.saveTo(out);
    TRLGraphicStorage again;
    try {
        again.loadFromBytes(out.data().constData(), out.data().size(), QStringLiteral("rewritten"));
    } catch (const EReadError& e) {
        std::fprintf(stderr, "a report that read could not be read again: %s\n", qPrintable(e.message()));
        std::abort();
    }
    if (dumpPages(again) != listing || again.Title() != storage.Title()) {
        std::fprintf(stderr, "a rewritten report reads differently\n");
        std::abort();
    }
    return 0;
}
