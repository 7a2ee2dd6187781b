// Report forms through the component stream: a report with bands, a group, a sub-detail, print
// controls bound to data sources, a memo, an image and filters is written, read back into a new
// form and compared; the text form shows what is stored; bad values in a stream fail clearly.

#include "reportclasses.h"

#include "platform/base/errors.h"
#include "platform/base/objecttext.h"
#include "platform/base/reader.h"
#include "platform/base/writer.h"
#include "platform/controls/form.h"
#include "platform/db/datasource.h"
#include "platform/report/rlband.h"
#include "platform/report/rlbarcode.h"
#include "platform/report/rldbtext.h"
#include "platform/report/rldraftfilter.h"
#include "platform/report/rldraw.h"
#include "platform/report/rlexpressionparser.h"
#include "platform/report/rlgroup.h"
#include "platform/report/rlhtmlfilter.h"
#include "platform/report/rlimage.h"
#include "platform/report/rlmemo.h"
#include "platform/report/rlpanel.h"
#include "platform/report/rlpdffilter.h"
#include "platform/report/rlpreview.h"
#include "platform/report/rlreport.h"
#include "platform/report/rlrichfilter.h"
#include "platform/report/rlrichtext.h"
#include "platform/report/rlsubdetail.h"
#include "platform/report/rlsysteminfo.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include "streamhelpers.h"

#include <memory>

