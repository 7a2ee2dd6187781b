/*
 * Tests the band engine that turns a report's bands and its dataset into laid-out pages. Each test
 * builds bands and controls through the fixture's helpers, runs prepare(), and reads the result
 * back as page texts or item rectangles. Handlers answers events that are bound by method name
 * through TMethod, so a test can skip records, throw mid-read, see how the dataset is being read
 * or feed a report that has no dataset. CancelAfter is a progress sink that asks to stop once
 * enough pages are reported. The last tests check that an error or a cancellation leaves the page
 * store empty.
 */
#include "reportfixture.h"

#include "platform/db/databaseerror.h"
#include "platform/db/field.h"
#include "platform/report/rlimage.h"
#include "platform/report/rlmemo.h"
#include "platform/reportengine/progress.h"
#include "platform/reportengine/reporterror.h"

#include <QRegularExpression>

namespace {

// Answers the band and query events the tests bind.
class Handlers : public QObject
{
    Q_OBJECT

public:
    // scrolls counts AfterScroll calls. With the default dieAfter of -1 nothing is thrown.
    // Otherwise the scroll that takes the count past dieAfter throws: with dieAfter 120 the 121st
    // scroll fails.
    int scrolls = 0;
    int dieAfter = -1;

    // Prints only sales of 20 or more.
    Q_INVOKABLE void DetailBeforePrint(QObject*, bool* printIt) { *printIt = valor && valor->AsFloat() >= 20; }
    // Stands for a connection lost while the report reads.
    Q_INVOKABLE void VendasAfterScroll(QObject*)
    {
        // Because of the short-circuit, scrolls is only incremented while a limit is set, so it
        // stays 0 when the failure is off.
        if (dieAfter >= 0 && ++scrolls > dieAfter)
            throw EDatabaseError(QStringLiteral("connection lost"));
    }
    // Notes how the report's dataset is being read.
    Q_INVOKABLE void NoteMode(QObject*, bool*) { forwardOnly = dataSet->ForwardOnly(); }
    TDataSet* dataSet = nullptr;
    bool forwardOnly = false;
    // Three records a script supplies.
    Q_INVOKABLE void NeedData(QObject*, bool* moreData) { *moreData = ++supplied <= 3; }
    TField* valor = nullptr;
    int supplied = 0;
};

// Cancels once the latest reported page count reaches the limit, and ignores the record count.
// Before the first progress call m_seen is 0, so a positive limit never cancels at the start.
class CancelAfter : public ProgressSink
{
public:
    explicit CancelAfter(int pages) : m_pages(pages) {}
    void progress(int pages, int) override { m_seen = pages; }
    bool cancelled() override { return m_seen >= m_pages; }

private:
    int m_pages;
    int m_seen = 0;
};

} // namespace

class BandEngine : public ReportFixture
{
protected:
    // Page header, a group on REGIAO with header and footer totals, the detail, a summary with
    // the grand total and count, and a page footer with the page number.
    void buildGroupedReport()
    {
        // Binds the report to the fixture's sales source, which every data-aware control below
        // reads unless given its own source.
        report->SetDataSource(source);
        addLabel(addBand(report, RL::btHeader, 40), QStringLiteral("Vendas por região"));
        TRLGroup* group = addGroup(report, QStringLiteral("REGIAO"));
        addText(addBand(group, RL::btHeader, 20), QStringLiteral("REGIAO"));
        TRLBand* detail = addBand(group, RL::btDetail, 20, QStringLiteral("Detalhe"));
        addText(detail, QStringLiteral("CLIENTE"));
        addText(detail, QStringLiteral("VALOR"), 300)->SetDisplayMask(QStringLiteral("#,##0.00"));
        // The group footer's sum restarts with each REGIAO value. The summary results below run
        // over every record.
        TRLDBResult* subtotal = addResult(addBand(group, RL::btFooter, 20), QStringLiteral("VALOR"), RL::riSum);
        subtotal->SetText(QStringLiteral("Total: "));
        subtotal->SetDisplayMask(QStringLiteral("#,##0.00"));
        TRLBand* summary = addBand(report, RL::btSummary, 20);
        TRLDBResult* total = addResult(summary, QStringLiteral("VALOR"), RL::riSum, 0);
        total->SetText(QStringLiteral("Total geral: "));
        total->SetDisplayMask(QStringLiteral("#,##0.00"));
        addResult(summary, QStringLiteral("VALOR"), RL::riCount, 300)->SetText(QStringLiteral("Registros: "));
        addResult(summary, QStringLiteral("VALOR"), RL::riAverage, 450)->SetText(QStringLiteral("Média: "));
        addInfo(addBand(report, RL::btFooter, 30), RL::itPageNumber, QStringLiteral("Página "));
    }
};

