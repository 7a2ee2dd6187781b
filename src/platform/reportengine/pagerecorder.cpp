/*
 * Records the report's drawing calls as the items of one page, in call order. Every coordinate is
 * shifted by the recorder's origin. Fonts, pens, brushes and pictures are handed to the shared
 * storage, and each item keeps only the index the storage returns. take hands the finished page
 * over and starts an empty one of the same size.
 */
#include "platform/reportengine/pagerecorder.h"

#include "platform/base/font.h"
#include "platform/pages/graphicstorage.h"

#include <QPen>

using namespace Pages;

namespace {
FontStyle styleOf(const TFont& font)
{
    FontStyle style;
    style.family = font.Name();
    // Takes the magnitude of the font height, with a minimum of 1: heights of -13 and 13 both give
    // 13, and 0 gives 1.
    style.pixelSize = float(std::max(1, std::abs(font.Height())));
    const auto s = font.Style();
    // These bits are what the exporters read back: 1 bold, 2 italic, 4 underline, 8 strike-out.
    style.styleBits = quint8((s.testFlag(TFont::fsBold) ? 1 : 0) | (s.testFlag(TFont::fsItalic) ? 2 : 0)
                             | (s.testFlag(TFont::fsUnderline) ? 4 : 0) | (s.testFlag(TFont::fsStrikeOut) ? 8 : 0));
    style.rgb = font.Color().toQColor().rgba();
    return style;
}
} // namespace

PageRecorder::PageRecorder(TRLGraphicStorage& storage, const QSizeF& pageSize) : m_storage(storage)
{
    m_page.size = pageSize;
}

QFont PageRecorder::qfont(const TFont& font)
{
    return font.toQFont();
}

quint16 PageRecorder::fontIndex(const TFont& font)
{
    FontStyle style = styleOf(font);
    // The cached index is reused only for the same TFont object with an unchanged style, so a font
    // changed between calls is looked up again. A different font always goes to the storage.
    if (m_lastFont == &font && style == m_lastStyle)
        return m_lastFontIndex;
    m_lastFont = &font;
    m_lastFontIndex = m_storage.fontIndex(style);
    m_lastStyle = std::move(style);
    return m_lastFontIndex;
}

quint16 PageRecorder::penIndex(const QPen& pen)
{
    PenStyle style;
    style.rgb = pen.color().rgba();
    style.width = float(pen.widthF());
    style.style = quint8(pen.style());
    return m_storage.penIndex(style);
}

quint16 PageRecorder::brushIndex(const QBrush& brush)
{
    BrushStyle style;
    style.rgb = brush.color().rgba();
    // Gradients and textures have no place in a report; they print as a plain fill.
    style.style = brush.style() <= Qt::DiagCrossPattern ? quint8(brush.style()) : quint8(Qt::SolidPattern);
    return m_storage.brushIndex(style);
}

void PageRecorder::text(const QRectF& rect, const TFont& font, int flags, const QString& text, float angle)
{
    // Empty texts are not recorded at all.
    if (text.isEmpty())
        return;
    PageItem item;
    item.kind = ItemKind::Text;
    item.rect = rect.translated(m_origin);
    item.font = fontIndex(font);
    item.flags = quint32(flags);
    // The flag lets exporters replace the last-page mark only in texts that contain it.
    if (text.contains(QChar(kLastPageMark)))
        item.flags |= PageItem::kHasLastPageMark;
    item.angle = angle;
    item.text = text;
    m_page.items.push_back(std::move(item));
}

void PageRecorder::line(const QPointF& from, const QPointF& to, const QColor& color, qreal width, Qt::PenStyle style)
{
    PageItem item;
    item.kind = ItemKind::Line;
    // The end points are kept as the rect's corners without normalizing. Left and top therefore
    // hold the start point even when it lies right of or below the end.
    item.rect = QRectF(from + m_origin, to + m_origin);
    item.pen = penIndex(QPen(color, width, style));
    m_page.items.push_back(std::move(item));
}

void PageRecorder::rect(const QRectF& rect, const QPen& pen, const QBrush& brush)
{
    filledShape(ItemKind::Rect, rect, pen, brush);
}

void PageRecorder::ellipse(const QRectF& rect, const QPen& pen, const QBrush& brush)
{
    filledShape(ItemKind::Ellipse, rect, pen, brush);
}

void PageRecorder::filledShape(ItemKind kind, const QRectF& rect, const QPen& pen, const QBrush& brush)
{
    PageItem item;
    item.kind = kind;
    item.rect = rect.translated(m_origin);
    item.pen = penIndex(pen);
    item.brush = brushIndex(brush);
    m_page.items.push_back(std::move(item));
}

void PageRecorder::polygon(const QList<QPointF>& points, const QPen& pen, const QBrush& brush)
{
    PageItem item;
    item.kind = ItemKind::Polygon;
    // A polygon has no rect; only its shifted points are stored.
    for (const QPointF& p : points)
        item.points.append(p + m_origin);
    item.pen = penIndex(pen);
    item.brush = brushIndex(brush);
    m_page.items.push_back(std::move(item));
}

void PageRecorder::image(const QRectF& rect, const QByteArray& encoded)
{
    PageItem item;
    item.kind = ItemKind::Image;
    item.rect = rect.translated(m_origin);
    item.image = m_storage.imageIndex(encoded);
    m_page.items.push_back(std::move(item));
}

Page PageRecorder::take()
{
    // The new page keeps the old size. The font cache is reset, so the next page's first text
    // looks up its font in the storage again.
    Page page = std::move(m_page);
    m_page = Page();
    m_page.size = page.size;
    m_lastFont = nullptr;
    return page;
}
