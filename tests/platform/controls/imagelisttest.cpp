// The image list: images keep the list's size, go through the component stream whole, and a
// corrupt image block fails with a clear error instead of a half-read list.

#include "platform/base/classregistry.h"
#include "platform/base/errors.h"
#include "platform/base/objecttext.h"
#include "platform/base/reader.h"
#include "platform/base/writer.h"
#include "platform/controls/form.h"
#include "platform/controls/imagelist.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

#include "streamhelpers.h"

namespace {

// Builds a solid-colour ARGB image of the given size, used as the content to add or to encode.
QImage filled(int width, int height, Qt::GlobalColor color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Encodes a value as four little-endian bytes, the form the hand-built image blocks below use for
// the image count and for each image's byte count.
QByteArray count32(qint32 value)
{
    // The array is sized to four zero bytes first so that qToLittleEndian has room to write into;
    // -1, for example, becomes four 0xFF bytes.
    QByteArray bytes(4, '\0');
    qToLittleEndian<qint32>(value, bytes.data());
    return bytes;
}

// Encodes an image as PNG into a byte array through a write-only buffer. This gives a well-formed
// image payload for the corrupt-data cases.
QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Each test registers TImageList first so that reading a stream can create the "object ImageList1:
// TImageList" entries by class name.
class ImageListTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterClass<TImageList>(); }
};

TEST_F(ImageListTest, ImagesTakeTheListsSizeAndASizeChangeEmptiesIt)
{
    TImageList list;
    EXPECT_EQ(list.Width(), 16);
    EXPECT_EQ(list.Height(), 16);
    // Add returns the new image's index. The 40×8 image is still stored at the list's 16×16, as
    // the size and centre pixel checks show.
    EXPECT_EQ(list.Add(filled(16, 16, Qt::red)), 0);
    EXPECT_EQ(list.Add(filled(40, 8, Qt::blue)), 1);
    EXPECT_EQ(list.image(1).size(), QSize(16, 16));
    EXPECT_EQ(list.image(1).pixelColor(8, 8), QColor(Qt::blue));
    // Indexes outside 0..Count()-1 throw rather than return an empty image. An image with no size
    // cannot be added.
    EXPECT_THROW(list.image(2), EListError);
    EXPECT_THROW(list.image(-1), EListError);
    EXPECT_THROW(list.Add(QImage()), EInvalidOperation);

    // Setting a side to its current value keeps the images. Changing a side (height 16 → 24)
    // clears them.
    list.SetWidth(16); // unchanged: the images stay
    EXPECT_EQ(list.Count(), 2);
    list.SetHeight(24);
    EXPECT_EQ(list.Count(), 0);
    // Zero, negative and just-over-maximum sides are refused. The checks below show that a refused
    // set leaves the earlier size as it was.
    for (qint32 bad : {0, -16, TImageList::kMaxSide + 1}) {
        EXPECT_THROW(list.SetWidth(bad), EConvertError) << bad;
        EXPECT_THROW(list.SetHeight(bad), EConvertError) << bad;
    }
    EXPECT_EQ(list.Width(), 16);
    EXPECT_EQ(list.Height(), 24);
}

TEST_F(ImageListTest, RoundTripsItsSizeAndImages)
{
    TForm original;
    original.SetName(QStringLiteral("FormDados"));
    auto* list = new TImageList(&original);
    list->SetName(QStringLiteral("ImageList1"));
    list->SetWidth(24);
    list->SetHeight(20);
    list->Add(filled(24, 20, Qt::red));
    QImage mixed = filled(24, 20, Qt::green);
    mixed.setPixelColor(3, 4, QColor(Qt::yellow));
    list->Add(mixed);
    auto* empty = new TImageList(&original);
    empty->SetName(QStringLiteral("ImageList2"));

    // The form owns two lists, one with two images and one with none, so the stream must carry
    // both a filled and an empty image block.
    const QByteArray bytes = writeRoot(&original);
    TForm copy;
    readRoot(bytes, &copy);
    auto* read = qobject_cast<TImageList*>(copy.FindComponent(QStringLiteral("ImageList1")));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Width(), 24);
    EXPECT_EQ(read->Height(), 20);
    ASSERT_EQ(read->Count(), 2);
    EXPECT_EQ(read->image(0).pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(read->image(1).pixelColor(3, 4), QColor(Qt::yellow));
    EXPECT_EQ(read->image(1).pixelColor(5, 5), QColor(Qt::green));
    auto* readEmpty = qobject_cast<TImageList*>(copy.FindComponent(QStringLiteral("ImageList2")));
    ASSERT_NE(readEmpty, nullptr);
    EXPECT_EQ(readEmpty->Count(), 0);

    // Writing the read copy must give the same bytes, so reading and writing lose nothing and stay
    // stable.
    EXPECT_EQ(writeRoot(&copy), bytes);
}

TEST_F(ImageListTest, CorruptImageDataFailsWithAClearError)
{
    const QByteArray image = png(filled(16, 16, Qt::red));
    struct Case {
        const char* what;
        QByteArray data;
        QString mentions;
    };
    // Each block is the four-byte tag, a little-endian image count, then per image a byte count
    // and that many PNG bytes. Each case breaks one part, and `mentions` is the text the error
    // message must contain.
    const QList<Case> cases = {
        {"no signature", QByteArray("XXXX") + count32(0), QStringLiteral("signature")},
        {"no count", QByteArray("TIL1"), QStringLiteral("image count")},
        {"count beyond the data", QByteArray("TIL1") + count32(1000000), QStringLiteral("image count")},
        {"negative count", QByteArray("TIL1") + count32(-1), QStringLiteral("image count")},
        {"byte count beyond the data", QByteArray("TIL1") + count32(1) + count32(image.size() + 1) + image,
         QStringLiteral("byte count")},
        {"no PNG", QByteArray("TIL1") + count32(1) + count32(4) + QByteArray("abcd"), QStringLiteral("no PNG")},
        {"bytes after the last image", QByteArray("TIL1") + count32(1) + count32(image.size()) + image + "z",
         QStringLiteral("left after")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The block goes into a text-form stream as the Bitmap property, in upper-case hex between
        // braces, and toBinary turns it into the binary stream that readRoot takes.
        const QString stream = QStringLiteral("object FormDados: TForm\r\n"
                                              "  object ImageList1: TImageList\r\n"
                                              "    Bitmap = {%1}\r\n"
                                              "  end\r\n"
                                              "end\r\n")
                                   .arg(QString::fromLatin1(c.data.toHex().toUpper()));
        TForm form;
        QString message;
        // If reading does not throw, message stays empty and the contains check below fails, so a
        // silently accepted corrupt block fails the case.
        try {
            readRoot(toBinary(stream), &form);
        } catch (const EComponentModelError& e) {
            message = e.message();
        }
        EXPECT_TRUE(message.contains(c.mentions)) << message.toStdString();
    }
}

} // namespace
