/*
 * Wraps a Qt Charts view as a component whose title, legend, axes and series are persistent
 * settings objects. Each settings object emits Changed, and the chart routes those signals, plus
 * its series collection's Changed, into one deferred RefreshChart. RefreshChart throws away every
 * Qt series and axis and rebuilds them from the settings. A series holds (value, label) points,
 * which come from its string lists, from Add, or from a dataset. TDBChart fills its series from
 * datasets and, with auto refresh on, rereads them through private data sources whenever a dataset
 * changes. Theme class names go into a process-wide list.
 */
#include "platform/chart/chart.h"

#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QBarSeries>
#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QPieSeries>
#include <QScatterSeries>
#include <QTimer>
#include <QValueAxis>

using namespace Charts;

// ---- Title and legend --------------------------------------------------------------------

TChartTitle::TChartTitle(QObject* parent) : TPersistent(parent)
{
    m_text = new TStringList(this);
    // Editing the title lines re-emits Changed, so text edits redraw the chart just like
    // SetVisible does.
    connect(m_text, &TStrings::Changed, this, &TChartTitle::Changed);
}

void TChartTitle::SetVisible(bool on)
{
    // Changed is emitted on every call, even when the value is the same.
    m_visible = on;
    Q_EMIT Changed();
}

void TChartTitle::Assign(const TPersistent* source)
{
    if (auto* t = qobject_cast<const TChartTitle*>(source)) {
        // The text is copied first, and SetVisible then emits one more Changed after the string
        // list's own signal.
        m_text->Assign(t->m_text);
        SetVisible(t->m_visible);
        return;
    }
    // Sources of any other class go to the base Assign.
    TPersistent::Assign(source);
}

TChartLegend::TChartLegend(QObject* parent) : TPersistent(parent) {}

void TChartLegend::SetAlignment(TLegendAlignment a)
{
    m_alignment = a;
    Q_EMIT Changed();
}

void TChartLegend::SetVisible(bool on)
{
    m_visible = on;
    Q_EMIT Changed();
}

void TChartLegend::Assign(const TPersistent* source)
{
    if (auto* l = qobject_cast<const TChartLegend*>(source)) {
        // Alignment is set directly; the Changed from SetVisible covers both fields.
        m_alignment = l->m_alignment;
        SetVisible(l->m_visible);
        return;
    }
    TPersistent::Assign(source);
}

TChartAxis::TChartAxis(QObject* parent) : TPersistent(parent) {}

void TChartAxis::SetAutomatic(bool on)
{
    m_automatic = on;
    Q_EMIT Changed();
}

void TChartAxis::SetMaximum(double v)
{
    m_maximum = v;
    Q_EMIT Changed();
}

void TChartAxis::SetMinimum(double v)
{
    m_minimum = v;
    Q_EMIT Changed();
}

void TChartAxis::SetTitle(const QString& t)
{
    m_title = t;
    Q_EMIT Changed();
}

void TChartAxis::SetVisible(bool on)
{
    m_visible = on;
    Q_EMIT Changed();
}

void TChartAxis::Assign(const TPersistent* source)
{
    if (auto* a = qobject_cast<const TChartAxis*>(source)) {
        // The fields are copied directly so that the whole copy ends with the single Changed that
        // SetVisible emits.
        m_automatic = a->m_automatic;
        m_maximum = a->m_maximum;
        m_minimum = a->m_minimum;
        m_title = a->m_title;
        SetVisible(a->m_visible);
        return;
    }
    TPersistent::Assign(source);
}

// ---- TChartSeries ------------------------------------------------------------------------

TChartSeries::TChartSeries(TCollection* collection) : TCollectionItem(nullptr)
{
    m_xLabels = new TStringList(this);
    m_values = new TStringList(this);
    // Joins the collection once complete, so the chart never sees a half-built series.
    SetCollection(collection);
    // The lists are connected only after SetCollection, so filling them while the series is built
    // does not rebuild points.
    connect(m_xLabels, &TStrings::Changed, this, &TChartSeries::stringsChanged);
    connect(m_values, &TStrings::Changed, this, &TChartSeries::stringsChanged);
}