TEST_F(BandEngine, GroupedReportPrintsHeadersDetailsGroupTotalsAndSummaryInOrder)
{
    // The rows are inserted out of order. The expected listing has Norte first and the names in
    // order within each region.
    insertSales({{"Sul", "Carla", 30},
                 {"Norte", "Ana", 100},
                 {"Sul", "Davi", 20},
                 {"Norte", "Bruno", 50.5},
                 {"Sul", "Eva", 10}});
    buildGroupedReport();
    prepare();
    ASSERT_EQ(pages.pageCount(), 1);
    EXPECT_EQ(pages.Title(), QStringLiteral("Vendas por região"));
    // Worked totals: Norte 100 + 50.5 = 150,50, Sul 30 + 20 + 10 = 60,00, grand total 210,50,
    // count 5, average 210.5 / 5 = 42.1. The average has no display mask, so it prints as "42,1".
    // The comma separator comes from the format settings.
    const QStringList expected = {"-- page 1",
                                  "Vendas por região",
                                  "Norte",
                                  "Ana",
                                  "100,00",
                                  "Bruno",
                                  "50,50",
                                  "Total: 150,50",
                                  "Sul",
                                  "Carla",
                                  "30,00",
                                  "Davi",
                                  "20,00",
                                  "Eva",
                                  "10,00",
                                  "Total: 60,00",
                                  "Total geral: 210,50",
                                  "Registros: 5",
                                  "Média: 42,1",
                                  "Página 1"};
    EXPECT_EQ(allTexts(), expected);
}

TEST_F(BandEngine, BandsThatDoNotFitMoveToTheNextPageWithHeadersAndFootersOnEveryPage)
{
    insertNumberedSales(100);
    report->SetDataSource(source);
    addLabel(addBand(report, RL::btHeader, 40), QStringLiteral("Cabeçalho"));
    addText(addBand(report, RL::btDetail, 20), QStringLiteral("VALOR"));
    addInfo(addBand(report, RL::btFooter, 30), RL::itPageNumber, QStringLiteral("Página "));
    // With 48 details to a page, the 100 records split into 48 + 48 + 4.
    prepare();
    // A4 with 10 mm margins: 1046.5 pixels inside; 40 of header and 30 of footer leave room
    // for 48 details of 20.
    ASSERT_EQ(pages.pageCount(), 3);
    QStringList values;
    for (int p = 0; p < pages.pageCount(); ++p) {
        QStringList texts = pageTexts(pages, p);
        EXPECT_EQ(texts.first(), QStringLiteral("Cabeçalho"));
        EXPECT_EQ(texts.last(), QStringLiteral("Página %1").arg(p + 1));
        // The header and the footer are the first and last texts of a page, so size minus 2 is the
        // number of details.
        EXPECT_EQ(texts.size() - 2, p < 2 ? 48 : 4) << "page " << p + 1;
        values << texts.mid(1, texts.size() - 2);
    }
    QStringList all;
    for (int i = 1; i <= 100; ++i)
        all << QString::number(i);
    // Joining the pages' details must give 1 to 100 with no record lost or repeated at a page
    // break.
    EXPECT_EQ(values, all);
    // The footer sits on the bottom margin, the header on the top one.
    const Pages::Page first = pages.page(0);
    // 38 pixels is the 10 mm margin. The footer's top is the page height 1122.5, less the bottom
    // margin 38 and its own height 30, which is 1054.5.
    EXPECT_NEAR(first.items.front().rect.top(), 38, 0.5);
    EXPECT_NEAR(first.items.back().rect.top(), 1122.5 - 38 - 30, 0.5);
}

