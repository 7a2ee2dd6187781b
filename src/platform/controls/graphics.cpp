/*
 * Wraps pens and brushes that hold a color and a style, signal Changed when they change, and
 * convert to Qt pens and brushes for drawing. Bitmaps and pictures keep two copies of their
 * contents: the encoded bytes, which are saved to files and streamed, and a decoded QImage, which
 * is drawn. A bitmap always stores BMP bytes. A picture keeps the bytes it was given, together
 * with the name of their graphic class. In the stream, a bitmap's Data is a 32-bit little-endian
 * byte count followed by its bytes. A picture's Data is a length-prefixed class name, then its
 * bytes, with a byte count only for the classes the table below marks.
 */
#include "platform/controls/graphics.h"

#include "platform/base/errors.h"
#include "platform/base/filer.h"
#include "platform/base/wholefile.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

using namespace Controls;

namespace {
// The graphic classes a picture can be stored as, with the Qt format that decodes them and
// whether their data starts with a 32-bit byte count.
struct GraphicKind {
    const char* className;
    const char* format;
    bool sizePrefix;
};
// Order matters, because both lookups return the first match. A "PNG" format therefore resolves to
// TPngImage, never to TPNGObject, while a stream naming TPNGObject still reads as PNG.
constexpr GraphicKind kGraphicKinds[] = {
    {"TBitmap", "BMP", true},     {"TJPEGImage", "JPEG", true}, {"TPngImage", "PNG", false},
    {"TPNGObject", "PNG", false}, {"TIcon", "ICO", false},      {"TGIFImage", "GIF", false},
};

// Matches class names without regard to case, so "tbitmap" finds the TBitmap entry. Returns a
// pointer into the static table, or nullptr for an unknown class.
const GraphicKind* kindByClass(const QString& className)
{
    for (const GraphicKind& k : kGraphicKinds) {
        if (className.compare(QLatin1String(k.className), Qt::CaseInsensitive) == 0)
            return &k;
    }
    return nullptr;
}

const GraphicKind* kindByFormat(const QByteArray& format)
{
    for (const GraphicKind& k : kGraphicKinds) {
        if (format.compare(k.format, Qt::CaseInsensitive) == 0)
            return &k;
    }
    // "jpg" is not a format in the table, so it is mapped to the JPEG class here.
    if (format.compare("jpg", Qt::CaseInsensitive) == 0)
        return kindByClass(QStringLiteral("TJPEGImage"));
    return nullptr;
}

// Encodes into memory through a QBuffer. JPEG is written at quality 90, and every other format
// uses the writer's defaults.
QByteArray encodeImage(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (qstrcmp(format, "JPEG") == 0)
        writer.setQuality(90);
    writer.write(image);
    return bytes;
}

QByteArray withSizePrefix(const QByteArray& bytes)
{
    // Reserves four bytes and overwrites them with the count. For 1000 bytes of data, the result
    // is E8 03 00 00 followed by those 1000 bytes.
    QByteArray out(4, '\0');
    qToLittleEndian<qint32>(qint32(bytes.size()), out.data());
    return out + bytes;
}

// The bytes after a 32-bit byte count; throws when the count does not fit the data.
QByteArray afterSizePrefix(const QByteArray& data, qsizetype offset, const QString& what)
{
    if (data.size() - offset < 4)
        throw EReadError(QStringLiteral("%1: data too short for its byte count").arg(what));
    const qint32 size = qFromLittleEndian<qint32>(data.constData() + offset);
    // The count is signed, so a negative value is rejected along with one that is too large. With
    // 10 bytes of data at offset 1, there are 10-1-4 = 5 bytes after the count: a count of 6
    // throws, and a count of 5 returns mid(5, 5).
    if (size < 0 || size > data.size() - offset - 4)
        throw EReadError(QStringLiteral("%1: byte count %2 exceeds the %3 bytes stored")
                             .arg(what)
                             .arg(size)
                             .arg(data.size() - offset - 4));
    return data.mid(offset + 4, size);
}

// Tries the named format first, then lets Qt guess from the bytes. Returns a null image when both
// attempts fail. A nullptr format makes the first attempt guess as well.
QImage decode(const QByteArray& bytes, const char* format)
{
    QImage image;
    image.loadFromData(bytes, format);
    if (image.isNull())
        image.loadFromData(bytes); // a file whose kind was mislabelled
    return image;
}
}