void TChartSeries::stringsChanged()
{
    // While m_syncing is set, list edits leave the points as they are.
    if (m_syncing)
        return;
    // The stored points replace those given before.
    m_points.clear();
    for (int i = 0; i < m_values->Count(); ++i) {
        bool ok = false;
        // Text is trimmed, and text that does not parse gives 0. For example, values "3", "x", "
        // 2.5" with labels "a" give (3,"a"), (0,""), (2.5,""); a missing label is empty.
        const double v = m_values->Strings(i).trimmed().toDouble(&ok);
        m_points.append({ok ? v : 0.0, i < m_xLabels->Count() ? m_xLabels->Strings(i) : QString()});
    }
    Changed();
}

void TChartSeries::SetKind(TChartSeriesKind k)
{
    m_kind = k;
    Changed();
}

void TChartSeries::SetTitle(const QString& t)
{
    m_title = t;
    Changed();
}

void TChartSeries::SetActive(bool on)
{
    m_active = on;
    Changed();
}

void TChartSeries::SetSeriesColor(TColor c)
{
    m_color = c;
    Changed();
}

TDataSet* TChartSeries::DataSource() const
{
    return m_dataSource;
}

void TChartSeries::SetDataSource(TDataSet* dataSet)
{
    m_dataSource = dataSet;
    Changed();
}

void TChartSeries::SetXLabelsSource(const QString& f)
{
    m_xLabelsSource = f;
    Changed();
}

void TChartSeries::SetYValuesSource(const QString& f)
{
    m_yValuesSource = f;
    Changed();
}

void TChartSeries::Add(double value, const QString& label)
{
    // Add changes only the points, so the string lists no longer match them until the next list
    // edit rebuilds the points from the lists.
    m_points.append({value, label});
    Changed();
}

void TChartSeries::Clear()
{
    m_points.clear();
    Changed();
}

bool TChartSeries::readFromDataSet(QString* error)
{
    TDataSet* ds = m_dataSource;
    // With no dataset or an inactive one, this returns false without setting error, and the old
    // points stay.
    if (!ds || !ds->Active())
        return false;
    TField* yField = ds->FindField(m_yValuesSource);
    TField* xField = m_xLabelsSource.isEmpty() ? nullptr : ds->FindField(m_xLabelsSource);
    // A missing y field is reported by its name; otherwise the missing x field is named, e.g.
    // "Sales: field Month not found in Orders".
    if (!yField || (!m_xLabelsSource.isEmpty() && !xField)) {
        if (error)
            *error = QStringLiteral("%1: field %2 not found in %3")
                         .arg(m_title.isEmpty() ? QStringLiteral("Series") : m_title,
                              yField ? m_xLabelsSource : m_yValuesSource, ds->Name());
        return false;
    }
    QList<QPair<double, QString>> points;
    const int rows = ds->RecordCount();
    for (int row = 0; row < rows; ++row) {
        const QVariant v = ds->valueAt(row, yField);
        // Values that are not numbers read as 0. Without an x field, the labels are the 1-based
        // row numbers "1", "2", ...
        points.append({v.toDouble(), xField ? ds->textAt(row, xField) : QString::number(row + 1)});
    }
    // The points are replaced as a whole, and only after every row has been read.
    m_points = points;
    Changed();
    return true;
}

// ---- TCustomChart ------------------------------------------------------------------------

