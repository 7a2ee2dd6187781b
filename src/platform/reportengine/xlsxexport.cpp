#include "platform/base/wholefile.h"
#include "platform/pages/graphicstorage.h"
#include "platform/report/rlxlsfilter.h"
#include "platform/reportengine/exportfilters.h"
#include "platform/reportengine/progress.h"
#include "platform/reportengine/reporterror.h"
#include "platform/reportengine/xlsxlibrary.h"

#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>

#include <cstdio>
#include <map>
#include <set>

using namespace Pages;

namespace {

// A spreadsheet has no more rows than this.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
// Texts whose left edges lie closer than this (pixels) share a column; tops closer than this
// share a row.
constexpr double kColumnSnap = 6;
constexpr double kRowSnap = 4;

// A text that is a number as the report printed it ("1.234,56" or "1234.56") becomes a number
// cell, so the spreadsheet can sum it; anything else stays text.
bool numberOf(const QString& text, double& value)
{
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 30)
        return false;
    bool ok = false;
    value = brazil.toDouble(t, &ok);
    if (!ok)
        value = QLocale::c().toDouble(t, &ok);
    return ok;
}

QByteArray headerText(const QString& left, const QString& center, const QString& right)
{
    QString out;
    auto part = [&out](const char* code, QString text) {
        if (!text.isEmpty())
            out += QLatin1String(code) + text.replace(u'&', QStringLiteral("&&"));
    };
    part("&L", left);
    part("&C", center);
    part("&R", right);
    return out.toUtf8();
}

// Where a text is anchored: its right edge when right-aligned (numbers of one column end
// together whatever their width), its centre when centred, else its left edge.
int anchorOf(const PageItem& item)
{
    if (item.flags & Qt::AlignRight)
        return qRound(item.rect.right());
    if (item.flags & Qt::AlignHCenter)
        return qRound(item.rect.center().x());
    return qRound(item.rect.left());
}

} // namespace

