/*
 * Exercises TRLGraphicStorage, the store of prepared report pages. Pages are built from PageItems
 * whose fonts, pens, brushes and pictures are indices handed out by the storage, then saved,
 * reloaded, dumped to text by dumpPages or painted by PagePainter so results can be compared.
 * Loading from a file, from bytes or from a self-printing file must refuse damaged or excessive
 * input with EReadError and leave the storage unchanged. The memory tests bound the stored pages
 * with setMemoryBudget, and measure heap growth with glibc's mallinfo2 while pictures are decoded
 * for painting.
 */
#include "platform/base/errors.h"
#include "platform/pages/graphicstorage.h"
#include "platform/pages/pagedump.h"
#include "platform/pages/pagepainter.h"
#include "platform/pages/selfprinting.h"

#include "platform/pages/bytecodec.h"
#include "platform/reportengine/exportfilters.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <malloc.h>

using namespace Pages;

namespace {

// Pages with every kind of item: texts in two fonts (one with the last-page mark), a line, a
// filled rectangle, an ellipse, a polygon and a picture.
void fill(TRLGraphicStorage& storage, int pageCount)
{
    storage.SetTitle(QStringLiteral("Relatório de teste"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // The index calls return what an item refers to. The same picture bytes given on every page
    // come back as one index, which the first test checks through images().
    const quint16 plain = storage.fontIndex({QStringLiteral("DejaVu Sans"), 13, 0, 0xFF000000});
    const quint16 bold = storage.fontIndex({QStringLiteral("DejaVu Sans"), 16, 1, 0xFF0000FF});
    for (int p = 0; p < pageCount; ++p) {
        Page page{QSizeF(794, 1123), {}};
        PageItem title;
        title.rect = QRectF(38, 38, 400, 20);
        title.font = bold;
        title.flags = Qt::AlignLeft | Qt::AlignTop;
        // kLastPageMark stands where the page count goes, and the flag marks this text as holding
        // it, so the second of three pages reads 'Página 2 de 3'.
        title.text = QStringLiteral("Página %1 de ").arg(p + 1) + QChar(kLastPageMark);
        title.flags |= PageItem::kHasLastPageMark;
        page.items.push_back(title);
        for (int i = 0; i < 40; ++i) {
            PageItem line;
            line.rect = QRectF(38, 70 + i * 20, 300, 16);
            line.font = plain;
            line.flags = Qt::AlignRight | Qt::AlignVCenter;
            line.text = QStringLiteral("registro %1.%2 ação").arg(p + 1).arg(i);
            page.items.push_back(line);
        }
        PageItem rule{ItemKind::Line, QRectF(38, 60, 718, 0)};
        rule.pen = storage.penIndex({0xFF000000, 1, 1});
        page.items.push_back(rule);
        PageItem box{ItemKind::Rect, QRectF(500, 100, 100, 50)};
        box.pen = storage.penIndex({0xFF00FF00, 2, 1});
        box.brush = storage.brushIndex({0xFFEEEEEE, 1});
        page.items.push_back(box);
        // The ellipse copies the rectangle's place, pen and brush and changes only the kind.
        PageItem round = box;
        round.kind = ItemKind::Ellipse;
        page.items.push_back(round);
        PageItem triangle{ItemKind::Polygon};
        triangle.points = {QPointF(600, 300), QPointF(650, 380), QPointF(550, 380)};
        triangle.pen = box.pen;
        triangle.brush = box.brush;
        page.items.push_back(triangle);
        PageItem image{ItemKind::Image, QRectF(700, 38, 40, 40)};
        image.image = storage.imageIndex(png);
        page.items.push_back(image);
        storage.addPage(page);
    }
}

QImage render(const TRLGraphicStorage& storage, int index)
{
    // The image is the same size as the pages filled above and is painted white first, so pixels
    // left unpainted compare equal.
    QImage image(794, 1123, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PagePainter(storage).paint(painter, index);
    return image;
}

} // namespace

TEST(PageStorage, PreparedReportFileReadsBackToTheSameDrawing)
{
    QTemporaryDir dir;
    TRLGraphicStorage saved;
    fill(saved, 3);
    EXPECT_EQ(saved.images().size(), 1); // the same picture on every page is kept once
    const QString file = dir.filePath(QStringLiteral("tessary.rpf"));
    saved.SaveToFile(file);
    TRLGraphicStorage read;
    read.LoadFromFile(file);
    EXPECT_EQ(read.Title(), saved.Title());
    // Both the text dump and the painted pixels of the last page must match, so anything the file
    // drops or alters shows up.
    EXPECT_EQ(dumpPages(read), dumpPages(saved));
    EXPECT_EQ(render(read, 2), render(saved, 2));
    EXPECT_EQ(pageTexts(read, 1).first(), QStringLiteral("Página 2 de 3"));
}

TEST(PageStorage, ManyPagesSpillToDiskAndMemoryStaysWithinTheBudget)
{
    TRLGraphicStorage storage;
    // A 64 KiB budget is far below what 200 filled pages take, so most pages must be kept out of
    // memory and still read back.
    storage.setMemoryBudget(64 * 1024);
    fill(storage, 200);
    EXPECT_LE(storage.bytesInMemory(), 64 * 1024);
    TRLGraphicStorage reference;
    fill(reference, 200);
    // The first and last pages are compared with a storage that kept everything in memory.
    EXPECT_EQ(dumpPage(storage, 0), dumpPage(reference, 0));
    EXPECT_EQ(dumpPage(storage, 199), dumpPage(reference, 199));

    QTemporaryDir dir;
    storage.SaveToFile(dir.filePath(QStringLiteral("big.rpf")));
    TRLGraphicStorage read;
    // The budget is set before loading, so the 200 reloaded pages are held under it too.
    read.setMemoryBudget(64 * 1024);
    read.LoadFromFile(dir.filePath(QStringLiteral("big.rpf")));
    EXPECT_EQ(read.pageCount(), 200);
    EXPECT_EQ(dumpPage(read, 150), dumpPage(reference, 150));
}

// Damaged files are refused with the offset and leave what the storage held.
TEST(PageStorage, CorruptFilesAreRefusedWithoutChangingTheStorage)
{
    TRLGraphicStorage good;
    fill(good, 2);
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    // The bytes saveTo writes are the base for every damaged variant below.
    good.saveTo(bytes);
    const QByteArray data = bytes.data();

    struct Case {
        const char* name;
        QByteArray bytes;
        const char* message;
    };
    QByteArray wrongVersion = data;
    // craftedReport below writes five signature bytes and then the version byte, so index 5 is
    // where an unknown version is planted.
    wrongVersion[5] = 9;
    const QList<Case> cases = {
        {"empty", QByteArray(), "no signature"},
        {"other file", QByteArray("%PDF-1.4\n"), "no signature"},
        {"version", wrongVersion, "unknown version 9"},
        {"truncated", data.left(data.size() - 7), "page 2 is longer than the data left"},
        {"cut in the head", data.left(30), "ends early"},
        {"trailing bytes", data + "x", "after the last page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case loads into a storage that already holds a page. The dump taken before the load
        // must match the dump after it.
        TRLGraphicStorage storage;
        fill(storage, 1);
        const QString before = dumpPages(storage);
        try {
            // The name passed in starts every message, followed by the offset where reading
            // stopped.
            storage.loadFromBytes(c.bytes.constData(), c.bytes.size(), QStringLiteral("teste.rpf"));
            ADD_FAILURE() << "accepted";
        } catch (const EReadError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("teste.rpf at offset "))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.message))) << e.message().toStdString();
        }
        EXPECT_EQ(dumpPages(storage), before);
    }
    // Every single-byte change either reads or is refused: never a crash.
    for (qsizetype i = 0; i < data.size(); i += 3) {
        QByteArray damaged = data;
        damaged[i] = char(damaged[i] ^ 0x5A);
        TRLGraphicStorage storage;
        try {
            storage.loadFromBytes(damaged.constData(), damaged.size(), QStringLiteral("x"));
            QImage image(794, 1123, QImage::Format_ARGB32);
            QPainter painter(&image);
            for (int p = 0; p < storage.pageCount(); ++p)
                PagePainter(storage).paint(painter, p);
        } catch (const EReadError&) {
        }
    }
}

