#include "platform/pages/pagepainter.h"

#include "platform/pages/graphicstorage.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cmath>

using namespace Pages;

namespace {
// Decoded pictures kept between pages; a report rarely shows more different ones on a page.
constexpr int kImageCacheSize = 64;

QColor colorOf(quint32 argb) { return QColor::fromRgba(argb); }
} // namespace

PagePainter::PagePainter(const TRLGraphicStorage& storage) : m_storage(storage) {}

const QFont& PagePainter::font(int index) const
{
    while (m_fonts.size() < m_storage.fonts().size()) {
        const FontStyle& style = m_storage.fonts().at(m_fonts.size());
        QFont font(style.family);
        font.setStyleHint(QFont::SansSerif);
        font.setPixelSize(std::max(1, qRound(style.pixelSize)));
        font.setBold(style.styleBits & 1);
        font.setItalic(style.styleBits & 2);
        font.setUnderline(style.styleBits & 4);
        font.setStrikeOut(style.styleBits & 8);
        m_fonts.append(font);
    }
    return m_fonts.at(index);
}

const QImage& PagePainter::image(quint32 index) const
{
    auto it = m_images.find(index);
    if (it == m_images.end()) {
        if (m_images.size() >= kImageCacheSize)
            m_images.clear();
        QImage decoded;
        decoded.loadFromData(m_storage.images().at(index));
        it = m_images.insert(index, decoded);
    }
    return *it;
}

void PagePainter::paint(QPainter& painter, int index) const { paint(painter, index, m_storage.pageCount()); }

void PagePainter::paint(QPainter& painter, int index, int lastPage) const
{
    paintPage(painter, m_storage.page(index), lastPage);
}

void PagePainter::paintPage(QPainter& painter, const Page& page, int lastPage) const
{
    const QString lastText = QString::number(lastPage);
    int currentFont = -1;
    quint32 currentColor = 0;
    for (const PageItem& item : page.items) {
        switch (item.kind) {
        case ItemKind::Text: {
            const FontStyle& style = m_storage.fonts().at(item.font);
            if (currentFont != item.font) {
                painter.setFont(font(item.font));
                currentFont = item.font;
            }
            if (painter.pen().style() != Qt::SolidLine || currentColor != style.rgb || painter.pen().widthF() != 1) {
                painter.setPen(QPen(colorOf(style.rgb)));
                currentColor = style.rgb;
            }
            QString text = item.text;
            if (item.flags & PageItem::kHasLastPageMark)
                text.replace(QChar(kLastPageMark), lastText);
            const int flags = int(item.flags & ~PageItem::kHasLastPageMark);
            if (item.angle == 0) {
                painter.drawText(item.rect, flags, text);
            } else {
                painter.save();
                painter.translate(item.rect.center());
                painter.rotate(-item.angle);
                // The text runs along the longer side of its box once turned: a label turned a
                // quarter is laid out in its box's height.
                const double radians = qDegreesToRadians(double(item.angle));
                QSizeF size = item.rect.size();
                if (std::abs(std::sin(radians)) > std::abs(std::cos(radians)))
                    size.transpose();
                QRectF box(QPointF(0, 0), size);
                box.moveCenter(QPointF(0, 0));
                painter.drawText(box, flags, text);
                painter.restore();
            }
            break;
        }
        case ItemKind::Line:
        case ItemKind::Rect:
        case ItemKind::Ellipse:
        case ItemKind::Polygon: {
            const PenStyle& pen = m_storage.pens().at(item.pen);
            QPen qpen(colorOf(pen.rgb), pen.width, Qt::PenStyle(pen.style));
            qpen.setJoinStyle(Qt::MiterJoin);
            painter.setPen(qpen);
            currentColor = 0;
            if (item.kind == ItemKind::Line) {
                painter.drawLine(item.rect.topLeft(), item.rect.bottomRight());
                break;
            }
            const BrushStyle& brush = m_storage.brushes().at(item.brush);
            painter.setBrush(QBrush(colorOf(brush.rgb), Qt::BrushStyle(brush.style)));
            if (item.kind == ItemKind::Rect)
                painter.drawRect(item.rect);
            else if (item.kind == ItemKind::Ellipse)
                painter.drawEllipse(item.rect);
            else
                painter.drawPolygon(item.points.constData(), int(item.points.size()));
            painter.setBrush(Qt::NoBrush);
            break;
        }
        case ItemKind::Image: {
            const QImage& picture = image(item.image);
            if (!picture.isNull())
                painter.drawImage(item.rect, picture);
            break;
        }
        }
    }
}
