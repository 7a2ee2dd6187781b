// The preview opened while the report is still being prepared: first page at once, the rest
// prepared while the window answers, and in the end the same pages as a plain preparation.
#include "reportfixture.h"

#include "platform/controls/dialogs.h"
#include "platform/controls/userservices.h"
#include "platform/reportengine/previewthumbnails.h"
#include "platform/reportengine/previewwindow.h"
#include "platform/reportengine/progress.h"
#include "platform/reportengine/reporterror.h"

#include <QApplication>
#include <QTest>

#include <functional>

namespace {

// The report's page-ending handler: hands the page number and the preview window (when one is
// open) to what the test does there, as a user acting while the next pages are prepared.
class PageEndings : public QObject
{
    Q_OBJECT

public:
    std::function<void(int page, PreviewWindow* window)> act;
    TRLGraphicStorage* pages = nullptr;

    Q_INVOKABLE void PageEnding(QObject*)
    {
        PreviewWindow* shown = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* preview = qobject_cast<PreviewWindow*>(w); preview && preview->isVisible())
                shown = preview;
        if (act)
            act(pages->pageCount() + 1, shown);
    }
};

} // namespace

// 1,200 sales at 40 to a page, "Página N de M" in every page footer, a summary at the end; the
// pages spill to disk early, so the window reads pages back from the file the engine writes to.
class PreviewWhilePreparing : public ReportFixture
{
public:
    static constexpr int kPages = 30;

    void SetUp() override
    {
        ReportFixture::SetUp();
        registerReportEngine();
        insertNumberedSales(1200);
        report->SetDataSource(source);
        addText(addBand(report, RL::btDetail, 25), QStringLiteral("CLIENTE"));
        TRLBand* footer = addBand(report, RL::btFooter, 20);
        addInfo(footer, RL::itPageNumber, QStringLiteral("Página "));
        addInfo(footer, RL::itLastPageNumber, QStringLiteral("de "), 300);
        addLabel(addBand(report, RL::btSummary, 30), QStringLiteral("Fim do relatório"));
        report->SetOnPageEnding(TMethod{&endings, QStringLiteral("PageEnding")});
        report->pageStorage().setMemoryBudget(8 * 1024);
        endings.pages = &report->pageStorage();
        // The same report prepared the plain way, to compare with.
        prepare();
        ASSERT_EQ(pages.pageCount(), kPages);
        plain = dumpPages(pages);
    }
    void TearDown() override
    {
        previewRunner() = nullptr;
        ReportFixture::TearDown();
    }

    PageEndings endings;
    QString plain;
};

TEST_F(PreviewWhilePreparing, OpensOnTheFirstPageAndEndsWithTheSamePagesAsAPlainPreparation)
{
    int openedWith = 0, drawnWith = 0;
    endings.act = [&](int page, PreviewWindow* window) {
        if (!window)
            return;
        if (!openedWith) {
            openedWith = window->pageCount();
            EXPECT_EQ(window->currentPage(), 1);
            EXPECT_TRUE(window->isPreparing());
            EXPECT_TRUE(window->isModal());
        }
        if (!drawnWith && window->pagesDrawn() > 0)
            drawnWith = window->pageCount();
        if (page == 20) {
            // Two turns of the event loop, as the preparation gives them: the strip of miniatures
            // shows the pages there are.
            window->pagesArrived();
            QApplication::processEvents();
            window->pagesArrived();
            QApplication::processEvents();
            EXPECT_TRUE(window->thumbnails()->pagesDrawn().contains(1));
        }
        // The user turns pages meanwhile, reading back pages the engine has spilled.
        if (page % 3 == 0)
            window->goToPage(page / 2);
        QTest::keyClick(window, Qt::Key_PageDown);
    };
    int shownCount = 0, shownPage = 0;
    bool preparing = true;
    previewRunner() = [&](PreviewWindow& window) {
        shownCount = window.pageCount();
        shownPage = window.currentPage();
        preparing = window.isPreparing();
    };
    report->PreviewModal();

    EXPECT_EQ(openedWith, 1) << "the window opens as soon as the first page is there";
    EXPECT_GT(drawnWith, 0);
    EXPECT_LT(drawnWith, kPages) << "the first page is on the screen before the last is prepared";
    EXPECT_EQ(shownCount, kPages);
    EXPECT_GT(shownPage, 1) << "the page the user turned to stays";
    EXPECT_FALSE(preparing);
    EXPECT_EQ(dumpPages(*report->Pages()), plain);
}