namespace {

// Creates a T owned by owner and named name. if constexpr keeps SetParent from being compiled for
// non-control types such as TDataSource or the filters, and a null parent leaves a control
// unparented.
template <class T> T* make(TComponent* owner, const QString& name, TWinControl* parent = nullptr)
{
    auto* c = new T(owner);
    c->SetName(name);
    if constexpr (std::is_base_of_v<TControl, T>) {
        if (parent)
            c->SetParent(parent);
    }
    return c;
}

// A report form with one of every kind of report component, each given values that differ from
// its defaults.
std::unique_ptr<TForm> buildReportForm()
{
    // The form owns every component made below through its owner argument, so releasing the
    // unique_ptr frees them all.
    auto form = std::make_unique<TForm>();
    TForm* f = form.get();
    f->SetName(QStringLiteral("FormForma"));
    f->SetBounds(0, 0, 1032, 676);

    // Two data sources: the report and most data-bound controls use DsClientes, and the sub-detail
    // and its band use DsItens. The test checks they read back as those same objects, not as
    // copies.
    auto* clientes = make<TDataSource>(f, QStringLiteral("DsClientes"));
    auto* itens = make<TDataSource>(f, QStringLiteral("DsItens"));

    auto* report = make<TRLReport>(f, QStringLiteral("RLReport1"));
    // Only the position changes; the size stays the report's own, which the round-trip test
    // expects to read back as 816 by 1054.
    report->SetBounds(112, 32, report->Width(), report->Height());
    report->SetParent(f);
    report->SetDataSource(clientes);
    report->SetTitle(QStringLiteral("Clientes"));
    report->SetForcePrepare(false);
    report->Margins()->SetLeftMargin(15);
    report->Margins()->SetBottomMargin(12.5);
    report->PageSetup()->SetPaperSize(RL::fpLetter);
    report->Borders()->SetSides(RL::sdAll);
    report->Borders()->SetWidth(2);

    // Each band is made without a parent, given its type and bounds, and only then parented. The
    // top and height given here are only a request: the test expects the report to place its bands
    // itself, stacked from the top margin.
    auto band = [&](const QString& name, RL::TRLBandType type, int top, int height, TWinControl* parent) {
        auto* b = make<TRLBand>(f, name, nullptr);
        b->SetBandType(type);
        b->SetBounds(0, top, 10, height);
        b->SetParent(parent);
        return b;
    };
    // Expected to be placed at top 38 from the top margin; with height 51, the detail band then
    // starts at 89.
    auto* header = band(QStringLiteral("RLBand1"), RL::btHeader, 0, 51, report);
    auto* detail = band(QStringLiteral("RLBand2"), RL::btDetail, 100, 24, report);
    // The group and sub-detail sit among the bands: the group should land at 89 + 24 = 113, and
    // after its 70, the sub-detail's 60 and the grid's 30 the footer lands at 273.
    auto* group = make<TRLGroup>(f, QStringLiteral("RLGroup1"));
    group->SetBounds(0, 200, 10, 70);
    group->SetParent(report);
    // The group's fields are given as one semicolon-separated string and are read back as that
    // same string.
    group->SetDataFields(QStringLiteral("CIDADE;UF"));
    group->SetPageBreaking(RL::pbBeforePrint);
    band(QStringLiteral("RLBand4"), RL::btHeader, 0, 20, group);
    auto* sub = make<TRLSubDetail>(f, QStringLiteral("RLSubDetail1"));
    sub->SetBounds(0, 300, 10, 60);
    sub->SetParent(report);
    sub->SetDataSource(itens);
    sub->SetPositioning(RL::btSummary);
    auto* subBand = band(QStringLiteral("RLBand5"), RL::btDetail, 0, 18, sub);
    auto* grid = make<TRLDetailGrid>(f, QStringLiteral("RDetailGrid1"));
    grid->SetBounds(0, 400, 10, 30);
    grid->SetParent(report);
    grid->SetColCount(3);
    grid->SetColSpacing(2.5);
    auto* footer = band(QStringLiteral("RLBand3"), RL::btFooter, 500, 24, report);
    // Turning on one side by itself is what the test expects to make Sides read back as sdCustom.
    footer->Borders()->SetDrawTop(true);
    footer->Borders()->SetColor(Colors::clNavy);

    auto* title = make<TRLLabel>(f, QStringLiteral("RLLabel1"), header);
    title->SetCaption(QStringLiteral("Relação de Clientes"));
    title->SetAlignment(RL::taCenter);
    title->Font()->SetStyle(TFont::fsBold);
    title->Font()->SetHeight(-19);
    // These bounds are expected back exactly as stored; reading does not re-measure the label from
    // its caption and font.
    title->SetBounds(200, 8, 180, 22);
    auto* angle = make<TRLAngleLabel>(f, QStringLiteral("RLAngleLabel1"), header);
    angle->SetCaption(QStringLiteral("Rascunho"));
    angle->SetAngle(45);
    auto* logo = make<TRLImage>(f, QStringLiteral("RLImage1"), header);
    // A 4 by 3 image filled red, so the read-back check can compare both its size and one pixel's
    // colour.
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    logo->Picture()->setImage(picture);
    logo->SetStretch(true);

    auto* nome = make<TRLDBText>(f, QStringLiteral("RLDBtext1"), detail);
    nome->SetDataSource(clientes);
    nome->SetDataField(QStringLiteral("NOME"));
    nome->SetBounds(8, 4, 200, 16);
    auto* valor = make<TRLDBResult>(f, QStringLiteral("RLDBResul1"), footer);
    valor->SetDataSource(clientes);
    valor->SetDataField(QStringLiteral("VALOR"));
    valor->SetInfo(RL::riSum);
    valor->SetDisplayMask(QStringLiteral("#,##0.00"));
    valor->SetAlignment(RL::taRightJustify);
    auto* obs = make<TRLDBMemo>(f, QStringLiteral("RLDBMEMO1"), detail);
    obs->SetDataSource(clientes);
    obs->SetDataField(QStringLiteral("OBS"));
    auto* foto = make<TRLDBImage>(f, QStringLiteral("RLDBImage1"), detail);
    foto->SetDataSource(clientes);
    foto->SetDataField(QStringLiteral("FOTO"));
    foto->SetScaled(true);
    auto* item = make<TRLDBText>(f, QStringLiteral("RLDBtext2"), subBand);
    item->SetDataSource(itens);
    item->SetDataField(QStringLiteral("PRODUTO"));
    auto* page = make<TRLSystemInfo>(f, QStringLiteral("RLsystemInfo1"), footer);
    page->SetInfo(RL::itPageNumber);
    page->SetText(QStringLiteral("Página: "));
    auto* memo = make<TRLMemo>(f, QStringLiteral("RLMEMO1"), footer);
    // The trailing newline ends the second line; the test expects exactly two lines back, with no
    // empty third one.
    memo->Lines()->SetText(QStringLiteral("Linha um\nLinha dois\n"));
    memo->SetWordWrap(false);
    auto* rich = make<TRLRichText>(f, QStringLiteral("RLRichText1"), footer);
    rich->Lines()->Add(QStringLiteral("{\\rtf1 texto}"));
    auto* panel = make<TRLPanel>(f, QStringLiteral("RLPanel1"), footer);
    // faRight is expected to pin the panel to the footer's right edge, which the test checks as
    // Left equal to the footer width minus the panel width.
    panel->SetControlAlign(RL::faRight);
    panel->SetTransparent(false);
    panel->SetColor(Colors::clYellow);
    auto* draw = make<TRLDraw>(f, QStringLiteral("RLDraw1"), panel);
    draw->SetDrawKind(RL::dkElipse);
    draw->Pen()->SetWidth(2);
    auto* code = make<TRLBarcode>(f, QStringLiteral("RLBarcode1"), footer);
    code->SetCaption(QStringLiteral("7891234567895"));
    code->SetBarcodeType(RL::bcEAN13);
    auto* dbCode = make<TRLDBBarcode>(f, QStringLiteral("RLDBBarcode1"), detail);
    dbCode->SetDataSource(clientes);
    dbCode->SetDataField(QStringLiteral("EAN"));
    dbCode->SetOrientation(RL::boBottomToTop);
    auto* dbRich = make<TRLDBRichText>(f, QStringLiteral("RLDBRichText1"), detail);
    dbRich->SetDataSource(clientes);
    dbRich->SetDataField(QStringLiteral("NOTA"));

    auto* pdf = make<TRLPDFFilter>(f, QStringLiteral("RLPDFFilter1"));
    pdf->SetDisplayName(QStringLiteral("PDF document"));
    pdf->DocumentInfo()->SetAuthor(QStringLiteral("ORVEK SOFTWARE"));
    pdf->DocumentInfo()->SetProducer(QStringLiteral("Tessary Report Tool"));
    pdf->SetShowProgress(false);
    auto* html = make<TRLHTMLFilter>(f, QStringLiteral("RLHTMLFilter1"));
    html->SetDocumentStyle(RL::dsCSS2);
    html->SetFileName(QStringLiteral("/tmp/clientes.htm"));
    // Made and given its display name in one chain, since nothing else refers to it.
    make<TRLRichFilter>(f, QStringLiteral("RLRichFilter1"))
        ->SetDisplayName(QStringLiteral("Format Rich ( Word or OpenOffice)"));
    auto* draft = make<TRLDraftFilter>(f, QStringLiteral("Matricial"));
    draft->SetEjectMethod(RL::ejForceWithCode);
    draft->SetFormSelection(RL::fs80Cols);
    // The default filter is set after the PDF filter exists and is checked after reading to be the
    // object of that name in the copy.
    report->SetDefaultFilter(pdf);
    make<TRLExpressionParser>(f, QStringLiteral("RLExpressionParser1"))->SetExpression(QStringLiteral("VALOR*2"));
    // The preview has no parent; the test expects it to read back with a null parent.
    make<TRLPreview>(f, QStringLiteral("RLPreview1"))->SetZoomFactor(150);
    return form;
}

class ReportStream : public ::testing::Test
{
protected:
    // registerReportTestClasses registers every report class before each test so that streams can
    // create them by class name.
    void SetUp() override { registerReportTestClasses(); }
};

TEST_F(ReportStream, ReportFormRoundTripsWithEveryComponentAndValue)
{
    auto original = buildReportForm();
    const QByteArray bytes = writeRoot(original.get());
    TForm copy;
    readRoot(bytes, &copy);
    // Equal counts show that reading neither drops nor duplicates any owned component.
    EXPECT_EQ(copy.ComponentCount(), original->ComponentCount());

    // A missing name is recorded as a failure and null is returned, so one run can list each lost
    // component.
    auto find = [&](const char* name) {
        TComponent* c = copy.FindComponent(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    };
    auto* report = qobject_cast<TRLReport*>(find("RLReport1"));
    ASSERT_NE(report, nullptr);
    auto* clientes = qobject_cast<TDataSource*>(find("DsClientes"));
    auto* itens = qobject_cast<TDataSource*>(find("DsItens"));
    EXPECT_EQ(report->Parent(), &copy);
    // Left and top are the values set above; 816 by 1054 is the size the report kept, since only
    // its position was changed.
    EXPECT_EQ(report->BoundsRect(), QRect(112, 32, 816, 1054));
    EXPECT_EQ(report->DataSource(), clientes);
    EXPECT_EQ(report->Title(), QStringLiteral("Clientes"));
    EXPECT_FALSE(report->ForcePrepare());
    // The top margin was never set and reads back as 10.
    EXPECT_DOUBLE_EQ(report->Margins()->LeftMargin(), 15.0);
    EXPECT_DOUBLE_EQ(report->Margins()->TopMargin(), 10.0);
    EXPECT_DOUBLE_EQ(report->Margins()->BottomMargin(), 12.5);
    EXPECT_EQ(report->PageSetup()->PaperSize(), RL::fpLetter);
    EXPECT_EQ(report->Borders()->Sides(), RL::sdAll);
    EXPECT_TRUE(report->Borders()->DrawLeft() && report->Borders()->DrawBottom());
    EXPECT_EQ(report->Borders()->Width(), 2);
    EXPECT_EQ(report->DefaultFilter(), find("RLPDFFilter1"));

    // The bands, in the order and at the places the report gives them.
    const QList<std::tuple<const char*, RL::TRLBandType, int, int>> bands = {
        {"RLBand1", RL::btHeader, 38, 51}, {"RLBand2", RL::btDetail, 89, 24}, {"RLBand3", RL::btFooter, 273, 24}};
    // Each band should span the report between its margins: left 57, width 816 - 57 - 38 = 721,
    // whatever width was asked for when it was built.
    for (const auto& [name, type, top, height] : bands) {
        SCOPED_TRACE(name);
        auto* b = qobject_cast<TRLBand*>(find(name));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Parent(), report);
        EXPECT_EQ(b->BandType(), type);
        EXPECT_EQ(b->BoundsRect(), QRect(57, top, 816 - 57 - 38, height));
    }
    auto* footer = qobject_cast<TRLBand*>(find("RLBand3"));
    EXPECT_EQ(footer->Borders()->Sides(), RL::sdCustom);
    EXPECT_TRUE(footer->Borders()->DrawTop());
    EXPECT_FALSE(footer->Borders()->DrawLeft());
    EXPECT_EQ(footer->Borders()->Color(), TColor(Colors::clNavy));

    auto* group = qobject_cast<TRLGroup*>(find("RLGroup1"));
    EXPECT_EQ(group->DataFields(), QStringLiteral("CIDADE;UF"));
    EXPECT_EQ(group->PageBreaking(), RL::pbBeforePrint);
    // 113 is the detail band's top 89 plus its height 24.
    EXPECT_EQ(group->Top(), 113);
    EXPECT_EQ(qobject_cast<TRLBand*>(find("RLBand4"))->Parent(), group);
    EXPECT_EQ(qobject_cast<TRLBand*>(find("RLBand4"))->BandType(), RL::btHeader);
    auto* sub = qobject_cast<TRLSubDetail*>(find("RLSubDetail1"));
    EXPECT_EQ(sub->DataSource(), itens);
    EXPECT_EQ(sub->Positioning(), RL::btSummary);
    EXPECT_EQ(qobject_cast<TRLBand*>(find("RLBand5"))->Parent(), sub);
    auto* grid = qobject_cast<TRLDetailGrid*>(find("RDetailGrid1"));
    EXPECT_EQ(grid->ColCount(), 3);
    EXPECT_DOUBLE_EQ(grid->ColSpacing(), 2.5);

    auto* title = qobject_cast<TRLLabel*>(find("RLLabel1"));
    EXPECT_EQ(title->Caption(), QStringLiteral("Relação de Clientes"));
    EXPECT_EQ(title->BoundsRect(), QRect(200, 8, 180, 22)); // as stored, not re-measured
    EXPECT_EQ(title->Alignment(), RL::taCenter);
    EXPECT_EQ(title->Font()->Style(), TFont::TFontStyles(TFont::fsBold));
    // The font name was never set on the label; it comes from the report.
    EXPECT_EQ(title->Font()->Name(), QStringLiteral("Arial")); // from the report
    EXPECT_DOUBLE_EQ(qobject_cast<TRLAngleLabel*>(find("RLAngleLabel1"))->Angle(), 45.0);
    auto* logo = qobject_cast<TRLImage*>(find("RLImage1"));
    EXPECT_EQ(logo->Picture()->image().size(), QSize(4, 3));
    EXPECT_EQ(logo->Picture()->image().pixelColor(1, 1), QColor(Qt::red));
    EXPECT_TRUE(logo->Stretch());

    auto* nome = qobject_cast<TRLDBText*>(find("RLDBtext1"));
    EXPECT_EQ(nome->DataSource(), clientes);
    EXPECT_EQ(nome->DataField(), QStringLiteral("NOME"));
    auto* valor = qobject_cast<TRLDBResult*>(find("RLDBResul1"));
    EXPECT_EQ(valor->Info(), RL::riSum);
    EXPECT_EQ(valor->DisplayMask(), QStringLiteral("#,##0.00"));
    EXPECT_EQ(valor->Alignment(), RL::taRightJustify);
    EXPECT_EQ(qobject_cast<TRLDBMemo*>(find("RLDBMEMO1"))->DataField(), QStringLiteral("OBS"));
    EXPECT_TRUE(qobject_cast<TRLDBImage*>(find("RLDBImage1"))->Scaled());
    EXPECT_EQ(qobject_cast<TRLDBText*>(find("RLDBtext2"))->DataSource(), itens);
    auto* page = qobject_cast<TRLSystemInfo*>(find("RLsystemInfo1"));
    EXPECT_EQ(page->Info(), RL::itPageNumber);
    EXPECT_EQ(page->Text(), QStringLiteral("Página: "));
    auto* memo = qobject_cast<TRLMemo*>(find("RLMEMO1"));
    EXPECT_EQ(memo->Lines()->toStringList(), QStringList({QStringLiteral("Linha um"), QStringLiteral("Linha dois")}));
    EXPECT_FALSE(memo->WordWrap());
    EXPECT_EQ(qobject_cast<TRLRichText*>(find("RLRichText1"))->Lines()->Count(), 1);
    auto* panel = qobject_cast<TRLPanel*>(find("RLPanel1"));
    EXPECT_EQ(panel->ControlAlign(), RL::faRight);
    EXPECT_EQ(panel->Color(), TColor(Colors::clYellow));
    EXPECT_EQ(panel->Left(), footer->Width() - panel->Width());
    auto* draw = qobject_cast<TRLDraw*>(find("RLDraw1"));
    EXPECT_EQ(draw->Parent(), panel);
    EXPECT_EQ(draw->DrawKind(), RL::dkElipse);
    EXPECT_EQ(draw->Pen()->Width(), 2);
    EXPECT_EQ(qobject_cast<TRLBarcode*>(find("RLBarcode1"))->BarcodeType(), RL::bcEAN13);
    EXPECT_EQ(qobject_cast<TRLDBBarcode*>(find("RLDBBarcode1"))->Orientation(), RL::boBottomToTop);
    EXPECT_EQ(qobject_cast<TRLDBRichText*>(find("RLDBRichText1"))->DataField(), QStringLiteral("NOTA"));

    auto* pdf = qobject_cast<TRLPDFFilter*>(find("RLPDFFilter1"));
    EXPECT_EQ(pdf->DisplayName(), QStringLiteral("PDF document"));
    EXPECT_EQ(pdf->DocumentInfo()->Author(), QStringLiteral("ORVEK SOFTWARE"));
    EXPECT_EQ(pdf->DocumentInfo()->Producer(), QStringLiteral("Tessary Report Tool"));
    EXPECT_FALSE(pdf->ShowProgress());
    auto* html = qobject_cast<TRLHTMLFilter*>(find("RLHTMLFilter1"));
    EXPECT_EQ(html->DocumentStyle(), RL::dsCSS2);
    EXPECT_EQ(html->FileName(), QStringLiteral("/tmp/clientes.htm"));
    EXPECT_EQ(qobject_cast<TRLRichFilter*>(find("RLRichFilter1"))->DisplayName(),
              QStringLiteral("Format Rich ( Word or OpenOffice)"));
    auto* draft = qobject_cast<TRLDraftFilter*>(find("Matricial"));
    EXPECT_EQ(draft->EjectMethod(), RL::ejForceWithCode);
    EXPECT_EQ(draft->FormSelection(), RL::fs80Cols);
    EXPECT_EQ(qobject_cast<TRLExpressionParser*>(find("RLExpressionParser1"))->Expression(), QStringLiteral("VALOR*2"));
    auto* preview = qobject_cast<TRLPreview*>(find("RLPreview1"));
    EXPECT_EQ(preview->Parent(), nullptr);
    EXPECT_EQ(preview->ZoomFactor(), 150);

    // Written again, the copy gives the same bytes.
    const QByteArray again = writeRoot(&copy);
    EXPECT_EQ(again, bytes);
    // When the bytes differ, both streams are split into text lines and the first differing line
    // is reported with up to eight lines of context starting six before it, joined by '/'. If one
    // stream is only longer, no line differs and only the EXPECT_EQ above reports it.
    if (again != bytes) {
        const QStringList a = toText(again).split(QStringLiteral("\r\n"));
        const QStringList b = toText(bytes).split(QStringLiteral("\r\n"));
        for (int i = 0; i < std::min(a.size(), b.size()); ++i) {
            if (a.at(i) != b.at(i)) {
                ADD_FAILURE() << "line " << i << ": " << a.at(i).toStdString() << " | was: " << b.at(i).toStdString()
                              << " | " << a.mid(std::max(0, i - 6), 8).join(QLatin1Char('/')).toStdString();
                break;
            }
        }
    }
}

// A report and two bands with almost no settings, to check that the writer stores only what
// differs from each default.
TEST_F(ReportStream, OnlyValuesThatDifferFromTheDefaultsAreStored)
{
    TForm form;
    form.SetName(QStringLiteral("FormForma"));
    auto* report = make<TRLReport>(&form, QStringLiteral("RLReport1"), &form);
    auto* band = make<TRLBand>(&form, QStringLiteral("RLBand1"), report);
    band->SetBandType(RL::btHeader);
    make<TRLBand>(&form, QStringLiteral("RLBand2"), report);
    const QString text = toText(writeRoot(&form));
    EXPECT_TRUE(text.contains(QStringLiteral("object RLBand1: TRLBand")));
    EXPECT_TRUE(text.contains(QStringLiteral("BandType = btHeader")));
    // Only RLBand1's line may appear, because RLBand2 keeps the default band type.
    EXPECT_EQ(text.count(QStringLiteral("BandType")), 1); // btDetail is the default
    EXPECT_FALSE(text.contains(QStringLiteral("Margins")));
    EXPECT_FALSE(text.contains(QStringLiteral("PageSetup")));
    EXPECT_FALSE(text.contains(QStringLiteral("ForcePrepare")));
    EXPECT_FALSE(text.contains(QStringLiteral("Font."))); // the bands follow the report's font

    // A custom paper width of 80 is stored. The height is never set, and the read-back size is
    // expected to be 80 by 297.
    report->PageSetup()->SetPaperSize(RL::fpCustom);
    report->PageSetup()->SetPaperWidth(80);
    const QString custom = toText(writeRoot(&form));
    EXPECT_TRUE(custom.contains(QStringLiteral("PageSetup.PaperSize = fpCustom")));
    EXPECT_TRUE(custom.contains(QStringLiteral("PageSetup.PaperWidth = 80")));
    TForm copy;
    readRoot(writeRoot(&form), &copy);
    const auto* setup = qobject_cast<TRLReport*>(copy.FindComponent(QStringLiteral("RLReport1")))->PageSetup();
    EXPECT_EQ(setup->orientedSizeMM(), QSizeF(80, 297));
}

// A colour given to a band (in the property editor, by a script before it prints) shows: the band
// is no longer transparent. One it follows from its parent, or one read from a file beside
// Transparent left at its default, changes nothing of what the file said.
TEST_F(ReportStream, AColourGivenToABandEndsItsTransparency)
{
    // RLBand1 has a colour with ParentColor off but no Transparent line, and RLBand2 has nothing;
    // both are expected to read back still transparent.
    const QString text = QStringLiteral("object FormForma: TForm\r\n"
                                        "  object RLReport1: TRLReport\r\n"
                                        "    object RLBand1: TRLBand\r\n"
                                        "      Color = clAqua\r\n"
                                        "      ParentColor = False\r\n"
                                        "    end\r\n"
                                        "    object RLBand2: TRLBand\r\n"
                                        "    end\r\n"
                                        "  end\r\n"
                                        "end\r\n");
    TForm form;
    readRoot(toBinary(text), &form);
    auto* report = qobject_cast<TRLReport*>(form.FindComponent(QStringLiteral("RLReport1")));
    auto* read = qobject_cast<TRLBand*>(form.FindComponent(QStringLiteral("RLBand1")));
    auto* plain = qobject_cast<TRLBand*>(form.FindComponent(QStringLiteral("RLBand2")));
    ASSERT_TRUE(report && read && plain);
    EXPECT_TRUE(read->Transparent());
    EXPECT_TRUE(plain->Transparent());
    // The plain band follows the report's new colour through its parent, and that alone does not
    // end its transparency.
    report->SetColor(TColor(Colors::clSilver));
    EXPECT_EQ(plain->Color(), TColor(Colors::clSilver));
    EXPECT_TRUE(plain->Transparent());
    // A colour set on the band itself ends its transparency, and the writer then stores
    // Transparent = False.
    plain->SetColor(TColor(Colors::clYellow));
    EXPECT_FALSE(plain->Transparent());
    EXPECT_TRUE(toText(writeRoot(&form)).contains(QStringLiteral("Transparent = False")));
}

// A report given in text form, landscape and with a 5 left margin, is converted to binary and
// read.
TEST_F(ReportStream, AReportWrittenInTextFormReads)
{
    const QString text = QStringLiteral("object FormForma: TForm\r\n"
                                        "  object RLReport1: TRLReport\r\n"
                                        "    Left = 112\r\n"
                                        "    Top = 32\r\n"
                                        "    Width = 1123\r\n"
                                        "    Height = 794\r\n"
                                        "    Margins.LeftMargin = 5.000000000000000000\r\n"
                                        "    PageSetup.Orientation = poLandscape\r\n"
                                        "    Title = 'Vendas'\r\n"
                                        "    object RLBand1: TRLBand\r\n"
                                        "      Left = 19\r\n"
                                        "      Top = 38\r\n"
                                        "      Width = 1066\r\n"
                                        "      Height = 40\r\n"
                                        "      BandType = btTitle\r\n"
                                        "      object RLSystemInfo1: TRLSystemInfo\r\n"
                                        "        Left = 900\r\n"
                                        "        Top = 4\r\n"
                                        "        Width = 77\r\n"
                                        "        Height = 16\r\n"
                                        "        Info = itFullDate\r\n"
                                        "      end\r\n"
                                        "    end\r\n"
                                        "  end\r\n"
                                        "end\r\n");
    TForm form;
    readRoot(toBinary(text), &form);
    auto* report = qobject_cast<TRLReport*>(form.FindComponent(QStringLiteral("RLReport1")));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->BoundsRect(), QRect(112, 32, 1123, 794));
    EXPECT_EQ(report->PageSetup()->Orientation(), RL::poLandscape);
    auto* band = qobject_cast<TRLBand*>(form.FindComponent(QStringLiteral("RLBand1")));
    EXPECT_EQ(band->BandType(), RL::btTitle);
    // The band's stored Width of 1066 matches the width the margins leave: 1123 - 19 - 38.
    EXPECT_EQ(band->BoundsRect(), QRect(19, 38, 1123 - 19 - 38, 40));
    auto* info = qobject_cast<TRLSystemInfo*>(form.FindComponent(QStringLiteral("RLSystemInfo1")));
    EXPECT_EQ(info->Info(), RL::itFullDate);
    EXPECT_EQ(info->Width(), 77);
}

