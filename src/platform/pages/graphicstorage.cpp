/*
 * Keeps the pages of a prepared report as encoded bytes, together with the shared fonts, pens,
 * brushes and pictures the pages refer to by index, and saves and loads them as the
 * prepared-report file. Producers turn styles into indices first, then addPage encodes a page.
 * Once the pages held in memory pass the budget, spill moves them to an unnamed temporary file,
 * and encodedPage reads them back by offset. Loading builds a complete second storage, checking
 * every table and decoding every page against the limits of bytecodec.h, and only then swaps it
 * in, so a file that fails leaves the current report as it was.
 */
#include "platform/pages/graphicstorage.h"

#include "platform/pages/selfprinting.h"

#include "platform/base/errors.h"
#include "platform/base/wholefile.h"
#include "platform/pages/bytecodec.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>
#include <QTemporaryFile>

#include <algorithm>

using namespace Pages;

namespace {
// Every prepared report starts with these 5 bytes followed by a version byte; the literal's
// terminating zero is not written.
constexpr char kSignature[] = "TSRPF";
constexpr qsizetype kSignatureSize = 5;
constexpr quint8 kVersion = 1;
// Each table is indexed with 16 bits on a page.
constexpr quint32 kMaxStyles = 0xFFFF;
// Text sizes and pen widths beyond these are no report's: refuse them as damage.
constexpr float kMaxFontPixels = 2000;
constexpr float kMaxPenWidth = 1000;
// Pen styles up to Qt::CustomDashLine and brush styles below Qt::TexturePattern are accepted from
// a file.
constexpr quint8 kMaxPenStyle = Qt::CustomDashLine;
constexpr quint8 kMaxBrushStyle = Qt::TexturePattern - 1;
// Different typefaces (family, size and style; colours aside) of one report: each costs the
// painter a font lookup of a fraction of a millisecond, and a real report uses a few dozen.
constexpr int kMaxFontFaces = 1024;
// Pixels of one picture once decoded (4 bytes each): a page-sized scan at 300 dpi has 17 million.
constexpr qint64 kMaxPicturePixels = 40'000'000;

// A linear search makes equal styles share one index, and a new style is appended. At most 0xFFFF
// entries are allowed, with indices 0 to 65534, each fitting the 16-bit field of a page item.
template <typename T> quint16 indexIn(QList<T>& table, const T& value)
{
    const qsizetype found = table.indexOf(value);
    if (found >= 0)
        return quint16(found);
    if (table.size() >= qsizetype(kMaxStyles))
        throw EInvalidOperation(QStringLiteral("A report uses more than %1 different styles").arg(kMaxStyles));
    table.append(value);
    return quint16(table.size() - 1);
}
} // namespace

TRLGraphicStorage::TRLGraphicStorage(TComponent* AOwner) : TComponent(AOwner) {}

TRLGraphicStorage::~TRLGraphicStorage() = default;

// Resetting m_spill closes the temporary file, whose name was already removed when it was made.
void TRLGraphicStorage::Clear()
{
    m_pages.clear();
    m_fonts.clear();
    m_pens.clear();
    m_brushes.clear();
    m_images.clear();
    m_imageSizes.clear();
    m_imageIndex.clear();
    m_spill.reset();
    m_bytesInMemory = 0;
}

quint16 TRLGraphicStorage::fontIndex(const FontStyle& font)
{
    return indexIn(m_fonts, font);
}
quint16 TRLGraphicStorage::penIndex(const PenStyle& pen)
{
    return indexIn(m_pens, pen);
}
quint16 TRLGraphicStorage::brushIndex(const BrushStyle& brush)
{
    return indexIn(m_brushes, brush);
}

quint32 TRLGraphicStorage::imageIndex(const QByteArray& encoded)
{
    // SHA-1 finds a candidate quickly, and the full bytes are still compared, so only identical
    // pictures share an index.
    const QByteArray key = QCryptographicHash::hash(encoded, QCryptographicHash::Sha1);
    const auto it = m_imageIndex.constFind(key);
    if (it != m_imageIndex.constEnd() && m_images.at(*it) == encoded)
        return *it;
    m_images.append(encoded);
    // The size from the picture's header, without decoding it.
    QBuffer buffer;
    buffer.setData(encoded);
    // QImageReader::size reads only the header; an unreadable header gives an invalid size, which
    // the pixel limits count as zero.
    m_imageSizes.append(QImageReader(&buffer).size());
    const quint32 index = quint32(m_images.size() - 1);
    m_imageIndex.insert(key, index);
    return index;
}

