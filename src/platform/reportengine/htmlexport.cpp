/*
 * Writes prepared pages as one HTML file. Each page becomes a fixed-size div whose items are
 * placed absolutely: texts as styled divs, shapes as small inline SVG elements in their own
 * bounding boxes, and pictures as base64 data addresses. The storage's font, pen, brush and
 * picture tables are looked up by the indexes each item carries. The markup is flushed to the file
 * after every page.
 */
#include "platform/pages/graphicstorage.h"
#include "platform/reportengine/exportfilters.h"
#include "platform/reportengine/progress.h"
#include "platform/reportengine/reporterror.h"

#include <QColor>
#include <QPolygonF>
#include <QtMath>

#include <cmath>

using namespace Pages;

namespace {

QByteArray px(double v)
{
    // Uses one decimal place: 10 becomes "10.0px".
    return QByteArray::number(v, 'f', 1) + "px";
}

QByteArray cssColor(quint32 argb)
{
    // QColor::name gives #rrggbb, so any alpha in the colour is dropped.
    return QColor::fromRgba(argb).name().toLatin1();
}

QByteArray escaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

// The media type browsers need in a data address, from the picture's own signature.
QByteArray mediaType(const QByteArray& bytes)
{
    if (bytes.startsWith("\x89PNG"))
        return "image/png";
    if (bytes.startsWith("\xFF\xD8"))
        return "image/jpeg";
    if (bytes.startsWith("GIF8"))
        return "image/gif";
    if (bytes.startsWith("BM"))
        return "image/bmp";
    return "application/octet-stream";
}

QByteArray box(const QRectF& r)
{
    // The rectangle is normalized first, so one stored with swapped corners still gives a positive
    // width and height.
    const QRectF n = r.normalized();
    return "left:" + px(n.left()) + ";top:" + px(n.top()) + ";width:" + px(n.width()) + ";height:" + px(n.height())
           + ';';
}

void writeItem(QByteArray& out, const TRLGraphicStorage& pages, const PageItem& item, int lastPage)
{
    switch (item.kind) {
    case ItemKind::Text: {
        const FontStyle& f = pages.fonts().at(item.font);
        QString text = item.text;
        if (item.flags & PageItem::kHasLastPageMark)
            text.replace(QChar(kLastPageMark), QString::number(lastPage));
        // Right wins over centre, and centre over justify, when several bits are set; with none
        // the text is left-aligned.
        const char* align = (item.flags & Qt::AlignRight)     ? "right"
                            : (item.flags & Qt::AlignHCenter) ? "center"
                            : (item.flags & Qt::AlignJustify) ? "justify"
                                                              : "left";
        // A turned text is laid out along the longer side, as the page painter does.
        QRectF area = item.rect;
        const double radians = qDegreesToRadians(double(item.angle));
        // True when the angle is nearer 90 or 270 degrees than 0 or 180. Example: at 90 degrees, a
        // 20 by 100 box around (50,100) becomes 100 by 20 around the same centre. The CSS rotation
        // then turns it back into the original footprint.
        if (std::abs(std::sin(radians)) > std::abs(std::cos(radians))) {
            const QPointF centre = area.center();
            area.setSize(area.size().transposed());
            area.moveCenter(centre);
        }
        out += "<div class=\"t\" style=\"" + box(area) + "font-family:'" + escaped(f.family) + "',sans-serif;font-size:"
               + px(f.pixelSize) + ";color:" + cssColor(f.rgb) + ";text-align:" + align + ';';
        // The bits are those set by styleOf in the page recorder; 12 tests for underline or
        // strike-out, which share one declaration.
        if (f.styleBits & 1)
            out += "font-weight:bold;";
        if (f.styleBits & 2)
            out += "font-style:italic;";
        if (f.styleBits & 12)
            out += QByteArray("text-decoration:") + ((f.styleBits & 4) ? "underline " : "")
                   + ((f.styleBits & 8) ? "line-through" : "") + ';';
        // pre keeps spaces and line breaks without wrapping; pre-wrap keeps them but wraps at the
        // box edge.
        if (!(item.flags & Qt::TextWordWrap))
            out += "white-space:pre;";
        else
            out += "white-space:pre-wrap;";
        // CSS rotate turns clockwise for positive degrees; the recorded angle is passed negated.
        if (item.angle != 0)
            out += "transform:rotate(" + QByteArray::number(-item.angle) + "deg);";
        out += "\">" + escaped(text) + "</div>\n";
        break;
    }
    case ItemKind::Line:
    case ItemKind::Rect:
    case ItemKind::Ellipse:
    case ItemKind::Polygon: {
        const PenStyle& pen = pages.pens().at(item.pen);
        // Pen style 0 is Qt::NoPen, so no stroke is drawn; brush style 0 likewise gives no fill
        // below.
        const QByteArray stroke = pen.style == 0 ? "none" : cssColor(pen.rgb);
        QRectF bounds = item.rect.normalized();
        QByteArray shape;
        if (item.kind == ItemKind::Line) {
            // The box grows by the pen width on each side so the stroke is not cut. The end points
            // come from the raw rect, so the line keeps its direction. Example: from (100,50) to
            // (10,20) at width 1 gives a box from (9,19) to (101,51) and a line from (91,31) to
            // (1,1).
            bounds = bounds.adjusted(-pen.width, -pen.width, pen.width, pen.width);
            shape = "<line x1=\"" + QByteArray::number(item.rect.left() - bounds.left()) + "\" y1=\""
                    + QByteArray::number(item.rect.top() - bounds.top()) + "\" x2=\""
                    + QByteArray::number(item.rect.right() - bounds.left()) + "\" y2=\""
                    + QByteArray::number(item.rect.bottom() - bounds.top()) + '"';
        } else {
            const BrushStyle& brush = pages.brushes().at(item.brush);
            const QByteArray fill = brush.style == 0 ? "none" : cssColor(brush.rgb);
            if (item.kind == ItemKind::Polygon) {
                QPolygonF polygon(item.points);
                // A polygon's box comes from its points, not from item.rect, and each point is
                // written relative to that box's corner.
                bounds = polygon.boundingRect();
                QByteArray points;
                for (const QPointF& p : item.points)
                    points += QByteArray::number(p.x() - bounds.left()) + ',' + QByteArray::number(p.y() - bounds.top())
                              + ' ';
                shape = "<polygon points=\"" + points.trimmed() + "\" fill=\"" + fill + '"';
            } else if (item.kind == ItemKind::Rect) {
                shape = "<rect x=\"0\" y=\"0\" width=\"" + QByteArray::number(bounds.width()) + "\" height=\""
                        + QByteArray::number(bounds.height()) + "\" fill=\"" + fill + '"';
            } else {
                shape = "<ellipse cx=\"" + QByteArray::number(bounds.width() / 2) + "\" cy=\""
                        + QByteArray::number(bounds.height() / 2) + "\" rx=\"" + QByteArray::number(bounds.width() / 2)
                        + "\" ry=\"" + QByteArray::number(bounds.height() / 2) + "\" fill=\"" + fill + '"';
            }
        }
        out += "<svg class=\"s\" style=\"" + box(bounds) + "\">" + shape + " stroke=\"" + stroke + "\" stroke-width=\""
               + QByteArray::number(pen.width) + "\"/></svg>\n";
        break;
    }
    case ItemKind::Image:
        // The picture is embedded whole as base64, which adds about a third to its size.
        out += "<img class=\"s\" alt=\"\" style=\"" + box(item.rect)
               + "\" src=\"data:" + mediaType(pages.images().at(item.image)) + ";base64,"
               + pages.images().at(item.image).toBase64() + "\"/>\n";
        break;
    }
}

} // namespace

