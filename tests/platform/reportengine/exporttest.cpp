/*
 * Tests exporting the prepared pages to PDF, HTML, RTF, xlsx, draft text and the page file, and
 * reads each output back to check its text and structure. The Export fixture builds a three-page
 * grouped sales report once in SetUp, and every test exports those same pages. Poppler reads the
 * PDFs back, cells() pulls the sheet's cell texts from the xlsx XML, and zipEntry reads parts of
 * the archive. The remaining tests cover choosing a filter by file extension, file modes under the
 * umask, and the rule that an unwritable path, a cancellation or a full disk raises an error and
 * leaves an older file untouched.
 */
#include "reportfixture.h"

#include "platform/report/rldraftfilter.h"
#include "platform/report/rlhtmlfilter.h"
#include "platform/report/rlpdffilter.h"
#include "platform/report/rlrichfilter.h"
#include "platform/report/rlxlsfilter.h"
#include "platform/reportengine/exportfilters.h"
#include "platform/reportengine/progress.h"
#include "platform/reportengine/reporterror.h"

#include "fulldisk.h"
#include "zipentry.h"

#include <poppler-qt6.h>

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <sys/stat.h>

namespace {

QByteArray readFile(const QString& path)
{
    // The open is not checked. A missing file gives an empty array, which then fails the caller's
    // comparison.
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The cells of an xlsx sheet written with inline strings: reference -> text or number.
QMap<QString, QString> cells(const QByteArray& sheet)
{
    QMap<QString, QString> out;
    // The lazy match ends each cell at its first </c>, and the first capture is the cell reference
    // such as "D3".
    static const QRegularExpression cell(QStringLiteral("<c r=\"([A-Z]+[0-9]+)\"[^>]*>(.*?)</c>"));
    static const QRegularExpression value(QStringLiteral("<(?:v|t)[^>]*>(.*?)</(?:v|t)>"));
    auto it = cell.globalMatch(QString::fromUtf8(sheet));
    while (it.hasNext()) {
        const auto m = it.next();
        // Only the first v or t element inside the cell is taken. A cell with neither maps to an
        // empty string, and XML entities are left escaped.
        out.insert(m.captured(1), value.match(m.captured(2)).captured(1));
    }
    return out;
}

} // namespace

class Export : public ReportFixture
{
public:
    void SetUp() override
    {
        ReportFixture::SetUp();
        // The third client's ampersand and angle brackets test escaping in every format.
        insertSales({{"Norte", "Ana", 100}, {"Norte", "Bruno", 50}, {"Sul", "Carla & Cia <Ltda>", 30}});
        // The 130 numbered sales in Sul push the report to three pages.
        insertNumberedSales(130, QStringLiteral("Sul"));
        report->SetDataSource(source);
        addLabel(addBand(report, RL::btHeader, 30), QStringLiteral("Relatório de Vendas"));
        TRLGroup* group = addGroup(report, QStringLiteral("REGIAO"));
        addText(addBand(group, RL::btHeader, 20), QStringLiteral("REGIAO"));
        TRLBand* detail = addBand(group, RL::btDetail, 18);
        addText(detail, QStringLiteral("CLIENTE"), 0, 250);
        auto* value = addText(detail, QStringLiteral("VALOR"), 300, 120);
        value->SetDisplayMask(QStringLiteral("#,##0.00"));
        value->SetAlignment(RL::taRightJustify);
        addResult(addBand(group, RL::btFooter, 20), QStringLiteral("VALOR"), RL::riSum, 300)
            ->SetText(QStringLiteral("Total "));
        TRLBand* footer = addBand(report, RL::btFooter, 20);
        addInfo(footer, RL::itPageNumber, QStringLiteral("Página "), 0);
        addInfo(footer, RL::itLastPageNumber, QStringLiteral("de "), 100);
        prepare();
        // The assertion in SetUp stops every test if a layout change alters the page count that
        // the tests rely on.
        ASSERT_EQ(pages.pageCount(), 3);
    }
};

TEST_F(Export, PdfHasSearchableTextPagesAndDocumentInformation)
{
    auto* filter = new TRLPDFFilter(form.get());
    filter->DocumentInfo()->SetSubject(QStringLiteral("Tessary Report Tool"));
    filter->DocumentInfo()->SetProducer(QStringLiteral("Tessary Report Tool"));
    filter->DocumentInfo()->SetAuthor(QStringLiteral("ORVEK SOFTWARE"));
    filter->DocumentInfo()->SetKeyWords(QStringLiteral("vendas, região"));
    // The filter's title (the product's address) gives way to the report's own.
    filter->DocumentInfo()->SetTitle(QStringLiteral("www.tessary.org"));
    const QString file = dir.filePath(QStringLiteral("vendas.pdf"));
    exportPages(*filter, pages, file);

    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(file);
    ASSERT_TRUE(pdf);
    ASSERT_FALSE(pdf->isLocked());
    ASSERT_EQ(pdf->numPages(), 3);
    const QString first = pdf->page(0)->text(QRectF());
    EXPECT_TRUE(first.contains(QStringLiteral("Relatório de Vendas")));
    EXPECT_TRUE(first.contains(QStringLiteral("Carla & Cia <Ltda>")));
    // The group sum has no display mask, so Norte's 100 + 50 prints as "150".
    EXPECT_TRUE(first.contains(QStringLiteral("Total 150")));
    EXPECT_TRUE(first.contains(QStringLiteral("de 3")));
    EXPECT_TRUE(pdf->page(2)->text(QRectF()).contains(QStringLiteral("Página 3")));
    const QSizeF size = pdf->page(0)->pageSizeF(); // points
    // A4 in points is 595.3 x 841.9.
    EXPECT_NEAR(size.width(), 595.3, 1);
    EXPECT_NEAR(size.height(), 841.9, 1);
    // The PDF title comes from the report, not from the filter's document information.
    EXPECT_EQ(pdf->info(QStringLiteral("Title")), QStringLiteral("Vendas por região"));
    EXPECT_EQ(pdf->info(QStringLiteral("Author")), QStringLiteral("ORVEK SOFTWARE"));
    EXPECT_EQ(pdf->info(QStringLiteral("Subject")), QStringLiteral("Tessary Report Tool"));
    EXPECT_EQ(pdf->info(QStringLiteral("Keywords")), QStringLiteral("vendas, região"));
    EXPECT_EQ(pdf->info(QStringLiteral("Producer")), QStringLiteral("Tessary Report Tool"));
}

TEST_F(Export, PreparedReportReadBackExportsTheSamePdfText)
{
    const QString rpf = dir.filePath(QStringLiteral("tessary.rpf"));
    pages.SaveToFile(rpf);
    TRLGraphicStorage read;
    read.LoadFromFile(rpf);
    // Loading the saved page file must reproduce the same item listing before the two PDFs are
    // compared.
    EXPECT_EQ(dumpPages(read), dumpPages(pages));
    writePdf(pages, dir.filePath(QStringLiteral("a.pdf")), {});
    writePdf(read, dir.filePath(QStringLiteral("b.pdf")), {});
    auto a = Poppler::Document::load(dir.filePath(QStringLiteral("a.pdf")));
    auto b = Poppler::Document::load(dir.filePath(QStringLiteral("b.pdf")));
    ASSERT_TRUE(a && b);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(a->page(p)->text(QRectF()), b->page(p)->text(QRectF()));
}

TEST_F(Export, HtmlRtfSpreadsheetAndDraftTextHoldTheReportsTexts)
{
    const QString html = dir.filePath(QStringLiteral("r.htm"));
    writeHtml(pages, html);
    const QString htmlText = QString::fromUtf8(readFile(html));
    EXPECT_TRUE(htmlText.startsWith(QStringLiteral("<!DOCTYPE html>")));
    EXPECT_EQ(htmlText.count(QStringLiteral("class=\"page\"")), 3);
    EXPECT_TRUE(htmlText.contains(QStringLiteral(">Carla &amp; Cia &lt;Ltda&gt;</div>")));
    EXPECT_TRUE(htmlText.contains(QStringLiteral(">de 3</div>")));
    // Read as XML: every block closed, every text escaped, the texts where the pages have them.
    QXmlStreamReader xml(htmlText);
    int pageBlocks = 0;
    QStringList firstPage;
    while (!xml.atEnd()) {
        // Only div start elements count. A "page" div opens a page, and "t" divs are texts.
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"div")
            continue;
        const QStringView cls = xml.attributes().value(QStringLiteral("class"));
        if (cls == u"page")
            ++pageBlocks;
        else if (cls == u"t" && pageBlocks == 1)
            firstPage << xml.readElementText();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(pageBlocks, 3);
    EXPECT_EQ(firstPage, pageTexts(pages, 0));

    const QString rtf = dir.filePath(QStringLiteral("r.rtf"));
    writeRtf(pages, rtf);
    const QByteArray rtfText = readFile(rtf);
    EXPECT_TRUE(rtfText.startsWith("{\\rtf1"));
    // Escaped braces are subtracted so only the group braces must balance.
    EXPECT_EQ(rtfText.count('{') - rtfText.count("\\{"), rtfText.count('}') - rtfText.count("\\}"));
    EXPECT_TRUE(rtfText.contains("Relat\\u243?rio de Vendas"));
    // Three pages are separated by two page breaks.
    EXPECT_EQ(rtfText.count("\\page"), 2);

    const QString xlsx = dir.filePath(QStringLiteral("r.xlsx"));
    auto* xls = new TRLXLSFilter(form.get());
    exportPages(*xls, pages, xlsx);
    const QMap<QString, QString> sheet = cells(zipEntry(xlsx, "xl/worksheets/sheet1.xml"));
    EXPECT_EQ(sheet.value(QStringLiteral("A1")), QStringLiteral("Relatório de Vendas"));
    EXPECT_EQ(sheet.value(QStringLiteral("A2")), QStringLiteral("Norte"));
    EXPECT_EQ(sheet.value(QStringLiteral("A3")), QStringLiteral("Ana"));
    // The value column is right-aligned and holds a number, so it lands in its own column D and is
    // written without the mask.
    EXPECT_EQ(sheet.value(QStringLiteral("D3")), QStringLiteral("100")); // a number, right-aligned column
    EXPECT_EQ(sheet.value(QStringLiteral("C5")), QStringLiteral("Total 150"));
    EXPECT_EQ(sheet.value(QStringLiteral("D4")), QStringLiteral("50"));
    EXPECT_TRUE(zipEntry(xlsx, "docProps/core.xml").contains("Vendas por região"));

    const QString txt = dir.filePath(QStringLiteral("r.txt"));
    auto* draft = new TRLDraftFilter(form.get());
    draft->SetEjectMethod(RL::ejForceWithCode);
    draft->SetFormSelection(RL::fs80Cols);
    exportPages(*draft, pages, txt);
    const QString text = QString::fromUtf8(readFile(txt));
    // Forcing the eject with a code writes one form feed per page, three in all.
    EXPECT_EQ(text.count(u'\f'), 3);
    const QStringList lines = text.split(u'\f').first().split(u'\n');
    EXPECT_TRUE(lines.contains(QStringLiteral("    Relatório de Vendas"))) << text.left(400).toStdString();
    for (const QString& line : text.split(u'\n'))
        EXPECT_LE(QString(line).remove(u'\f').size(), 80);

    // Every export follows the umask, the spreadsheet (written through a private temporary file)
    // included; a replaced file keeps its mode.
    const mode_t mask = ::umask(0027);
    const QString fresh = dir.filePath(QStringLiteral("fresh.xlsx"));
    exportPages(*xls, pages, fresh);
    writeHtml(pages, dir.filePath(QStringLiteral("fresh.htm")));
    struct stat sheetMode {
    }, htmlMode{};
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &sheetMode), 0);
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(QStringLiteral("fresh.htm"))).constData(), &htmlMode), 0);
    EXPECT_EQ(sheetMode.st_mode & 0777, 0640u);
    EXPECT_EQ(sheetMode.st_mode & 0777, htmlMode.st_mode & 0777);
    // An existing file set to 0604 must keep that mode when the export replaces it.
    ASSERT_EQ(::chmod(QFile::encodeName(fresh).constData(), 0604), 0);
    exportPages(*xls, pages, fresh);
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &sheetMode), 0);
    EXPECT_EQ(sheetMode.st_mode & 0777, 0604u);
    ::umask(mask);
}

