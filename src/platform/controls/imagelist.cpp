/*
 * TImageList holds images that all have the list's Width and Height, scaling whatever is added or
 * read to that size. It streams as the binary property "Bitmap": the signature "TIL1", a
 * little-endian 32-bit image count, then for each image a 32-bit byte count and a PNG file.
 * readImages checks every length against the bytes left before using it and replaces the list only
 * after reading all of it; writeImages produces the same layout.
 */
#include "platform/controls/imagelist.h"

#include "platform/base/errors.h"
#include "platform/base/filer.h"

#include <QBuffer>
#include <QtEndian>

namespace {
const QByteArray kSignature = QByteArrayLiteral("TIL1");
constexpr qsizetype kCountSize = 4;

qint32 readCount(const QByteArray& data, qsizetype offset, const QString& what)
{
    // With 6 bytes and offset 4 only 2 bytes are left, fewer than 4, so this throws.
    if (data.size() - offset < kCountSize)
        throw EReadError(QStringLiteral("Image list data: too short for %1 at offset %2").arg(what).arg(offset));
    // The value is signed and may be negative; callers check it.
    return qFromLittleEndian<qint32>(data.constData() + offset);
}

void appendCount(QByteArray& out, qint32 count)
{
    char bytes[kCountSize];
    qToLittleEndian<qint32>(count, bytes);
    out.append(bytes, kCountSize);
}
} // namespace

TImageList::TImageList(TComponent* AOwner) : TComponent(AOwner) {}

qint32 TImageList::checkedSide(qint32 pixels, const char* property)
{
    // Zero, negative and over-large sides are rejected before anything changes.
    if (pixels < 1 || pixels > kMaxSide)
        throw EConvertError(QStringLiteral("Image list %1 must be between 1 and %2, not %3")
                                .arg(QLatin1String(property))
                                .arg(kMaxSide)
                                .arg(pixels));
    return pixels;
}

void TImageList::SetWidth(qint32 pixels)
{
    const qint32 width = checkedSide(pixels, "Width");
    // Setting the same size keeps the images.
    if (width == m_width)
        return;
    m_width = width;
    // While a stream is read the images that follow are the stream's own, already of this size.
    if (!isLoading())
        Clear();
}

void TImageList::SetHeight(qint32 pixels)
{
    const qint32 height = checkedSide(pixels, "Height");
    if (height == m_height)
        return;
    m_height = height;
    if (!isLoading())
        Clear();
}

qint32 TImageList::Add(const QImage& image)
{
    // The message names the list by its Name.
    if (image.isNull())
        throw EInvalidOperation(QStringLiteral("An empty image cannot be added to image list %1").arg(Name()));
    const QSize size(m_width, m_height);
    // The aspect ratio is not kept: a 32×16 image added to a 16×16 list is squeezed sideways. The
    // result is the new image's index.
    m_images.append(image.size() == size ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return Count() - 1;
}

QImage TImageList::image(qint32 index) const
{
    // Out-of-range indexes throw instead of returning an empty image.
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("Image index %1 out of range (%2 images)").arg(index).arg(Count()));
    return m_images.at(index);
}

void TImageList::DefineProperties(TFiler& filer)
{
    TComponent::DefineProperties(filer);
    // The last argument is false when the list holds no images.
    filer.DefineBinaryProperty(
        QStringLiteral("Bitmap"), [this](const QByteArray& d) { readImages(d); }, [this] { return writeImages(); },
        !m_images.isEmpty());
}

void TImageList::readImages(const QByteArray& data)
{
    if (!data.startsWith(kSignature))
        throw EReadError(QStringLiteral("Image list data: signature %1 expected").arg(QLatin1String(kSignature)));
    qsizetype offset = kSignature.size();
    // The count follows the 4-byte signature at offset 4.
    const qint32 count = readCount(data, offset, QStringLiteral("the image count"));
    offset += kCountSize;
    // Every image takes at least its byte count, which bounds a corrupt count before any allocation.
    if (count < 0 || count > (data.size() - offset) / kCountSize)
        throw EReadError(QStringLiteral("Image list data: image count %1 does not fit the %2 bytes stored")
                             .arg(count)
                             .arg(data.size() - offset));
    // With 12 bytes after the count at most 3 images can fit, so a count of 4 or more has already
    // been rejected.
    QList<QImage> images;
    images.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        const qint32 size = readCount(data, offset, QStringLiteral("the byte count of image %1").arg(i));
        offset += kCountSize;
        // Checked against the bytes left, so mid() below never reaches past the end.
        if (size < 0 || size > data.size() - offset)
            throw EReadError(QStringLiteral("Image list data: byte count %1 of image %2 exceeds the %3 bytes left")
                                 .arg(size)
                                 .arg(i)
                                 .arg(data.size() - offset));
        QImage image;
        // The bytes are read as PNG only, whatever they hold.
        if (!image.loadFromData(data.mid(offset, size), "PNG"))
            throw EReadError(
                QStringLiteral("Image list data: image %1 at offset %2 is no PNG image").arg(i).arg(offset));
        // A list keeps one size, so an image stored at another size is fitted to it.
        const QSize side(m_width, m_height);
        images.append(image.size() == side ? image
                                           : image.scaled(side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        offset += size;
    }
    // Bytes left after the last image make the whole stream invalid.
    if (offset != data.size())
        throw EReadError(
            QStringLiteral("Image list data: %1 bytes left after the last image").arg(data.size() - offset));
    // Only a list read whole replaces the one held.
    m_images = images;
}

QByteArray TImageList::writeImages() const
{
    QByteArray out = kSignature;
    appendCount(out, Count());
    for (const QImage& image : m_images) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // Each image is written as its byte count and then its PNG bytes, the order readImages
        // expects.
        appendCount(out, qint32(png.size()));
        out.append(png);
    }
    return out;
}