// The last page number can only be known once every page exists, yet it appears on each page. With
// a 20-pixel footer, 1026.5 pixels hold 51 details, so 120 records make 51 + 51 + 18, which is 3
// pages.
TEST_F(BandEngine, PageNumberOfLastPageIsFilledInOnEveryPage)
{
    insertNumberedSales(120);
    report->SetDataSource(source);
    addText(addBand(report, RL::btDetail, 20), QStringLiteral("VALOR"));
    TRLBand* footer = addBand(report, RL::btFooter, 20);
    addInfo(footer, RL::itPageNumber, QStringLiteral("Página "), 0);
    addInfo(footer, RL::itLastPageNumber, QStringLiteral("de "), 100);
    // A page-preview info with no text prints "page/last" as in "2/3".
    addInfo(footer, RL::itPagePreview, QString(), 300);
    prepare();
    ASSERT_EQ(pages.pageCount(), 3);
    for (int p = 0; p < 3; ++p) {
        const QStringList texts = pageTexts(pages, p);
        EXPECT_EQ(texts.mid(texts.size() - 3),
                  QStringList({QStringLiteral("Página %1").arg(p + 1), QStringLiteral("de 3"),
                               QStringLiteral("%1/3").arg(p + 1)}));
    }
}

TEST_F(BandEngine, SubDetailPrintsTheItemsOfEachSaleWithItsOwnTotal)
{
    insertSales({{"Norte", "Ana", 100}, {"Norte", "Bruno", 50}, {"Sul", "Carla", 30}});
    // The sales get IDs 1 to 3 in insertion order, as the expected output shows: Ana has two
    // items, Bruno none and Carla one.
    connection->ExecuteDirect(
        QStringLiteral("INSERT INTO ITENS VALUES (1, 'Caneta', 2), (1, 'Lápis', 3), (3, 'Papel', 7)"));
    TZQuery* items =
        addQuery(QStringLiteral("Itens"), QStringLiteral("SELECT * FROM ITENS WHERE VENDA = :ID ORDER BY PRODUTO"));
    items->SetDataSource(source);
    auto* itemSource = new TDataSource(form.get());
    itemSource->SetDataSet(items);

    report->SetDataSource(source);
    addText(addBand(report, RL::btDetail, 20), QStringLiteral("CLIENTE"));
    auto* sub = new TRLSubDetail(form.get());
    sub->SetName(QStringLiteral("Itens1"));
    sub->SetDataSource(itemSource);
    // Without print-empty, a sale with no items prints neither item bands nor the item footer.
    // That is why nothing follows "Bruno".
    sub->SetPrintEmpty(false);
    sub->SetBounds(0, 20000, 100, 60);
    sub->SetParent(report);
    TRLBand* itemBand = addBand(sub, RL::btDetail, 16);
    // The item controls and the item sum are bound to the item source instead of the report's own.
    addText(itemBand, QStringLiteral("PRODUTO"), 40)->SetDataSource(itemSource);
    addText(itemBand, QStringLiteral("QTD"), 200)->SetDataSource(itemSource);
    TRLDBResult* sum = addResult(addBand(sub, RL::btFooter, 16), QStringLiteral("QTD"), RL::riSum, 200);
    sum->SetDataSource(itemSource);
    sum->SetText(QStringLiteral("Itens: "));
    prepare();
    EXPECT_EQ(allTexts(), QStringList({"-- page 1", "Ana", "Caneta", "2", "Lápis", "3", "Itens: 5", "Bruno", "Carla",
                                       "Papel", "7", "Itens: 7"}));
}

TEST_F(BandEngine, DetailGridFillsItsColumnsRowByRow)
{
    // Seven records in three columns make rows of 3, 3 and 1.
    insertNumberedSales(7);
    report->SetDataSource(source);
    auto* grid = new TRLDetailGrid(form.get());
    grid->SetColCount(3);
    grid->SetBounds(0, 10000, 100, 30);
    grid->SetParent(report);
    grid->SetHeight(30);
    addText(grid, QStringLiteral("VALOR"), 0, 50);
    prepare();
    const Pages::Page page = pages.page(0);
    ASSERT_EQ(page.items.size(), 7u);
    const double column = (794.0 - 76) / 3; // A4 width inside 10 mm margins, in three
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(page.items[size_t(i)].text, QString::number(i + 1));
        // Across the rows, record i sits in column i % 3 and row i / 3. For example, the fifth
        // value (i = 4) is at left 38 + 239.3 and top 38 + 30.
        EXPECT_NEAR(page.items[size_t(i)].rect.left(), 38 + (i % 3) * column, 1) << i;
        EXPECT_NEAR(page.items[size_t(i)].rect.top(), 38 + (i / 3) * 30, 0.5) << i;
    }

    // Down the columns: cells of 300 pixels, three to a column of the 1046.5 inside the margins.
    grid->SetOrganization(RL::goInColumns);
    grid->SetHeight(300);
    prepare();
    const Pages::Page down = pages.page(0);
    ASSERT_EQ(down.items.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(down.items[size_t(i)].rect.left(), 38 + (i / 3) * column, 1) << i;
        // Down the columns, record i sits in column i / 3 and row i % 3. A fourth cell would need
        // 1200 pixels, more than the 1046.5 available, so each column takes three. The fifth value
        // (i = 4) is at column 1 and top 338.
        EXPECT_NEAR(down.items[size_t(i)].rect.top(), 38 + (i % 3) * 300, 0.5) << i;
    }
}