// A file of the self-printing layout: a viewer's bytes, the prepared report, the 10-byte trailer.
TEST(PageStorage, SelfPrintingFilesReadThePagesBehindTheViewer)
{
    EXPECT_EQ(SelfPrinting::trailer(123456), QByteArray("@SELF\0\x40\xE2\x01\x00", 10));

    QTemporaryDir dir;
    TRLGraphicStorage saved;
    fill(saved, 2);
    QBuffer report;
    report.open(QIODevice::WriteOnly);
    saved.saveTo(report);
    // A viewer whose bytes hold the prepared report's signature too: only the trailer decides.
    QByteArray viewer = QByteArray("\x7f"
                                   "ELF")
                        + QByteArray(123456 - 4, 'v');
    // Five bytes at offset 1000 spell the signature that the report data begins with, so a search
    // for it would land inside the viewer.
    viewer.replace(1000, 5, "TSRPF");
    // The trailer's offset is the viewer's length, 123,456, which points at the first byte of the
    // report.
    const QByteArray whole = viewer + report.data() + SelfPrinting::trailer(quint64(viewer.size()));
    // Writes the bytes into the temporary directory and returns the path. Every case reuses
    // damaged.exe, and opening it write-only truncates the file each time.
    const auto write = [&dir](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };
    TRLGraphicStorage read;
    read.LoadFromFile(write("Vendas.exe", whole));
    EXPECT_EQ(read.Title(), saved.Title());
    EXPECT_EQ(dumpPages(read), dumpPages(saved));

    struct Case {
        const char* name;
        QByteArray bytes;
        const char* message;
    };
    // An offset equal to the whole file's length points past the report, and a lone trailer with
    // offset 0 has no report at all. Both read as a file with no signature. An offset of 10 lands
    // inside the viewer, and the message names it.
    const QList<Case> cases = {
        {"no trailer", viewer + report.data(), "no signature"},
        {"offset past the end", viewer + report.data() + SelfPrinting::trailer(quint64(whole.size())), "no signature"},
        {"offset inside the viewer", viewer + report.data() + SelfPrinting::trailer(10),
         "self-printing, from offset 10"},
        {"pages cut short",
         viewer + report.data().left(report.data().size() - 9) + SelfPrinting::trailer(quint64(viewer.size())),
         "longer than the data left"},
        {"only a trailer", SelfPrinting::trailer(0), "no signature"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRLGraphicStorage storage;
        fill(storage, 1);
        const QString before = dumpPages(storage);
        try {
            storage.LoadFromFile(write("damaged.exe", c.bytes));
            ADD_FAILURE() << "accepted";
        } catch (const EReadError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.message))) << e.message().toStdString();
        }
        EXPECT_EQ(dumpPages(storage), before);
    }
}

