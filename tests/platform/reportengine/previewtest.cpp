#include "reportfixture.h"

#include "platform/base/errors.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/userservices.h"
#include "platform/report/rldraftfilter.h"
#include "platform/report/rlhtmlfilter.h"
#include "platform/report/rlpdffilter.h"
#include "platform/report/rlpreviewsetup.h"
#include "platform/report/rlrichfilter.h"
#include "platform/report/rlxlsfilter.h"
#include "platform/reportengine/previewthumbnails.h"
#include "platform/reportengine/previewwindow.h"

#include <poppler-qt6.h>

#include <algorithm>

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>

namespace {

int pdfPages(const QString& file)
{
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(file);
    return pdf ? pdf->numPages() : -1;
}

// Whether the part of `image` inside `box` holds anything but white and the grey around the page.
bool hasInk(const QImage& image, const QRect& box)
{
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qGray(pixel) < 100)
                return true;
        }
    return false;
}

} // namespace

// A grouped report of four pages: a title on page 1 only, one line per sale, "Página N".
class Preview : public ReportFixture
{
public:
    void SetUp() override
    {
        ReportFixture::SetUp();
        insertNumberedSales(80, QStringLiteral("Norte"));
        insertNumberedSales(130, QStringLiteral("Sul"));
        report->SetDataSource(source);
        addLabel(addBand(report, RL::btTitle, 60), QStringLiteral("Vendas por região"));
        TRLGroup* group = addGroup(report, QStringLiteral("REGIAO"));
        addText(addBand(group, RL::btHeader, 24), QStringLiteral("REGIAO"));
        addText(addBand(group, RL::btDetail, 18), QStringLiteral("CLIENTE"), 0, 250);
        addInfo(addBand(report, RL::btFooter, 20), RL::itPageNumber, QStringLiteral("Página "), 0);
        prepare();
        ASSERT_EQ(pages.pageCount(), 4);
        // The print dialog is what these tests look at, whether or not this machine has a printer.
        m_printerInstalled = printerInstalled();
        printerInstalled() = [] { return true; };
    }
    void TearDown() override
    {
        printerInstalled() = m_printerInstalled;
        ReportFixture::TearDown();
    }

private:
    std::function<bool()> m_printerInstalled;
};

TEST_F(Preview, OpensOnPageOneAndTurnsPagesByButtonsKeysAndPageNumber)
{
    PreviewWindow window(pages);
    EXPECT_EQ(window.pageCount(), 4);
    EXPECT_EQ(window.currentPage(), 1);

    window.nextPage();
    window.nextPage();
    EXPECT_EQ(window.currentPage(), 3);
    window.lastPage();
    window.nextPage(); // stays on the last page
    EXPECT_EQ(window.currentPage(), 4);
    window.firstPage();
    window.previousPage(); // stays on the first page
    EXPECT_EQ(window.currentPage(), 1);

    const struct {
        int asked, shown;
    } goTo[] = {{3, 3}, {0, 1}, {-5, 1}, {99, 4}};
    for (const auto& c : goTo) {
        window.goToPage(c.asked);
        EXPECT_EQ(window.currentPage(), c.shown) << "go to " << c.asked;
    }

    const struct {
        Qt::Key key;
        int shown;
    } keys[] = {{Qt::Key_Home, 1}, {Qt::Key_PageDown, 2}, {Qt::Key_PageDown, 3}, {Qt::Key_PageUp, 2}, {Qt::Key_End, 4}};
    for (const auto& k : keys) {
        QTest::keyClick(&window, k.key);
        EXPECT_EQ(window.currentPage(), k.shown) << "key " << k.key;
    }
    // The scroll area has the focus in use: the keys still turn pages there instead of scrolling.
    QWidget* scroll = window.findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    QTest::keyClick(scroll, Qt::Key_Home);
    EXPECT_EQ(window.currentPage(), 1);

    auto* pageBox = window.findChild<QSpinBox*>();
    ASSERT_TRUE(pageBox);
    pageBox->setValue(3);
    EXPECT_EQ(window.currentPage(), 3);
}

