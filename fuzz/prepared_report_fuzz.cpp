// Feeds arbitrary bytes to the prepared-report reader. Every input must end in success or a read
// error; anything else (crash, sanitizer report, hang, huge allocation) is a finding. A report
// that reads is listed page by page (every item decoded against its tables), written again, and
// must read back to the same listing.

#include "platform/base/errors.h"
#include "platform/pages/graphicstorage.h"
#include "platform/pages/pagedump.h"

#include <QBuffer>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TRLGraphicStorage storage;
    try {
        storage.loadFromBytes(reinterpret_cast<const char*>(data), qsizetype(size), QStringLiteral("input"));
    } catch (const EReadError&) {
        return 0;
    }
    const QString listing = dumpPages(storage);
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