TCustomChart::TCustomChart(TComponent* AOwner) : TWinControl(AOwner, new QChartView)
{
    m_title = new TChartTitle(this);
    m_legend = new TChartLegend(this);
    m_leftAxis = new TChartAxis(this);
    m_bottomAxis = new TChartAxis(this);
    m_series = new TCollection(&TChartSeries::staticMetaObject, this);
    m_title->Text()->Add(QStringLiteral("TChart"));
    chartView()->setChart(new QChart);
    chartView()->setRenderHint(QPainter::Antialiasing);
    // These are the default bounds; the chart view and QChart exist before this, so RefreshChart
    // can run.
    SetBounds(0, 0, 400, 250);
    // Several changes in a row (a whole stream read, a dataset refresh) draw once.
    auto schedule = [this] {
        if (m_refreshPending)
            return;
        m_refreshPending = true;
        QTimer::singleShot(0, this, [this] {
            m_refreshPending = false;
            RefreshChart();
        });
    };
    connect(m_title, &TChartTitle::Changed, this, schedule);
    connect(m_legend, &TChartLegend::Changed, this, schedule);
    connect(m_leftAxis, &TChartAxis::Changed, this, schedule);
    connect(m_bottomAxis, &TChartAxis::Changed, this, schedule);
    connect(m_series, &TCollection::Changed, this, schedule);
    // The first drawing happens at once, not through the timer.
    RefreshChart();
}

QChartView* TCustomChart::chartView() const
{
    // The cast holds because the constructor hands TWinControl a QChartView.
    return static_cast<QChartView*>(m_widget.data());
}

QChart* TCustomChart::chart() const
{
    return chartView()->chart();
}

TChartSeries* TCustomChart::Series(int index) const
{
    // An index out of range gives nullptr.
    return index >= 0 && index < m_series->Count() ? static_cast<TChartSeries*>(m_series->Items(index)) : nullptr;
}

TChartSeries* TCustomChart::AddSeries(TChartSeriesKind kind, const QString& title)
{
    auto* s = static_cast<TChartSeries*>(m_series->Add());
    s->SetKind(kind);
    // The count is taken after Add, so the first unnamed series is "Series1".
    s->SetTitle(title.isEmpty() ? QStringLiteral("Series%1").arg(m_series->Count()) : title);
    return s;
}

void TCustomChart::SetBackColor(TColor c)
{
    m_backColor = c;
    // A background change redraws at once instead of through the deferred refresh.
    RefreshChart();
}

void TCustomChart::Loaded()
{
    TWinControl::Loaded();
    RefreshChart();
}

