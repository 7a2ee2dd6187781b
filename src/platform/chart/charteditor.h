#pragma once

#include <QDialog>
#include <QPointer>

#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TChartAxis;
class TChartSeries;
class TCustomChart;

// The chart editor: the series of a chart (added, deleted, ordered, their kind, title, colour,
// points and, in a data chart, their dataset and fields), its title, legend, axes and panel.
// Every change is written at once into the chart's published properties, so the chart redraws
// while the user edits and the report stores what was edited; Cancel puts back what the chart
// held when the editor opened. Its texts are English for the interface language 1033 and
// Portuguese for any other.
class TChartEditor : public QDialog
{
    Q_OBJECT

public:
    TChartEditor(TCustomChart* chart, QWidget* parent = nullptr);
    ~TChartEditor() override;

    // True once any change has been written into the chart (and not put back by Cancel).
    bool hasEdited() const { return m_edited; }

    void reject() override;

private:
    struct Snapshot;
    // The editors of one axis on the axes page.
    struct AxisEditors {
        QLineEdit* title;
        QCheckBox* visible;
        QCheckBox* automatic;
        QDoubleSpinBox* minimum;
        QDoubleSpinBox* maximum;
    };

    QWidget* buildSeriesPage();
    QWidget* buildTitlePage();
    QWidget* buildLegendPage();
    QWidget* buildAxesPage();
    QWidget* buildPanelPage();
    QWidget* buildAxisBox(const QString& objectPrefix, const QString& caption, TChartAxis* axis, AxisEditors& editors);

    TChartSeries* currentSeries() const;
    void fillSeriesList(int select);
    void showSeries();
    void fillFieldNames();
    void addSeries();
    void deleteSeries();
    void moveSeries(int step);
    void pickSeriesColor();
    void pickBackColor();
    // Runs `write` on the chart unless the editor itself is filling its fields, and marks the edit.
    template <class Write> void edit(Write write);

    QPointer<TCustomChart> m_chart;
    std::unique_ptr<Snapshot> m_snapshot;
    bool m_isDataChart = false;
    bool m_filling = false;
    bool m_edited = false;

    QTabWidget* m_tabs = nullptr;
    QListWidget* m_seriesList = nullptr;
    QLineEdit* m_seriesTitle = nullptr;
    QComboBox* m_seriesKind = nullptr;
    QCheckBox* m_seriesActive = nullptr;
    QPushButton* m_seriesColor = nullptr;
    QPlainTextEdit* m_seriesValues = nullptr;
    QPlainTextEdit* m_seriesLabels = nullptr;
    QComboBox* m_seriesDataSet = nullptr;
    QComboBox* m_seriesValueField = nullptr;
    QComboBox* m_seriesLabelField = nullptr;
    QWidget* m_seriesDetails = nullptr;
    AxisEditors m_leftAxis{};
    AxisEditors m_bottomAxis{};
};

// Opens the chart editor modally on `chart`; true when the user confirmed changes.
bool EditChart(TCustomChart* chart, QWidget* parent);