// One worksheet; the texts of each page become cells in rows by their top and in columns by
// their anchor (shared by all pages, so a column of the report stays one column).
void writeXlsx(const TRLGraphicStorage& pages, const QString& fileName, const TRLXLSPageSetup* setup, PageRange range,
               ProgressSink* progress)
{
    if (fileName.isEmpty())
        throw EReportError(QStringLiteral("No file name to export to"));
    const int first = std::max(1, range.first);
    const int last = std::min(pages.pageCount(), range.last);

    // First pass: the column edges of every page.
    std::set<int> lefts;
    for (int n = first; n <= last; ++n)
        for (const PageItem& item : pages.page(n - 1).items)
            if (item.kind == ItemKind::Text && !item.text.trimmed().isEmpty())
                lefts.insert(anchorOf(item));
    std::map<int, int> columnOf;
    int column = -1;
    int previous = 0;
    for (int left : lefts) {
        if (column < 0 || left - previous > kColumnSnap)
            ++column;
        columnOf[left] = column;
        previous = left;
    }
    if (column >= kMaxColumns)
        throw EReportError(
            QStringLiteral("Cannot write %1: the report needs more columns than a spreadsheet has").arg(fileName));

    const QFileInfo info(fileName);
    QTemporaryFile temporary(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        throw EReportError(QStringLiteral("Cannot write %1: %2").arg(fileName, temporary.errorString()));
    temporary.close();
    const QByteArray path = QFile::encodeName(temporary.fileName());

    QString missing;
    const XlsxWriter* xlsx = xlsxWriter(&missing);
    if (!xlsx)
        throw EReportError(QStringLiteral("Cannot write %1: %2").arg(fileName, missing));
    const auto xlsxError = [xlsx](lxw_error error) { return QString::fromUtf8(xlsx->strerror(error)); };
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE; // rows go to disk as they are written
    lxw_workbook* workbook = xlsx->workbookNewOpt(path.constData(), &options);
    if (!workbook)
        throw EReportError(QStringLiteral("Cannot write %1").arg(fileName));
    bool closed = false;
    auto fail = [&](const QString& reason) {
        if (!closed)
            xlsx->close(workbook);
        closed = true;
        throw EReportError(QStringLiteral("Cannot write %1: %2").arg(fileName, reason));
    };
    try {
        lxw_worksheet* sheet = xlsx->addWorksheet(workbook, nullptr);
        if (!sheet)
            fail(QStringLiteral("no worksheet"));
        lxw_doc_properties properties = {};
        const QByteArray title = pages.Title().toUtf8();
        properties.title = const_cast<char*>(title.constData());
        xlsx->setProperties(workbook, &properties);
        if (setup) {
            const double inch = 25.4;
            xlsx->setMargins(sheet, setup->LeftMargin() / inch, setup->RightMargin() / inch, setup->TopMargin() / inch,
                             setup->BottomMargin() / inch);
            const QByteArray header = headerText(setup->LeftHeader(), setup->CenterHeader(), setup->RightHeader());
            const QByteArray footer = headerText(setup->LeftFooter(), setup->CenterFooter(), setup->RightFooter());
            if (!header.isEmpty())
                xlsx->setHeader(sheet, header.constData());
            if (!footer.isEmpty())
                xlsx->setFooter(sheet, footer.constData());
            if (setup->FirstPageNumber() > 0)
                xlsx->setStartPage(sheet, uint16_t(std::min(setup->FirstPageNumber(), 65535)));
        }
        int row = -1;
        for (int n = first; n <= last; ++n) {
            const Page page = pages.page(n - 1);
            // Texts in the order of their tops, then lefts, so rows are written in order.
            std::vector<const PageItem*> texts;
            for (const PageItem& item : page.items)
                if (item.kind == ItemKind::Text && !item.text.trimmed().isEmpty())
                    texts.push_back(&item);
            std::stable_sort(texts.begin(), texts.end(), [](auto* a, auto* b) {
                return a->rect.top() < b->rect.top() - kRowSnap
                       || (std::abs(a->rect.top() - b->rect.top()) <= kRowSnap && a->rect.left() < b->rect.left());
            });
            double rowTop = -1e9;
            std::set<int> used;
            for (const PageItem* item : texts) {
                if (item->rect.top() - rowTop > kRowSnap) {
                    ++row;
                    rowTop = item->rect.top();
                    used.clear();
                }
                if (row >= kMaxRows)
                    fail(QStringLiteral("the report has more lines than a spreadsheet has rows"));
                int col = columnOf[anchorOf(*item)];
                while (used.count(col))
                    ++col; // two texts meeting in one cell keep both
                used.insert(col);
                QString text = item->text;
                if (item->flags & PageItem::kHasLastPageMark)
                    text.replace(QChar(kLastPageMark), QString::number(pages.pageCount()));
                double number = 0;
                lxw_error error;
                if (numberOf(text, number)) {
                    error = xlsx->writeNumber(sheet, lxw_row_t(row), lxw_col_t(col), number, nullptr);
                } else {
                    const QByteArray utf8 = text.toUtf8();
                    error = xlsx->writeString(sheet, lxw_row_t(row), lxw_col_t(col), utf8.constData(), nullptr);
                }
                if (error != LXW_NO_ERROR)
                    fail(xlsxError(error));
            }
            if (progress) {
                progress->progress(n, 0);
                if (progress->cancelled()) {
                    xlsx->close(workbook);
                    closed = true;
                    throw EReportCancelled(QStringLiteral("Export cancelled"));
                }
            }
        }
        closed = true;
        QString reason;
        if (!closeWorkbook(*xlsx, workbook, &reason))
            throw EReportError(QStringLiteral("Cannot write %1: %2").arg(fileName, reason));
    } catch (...) {
        if (!closed)
            xlsx->close(workbook);
        throw;
    }
    // Synced and renamed over the old file in one step; the temporary file is gone either way.
    QString error;
    if (!replaceWithFile(temporary.fileName(), fileName, &error))
        throw EReportError(QStringLiteral("Cannot write %1: %2").arg(fileName, error));
    temporary.setAutoRemove(false);
}