// ---- TPen --------------------------------------------------------------------------------

TPen::TPen(QObject* parent) : TPersistent(parent) {}

void TPen::SetColor(TColor c)
{
    // An equal value returns without emitting Changed, so listeners are told only of real changes.
    if (m_color == c)
        return;
    m_color = c;
    Q_EMIT Changed();
}

void TPen::SetStyle(TPenStyle s)
{
    if (m_style == s)
        return;
    m_style = s;
    Q_EMIT Changed();
}

void TPen::SetWidth(qint32 w)
{
    // Negative widths are clamped before the comparison. SetWidth(-3) on a pen whose width is
    // already 0 therefore emits nothing.
    w = std::max(0, w);
    if (m_width == w)
        return;
    m_width = w;
    Q_EMIT Changed();
}

QPen TPen::toQPen() const
{
    QPen pen(m_color.toQColor());
    // A stored width of 0 still draws one pixel wide, but the stored value stays 0.
    pen.setWidth(std::max(1, m_width));
    switch (m_style) {
    case psSolid:
    // psInsideFrame is drawn as a plain solid line.
    case psInsideFrame:
        pen.setStyle(Qt::SolidLine);
        break;
    case psDash:
        pen.setStyle(Qt::DashLine);
        break;
    case psDot:
        pen.setStyle(Qt::DotLine);
        break;
    case psDashDot:
        pen.setStyle(Qt::DashDotLine);
        break;
    case psDashDotDot:
        pen.setStyle(Qt::DashDotDotLine);
        break;
    case psClear:
        pen.setStyle(Qt::NoPen);
        break;
    }
    return pen;
}

void TPen::Assign(const TPersistent* source)
{
    // Copies all three fields and emits Changed once, even when nothing differs. Sources of any
    // other class go to the base Assign.
    if (auto* p = qobject_cast<const TPen*>(source)) {
        m_color = p->m_color;
        m_style = p->m_style;
        m_width = p->m_width;
        Q_EMIT Changed();
        return;
    }
    TPersistent::Assign(source);
}

// ---- TBrush ------------------------------------------------------------------------------

TBrush::TBrush(QObject* parent) : TPersistent(parent) {}

void TBrush::SetColor(TColor c)
{
    if (m_color == c)
        return;
    m_color = c;
    Q_EMIT Changed();
}

void TBrush::SetStyle(TBrushStyle s)
{
    if (m_style == s)
        return;
    m_style = s;
    Q_EMIT Changed();
}

QBrush TBrush::toQBrush() const
{
    const QColor c = m_color.toQColor();
    switch (m_style) {
    case bsSolid:
        return QBrush(c, Qt::SolidPattern);
    case bsClear:
        return QBrush(Qt::NoBrush);
    case bsHorizontal:
        return QBrush(c, Qt::HorPattern);
    case bsVertical:
        return QBrush(c, Qt::VerPattern);
    case bsFDiagonal:
        return QBrush(c, Qt::FDiagPattern);
    case bsBDiagonal:
        return QBrush(c, Qt::BDiagPattern);
    case bsCross:
        return QBrush(c, Qt::CrossPattern);
    case bsDiagCross:
        return QBrush(c, Qt::DiagCrossPattern);
    }
    // Reached only for a style value outside the enum, which is drawn as a solid fill.
    return QBrush(c);
}

void TBrush::Assign(const TPersistent* source)
{
    if (auto* b = qobject_cast<const TBrush*>(source)) {
        m_color = b->m_color;
        m_style = b->m_style;
        Q_EMIT Changed();
        return;
    }
    TPersistent::Assign(source);
}