void TRLGraphicStorage::addPage(const Page& page)
{
    // Checked before encoding; pageCount() + 1 is the number the new page will have.
    const QString pictures = pagePicturesTooLarge(page, m_imageSizes);
    if (!pictures.isEmpty())
        throw EInvalidOperation(
            QStringLiteral("Page %1 asks for too much drawing: %2").arg(pageCount() + 1).arg(pictures));
    QByteArray bytes;
    const bool longText = std::any_of(page.items.cbegin(), page.items.cend(),
                                      [](const PageItem& item) { return quint32(item.text.size()) > kMaxTextLength; });
    if (longText) {
        // More than a page can show; cut, so the page reads back within the limits.
        Page cut = page;
        for (PageItem& item : cut.items)
            item.text.truncate(kMaxTextLength);
        encodePage(cut, bytes);
    } else {
        encodePage(page, bytes);
    }
    appendEncoded(std::move(bytes));
}

void TRLGraphicStorage::appendEncoded(QByteArray bytes)
{
    StoredPage stored;
    stored.size = qint32(bytes.size());
    // Counts only the bytes of pages held in memory; spill subtracts what it writes out.
    m_bytesInMemory += bytes.size();
    stored.bytes = std::move(bytes);
    m_pages.push_back(std::move(stored));
    if (m_bytesInMemory > m_memoryBudget)
        spill();
}

void TRLGraphicStorage::spill()
{
    // The temporary file is made once, at the first spill, and then reused for the storage's
    // lifetime.
    if (!m_spill) {
        m_spill = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/tessary-pages-XXXXXX"));
        if (!m_spill->open())
            throw EWriteError(QStringLiteral("Cannot create a temporary file for the report's pages: %1")
                                  .arg(m_spill->errorString()));
        // Only this object reads the file, through its open handle: its name goes at once, so a
        // process that is killed (a scheduled run stopped at its time limit) leaves no file behind.
        QFile::remove(m_spill->fileName());
    }
    // Seeks to the end each time because encodedPage's reads move the position and pages already
    // in the file must not be overwritten.
    m_spill->seek(m_spill->size());
    for (StoredPage& page : m_pages) {
        // A non-negative offset with no bytes marks a page already in the file; every other page
        // is written out and its bytes released, so after a spill no page stays in memory.
        if (page.bytes.isEmpty() && page.offset >= 0)
            continue;
        page.offset = m_spill->pos();
        if (m_spill->write(page.bytes) != page.bytes.size())
            throw EWriteError(QStringLiteral("Cannot write the report's pages to the temporary file %1: %2")
                                  .arg(m_spill->fileName(), m_spill->errorString()));
        m_bytesInMemory -= page.bytes.size();
        page.bytes = QByteArray();
    }
    // Pushes Qt's write buffer to the file before pages are read back through the same handle.
    m_spill->flush();
}

QByteArray TRLGraphicStorage::encodedPage(int index) const
{
    if (index < 0 || index >= pageCount())
        throw EListError(QStringLiteral("Page index out of bounds (%1)").arg(index));
    const StoredPage& stored = m_pages[size_t(index)];
    // A negative offset means the page was never spilled and its bytes are still held.
    if (stored.offset < 0)
        return stored.bytes;
    QByteArray bytes;
    if (m_spill->seek(stored.offset))
        bytes = m_spill->read(stored.size);
    // A failed seek and a short read both end here as a read error naming the 1-based page.
    if (bytes.size() != stored.size)
        throw EReadError(QStringLiteral("Cannot read page %1 back from the temporary file %2")
                             .arg(index + 1)
                             .arg(m_spill->fileName()));
    return bytes;
}

