/*
 * Writes prepared pages as plain text for a character printer. Each page is built as a list of
 * text lines in which later texts overwrite the characters of earlier ones. Blank lines at the
 * foot and trailing spaces are then dropped, and each page is ended as the eject value says. Pages
 * go through writeFileAtomically, with progress reported after each one.
 */
#include "platform/pages/graphicstorage.h"
#include "platform/reportengine/exportfilters.h"
#include "platform/reportengine/progress.h"
#include "platform/reportengine/reporterror.h"

using namespace Pages;

namespace {
// Dot-matrix printers print six lines to the inch: 16 page pixels a line.
constexpr double kLineHeight = 96.0 / 6;
enum Eject {
    CompleteWithLineFeeds = 0,
    ForceWithCode = 1,
    LeavePageRemainder = 2
};
} // namespace

// Each text goes on the character cell under its left edge (right-aligned texts end under their
// right edge), on the line under its top; shapes and pictures have no place on a character
// printer and are left out.
void writeDraftText(const TRLGraphicStorage& pages, const QString& fileName, int columns, int eject, PageRange range,
                    ProgressSink* progress)
{
    // A range that starts beyond the report writes no pages, which leaves an empty file.
    const int first = std::max(1, range.first);
    const int last = std::min(pages.pageCount(), range.last);
    writeFileAtomically(fileName, [&](QIODevice& file) {
        for (int n = first; n <= last; ++n) {
            const Page page = pages.page(n - 1);
            // Example: a 794 pixel wide page at 80 columns gives cells of 9.925 pixels, and a 1123
            // pixel tall page holds 70 lines.
            const double cell = page.size.width() / columns;
            const int lineCount = std::max(1, int(page.size.height() / kLineHeight));
            QList<QString> lines(lineCount);
            for (const PageItem& item : page.items) {
                if (item.kind != ItemKind::Text)
                    continue;
                QString text = item.text;
                // The mark is replaced by the report's page count, not by the last page of the
                // range.
                if (item.flags & PageItem::kHasLastPageMark)
                    text.replace(QChar(kLastPageMark), QString::number(pages.pageCount()));
                const QStringList parts = text.split(u'\n');
                for (int k = 0; k < parts.size(); ++k) {
                    // Part k of a multi-line text goes k lines below the text's top line. Parts
                    // past the bottom all land on the last line.
                    const int line =
                        std::clamp(int((item.rect.top() + k * kLineHeight) / kLineHeight), 0, lineCount - 1);
                    const QString part = parts[k];
                    int col = int(item.rect.left() / cell + 0.5);
                    // Example: a right-aligned text of 4 characters whose right edge falls on
                    // column 60 starts at column 56.
                    if (item.flags & Qt::AlignRight)
                        col = int(item.rect.right() / cell + 0.5) - int(part.size());
                    else if (item.flags & Qt::AlignHCenter)
                        col = int(item.rect.center().x() / cell + 0.5) - int(part.size()) / 2;
                    // Only the start is clamped; a text running past the last column is cut when
                    // the line is written out.
                    col = std::clamp(col, 0, columns - 1);
                    QString& target = lines[line];
                    // A short line is padded with spaces up to the text's end, so the replace
                    // lands at the intended column.
                    if (target.size() < col + part.size())
                        target = target.leftJustified(col + int(part.size()), u' ');
                    target.replace(col, part.size(), part);
                }
            }
            // Blank lines at the foot are dropped. With eject 0 they come back as line feeds, so
            // each page then takes exactly lineCount lines.
            int used = lineCount;
            while (used > 0 && lines[used - 1].trimmed().isEmpty())
                --used;
            QByteArray out;
            for (int i = 0; i < used; ++i) {
                QString line = lines[i].left(columns);
                while (line.endsWith(u' '))
                    line.chop(1);
                out += line.toUtf8() + '\n';
            }
            if (eject == ForceWithCode)
                out += '\f';
            else if (eject == CompleteWithLineFeeds)
                out += QByteArray(lineCount - used, '\n');
            if (file.write(out) != out.size())
                throw EReportError(file.errorString());
            exportProgress(progress, n);
        }
    });
}