// ---- TBitmap -----------------------------------------------------------------------------

TBitmap::TBitmap(QObject* parent) : TPersistent(parent) {}

void TBitmap::setImage(const QImage& image)
{
    m_image = image;
    // Re-encodes as BMP so that m_encoded always matches m_image. A null image leaves no encoded
    // bytes.
    m_encoded = image.isNull() ? QByteArray() : encodeImage(image, "BMP");
    Q_EMIT Changed();
}

void TBitmap::LoadFromFile(const QString& fileName)
{
    QString error;
    const std::optional<QByteArray> bytes = readWholeFile(fileName, &error);
    if (!bytes)
        throw EFilerError(QStringLiteral("Cannot open bitmap %1: %2").arg(fileName, error));
    // Accepts any format Qt can read, but setImage stores it as BMP. SaveToFile therefore writes
    // BMP bytes, not the loaded file.
    const QImage image = QImage::fromData(*bytes);
    if (image.isNull())
        throw EFilerError(QStringLiteral("Cannot load bitmap %1: not a picture or unreadable").arg(fileName));
    setImage(image);
}

void TBitmap::SaveToFile(const QString& fileName) const
{
    QString error;
    // Writes the bare encoded bytes, without the byte count used in streams.
    if (!writeWholeFile(fileName, m_encoded, &error))
        throw EFilerError(QStringLiteral("Cannot write bitmap %1: %2").arg(fileName, error));
}

void TBitmap::Assign(const TPersistent* source)
{
    if (auto* b = qobject_cast<const TBitmap*>(source)) {
        m_image = b->m_image;
        m_encoded = b->m_encoded;
        Q_EMIT Changed();
        return;
    }
    // A picture is re-encoded as BMP whatever its graphic class. A bitmap source, by contrast, is
    // copied byte for byte.
    if (auto* p = qobject_cast<const TPicture*>(source)) {
        setImage(p->image());
        return;
    }
    if (!source) {
        Clear();
        return;
    }
    TPersistent::Assign(source);
}

void TBitmap::DefineProperties(TFiler& filer)
{
    // Data is written only when there are encoded bytes, so an empty bitmap streams no Data
    // property.
    filer.DefineBinaryProperty(
        QStringLiteral("Data"), [this](const QByteArray& d) { readData(d); }, [this] { return writeData(); },
        !m_encoded.isEmpty());
}

void TBitmap::readData(const QByteArray& data)
{
    const QByteArray bytes = afterSizePrefix(data, 0, QStringLiteral("Bitmap"));
    // The bytes are kept even when decoding fails; m_image is then null.
    m_encoded = bytes;
    m_image = decode(bytes, "BMP");
    Q_EMIT Changed();
}

QByteArray TBitmap::writeData() const
{
    return withSizePrefix(m_encoded);
}

// ---- TPicture ----------------------------------------------------------------------------

TPicture::TPicture(QObject* parent) : TPersistent(parent) {}

void TPicture::setEncoded(const QString& graphicClass, const QByteArray& bytes)
{
    m_graphicClass = graphicClass;
    m_encoded = bytes;
    const GraphicKind* kind = kindByClass(graphicClass);
    // Keeps the bytes verbatim and decodes them with the class's format. For an unknown class, Qt
    // guesses the format.
    m_image = bytes.isEmpty() ? QImage() : decode(bytes, kind ? kind->format : nullptr);
    Q_EMIT Changed();
}

void TPicture::setImage(const QImage& image, const QByteArray& format)
{
    if (image.isNull()) {
        Clear();
        return;
    }
    const GraphicKind* kind = kindByFormat(format);
    // Unknown formats fall back to PNG. "TIFF", for example, is encoded as PNG under the class
    // TPngImage.
    if (!kind)
        kind = kindByFormat("PNG");
    m_graphicClass = QString::fromLatin1(kind->className);
    m_encoded = encodeImage(image, kind->format);
    m_image = image;
    Q_EMIT Changed();
}