TEST(PageStorage, LoadingRefusesWhatIsNoRegularFile)
{
    TRLGraphicStorage storage;
    // A missing path, a device that never ends and a directory must each be refused rather than
    // read.
    EXPECT_THROW(storage.LoadFromFile(QStringLiteral("/nonexistent/tessary.rpf")), EReadError);
    EXPECT_THROW(storage.LoadFromFile(QStringLiteral("/dev/zero")), EReadError);
    QTemporaryDir dir;
    EXPECT_THROW(storage.LoadFromFile(dir.path()), EReadError);
}

namespace {

// A one-page prepared report file whose page is `page`, encoded as it stands (the recording side
// would cut it), with `fonts` different fonts of 2,000 pixels, a dashed pen, a brush and `pictures`.
QByteArray craftedReport(const Page& page, int fonts = 1, const QList<QByteArray>& pictures = {})
{
    // Builds the file field by field: signature, version 1, a title, the fonts (name, size 2000, a
    // zero byte, colour), one dashed pen, one solid brush, the picture bytes, a page count of 1,
    // then the encoded page's length ahead of its bytes.
    QByteArray data("TSRPF");
    ByteWriter w(data);
    w.u8(1);
    w.string(QStringLiteral("Anexo"));
    w.u32(quint32(fonts));
    for (int i = 0; i < fonts; ++i) {
        w.string(QStringLiteral("Font %1").arg(i));
        w.f32(2000);
        w.u8(0);
        w.u32(0xFF000000);
    }
    w.u32(1);
    w.u32(0xFF000000);
    w.f32(1);
    w.u8(quint8(Qt::DashLine));
    w.u32(1);
    w.u32(0xFF00FF00);
    w.u8(quint8(Qt::SolidPattern));
    w.u32(quint32(pictures.size()));
    for (const QByteArray& picture : pictures)
        w.bytes(picture);
    w.u32(1);
    QByteArray encoded;
    // encodePage writes the page as given, so pages beyond the recording limits reach the loader.
    encodePage(page, encoded);
    w.u32(quint32(encoded.size()));
    return data + encoded;
}

PageItem polygon(int corners)
{
    // The corners repeat a pattern inside 700 by 1000, so only their count makes the polygon
    // costly.
    PageItem item{ItemKind::Polygon, QRectF(0, 0, 700, 1000)};
    for (int i = 0; i < corners; ++i)
        item.points.append(QPointF(i % 700, (i * 7) % 1000));
    return item;
}

PageItem text(const QString& content)
{
    PageItem item{ItemKind::Text, QRectF(10, 10, 700, 1000)};
    item.flags = Qt::TextWordWrap;
    item.text = content;
    return item;
}

} // namespace