void TCustomChart::RefreshChart()
{
    QChart* c = chart();
    // Every Qt series and axis is rebuilt on each call, so nothing made by an earlier call is
    // kept.
    c->removeAllSeries();
    for (QAbstractAxis* axis : c->axes())
        c->removeAxis(axis);
    // This is set on every refresh, so AnimationsEnabled returns false once any refresh has run.
    c->setAnimationOptions(QChart::NoAnimation);
    c->setTitle(m_title->Visible() ? m_title->Text()->toStringList().join(QLatin1Char('\n')) : QString());
    c->setBackgroundBrush(m_backColor.toQColor());
    c->legend()->setVisible(m_legend->Visible());
    static const Qt::Alignment legendAlign[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignTop, Qt::AlignBottom};
    // Alignment() indexes this table, so the order of TLegendAlignment has to be left, right, top,
    // bottom.
    c->legend()->setAlignment(legendAlign[m_legend->Alignment()]);

    QStringList categories;
    QBarSeries* bars = nullptr;
    QHorizontalBarSeries* hbars = nullptr;
    double minY = 0, maxY = 0;
    QList<QAbstractSeries*> xySeries;
    for (int i = 0; i < m_series->Count(); ++i) {
        TChartSeries* s = Series(i);
        if (!s->Active())
            continue;
        const QColor color = s->SeriesColor().value == Colors::clNone ? QColor() : s->SeriesColor().toQColor();
        for (int p = 0; p < s->Count(); ++p) {
            // There are as many categories as the longest active series has points; each label
            // comes from the first series that has a point there. minY and maxY start at 0, so
            // zero is always in range. For example, values 5 and -2 with labels "" and "Q" give
            // categories "1", "Q", minY -2 and maxY 5.
            if (categories.size() <= p)
                categories.append(s->XLabel(p).isEmpty() ? QString::number(p + 1) : s->XLabel(p));
            minY = std::min(minY, s->YValue(p));
            maxY = std::max(maxY, s->YValue(p));
        }
        switch (s->Kind()) {
        case skBar:
        case skHorizBar: {
            auto* set = new QBarSet(s->Title());
            for (int p = 0; p < s->Count(); ++p)
                set->append(s->YValue(p));
            if (color.isValid())
                set->setColor(color);
            // All bar sets of one orientation share one QBarSeries, so bars from different series
            // stand side by side.
            if (s->Kind() == skBar) {
                if (!bars)
                    bars = new QBarSeries;
                bars->append(set);
            } else {
                if (!hbars)
                    hbars = new QHorizontalBarSeries;
                hbars->append(set);
            }
            break;
        }
        case skPie: {
            auto* pie = new QPieSeries;
            pie->setName(s->Title());
            for (int p = 0; p < s->Count(); ++p)
                pie->append(s->XLabel(p).isEmpty() ? QString::number(p + 1) : s->XLabel(p), s->YValue(p));
            // Pie series are added at once and get no axes.
            c->addSeries(pie);
            break;
        }
        case skLine:
        case skArea:
        case skPoint: {
            QXYSeries* line = s->Kind() == skPoint ? static_cast<QXYSeries*>(new QScatterSeries) : new QLineSeries;
            for (int p = 0; p < s->Count(); ++p)
                line->append(p, s->YValue(p));
            line->setName(s->Title());
            if (s->Kind() == skArea) {
                // The area uses the line as its upper edge, and only the area is added to the
                // chart.
                auto* area = new QAreaSeries(static_cast<QLineSeries*>(line));
                area->setName(s->Title());
                if (color.isValid())
                    area->setColor(color);
                c->addSeries(area);
                xySeries.append(area);
            } else {
                if (color.isValid())
                    line->setColor(color);
                c->addSeries(line);
                xySeries.append(line);
            }
            break;
        }
        }
    }
    if (bars)
        c->addSeries(bars);
    if (hbars)
        c->addSeries(hbars);
    // Axes are made only for bar or line-type series; a chart with only pies has none.
    if (bars || hbars || !xySeries.isEmpty()) {
        auto* categoryAxis = new QBarCategoryAxis;
        categoryAxis->append(categories);
        auto* valueAxis = new QValueAxis;
        // Values run along the bottom only when horizontal bars are the only series that use axes;
        // then the bottom axis settings set the range.
        const bool valuesAtBottom = hbars && !bars && xySeries.isEmpty();
        const TChartAxis* valueSettings = valuesAtBottom ? m_bottomAxis : m_leftAxis;
        if (valueSettings->Automatic() || valueSettings->Maximum() <= valueSettings->Minimum())
            valueAxis->setRange(minY, maxY > minY ? maxY * 1.1 : minY + 1);
        else
            valueAxis->setRange(valueSettings->Minimum(), valueSettings->Maximum());
        if (valuesAtBottom) {
            c->addAxis(categoryAxis, Qt::AlignLeft);
            c->addAxis(valueAxis, Qt::AlignBottom);
        } else {
            c->addAxis(categoryAxis, Qt::AlignBottom);
            c->addAxis(valueAxis, Qt::AlignLeft);
        }
        for (QAbstractAxis* axis :
             {static_cast<QAbstractAxis*>(categoryAxis), static_cast<QAbstractAxis*>(valueAxis)}) {
            // Settings follow where each axis sits, so in the horizontal-bar case the category
            // axis on the left takes the left settings.
            const TChartAxis* settings = axis->alignment() == Qt::AlignLeft ? m_leftAxis : m_bottomAxis;
            axis->setTitleText(settings->Title());
            axis->setVisible(settings->Visible());
        }
        for (QAbstractSeries* s : c->series()) {
            if (s->type() == QAbstractSeries::SeriesTypePie)
                continue;
            if (s->type() != QAbstractSeries::SeriesTypeBar && s->type() != QAbstractSeries::SeriesTypeHorizontalBar) {
                // Points sit at the category positions 0, 1, 2 ...
                auto* xAxis = new QValueAxis;
                // A hidden axis from -0.5 to n-0.5 puts point p on category p's centre. For
                // example, 3 categories give -0.5..2.5; no categories give -0.5..0.5.
                xAxis->setRange(-0.5, std::max<qsizetype>(1, categories.size()) - 0.5);
                xAxis->setVisible(false);
                // A series that already has a horizontal axis gets no second one.
                if (!c->axes(Qt::Horizontal, s).isEmpty())
                    continue;
                c->addAxis(xAxis, Qt::AlignBottom);
                s->attachAxis(xAxis);
                s->attachAxis(valueAxis);
            } else {
                s->attachAxis(categoryAxis);
                s->attachAxis(valueAxis);
            }
        }
    }
}