TEST_F(BandEngine, WrappedMemoTallerThanAPageContinuesOnTheNextPages)
{
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("Linha %1").arg(i);
    TRLBand* band = addBand(report, RL::btDetail, 20);
    auto* memo = new TRLMemo(form.get());
    memo->SetParent(band);
    memo->SetBounds(0, 0, 300, 20);
    memo->SetWordWrap(true);
    // 150 lines cannot fit in one page, so the engine has to split this single memo across pages.
    memo->Lines()->SetText(lines.join(u'\n'));
    prepare();
    ASSERT_GE(pages.pageCount(), 2) << dumpPages(pages).left(2000).toStdString();
    QStringList printed;
    for (int p = 0; p < pages.pageCount(); ++p)
        for (const QString& text : pageTexts(pages, p))
            printed << text.split(u'\n', Qt::SkipEmptyParts);
    // Equality proves every line printed once and in order across the breaks.
    EXPECT_EQ(printed, lines);
}

TEST_F(BandEngine, BandBeforePrintEventCanSkipARecord)
{
    insertSales({{"Norte", "Ana", 100}, {"Norte", "Bruno", 5}, {"Sul", "Carla", 30}});
    report->SetDataSource(source);
    TRLBand* detail = addBand(report, RL::btDetail, 20);
    addText(detail, QStringLiteral("CLIENTE"));
    Handlers handlers;
    detail->SetBeforePrint(TMethod{&handlers, QStringLiteral("DetailBeforePrint")});
    // The query is opened before prepare so FieldByName has a field to return. An open dataset is
    // read as it is, so the handler sees the current record as the engine moves.
    query->Open();
    handlers.valor = query->FieldByName(QStringLiteral("VALOR"));
    prepare();
    // Bruno's 5 is below 20, so his row is not printed.
    EXPECT_EQ(allTexts(), QStringList({"-- page 1", "Ana", "Carla"}));
}

TEST_F(BandEngine, GroupBreaksOnAFormulaAndChainedReportsGoOnNumberingPages)
{
    insertSales({{"Norte", "Ana", 1}, {"Norte", "André", 2}, {"Norte", "Bruno", 3}});
    report->SetDataSource(source);
    TRLGroup* group = addGroup(report, QString());
    // The group breaks when the formula's value changes. "Ana" and "André" both give "A" and
    // "Bruno" gives "B", so "Letra" prints twice.
    group->SetDataFormula(QStringLiteral("Copy(CLIENTE, 1, 1)"));
    addLabel(addBand(group, RL::btHeader, 20), QStringLiteral("Letra"));
    addText(addBand(group, RL::btDetail, 20), QStringLiteral("CLIENTE"));
    addInfo(addBand(report, RL::btFooter, 20), RL::itPageNumber, QStringLiteral("p"));

    // A second report without data: its detail prints once per record its handler supplies.
    auto* next = new TRLReport(form.get());
    next->SetParent(form.get());
    Handlers handlers;
    next->SetOnNeedData(TMethod{&handlers, QStringLiteral("NeedData")});
    // The record number of a report without data counts the records its need-data handler answered
    // true for.
    addInfo(addBand(next, RL::btDetail, 20), RL::itRecNo, QStringLiteral("registro "));
    TRLBand* nextFooter = addBand(next, RL::btFooter, 20);
    addInfo(nextFooter, RL::itPageNumber, QStringLiteral("p"));
    addInfo(nextFooter, RL::itLastPageNumber, QStringLiteral("/"), 100);
    report->SetNextReport(next);
    prepare();
    // The chained report goes on from page 2, and its last-page number counts the pages of both
    // reports.
    EXPECT_EQ(allTexts(), QStringList({"-- page 1", "Letra", "Ana", "André", "Letra", "Bruno", "p1", "-- page 2",
                                       "registro 1", "registro 2", "registro 3", "p2", "/2"}));
}