// A prepared report that arrives from outside cannot ask a page for more drawing than the preview
// can do at once: such a file is refused when it is read, naming the page and what it asks for.
TEST(PageStorage, APageThatAsksForTooMuchDrawingIsRefused)
{
    Page bigPolygon{QSizeF(794, 1123), {polygon(100000)}};
    Page manyPolygons{QSizeF(794, 1123), {}};
    for (int i = 0; i < 20; ++i)
        manyPolygons.items.push_back(polygon(9000));
    // 8 * 1024 * 1024 characters, which the message reports as 8388608.
    Page longText{QSizeF(794, 1123), {text(QString(8 * 1024 * 1024, u'a'))}};
    Page hugeTexts{QSizeF(794, 1123), {}};
    // Fifty thousand short texts are harmless one by one and must be refused by their sum.
    for (int i = 0; i < 50000; ++i)
        hugeTexts.items.push_back(text(QStringLiteral("Texto")));
    // A picture header that claims 10,000 x 5,000 pixels (200 MB once decoded).
    const QByteArray hugePicture = "P6\n10000 5000\n255\n";
    Page onePicture{QSizeF(794, 1123), {PageItem{ItemKind::Image, QRectF(0, 0, 100, 100)}}};
    // 64 different pictures of 4000 x 4000 on one page (a few bytes each: their headers alone).
    QList<QByteArray> bigPictures;
    Page manyPictures{QSizeF(794, 1123), {}};
    for (int i = 0; i < 64; ++i) {
        // The comment line holding the number makes each header's bytes differ, so each one is a
        // picture of its own. At 4000 x 4000, each is 16 million pixels, and 64 of them give the
        // 1024 million in the message.
        bigPictures << QByteArray("P6\n# ") + QByteArray::number(i) + "\n4000 4000\n255\n";
        PageItem item{ItemKind::Image, QRectF(10 * i, 0, 10, 10)};
        // Item i refers to picture i, in the order craftedReport writes them.
        item.image = quint32(i);
        manyPictures.items.push_back(item);
    }

    struct Case {
        const char* name;
        QByteArray bytes;
        const char* message;
    };
    const Case cases[] = {
        {"polygon of 100k corners", craftedReport(bigPolygon),
         "page 1 asks for too much drawing: a polygon of 100000 corners"},
        {"polygons of 180k corners", craftedReport(manyPolygons), "polygons of 108000 corners in all"},
        {"8 MB text", craftedReport(longText), "a text of 8388608 characters"},
        {"50k texts at 2000 px", craftedReport(hugeTexts), "page 1 asks for too much drawing: texts of"},
        {"65,535 fonts", craftedReport(Page{QSizeF(794, 1123), {}}, 65535), "65535 different typefaces"},
        {"huge picture", craftedReport(onePicture, 1, {hugePicture}), "picture 0 of 10000 x 5000 pixels"},
        {"64 pictures of 4000 x 4000", craftedReport(manyPictures, 1, bigPictures),
         "page 1 asks for too much drawing: 64 pictures of 1024 million pixels in all (at most 256 million)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRLGraphicStorage storage;
        try {
            storage.loadFromBytes(c.bytes.constData(), c.bytes.size(), QStringLiteral("anexo.rpf"));
            ADD_FAILURE() << "accepted";
        } catch (const EReadError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.message))) << e.message().toStdString();
        }
        // A refused load leaves the new storage with no pages.
        EXPECT_EQ(storage.pageCount(), 0);
    }

    // What the engine records stays within the limits: a page of too many pictures is refused
    // with the same words, and a text longer than any page shows is cut.
    TRLGraphicStorage pictured;
    // The 64 pictures are stored before the page that uses them. addPage then refuses the page
    // with EInvalidOperation rather than EReadError, in the same words with a capital first
    // letter.
    for (const QByteArray& picture : bigPictures)
        pictured.imageIndex(picture);
    try {
        pictured.addPage(manyPictures);
        ADD_FAILURE() << "a page of 64 large pictures was recorded";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Page 1 asks for too much drawing: 64 pictures of 1024 million pixels in "
                                              "all (at most 256 million)"));
    }
    EXPECT_EQ(pictured.pageCount(), 0);
    TRLGraphicStorage recorded;
    recorded.fontIndex({QStringLiteral("DejaVu Sans"), 13, 0, 0xFF000000});
    // A text of 100,000 characters is accepted when recorded, but only its first kMaxTextLength
    // characters are kept.
    recorded.addPage(Page{QSizeF(794, 1123), {text(QString(100000, u'b'))}});
    EXPECT_EQ(recorded.page(0).items.front().text.size(), qsizetype(kMaxTextLength));
}

