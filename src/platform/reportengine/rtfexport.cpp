/*
 * Writes prepared pages as an RTF document. A font table and a colour table are built from the
 * storage's font styles, and the first page's size sets the paper. Each page in the range follows,
 * with every text or picture item in its own absolutely placed frame. Page pixels turn into twips
 * at 15 per pixel. Output goes through writeFileAtomically a page at a time, so progress is
 * reported after each page, and a short write raises EReportError with the device's error text.
 */
#include "platform/pages/graphicstorage.h"
#include "platform/reportengine/exportfilters.h"
#include "platform/reportengine/progress.h"
#include "platform/reportengine/reporterror.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QHash>

using namespace Pages;

namespace {

// Twentieths of a point per page pixel (96 per inch, 1440 twips per inch).
constexpr double kTwipsPerPixel = 15;

QByteArray twips(double pixels)
{
    // 794 pixels become 11910 twips.
    return QByteArray::number(qRound(pixels * kTwipsPerPixel));
}

QByteArray rtfText(const QString& text)
{
    QByteArray out;
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}')
            out += '\\' + QByteArray(1, char(u));
        else if (u == '\n')
            out += "\\line ";
        else if (u == '\t')
            out += "\\tab ";
        else if (u >= 0x20 && u < 0x80)
            out += char(u);
        else if (u >= 0x20)
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
    }
    return out;
}

} // namespace

// Each text becomes a paragraph in a frame at its place on the page (word processors keep such
// frames where they are), each picture a frame holding it; a page ends with a page break.
void writeRtf(const TRLGraphicStorage& pages, const QString& fileName, PageRange range, ProgressSink* progress)
{
    // The range is clamped to the pages there are; when first exceeds last, only the header and
    // the closing brace are written.
    const int first = std::max(1, range.first);
    const int last = std::min(pages.pageCount(), range.last);
    writeFileAtomically(fileName, [&](QIODevice& file) {
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\n{\\fonttbl";
        // The table index equals the storage's font index, so a text item's \f can use item.font
        // directly.
        for (int i = 0; i < pages.fonts().size(); ++i)
            out += "{\\f" + QByteArray::number(i) + "\\fswiss " + rtfText(pages.fonts().at(i).family) + ";}";
        out += "}\n{\\colortbl;";
        // Colour entry 0 is the empty default after \colortbl, so distinct colours are numbered
        // from 1 in first-seen order; alpha is dropped.
        QHash<quint32, int> colors;
        for (const FontStyle& f : pages.fonts()) {
            if (colors.contains(f.rgb))
                continue;
            const QColor c = QColor::fromRgba(f.rgb);
            out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue"
                   + QByteArray::number(c.blue()) + ';';
            colors.insert(f.rgb, int(colors.size()) + 1);
        }
        out += "}\n{\\info{\\title " + rtfText(pages.Title()) + "}}\n";
        // Every page takes the first page's size; an empty storage falls back to 794 by 1123
        // pixels.
        const QSizeF size = pages.pageCount() > 0 ? pages.page(0).size : QSizeF(794, 1123);
        out += "\\paperw" + twips(size.width()) + "\\paperh" + twips(size.height())
               + "\\margl0\\margr0\\margt0\\margb0\\viewkind1\n";
        for (int n = first; n <= last; ++n) {
            const Page page = pages.page(n - 1);
            for (const PageItem& item : page.items) {
                const QRectF r = item.rect.normalized();
                // \pvpg and \phpg measure the frame from the page edges, and a negative \absh
                // makes the height exact; width and height are at least one pixel.
                const QByteArray frame = "\\pard\\plain\\pvpg\\phpg\\posx" + twips(r.left()) + "\\posy" + twips(r.top())
                                         + "\\absw" + twips(std::max<qreal>(1, r.width())) + "\\absh-"
                                         + twips(std::max<qreal>(1, r.height())) + "\\nowrap";
                if (item.kind == ItemKind::Text) {
                    const FontStyle& f = pages.fonts().at(item.font);
                    QString text = item.text;
                    // The mark becomes the storage's total page count, not the count of the
                    // exported range.
                    if (item.flags & PageItem::kHasLastPageMark)
                        text.replace(QChar(kLastPageMark), QString::number(pages.pageCount()));
                    const char* align = (item.flags & Qt::AlignRight)     ? "\\qr"
                                        : (item.flags & Qt::AlignHCenter) ? "\\qc"
                                                                          : "\\ql";
                    // Font sizes are in half-points and a pixel is 0.75 point, so half-points are
                    // pixels times 1.5: 16 pixels give \fs24.
                    out += "{" + frame + align + "\\f" + QByteArray::number(item.font) + "\\fs"
                           + QByteArray::number(qRound(f.pixelSize * 1.5)) + "\\cf"
                           + QByteArray::number(colors.value(f.rgb));
                    if (f.styleBits & 1)
                        out += "\\b";
                    if (f.styleBits & 2)
                        out += "\\i";
                    if (f.styleBits & 4)
                        out += "\\ul";
                    out += ' ' + rtfText(text) + "\\par}\n";
                } else if (item.kind == ItemKind::Image) {
                    QByteArray bytes = pages.images().at(item.image);
                    QByteArray kind = "\\pngblip";
                    // JPEG data begins FF D8 and PNG data begins with its signature; both are
                    // embedded unchanged.
                    if (bytes.startsWith("\xFF\xD8")) {
                        kind = "\\jpegblip";
                    } else if (!bytes.startsWith("\x89PNG")) {
                        // Word processors read PNG and JPEG pictures; anything else is converted.
                        QImage image;
                        image.loadFromData(bytes);
                        bytes.clear();
                        QBuffer buffer(&bytes);
                        buffer.open(QIODevice::WriteOnly);
                        image.save(&buffer, "PNG");
                    }
                    out += "{" + frame + "{\\pict" + kind + "\\picwgoal" + twips(r.width()) + "\\pichgoal"
                           + twips(r.height()) + ' ' + bytes.toHex() + "}\\par}\n";
                }
            }
            // The last page gets no page break, so no blank page follows it.
            out += n < last ? "\\pard\\plain\\par\\page\n" : "\\pard\\plain\\par\n";
            // Writing and clearing after each page keeps only one page's RTF in memory.
            if (file.write(out) != out.size())
                throw EReportError(file.errorString());
            out.clear();
            exportProgress(progress, n);
        }
        // Closes the group opened by \rtf1 at the start.
        out += "}\n";
        if (file.write(out) != out.size())
            throw EReportError(file.errorString());
    });
}
