// The design view of report components: how the report lays its bands out inside its margins,
// what print controls show, the checks on property values, and what the page looks like.

#include "reportclasses.h"

#include "platform/base/classregistry.h"
#include "platform/base/errors.h"
#include "platform/controls/form.h"
#include "platform/db/datasource.h"
#include "platform/report/rlband.h"
#include "platform/report/rlbarcode.h"
#include "platform/report/rldbtext.h"
#include "platform/report/rldraw.h"
#include "platform/report/rlgroup.h"
#include "platform/report/rlimage.h"
#include "platform/report/rlmemo.h"
#include "platform/report/rlpanel.h"
#include "platform/report/rlpreview.h"
#include "platform/report/rlreport.h"
#include "platform/report/rlrichtext.h"
#include "platform/report/rlsubdetail.h"
#include "platform/report/rlsysteminfo.h"

#include <QDir>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Creates a band owned by owner and placed in parent. The bounds given here are only a starting
// point: inside a report, group or sub-detail the tests expect the band to be restacked, so the
// container decides its Top, Left and Width.
TRLBand* addBand(TComponent* owner, TWinControl* parent, const QString& name, RL::TRLBandType type, int top, int height)
{
    auto* band = new TRLBand(owner);
    band->SetName(name);
    band->SetBandType(type);
    band->SetBounds(0, top, 100, height);
    band->SetParent(parent);
    return band;
}

// The report form a new report starts from: a report at (112, 32) with a header, a detail and a
// footer band.
struct DesignForm {
    // Owns every component created below, so the raw pointers stay valid for as long as this
    // object lives.
    std::unique_ptr<TForm> form = std::make_unique<TForm>();
    TRLReport* report = nullptr;
    TRLBand* header = nullptr;
    TRLBand* detail = nullptr;
    TRLBand* footer = nullptr;

    DesignForm()
    {
        form->SetName(QStringLiteral("FormForma"));
        // 1032 by 1200 holds the whole page placed at (112, 32): 112 + 794 = 906 and 32 + 1123 =
        // 1155, so screenshots include every edge of the report.
        form->SetBounds(0, 0, 1032, 1200);
        report = new TRLReport(form.get());
        report->SetName(QStringLiteral("RLReport1"));
        // Passes the report's own Width and Height, so only the position changes and the default
        // page size stays.
        report->SetBounds(112, 32, report->Width(), report->Height());
        report->SetParent(form.get());
        // The tops 0, 60 and 90 leave gaps between the bands, which the report is expected to
        // close when it stacks them.
        header = addBand(form.get(), report, QStringLiteral("RLBand1"), RL::btHeader, 0, 51);
        detail = addBand(form.get(), report, QStringLiteral("RLBand2"), RL::btDetail, 60, 24);
        footer = addBand(form.get(), report, QStringLiteral("RLBand3"), RL::btFooter, 90, 24);
    }
};

TEST(ReportDesign, NewReportIsAnA4PageWithItsBandsInsideTenMillimetreMargins)
{
    DesignForm d;
    // A4 is 210 by 297 mm, which at 96 pixels per inch is 793.7 by 1122.5, rounded to 794 by 1123.
    EXPECT_EQ(d.report->Width(), 794);
    EXPECT_EQ(d.report->Height(), 1123);
    EXPECT_EQ(d.report->PageSetup()->PaperSize(), RL::fpA4);
    EXPECT_EQ(d.report->PageSetup()->Orientation(), RL::poPortrait);
    EXPECT_DOUBLE_EQ(d.report->Margins()->LeftMargin(), 10.0);
    EXPECT_TRUE(d.report->ForcePrepare());
    EXPECT_EQ(d.report->Font()->Name(), QStringLiteral("Arial"));
    EXPECT_EQ(d.report->Font()->Height(), -13);
    EXPECT_EQ(d.report->Color(), TColor(Colors::clWhite));

    // A 10 mm margin is 37.8 pixels, rounded to 38, so bands start at x 38 and are 794 - 2 * 38 =
    // 718 wide. They are stacked without gaps from the top margin: header 38 to 89, detail 89 to
    // 113, footer 113 to 137.
    const QList<std::tuple<TRLBand*, int, int>> expected = {
        {d.header, 38, 51}, {d.detail, 89, 24}, {d.footer, 113, 24}};
    for (const auto& [band, top, height] : expected) {
        SCOPED_TRACE(band->Name().toStdString());
        EXPECT_EQ(band->Left(), 38);
        EXPECT_EQ(band->Width(), 718);
        EXPECT_EQ(band->Top(), top);
        EXPECT_EQ(band->Height(), height);
    }
    EXPECT_EQ(d.detail->BandType(), RL::btDetail);
    // A band built with no owner and no settings also defaults to detail.
    EXPECT_EQ(TRLBand().BandType(), RL::btDetail);
}

