#include "platform/pages/pagepainter.h"

#include "platform/pages/graphicstorage.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cmath>
#include <memory>

using namespace Pages;

namespace {
// Decoded pictures kept between pages: 256 MiB, however many pictures or how large (a report of
// many large pictures would otherwise keep them all).
constexpr qsizetype kImageCacheKiB = 256 * 1024;
// Page pixels are 96 to the inch.
constexpr double kPagePixelsPerInch = 96;
// A side no picture is decoded beyond, however far a device zooms (the stored pictures are
// smaller anyway).
constexpr double kMaxPictureSide = 65536;

// Dashes of one outline: Qt's dasher makes each one a path of its own, so a long outline with a
// fine pattern (a line across a huge page) takes seconds; past this many it is drawn solid.
constexpr double kMaxDashes = 200000;

QColor colorOf(quint32 argb)
{
    return QColor::fromRgba(argb);
}

// The outline's length in pen widths, which is what dashing it costs.
double outlineInPenWidths(const PageItem& item, double penWidth)
{
    const double w = std::max(1.0, penWidth);
    const QRectF r = item.rect.normalized();
    switch (item.kind) {
    case ItemKind::Line:
        return std::hypot(item.rect.width(), item.rect.height()) / w;
    case ItemKind::Rect:
    case ItemKind::Ellipse:
        return 2 * (r.width() + r.height()) / w;
    case ItemKind::Polygon: {
        double length = 0;
        for (qsizetype i = 0; i < item.points.size(); ++i) {
            const QPointF d = item.points[i] - item.points[(i + 1) % item.points.size()];
            length += std::hypot(d.x(), d.y());
        }
        return length / w;
    }
    default:
        return 0;
    }
}
} // namespace

PagePainter::PagePainter(const TRLGraphicStorage& storage) : m_storage(storage), m_images(kImageCacheKiB) {}

void PagePainter::setShapedText(bool on)
{
    if (on && !m_shaped)
        m_shaped = std::make_unique<ShapedText>();
    else if (!on)
        m_shaped.reset();
}

const QFont& PagePainter::font(int index) const
{
    auto it = m_fonts.find(index);
    if (it != m_fonts.end())
        return *it;
    const FontStyle& style = m_storage.fonts().at(index);
    QFont font(style.family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, qRound(style.pixelSize)));
    font.setBold(style.styleBits & 1);
    font.setItalic(style.styleBits & 2);
    font.setUnderline(style.styleBits & 4);
    font.setStrikeOut(style.styleBits & 8);
    return *m_fonts.insert(index, font);
}

size_t qHash(const PagePainter::PictureKey& key, size_t seed) noexcept
{
    return qHashMulti(seed, key.index, key.size.width(), key.size.height());
}

const QImage* PagePainter::image(quint32 index, QSize size) const
{
    const QSize stored = m_storage.imageSizes().value(index);
    if (stored.isValid())
        size = size.boundedTo(stored).expandedTo(QSize(1, 1));
    else
        size = QSize(); // no header to go by: decoded as it is
    const PictureKey key{index, size};
    if (const QImage* cached = m_images.object(key))
        return cached;
    if (size.isValid()) {
        const QSize larger = m_largest.value(index);
        const QImage* source = larger != size && larger.width() >= size.width() && larger.height() >= size.height()
                                   ? m_images.object(PictureKey{index, larger})
                                   : nullptr;
        if (source)
            return keep(key, source->scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    QBuffer buffer;
    buffer.setData(m_storage.images().at(index));
    QImageReader reader(&buffer);
    // JPEG pictures are decoded at the smaller size directly (the library scales as it reads);
    // others are read whole and scaled.
    if (size.isValid() && size != stored)
        reader.setScaledSize(size);
    QImage decoded = reader.read();
    if (decoded.isNull())
        return nullptr;
    return keep(key, std::move(decoded));
}

const QImage* PagePainter::keep(const PictureKey& key, QImage decoded) const
{
    const qsizetype cost = std::max<qsizetype>(1, decoded.sizeInBytes() / 1024);
    // A picture above the whole budget is drawn but not kept (QCache would drop it at once).
    if (cost > kImageCacheKiB) {
        m_noImage = std::move(decoded);
        return &m_noImage;
    }
    auto* kept = new QImage(std::move(decoded));
    m_images.insert(key, kept, cost);
    const QSize largest = m_largest.value(key.index);
    if (key.size.isValid() && key.size.width() >= largest.width() && key.size.height() >= largest.height())
        m_largest.insert(key.index, key.size);
    return kept;
}

void PagePainter::paint(QPainter& painter, int index) const
{
    paint(painter, index, m_storage.pageCount());
}

void PagePainter::paint(QPainter& painter, int index, int lastPage) const
{
    paintPage(painter, m_storage.page(index), lastPage);
}

void PagePainter::paintPage(QPainter& painter, const Page& page, int lastPage) const
{
    const QString lastText =
        lastPage == kLastPageUnknown ? QString::fromLatin1(kUnknownLastPageText) : QString::number(lastPage);
    int currentFont = -1;
    quint32 currentColor = 0;
    // Queued texts are drawn with a pen of their own colour.
    auto drawQueued = [&] {
        m_shaped->flush(painter);
        currentColor = 0;
    };
    for (const PageItem& item : page.items) {
        if (m_shaped && (item.kind != ItemKind::Text || item.angle != 0) && m_shaped->covers(item.rect.normalized()))
            drawQueued();
        switch (item.kind) {
        case ItemKind::Text: {
            const FontStyle& style = m_storage.fonts().at(item.font);
            if (m_shaped && item.angle == 0) {
                QString shown = item.text;
                if (item.flags & PageItem::kHasLastPageMark)
                    shown.replace(QChar(kLastPageMark), lastText);
                if (m_shaped->add(painter, item.font, font(item.font), colorOf(style.rgb), item.rect,
                                  int(item.flags & ~PageItem::kHasLastPageMark), shown))
                    break;
                drawQueued(); // drawn in its turn, over what came before it
            }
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
            Qt::PenStyle penStyle = Qt::PenStyle(pen.style);
            if (penStyle != Qt::SolidLine && penStyle != Qt::NoPen && outlineInPenWidths(item, pen.width) > kMaxDashes)
                penStyle = Qt::SolidLine;
            QPen qpen(colorOf(pen.rgb), pen.width, penStyle);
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
            QSizeF drawn = painter.combinedTransform().mapRect(item.rect).size();
            if (m_pictureResolution > 0)
                drawn = drawn.expandedTo(item.rect.size() * (m_pictureResolution / kPagePixelsPerInch));
            const QSize pixels(int(std::ceil(std::min(drawn.width(), kMaxPictureSide))),
                               int(std::ceil(std::min(drawn.height(), kMaxPictureSide))));
            if (const QImage* picture = image(item.image, pixels))
                painter.drawImage(item.rect, *picture);
            break;
        }
        }
    }
    if (m_shaped)
        drawQueued();
}