TEST_F(Preview, ZoomStepsClampAndFitTheWindow)
{
    PreviewWindow window(pages);
    window.resize(1000, 800);
    window.show();
    window.setZoomPercent(100);
    EXPECT_EQ(window.zoomMode(), PreviewWindow::ZoomMode::Percent);
    EXPECT_EQ(window.zoomPercent(), 100);
    window.zoomIn();
    EXPECT_EQ(window.zoomPercent(), 125);
    window.zoomOut();
    window.zoomOut();
    EXPECT_EQ(window.zoomPercent(), 75);
    window.setZoomPercent(5);
    EXPECT_EQ(window.zoomPercent(), PreviewWindow::kMinZoom);
    window.zoomOut();
    EXPECT_EQ(window.zoomPercent(), PreviewWindow::kMinZoom);
    window.setZoomPercent(5000);
    window.zoomIn();
    EXPECT_EQ(window.zoomPercent(), PreviewWindow::kMaxZoom);

    window.fitWidth();
    const int fitWidth = window.zoomPercent();
    window.wholePage();
    const int whole = window.zoomPercent();
    // An A4 page (794 x 1123 page pixels) in a window wider than tall: the whole page is smaller.
    EXPECT_GT(fitWidth, 90);
    EXPECT_LT(whole, fitWidth);
    window.resize(500, 800);
    EXPECT_LT(window.zoomPercent(), whole) << "whole page follows the window's size";
    // Zooming in from a fit starts at the fitted zoom.
    const int before = window.zoomPercent();
    window.zoomIn();
    EXPECT_GT(window.zoomPercent(), before);
}

TEST_F(Preview, DrawsOnlyThePageShownAtTheZoomShown)
{
    PreviewWindow window(pages);
    window.setZoomPercent(100);
    const QImage first = window.renderCurrentPage();
    // The page at 100% in page pixels, with the grey border around it.
    EXPECT_NEAR(first.width(), 794 + 32, 2);
    EXPECT_NEAR(first.height(), 1123 + 32, 2);
    // The title is at the top of page 1 only.
    const QRect titleArea(16, 16 + 38, 300, 60);
    EXPECT_TRUE(hasInk(first, titleArea));
    window.lastPage();
    const QImage last = window.renderCurrentPage();
    EXPECT_NE(first, last);

    window.setZoomPercent(50);
    EXPECT_NEAR(window.renderCurrentPage().width(), 397 + 32, 2);
    EXPECT_EQ(window.pagesDrawn(), 3);
}

// A page of 100,000 pixels square at 800% would need a view no painter can open: the zoom stops
// where the page fits the largest view, and the page shows, without painter warnings.
TEST(PreviewOfAHugePage, ZoomStopsWhereTheViewCanStillBePainted)
{
    TRLGraphicStorage huge;
    const quint16 pen = huge.penIndex({0xFF000000, 1, quint8(Qt::SolidLine)});
    const quint16 brush = huge.brushIndex({0xFF0000FF, quint8(Qt::SolidPattern)});
    Pages::PageItem box{Pages::ItemKind::Rect, QRectF(0, 0, 50000, 50000)};
    box.pen = pen;
    box.brush = brush;
    huge.addPage(Pages::Page{QSizeF(100000, 100000), {box}});
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type != QtDebugMsg)
                warnings << text;
        });
    PreviewWindow window(huge);
    window.resize(600, 500);
    window.setZoomPercent(800);
    const QImage shown = window.grab().toImage();
    qInstallMessageHandler(previous);
    EXPECT_LE(window.zoomPercent(), 32);
    int blue = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            blue += shown.pixel(x, y) == QColor(Qt::blue).rgb();
    EXPECT_GT(blue, 1000) << "the page shows";
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