TEST(ReportDesign, BandsRestackWhenTheyMoveResizeOrTheMarginsChange)
{
    DesignForm d;
    // The header grows by 9, so the detail moves from 89 to 98 and the footer from 113 to 122.
    d.header->SetHeight(60);
    EXPECT_EQ(d.detail->Top(), 98);
    EXPECT_EQ(d.footer->Top(), 122);

    // A band dragged below the footer keeps the place of its kind: the page header stays on top.
    d.header->SetTop(500);
    EXPECT_EQ(d.header->Top(), 38);
    EXPECT_EQ(d.detail->Top(), 98);
    // Made a page footer it goes below the detail band; among footers the order of Top holds.
    d.header->SetBandType(RL::btFooter);
    EXPECT_EQ(d.detail->Top(), 38);
    EXPECT_EQ(d.header->Top(), 62);
    EXPECT_EQ(d.footer->Top(), 122);
    // Top 500 now puts it after the old footer: detail at 38, footer at 62, then 62 + 24 = 86.
    d.header->SetTop(500);
    EXPECT_EQ(d.detail->Top(), 38);
    EXPECT_EQ(d.footer->Top(), 62);
    EXPECT_EQ(d.header->Top(), 86);

    // 20 mm is 75.6 pixels, rounded to 76, and the right margin stays 38, so the width is 680. A
    // zero top margin puts the first band at 0.
    d.report->Margins()->SetLeftMargin(20);
    d.report->Margins()->SetTopMargin(0);
    EXPECT_EQ(d.detail->Left(), 76);
    EXPECT_EQ(d.detail->Width(), 794 - 76 - 38);
    EXPECT_EQ(d.detail->Top(), 0);

    // A hidden band leaves no gap.
    d.footer->SetVisible(false);
    // With the detail at 0 to 24 and the footer hidden, the last band follows straight after the
    // detail.
    EXPECT_EQ(d.header->Top(), 24);
}

TEST(ReportDesign, PageSetupSizesTheReport)
{
    DesignForm d;
    d.report->PageSetup()->SetOrientation(RL::poLandscape);
    // Switching orientation swaps the two sides, and with 10 mm margins the band width is 1123 - 2
    // * 38.
    EXPECT_EQ(d.report->Width(), 1123);
    EXPECT_EQ(d.report->Height(), 794);
    EXPECT_EQ(d.detail->Width(), 1123 - 76);

    d.report->PageSetup()->SetOrientation(RL::poPortrait);
    d.report->PageSetup()->SetPaperSize(RL::fpLetter);
    // Letter is 8.5 inches wide, and 8.5 * 96 = 816.
    EXPECT_EQ(d.report->Width(), 816);
    EXPECT_EQ(d.report->Height(), 1054);

    d.report->PageSetup()->SetPaperSize(RL::fpCustom);
    d.report->PageSetup()->SetPaperWidth(100);
    d.report->PageSetup()->SetPaperHeight(50);
    // A custom page of 100 by 50 mm is 377.95 by 188.98 pixels, rounded to 378 by 189.
    EXPECT_EQ(d.report->Width(), 378);
    EXPECT_EQ(d.report->Height(), 189);
}