// Pictures decoded for painting are kept up to a byte budget, not one each: a report of many large
// pictures paints in bounded memory, and each still shows.
TEST(PageStorage, DecodedPicturesAreKeptWithinABudget)
{
    // Decoded at four bytes a pixel, each picture takes 64,000,000 bytes. Keeping all 12 would
    // need about 768 MB, above the 400 MiB the test allows.
    QImage big(4000, 4000, QImage::Format_RGB32);
    big.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    big.save(&buffer, "PNG");
    TRLGraphicStorage storage;
    Page page{QSizeF(794, 1123), {}};
    for (int i = 0; i < 12; ++i) {
        // Distinct bytes (data after the end of a PNG is ignored), so each is a picture of its own.
        PageItem item{ItemKind::Image, QRectF(10 + 60 * i, 10, 50, 50)};
        item.image = storage.imageIndex(png + QByteArray::number(i));
        page.items.push_back(item);
    }
    storage.addPage(page);
    // uordblks plus hblkhd counts heap bytes in use, including mmapped blocks. The difference
    // after render is what stays allocated, including the returned image.
    const qint64 before = qint64(mallinfo2().uordblks + mallinfo2().hblkhd);
    const QImage drawn = render(storage, 0);
    const qint64 growth = qint64(mallinfo2().uordblks + mallinfo2().hblkhd) - before;
    EXPECT_LT(growth, 400LL * 1024 * 1024) << "12 pictures of 64 MB each are not all kept";
    // The centre of each picture, at 35 + 60 * i, must still be blue, so no picture was skipped to
    // stay within the budget.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(drawn.pixel(35 + 60 * i, 35), QColor(Qt::blue).rgb()) << i;
}