TEST_F(Export, FiltersAreFoundByExtensionAndAFailedExportLeavesTheOldFile)
{
    auto* pdf = new TRLPDFFilter(form.get());
    auto* html = new TRLHTMLFilter(form.get());
    auto* rtf = new TRLRichFilter(form.get());
    auto* draft = new TRLDraftFilter(form.get());
    Q_UNUSED(draft);
    const QList<TComponent*> all = form->components();
    // Extensions match regardless of case and with or without the leading dot.
    EXPECT_EQ(saveFilterByExtension(all, QStringLiteral(".PDF")), pdf);
    EXPECT_EQ(saveFilterByExtension(all, QStringLiteral("htm")), html);
    EXPECT_EQ(saveFilterByExtension(all, QStringLiteral(".rtf")), rtf);
    // No filter on the form handles .doc, so the lookup gives null. The draft filter is not
    // matched by any of these extensions.
    EXPECT_EQ(saveFilterByExtension(all, QStringLiteral(".doc")), nullptr);

    // A file that cannot be written is an error naming it; an older file stays whole.
    EXPECT_THROW(writeHtml(pages, QStringLiteral("/nonexistent/dir/r.htm")), EReportError);
    const QString old = dir.filePath(QStringLiteral("old.pdf"));
    {
        QFile f(old);
        f.open(QIODevice::WriteOnly);
        f.write("old");
    }
    struct Cancel : ProgressSink {
        void progress(int, int) override {}
        // This sink always reports cancelled, so the PDF writer stops before it replaces the file.
        bool cancelled() override { return true; }
    } cancel;
    EXPECT_THROW(writePdf(pages, old, {}, {}, &cancel), EReportCancelled);
    // The older file must keep its exact contents after the cancelled write.
    EXPECT_EQ(readFile(old), QByteArray("old"));
}

