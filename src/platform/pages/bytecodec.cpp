/*
 * Implements the little-endian byte format of prepared pages. ByteWriter appends numbers, strings
 * and length-prefixed blocks to a growing array. ByteReader reads them back, checking every length
 * against the bytes left and throwing EReadError with the data's name and file offset. encodePage
 * sizes a whole page up front with roomFor, writes through the unchecked PageWriter and trims the
 * array to what was written. decodePage reads the same fields in the same order, refusing indices
 * past the tables in TableSizes and any page past the drawing limits. pagePicturesTooLarge is the
 * picture check it shares with the storage that adds pages.
 */
#include "platform/pages/bytecodec.h"

#include "platform/base/errors.h"

#include <QSet>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace Pages {

namespace {
// A page larger than this (pixels, about 26 metres) is no page: refuse it rather than draw it.
constexpr float kMaxPageExtent = 100000;
// Smallest encoded item: kind, rectangle, one index.
constexpr qsizetype kMinItemBytes = 1 + 16 + 2;
} // namespace

// Little-endian on every host, so data written on one machine reads back on another.
void ByteWriter::u16(quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    m_out.append(b, 2);
}

void ByteWriter::u32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    m_out.append(b, 4);
}

void ByteWriter::f32(float v)
{
    quint32 bits;
    // The float's IEEE bits are copied as an integer; memcpy avoids the aliasing problems of a
    // pointer cast.
    std::memcpy(&bits, &v, 4);
    u32(bits);
}

void ByteWriter::string(const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    // The length counts UTF-8 bytes, not characters: 'é' counts 2.
    u32(quint32(utf8.size()));
    m_out.append(utf8);
}

void ByteWriter::bytes(const QByteArray& b)
{
    u32(quint32(b.size()));
    m_out.append(b);
}

void ByteReader::fail(const QString& message) const
{
    // offset() lies past whatever the failing read already took, for example after the 4 length
    // bytes of a text that is too long.
    throw EReadError(QStringLiteral("%1 at offset %2: %3").arg(m_what).arg(offset()).arg(message));
}

const char* ByteReader::take(qsizetype n)
{
    // Every read goes through here, so no read passes the end; a negative n is refused the same
    // way.
    if (n < 0 || n > remaining())
        fail(QStringLiteral("the data ends early"));
    const char* p = m_data + m_pos;
    m_pos += n;
    return p;
}

quint8 ByteReader::u8()
{
    return quint8(*take(1));
}
quint16 ByteReader::u16()
{
    return qFromLittleEndian<quint16>(take(2));
}
quint32 ByteReader::u32()
{
    return qFromLittleEndian<quint32>(take(4));
}

float ByteReader::f32()
{
    const quint32 bits = u32();
    float v;
    std::memcpy(&v, &bits, 4);
    // Refusing NaN matters to callers: every comparison with NaN is false, so a check such as
    // `width <= 0 || width > kMaxPageExtent` would let it through.
    if (!std::isfinite(v))
        fail(QStringLiteral("a number is not finite"));
    return v;
}

QString ByteReader::string()
{
    const quint32 n = u32();
    // The length is checked as a quint32 before take, so the message can name the length that was
    // asked for.
    if (n > quint32(remaining()))
        fail(QStringLiteral("a text of %1 bytes is longer than the data left").arg(n));
    return QString::fromUtf8(take(qsizetype(n)), qsizetype(n));
}

QByteArray ByteReader::bytes()
{
    const quint32 n = u32();
    if (n > quint32(remaining()))
        fail(QStringLiteral("a block of %1 bytes is longer than the data left").arg(n));
    return QByteArray(take(qsizetype(n)), qsizetype(n));
}

quint32 ByteReader::count(qsizetype minSize, const char* what)
{
    const quint32 n = u32();
    // Dividing instead of multiplying cannot overflow. For example, 100 bytes left with records of
    // at least 19 bytes allow 5, so a count of 6 is refused before any caller reserves room. A
    // minSize below 1 counts as 1.
    if (qsizetype(n) > remaining() / std::max<qsizetype>(1, minSize))
        fail(QStringLiteral("%1 %2 cannot fit in the data left").arg(n).arg(QLatin1String(what)));
    return n;
}

