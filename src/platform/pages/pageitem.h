#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

// The display primitives a prepared page is made of. Coordinates are pixels at 96 per inch from
// the top left corner of the paper; fonts, pens, brushes and pictures are indexes into the tables
// of the page storage that holds the page, so a page carries each style once.
namespace Pages {

// Stands in a recorded text for the number of the last page, which is known only once the whole
// report is prepared; the painter puts the number in its place. A private-use character, so no
// text a user types can hold it by accident.
inline constexpr char16_t kLastPageMark = 0xE000;

enum class ItemKind : quint8 {
    Text = 1,
    Line,
    Rect,
    Ellipse,
    Polygon,
    Image
};

// A font as page items share it through the storage's font table.
struct FontStyle {
    QString family;
    float pixelSize = 13;
    quint8 styleBits = 0;     // 1 bold, 2 italic, 4 underline, 8 strike out
    quint32 rgb = 0xFF000000; // ARGB of the text

    friend bool operator==(const FontStyle&, const FontStyle&) = default;
};

// An outline as page items share it through the storage's pen table.
struct PenStyle {
    quint32 rgb = 0xFF000000;
    float width = 1;
    quint8 style = 1; // Qt::PenStyle; 0 draws no outline

    friend bool operator==(const PenStyle&, const PenStyle&) = default;
};

// A fill as page items share it through the storage's brush table.
struct BrushStyle {
    quint32 rgb = 0xFFFFFFFF;
    quint8 style = 0; // Qt::BrushStyle; 0 leaves the inside empty

    friend bool operator==(const BrushStyle&, const BrushStyle&) = default;
};

// One drawing primitive of a prepared page: text, a line, a figure or a picture.
struct PageItem {
    ItemKind kind = ItemKind::Text;
    // Text and pictures: the box; rectangles and ellipses: the figure; a line: from the top left
    // to the bottom right corner (a negative width or height gives the other diagonals).
    QRectF rect;
    // Text: Qt alignment flags, Qt::TextWordWrap, and whether kLastPageMark occurs in `text`.
    quint32 flags = 0;
    quint16 font = 0;
    quint16 pen = 0;
    quint16 brush = 0;
    quint32 image = 0;
    // Degrees counter-clockwise around the centre of `rect` (angle labels).
    float angle = 0;
    QString text;
    QList<QPointF> points; // a polygon's corners

    static constexpr quint32 kHasLastPageMark = 0x80000000u;
};

// A prepared page: its size and its primitives in drawing order.
struct Page {
    QSizeF size;
    std::vector<PageItem> items;
};

} // namespace Pages