TEST_F(Export, ReportSavesThroughTheFilterForTheExtension)
{
    registerReportEngine();
    new TRLPDFFilter(form.get());
    const QString file = dir.filePath(QStringLiteral("saida.pdf"));
    report->Prepare();
    // The report picks the PDF filter placed on the form by the file's extension.
    report->SaveToFile(file);
    auto pdf = Poppler::Document::load(file);
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->numPages(), 3);
    // No filter handles .doc, so saving fails.
    EXPECT_THROW(report->SaveToFile(dir.filePath(QStringLiteral("saida.doc"))), EReportError);

    const QString rpf = dir.filePath(QStringLiteral("tessary.rpf"));
    // .rpf needs no filter: it saves the prepared pages themselves, title included.
    report->SaveToFile(rpf);
    TRLGraphicStorage read;
    read.LoadFromFile(rpf);
    EXPECT_EQ(read.Title(), QStringLiteral("Vendas por região"));
    EXPECT_EQ(dumpPages(read), dumpPages(*report->Pages()));
}

// Every writer on a file system without room: an error naming the file, the old file as it was,
// no temporary file left.
TEST_F(Export, WritersOnAFullDiskFailAndKeepTheOldFile)
{
    FullDisk disk;
    // Without a usable small file system the test is skipped, not failed.
    if (!disk.skipReason().isEmpty())
        GTEST_SKIP() << disk.skipReason().toStdString();
    struct Case {
        const char* file;
        std::function<void(const QString&)> write;
    };
    const QList<Case> cases = {
        {"r.pdf", [&](const QString& f) { writePdf(pages, f, {}); }},
        {"r.htm", [&](const QString& f) { writeHtml(pages, f); }},
        {"r.rtf", [&](const QString& f) { writeRtf(pages, f); }},
        {"r.xlsx", [&](const QString& f) { writeXlsx(pages, f, nullptr); }},
        {"r.txt", [&](const QString& f) { writeDraftText(pages, f, 80, 1); }},
        {"r.rpf", [&](const QString& f) { pages.SaveToFile(f); }},
    };
    // No room at all, and the last few KiB of a disk (a short write, which Qt alone reports as
    // "Unknown error"); either way the message names the cause.
    for (const qint64 room : {qint64(0), qint64(2 * 1024)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.file) + ", room " + std::to_string(room));
            const QString target = disk.path(QString::fromLatin1(c.file));
            {
                QFile old(target);
                ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                old.write("old");
            }
            // Fills the disk after the old file exists, so only the new write lacks room.
            disk.fill();
            if (room > 0) {
                QFile filler(disk.path(QStringLiteral(".filler")));
                // Shrinking the filler by room bytes leaves exactly that much free space.
                ASSERT_TRUE(filler.resize(filler.size() - room));
            }
            try {
                c.write(target);
                ADD_FAILURE() << "no error";
            } catch (const EComponentModelError& e) {
                // The error names the target path, not a temporary one.
                EXPECT_TRUE(e.message().contains(target)) << e.message().toStdString();
                // The spreadsheet's too: not its library's "Zip generic error ZIP_ERRNO".
                EXPECT_TRUE(e.message().contains(QLatin1String("No space left on device")))
                    << e.message().toStdString();
            }
            // Room is freed before the checks so that reading the old file back cannot fail on its
            // own.
            disk.makeRoom();
            EXPECT_EQ(readFile(target), QByteArray("old"));
            // Only the old file may remain, so no temporary file was left behind.
            EXPECT_EQ(disk.files(), QStringList({QString::fromLatin1(c.file)}));
            // Removing the target lets the next case start from a fresh old file.
            QFile::remove(target);
        }
    }
}