namespace {

// Writes a page into room made for it beforehand: a long report encodes millions of small items,
// and growing the array for each number cost more than the encoding.
class PageWriter
{
public:
    // Writes without bounds checks: the caller must already have made room for everything written,
    // as encodePage does with roomFor.
    explicit PageWriter(char* at) : m_at(at) {}
    char* at() const { return m_at; }
    void u8(quint8 v) { *m_at++ = char(v); }
    void u16(quint16 v)
    {
        qToLittleEndian(v, m_at);
        m_at += 2;
    }
    void u32(quint32 v)
    {
        qToLittleEndian(v, m_at);
        m_at += 4;
    }
    void f32(float v)
    {
        quint32 bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    // As ByteWriter::string: the UTF-8 bytes behind their length.
    void string(const QString& s)
    {
        // The length goes into these 4 bytes last, once the encoded bytes have been counted.
        char* length = m_at;
        m_at += 4;
        char* start = m_at;
        for (QChar c : s) {
            const char16_t u = c.unicode();
            // Each UTF-16 unit takes 1, 2 or 3 bytes: 'A' (0x41) takes 1, 'é' (0xE9) takes 2 and
            // '€' (0x20AC) takes 3.
            if (u < 0x80) {
                *m_at++ = char(u);
            } else if (u < 0x800) {
                *m_at++ = char(0xC0 | (u >> 6));
                *m_at++ = char(0x80 | (u & 0x3F));
            } else if (!QChar::isSurrogate(u)) {
                *m_at++ = char(0xE0 | (u >> 12));
                *m_at++ = char(0x80 | ((u >> 6) & 0x3F));
                *m_at++ = char(0x80 | (u & 0x3F));
            } else {
                // Characters beyond the first plane (and broken pairs) as Qt encodes them.
                const QByteArray utf8 = s.toUtf8();
                // Restarts at `start` with Qt's encoding of the whole text, overwriting what the
                // loop wrote; a surrogate pair becomes 4 bytes for 2 units, within the 6 that
                // roomFor reserves for them.
                std::memcpy(start, utf8.constData(), size_t(utf8.size()));
                m_at = start + utf8.size();
                break;
            }
        }
        qToLittleEndian(quint32(m_at - start), length);
    }

private:
    char* m_at;
};

// The most bytes an item can take: a UTF-16 unit is at most 3 UTF-8 bytes.
qsizetype roomFor(const PageItem& item)
{
    // The 40 covers the largest fixed part. A text item takes 1 + 16 + 2 + 4 + 4 + 4 = 31 bytes
    // before its characters, and a polygon 1 + 16 + 2 + 2 + 4 = 25 before its 8-byte corners.
    return 40 + 3 * item.text.size() + 8 * item.points.size();
}

} // namespace

void encodePage(const Page& page, QByteArray& out)
{
    // The 12 bytes are width, height and item count, 4 each. The room is an upper bound, for
    // example 40 bytes for a line item that writes 19, and the array is cut back at the end.
    qsizetype room = 12;
    for (const PageItem& item : page.items)
        room += roomFor(item);
    const qsizetype start = out.size();
    out.resize(start + room);
    // Writing starts after any bytes already in `out`, so several pages can share one array.
    PageWriter w(out.data() + start);
    w.f32(float(page.size.width()));
    w.f32(float(page.size.height()));
    w.u32(quint32(page.items.size()));
    for (const PageItem& item : page.items) {
        w.u8(quint8(item.kind));
        w.f32(float(item.rect.x()));
        w.f32(float(item.rect.y()));
        w.f32(float(item.rect.width()));
        w.f32(float(item.rect.height()));
        // The fields of each kind must keep the order in which decodePage reads them.
        switch (item.kind) {
        case ItemKind::Text:
            w.u16(item.font);
            w.u32(item.flags);
            w.f32(item.angle);
            w.string(item.text);
            break;
        case ItemKind::Line:
            w.u16(item.pen);
            break;
        case ItemKind::Rect:
        case ItemKind::Ellipse:
            w.u16(item.pen);
            w.u16(item.brush);
            break;
        case ItemKind::Polygon:
            w.u16(item.pen);
            w.u16(item.brush);
            w.u32(quint32(item.points.size()));
            for (const QPointF& p : item.points) {
                w.f32(float(p.x()));
                w.f32(float(p.y()));
            }
            break;
        case ItemKind::Image:
            w.u32(item.image);
            break;
        }
    }
    // Trims the unused part of the reserved room, leaving `out` ending at the last byte written.
    out.resize(w.at() - out.constData());
}

QString pagePicturesTooLarge(const Page& page, const QList<QSize>& imageSizes)
{
    // Each picture counts once however often the page draws it. Indices past the table are skipped
    // here, and decodePage refuses them separately. A size that could not be read adds nothing.
    QSet<quint32> seen;
    qint64 pixels = 0;
    for (const PageItem& item : page.items) {
        if (item.kind != ItemKind::Image || item.image >= quint32(imageSizes.size()) || seen.contains(item.image))
            continue;
        seen.insert(item.image);
        const QSize size = imageSizes.at(item.image);
        if (size.isValid())
            pixels += qint64(size.width()) * size.height();
    }
    // A total exactly at the limit passes: 16 pictures of 4000 x 4000 make 256,000,000 pixels.
    if (pixels <= kMaxPagePicturePixels)
        return QString();
    // Millions are shown by integer division, so 300,500,000 pixels show as 300.
    return QStringLiteral("%1 pictures of %2 million pixels in all (at most %3 million)")
        .arg(seen.size())
        .arg(pixels / 1000000)
        .arg(kMaxPagePicturePixels / 1000000);
}

Page decodePage(ByteReader& in, const TableSizes& tables, int number)
{
    auto tooMuch = [&in, number](const QString& what) {
        in.fail(QStringLiteral("page %1 asks for too much drawing: %2").arg(number).arg(what));
    };
    // These totals run over the whole page and are checked as each item adds to them, so decoding
    // stops at the first item past a limit.
    quint64 corners = 0;
    double textWeight = 0;
    Page page;
    const float width = in.f32();
    const float height = in.f32();
    if (width <= 0 || height <= 0 || width > kMaxPageExtent || height > kMaxPageExtent)
        in.fail(QStringLiteral("a page of %1 x %2 pixels").arg(width).arg(height));
    page.size = QSizeF(width, height);
    // Each item takes at least kMinItemBytes, so the count is bounded by the bytes left before
    // reserve allocates for it.
    const quint32 count = in.count(kMinItemBytes, "page items");
    page.items.reserve(count);
    auto index = [&in](quint32 value, quint32 size, const char* table) {
        if (value >= size)
            in.fail(QStringLiteral("%1 %2 of %3 does not exist").arg(QLatin1String(table)).arg(value).arg(size));
    };
    for (quint32 i = 0; i < count; ++i) {
        PageItem item;
        const quint8 kind = in.u8();
        // Kinds form a contiguous range from Text to Image; any byte outside it cannot be an
        // ItemKind.
        if (kind < quint8(ItemKind::Text) || kind > quint8(ItemKind::Image))
            in.fail(QStringLiteral("unknown page item kind %1").arg(kind));
        item.kind = ItemKind(kind);
        const float x = in.f32(), y = in.f32(), w = in.f32(), h = in.f32();
        item.rect = QRectF(x, y, w, h);
        switch (item.kind) {
        case ItemKind::Text:
            item.font = in.u16();
            index(item.font, tables.fonts, "font");
            item.flags = in.u32();
            item.angle = in.f32();
            item.text = in.string();
            // The length is counted in UTF-16 units, the same unit addPage truncates by.
            if (quint32(item.text.size()) > kMaxTextLength)
                tooMuch(
                    QStringLiteral("a text of %1 characters (at most %2)").arg(item.text.size()).arg(kMaxTextLength));
            // index() above checked item.font against tables.fonts, which tableSizes sets to the
            // length of this same list. For example, a 20-letter title at 300 pixels weighs 20 *
            // 300 * 300 = 1.8 * 10^6.
            if (tables.fontStyles) {
                const double pixels = tables.fontStyles->at(item.font).pixelSize;
                textWeight += double(item.text.size()) * pixels * pixels;
                if (textWeight > kMaxPageTextWeight)
                    tooMuch(QStringLiteral("texts of %1 characters times pixels squared (at most %2)")
                                .arg(textWeight, 0, 'g', 3)
                                .arg(kMaxPageTextWeight, 0, 'g', 3));
            }
            break;
        case ItemKind::Line:
            item.pen = in.u16();
            index(item.pen, tables.pens, "pen");
            break;
        case ItemKind::Rect:
        case ItemKind::Ellipse:
            item.pen = in.u16();
            item.brush = in.u16();
            index(item.pen, tables.pens, "pen");
            index(item.brush, tables.brushes, "brush");
            break;
        case ItemKind::Polygon: {
            item.pen = in.u16();
            item.brush = in.u16();
            index(item.pen, tables.pens, "pen");
            index(item.brush, tables.brushes, "brush");
            // Each corner takes 8 bytes, two floats.
            const quint32 n = in.count(8, "polygon corners");
            if (n > kMaxPolygonCorners)
                tooMuch(QStringLiteral("a polygon of %1 corners (at most %2)").arg(n).arg(kMaxPolygonCorners));
            // Summed in 64 bits; since each polygon is at most 10,000 corners here, the total
            // cannot wrap before it is checked.
            corners += n;
            if (corners > kMaxPageCorners)
                tooMuch(QStringLiteral("polygons of %1 corners in all (at most %2)").arg(corners).arg(kMaxPageCorners));
            item.points.reserve(n);
            for (quint32 k = 0; k < n; ++k) {
                // The x value is read in its own statement because the order in which function
                // arguments are evaluated is unspecified; reading both in one call could swap x
                // and y.
                const float px = in.f32();
                item.points.append(QPointF(px, in.f32()));
            }
            break;
        }
        case ItemKind::Image:
            item.image = in.u32();
            index(item.image, tables.images, "picture");
            break;
        }
        page.items.push_back(std::move(item));
    }
    // This check runs after all items, since it needs every picture index the page uses.
    if (tables.imageSizes) {
        const QString pictures = pagePicturesTooLarge(page, *tables.imageSizes);
        if (!pictures.isEmpty())
            tooMuch(pictures);
    }
    return page;
}

} // namespace Pages