TableSizes TRLGraphicStorage::tableSizes() const
{
    // The pointers point into this storage's own lists, so the result is valid only while those
    // lists are unchanged.
    return {quint32(m_fonts.size()),
            quint32(m_pens.size()),
            quint32(m_brushes.size()),
            quint32(m_images.size()),
            &m_fonts,
            &m_imageSizes};
}

Page TRLGraphicStorage::page(int index) const
{
    const QByteArray bytes = encodedPage(index);
    // Each call reads the page back and decodes it fully; nothing decoded is cached.
    ByteReader in(bytes.constData(), bytes.size(), QStringLiteral("page %1").arg(index + 1));
    return decodePage(in, tableSizes(), index + 1);
}

void TRLGraphicStorage::saveTo(QIODevice& device) const
{
    // The layout is signature, version, title, then fonts (family, size, style bits, colour), pens
    // (colour, width, style), brushes (colour, style), pictures, the page count, and each page as
    // its length followed by its encoded bytes; loadFromBytes reads in the same order.
    QByteArray head;
    ByteWriter w(head);
    head.append(kSignature, kSignatureSize);
    w.u8(kVersion);
    w.string(m_title);
    w.u32(quint32(m_fonts.size()));
    for (const FontStyle& f : m_fonts) {
        w.string(f.family);
        w.f32(f.pixelSize);
        w.u8(f.styleBits);
        w.u32(f.rgb);
    }
    w.u32(quint32(m_pens.size()));
    for (const PenStyle& p : m_pens) {
        w.u32(p.rgb);
        w.f32(p.width);
        w.u8(p.style);
    }
    w.u32(quint32(m_brushes.size()));
    for (const BrushStyle& b : m_brushes) {
        w.u32(b.rgb);
        w.u8(b.style);
    }
    w.u32(quint32(m_images.size()));
    for (const QByteArray& image : m_images)
        w.bytes(image);
    w.u32(quint32(m_pages.size()));
    auto put = [&device](const QByteArray& bytes) {
        if (device.write(bytes) != bytes.size())
            throw EWriteError(device.errorString());
    };
    put(head);
    // Pages go out one at a time, so spilled pages are read back singly rather than all held at
    // once.
    for (int i = 0; i < pageCount(); ++i) {
        const QByteArray page = encodedPage(i);
        QByteArray length;
        ByteWriter(length).u32(quint32(page.size()));
        put(length);
        put(page);
    }
}

void TRLGraphicStorage::SaveToFile(const QString& fileName) const
{
    SafeFileWriter file(fileName);
    auto failed = [&fileName](const QString& reason) {
        return EWriteError(QStringLiteral("Cannot write the prepared report %1: %2").arg(fileName, reason));
    };
    if (!file.begin())
        throw failed(file.errorString());
    try {
        saveTo(*file.device());
    } catch (const EComponentModelError& e) {
        // When the writer has recorded its own failure, that failure is reported instead of the
        // exception's message.
        const QString cause = file.writeFailure();
        throw failed(cause.isEmpty() ? e.message() : cause); // the writer's destructor drops the temporary file
    }
    // Both finish and commit must succeed; either failing is reported with the writer's error
    // text.
    if (!file.finish() || !file.commit())
        throw failed(file.errorString());
}

void TRLGraphicStorage::LoadFromFile(const QString& fileName)
{
    // Existence and file type are checked before opening, to give a specific message for each.
    const QFileInfo info(fileName);
    if (!info.exists())
        throw EReadError(QStringLiteral("The prepared report %1 does not exist").arg(fileName));
    if (!info.isFile())
        throw EReadError(QStringLiteral("The prepared report %1 is not a regular file").arg(fileName));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EReadError(QStringLiteral("Cannot open the prepared report %1: %2").arg(fileName, file.errorString()));
    const qint64 size = file.size();
    if (size == 0)
        throw EReadError(QStringLiteral("The prepared report %1 is empty").arg(fileName));
    // Mapped rather than read, so a large report does not pass through memory twice.
    uchar* mapped = file.map(0, size);
    if (mapped) {
        // Unmaps on every exit from this block, including an exception from loading; loading
        // copies the title, tables and page bytes, so nothing refers into the mapping afterwards.
        struct Unmap {
            QFile& file;
            uchar* mapped;
            ~Unmap() { file.unmap(mapped); }
        } unmap{file, mapped};
        loadPreparedOrSelfPrinting(reinterpret_cast<const char*>(mapped), qsizetype(size), fileName);
        return;
    }
    // When the file cannot be mapped it is read whole instead.
    const QByteArray all = file.readAll();
    loadPreparedOrSelfPrinting(all.constData(), all.size(), fileName);
}

