/*
 * Checks the class and script library lists that start-up registers: the exact content and order
 * of the report class list with its repeated names, and how the project list is built from it. It
 * also checks the lengths, repeats and insertions of the two library name lists. Last, it checks
 * what the registration functions leave in the class registry and in scriptLibraries(). Class
 * lists are compared by the class names read from their meta-objects.
 */
#include "document/classregistration.h"

#include "platform/base/classregistry.h"
#include "platform/chart/chart.h"
#include "platform/report/rlreport.h"
#include "platform/script/scriptlibraries.h"

#include <gtest/gtest.h>

#include <QMetaObject>
#include <QStringList>

namespace {
QStringList names(const QList<const QMetaObject*>& classes)
{
    QStringList list;
    for (const QMetaObject* mo : classes)
        list.append(QString::fromLatin1(mo->className()));
    return list;
}

QStringList libraryNames(const QList<ScriptLibraryEntry>& entries)
{
    QStringList list;
    for (const ScriptLibraryEntry& e : entries)
        list.append(e.libraryName);
    return list;
}

// One name per space-separated word, in registration order; TRLImage, TRLPDFFilter, TDBChart and
// TBlobField each appear twice, for 92 entries in all.
const QStringList kReportClasses =
    QStringLiteral(
        "TRLPDFFilter TRLPDFFilterDocumentInfo TRLCustomPrintFilter TRLDBImage TRLImage TRLReport TRLBand "
        "TRLDetailGrid TRLGroup TRLSubDetail TRLLabel TRLAngleLabel TRLDBText TRLMemo TRLDBMemo TRLRichText "
        "TRLDBRichText TRLImage TRLSystemInfo TRLDraw TRLPanel TRLDBResult TRLBarcode TRLPDFFilter TRLHTMLFilter "
        "TRLRichFilter TRLDraftFilter TRLDBBarcode TRLExpressionParser TZUpdateSQL TZAbstractTable TZAbstractDataset "
        "TZReadOnlyQuery TOpenDialog TSaveDialog TChart TDBChart TZTable TDataSource TZQuery TZConnection TDBNavigator "
        "TClientDataSet TDBText TDBEdit TDBMemo TDBImage TDBListBox TDBComboBox TDBCheckBox TDBRadioGroup "
        "TDBLookupListBox TDBLookupComboBox TDBRichEdit TDBGrid TDBChart TStatusBar TIntegerField TSmallintField "
        "TFloatField TWordField TBooleanField TCurrencyField TBCDField TDateField TTimeField TDateTimeField "
        "TBytesField TVarBytesField TAutoIncField TBlobField TMemoField TGraphicField TBlobField TWideStringField "
        "TLargeintField TArrayField TStringField TPageControl TUpDown TDateTimePicker TMonthCalendar TMaskEdit "
        "TCheckListBox TBotaoActivePage TTabSheet TZStoredProc TatPascalScripter TatScriptDebugger "
        "TatPascalFormScripter TatBasicFormScripter TVxCSV")
        .split(QLatin1Char(' '));
}

TEST(ClassRegistrationTest, ReportListHoldsItsNinetyTwoRegistrationsInOrder)
{
    const QStringList list = names(reportClassList());
    EXPECT_EQ(list.size(), 92);
    EXPECT_EQ(list, kReportClasses);
    for (const char* twice : {"TRLImage", "TRLPDFFilter", "TDBChart", "TBlobField"})
        EXPECT_EQ(list.count(QLatin1String(twice)), 2) << twice;
}

TEST(ClassRegistrationTest, ProjectListAddsTheCommonDialogDropsTheBasicScripterAndEndsWithTheSearchDialogs)
{
    const QStringList list = names(projectClassList());
    EXPECT_EQ(list.size(), 95);
    QStringList expected = kReportClasses;
    // The project list is the report list with TCommonDialog added after TTabSheet,
    // TatBasicFormScripter removed and three search dialog classes appended: 92 + 1 − 1 + 3 = 95.
    expected.insert(expected.indexOf(QStringLiteral("TTabSheet")) + 1, QStringLiteral("TCommonDialog"));
    expected.removeAll(QStringLiteral("TatBasicFormScripter"));
    expected << QStringLiteral("TXurSearchDialog") << QStringLiteral("TXurSearchDialogZeos")
             << QStringLiteral("TXurSearchDialogDefaults");
    EXPECT_EQ(list, expected);
}

