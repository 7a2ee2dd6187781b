#pragma once

#include "platform/base/component.h"

#include <QImage>
#include <QList>

// A non-visual list of images of one size (Width x Height pixels) that buttons and menus pick by
// index. An image of another size is scaled to the list's size when it is added; changing the
// size empties the list, since its images no longer fit. The images are stored as the binary
// property "Bitmap": the signature "TIL1", a 32-bit little-endian count, then per image a 32-bit
// little-endian byte count and a PNG file.
class TImageList : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(qint32 Width READ Width WRITE SetWidth)
    Q_PROPERTY(qint32 Height READ Height WRITE SetHeight)

public:
    static constexpr qint32 kDefaultSide = 16;
    // An image list holds icons; a side beyond this is taken for a corrupt stream.
    static constexpr qint32 kMaxSide = 1024;

    Q_INVOKABLE explicit TImageList(TComponent* AOwner = nullptr);

    qint32 Width() const { return m_width; }
    void SetWidth(qint32 pixels);
    qint32 Height() const { return m_height; }
    void SetHeight(qint32 pixels);

    qint32 Count() const { return qint32(m_images.size()); }
    // Adds an image (scaled to the list's size) and answers its index.
    qint32 Add(const QImage& image);
    // The image at `index`; throws EListError outside 0..Count()-1.
    QImage image(qint32 index) const;
    void Clear() { m_images.clear(); }

    void DefineProperties(TFiler& filer) override;

private:
    static qint32 checkedSide(qint32 pixels, const char* property);
    void readImages(const QByteArray& data);
    QByteArray writeImages() const;

    qint32 m_width = kDefaultSide;
    qint32 m_height = kDefaultSide;
    QList<QImage> m_images;
};
