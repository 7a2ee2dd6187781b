/*
 * Tests TBotaoActivePage, a button that makes a chosen sheet the active page of its page control
 * when clicked, instead of running OnClick or passing its modal result to the form. The same file
 * covers the search dialog's criteria limits and defaults set, the Zeos variant's queries, the
 * texts component that writes into the shared SearchDialogIntl() table, and TVxCSV's starting
 * settings. The fixture builds a shown form with a page control of two sheets and a button. The
 * first sheet is active by default, and the button's OnClick reaches ClickRecorder by method name.
 */
#include "components/botaoactivepage.h"
#include "components/vxcsv.h"
#include "components/xursearchdialog.h"
#include "components/xursearchdialogintl.h"
#include "components/xursearchdialogzeos.h"
#include "platform/controls/form.h"
#include "platform/db/zconnection.h"
#include "platform/db/zreadonlyquery.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <memory>
#include <QTest>

namespace {

// ButtonClick is Q_INVOKABLE so the meta-object system can find it by the name the TMethod
// carries. clicks stays 0 whenever the page switch replaces the ordinary click.
class ClickRecorder : public QObject
{
    Q_OBJECT

public:
    int clicks = 0;
    Q_INVOKABLE void ButtonClick(QObject*) { ++clicks; }
};

class BotaoActivePageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.SetBounds(0, 0, 400, 300);
        pages = new TPageControl(&form);
        pages->SetParent(&form);
        first = new TTabSheet(&form);
        first->SetPageControl(pages);
        second = new TTabSheet(&form);
        second->SetPageControl(pages);
        button = new TBotaoActivePage(&form);
        button->SetParent(&form);
        // OnClick and mrOk give the button an ordinary click behaviour, so the tests can show that
        // a targeted page bypasses both.
        button->SetOnClick(TMethod{&recorder, QStringLiteral("ButtonClick")});
        button->SetModalResult(ModalResults::mrOk);
        form.Show();
    }

    TForm form;
    TPageControl* pages = nullptr;
    TTabSheet* first = nullptr;
    TTabSheet* second = nullptr;
    TBotaoActivePage* button = nullptr;
    ClickRecorder recorder;
};

TEST_F(BotaoActivePageTest, ClickBringsTheSheetToTheFrontInsteadOfTheUsualClick)
{
    // A new button starts with no page control and no sheet.
    EXPECT_EQ(button->PageControl(), nullptr);
    EXPECT_EQ(button->ActivePage(), nullptr);
    button->SetPageControl(pages);
    button->SetActivePage(second);
    // Clicks the real push button with the mouse, so the path from the widget is tested and not
    // only Click().
    QTest::mouseClick(button->pushButton(), Qt::LeftButton);
    EXPECT_EQ(pages->ActivePage(), second);
    EXPECT_EQ(recorder.clicks, 0);                       // OnClick is not run
    EXPECT_EQ(form.ModalResult(), ModalResults::mrNone); // nor does the modal result reach the form

    button->SetActivePage(nullptr);
    // With the sheet cleared, Click passes the null sheet on instead of keeping the second sheet
    // active.
    button->Click();
    EXPECT_EQ(pages->ActivePage(), nullptr); // no active page
}

TEST_F(BotaoActivePageTest, WithoutPageControlAClickDoesNothing)
{
    button->SetActivePage(second);
    button->Click();
    // Setting only the sheet has no effect: the first sheet stays active and OnClick still does
    // not run.
    EXPECT_EQ(pages->ActivePage(), first);
    EXPECT_EQ(recorder.clicks, 0);
}

TEST_F(BotaoActivePageTest, SheetOfAnotherPageControlFollowsThatPageControlsRules)
{
    auto* other = new TPageControl(&form);
    other->SetParent(&form);
    auto* foreign = new TTabSheet(&form);
    foreign->SetPageControl(other);
    button->SetPageControl(pages);
    // The button accepts a sheet that belongs to another page control, and pages decides whether
    // to take it.
    button->SetActivePage(foreign);
    button->Click();
    EXPECT_EQ(pages->ActivePage(), first); // the page control refuses a sheet it does not hold
}

TEST_F(BotaoActivePageTest, FreedPageControlOrSheetClearsTheReferences)
{
    button->SetPageControl(pages);
    button->SetActivePage(second);
    // Deleting the sheet, and then the page control, is expected to null the button's stored
    // pointers, so the last Click works on nothing dangling.
    delete second;
    EXPECT_EQ(button->ActivePage(), nullptr);
    delete pages;
    EXPECT_EQ(button->PageControl(), nullptr);
    button->Click(); // reaches nothing freed
}