TEST(ReportDesign, GroupsAndSubDetailsStackTheirOwnBands)
{
    DesignForm d;
    auto* group = new TRLGroup(d.form.get());
    group->SetName(QStringLiteral("RLGroup1"));
    // Top 95 lies inside the detail band (89 to 113), so the group lands after it at 113 and the
    // footer is pushed to 113 + 80.
    group->SetBounds(0, 95, 10, 80);
    group->SetParent(d.report);
    EXPECT_EQ(group->Top(), 113); // between the detail and the footer
    EXPECT_EQ(group->Width(), 718);
    EXPECT_EQ(d.footer->Top(), 193);

    auto* groupHeader = addBand(d.form.get(), group, QStringLiteral("RLBand4"), RL::btHeader, 30, 20);
    auto* groupDetail = addBand(d.form.get(), group, QStringLiteral("RLBand5"), RL::btDetail, 40, 20);
    // A group has no margins of its own, so its bands start at 0, 0 and take the group's full
    // width.
    EXPECT_EQ(groupHeader->Left(), 0);
    EXPECT_EQ(groupHeader->Top(), 0);
    EXPECT_EQ(groupDetail->Top(), 20);
    EXPECT_EQ(groupDetail->Width(), 718);
    // Bands that need more room than the group has (a band pasted below its last one) make it
    // grow, and the footer moves down with it.
    auto* groupFooter = addBand(d.form.get(), group, QStringLiteral("RLBand7"), RL::btFooter, 500, 50);
    // The footer goes after the group header (0 to 20) and group detail (20 to 40), at 40. Since
    // 40 + 50 = 90 exceeds the 80-pixel group, the group grows to 90 and the page footer moves to
    // 113 + 90.
    EXPECT_EQ(groupFooter->Top(), 40);
    EXPECT_EQ(group->Height(), 90);
    EXPECT_EQ(d.footer->Top(), 203);

    auto* sub = new TRLSubDetail(d.form.get());
    sub->SetParent(d.report);
    auto* subBand = addBand(d.form.get(), sub, QStringLiteral("RLBand6"), RL::btDetail, 10, 16);
    EXPECT_EQ(subBand->Top(), 0);
    EXPECT_EQ(subBand->Width(), sub->Width());

    // Separators may repeat or trail and names may carry spaces; only the trimmed, non-empty names
    // are kept.
    group->SetDataFields(QStringLiteral(" CLIENTE ;; DATA;"));
    EXPECT_EQ(group->dataFieldList(), QStringList({QStringLiteral("CLIENTE"), QStringLiteral("DATA")}));
}

