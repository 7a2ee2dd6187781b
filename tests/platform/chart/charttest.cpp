/*
 * Checks TChart and TDBChart without the editor. A plain series turns its stored value strings
 * into points, and each active series is drawn into the QChart. A data series reads one point per
 * record of the SQLite query and keeps following it. RefreshChart and RefreshData are called
 * directly to force drawing and reading.
 */
#include "../dbcontrols/sqlitefixture.h"

#include "platform/chart/chart.h"
#include "platform/controls/form.h"
#include "platform/db/field.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QPieSeries>

namespace {

TEST(ChartTest, StoredValuesBecomePointsAndSeriesAreDrawn)
{
    TForm form;
    auto* chart = new TChart(&form);
    chart->SetParent(&form);
    TChartSeries* bars = chart->AddSeries(Charts::skBar, QStringLiteral("Sales"));
    // "x" still counts as a point, so three strings give three points.
    bars->Values()->setStringList({"10", "20.5", "x"});
    bars->XLabels()->setStringList({"Jan", "Feb", "Mar"});
    ASSERT_EQ(bars->Count(), 3);
    EXPECT_DOUBLE_EQ(bars->YValue(1), 20.5);
    EXPECT_DOUBLE_EQ(bars->YValue(2), 0.0); // not a number
    EXPECT_EQ(bars->XLabel(0), QStringLiteral("Jan"));
    TChartSeries* pie = chart->AddSeries(Charts::skPie, QStringLiteral("Share"));
    pie->Add(3, QStringLiteral("A"));
    pie->Add(1, QStringLiteral("B"));
    chart->Title()->Text()->setStringList({"Monthly"});
    chart->RefreshChart();

    EXPECT_EQ(chart->chart()->title(), QStringLiteral("Monthly"));
    QList<QAbstractSeries*> drawn = chart->chart()->series();
    ASSERT_EQ(drawn.size(), 2);
    // The pie, added second, is drawn first and the bars second, so the drawing order differs from
    // the series order.
    auto* pieSeries = qobject_cast<QPieSeries*>(drawn.at(0));
    ASSERT_NE(pieSeries, nullptr);
    EXPECT_EQ(pieSeries->count(), 2);
    auto* barSeries = qobject_cast<QBarSeries*>(drawn.at(1));
    ASSERT_NE(barSeries, nullptr);
    EXPECT_EQ(barSeries->barSets().first()->count(), 3);

    // An inactive series stays in the chart but is left out of the drawing.
    bars->SetActive(false);
    chart->RefreshChart();
    EXPECT_EQ(chart->chart()->series().size(), 1);
}

class DBChartTest : public SqliteFixture
{
};

TEST_F(DBChartTest, SeriesReadOnePointPerRecordAndFollowTheDataset)
{
    TForm form;
    auto* chart = new TDBChart(&form);
    chart->SetParent(&form);
    TChartSeries* series = chart->AddSeries(Charts::skBar, QStringLiteral("Valor"));
    series->SetDataSource(query);
    series->SetYValuesSource(QStringLiteral("VALOR"));
    series->SetXLabelsSource(QStringLiteral("NOME"));
    query->Open();
    // RefreshData returns an empty string on success and an error text otherwise.
    EXPECT_EQ(chart->RefreshData(), QString());
    ASSERT_EQ(series->Count(), 3);
    EXPECT_DOUBLE_EQ(series->YValue(0), 100.5);
    EXPECT_EQ(series->XLabel(2), QStringLiteral("Carla"));

    // With AutoRefresh a changed record reaches the chart.
    query->Edit();
    query->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(7);
    query->Post();
    // Posting the edit updates the point without any RefreshData call.
    EXPECT_DOUBLE_EQ(series->YValue(0), 7.0);

    series->SetYValuesSource(QStringLiteral("MISSING"));
    // The error text names the field that could not be found.
    EXPECT_TRUE(chart->RefreshData().contains(QStringLiteral("MISSING")));
    EXPECT_EQ(series->Count(), 3); // the points stay as they were
}

} // namespace
