#pragma once

#include "platform/base/collection.h"
#include "platform/base/stringlist.h"
#include "platform/controls/control.h"

#include <QPointer>

class QChart;
class QChartView;
class TDataSet;

namespace Charts {
Q_NAMESPACE
enum TChartSeriesKind {
    skBar,
    skHorizBar,
    skLine,
    skArea,
    skPoint,
    skPie
};
Q_ENUM_NS(TChartSeriesKind)
enum TLegendAlignment {
    laLeft,
    laRight,
    laTop,
    laBottom
};
Q_ENUM_NS(TLegendAlignment)
}

// The title drawn above a chart.
class TChartTitle : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(TStrings* Text READ Text WRITE SetText)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)

public:
    Q_INVOKABLE explicit TChartTitle(QObject* parent = nullptr);

    TStrings* Text() const { return m_text; }
    void SetText(TStrings* text) { m_text->Assign(text); }
    bool Visible() const { return m_visible; }
    void SetVisible(bool on);
    void Assign(const TPersistent* source) override;

Q_SIGNALS:
    void Changed();

private:
    TStringList* m_text;
    bool m_visible = true;
};

// The legend naming the series (or a pie's slices).
class TChartLegend : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(Charts::TLegendAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)

public:
    Q_INVOKABLE explicit TChartLegend(QObject* parent = nullptr);

    Charts::TLegendAlignment Alignment() const { return m_alignment; }
    void SetAlignment(Charts::TLegendAlignment a);
    bool Visible() const { return m_visible; }
    void SetVisible(bool on);
    void Assign(const TPersistent* source) override;

Q_SIGNALS:
    void Changed();

private:
    Charts::TLegendAlignment m_alignment = Charts::laRight;
    bool m_visible = true;
};

// One axis of a chart: its title, whether it is drawn, and its range, found from the points while
// Automatic is on. A category axis (the labels of the points) keeps its categories as its range.
class TChartAxis : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(bool Automatic READ Automatic WRITE SetAutomatic)
    Q_PROPERTY(double Maximum READ Maximum WRITE SetMaximum)
    Q_PROPERTY(double Minimum READ Minimum WRITE SetMinimum)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)

public:
    Q_INVOKABLE explicit TChartAxis(QObject* parent = nullptr);

    bool Automatic() const { return m_automatic; }
    void SetAutomatic(bool on);
    double Maximum() const { return m_maximum; }
    void SetMaximum(double v);
    double Minimum() const { return m_minimum; }
    void SetMinimum(double v);
    QString Title() const { return m_title; }
    void SetTitle(const QString& t);
    bool Visible() const { return m_visible; }
    void SetVisible(bool on);
    void Assign(const TPersistent* source) override;

Q_SIGNALS:
    void Changed();

private:
    bool m_automatic = true;
    double m_maximum = 0;
    double m_minimum = 0;
    QString m_title;
    bool m_visible = true;
};

// One series of a chart. Its points are either given in the report (Values, with XLabels naming
// them) or, in a data chart, read from DataSource: one point per record, the value from the
// YValuesSource field and the label from the XLabelsSource field.
class TChartSeries : public TCollectionItem
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/db/dataset.h")
    Q_PROPERTY(Charts::TChartSeriesKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(TColor SeriesColor READ SeriesColor WRITE SetSeriesColor)
    Q_PROPERTY(TStrings* XLabels READ XLabels WRITE SetXLabels)
    Q_PROPERTY(TStrings* Values READ Values WRITE SetValues)
    Q_PROPERTY(TDataSet* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString XLabelsSource READ XLabelsSource WRITE SetXLabelsSource)
    Q_PROPERTY(QString YValuesSource READ YValuesSource WRITE SetYValuesSource)

public:
    Q_INVOKABLE explicit TChartSeries(TCollection* collection = nullptr);

    Charts::TChartSeriesKind Kind() const { return m_kind; }
    void SetKind(Charts::TChartSeriesKind k);
    QString Title() const { return m_title; }
    void SetTitle(const QString& t);
    bool Active() const { return m_active; }
    void SetActive(bool on);
    // clNone takes the chart's next colour.
    TColor SeriesColor() const { return m_color; }
    void SetSeriesColor(TColor c);
    TStrings* XLabels() const { return m_xLabels; }
    void SetXLabels(TStrings* s) { m_xLabels->Assign(s); }
    // One number per line, in the classic notation with a "." decimal point.
    TStrings* Values() const { return m_values; }
    void SetValues(TStrings* s) { m_values->Assign(s); }
    TDataSet* DataSource() const;
    void SetDataSource(TDataSet* dataSet);
    QString XLabelsSource() const { return m_xLabelsSource; }
    void SetXLabelsSource(const QString& f);
    QString YValuesSource() const { return m_yValuesSource; }
    void SetYValuesSource(const QString& f);

    // Adds a point given by the program.
    void Add(double value, const QString& label = QString());
    void Clear();
    int Count() const { return int(m_points.size()); }
    double YValue(int index) const { return m_points.value(index).first; }
    QString XLabel(int index) const { return m_points.value(index).second; }
    // Reads the points from DataSource; false (points unchanged) when it is not open or lacks the field.
    bool readFromDataSet(QString* error = nullptr);

    QString DisplayName() const override { return m_title; }

private:
    void stringsChanged();

    Charts::TChartSeriesKind m_kind = Charts::skBar;
    QString m_title;
    bool m_active = true;
    TColor m_color = Colors::clNone;
    TStringList* m_xLabels;
    TStringList* m_values;
    QPointer<TDataSet> m_dataSource;
    QString m_xLabelsSource;
    QString m_yValuesSource;
    QList<QPair<double, QString>> m_points;
    bool m_syncing = false;
};

