#pragma once

#include "platform/pages/pageitem.h"

#include <QByteArray>
#include <QSize>
#include <QString>

// Little-endian encoding of prepared pages, shared by the page storage (pages kept in memory or
// spilled to disk) and the prepared-report file. The reader checks every length against the
// bytes that remain before it allocates, and raises EReadError naming the offset.
namespace Pages {

// Appends little-endian numbers and strings to a byte array.
class ByteWriter
{
public:
    explicit ByteWriter(QByteArray& out) : m_out(out) {}
    void u8(quint8 v) { m_out.append(char(v)); }
    void u16(quint16 v);
    void u32(quint32 v);
    void f32(float v);
    void string(const QString& s);
    void bytes(const QByteArray& b);

private:
    QByteArray& m_out;
};

// Reads what ByteWriter wrote; reading past the end throws with the file and offset.
class ByteReader
{
public:
    // `what` names the data in error messages ("prepared report tessary.rpf"); `base` is the
    // offset of `data` in that file, so messages give file offsets.
    ByteReader(const char* data, qsizetype size, QString what, qsizetype base = 0)
        : m_data(data), m_size(size), m_what(std::move(what)), m_base(base)
    {
    }
    quint8 u8();
    quint16 u16();
    quint32 u32();
    float f32();
    QString string();
    QByteArray bytes();
    // `n` bytes as they stand.
    QByteArray raw(qsizetype n)
    {
        const char* p = take(n);
        return QByteArray(p, n);
    }
    // A count of records each at least `minSize` bytes long: refused when they could not fit.
    quint32 count(qsizetype minSize, const char* what);
    qsizetype remaining() const { return m_size - m_pos; }
    qsizetype offset() const { return m_base + m_pos; }
    [[noreturn]] void fail(const QString& message) const;

private:
    const char* take(qsizetype n);

    const char* m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    QString m_what;
    qsizetype m_base;
};

// Table sizes a page refers to, so decoding refuses an index past them; and the fonts, whose sizes
// weigh its texts.
struct TableSizes {
    quint32 fonts = 0;
    quint32 pens = 0;
    quint32 brushes = 0;
    quint32 images = 0;
    const QList<FontStyle>* fontStyles = nullptr;
    // The stored size of each picture (invalid when its header cannot be read).
    const QList<QSize>* imageSizes = nullptr;
};

// The most drawing one page may ask for. A prepared report arrives from outside (by e-mail, from
// the generated-reports folder), and the painter replays a page in one go on the program's only
// thread: a page past these is refused when read, so no file can freeze the preview or fill the
// memory. Each is far beyond what the engine makes for a real report.
// Corners of one polygon (the engine draws shapes of a handful).
inline constexpr quint32 kMaxPolygonCorners = 10000;
// Corners of all the polygons of a page (Qt fills a polygon in time that grows with its corners).
inline constexpr quint32 kMaxPageCorners = 100000;
// Characters of one text (a page of small print holds about 10,000).
inline constexpr quint32 kMaxTextLength = 65536;
// Characters times the square of their size in pixels, over all texts of a page: what laying out
// and filling the glyphs costs. A full page of small print weighs about 10^6, a title of 20
// letters 300 pixels high 2 * 10^6.
inline constexpr double kMaxPageTextWeight = 4e8;
// Pixels of the different pictures on one page, as stored: what decoding them costs, once, before
// the page can show (the painter then keeps them at the size they are drawn). 16 pictures of
// 4000 x 4000 take a few seconds; a page of small photographs or a page-sized scan is far below.
inline constexpr qint64 kMaxPagePicturePixels = 256'000'000;

// What of the limits above the pictures of `page` pass, as the text of the error; empty when they
// keep within them.
QString pagePicturesTooLarge(const Page& page, const QList<QSize>& imageSizes);

void encodePage(const Page& page, QByteArray& out);
// `number` (1-based) names the page in the error raised for a page past the limits above.
Page decodePage(ByteReader& in, const TableSizes& tables, int number);

} // namespace Pages