TEST_F(BandEngine, PaperOrientationMarginsAndBandsThatGrowWithTheirText)
{
    insertSales({{"Norte", "Ana", 1},
                 {"Norte", "Bruno da Silva Sauro Pereira Lima Nogueira Albuquerque", 2},
                 {"Sul", "Carla", 3}});
    report->PageSetup()->SetPaperSize(RL::fpLetter);
    report->PageSetup()->SetOrientation(RL::poLandscape);
    report->Margins()->SetLeftMargin(20);
    report->Margins()->SetTopMargin(15);
    report->SetDataSource(source);
    auto* memo = new TRLDBMemo(form.get());
    memo->SetParent(addBand(report, RL::btDetail, 20));
    memo->SetDataSource(source);
    memo->SetDataField(QStringLiteral("CLIENTE"));
    memo->SetWordWrap(true);
    // The memo is 2 pixels below its band's top and 16 high, leaving 2 pixels below it in the
    // 20-pixel band.
    memo->SetBounds(0, 2, 80, 16);
    prepare();
    const Pages::Page page = pages.page(0);
    // 279 mm at 96 pixels per inch is 279 / 25.4 * 96 ≈ 1054.5 pixels. 216 mm gives ≈ 816.4.
    EXPECT_NEAR(page.size.width(), 1054.5, 1); // 279 x 216 mm
    EXPECT_NEAR(page.size.height(), 816.4, 1);
    // Each of the three records prints one memo.
    ASSERT_EQ(page.items.size(), 3u);
    const double left = RL::mmToPixels(20), top = RL::mmToPixels(15);
    EXPECT_EQ(page.items[0].rect.topLeft(), QPointF(left, top + 2));
    // The long name wraps over several lines; its band grows and the next record moves down.
    EXPECT_GT(page.items[1].rect.height(), 40);
    // The grown band ends where the memo's text does, so the next record's memo starts its own
    // 2-pixel offset below that.
    EXPECT_NEAR(page.items[2].rect.top(), page.items[1].rect.bottom() + 2, 0.5);
}

TEST_F(BandEngine, AClosedDataSourceIsReadForwardOnlyAndClosedAgainAnOpenOneIsReadAsItIs)
{
    insertNumberedSales(5);
    report->SetDataSource(source);
    TRLBand* detail = addBand(report, RL::btDetail, 20);
    addText(detail, QStringLiteral("VALOR"));
    Handlers handlers;
    handlers.dataSet = query;
    detail->SetBeforePrint(TMethod{&handlers, QStringLiteral("NoteMode")});
    prepare();
    // A dataset that was closed is opened forward-only for the run. Afterwards it is closed again
    // and its forward-only flag is restored to false.
    EXPECT_TRUE(handlers.forwardOnly);
    EXPECT_FALSE(query->Active());
    EXPECT_FALSE(query->ForwardOnly());
    EXPECT_EQ(pageTexts(pages, 0), QStringList({"1", "2", "3", "4", "5"}));

    query->Open();
    prepare();
    // An already open dataset is read in its own mode and left open.
    EXPECT_FALSE(handlers.forwardOnly);
    EXPECT_TRUE(query->Active());
    EXPECT_EQ(pageTexts(pages, 0), QStringList({"1", "2", "3", "4", "5"}));
}

TEST_F(BandEngine, EmptyDataPrintsTitleAndSummaryOrNothingWithoutPrintEmpty)
{
    report->SetDataSource(source);
    addLabel(addBand(report, RL::btTitle, 20), QStringLiteral("Título"));
    addText(addBand(report, RL::btDetail, 20), QStringLiteral("CLIENTE"));
    addResult(addBand(report, RL::btSummary, 20), QStringLiteral("VALOR"), RL::riCount)->SetText(QStringLiteral("n="));
    prepare();
    // With no records the detail prints nothing, but the title and the summary still print, and
    // the count is 0.
    EXPECT_EQ(allTexts(), QStringList({"-- page 1", "Título", "n=0"}));
    report->SetPrintEmpty(false);
    prepare();
    // Without print-empty, an empty dataset yields no pages at all.
    EXPECT_EQ(pages.pageCount(), 0);
}