// A chart on a form: a title, a legend and any number of series, drawn with Qt Charts.
class TCustomChart : public TWinControl
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCustomChart(TComponent* AOwner = nullptr);

    TChartTitle* Title() const { return m_title; }
    void SetTitle(TChartTitle* t) { m_title->Assign(t); }
    TChartLegend* Legend() const { return m_legend; }
    void SetLegend(TChartLegend* l) { m_legend->Assign(l); }
    // The axis drawn on the left (values, or categories of horizontal bars) and at the bottom.
    TChartAxis* LeftAxis() const { return m_leftAxis; }
    void SetLeftAxis(TChartAxis* a) { m_leftAxis->Assign(a); }
    TChartAxis* BottomAxis() const { return m_bottomAxis; }
    void SetBottomAxis(TChartAxis* a) { m_bottomAxis->Assign(a); }
    TCollection* SeriesList() const { return m_series; }
    void SetSeriesList(TCollection* c) { m_series->Assign(c); }
    TChartSeries* Series(int index) const;
    int SeriesCount() const { return m_series->Count(); }
    TChartSeries* AddSeries(Charts::TChartSeriesKind kind, const QString& title = QString());
    bool View3D() const { return m_view3D; }
    // Kept in the report; Qt Charts draws flat, so it does not change the drawing.
    void SetView3D(bool on) { m_view3D = on; }
    TColor BackColor() const { return m_backColor; }
    void SetBackColor(TColor c);
    bool AnimationsEnabled() const;

    // Rebuilds the drawing from the series.
    void RefreshChart();
    void Loaded() override;
    QChart* chart() const;
    QChartView* chartView() const;

private:
    TChartTitle* m_title;
    TChartLegend* m_legend;
    TChartAxis* m_leftAxis;
    TChartAxis* m_bottomAxis;
    TCollection* m_series;
    bool m_view3D = true;
    TColor m_backColor = Colors::clWhite;
    bool m_refreshPending = false;
};

// A chart whose series are set in the report or by the program.
class TChart : public TCustomChart
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(TColor BackColor READ BackColor WRITE SetBackColor)
    Q_PROPERTY(TChartAxis* BottomAxis READ BottomAxis WRITE SetBottomAxis)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TChartAxis* LeftAxis READ LeftAxis WRITE SetLeftAxis)
    Q_PROPERTY(TChartLegend* Legend READ Legend WRITE SetLegend)
    Q_PROPERTY(TCollection* SeriesList READ SeriesList WRITE SetSeriesList)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(TChartTitle* Title READ Title WRITE SetTitle)
    Q_PROPERTY(bool View3D READ View3D WRITE SetView3D)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnDblClick READ OnDblClick WRITE SetOnDblClick)

public:
    Q_INVOKABLE explicit TChart(TComponent* AOwner = nullptr);
};

// A chart fed from datasets: each series with a DataSource takes one point per record. With
// AutoRefresh it reads the datasets again whenever they open or their records change.
class TDBChart : public TCustomChart
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool AutoRefresh READ AutoRefresh WRITE SetAutoRefresh)
    Q_PROPERTY(TColor BackColor READ BackColor WRITE SetBackColor)
    Q_PROPERTY(TChartAxis* BottomAxis READ BottomAxis WRITE SetBottomAxis)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TChartAxis* LeftAxis READ LeftAxis WRITE SetLeftAxis)
    Q_PROPERTY(TChartLegend* Legend READ Legend WRITE SetLegend)
    Q_PROPERTY(TCollection* SeriesList READ SeriesList WRITE SetSeriesList)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(TChartTitle* Title READ Title WRITE SetTitle)
    Q_PROPERTY(bool View3D READ View3D WRITE SetView3D)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnDblClick READ OnDblClick WRITE SetOnDblClick)

public:
    Q_INVOKABLE explicit TDBChart(TComponent* AOwner = nullptr);

    bool AutoRefresh() const { return m_autoRefresh; }
    void SetAutoRefresh(bool on) { m_autoRefresh = on; }
    // Reads every series from its dataset and redraws; the message of the first failure, if any.
    QString RefreshData();

    void Loaded() override;

private:
    void watchDataSets();

    bool m_autoRefresh = true;
    QList<QMetaObject::Connection> m_watches;
};

// Chart themes the program knows by class name, in registration order.
void registerChartTheme(const QString& themeClassName);
QStringList chartThemes();