TEST_F(Preview, SavesThroughTheDialogAsPreparedReportOrEveryExportFilter)
{
    new TRLPDFFilter(form.get());
    new TRLHTMLFilter(form.get());
    new TRLRichFilter(form.get());
    new TRLXLSFilter(form.get());
    new TRLDraftFilter(form.get()); // prints; no file kind of its own to offer
    PreviewWindow window(pages);
    window.setFilterCandidates(form->components());
    const QString dialogFilter = window.saveDialogFilter();
    EXPECT_TRUE(dialogFilter.startsWith(QStringLiteral("Relatório preparado (*.rpf)|*.rpf|")));
    for (const char* pattern : {"*.pdf", "*.htm", "*.rtf", "*.xlsx"})
        EXPECT_TRUE(dialogFilter.contains(QLatin1String(pattern))) << pattern;

    TScopedUserServices services;
    QString answer;
    QString error;
    services->commonDialog = [&](TCommonDialog& dialog) {
        auto* save = qobject_cast<TSaveDialog*>(&dialog);
        if (!save || answer.isEmpty())
            return false;
        save->SetFileName(answer);
        return true;
    };
    services->showException = [&](const QString& message) { error = message; };

    for (const char* name : {"vendas.rpf", "vendas.pdf", "vendas.htm", "vendas.rtf", "vendas.xlsx"}) {
        answer = dir.filePath(QLatin1String(name));
        EXPECT_TRUE(window.save()) << name << ": " << error.toStdString();
        EXPECT_GT(QFileInfo(answer).size(), 100) << name;
    }
    TRLGraphicStorage read;
    read.LoadFromFile(dir.filePath(QStringLiteral("vendas.rpf")));
    EXPECT_EQ(dumpPages(read), dumpPages(pages));
    EXPECT_EQ(pdfPages(dir.filePath(QStringLiteral("vendas.pdf"))), 4);

    // A name without an extension takes the prepared-report one (the first file kind).
    answer = dir.filePath(QStringLiteral("semextensao"));
    EXPECT_TRUE(window.save());
    EXPECT_TRUE(QFile::exists(answer + QStringLiteral(".rpf")));

    // No filter writes the kind asked: an error, and no file.
    answer = dir.filePath(QStringLiteral("vendas.odt"));
    EXPECT_FALSE(window.save());
    EXPECT_TRUE(error.contains(QStringLiteral("odt")));
    EXPECT_FALSE(QFile::exists(answer));

    answer.clear(); // the user cancels
    EXPECT_FALSE(window.save());
}

