// Texts drawn as glyph runs put together from characters laid out once: the same texts at the
// same places as drawText, in turn with what covers them, and only texts that lay out so.
#include "platform/pages/graphicstorage.h"
#include "platform/pages/pagepainter.h"
#include "platform/pages/shapedtext.h"

#include <poppler-qt6.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

namespace {

struct TextCase {
    const char* text;
    int flags;
    QRectF box;
    int font; // 0 plain 13 px, 1 bold 20 px, 2 italic 11 px, 3 underlined
};

// Plain one-line texts (taken), then texts drawText must lay out itself (refused).
const TextCase kTaken[] = {
    {"Cliente número 1234", Qt::AlignLeft | Qt::AlignTop, {38, 40, 300, 18}, 0},
    {"R$ 1.234.567,89", Qt::AlignRight | Qt::AlignVCenter, {38, 60, 300, 24}, 0},
    {"AVATAR Tô Wâ yó", Qt::AlignHCenter | Qt::AlignBottom, {38, 90, 400, 40}, 1},
    {"Página 3 de 12", Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, {38, 140, 300, 18}, 2},
    {"2024-03-05 14:30:00", Qt::AlignRight | Qt::AlignTop, {38, 160, 200, 18}, 0},
};
// Each refused case differs from the taken ones in one way: a wrap in a box 120 wide, a line
// break, a box only 60 wide, a box 8 high for the 20 px bold font, a leading space, an underlined
// font, and Greek and Cyrillic letters.
const TextCase kRefused[] = {
    {"Um texto longo que não cabe na largura", Qt::AlignLeft | Qt::TextWordWrap, {38, 200, 120, 60}, 0},
    {"Linha um\nLinha dois", Qt::AlignLeft | Qt::AlignTop, {38, 270, 300, 40}, 0},
    {"Maior que a caixa", Qt::AlignLeft | Qt::AlignTop, {38, 320, 60, 18}, 0},
    {"Baixo", Qt::AlignLeft | Qt::AlignTop, {38, 340, 300, 8}, 1},
    {" espaço antes", Qt::AlignLeft | Qt::AlignTop, {38, 360, 300, 18}, 0},
    {"Sublinhado", Qt::AlignLeft | Qt::AlignTop, {38, 380, 300, 18}, 3},
    {"Ελληνικά и кириллица", Qt::AlignLeft | Qt::AlignTop, {38, 400, 300, 18}, 0},
};

// Builds the sizes and styles addCasePage records for the same kinds: kind 1 is 20 px bold, kind 2
// is 11 px italic, and kinds 0 and 3 are 13 px, with only kind 3 underlined.
QFont caseFont(int kind)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(kind == 1 ? 20 : kind == 2 ? 11 : 13);
    font.setBold(kind == 1);
    font.setItalic(kind == 2);
    font.setUnderline(kind == 3);
    return font;
}

// A page of every case above, recorded as the engine records texts.
void addCasePage(TRLGraphicStorage& pages)
{
    // The storage's index for each font kind, so that item.font can be taken from TextCase::font.
    // The style byte is 1, 2 or 4 for kinds 1, 2 and 3 and 0 for kind 0, which are the kinds
    // caseFont makes bold, italic and underlined.
    quint16 fonts[4];
    for (int kind = 0; kind < 4; ++kind)
        fonts[kind] = pages.fontIndex({QStringLiteral("DejaVu Sans"),
                                       kind == 1   ? 20.f
                                       : kind == 2 ? 11.f
                                                   : 13.f,
                                       quint8(kind == 1   ? 1
                                              : kind == 2 ? 2
                                              : kind == 3 ? 4
                                                          : 0),
                                       0xFF000000});
    Pages::Page page{QSizeF(794, 1123), {}};
    // Copies one case into a text item. Items keep the order of the arrays, so the page holds the
    // taken cases first and then the refused ones.
    auto add = [&](const TextCase& c) {
        Pages::PageItem item;
        item.rect = c.box;
        item.font = fonts[c.font];
        item.flags = quint32(c.flags);
        item.text = QString::fromUtf8(c.text);
        page.items.push_back(item);
    };
    for (const TextCase& c : kTaken)
        add(c);
    for (const TextCase& c : kRefused)
        add(c);
    pages.addPage(page);
}

// Every word of the PDF with its box, in points.
QList<std::pair<QString, QRectF>> wordsOf(const QString& file)
{
    QList<std::pair<QString, QRectF>> words;
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(file);
    // A file Poppler cannot load yields no words. The ASSERT_GT in the PDF test then fails, so two
    // empty lists never pass as a match.
    if (!pdf)
        return words;
    for (const auto& box : pdf->page(0)->textList())
        words.append({box->text(), box->boundingBox()});
    return words;
}

// Replays page 0 of the storage into a PDF, with or without shaped text, and returns the file
// name. The two PDFs of a test differ only in that flag, at the same resolution and margins.
QString writePage(const TRLGraphicStorage& pages, const QString& file, bool shaped)
{
    QPdfWriter writer(file);
    writer.setResolution(96);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    PagePainter replay(pages);
    replay.setShapedText(shaped);
    replay.paint(painter, 0);
    // Ends the painter here, so the PDF is finished before its name goes back to wordsOf.
    painter.end();
    return file;
}

} // namespace