TEST_F(PreviewWhilePreparing, EndWaitsForTheLastPageAndSaveWaitsForThemAll)
{
    TScopedUserServices services;
    int dialogs = 0;
    services->commonDialog = [&](TCommonDialog&) {
        ++dialogs;
        return false;
    };
    endings.act = [&](int page, PreviewWindow* window) {
        if (!window)
            return;
        if (page == 3) {
            QTest::keyClick(window, Qt::Key_End);
            EXPECT_TRUE(window->lastPageWanted());
            QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
            QTest::keyClick(window, Qt::Key_P, Qt::ControlModifier);
        }
        EXPECT_EQ(window->currentPage(), 1) << "page " << page;
    };
    int shownPage = 0;
    previewRunner() = [&](PreviewWindow& window) {
        shownPage = window.currentPage();
        EXPECT_EQ(dialogs, 0) << "neither save nor print asked anything while pages were missing";
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(dialogs, 1) << "save asks once every page is there";
    };
    report->PreviewModal();
    EXPECT_EQ(shownPage, kPages);
}

TEST_F(PreviewWhilePreparing, PararEndsThePreparationKeepingThePagesDone)
{
    endings.act = [&](int page, PreviewWindow* window) {
        if (window && page == 5)
            window->stopPreparation();
    };
    QStringList lastTexts;
    previewRunner() = [&](PreviewWindow& window) {
        EXPECT_FALSE(window.isPreparing());
        EXPECT_EQ(window.pageCount(), 5);
        lastTexts = pageTexts(window.pages(), window.pageCount() - 1);
    };
    report->PreviewModal();
    ASSERT_EQ(report->Pages()->pageCount(), 5);
    // The pages kept are the plain preparation's first five, counted as the whole report.
    EXPECT_TRUE(lastTexts.contains(QStringLiteral("de 5")));
    EXPECT_FALSE(lastTexts.contains(QStringLiteral("Fim do relatório")));
    for (int i = 0; i < 5; ++i) {
        const QString kept = dumpPage(*report->Pages(), i), before = dumpPage(pages, i);
        EXPECT_EQ(QString(kept).replace(QStringLiteral("\"de 5\""), QStringLiteral("\"de 30\"")).toStdString(),
                  before.toStdString())
            << "page " << i + 1;
    }
    const QString rpf = dir.filePath(QStringLiteral("tessary.rpf"));
    report->SaveToFile(rpf);
    TRLGraphicStorage saved;
    saved.LoadFromFile(rpf);
    EXPECT_EQ(saved.pageCount(), 5);
}

TEST_F(PreviewWhilePreparing, ClosingBeforeTheEndStillPreparesEveryPage)
{
    endings.act = [&](int page, PreviewWindow* window) {
        if (window && page == 4)
            window->reject();
    };
    bool ran = false;
    previewRunner() = [&](PreviewWindow&) { ran = true; };
    report->PreviewModal();
    EXPECT_FALSE(ran) << "the window the user closed does not come back";
    EXPECT_EQ(dumpPages(*report->Pages()), plain) << "the pages saved after the preview are whole";
}

TEST_F(PreviewWhilePreparing, AnErrorAfterTheFirstPageClosesTheWindowAndKeepsNothing)
{
    endings.act = [&](int page, PreviewWindow* window) {
        if (page == 2) {
            // What the event loop runs meanwhile cannot prepare the same pages again.
            EXPECT_THROW(report->Prepare(), EReportError);
        }
        if (page == 6)
            throw EReportError(QStringLiteral("Falha na página 6"));
    };
    previewRunner() = [&](PreviewWindow&) { ADD_FAILURE() << "no window after the error"; };
    EXPECT_THROW(report->PreviewModal(), EReportError);
    EXPECT_EQ(report->Pages()->pageCount(), 0);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<PreviewWindow*>(w) && w->isVisible());
}

#include "preparingpreviewtest.moc"
