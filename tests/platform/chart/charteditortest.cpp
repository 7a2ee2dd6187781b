/*
 * Drives TChartEditor as a user would, through its named child widgets, against a TChart on a
 * report form and a TDBChart whose owner holds a SQLite query. SetUp builds a chart with two
 * series. The helpers find widgets by object name and click them or type into them. storedText
 * serialises the form through TWriter and ObjectBinaryToText, so tests can check what the report
 * saves. The tests show that accept keeps the edits made live in the chart and reject restores the
 * stored state. They also show that texts follow the interface language and that a data series
 * lists datasets and fields from the chart's owner.
 */
#include "../dbcontrols/sqlitefixture.h"

#include "platform/base/language.h"
#include "platform/base/writer.h"
#include "platform/base/objecttext.h"
#include "platform/chart/chart.h"
#include "platform/chart/charteditor.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/form.h"
#include "platform/controls/userservices.h"
#include "shippedlanguages.h"

#include <QBuffer>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QValueAxis>

namespace {

// The form as the report stores it, in text.
QString storedText(TComponent* form)
{
    // Writes the form in binary and then converts it to text; the binary buffer is closed and
    // reopened read-only so the conversion reads it from the start.
    QBuffer binary;
    binary.open(QIODevice::WriteOnly);
    TWriter(binary).WriteRootComponent(form);
    binary.close();
    binary.open(QIODevice::ReadOnly);
    QBuffer text;
    text.open(QIODevice::WriteOnly);
    ObjectBinaryToText(binary, text);
    return QString::fromUtf8(text.data());
}

// Finds a widget by type and object name; a missing one records a failure that names it, but
// nullptr is still returned to the caller.
template <class W> W* child(QWidget& editor, const char* name)
{
    W* w = editor.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

void click(QWidget& editor, const char* button)
{
    child<QPushButton>(editor, button)->click();
}

void typeInto(QWidget& editor, const char* lineEdit, const QString& text)
{
    auto* edit = child<QLineEdit>(editor, lineEdit);
    // selectAll first, so the typed text replaces the current text instead of being added to it.
    edit->selectAll();
    // Real key presses, so the editor reacts through the same signals as for a user.
    QTest::keyClicks(edit, text);
}

// A report form with a chart of two series: bars "Vendas" (10, 20 for Jan, Feb) and a line "Meta".
class ChartEditorTest : public ::testing::Test
{
protected:
    // The editor's English texts come from the shipped English file.
    const ShippedLanguages languages;
    void SetUp() override
    {
        // English is set before each test so the expected texts hold whatever language an earlier
        // test chose.
        setInterfaceLanguage(kLanguageEnglish);
        form.SetName(QStringLiteral("FormForma"));
        chart = new TChart(&form);
        chart->SetName(QStringLiteral("Chart1"));
        chart->SetParent(&form);
        TChartSeries* sales = chart->AddSeries(Charts::skBar, QStringLiteral("Vendas"));
        sales->Values()->setStringList({"10", "20"});
        sales->XLabels()->setStringList({"Jan", "Feb"});
        chart->AddSeries(Charts::skLine, QStringLiteral("Meta"))->Values()->setStringList({"15", "15"});
    }

    // Reads the titles from the chart itself, not from the editor's list, to show that edits land
    // in the chart.
    QStringList titles() const
    {
        QStringList list;
        for (int i = 0; i < chart->SeriesCount(); ++i)
            list << chart->Series(i)->Title();
        return list;
    }

    TForm form;
    TChart* chart = nullptr;
};

TEST_F(ChartEditorTest, SeriesAreAddedChangedOrderedAndDeletedInTheChartItself)
{
    TChartEditor editor(chart);
    editor.show();
    auto* list = child<QListWidget>(editor, "seriesList");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(child<QLineEdit>(editor, "seriesTitle")->text(), QStringLiteral("Vendas"));
    // Values are shown one per line, so 10 and 20 appear as "10\n20".
    EXPECT_EQ(child<QPlainTextEdit>(editor, "seriesValues")->toPlainText(), QStringLiteral("10\n20"));

    // The second series becomes a pie with new points and a new title.
    list->setCurrentRow(1);
    typeInto(editor, "seriesTitle", QStringLiteral("Share"));
    // The combo box is indexed by the enum value, so its items must keep the enum's order.
    child<QComboBox>(editor, "seriesKind")->setCurrentIndex(int(Charts::skPie));
    // The trailing newline gives no extra point: after accept the series has two points.
    child<QPlainTextEdit>(editor, "seriesValues")->setPlainText(QStringLiteral("3\n1.5\n"));
    child<QPlainTextEdit>(editor, "seriesLabels")->setPlainText(QStringLiteral("A\nB"));
    // The list entry follows the typed title at once, before accept.
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("Share"));

    // A third series is added and selected, moved to the top, and the bars are deleted.
    click(editor, "addSeries");
    // The new series is appended as the third row and made current.
    EXPECT_EQ(list->currentRow(), 2);
    click(editor, "moveUp");
    click(editor, "moveUp");
    click(editor, "moveUp"); // already first: nothing moves
    // The added series, titled Series3, went from row 2 to row 0 in two clicks.
    EXPECT_EQ(titles(), QStringList({"Series3", "Vendas", "Share"}));
    // Row 1 now holds Vendas, so the bars are the series deleted.
    list->setCurrentRow(1);
    click(editor, "deleteSeries");
    EXPECT_EQ(titles(), QStringList({"Series3", "Share"}));
    // After the delete, Share, which took the deleted row, is the series shown.
    EXPECT_EQ(child<QLineEdit>(editor, "seriesTitle")->text(), QStringLiteral("Share"));

    editor.accept();
    // hasEdited reports that accept kept the changes.
    EXPECT_TRUE(editor.hasEdited());
    TChartSeries* share = chart->Series(1);
    EXPECT_EQ(share->Kind(), Charts::skPie);
    ASSERT_EQ(share->Count(), 2);
    // The second point is 1.5, from the second line of the values text.
    EXPECT_DOUBLE_EQ(share->YValue(1), 1.5);
    EXPECT_EQ(share->XLabel(0), QStringLiteral("A"));
    // The chart redraws from its series once the events run.
    QCoreApplication::processEvents();
    // Two drawn series, matching the two left after the delete.
    EXPECT_EQ(chart->chart()->series().size(), 2);
}

TEST_F(ChartEditorTest, TitleLegendAxesAndPanelAreStoredWithTheReport)
{
    TScopedUserServices services;
    // Every common dialog the editor opens is answered with colour 0x123456 and reported as
    // confirmed, so both colour buttons get that colour with no user input.
    services->commonDialog = [](TCommonDialog& dialog) {
        static_cast<TColorDialog&>(dialog).SetColor(TColor(0x123456));
        return true;
    };
    TChartEditor editor(chart);
    editor.show();
    click(editor, "seriesColor");
    child<QPlainTextEdit>(editor, "titleText")->setPlainText(QStringLiteral("Vendas por mês"));
    child<QCheckBox>(editor, "legendVisible")->setChecked(false);
    child<QComboBox>(editor, "legendAlignment")->setCurrentIndex(int(Charts::laBottom));
    typeInto(editor, "leftAxisTitle", QStringLiteral("R$"));
    child<QCheckBox>(editor, "leftAxisAutomatic")->setChecked(false);
    child<QDoubleSpinBox>(editor, "leftAxisMinimum")->setValue(5);
    child<QDoubleSpinBox>(editor, "leftAxisMaximum")->setValue(50);
    child<QCheckBox>(editor, "bottomAxisVisible")->setChecked(false);
    child<QCheckBox>(editor, "view3D")->setChecked(false);
    click(editor, "backColor");
    editor.accept();

    const QString stored = storedText(&form);
    // Each entry is a property as the text form writes it; 1193046 is 0x123456 in decimal, and the
    // title is matched only by its closing part.
    for (const char* line :
         {"'Vendas por mês')", "Legend.Alignment = laBottom", "Legend.Visible = False", "LeftAxis.Automatic = False",
          "LeftAxis.Maximum = 50.0", "LeftAxis.Minimum = 5.0", "LeftAxis.Title = 'R$'", "BottomAxis.Visible = False",
          "View3D = False", "BackColor = 1193046", "SeriesColor = 1193046"})
        EXPECT_TRUE(stored.contains(QString::fromUtf8(line))) << line << "\n" << stored.toStdString();

    // The drawing follows the fixed range and the axis settings.
    chart->RefreshChart();
    const QList<QAbstractAxis*> left = chart->chart()->axes(Qt::Vertical);
    // Only one vertical axis is drawn, the left one.
    ASSERT_EQ(left.size(), 1);
    auto* values = qobject_cast<QValueAxis*>(left.first());
    ASSERT_NE(values, nullptr);
    EXPECT_DOUBLE_EQ(values->min(), 5);
    EXPECT_DOUBLE_EQ(values->max(), 50);
    EXPECT_EQ(values->titleText(), QStringLiteral("R$"));
}

TEST_F(ChartEditorTest, CancelPutsBackWhatTheChartHeld)
{
    // The stored text before any change is what reject must bring back.
    const QString before = storedText(&form);
    TScopedUserServices services;
    services->commonDialog = [](TCommonDialog& dialog) {
        static_cast<TColorDialog&>(dialog).SetColor(TColor(0x0000FF));
        return true;
    };
    TChartEditor editor(chart);
    editor.show();
    typeInto(editor, "seriesTitle", QStringLiteral("Outra"));
    child<QPlainTextEdit>(editor, "seriesValues")->setPlainText(QStringLiteral("99"));
    click(editor, "seriesColor");
    click(editor, "addSeries");
    child<QListWidget>(editor, "seriesList")->setCurrentRow(0);
    click(editor, "deleteSeries");
    child<QPlainTextEdit>(editor, "titleText")->setPlainText(QStringLiteral("x"));
    child<QCheckBox>(editor, "legendVisible")->setChecked(false);
    typeInto(editor, "bottomAxisTitle", QStringLiteral("Mes"));
    child<QCheckBox>(editor, "view3D")->setChecked(false);
    click(editor, "backColor");
    // Confirms that the edits reached the form before cancelling, so the later equality shows
    // reject undid them.
    ASSERT_NE(storedText(&form), before);

    editor.reject();
    EXPECT_FALSE(editor.hasEdited());
    EXPECT_EQ(storedText(&form), before);
    EXPECT_EQ(chart->Series(0)->Count(), 2); // the points are read again from the stored values
}

TEST_F(ChartEditorTest, TextsFollowTheInterfaceLanguage)
{
    struct Case {
        int language;
        const char* seriesTab;
        const char* deleteButton;
    };
    for (const Case& c : {Case{kLanguageEnglish, "Series", "Delete"},
                          Case{kLanguagePortugueseBrazil, "Séries", "Excluir"}, Case{1034, "Séries", "Excluir"}}) {
        setInterfaceLanguage(c.language);
        TChartEditor editor(chart);
        // findChild without a name takes the first QTabWidget found.
        EXPECT_EQ(editor.findChild<QTabWidget*>()->tabText(0), QString::fromUtf8(c.seriesTab)) << c.language;
        EXPECT_EQ(child<QPushButton>(editor, "deleteSeries")->text(), QString::fromUtf8(c.deleteButton));
    }
    // English is restored so later tests see the texts they expect.
    setInterfaceLanguage(kLanguageEnglish);
}

class DBChartEditorTest : public SqliteFixture
{
};

TEST_F(DBChartEditorTest, ADataSeriesTakesItsDatasetAndFieldsFromTheChartOwner)
{
    // The dataset is closed, as at design time: its columns are still offered.
    query->SetName(QStringLiteral("Query1"));
    // The chart is owned by the owner that also holds the query; the editor offers datasets from
    // there.
    auto* chart = new TDBChart(&owner);
    chart->AddSeries(Charts::skBar, QStringLiteral("Valor"));
    TChartEditor editor(chart);
    auto* dataSet = child<QComboBox>(editor, "seriesDataSet");
    // Query1 is expected as the second entry of the dataset list.
    ASSERT_EQ(dataSet->findText(QStringLiteral("Query1")), 1);
    dataSet->setCurrentIndex(1);
    auto* valueField = child<QComboBox>(editor, "seriesValueField");
    EXPECT_NE(valueField->findText(QStringLiteral("VALOR")), -1);
    // VALOR and NOME are offered as fields although the query is still closed.
    valueField->setCurrentText(QStringLiteral("VALOR"));
    child<QComboBox>(editor, "seriesLabelField")->setCurrentText(QStringLiteral("NOME"));
    editor.accept();

    // The series follows its dataset once it opens.
    TChartSeries* series = chart->Series(0);
    // accept sets the series' data source to the query object itself.
    EXPECT_EQ(series->DataSource(), query);
    query->Open();
    // Three points, one per record the query returns, read when it opens with no refresh call.
    ASSERT_EQ(series->Count(), 3);
    EXPECT_EQ(series->XLabel(2), QStringLiteral("Carla"));

    // Opening the editor again shows what the series reads.
    TChartEditor again(chart);
    EXPECT_EQ(child<QComboBox>(again, "seriesDataSet")->currentText(), QStringLiteral("Query1"));
    EXPECT_EQ(child<QComboBox>(again, "seriesValueField")->currentText(), QStringLiteral("VALOR"));
}

} // namespace