void TRLGraphicStorage::loadPreparedOrSelfPrinting(const char* data, qsizetype size, const QString& fileName)
{
    const QString what = QStringLiteral("prepared report %1").arg(fileName);
    // A file of the self-printing layout holds a prepared report between the viewer's bytes and
    // its trailer; a prepared report begins with its signature, which no viewer program does.
    const bool prepared = size >= kSignatureSize && memcmp(data, kSignature, kSignatureSize) == 0;
    // A file that neither starts with the signature nor holds a self-printing span falls through
    // to loadFromBytes, which reports it as having no signature.
    if (!prepared) {
        if (const std::optional<SelfPrinting::Span> pages = SelfPrinting::pagesIn(data, size)) {
            loadFromBytes(data + pages->offset, pages->size,
                          what + QStringLiteral(" (self-printing, from offset %1)").arg(pages->offset));
            return;
        }
    }
    loadFromBytes(data, size, what);
}

void TRLGraphicStorage::loadFromBytes(const char* data, qsizetype size, const QString& what)
{
    ByteReader in(data, size, what);
    // The signature is compared directly for this message; the five reads below only move past it.
    if (size < kSignatureSize + 1 || memcmp(data, kSignature, kSignatureSize) != 0)
        in.fail(QStringLiteral("not a prepared report (no signature)"));
    for (qsizetype i = 0; i < kSignatureSize; ++i)
        in.u8();
    const quint8 version = in.u8();
    if (version != kVersion)
        in.fail(QStringLiteral("unknown version %1").arg(version));

    // Everything is read into a separate storage: an exception leaves this one untouched, and the
    // final swap replaces it in one step. The budget is copied so that pages read here can spill
    // as they would when added.
    TRLGraphicStorage loaded;
    loaded.m_memoryBudget = m_memoryBudget;
    loaded.m_title = in.string();
    // The 13 is the smallest font record: 4 bytes of family length, 4 of size, 1 style byte and 4
    // of colour. Pens (9) and brushes (5) are sized the same way.
    const quint32 fonts = in.count(13, "fonts");
    if (fonts > kMaxStyles)
        in.fail(QStringLiteral("too many fonts"));
    for (quint32 i = 0; i < fonts; ++i) {
        FontStyle f;
        f.family = in.string();
        f.pixelSize = in.f32();
        f.styleBits = in.u8();
        f.rgb = in.u32();
        // The size must be positive, and only four style bits are allowed, so values above 15 are
        // refused.
        if (f.pixelSize <= 0 || f.pixelSize > kMaxFontPixels || f.styleBits > 15)
            in.fail(QStringLiteral("font %1 has an impossible size or style").arg(i));
        loaded.m_fonts.append(f);
    }
    {
        // Colour is left out of the key, so one family at one size and style in three colours
        // counts as one typeface.
        QSet<QString> faces;
        for (const FontStyle& f : std::as_const(loaded.m_fonts))
            faces.insert(QStringLiteral("%1/%2/%3").arg(f.family).arg(f.pixelSize).arg(f.styleBits));
        if (faces.size() > kMaxFontFaces)
            in.fail(QStringLiteral("%1 different typefaces (at most %2)").arg(faces.size()).arg(kMaxFontFaces));
    }
    const quint32 pens = in.count(9, "pens");
    if (pens > kMaxStyles)
        in.fail(QStringLiteral("too many pens"));
    for (quint32 i = 0; i < pens; ++i) {
        PenStyle p;
        p.rgb = in.u32();
        p.width = in.f32();
        p.style = in.u8();
        // A width of 0 is accepted; only negative or oversized widths are refused.
        if (p.width < 0 || p.width > kMaxPenWidth || p.style > kMaxPenStyle)
            in.fail(QStringLiteral("pen %1 has an impossible width or style").arg(i));
        loaded.m_pens.append(p);
    }
    const quint32 brushes = in.count(5, "brushes");
    if (brushes > kMaxStyles)
        in.fail(QStringLiteral("too many brushes"));
    for (quint32 i = 0; i < brushes; ++i) {
        BrushStyle b;
        b.rgb = in.u32();
        b.style = in.u8();
        if (b.style > kMaxBrushStyle)
            in.fail(QStringLiteral("brush %1 has an impossible style").arg(i));
        loaded.m_brushes.append(b);
    }
    const quint32 images = in.count(4, "pictures");
    for (quint32 i = 0; i < images; ++i) {
        const QByteArray encoded = in.bytes();
        // imageIndex folds identical pictures into one entry, which the check after the loop turns
        // into an error; the size comes from the picture's header.
        const QSize size = loaded.m_imageSizes.at(loaded.imageIndex(encoded));
        // For example, 10000 x 4000 = 40,000,000 passes, while 8000 x 6000 = 48,000,000 is
        // refused.
        if (size.isValid() && qint64(size.width()) * size.height() > kMaxPicturePixels)
            in.fail(QStringLiteral("picture %1 of %2 x %3 pixels (at most %4 million pixels)")
                        .arg(i)
                        .arg(size.width())
                        .arg(size.height())
                        .arg(kMaxPicturePixels / 1000000));
    }
    // Three stored pictures, two of them identical, give a table of 2, so the file is refused:
    // pages index pictures by stored position, and folding would shift every later index.
    if (loaded.m_images.size() != qsizetype(images))
        in.fail(QStringLiteral("a picture is stored twice"));
    const quint32 pages = in.count(4, "pages");
    // Taken after all tables are read, so its sizes and pointers are final for every page.
    const TableSizes tables = loaded.tableSizes();
    for (quint32 i = 0; i < pages; ++i) {
        const quint32 length = in.u32();
        if (length > quint32(in.remaining()))
            in.fail(QStringLiteral("page %1 is longer than the data left").arg(i + 1));
        // The page's own reader gets `start` as its base, so its errors give offsets in the whole
        // file.
        const qsizetype start = in.offset();
        QByteArray bytes = in.raw(qsizetype(length));
        // Decoded once here, so a page that loads is a page the painter can replay.
        ByteReader pageIn(bytes.constData(), bytes.size(), what, start);
        // The decoded page is dropped; decoding here only proves the bytes are valid, and the
        // encoded bytes are what is kept.
        decodePage(pageIn, tables, int(i + 1));
        // Bytes left after the last item mean the stored length and the items disagree.
        if (pageIn.remaining() != 0)
            pageIn.fail(QStringLiteral("page %1 has %2 bytes after its items").arg(i + 1).arg(pageIn.remaining()));
        // The bytes copied from the input become the stored page, which may spill once the budget
        // is passed.
        loaded.appendEncoded(std::move(bytes));
    }
    if (in.remaining() != 0)
        in.fail(QStringLiteral("%1 bytes after the last page").arg(in.remaining()));
    // Reached only when the whole file checked out; the old contents go to `loaded` and are
    // destroyed with it.
    swap(loaded);
}

void TRLGraphicStorage::swap(TRLGraphicStorage& other)
{
    // Every member except the memory budget is exchanged, including the temporary file, which
    // moves with the pages that refer to it.
    std::swap(m_title, other.m_title);
    std::swap(m_pages, other.m_pages);
    std::swap(m_fonts, other.m_fonts);
    std::swap(m_pens, other.m_pens);
    std::swap(m_brushes, other.m_brushes);
    std::swap(m_images, other.m_images);
    std::swap(m_imageSizes, other.m_imageSizes);
    std::swap(m_imageIndex, other.m_imageIndex);
    std::swap(m_spill, other.m_spill);
    std::swap(m_bytesInMemory, other.m_bytesInMemory);
}
