#include "platform/pages/graphicstorage.h"
#include "platform/pages/pagepainter.h"
#include "platform/reportengine/exportfilters.h"
#include "platform/reportengine/progress.h"
#include "platform/reportengine/reporterror.h"

#include <QDateTime>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

namespace {

// Pixels per inch the pictures of a PDF are decoded at (at most their own): enough to print, while
// a large picture drawn small does not go into the document whole.
constexpr int kPdfPictureResolution = 300;

// Passes writes on to the file and keeps the last bytes, where the PDF writer leaves its
// trailer: the document information is added after it as an incremental update.
class TailDevice : public QIODevice
{
public:
    explicit TailDevice(QIODevice& target) : m_target(target) { open(QIODevice::WriteOnly); }
    qint64 written() const { return m_written; }
    const QByteArray& tail() const { return m_tail; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        const qint64 n = m_target.write(data, size);
        if (n != size)
            return -1;
        m_written += n;
        m_tail.append(data, qsizetype(size));
        if (m_tail.size() > kTailSize)
            m_tail.remove(0, m_tail.size() - kTailSize);
        return n;
    }

private:
    static constexpr qsizetype kTailSize = 4096;
    QIODevice& m_target;
    QByteArray m_tail;
    qint64 m_written = 0;
};

QByteArray pdfText(const QString& text)
{
    // UTF-16 with a byte order mark, in hexadecimal: any character, no escaping.
    QByteArray hex = "<FEFF";
    for (QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

// Appends a new information dictionary (title, subject, author, key words, creator, producer)
// as an incremental update: the PDF writer itself only writes title and creator.
void appendDocumentInfo(QIODevice& out, const TailDevice& pdf, const PdfDocumentInfo& info)
{
    const QString tail = QString::fromLatin1(pdf.tail());
    static const QRegularExpression sizeRe(QStringLiteral("/Size\\s+(\\d+)"));
    static const QRegularExpression rootRe(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)"));
    static const QRegularExpression startRe(QStringLiteral("startxref\\s+(\\d+)\\s+%%EOF\\s*$"));
    const auto size = sizeRe.match(tail), root = rootRe.match(tail), start = startRe.match(tail);
    if (!size.hasMatch() || !root.hasMatch() || !start.hasMatch())
        throw EReportError(QStringLiteral("the PDF writer left no trailer to add the document information to"));
    const int object = size.captured(1).toInt();
    QByteArray update = "\n";
    const qint64 objectOffset = pdf.written() + update.size();
    update += QByteArray::number(object) + " 0 obj\n<<";
    auto entry = [&](const char* key, const QString& value) {
        if (!value.isEmpty())
            update += QByteArray("\n/") + key + ' ' + pdfText(value);
    };
    entry("Title", info.title);
    entry("Subject", info.subject);
    entry("Author", info.author);
    entry("Keywords", info.keyWords);
    entry("Creator", info.creator);
    entry("Producer", info.producer);
    update += "\n/CreationDate (D:"
              + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z)";
    update += "\n>>\nendobj\n";
    const qint64 xref = pdf.written() + update.size();
    update += "xref\n" + QByteArray::number(object) + " 1\n" + QByteArray::number(objectOffset).rightJustified(10, '0')
              + " 00000 n \n";
    update += "trailer\n<< /Size " + QByteArray::number(object + 1) + " /Root " + root.captured(1).toLatin1()
              + " /Info " + QByteArray::number(object) + " 0 R /Prev " + start.captured(1).toLatin1() + " >>\n";
    update += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    if (out.write(update) != update.size())
        throw EReportError(out.errorString());
}

QPageSize pageSizeOf(const QSizeF& pixels)
{
    return QPageSize(QSizeF(pixels.width() * 25.4 / 96, pixels.height() * 25.4 / 96), QPageSize::Millimeter);
}

} // namespace

void writePdf(const TRLGraphicStorage& pages, const QString& fileName, const PdfDocumentInfo& info, PageRange range,
              ProgressSink* progress)
{
    const int first = std::max(1, range.first);
    const int last = std::min(pages.pageCount(), range.last);
    // The document is titled as the report is, like the HTML and RTF exports; the filter's own
    // title only names a report that has none.
    const QString title = pages.Title().isEmpty() ? info.title : pages.Title();
    writeFileAtomically(fileName, [&](QIODevice& file) {
        TailDevice device(file);
        {
            QPdfWriter writer(&device);
            writer.setResolution(96);
            writer.setTitle(title);
            writer.setCreator(info.creator);
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            PagePainter replay(pages);
            replay.setPictureResolution(kPdfPictureResolution);
            // A long report repeats its words and numbers: laid out once, drawn as glyph runs.
            replay.setShapedText(true);
            QPainter painter;
            for (int n = first; n <= std::max(first, last); ++n) {
                // An empty report still gives a valid document of one blank page.
                const Pages::Page page = n <= last ? pages.page(n - 1) : Pages::Page{QSizeF(794, 1123), {}};
                writer.setPageSize(pageSizeOf(page.size));
                if (n == first) {
                    if (!painter.begin(&writer))
                        throw EReportError(QStringLiteral("the PDF writer cannot start"));
                } else {
                    writer.newPage();
                }
                replay.paintPage(painter, page, pages.pageCount());
                exportProgress(progress, n);
            }
            painter.end();
        }
        PdfDocumentInfo written = info;
        written.title = title;
        appendDocumentInfo(file, device, written);
    });
}