TEST_F(Preview, PrintsThePagesAskedToAPdfFile)
{
    PreviewWindow window(pages);
    const QString all = dir.filePath(QStringLiteral("all.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(all);
    window.printTo(printer);
    ASSERT_EQ(pdfPages(all), 4);
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(all);
    EXPECT_NEAR(pdf->page(0)->pageSizeF().width(), 595.3, 1);
    EXPECT_TRUE(pdf->page(3)->text(QRectF()).contains(QStringLiteral("Página 4")));

    TScopedUserServices services;
    int from = 2, to = 3;
    services->commonDialog = [&](TCommonDialog& dialog) {
        auto* print = qobject_cast<TPrintDialog*>(&dialog);
        if (!print || from == 0)
            return false;
        EXPECT_EQ(print->MaxPage(), 4);
        print->SetFromPage(from);
        print->SetToPage(to);
        return true;
    };
    const QString some = dir.filePath(QStringLiteral("some.pdf"));
    PreviewWindow::printerSetup() = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(some);
    };
    EXPECT_TRUE(window.print());
    PreviewWindow::printerSetup() = nullptr;
    ASSERT_EQ(pdfPages(some), 2);
    EXPECT_TRUE(Poppler::Document::load(some)->page(0)->text(QRectF()).contains(QStringLiteral("Página 2")));

    from = 0; // cancelled
    EXPECT_FALSE(window.print());
}

// "Imprimir" with no printer installed says so and offers the PDF export: the save dialog opens on
// the PDF type, and a name typed without extension becomes a PDF file.
TEST_F(Preview, PrintWithoutAPrinterOffersThePdfExport)
{
    new TRLPDFFilter(form.get());
    PreviewWindow window(pages);
    window.setFilterCandidates(form->components());
    printerInstalled() = [] { return false; };
    TScopedUserServices services;
    QString asked;
    quint16 answer = 6;
    services->questionBox = [&](const QString&, const QString& message, bool) {
        asked = message;
        return answer;
    };
    int dialogs = 0;
    services->commonDialog = [&](TCommonDialog& dialog) {
        ++dialogs;
        auto* save = qobject_cast<TSaveDialog*>(&dialog);
        if (!save)
            return false; // the print dialog must not be reached
        const QStringList parts = save->Filter().split(QLatin1Char('|'));
        EXPECT_EQ(parts.value(2 * (save->FilterIndex() - 1) + 1), QStringLiteral("*.pdf"));
        save->SetFileName(dir.filePath(QStringLiteral("pedidos")));
        return true;
    };
    EXPECT_TRUE(window.print());
    EXPECT_TRUE(asked.contains(QStringLiteral("impressora"))) << asked.toStdString();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(pdfPages(dir.filePath(QStringLiteral("pedidos.pdf"))), 4);

    // Without a window (a report printed from a run) the offer writes the PDF itself.
    QFile::remove(dir.filePath(QStringLiteral("pedidos.pdf")));
    EXPECT_TRUE(printPagesAsked(pages));
    EXPECT_EQ(pdfPages(dir.filePath(QStringLiteral("pedidos.pdf"))), 4);

    // Declined: nothing is printed or written.
    answer = 7;
    dialogs = 0;
    EXPECT_FALSE(window.print());
    EXPECT_EQ(dialogs, 0);
}

TEST_F(Preview, ModalPreviewOfAReportAndOfAFileTakesTheSetupsCaptionAndSends)
{
    registerReportEngine();
    auto* setup = new TRLPreviewSetup(form.get());
    setup->SetCaption(QStringLiteral("Tessary Report Tool - www"));
    TScopedUserServices services;
    QObject* sentFrom = nullptr;
    int sentPages = 0;
    services->sendByMail = [&](TRLGraphicStorage& sentStorage) {
        sentFrom = &sentStorage;
        sentPages = sentStorage.pageCount();
    };
    QString caption;
    int shownPages = 0;
    bool modal = false;
    previewRunner() = [&](PreviewWindow& window) {
        caption = window.windowTitle();
        shownPages = window.pageCount();
        modal = window.isModal();
        ASSERT_TRUE(window.canSend());
        window.send();
        EXPECT_EQ(sentFrom, &window.pages());
    };
    report->PreviewModal();
    EXPECT_EQ(caption, QStringLiteral("Tessary Report Tool - www"));
    EXPECT_EQ(shownPages, 4);
    EXPECT_EQ(sentPages, 4);
    EXPECT_TRUE(modal);

    const QString rpf = dir.filePath(QStringLiteral("tessary.rpf"));
    report->SaveToFile(rpf);
    previewFromFile(rpf, QStringLiteral("Previsão de Relatório Gerado # www"));
    EXPECT_EQ(caption, QStringLiteral("Previsão de Relatório Gerado # www"));
    EXPECT_EQ(shownPages, 4);

    // A file that is not a prepared report: an error naming it, and no window.
    const QString bad = dir.filePath(QStringLiteral("ruim.rpf"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("nao e um relatorio");
    file.close();
    shownPages = 0;
    EXPECT_THROW(previewFromFile(bad), EReadError);
    EXPECT_EQ(shownPages, 0);

    // Without a setup handler or a mail service, there is no send action.
    services->sendByMail = nullptr;
    previewRunner() = [&](PreviewWindow& window) { EXPECT_FALSE(window.canSend()); };
    previewFromFile(rpf);
    previewRunner() = nullptr;

    // Print prepares and prints through the print dialog without a window.
    services->commonDialog = [](TCommonDialog& dialog) { return qobject_cast<TPrintDialog*>(&dialog) != nullptr; };
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    PreviewWindow::printerSetup() = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(printed);
    };
    report->Print();
    PreviewWindow::printerSetup() = nullptr;
    EXPECT_EQ(pdfPages(printed), 4);
}

// A long report in the preview: the miniature strip draws only the pages in view, keeps few of
// them, goes to the page of the miniature clicked, marks the current page and can be hidden.
TEST(PreviewThumbnailStrip, DrawsOnlyThePagesInViewAndTurnsToTheOneClicked)
{
    constexpr int kPages = 3000;
    TRLGraphicStorage pages;
    pages.setMemoryBudget(64 * 1024); // most pages spilled to disk, as in a real long report
    const quint16 font = pages.fontIndex({QStringLiteral("DejaVu Sans"), 120, 1, 0xFF000000});
    for (int p = 1; p <= kPages; ++p) {
        Pages::Page page{QSizeF(794, 1123), {}};
        Pages::PageItem number;
        number.rect = QRectF(38, 38, 700, 200);
        number.font = font;
        number.flags = Qt::AlignLeft | Qt::AlignTop;
        number.text = QString::number(p);
        page.items.push_back(number);
        pages.addPage(page);
    }
    PreviewWindow window(pages);
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PreviewThumbnails* strip = window.thumbnails();
    ASSERT_TRUE(strip && window.thumbnailsVisible());
    strip->grab();

    auto drawnAbove = [&](int page) {
        return std::count_if(strip->pagesDrawn().begin(), strip->pagesDrawn().end(), [=](int p) { return p > page; });
    };
    EXPECT_TRUE(strip->pagesDrawn().contains(1));
    EXPECT_EQ(drawnAbove(10), 0) << "only the first screenful is drawn";
    EXPECT_EQ(strip->currentPage(), 1);
    // The miniature shows its page: ink in its upper part, where the number is printed.
    const QImage first = strip->thumbnail(1);
    ASSERT_FALSE(first.isNull());
    int ink = 0;
    for (int y = 0; y < first.height() / 4; ++y)
        for (int x = 0; x < first.width(); ++x)
            ink += qGray(first.pixel(x, y)) < 200;
    EXPECT_GT(ink, 10);

    // The last page: the strip follows it and draws the pages at the end only.
    window.lastPage();
    strip->grab();
    EXPECT_EQ(strip->currentPage(), kPages);
    EXPECT_TRUE(strip->pagesDrawn().contains(kPages));
    EXPECT_EQ(drawnAbove(10) - drawnAbove(kPages - 10), 0) << "nothing between the two ends is drawn";
    EXPECT_LE(strip->cachedCount(), PreviewThumbnails::kCacheSize);

    // A click on a miniature in view shows its page, and marks it.
    const QModelIndex target = strip->model()->index(kPages - 2, 0);
    const QRect cell = strip->visualRect(target);
    ASSERT_TRUE(strip->viewport()->rect().contains(cell.center()));
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(window.currentPage(), kPages - 1);
    EXPECT_EQ(strip->currentPage(), kPages - 1);
    EXPECT_TRUE(strip->selectionModel()->isSelected(target));

    // Scrolling the whole strip through keeps the cache small.
    for (int page = 1; page <= kPages; page += 25) {
        strip->scrollTo(strip->model()->index(page - 1, 0));
        strip->grab();
    }
    EXPECT_LE(strip->cachedCount(), PreviewThumbnails::kCacheSize);

    // Hidden, the strip draws nothing while pages turn, and the page has the room it had.
    window.fitWidth();
    const int fitted = window.zoomPercent();
    window.setThumbnailsVisible(false);
    QApplication::processEvents();
    EXPECT_GT(window.zoomPercent(), fitted);
    const qsizetype drawn = strip->pagesDrawn().size();
    window.goToPage(1500);
    window.grab();
    EXPECT_EQ(strip->pagesDrawn().size(), drawn);
    window.setThumbnailsVisible(true);
    strip->grab();
    EXPECT_EQ(strip->currentPage(), 1500);
    EXPECT_TRUE(strip->pagesDrawn().contains(1500));
}

// Pictures of the preview on page 1 and on the last page, to look at: run with
// TESSARY_SCREENSHOT=<folder> (and QT_QPA_PLATFORM=xcb under a display for the real window system).
TEST_F(Preview, Screenshots)
{
    const QString folder = qEnvironmentVariable("TESSARY_SCREENSHOT");
    if (folder.isEmpty())
        GTEST_SKIP() << "TESSARY_SCREENSHOT not set";
    PreviewWindow window(pages);
    window.setWindowTitle(QStringLiteral("Tessary Report Tool - preview"));
    window.resize(1200, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.fitWidth();
    QTest::qWait(200);
    EXPECT_TRUE(window.grab().save(folder + QStringLiteral("/preview-first.png")));
    QTest::keyClick(&window, Qt::Key_End);
    window.wholePage();
    QTest::qWait(200);
    EXPECT_TRUE(window.grab().save(folder + QStringLiteral("/preview-last.png")));
}

TEST_F(Preview, PlusAndMinusZoomAsTypedOnTheMainKeyboardAndTheKeypad)
{
    PreviewWindow window(pages);
    window.resize(1000, 800);
    window.show();
    window.setZoomPercent(100);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int shown;
    } keys[] = {
        {Qt::Key_Plus, Qt::ShiftModifier, 125}, // "+" is Shift and "=" on the main keyboard
        {Qt::Key_Plus, Qt::KeypadModifier, 150},  {Qt::Key_Minus, Qt::NoModifier, 125},
        {Qt::Key_Minus, Qt::KeypadModifier, 100}, {Qt::Key_Plus, Qt::AltModifier, 100}, // not a zoom key
    };
    for (const auto& k : keys) {
        QTest::keyClick(&window, k.key, k.modifiers);
        EXPECT_EQ(window.zoomPercent(), k.shown) << "key " << k.key << " modifiers " << int(k.modifiers);
    }
    // PgDn with Shift is not a page turn.
    window.firstPage();
    QTest::keyClick(&window, Qt::Key_PageDown, Qt::ShiftModifier);
    EXPECT_EQ(window.currentPage(), 1);
}