// Each fault is reported naming the control, and no page is kept.
TEST_F(BandEngine, BadInputGivesAnErrorNamingTheControlAndKeepsNoPages)
{
    struct Case {
        const char* name;
        // build adds the one fault of a case to an otherwise working report on a fresh fixture.
        std::function<void(ReportFixture&)> build;
        QStringList mustMention;
    };
    insertNumberedSales(60);
    const QList<Case> cases = {
        {"unknown field",
         [](ReportFixture& f) { f.addText(f.addBand(f.report, RL::btDetail, 20), "NAO_EXISTE", 0, 100, "TextoRuim"); },
         {"TextoRuim", "NAO_EXISTE"}},
        {"dataset that cannot open",
         [](ReportFixture& f) { f.query->SQL()->SetText("SELECT * FROM NAO_HA"); },
         {"RLReport1", "Vendas"}},
        {"formula that does not parse",
         [](ReportFixture& f) {
             f.addResult(f.addBand(f.report, RL::btSummary, 20), "VALOR", RL::riSum, 0, "Soma")
                 ->SetDataFormula("VALOR * (2");
         },
         {"Soma", "VALOR * (2"}},
        {"picture that does not decode",
         [](ReportFixture& f) {
             auto* image = new TRLDBImage(f.form.get());
             image->SetName("Foto");
             image->SetParent(f.addBand(f.report, RL::btDetail, 40));
             image->SetDataSource(f.source);
             image->SetDataField("CLIENTE");
         },
         {"Foto", "CLIENTE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own fixture so a fault such as a broken SQL text does not carry into
        // the next case. TestBody has to be defined because gtest declares it pure, and SetUp is
        // called by hand since gtest only does that for the registered test.
        struct Fresh : ReportFixture {
            void TestBody() override {}
        } f;
        f.SetUp();
        f.insertNumberedSales(60);
        f.report->SetDataSource(f.source);
        // A valid detail with a known field is added first, so the only error is the one the case
        // adds.
        f.addText(f.addBand(f.report, RL::btDetail, 20), "CLIENTE");
        c.build(f);
        try {
            f.prepare();
            // ADD_FAILURE rather than FAIL, so the loop still checks the page count and goes on to
            // the remaining cases.
            ADD_FAILURE() << "no error";
        } catch (const EReportError& e) {
            for (const QString& word : c.mustMention)
                EXPECT_TRUE(e.message().contains(word)) << e.message().toStdString();
        }
        EXPECT_EQ(f.pages.pageCount(), 0);
    }
}

TEST_F(BandEngine, DatasetFailingMidRunIsReportedAndNothingIsKept)
{
    // 200 records are more than fit on two pages, so the failure comes about 120 records in, after
    // pages have already been laid out. Those pages must still be discarded.
    insertNumberedSales(200);
    report->SetDataSource(source);
    addText(addBand(report, RL::btDetail, 20), QStringLiteral("VALOR"));
    Handlers handlers;
    handlers.dieAfter = 120;
    // The AfterScroll handler is set through Qt's property system as a TMethod variant.
    query->setProperty("AfterScroll", QVariant::fromValue(TMethod{&handlers, QStringLiteral("VendasAfterScroll")}));
    try {
        prepare();
        FAIL() << "no error";
    } catch (const EReportError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("connection lost"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("RLReport1"))) << e.message().toStdString();
    }
    EXPECT_EQ(pages.pageCount(), 0);
}

TEST_F(BandEngine, CancelledPreparationEndsCleanlyWithoutPagesOrOutputFile)
{
    insertNumberedSales(500);
    report->SetDataSource(source);
    addText(addBand(report, RL::btDetail, 20), QStringLiteral("VALOR"));
    CancelAfter cancel(2);
    // Called on the engine directly with the sink, the cancellation surfaces as EReportCancelled
    // and discards the pages laid out so far.
    EXPECT_THROW(engine->prepare(pages, &cancel), EReportCancelled);
    EXPECT_EQ(pages.pageCount(), 0);

    // Through the report, as a run saves it: the progress window's Cancel leaves no file.
    registerReportEngine();
    // The factory is global, so it is saved here and restored at the end for the later tests.
    const auto savedFactory = progressWindowFactory();
    // With show-progress on, the report asks this factory for its progress sink. This one cancels
    // at page 3.
    progressWindowFactory() = [](TRLReport&) { return std::make_unique<CancelAfter>(3); };
    report->SetShowProgress(true);
    const QString file = dir.filePath(QStringLiteral("tessary.rpf"));
    EXPECT_THROW(report->SaveToFile(file), EReportCancelled);
    // A cancelled save must not leave a partial file behind.
    EXPECT_FALSE(QFile::exists(file));
    progressWindowFactory() = savedFactory;
}

#include "bandenginetest.moc"