// Exercises only the ShapedText queue. add must accept every kTaken case and refuse every kRefused
// one, covers must report a box still queued, and after flush nothing is covered any more.
TEST(ShapedText, TakesPlainOneLineTextsAndLeavesTheRestToDrawText)
{
    QImage image(800, 500, QImage::Format_RGB32);
    QPainter painter(&image);
    ShapedText shaped;
    for (const TextCase& c : kTaken)
        EXPECT_TRUE(shaped.add(painter, c.font, caseFont(c.font), Qt::black, c.box, c.flags, QString::fromUtf8(c.text)))
            << c.text;
    for (const TextCase& c : kRefused)
        EXPECT_FALSE(
            shaped.add(painter, c.font, caseFont(c.font), Qt::black, c.box, c.flags, QString::fromUtf8(c.text)))
            << c.text;
    EXPECT_TRUE(shaped.covers(kTaken[0].box));
    // This box lies right of and below every case box; the case boxes end at x 438 and y 418.
    EXPECT_FALSE(shaped.covers(QRectF(500, 450, 10, 10)));
    shaped.flush(painter);
    EXPECT_FALSE(shaped.covers(kTaken[0].box));
}

TEST(ShapedText, PdfHoldsTheSameWordsAtTheSamePlacesAsDrawText)
{
    QTemporaryDir dir;
    TRLGraphicStorage pages;
    addCasePage(pages);
    const auto laidOut = wordsOf(writePage(pages, dir.filePath(QStringLiteral("drawtext.pdf")), false));
    const auto shaped = wordsOf(writePage(pages, dir.filePath(QStringLiteral("shaped.pdf")), true));
    // More than 20 words shows the cases were really written, so equal lists are not two empty
    // ones.
    ASSERT_GT(laidOut.size(), 20);
    ASSERT_EQ(shaped.size(), laidOut.size());
    // Sorting both lists by top, then left, pairs words by their position, whatever order each
    // painter wrote them in.
    auto sorted = [](QList<std::pair<QString, QRectF>> words) {
        std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) {
            return std::tuple(a.second.top(), a.second.left()) < std::tuple(b.second.top(), b.second.left());
        });
        return words;
    };
    const auto a = sorted(laidOut), b = sorted(shaped);
    for (qsizetype i = 0; i < a.size(); ++i) {
        EXPECT_EQ(b[i].first, a[i].first);
        EXPECT_NEAR(b[i].second.left(), a[i].second.left(), 0.01) << a[i].first.toStdString();
        EXPECT_NEAR(b[i].second.right(), a[i].second.right(), 0.01) << a[i].first.toStdString();
        EXPECT_NEAR(b[i].second.top(), a[i].second.top(), 0.01) << a[i].first.toStdString();
    }
}

// A text covered by a later white rectangle must stay hidden when text is queued. A text after the
// rectangle must still appear once paint returns.
TEST(ShapedText, QueuedTextIsDrawnBeforeWhatCoversIt)
{
    TRLGraphicStorage pages;
    const quint16 font = pages.fontIndex({QStringLiteral("DejaVu Sans"), 13, 0, 0xFF000000});
    const quint16 pen = pages.penIndex({0xFF000000, 0, 0});
    const quint16 white = pages.brushIndex({0xFFFFFFFF, 1});
    Pages::Page page{QSizeF(400, 200), {}};
    Pages::PageItem hidden;
    hidden.rect = QRectF(10, 10, 300, 18);
    hidden.font = font;
    hidden.flags = Qt::AlignLeft | Qt::AlignTop;
    hidden.text = QStringLiteral("Coberto pelo retângulo");
    page.items.push_back(hidden);
    Pages::PageItem cover;
    cover.kind = Pages::ItemKind::Rect;
    cover.rect = QRectF(0, 0, 400, 40);
    cover.pen = pen;
    cover.brush = white;
    page.items.push_back(cover);
    // This copy of the hidden item keeps its font and flags, moved below the rectangle to y 100.
    Pages::PageItem shown = hidden;
    shown.rect = QRectF(10, 100, 300, 18);
    shown.text = QStringLiteral("Visível");
    page.items.push_back(shown);
    pages.addPage(page);

    auto render = [&](bool shaped) {
        QImage image(400, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        PagePainter replay(pages);
        replay.setShapedText(shaped);
        replay.paint(painter, 0);
        return image;
    };
    const QImage plain = render(false), shaped = render(true);
    // The band under the rectangle must match plain drawing pixel for pixel. Queued text painted
    // after the rectangle would show through it.
    EXPECT_EQ(shaped.copy(0, 0, 400, 40), plain.copy(0, 0, 400, 40)) << "the text under the rectangle stays hidden";
    // Counts dark pixels in rows 95 to 124 and the left 200 columns, around the shown text's box
    // at y 100 to 118.
    int ink = 0;
    for (int y = 95; y < 125; ++y)
        for (int x = 0; x < 200; ++x)
            ink += qGray(shaped.pixel(x, y)) < 128;
    EXPECT_GT(ink, 20) << "the text after the rectangle is drawn";
}