TEST(SearchDialogTest, CriteriaCountsKeepTheirOrderAndDefaultsApplyTheirSet)
{
    TComponent owner;
    TXurSearchDialog dialog(&owner);
    EXPECT_EQ(dialog.property("DialogCaption").toString(), QStringLiteral("Search"));
    // Counts are kept in order with their limit. A count of 0 becomes 1. With max 2, count 4
    // raises max to 4, and lowering max back to 2 pulls the count down to 2.
    dialog.SetCriteriaCount(0);
    EXPECT_EQ(dialog.CriteriaCount(), 1);
    dialog.SetMaxCriteria(2);
    dialog.SetCriteriaCount(4);
    EXPECT_EQ(dialog.MaxCriteria(), 4);
    dialog.SetMaxCriteria(2);
    EXPECT_EQ(dialog.CriteriaCount(), 2);

    auto* defaults = new TXurSearchDialogDefaults(&owner);
    defaults->setProperty("Max", 50);
    defaults->setProperty("TrueExpression", QStringLiteral("0=0"));
    // DefaultSet holds only ddMax, so SetDefaults copies Max (50) and leaves TrueExpression at the
    // dialog's own value.
    dialog.setProperty("DefaultSet", QVariant::fromValue(XurSearch::TXurSearchDialogDefaultSet(XurSearch::ddMax)));
    dialog.SetDefaults(defaults);
    EXPECT_EQ(dialog.property("Max").toInt(), 50);
    EXPECT_EQ(dialog.property("TrueExpression").toString(), QStringLiteral("1=1")); // not in the set
    // Deleting the defaults component clears the dialog's reference to it.
    delete defaults;
    EXPECT_EQ(dialog.Defaults(), nullptr);
}

TEST(SearchDialogTest, ZeosVariantOwnsTwoQueriesOnItsConnection)
{
    auto owner = std::make_unique<TComponent>();
    auto* connection = new TZConnection(owner.get());
    auto* dialog = new TXurSearchDialogZeos(owner.get());
    ASSERT_NE(dialog->searchQuery(), nullptr);
    EXPECT_EQ(dialog->searchQuery()->Owner(), dialog);
    // The dialog's own queries take the connection from SetConnection. Deleting the connection
    // clears it from the dialog and from its queries.
    dialog->SetConnection(connection);
    EXPECT_EQ(dialog->countQuery()->Connection(), connection);
    delete connection;
    EXPECT_EQ(dialog->Connection(), nullptr);
    EXPECT_EQ(dialog->searchQuery()->Connection(), nullptr);
}

TEST(SearchDialogTest, TextsComponentAppliesItsTextsWhenActivated)
{
    // SearchDialogIntl() is one table shared by the whole program. Loading its defaults first
    // keeps texts from earlier tests out of this one.
    SearchDialogIntl().LoadDefaults();
    TComponent owner;
    TXurSearchDialogInternational texts(&owner);
    EXPECT_EQ(texts.text(TXurSearchDialogIntl::ButtonOK), QStringLiteral("OK"));
    // setText changes only the component's copy. The shared table changes at SetActive(true), and
    // new dialogs and new texts components then read it.
    texts.setText(TXurSearchDialogIntl::CaptionDialog, QStringLiteral("Pesquisa"));
    EXPECT_EQ(SearchDialogIntl().text(TXurSearchDialogIntl::CaptionDialog), QStringLiteral("Search"));
    texts.SetActive(true);
    EXPECT_EQ(SearchDialogIntl().text(TXurSearchDialogIntl::CaptionDialog), QStringLiteral("Pesquisa"));
    TXurSearchDialog dialog(&owner);
    EXPECT_EQ(dialog.property("DialogCaption").toString(), QStringLiteral("Pesquisa"));
    TXurSearchDialogInternational later(&owner); // starts from the last applied texts
    EXPECT_EQ(later.text(TXurSearchDialogIntl::CaptionDialog), QStringLiteral("Pesquisa"));
    texts.SetActive(false); // restores nothing
    EXPECT_EQ(SearchDialogIntl().text(TXurSearchDialogIntl::CaptionDialog), QStringLiteral("Pesquisa"));
    // RestoreDefaults is what puts the shared table back to "Search", which also keeps later tests
    // from seeing "Pesquisa".
    texts.RestoreDefaults();
    EXPECT_EQ(SearchDialogIntl().text(TXurSearchDialogIntl::CaptionDialog), QStringLiteral("Search"));
}

TEST(VxCSVTest, SettingsStartWithTheirDefaults)
{
    TVxCSV csv;
    EXPECT_EQ(csv.Seprator(), QStringLiteral(","));
    EXPECT_EQ(csv.Delimiter(), QStringLiteral("\""));
    EXPECT_EQ(csv.property("IgnoreString").toString(), QStringLiteral("(ignore)"));
    EXPECT_EQ(csv.property("DateFormat").toString(), QStringLiteral("DD/MM/YYYY"));
    EXPECT_EQ(csv.property("BufferSize").toInt(), 1024);
    EXPECT_TRUE(csv.property("AutoOpen").toBool());
    // A separator longer than one character keeps only its first character.
    csv.SetSeprator(QStringLiteral(";;"));
    EXPECT_EQ(csv.Seprator(), QStringLiteral(";")); // one character
}

} // namespace

#include "botaoactivepagetest.moc"