TEST(ClassRegistrationTest, LibraryListsHaveTheirCountsRepeatsAndInsertions)
{
    const QStringList report = reportLibraryList();
    ASSERT_EQ(report.size(), 58);
    EXPECT_EQ(report.first(), QStringLiteral("DB"));
    EXPECT_EQ(report.last(), QStringLiteral("Classes"));
    for (const char* twice : {"AppEvnts", "System", "DBClient", "RLParser", "Classes"})
        EXPECT_EQ(report.count(QLatin1String(twice)), 2) << twice;

    const QStringList project = projectLibraryList();
    ASSERT_EQ(project.size(), 87);
    // All but the last of the 58 report entries, plus two names inserted after UAceitaCodigo, give
    // the 57 + 2 = 59 names the project list starts with.
    QStringList head = report.mid(0, 57);
    head.insert(head.indexOf(QStringLiteral("UAceitaCodigo")) + 1, QStringLiteral("UExtensos"));
    head.insert(head.indexOf(QStringLiteral("UExtensos")) + 1, QStringLiteral("UFormataExtenso"));
    EXPECT_EQ(project.mid(0, 59), head);
    EXPECT_EQ(project.indexOf(QStringLiteral("UExtensos")), project.indexOf(QStringLiteral("UAceitaCodigo")) + 1);
    // The project list ends with these seven names, Series among them twice.
    EXPECT_EQ(project.mid(project.size() - 7), QStringList({"uXurSearchDialogZeos", "uXurSearchDialog", "Series",
                                                            "DBChart", "Chart", "Series", "TeEngine"}));
    EXPECT_EQ(project.at(59), QStringLiteral("ZAbstractDataset"));
    EXPECT_EQ(project.at(79), QStringLiteral("tbSys"));
}

// Runs the start-up registrations once for the whole executable and checks what they leave.
TEST(ClassRegistrationTest, StartUpRegistersEveryClassAndAppendsEveryLibraryEntry)
{
    // Sizes are measured from the count taken here, so entries already present do not affect the
    // checks.
    const int before = int(scriptLibraries().size());
    registerDesignerControlClasses();
    registerReportClasses();
    const QList<ScriptLibraryEntry> afterReport = scriptLibraries();
    registerPropertyEditorClasses();
    registerProjectClasses();
    const QList<ScriptLibraryEntry> afterProject = scriptLibraries();

    // Each step appends one entry per name of its library list, in the same order, and the loop
    // below checks that none is marked default.
    ASSERT_EQ(afterReport.size() - before, 58);
    ASSERT_EQ(afterProject.size() - afterReport.size(), 87);
    EXPECT_EQ(libraryNames(afterReport.mid(before)), reportLibraryList());
    EXPECT_EQ(libraryNames(afterProject.mid(afterReport.size())), projectLibraryList());
    for (const ScriptLibraryEntry& e : afterProject.mid(before))
        EXPECT_FALSE(e.isDefault) << e.libraryName.toStdString();
    // The first entry appended by the report registration belongs to TatDBLibrary.
    EXPECT_EQ(afterProject.at(before).className, QStringLiteral("TatDBLibrary"));
    EXPECT_EQ(scriptLibraryClassName(QStringLiteral("System")), QStringLiteral("TatDelphiSystemLibrary"));
    EXPECT_EQ(scriptLibraryClassName(QStringLiteral("VxCSV")), QStringLiteral("TatVxCSVLibrary"));
    EXPECT_TRUE(chartThemes().contains(QStringLiteral("TExcelTheme")));

    // Every class in all three lists must resolve by name to its own meta-object.
    for (const QList<const QMetaObject*>& list : {reportClassList(), projectClassList(), designerControlClassList()}) {
        for (const QMetaObject* mo : list)
            EXPECT_EQ(GetClass(QString::fromLatin1(mo->className())), mo) << mo->className();
    }
    // Registered once although listed twice; the texts component is registered as well.
    EXPECT_EQ(RegisteredClasses().count(&TDBChart::staticMetaObject), 1);
    // Both classes resolve by name even though neither is in the project list.
    EXPECT_NE(GetClass(QStringLiteral("TXurSearchDialogInternational")), nullptr);
    EXPECT_NE(GetClass(QStringLiteral("TatBasicFormScripter")), nullptr);
}

namespace {

TEST(ClassRegistrationTest, StartUpPlugsTheReportEngineIntoTheReportComponents)
{
    // registerAllClasses must also set all four of the report's prepare, save, preview and print
    // procedures.
    registerAllClasses();
    EXPECT_TRUE(bool(TRLReport::PrepareProc()));
    EXPECT_TRUE(bool(TRLReport::SaveProc()));
    EXPECT_TRUE(bool(TRLReport::PreviewProc()));
    EXPECT_TRUE(bool(TRLReport::PrintProc()));
}

} // namespace