// Void elements are closed ("<img ... />"), which HTML allows, so the file also reads as XML.
void writeHtml(const TRLGraphicStorage& pages, const QString& fileName, PageRange range, ProgressSink* progress)
{
    const int first = std::max(1, range.first);
    const int last = std::min(pages.pageCount(), range.last);
    writeFileAtomically(fileName, [&](QIODevice& file) {
        // The head fixes the page look: a grey surround on screen, white pages centred with a gap,
        // a page break after each page when printed, and absolute placement for every item.
        QByteArray out = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\"/>\n<title>" + escaped(pages.Title())
                         + "</title>\n<style>\n"
                           "body{background:#808080;margin:0;padding:8px}\n"
                           ".page{position:relative;background:#fff;margin:0 auto 8px "
                           "auto;overflow:hidden;page-break-after:always}\n"
                           ".t,.s{position:absolute;margin:0;overflow:visible}\n"
                           "@media print{body{background:none;padding:0}.page{margin:0}}\n"
                           "</style>\n</head>\n<body>\n";
        for (int n = first; n <= last; ++n) {
            const Page page = pages.page(n - 1);
            out += "<div class=\"page\" id=\"page" + QByteArray::number(n) + "\" style=\"width:" + px(page.size.width())
                   + ";height:" + px(page.size.height()) + "\">\n";
            // The last-page mark is always replaced by the report's total page count, whatever the
            // range.
            for (const PageItem& item : page.items)
                writeItem(out, pages, item, pages.pageCount());
            out += "</div>\n";
            if (file.write(out) != out.size())
                throw EReportError(file.errorString());
            // Cleared after each page, so at most one page of markup is held at a time.
            out.clear();
            exportProgress(progress, n);
        }
        out += "</body>\n</html>\n";
        if (file.write(out) != out.size())
            throw EReportError(file.errorString());
    });
}
