#include "platform/base/errors.h"
#include "platform/pages/graphicstorage.h"
#include "platform/pages/pagedump.h"
#include "platform/pages/pagepainter.h"
#include "platform/pages/selfprinting.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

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
    const quint16 plain = storage.fontIndex({QStringLiteral("DejaVu Sans"), 13, 0, 0xFF000000});
    const quint16 bold = storage.fontIndex({QStringLiteral("DejaVu Sans"), 16, 1, 0xFF0000FF});
    for (int p = 0; p < pageCount; ++p) {
        Page page{QSizeF(794, 1123), {}};
        PageItem title;
        title.rect = QRectF(38, 38, 400, 20);
        title.font = bold;
        title.flags = Qt::AlignLeft | Qt::AlignTop;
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
    EXPECT_EQ(dumpPages(read), dumpPages(saved));
    EXPECT_EQ(render(read, 2), render(saved, 2));
    EXPECT_EQ(pageTexts(read, 1).first(), QStringLiteral("Página 2 de 3"));
}

TEST(PageStorage, ManyPagesSpillToDiskAndMemoryStaysWithinTheBudget)
{
    TRLGraphicStorage storage;
    storage.setMemoryBudget(64 * 1024);
    fill(storage, 200);
    EXPECT_LE(storage.bytesInMemory(), 64 * 1024);
    TRLGraphicStorage reference;
    fill(reference, 200);
    EXPECT_EQ(dumpPage(storage, 0), dumpPage(reference, 0));
    EXPECT_EQ(dumpPage(storage, 199), dumpPage(reference, 199));

    QTemporaryDir dir;
    storage.SaveToFile(dir.filePath(QStringLiteral("big.rpf")));
    TRLGraphicStorage read;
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
    good.saveTo(bytes);
    const QByteArray data = bytes.data();

    struct Case {
        const char* name;
        QByteArray bytes;
        const char* message;
    };
    QByteArray wrongVersion = data;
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
        TRLGraphicStorage storage;
        fill(storage, 1);
        const QString before = dumpPages(storage);
        try {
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
    QByteArray viewer = QByteArray("\x7f" "ELF") + QByteArray(123456 - 4, 'v');
    viewer.replace(1000, 5, "TSRPF");
    const QByteArray whole = viewer + report.data() + SelfPrinting::trailer(quint64(viewer.size()));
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
    const QList<Case> cases = {
        {"no trailer", viewer + report.data(), "no signature"},
        {"offset past the end", viewer + report.data() + SelfPrinting::trailer(quint64(whole.size())), "no signature"},
        {"offset inside the viewer", viewer + report.data() + SelfPrinting::trailer(10), "self-printing, from offset 10"},
        {"pages cut short", viewer + report.data().left(report.data().size() - 9) + SelfPrinting::trailer(quint64(viewer.size())),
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
    EXPECT_THROW(storage.LoadFromFile(QStringLiteral("/nonexistent/tessary.rpf")), EReadError);
    EXPECT_THROW(storage.LoadFromFile(QStringLiteral("/dev/zero")), EReadError);
    QTemporaryDir dir;
    EXPECT_THROW(storage.LoadFromFile(dir.path()), EReadError);
}