// Bands, groups and sub-details stand in the order the report prints them, whatever order and
// places they were put in: a group placed low on the page goes above the page footer, not below
// it, and one with no place of its own (Top 0) does not go above the page header.
TEST(ReportDesign, StackedChildrenFollowThePrintOrderOfTheirKind)
{
    DesignForm d;
    // No bounds are set, so the group starts with Top 0.
    auto* group = new TRLGroup(d.form.get());
    group->SetName(QStringLiteral("RLGroup1"));
    group->SetParent(d.report);
    auto* after = new TRLSubDetail(d.form.get());
    after->SetName(QStringLiteral("Depois"));
    // Positioning, not Top, decides where a sub-detail prints: this one goes with the summaries
    // despite Top 2, and the next one goes with the titles despite Top 900.
    after->SetPositioning(RL::btSummary);
    after->SetBounds(0, 2, 10, 20);
    after->SetParent(d.report);
    auto* before = new TRLSubDetail(d.form.get());
    before->SetName(QStringLiteral("Antes"));
    before->SetPositioning(RL::btTitle);
    before->SetBounds(0, 900, 10, 20);
    before->SetParent(d.report);
    // The bands are added with their Top values out of print order, so the expected sequence can
    // only come from their kinds.
    addBand(d.form.get(), d.report, QStringLiteral("Rodape"), RL::btColumnFooter, 1, 10);
    addBand(d.form.get(), d.report, QStringLiteral("Sumario"), RL::btSummary, 3, 10);
    addBand(d.form.get(), d.report, QStringLiteral("Colunas"), RL::btColumnHeader, 700, 10);
    addBand(d.form.get(), d.report, QStringLiteral("Titulo"), RL::btTitle, 800, 10);
    addBand(d.form.get(), d.report, QStringLiteral("Detalhe"), RL::btDetail, 1000, 10);
    // Lists the children's names ordered by Top, which is their stacked order on the page.
    auto order = [&] {
        QList<std::pair<int, QString>> stacked;
        for (TControl* c : d.report->controls())
            stacked.append({c->Top(), c->Name()});
        std::sort(stacked.begin(), stacked.end());
        QStringList names;
        for (const auto& [top, name] : stacked)
            names << name;
        return names.join(QLatin1Char(' ')).toStdString();
    };
    EXPECT_EQ(order(), "RLBand1 Titulo Colunas Antes RLGroup1 RLBand2 Detalhe Depois Sumario Rodape RLBand3");

    // In a group: its headers, its records, its footers.
    addBand(d.form.get(), group, QStringLiteral("G3"), RL::btFooter, 0, 10);
    addBand(d.form.get(), group, QStringLiteral("G2"), RL::btDetail, 5, 10);
    addBand(d.form.get(), group, QStringLiteral("G1"), RL::btHeader, 50, 10);
    QStringList inGroup;
    // Visits each row of the group and collects whatever starts on it, which lists the group's
    // bands from top to bottom; a band starting at or below the group's height would be missed.
    for (int top = 0; top < group->Height(); ++top)
        for (TControl* c : group->controls())
            if (c->Top() == top)
                inGroup << c->Name();
    EXPECT_EQ(inGroup, QStringList({QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3")}));

    // A sub-detail moved to print before the records moves up with it.
    after->SetPositioning(RL::btHeader);
    EXPECT_EQ(order(), "RLBand1 Titulo Colunas Antes Depois RLGroup1 RLBand2 Detalhe Sumario Rodape RLBand3");
}

TEST(ReportDesign, BandOutsideAReportStaysWhereItIsPut)
{
    TForm form;
    auto* panel = new TRLPanel(&form);
    panel->SetParent(&form);
    // A panel does not stack its children, so the band keeps the top and width that addBand gave
    // it.
    auto* band = addBand(&form, panel, QStringLiteral("RLBand1"), RL::btTitle, 7, 20);
    EXPECT_EQ(band->Top(), 7);
    EXPECT_EQ(band->Width(), 100);
    // A panel aligned to the client fills its band.
    DesignForm d;
    auto* inBand = new TRLPanel(d.form.get());
    inBand->SetParent(d.detail);
    // Client alignment inside the detail band takes the band's full 718 by 24 area, starting at
    // the band's own origin.
    inBand->SetControlAlign(RL::faClient);
    EXPECT_EQ(inBand->BoundsRect(), QRect(0, 0, 718, 24));
    // A band put into another band, wherever it was put there, lies along that band's top, as
    // wide as it.
    auto* nested = addBand(d.form.get(), d.header, QStringLiteral("RLBand7"), RL::btDetail, 200, 16);
    EXPECT_EQ(nested->BoundsRect(), QRect(0, 0, 718, 16));
}

TEST(ReportDesign, PrintControlsShowTheirTextOrTheirFieldInBrackets)
{
    TForm form;
    auto* source = new TDataSource(&form);
    // Each case builds one control and gives the text its design view should show.
    struct Case {
        const char* what;
        std::function<TRLCustomControl*()> make;
        QString shown;
    };
    const QList<Case> cases = {
        {"label with caption",
         [&] {
             auto* c = new TRLLabel(&form);
             c->SetCaption(QStringLiteral("Cliente:"));
             return c;
         },
         QStringLiteral("Cliente:")},
        {"new label shows its name",
         [&] {
             auto* c = new TRLLabel(&form);
             c->SetName(QStringLiteral("RLLabel7"));
             return c;
         },
         QStringLiteral("RLLabel7")},
        {"db text with field",
         [&] {
             auto* c = new TRLDBText(&form);
             c->SetDataSource(source);
             // The field name is shown in brackets in place of a value.
             c->SetDataField(QStringLiteral("CODIGO"));
             return c;
         },
         QStringLiteral("[CODIGO]")},
        {"db text with prefix, no field",
         [&] {
             auto* c = new TRLDBText(&form);
             c->SetName(QStringLiteral("RLDBtext1"));
             // With no field set, the prefix text comes before the control's name in brackets.
             c->SetText(QStringLiteral("Cod: "));
             return c;
         },
         QStringLiteral("Cod: [RLDBtext1]")},
        {"result sum",
         [&] {
             auto* c = new TRLDBResult(&form);
             c->SetDataField(QStringLiteral("VALOR"));
             // A result shows its aggregate with the field inside the brackets.
             c->SetInfo(RL::riSum);
             return c;
         },
         QStringLiteral("[riSum(VALOR)]")},
        {"result of a formula",
         [&] {
             auto* c = new TRLDBResult(&form);
             // A formula takes the place where a field name would go.
             c->SetDataFormula(QStringLiteral("QTD*PRECO"));
             c->SetInfo(RL::riAverage);
             return c;
         },
         QStringLiteral("[riAverage(QTD*PRECO)]")},
        {"system info",
         [&] {
             auto* c = new TRLSystemInfo(&form);
             c->SetInfo(RL::itPageNumber);
             c->SetText(QStringLiteral("Página: "));
             return c;
         },
         QStringLiteral("Página: [PageNumber]")},
        {"memo lines",
         [&] {
             auto* c = new TRLMemo(&form);
             // The trailing newline leaves no empty last line in the design text.
             c->Lines()->SetText(QStringLiteral("um\ndois\n"));
             return c;
         },
         QStringLiteral("um\ndois")},
        {"db memo",
         [&] {
             auto* c = new TRLDBMemo(&form);
             c->SetDataField(QStringLiteral("OBS"));
             return c;
         },
         QStringLiteral("[OBS]")},
        {"rich text",
         [&] {
             auto* c = new TRLRichText(&form);
             c->Lines()->SetText(
                 QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Ol\\'e1 \\b mundo\\b0\\par}"));
             return c;
         },
         QStringLiteral("Olá mundo")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each lambda runs only here, so every control is created while its case is being traced.
        EXPECT_EQ(c.make()->designText(), c.shown);
    }
    auto* barcode = new TRLDBBarcode(&form);
    barcode->SetDataField(QStringLiteral("EAN"));
    // Barcodes are checked through codeText rather than designText, with the same bracketed field.
    EXPECT_EQ(barcode->codeText(), QStringLiteral("[EAN]"));
}

TEST(ReportDesign, AFreedDataSourceLeavesNoDanglingReference)
{
    TForm form;
    auto* source = new TDataSource(&form);
    auto* report = new TRLReport(&form);
    auto* text = new TRLDBText(&form);
    auto* sub = new TRLSubDetail(&form);
    report->SetDataSource(source);
    text->SetDataSource(source);
    sub->SetDataSource(source);
    // Deletes the data source while all three components still refer to it; each must then hold
    // null rather than a freed pointer.
    delete source;
    EXPECT_EQ(report->DataSource(), nullptr);
    EXPECT_EQ(text->DataSource(), nullptr);
    EXPECT_EQ(sub->DataSource(), nullptr);
}

TEST(ReportDesign, AutoSizeFollowsTheTextWhileDesigning)
{
    TForm form;
    auto* label = new TRLLabel(&form);
    label->SetCaption(QStringLiteral("x"));
    // The label is never set to AutoSize here, yet its width follows the caption, so auto-sizing
    // is on by default.
    const int narrow = label->Width();
    label->SetCaption(QStringLiteral("a much longer caption than before"));
    EXPECT_GT(label->Width(), narrow);
    label->SetAutoSize(false);
    // With AutoSize off, the width that was set holds however long the caption grows.
    label->SetWidth(20);
    label->SetCaption(QStringLiteral("again a long caption that would not fit"));
    EXPECT_EQ(label->Width(), 20);

    auto* memo = new TRLMemo(&form);
    memo->SetAutoSize(true);
    memo->Lines()->SetText(QStringLiteral("1\n2\n3\n4\n"));
    const int four = memo->Height();
    memo->Lines()->Add(QStringLiteral("5"));
    EXPECT_GT(memo->Height(), four);
    // Auto-sizing a memo changes only its height, and the width stays at 185.
    EXPECT_EQ(memo->Width(), 185);
}

TEST(ReportDesign, ValuesThatCannotBePrintedAreRefused)
{
    TRLReport report;
    TRLDetailGrid grid;
    TRLBarcode barcode;
    TRLBand band;
    TRLPreview preview;
    // Each setter should throw EConvertError and keep the old value, which the checks after the
    // loop confirm.
    const QList<std::pair<const char*, std::function<void()>>> cases = {
        {"negative margin", [&] { report.Margins()->SetLeftMargin(-1); }},
        {"margin not a number", [&] { report.Margins()->SetTopMargin(std::nan("")); }},
        {"paper width 0", [&] { report.PageSetup()->SetPaperWidth(0); }},
        {"paper height of 6 metres", [&] { report.PageSetup()->SetPaperHeight(6000); }},
        {"no columns", [&] { grid.SetColCount(0); }},
        {"negative column spacing", [&] { grid.SetColSpacing(-2); }},
        {"no carbon copy", [&] { band.SetCarbonCopies(0); }},
        {"bar ratio 0", [&] { barcode.SetRatio(0); }},
        {"zoom 0", [&] { preview.SetZoomFactor(0); }},
    };
    for (const auto& [what, set] : cases) {
        SCOPED_TRACE(what);
        EXPECT_THROW(set(), EConvertError);
    }
    EXPECT_DOUBLE_EQ(report.Margins()->LeftMargin(), 10.0);
    // Had the zero paper width been taken, the report width would no longer be 794.
    EXPECT_EQ(report.Width(), 794);
    EXPECT_EQ(grid.ColCount(), 1);
    EXPECT_EQ(band.CarbonCopies(), 1);
}

TEST(ReportDesign, EveryReportClassIsCreatedThroughTheRegistry)
{
    registerReportTestClasses();
    TForm form;
    // Creates each class by its registered name on a form, then checks that it comes back with
    // exactly that class and owner.
    for (const QMetaObject* mo : reportClasses()) {
        SCOPED_TRACE(mo->className());
        if (!mo->inherits(&TComponent::staticMetaObject))
            continue; // the PDF document information is a nested object
        TComponent* c = CreateComponent(QString::fromLatin1(mo->className()), &form);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->metaObject(), mo);
        EXPECT_EQ(c->Owner(), &form);
    }
}

// Counts the pixels of `image` inside `rect` for which `test` holds.
int countPixels(const QImage& image, const QRect& rect, const std::function<bool(QColor)>& test)
{
    // QRect's right() and bottom() are inclusive, hence <= in both loops.
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            n += test(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

TEST(ReportDesign, TheReportLooksLikeAWhitePageWithLabelledBandStrips)
{
    DesignForm d;
    // A silver form makes the page's white stand out, so the pixel checks can tell the page from
    // the background.
    d.form->SetColor(Colors::clSilver);
    auto* title = new TRLLabel(d.form.get());
    title->SetName(QStringLiteral("RLLabel1"));
    title->SetCaption(QStringLiteral("Relatório de Clientes"));
    title->Font()->SetHeight(-20);
    // Keeps the label's current size and only moves it, in coordinates relative to the header band
    // it joins next.
    title->SetBounds(250, 12, title->Width(), title->Height());
    title->SetParent(d.header);
    auto* field = new TRLDBText(d.form.get());
    field->SetName(QStringLiteral("RLDBText1"));
    field->SetDataField(QStringLiteral("NOME"));
    field->SetBounds(8, 4, field->Width(), field->Height());
    field->SetParent(d.detail);
    auto* page = new TRLSystemInfo(d.form.get());
    page->SetInfo(RL::itPageNumber);
    page->SetText(QStringLiteral("Página "));
    page->SetBounds(560, 4, page->Width(), page->Height());
    page->SetParent(d.footer);

    d.form->Show();
    // Grabs the rendered form and converts it to a fixed 32-bit format, so pixelColor comparisons
    // are exact.
    const QImage image = d.form->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString dir = qEnvironmentVariable("TESSARY_SCREENSHOT_DIR", QDir::tempPath());
    // Saved for inspection in the directory named by the environment variable, or in the temporary
    // directory if it is unset.
    image.save(dir + QStringLiteral("/tessary-report-design.png"));

    // Band and control rects are relative to the report, so every point on the page is offset by
    // the report's corner.
    const QPoint origin(d.report->Left(), d.report->Top());
    auto at = [&](int x, int y) { return image.pixelColor(origin + QPoint(x, y)); };
    // White inside the page, in the margins as on the paper, silver outside it.
    EXPECT_EQ(at(20, 20), QColor(Qt::white));
    EXPECT_EQ(at(400, 900), QColor(Qt::white));
    // 20 pixels left of the page and 200 down shows the silver form colour, 192, 192, 192.
    EXPECT_EQ(image.pixelColor(origin - QPoint(20, 0) + QPoint(0, 200)), QColor(192, 192, 192));
    // Each band's frame starts at its corner, inside the margins.
    for (TRLBand* band : {d.header, d.detail, d.footer}) {
        SCOPED_TRACE(band->Name().toStdString());
        // A 1 by 6 strip starting at the band's top-left corner must hold a few frame pixels.
        const QRect leftEdge(origin + band->BoundsRect().topLeft(), QSize(1, 6));
        EXPECT_GT(countPixels(image, leftEdge, [](QColor c) { return c != QColor(Qt::white); }), 2);
        // 4 pixels further left lies in the 38-pixel margin, which stays white.
        EXPECT_EQ(at(band->Left() - 4, band->Top() + 2), QColor(Qt::white));
    }
    // Caption text and band captions leave dark pixels where they are written.
    auto dark = [](QColor c) { return c.lightness() < 100; };
    // Child rects are relative to their band, and the band's rect is relative to the report, so
    // both offsets are added.
    EXPECT_GT(countPixels(image, title->BoundsRect().translated(origin + d.header->BoundsRect().topLeft()), dark), 20);
    EXPECT_GT(countPixels(image, field->BoundsRect().translated(origin + d.detail->BoundsRect().topLeft()), dark), 10);
    // A 90 by 12 area 38 pixels below the header's top, near the bottom of the 51-pixel band,
    // where the band's caption is expected.
    const QRect headerCaption(origin + QPoint(d.header->Left() + 2, d.header->Top() + 38), QSize(90, 12));
    EXPECT_GT(countPixels(image, headerCaption, [](QColor c) { return c != QColor(Qt::white); }), 20);
}

}

namespace {

TEST(ReportDesign, EveryKindOfReportControlDrawsItsDesignView)
{
    DesignForm d;
    TForm* f = d.form.get();
    // A taller header gives room for the panel at y 60 below the other controls.
    d.header->SetHeight(120);
    // Names, positions and then parents the control, so its bounds are set before it joins the
    // parent.
    auto place = [&](TRLCustomControl* c, const QString& name, TWinControl* parent, QRect bounds) {
        c->SetName(name);
        c->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
        c->SetParent(parent);
        return c;
    };
    auto* angle = new TRLAngleLabel(f);
    angle->SetAngle(90);
    angle->SetCaption(QStringLiteral("Vertical"));
    place(angle, QStringLiteral("RLAngleLabel1"), d.header, {4, 4, 20, 70});
    auto* memo = new TRLMemo(f);
    memo->Lines()->SetText(QStringLiteral("Rua das Flores, 12\nCentro\n"));
    place(memo, QStringLiteral("RLMEMO1"), d.header, {40, 4, 150, 40});
    auto* image = new TRLImage(f);
    QImage logo(32, 32, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    image->Picture()->setImage(logo);
    place(image, QStringLiteral("RLImage1"), d.header, {200, 4, 40, 40});
    place(new TRLDBImage(f), QStringLiteral("RLDBImage1"), d.header, {250, 4, 60, 60});
    auto* draw = new TRLDraw(f);
    draw->SetDrawKind(RL::dkElipse);
    place(draw, QStringLiteral("RLDraw1"), d.header, {320, 4, 60, 40});
    auto* barcode = new TRLBarcode(f);
    barcode->SetCaption(QStringLiteral("7891234567895"));
    place(barcode, QStringLiteral("RLBarcode1"), d.header, {390, 4, 150, 50});
    auto* rich = new TRLRichText(f);
    rich->Lines()->SetText(QStringLiteral("{\\rtf1 Texto \\b rico\\b0}"));
    place(rich, QStringLiteral("RLRichText1"), d.header, {550, 4, 150, 17});
    auto* panel = new TRLPanel(f);
    panel->Borders()->SetSides(RL::sdAll);
    place(panel, QStringLiteral("RLPanel1"), d.header, {40, 60, 150, 50});

    auto* group = new TRLGroup(f);
    group->SetDataFields(QStringLiteral("CIDADE"));
    // The report stacks the group, sub-detail and grid itself, so the tops 100, 110 and 120 only
    // suggest their order.
    place(group, QStringLiteral("RLGroup1"), d.report, {0, 100, 10, 60});
    addBand(f, group, QStringLiteral("RLBand4"), RL::btHeader, 0, 20);
    auto* sub = new TRLSubDetail(f);
    place(sub, QStringLiteral("RLSubDetail1"), d.report, {0, 110, 10, 50});
    auto* grid = new TRLDetailGrid(f);
    grid->SetColCount(3);
    place(grid, QStringLiteral("RDetailGrid1"), d.report, {0, 120, 10, 40});

    d.form->Show();
    const QImage shot = d.form->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString dir = qEnvironmentVariable("TESSARY_SCREENSHOT_DIR", QDir::tempPath());
    shot.save(dir + QStringLiteral("/tessary-report-controls.png"));

    // Adds each ancestor's offset up to the form, giving the control's rect in the screenshot's
    // coordinates.
    auto onForm = [&](TControl* c) {
        QRect r = c->BoundsRect();
        for (TWinControl* p = c->Parent(); p && p != d.form.get(); p = p->Parent())
            r.translate(p->BoundsRect().topLeft());
        return r;
    };
    auto notWhite = [](QColor c) { return c != QColor(Qt::white); };
    for (TRLCustomControl* c :
         std::initializer_list<TRLCustomControl*>{angle, memo, image, draw, barcode, rich, panel, group, sub, grid}) {
        SCOPED_TRACE(c->Name().toStdString());
        // More than 20 non-white pixels inside its rect shows that the control drew something.
        EXPECT_GT(countPixels(shot, onForm(c), notWhite), 20);
    }
    // The logo's dark blue must appear at the centre of the image control's rect.
    EXPECT_EQ(shot.pixelColor(onForm(image).center()), QColor(Qt::darkBlue));
}

}