bool TCustomChart::AnimationsEnabled() const
{
    return chart()->animationOptions() != QChart::NoAnimation;
}

TChart::TChart(TComponent* AOwner) : TCustomChart(AOwner) {}

// ---- TDBChart ----------------------------------------------------------------------------

TDBChart::TDBChart(TComponent* AOwner) : TCustomChart(AOwner)
{
    Title()->Text()->SetText(QStringLiteral("TDBChart"));
}

QString TDBChart::RefreshData()
{
    QString firstError;
    // Every series is read even after a failure; only the first error is returned, and series
    // without an active dataset add none.
    for (int i = 0; i < SeriesCount(); ++i) {
        QString error;
        if (!Series(i)->readFromDataSet(&error) && firstError.isEmpty())
            firstError = error;
    }
    RefreshChart();
    // The watches are rebuilt because the series' datasets may have changed.
    watchDataSets();
    return firstError;
}

void TDBChart::Loaded()
{
    TCustomChart::Loaded();
    watchDataSets();
}

void TDBChart::watchDataSets()
{
    // The old connections and the private sources made by the last call are removed first. The
    // delete takes every direct TDataSource child.
    for (const QMetaObject::Connection& c : m_watches)
        disconnect(c);
    m_watches.clear();
    qDeleteAll(findChildren<TDataSource*>(QString(), Qt::FindDirectChildrenOnly));
    if (!m_autoRefresh)
        return;
    QList<TDataSet*> seen;
    for (int i = 0; i < SeriesCount(); ++i) {
        TDataSet* ds = Series(i)->DataSource();
        // A dataset shared by several series is watched only once.
        if (!ds || seen.contains(ds))
            continue;
        seen.append(ds);
        // A private data source follows the dataset; it is not one of the form's components.
        auto* source = new TDataSource(nullptr);
        source->setParent(this);
        source->SetDataSet(ds);
        auto refresh = [this] {
            // Any change rereads every series, not only those on the changed dataset; their errors
            // are dropped.
            for (int s = 0; s < SeriesCount(); ++s)
                Series(s)->readFromDataSet();
        };
        m_watches.append(connect(source, &TDataSource::StateChange, this, refresh));
        m_watches.append(connect(source, &TDataSource::DataChange, this, refresh));
    }
}

// ---- Themes ------------------------------------------------------------------------------

namespace {
QStringList& themes()
{
    // The list is built on first use and lives for the whole process.
    static QStringList list;
    return list;
}
}

void registerChartTheme(const QString& themeClassName)
{
    themes().append(themeClassName);
}

QStringList chartThemes()
{
    // A copy is returned, in registration order, duplicates included.
    return themes();
}
