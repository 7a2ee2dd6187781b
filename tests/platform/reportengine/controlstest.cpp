/*
 * Tests how each kind of printable control is drawn into prepared pages, and the errors that
 * data-bound controls raise. place<T> creates a control owned by the fixture's form, parents it to
 * a band or panel and sets its bounds in one call. One test compares a whole band of controls with
 * a stored listing, and the others check date formats, bar codes, database pictures and the
 * per-page picture limit. The file also checks that the expression parser resolves
 * dataset-qualified names through the form, and the progress window's text and cancel.
 */
#include "reportfixture.h"

#include "platform/report/rlbarcode.h"
#include "platform/db/databaseerror.h"
#include "platform/report/rldraw.h"
#include "platform/report/rlexpression.h"
#include "platform/report/rlexpressionparser.h"
#include "platform/report/rlimage.h"
#include "platform/report/rlmemo.h"
#include "platform/report/rlpanel.h"
#include "platform/report/rlrichtext.h"
#include "platform/reportengine/progresswindow.h"
#include "platform/reportengine/reporterror.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

namespace {

// The form owns the control's lifetime. The parent decides which band or panel it prints in, and
// the bounds are relative to that parent.
template <typename T> T* place(ReportFixture& f, TWinControl* parent, int left, int top, int width, int height)
{
    auto* control = new T(f.form.get());
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

} // namespace

class PrintControls : public ReportFixture
{
};

// One band with a control of every kind, compared with the listing in data/controls.dump.
// TESSARY_UPDATE_GOLDEN=1 writes the listing instead (then look at it before committing it).
TEST_F(PrintControls, EveryKindOfControlDrawsAsTheGoldenListingSays)
{
    // A 400-pixel title band prints once, so every control here appears exactly once on the first
    // page.
    TRLBand* band = addBand(report, RL::btTitle, 400);
    auto* label = place<TRLLabel>(*this, band, 0, 0, 200, 20);
    label->SetAutoSize(false);
    label->SetCaption(QStringLiteral("Rótulo com borda"));
    label->SetAlignment(RL::taCenter);
    label->SetTransparent(false);
    label->SetColor(TColor(0x00FFFF));
    label->Borders()->SetSides(RL::sdAll);
    auto* angle = place<TRLAngleLabel>(*this, band, 220, 0, 20, 100);
    angle->SetAutoSize(false);
    angle->SetCaption(QStringLiteral("Vertical"));
    angle->SetAngle(90);
    auto* memo = place<TRLMemo>(*this, band, 260, 0, 150, 40);
    memo->SetAutoSize(false);
    memo->Lines()->SetText(QStringLiteral("primeira linha\nsegunda linha"));
    const QList<RL::TRLDrawKind> kinds = {RL::dkRectangle, RL::dkLine,   RL::dkTriangle,
                                          RL::dkElipse,    RL::dkCircle, RL::dkPolygon};
    for (int i = 0; i < kinds.size(); ++i) {
        auto* draw = place<TRLDraw>(*this, band, i * 60, 120, 50, 40);
        draw->SetDrawKind(kinds[i]);
    }
    // A seventh drawing keeps its default kind and is only rotated.
    place<TRLDraw>(*this, band, 400, 120, 50, 40)->SetAngle(45);
    auto* panel = place<TRLPanel>(*this, band, 0, 180, 300, 60);
    panel->Borders()->SetSides(RL::sdAll);
    auto* inside = place<TRLLabel>(*this, panel, 10, 10, 100, 16);
    inside->SetAutoSize(false);
    inside->SetCaption(QStringLiteral("No painel"));
    auto* barcode = place<TRLBarcode>(*this, band, 320, 180, 190, 60);
    barcode->SetBarcodeType(RL::bcEAN13);
    barcode->SetCaption(QStringLiteral("789123456789"));
    // A 4 x 2 picture in a 40 x 40 box checks that scaling is recorded in the listing.
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    auto* image = place<TRLImage>(*this, band, 520, 180, 40, 40);
    image->SetAutoSize(false);
    image->Picture()->setImage(picture);
    image->SetScaled(true);
    auto* rich = place<TRLRichText>(*this, band, 0, 260, 300, 20);
    rich->Lines()->SetText(QStringLiteral("{\\rtf1\\ansi {\\b Texto} rico}"));
    for (auto [info, left] : {std::pair{RL::itDate, 0}, std::pair{RL::itHour, 100}, std::pair{RL::itTitle, 200}}) {
        auto* system = place<TRLSystemInfo>(*this, band, left, 300, 90, 16);
        system->SetAutoSize(false);
        system->SetInfo(info);
    }
    prepare();
    const QString listing = dumpPages(pages);
    const QString golden = QStringLiteral(TESSARY_TEST_DATA "/controls.dump");
    // In update mode the listing is written and the test is skipped, so it neither passes nor
    // fails.
    if (qEnvironmentVariableIsSet("TESSARY_UPDATE_GOLDEN")) {
        QFile out(golden);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(listing.toUtf8());
        GTEST_SKIP() << "wrote " << golden.toStdString();
    }
    QFile in(golden);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << "no golden listing; run with TESSARY_UPDATE_GOLDEN=1";
    // Comparing as std::string lets gtest print a readable difference of the two listings.
    EXPECT_EQ(listing.toStdString(), QString::fromUtf8(in.readAll()).toStdString());
}

// System dates follow the format settings, not the desktop's language: on an English desktop a
// Portuguese report still says "domingo, 13 de dezembro de 2026".
TEST_F(PrintControls, SystemDatesFollowTheFormatSettings)
{
    // The desktop's default locale is saved and replaced by English, to show the report ignores
    // it. It is restored right after the run.
    const QLocale desktop;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TRLBand* band = addBand(report, RL::btTitle, 40);
    for (auto [info, left] : {std::pair{RL::itFullDate, 0}, std::pair{RL::itDate, 400}}) {
        auto* system = place<TRLSystemInfo>(*this, band, left, 0, 390, 16);
        system->SetAutoSize(false);
        system->SetInfo(info);
    }
    prepare();
    QLocale::setDefault(desktop);
    // The fixture's clock stands at 5 March 2024.
    EXPECT_EQ(pageTexts(pages, 0),
              (QStringList{QStringLiteral("terça-feira, 5 de março de 2024"), QStringLiteral("05/03/2024")}));
}

TEST_F(PrintControls, DataBarcodeEncodesTheFieldAndRefusesWhatItsSymbologyCannotHold)
{
    // "abc" is not digits, so an EAN-13 cannot hold it, and the whole run fails on that record.
    insertSales({{"Norte", "7891234567895", 1}, {"Norte", "abc", 2}});
    report->SetDataSource(source);
    auto* barcode = place<TRLDBBarcode>(*this, addBand(report, RL::btDetail, 60), 0, 0, 190, 60);
    barcode->SetName(QStringLiteral("Codigo"));
    barcode->SetBarcodeType(RL::bcEAN13);
    barcode->SetDataSource(source);
    barcode->SetDataField(QStringLiteral("CLIENTE"));
    try {
        prepare();
        FAIL() << "a letter in an EAN-13 was encoded";
    } catch (const EReportError& e) {
        // The message starts with the control's name, so the user knows which bar code failed.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Codigo: the bar code \"abc\" cannot be encoded")))
            << e.message().toStdString();
    }
    connection->ExecuteDirect(QStringLiteral("DELETE FROM VENDAS WHERE CLIENTE = 'abc'"));
    // Closing the query makes the next run open it again and read the table without the bad row.
    query->Close();
    prepare();
    const Pages::Page page = pages.page(0);
    int bars = 0;
    for (const Pages::PageItem& item : page.items)
        bars += item.kind == Pages::ItemKind::Rect;
    // 6 guard bars plus 12 digits of 2 bars each is 6 + 24 = 30 rectangles.
    EXPECT_EQ(bars, 30); // EAN-13: 3 guard patterns of 2 and 5 bars, 12 digits of 2 bars
    EXPECT_EQ(pageTexts(pages, 0), QStringList({QStringLiteral("7891234567895")}));
}

TEST_F(PrintControls, DataImagePrintsThePictureOfEachRecord)
{
    QImage picture(6, 3, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The picture is stored as PNG bytes, and those bytes are what the page's image store should
    // keep.
    picture.save(&buffer, "PNG");
    connection->ExecuteDirect(QStringLiteral("CREATE TABLE FOTOS (ID INTEGER, FOTO BLOB)"));
    connection->ExecuteDirect(
        QStringLiteral("INSERT INTO FOTOS VALUES (1, X'%1'), (2, NULL)").arg(QString::fromLatin1(png.toHex())));
    query->SQL()->SetText(QStringLiteral("SELECT * FROM FOTOS ORDER BY ID"));
    report->SetDataSource(source);
    auto* image = place<TRLDBImage>(*this, addBand(report, RL::btDetail, 40), 0, 0, 60, 30);
    image->SetDataSource(source);
    image->SetDataField(QStringLiteral("FOTO"));
    image->SetStretch(true);
    prepare();
    const Pages::Page page = pages.page(0);
    ASSERT_EQ(page.items.size(), 1u); // the record without a picture draws nothing
    EXPECT_EQ(page.items[0].kind, Pages::ItemKind::Image);
    // With stretch, the picture fills the control's 60 x 30 box, placed at the 38-pixel margins.
    EXPECT_EQ(page.items[0].rect, QRectF(38, 38, 60, 30));
    // A page item refers to its picture by index into the pages' image store, which keeps the
    // encoded bytes unchanged.
    EXPECT_EQ(pages.images().at(int(page.items[0].image)), png);
}

// A table of large pictures printed small, many to a page: a page may hold pictures of so many
// pixels and no more, and the run that passes it stops with a message that says so.
TEST_F(PrintControls, APageOfTooManyLargePicturesStopsTheRunWithAMessage)
{
    connection->ExecuteDirect(QStringLiteral("CREATE TABLE FOTOS (ID INTEGER, FOTO BLOB)"));
    // Different pictures of 4000 x 4000 (their headers: the engine reads no more to place them).
    for (int i = 1; i <= 64; ++i) {
        // Only a binary PPM header that declares 4000 x 4000 is stored, with no pixel data. The
        // numbered comment line makes each picture's bytes different.
        const QByteArray picture = QByteArray("P6\n# ") + QByteArray::number(i) + "\n4000 4000\n255\n";
        connection->ExecuteDirect(
            QStringLiteral("INSERT INTO FOTOS VALUES (%1, X'%2')").arg(i).arg(QString::fromLatin1(picture.toHex())));
    }
    report->SetDataSource(source);
    // 12-pixel bands fit far more than 64 to a page, so every picture of a run lands on page 1.
    auto* image = place<TRLDBImage>(*this, addBand(report, RL::btDetail, 12), 0, 0, 12, 12);
    image->SetDataSource(source);
    image->SetDataField(QStringLiteral("FOTO"));
    image->SetStretch(true);

    query->SQL()->SetText(QStringLiteral("SELECT * FROM FOTOS WHERE ID <= 16 ORDER BY ID"));
    prepare();
    // 16 pictures of 16 million pixels each make 256 million pixels in all, which is under the
    // page limit.
    EXPECT_EQ(pages.pageCount(), 1) << "16 such pictures make a page";

    query->SQL()->SetText(QStringLiteral("SELECT * FROM FOTOS ORDER BY ID"));
    try {
        // 64 pictures make 64 x 16 million = 1024 million pixels, which is over the limit.
        prepare();
        ADD_FAILURE() << "a page of 64 pictures of 4000 x 4000 was prepared";
    } catch (const EComponentModelError& e) {
        EXPECT_TRUE(e.message().contains(
            QLatin1String("Page 1 asks for too much drawing: 64 pictures of 1024 million pixels in all")))
            << e.message().toStdString();
    }
}

TEST_F(PrintControls, ExpressionParserComponentEvaluatesOverTheFormsDatasets)
{
    insertSales({{"Norte", "Ana", 12.5}});
    query->Open();
    auto* parser = new TRLExpressionParser(form.get());
    parser->SetName(QStringLiteral("RLExpressionParser1"));
    // "Vendas" is the query's name on the form, so "Vendas.VALOR" reads the current record: 12.5 *
    // 2 = 25.
    parser->SetExpression(QStringLiteral("Vendas.VALOR * 2"));
    EXPECT_EQ(parser->Evaluate().toDouble(), 25);
    EXPECT_EQ(parser->Evaluate(QStringLiteral("Upper(Vendas.CLIENTE)")).toString(), QStringLiteral("ANA"));
    // A field name without a dataset is not resolved, and neither is an unknown dataset. Both
    // throw a database error, while an unfinished expression throws a parse error.
    EXPECT_THROW(parser->Evaluate(QStringLiteral("VALOR")), EDatabaseError);
    EXPECT_THROW(parser->Evaluate(QStringLiteral("Nada.VALOR")), EDatabaseError);
    EXPECT_THROW(parser->Evaluate(QStringLiteral("Vendas.VALOR *")), EExpressionError);
}

TEST(ProgressWindowTest, ShowsPagesAndRecordsAndCancelStopsThePreparation)
{
    ProgressWindow window(QStringLiteral("Vendas"));
    EXPECT_FALSE(window.cancelled());
    window.progress(3, 1200);
    // The status line reports both arguments of progress as the page number and the record count.
    EXPECT_EQ(window.statusText(), QStringLiteral("Preparing: page 3, 1200 records"));
    window.reject(); // the Cancel button and the window's close box
    EXPECT_TRUE(window.cancelled());
}