// Pictures are decoded at the size they are drawn: a page of large pictures drawn small keeps a
// small image of each (so a repaint decodes nothing again), and a PDF takes them at print
// resolution, not whole.
TEST(PageStorage, PicturesAreDecodedAtTheSizeTheyAreDrawn)
{
    TRLGraphicStorage storage;
    Page page{QSizeF(794, 1123), {}};
    QImage big(4000, 4000, QImage::Format_RGB32);
    for (int i = 0; i < 16; ++i) {
        // Each picture gets its own hue, 10 + 20 * i, so a wrong or missing picture shows at its
        // place.
        big.fill(QColor::fromHsv(10 + i * 20, 255, 255));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        big.save(&buffer, "JPEG", 50);
        PageItem item{ItemKind::Image, QRectF(10 + 45 * i, 10, 40, 40)};
        item.image = storage.imageIndex(jpeg);
        page.items.push_back(item);
    }
    storage.addPage(page);

    const qint64 before = qint64(mallinfo2().uordblks + mallinfo2().hblkhd);
    {
        const PagePainter painter(storage);
        QImage image(794, 1123, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter device(&image);
        painter.paint(device, 0);
        device.end();
        // This is measured while the painter is still alive, so decoded pictures held for a
        // repaint are counted. Sixteen whole pictures would take about 1 GB.
        const qint64 kept = qint64(mallinfo2().uordblks + mallinfo2().hblkhd) - before;
        EXPECT_LT(kept, 16LL * 1024 * 1024) << "16 pictures drawn 40 pixels wide are not kept at 4000";
        // The centre of each picture must be within 8 degrees of its hue, leaving room for JPEG
        // loss.
        for (int i = 0; i < 16; ++i)
            EXPECT_LT(qAbs(QColor(image.pixel(30 + 45 * i, 30)).hue() - (10 + i * 20)), 8) << i;
    }

    // Pictures of noise, which no compression makes small: whole, four take megabytes; at 300 dpi
    // a picture 40 page pixels wide takes 125 x 125 pixels.
    TRLGraphicStorage noisy;
    Page photos{QSizeF(794, 1123), {}};
    QImage noise(1500, 1500, QImage::Format_RGB32);
    quint32 seed = 1;
    for (int i = 0; i < 4; ++i) {
        for (int y = 0; y < noise.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
            for (int x = 0; x < noise.width(); ++x) {
                // A linear congruential step. The seed carries on from one picture to the next, so
                // all four differ, and its top 24 bits become an opaque RGB colour.
                seed = seed * 1664525u + 1013904223u;
                line[x] = 0xFF000000u | (seed >> 8);
            }
        }
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        noise.save(&buffer, "JPEG", 90);
        PageItem item{ItemKind::Image, QRectF(10 + 45 * i, 10, 40, 40)};
        item.image = noisy.imageIndex(jpeg);
        photos.items.push_back(item);
    }
    noisy.addPage(photos);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("fotos.pdf"));
    writePdf(noisy, pdf, PdfDocumentInfo{});
    // The PDF stays under 1 MiB only if the pictures went in at print resolution rather than at
    // 1500 x 1500.
    EXPECT_LT(QFileInfo(pdf).size(), 1024 * 1024);
}