void TPicture::LoadFromFile(const QString& fileName)
{
    QString error;
    const std::optional<QByteArray> read = readWholeFile(fileName, &error);
    if (!read)
        throw EFilerError(QStringLiteral("Cannot open picture %1: %2").arg(fileName, error));
    const QByteArray& bytes = *read;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The format is detected from the contents, not from the file's extension. Unlike TBitmap, the
    // picture keeps the file's own bytes.
    const QByteArray format = QImageReader::imageFormat(&buffer);
    const GraphicKind* kind = kindByFormat(format);
    // Decoding is tested before anything is stored, so a damaged file throws and leaves the
    // picture as it was.
    if (!kind || decode(bytes, kind->format).isNull())
        throw EFilerError(QStringLiteral("Cannot load picture %1: unknown or damaged picture format").arg(fileName));
    setEncoded(QString::fromLatin1(kind->className), bytes);
}

void TPicture::SaveToFile(const QString& fileName) const
{
    QString error;
    if (!writeWholeFile(fileName, m_encoded, &error))
        throw EFilerError(QStringLiteral("Cannot write picture %1: %2").arg(fileName, error));
}

void TPicture::Clear()
{
    m_graphicClass.clear();
    m_encoded.clear();
    m_image = QImage();
    Q_EMIT Changed();
}

void TPicture::Assign(const TPersistent* source)
{
    if (!source) {
        Clear();
        return;
    }
    if (auto* p = qobject_cast<const TPicture*>(source)) {
        m_graphicClass = p->m_graphicClass;
        m_encoded = p->m_encoded;
        m_image = p->m_image;
        Q_EMIT Changed();
        return;
    }
    if (auto* b = qobject_cast<const TBitmap*>(source)) {
        // An empty bitmap clears the picture. Otherwise the picture takes the bitmap's BMP bytes
        // under the class name TBitmap.
        if (b->isEmpty())
            Clear();
        else
            setEncoded(QStringLiteral("TBitmap"), b->encoded());
        return;
    }
    TPersistent::Assign(source);
}

void TPicture::DefineProperties(TFiler& filer)
{
    filer.DefineBinaryProperty(
        QStringLiteral("Data"), [this](const QByteArray& d) { readData(d); }, [this] { return writeData(); },
        !isEmpty());
}

void TPicture::readData(const QByteArray& data)
{
    if (data.isEmpty())
        throw EReadError(QStringLiteral("Picture data is empty"));
    // Layout: byte 0 holds the name length n, bytes 1..n hold the Latin-1 class name, and the data
    // follows. For "TBitmap", n = 7, so the byte count starts at offset 8.
    const int nameLength = quint8(data.at(0));
    if (data.size() < 1 + nameLength)
        throw EReadError(QStringLiteral("Picture data too short for its class name"));
    const QString className = QString::fromLatin1(data.mid(1, nameLength));
    const GraphicKind* kind = kindByClass(className);
    if (!kind)
        throw EReadError(QStringLiteral("Picture class %1 is not supported").arg(className));
    // Classes without a byte count take every remaining byte as their data.
    const QByteArray bytes =
        kind->sizePrefix ? afterSizePrefix(data, 1 + nameLength, className) : data.mid(1 + nameLength);
    // Undecodable bytes are kept so that writing the report again loses nothing.
    setEncoded(QString::fromLatin1(kind->className), bytes);
}

QByteArray TPicture::writeData() const
{
    const GraphicKind* kind = kindByClass(m_graphicClass);
    QByteArray out;
    const QByteArray name = m_graphicClass.toLatin1();
    out.append(char(name.size()));
    out.append(name);
    // Mirrors readData. A class that is not in the table is written without a byte count, matching
    // how its bytes would be taken if they were read back.
    out.append(kind && kind->sizePrefix ? withSizePrefix(m_encoded) : m_encoded);
    return out;
}
