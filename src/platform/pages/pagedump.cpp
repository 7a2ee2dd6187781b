/*
 * Turns prepared pages into plain text: dumpPage reads one page from the storage and writes a
 * header line with its 1-based number and size, then one indented line per item in drawing order.
 * dumpPages joins every page's listing, and pageTexts keeps only the text items. Both fill the
 * last-page mark with the storage's current page count. Reading a page can raise EReadError when a
 * spilled page cannot be read back.
 */
#include "platform/pages/pagedump.h"

#include "platform/pages/graphicstorage.h"

#include <QStringList>

using namespace Pages;

namespace {
QString number(double v)
{
    // Six significant digits with trailing zeros dropped: 794.0 gives "794" and 37.79527 gives
    // "37.7953".
    return QString::number(v, 'g', 6);
}

QString box(const QRectF& r)
{
    // A rectangle at 38,38 of 300 by 16 gives "38,38 300x16".
    return number(r.x()) + u',' + number(r.y()) + u' ' + number(r.width()) + u'x' + number(r.height());
}

QString alignName(quint32 flags)
{
    // Right wins over centre, and centre over justify; no horizontal flag or AlignLeft gives
    // "left". AlignHCenter|AlignVCenter|TextWordWrap gives "center/middle wrap", and top alignment
    // adds no suffix.
    QString h = (flags & Qt::AlignRight)     ? QStringLiteral("right")
                : (flags & Qt::AlignHCenter) ? QStringLiteral("center")
                : (flags & Qt::AlignJustify) ? QStringLiteral("justify")
                                             : QStringLiteral("left");
    if (flags & Qt::AlignVCenter)
        h += QStringLiteral("/middle");
    else if (flags & Qt::AlignBottom)
        h += QStringLiteral("/bottom");
    if (flags & Qt::TextWordWrap)
        h += QStringLiteral(" wrap");
    return h;
}

QString filled(const PageItem& item, int lastPage)
{
    QString text = item.text;
    if (item.flags & PageItem::kHasLastPageMark)
        text.replace(QChar(kLastPageMark), QString::number(lastPage));
    return text;
}
} // namespace

QString dumpPage(const TRLGraphicStorage& storage, int index)
{
    const Page page = storage.page(index);
    QString out =
        QStringLiteral("page %1 %2x%3\n").arg(index + 1).arg(number(page.size.width()), number(page.size.height()));
    for (const PageItem& item : page.items) {
        out += QStringLiteral("  ");
        switch (item.kind) {
        case ItemKind::Text:
            out += QStringLiteral("text ") + box(item.rect) + QStringLiteral(" f%1 ").arg(item.font)
                   + alignName(item.flags);
            if (item.angle != 0)
                out += QStringLiteral(" angle ") + number(item.angle);
            // Newlines are escaped as \n, so each item stays on one line of the listing.
            out +=
                QStringLiteral(" \"") + filled(item, storage.pageCount()).replace(u'\n', QStringLiteral("\\n")) + u'"';
            break;
        case ItemKind::Line:
            out += QStringLiteral("line ") + box(item.rect) + QStringLiteral(" pen%1").arg(item.pen);
            break;
        case ItemKind::Rect:
        case ItemKind::Ellipse:
            // Rectangles and ellipses share one format and differ only in the leading word.
            out += (item.kind == ItemKind::Rect ? QStringLiteral("rect ") : QStringLiteral("ellipse ")) + box(item.rect)
                   + QStringLiteral(" pen%1 brush%2").arg(item.pen).arg(item.brush);
            break;
        case ItemKind::Polygon: {
            QStringList corners;
            // A polygon lists its corners rather than a box, since it has no rectangle of its own.
            for (const QPointF& p : item.points)
                corners << number(p.x()) + u',' + number(p.y());
            out += QStringLiteral("polygon ") + corners.join(u' ')
                   + QStringLiteral(" pen%1 brush%2").arg(item.pen).arg(item.brush);
            break;
        }
        case ItemKind::Image:
            out += QStringLiteral("image ") + box(item.rect) + QStringLiteral(" picture%1").arg(item.image);
            break;
        }
        out += u'\n';
    }
    return out;
}

QString dumpPages(const TRLGraphicStorage& storage)
{
    QString out;
    for (int i = 0; i < storage.pageCount(); ++i)
        out += dumpPage(storage, i);
    return out;
}

QStringList pageTexts(const TRLGraphicStorage& storage, int index)
{
    QStringList texts;
    const Page page = storage.page(index);
    for (const PageItem& item : page.items)
        if (item.kind == ItemKind::Text)
            texts << filled(item, storage.pageCount());
    return texts;
}