// Each bad line is placed straight inside the report. The first two are a negative margin and an
// unknown paper size; the last two give the report properties of a band and of a system-info
// control, and reading must fail with an error naming them.
TEST_F(ReportStream, BadValuesInAStreamFailWithAClearError)
{
    auto streamWith = [](const QString& line) {
        return QStringLiteral("object FormForma: TForm\r\n"
                              "  object RLReport1: TRLReport\r\n"
                              "    %1\r\n"
                              "  end\r\n"
                              "end\r\n")
            .arg(line);
    };
    struct Case {
        QString line;
        QString mentions;
    };
    const QList<Case> cases = {
        {QStringLiteral("Margins.LeftMargin = -3.000000000000000000"), QStringLiteral("margin")},
        {QStringLiteral("PageSetup.PaperSize = fpA44"), QStringLiteral("PaperSize")},
        {QStringLiteral("BandType = btHeader"), QStringLiteral("BandType")},
        {QStringLiteral("Info = itPageNumber"), QStringLiteral("Info")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        TForm form;
        QString message;
        try {
            readRoot(toBinary(streamWith(c.line)), &form);
        } catch (const EComponentModelError& e) {
            message = e.message();
        }
        // An empty message, left when reading did not throw, fails this check because each
        // expected word is non-empty.
        EXPECT_TRUE(message.contains(c.mentions, Qt::CaseInsensitive)) << message.toStdString();
    }
}

// The bytes of a saved report are the file format: the report above must keep the bytes it had
// when the golden file was made, whatever the writer's inner workings become. Run with
// TESSARY_UPDATE_GOLDEN=1 to write the file anew after a deliberate change of the format.
TEST_F(ReportStream, ASavedReportKeepsItsGoldenBytes)
{
    // TESSARY_TEST_DATA is a string-literal macro joined to the file name at compile time.
    const QString path = QStringLiteral(TESSARY_TEST_DATA "/report-golden.bin");
    const QByteArray written = writeRoot(buildReportForm().get());
    // With the variable set, the golden file is rewritten from the current output before it is
    // compared, so that run passes by construction.
    if (qEnvironmentVariableIsSet("TESSARY_UPDATE_GOLDEN")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(written);
    }
    QFile golden(path);
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray expected = golden.readAll();
    // Comparing the text forms first gives a readable diff; the byte comparison then catches any
    // difference the text form does not show.
    EXPECT_EQ(toText(written).toStdString(), toText(expected).toStdString());
    EXPECT_EQ(written, expected);

    // Reading the golden file gives a report that writes the same bytes again.
    TForm copy;
    // Reading the golden file and writing it again must give back its own bytes, so files saved in
    // this format keep loading unchanged.
    readRoot(expected, &copy);
    EXPECT_EQ(writeRoot(&copy), expected);
}

}
