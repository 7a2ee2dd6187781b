/*
 * Edits a chart in place: each widget writes straight into the chart through edit(), which sets
 * m_edited, and Cancel puts back a Snapshot taken before any page was built. The constructor
 * builds five tab pages. The series page shows the details of whichever row is current and
 * rebuilds its list after adding, deleting or moving a series. While the widgets are being filled
 * from the chart, m_filling is set, so the change signals that filling raises write nothing back.
 * A data chart also gets a dataset combo and two field combos, and any change to them rereads the
 * datasets. EditChart runs the dialog modally and returns true only when it is accepted and
 * something was written.
 */
#include "platform/chart/charteditor.h"

#include "platform/chart/chart.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/showexception.h"
#include "platform/db/dataset.h"
#include "platform/translations/languagemanager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cfloat>

namespace {

// The editor's texts: the name of the line that gives one in the language files (section
// "ChartEditor"), and its Portuguese text.
enum Text {
    // The order of these values must follow the rows of kTexts, since uiText indexes the table by
    // the enum value; tTextCount sizes the table.
    tCaption,
    tSeries,
    tAdd,
    tDelete,
    tUp,
    tDown,
    tTitle,
    tKind,
    tActive,
    tColor,
    tAutomaticColor,
    tValues,
    tLabels,
    tDataSet,
    tValueField,
    tLabelField,
    tChartTitle,
    tTitleText,
    tVisible,
    tLegend,
    tAlignment,
    tAxes,
    tLeftAxis,
    tBottomAxis,
    tAutomatic,
    tMinimum,
    tMaximum,
    tPanel,
    tView3D,
    tBackColor,
    // These six must stay in the order of Charts::TChartSeriesKind, because the kind combo's row
    // index is cast straight to a kind.
    tKindBar,
    tKindHorizBar,
    tKindLine,
    tKindArea,
    tKindPoint,
    tKindPie,
    // These four must stay in the order of Charts::TLegendAlignment (laLeft, laRight, laTop,
    // laBottom), because the alignment combo's index is cast to it.
    tLeft,
    tRight,
    tTop,
    tBottom,
    tNone,
    tTextCount
};

// One row for each Text value, in enum order: the key looked up in the language files, then the
// Portuguese text.
const char* const kTexts[tTextCount][2] = {
    {"Caption", "Editando %1"},
    {"Series", "Séries"},
    {"Add", "Adicionar"},
    {"Delete", "Excluir"},
    {"Up", "Subir"},
    {"Down", "Descer"},
    {"Title", "Título:"},
    {"Kind", "Tipo:"},
    {"Active", "Ativa"},
    {"Color", "Cor..."},
    {"AutomaticColor", "Cor automática"},
    {"Values", "Valores (um por linha):"},
    {"Labels", "Rótulos (um por linha):"},
    {"DataSet", "Dataset:"},
    {"ValueField", "Campo dos valores:"},
    {"LabelField", "Campo dos rótulos:"},
    {"ChartTitle", "Título"},
    {"TitleText", "Texto:"},
    {"Visible", "Visível"},
    {"Legend", "Legenda"},
    {"Alignment", "Posição:"},
    {"Axes", "Eixos"},
    {"LeftAxis", "Eixo esquerdo"},
    {"BottomAxis", "Eixo inferior"},
    {"Automatic", "Automático"},
    {"Minimum", "Mínimo:"},
    {"Maximum", "Máximo:"},
    {"Panel", "Painel"},
    {"View3D", "3D"},
    {"BackColor", "Cor de fundo..."},
    {"KindBar", "Barras"},
    {"KindHorizBar", "Barras horizontais"},
    {"KindLine", "Linha"},
    {"KindArea", "Área"},
    {"KindPoint", "Pontos"},
    {"KindPie", "Pizza"},
    {"Left", "Esquerda"},
    {"Right", "Direita"},
    {"Top", "Acima"},
    {"Bottom", "Abaixo"},
    {"None", "(nenhum)"},
};

QString uiText(Text t)
{
    // Passes languageText the section, the row's key and the row's Portuguese text.
    return languageText("ChartEditor", kTexts[t][0], kTexts[t][1]);
}

// Asks for a colour through the common dialog service, so a test answers it.
bool askColor(TColor& color)
{
    TColorDialog dialog;
    // clNone has no colour to show, so the dialog opens on white. A cancelled dialog returns
    // before assigning, so the caller's colour, clNone included, is left as it was.
    dialog.SetColor(color.value == Colors::clNone ? TColor(Colors::clWhite) : color);
    if (!dialog.Execute())
        return false;
    color = dialog.Color();
    return true;
}

void fillLines(QPlainTextEdit* edit, const TStrings* lines)
{
    // Joins the lines with newlines. setPlainText raises textChanged, so callers either call this
    // before connecting or while m_filling is set.
    edit->setPlainText(lines->toStringList().join(QLatin1Char('\n')));
}

// A data chart shows the records of an open dataset as soon as a series names it and its fields;
// a closed dataset or a field it lacks leaves the points as they were.
void readData(TCustomChart* chart)
{
    // A plain TChart has no datasets, so this does nothing for it.
    if (auto* dbChart = qobject_cast<TDBChart*>(chart))
        dbChart->RefreshData();
}

QStringList linesOf(const QPlainTextEdit* edit)
{
    // A trailing newline splits into an empty last element. For "1\n2\n" this gives ["1","2",""],
    // which is trimmed to ["1","2"]. An empty editor gives [""], which becomes an empty list. Only
    // one empty line is dropped, so "1\n\n" keeps ["1",""].
    QStringList lines = edit->toPlainText().split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
}

// What the chart held when the editor opened, put back on Cancel. Its objects are copies owned
// by `holder`, so they live apart from the chart.
struct TChartEditor::Snapshot {
    // holder is declared first so it exists before the members below take its address, since
    // members are built in declaration order. Its destruction deletes the copies parented to it.
    QObject holder;
    TChartTitle* title = new TChartTitle(&holder);
    TChartLegend* legend = new TChartLegend(&holder);
    TChartAxis* leftAxis = new TChartAxis(&holder);
    TChartAxis* bottomAxis = new TChartAxis(&holder);
    // Made with TChartSeries's meta-object so that Assign can create series items in the copy.
    TCollection* series = new TCollection(&TChartSeries::staticMetaObject, &holder);
    bool view3D = true;
    TColor backColor;

    explicit Snapshot(const TCustomChart* chart)
    {
        title->Assign(chart->Title());
        legend->Assign(chart->Legend());
        leftAxis->Assign(chart->LeftAxis());
        bottomAxis->Assign(chart->BottomAxis());
        series->Assign(chart->SeriesList());
        view3D = chart->View3D();
        backColor = chart->BackColor();
    }

    // Each setter assigns into the chart's own objects, so the copies stay owned by holder. A data
    // chart then rereads its datasets, so the restored DataSource and field names show in the
    // drawing.
    void restore(TCustomChart* chart) const
    {
        chart->SetTitle(title);
        chart->SetLegend(legend);
        chart->SetLeftAxis(leftAxis);
        chart->SetBottomAxis(bottomAxis);
        chart->SetSeriesList(series);
        chart->SetView3D(view3D);
        chart->SetBackColor(backColor);
        if (auto* dbChart = qobject_cast<TDBChart*>(chart))
            dbChart->RefreshData();
    }
};

// Whether the chart is a data chart is decided once, here. The dataset and field widgets exist
// only then, and showSeries touches them only then. The snapshot is taken before the pages are
// built, so it holds the chart as it was before editing.
TChartEditor::TChartEditor(TCustomChart* chart, QWidget* parent)
    : QDialog(parent), m_chart(chart), m_snapshot(std::make_unique<Snapshot>(chart)),
      m_isDataChart(qobject_cast<TDBChart*>(chart) != nullptr)
{
    setObjectName(QStringLiteral("ChartEditor"));
    setWindowTitle(uiText(tCaption).arg(chart->Name()));
    m_tabs = new QTabWidget(this);
    m_tabs->addTab(buildSeriesPage(), uiText(tSeries));
    m_tabs->addTab(buildTitlePage(), uiText(tChartTitle));
    m_tabs->addTab(buildLegendPage(), uiText(tLegend));
    m_tabs->addTab(buildAxesPage(), uiText(tAxes));
    m_tabs->addTab(buildPanelPage(), uiText(tPanel));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    // Selects the first series. With no series, qBound(-1, 0, -1) gives -1, and showSeries
    // disables the details.
    fillSeriesList(0);
    resize(560, 460);
}

TChartEditor::~TChartEditor() = default;

// Cancel, Escape and closing the window all arrive here. The snapshot is put back only if some
// write happened.
void TChartEditor::reject()
{
    if (m_chart && m_edited)
        m_snapshot->restore(m_chart);
    // Cleared so that hasEdited reports false after Cancel, which makes EditChart return false.
    m_edited = false;
    QDialog::reject();
}

// Every change to the chart passes through here. The write is skipped while the widgets are being
// filled from the chart, and m_edited is set only after a write has run.
template <class Write> void TChartEditor::edit(Write write)
{
    if (m_filling || !m_chart)
        return;
    write(m_chart.data());
    m_edited = true;
}

// ---- Series --------------------------------------------------------------------------------

QWidget* TChartEditor::buildSeriesPage()
{
    auto* page = new QWidget;
    m_seriesList = new QListWidget;
    m_seriesList->setObjectName(QStringLiteral("seriesList"));
    auto button = [](const QString& name, const QString& text) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        return b;
    };
    QPushButton* add = button(QStringLiteral("addSeries"), uiText(tAdd));
    QPushButton* remove = button(QStringLiteral("deleteSeries"), uiText(tDelete));
    QPushButton* up = button(QStringLiteral("moveUp"), uiText(tUp));
    QPushButton* down = button(QStringLiteral("moveDown"), uiText(tDown));
    connect(add, &QPushButton::clicked, this, &TChartEditor::addSeries);
    connect(remove, &QPushButton::clicked, this, &TChartEditor::deleteSeries);
    connect(up, &QPushButton::clicked, this, [this] { moveSeries(-1); });
    connect(down, &QPushButton::clicked, this, [this] { moveSeries(1); });
    connect(m_seriesList, &QListWidget::currentRowChanged, this, &TChartEditor::showSeries);
    auto* listButtons = new QVBoxLayout;
    for (QPushButton* b : {add, remove, up, down})
        listButtons->addWidget(b);
    listButtons->addStretch();

    m_seriesDetails = new QWidget;
    auto* form = new QFormLayout(m_seriesDetails);
    m_seriesTitle = new QLineEdit;
    m_seriesTitle->setObjectName(QStringLiteral("seriesTitle"));
    // textEdited fires only on typing, not on the setText in showSeries. The list row is renamed
    // too, so the list does not have to be rebuilt.
    connect(m_seriesTitle, &QLineEdit::textEdited, this, [this](const QString& text) {
        edit([&](TCustomChart*) { currentSeries()->SetTitle(text); });
        if (QListWidgetItem* item = m_seriesList->currentItem())
            item->setText(text);
    });
    m_seriesKind = new QComboBox;
    m_seriesKind->setObjectName(QStringLiteral("seriesKind"));
    for (Text t : {tKindBar, tKindHorizBar, tKindLine, tKindArea, tKindPoint, tKindPie})
        m_seriesKind->addItem(uiText(t));
    // The index is cast to a kind, which relies on the combo rows following the enum order.
    connect(m_seriesKind, &QComboBox::currentIndexChanged, this, [this](int kind) {
        edit([&](TCustomChart*) { currentSeries()->SetKind(Charts::TChartSeriesKind(kind)); });
    });
    m_seriesActive = new QCheckBox(uiText(tActive));
    m_seriesActive->setObjectName(QStringLiteral("seriesActive"));
    connect(m_seriesActive, &QCheckBox::toggled, this,
            [this](bool on) { edit([&](TCustomChart*) { currentSeries()->SetActive(on); }); });
    m_seriesColor = button(QStringLiteral("seriesColor"), uiText(tColor));
    connect(m_seriesColor, &QPushButton::clicked, this, &TChartEditor::pickSeriesColor);
    QPushButton* autoColor = button(QStringLiteral("seriesAutoColor"), uiText(tAutomaticColor));
    connect(autoColor, &QPushButton::clicked, this,
            [this] { edit([&](TCustomChart*) { currentSeries()->SetSeriesColor(Colors::clNone); }); });
    auto* colors = new QHBoxLayout;
    colors->addWidget(m_seriesColor);
    colors->addWidget(autoColor);
    form->addRow(uiText(tTitle), m_seriesTitle);
    form->addRow(uiText(tKind), m_seriesKind);
    form->addRow(QString(), m_seriesActive);
    form->addRow(QString(), colors);

    m_seriesValues = new QPlainTextEdit;
    m_seriesValues->setObjectName(QStringLiteral("seriesValues"));
    m_seriesLabels = new QPlainTextEdit;
    m_seriesLabels->setObjectName(QStringLiteral("seriesLabels"));
    // Fires on every keystroke and replaces the series' whole Values list with the editor's lines.
    connect(m_seriesValues, &QPlainTextEdit::textChanged, this, [this] {
        edit([&](TCustomChart*) { currentSeries()->Values()->setStringList(linesOf(m_seriesValues)); });
    });
    connect(m_seriesLabels, &QPlainTextEdit::textChanged, this, [this] {
        edit([&](TCustomChart*) { currentSeries()->XLabels()->setStringList(linesOf(m_seriesLabels)); });
    });
    auto* points = new QHBoxLayout;
    for (auto [caption, editor] : {std::pair{tValues, m_seriesValues}, std::pair{tLabels, m_seriesLabels}}) {
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(uiText(caption)));
        column->addWidget(editor);
        points->addLayout(column);
    }
    form->addRow(points);

    if (m_isDataChart) {
        m_seriesDataSet = new QComboBox;
        m_seriesDataSet->setObjectName(QStringLiteral("seriesDataSet"));
        // Row 0 carries no data, so choosing it yields a null dataset and clears the series'
        // DataSource.
        m_seriesDataSet->addItem(uiText(tNone));
        // The datasets a series can read are the chart owner's (the report form's) datasets.
        if (TComponent* owner = m_chart->Owner()) {
            for (int i = 0; i < owner->ComponentCount(); ++i) {
                if (auto* ds = qobject_cast<TDataSet*>(owner->Components(i)))
                    m_seriesDataSet->addItem(ds->Name(), QVariant::fromValue<QObject*>(ds));
            }
        }
        m_seriesValueField = new QComboBox;
        m_seriesValueField->setObjectName(QStringLiteral("seriesValueField"));
        m_seriesLabelField = new QComboBox;
        m_seriesLabelField->setObjectName(QStringLiteral("seriesLabelField"));
        // Editable, so a field name can be typed when the dataset offers no columns.
        for (QComboBox* c : {m_seriesValueField, m_seriesLabelField})
            c->setEditable(true);
        connect(m_seriesDataSet, &QComboBox::currentIndexChanged, this, [this](int index) {
            auto* ds = qobject_cast<TDataSet*>(m_seriesDataSet->itemData(index).value<QObject*>());
            // Rereads right away, so the chart shows the chosen dataset's records. The field
            // combos are then refilled for the new dataset.
            edit([&](TCustomChart* chart) {
                currentSeries()->SetDataSource(ds);
                readData(chart);
            });
            fillFieldNames();
        });
        // Also fires when fillFieldNames clears and refills the combo, but m_filling is set then,
        // so nothing is written.
        connect(m_seriesValueField, &QComboBox::currentTextChanged, this, [this](const QString& field) {
            edit([&](TCustomChart* chart) {
                currentSeries()->SetYValuesSource(field);
                readData(chart);
            });
        });
        connect(m_seriesLabelField, &QComboBox::currentTextChanged, this, [this](const QString& field) {
            edit([&](TCustomChart* chart) {
                currentSeries()->SetXLabelsSource(field);
                readData(chart);
            });
        });
        form->addRow(uiText(tDataSet), m_seriesDataSet);
        form->addRow(uiText(tValueField), m_seriesValueField);
        form->addRow(uiText(tLabelField), m_seriesLabelField);
    }

    auto* layout = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    left->addWidget(m_seriesList);
    layout->addLayout(left, 1);
    layout->addLayout(listButtons);
    layout->addWidget(m_seriesDetails, 2);
    return page;
}

TChartSeries* TChartEditor::currentSeries() const
{
    // Passes currentRow to Series; the row is -1 when nothing is selected.
    return m_chart ? m_chart->Series(m_seriesList->currentRow()) : nullptr;
}

void TChartEditor::fillSeriesList(int select)
{
    // After the rebuild the row is clamped. For example, deleting row 2 of three series asks for
    // row 2 and gets 1. showSeries is called explicitly because setCurrentRow emits nothing when
    // the row does not change.
    m_filling = true;
    m_seriesList->clear();
    for (int i = 0; i < m_chart->SeriesCount(); ++i)
        m_seriesList->addItem(m_chart->Series(i)->Title());
    m_filling = false;
    m_seriesList->setCurrentRow(qBound(-1, select, m_chart->SeriesCount() - 1));
    showSeries();
}

void TChartEditor::showSeries()
{
    TChartSeries* s = currentSeries();
    m_seriesDetails->setEnabled(s != nullptr);
    // Set after the enabled state, so the setters below raise signals that edit() ignores.
    m_filling = true;
    m_seriesTitle->setText(s ? s->Title() : QString());
    m_seriesKind->setCurrentIndex(s ? int(s->Kind()) : 0);
    m_seriesActive->setChecked(s && s->Active());
    if (s) {
        fillLines(m_seriesValues, s->Values());
        fillLines(m_seriesLabels, s->XLabels());
    } else {
        m_seriesValues->clear();
        m_seriesLabels->clear();
    }
    if (m_isDataChart) {
        // Finds the dataset by name. A dataset that is not among the owner's datasets gives -1,
        // which std::max turns into row 0, "(nenhum)".
        const int index = s && s->DataSource() ? m_seriesDataSet->findText(s->DataSource()->Name()) : 0;
        m_seriesDataSet->setCurrentIndex(std::max(0, index));
        fillFieldNames();
    }
    m_filling = false;
}

void TChartEditor::fillFieldNames()
{
    TChartSeries* s = currentSeries();
    // Saved and put back because this runs both from showSeries, which is already filling, and
    // from the dataset handler, which is not.
    const bool wasFilling = m_filling;
    m_filling = true;
    TStringList names;
    if (TDataSet* ds = s ? s->DataSource() : nullptr) {
        ds->GetFieldNames(&names);
        // A dataset closed at design time still offers its columns, read from its source; a
        // source that cannot be read says why, and the fields can still be typed.
        if (names.Count() == 0 && !ds->Active()) {
            runGuarded([ds] { ds->updateFieldDefs(); });
            ds->GetFieldNames(&names);
        }
    }
    for (QComboBox* c : {m_seriesValueField, m_seriesLabelField}) {
        c->clear();
        c->addItems(names.toStringList());
    }
    // setCurrentText on an editable combo shows the stored field name even when it is not among
    // the listed names.
    m_seriesValueField->setCurrentText(s ? s->YValuesSource() : QString());
    m_seriesLabelField->setCurrentText(s ? s->XLabelsSource() : QString());
    m_filling = wasFilling;
}

void TChartEditor::addSeries()
{
    edit([](TCustomChart* chart) { chart->AddSeries(Charts::skBar); });
    // The new series is appended, so the last index selects it.
    fillSeriesList(m_chart->SeriesCount() - 1);
}

void TChartEditor::deleteSeries()
{
    // The row is read before the delete, because the delete changes which series is current.
    const int row = m_seriesList->currentRow();
    if (!currentSeries())
        return;
    edit([row](TCustomChart* chart) { chart->SeriesList()->Delete(row); });
    // Reselecting the same row lands on the series that moved into the deleted one's place, or on
    // the one before it if the last was deleted.
    fillSeriesList(row);
}

void TChartEditor::moveSeries(int step)
{
    const int row = m_seriesList->currentRow();
    // step is -1 for up and 1 for down. From row 0, moving up gives to = -1 and returns without a
    // write.
    const int to = row + step;
    if (!currentSeries() || to < 0 || to >= m_chart->SeriesCount())
        return;
    edit([&](TCustomChart*) { currentSeries()->SetIndex(to); });
    // The selection follows the moved series to its new place.
    fillSeriesList(to);
}

void TChartEditor::pickSeriesColor()
{
    // The series is found before the dialog opens and is written only if a colour is chosen.
    TChartSeries* s = currentSeries();
    if (!s)
        return;
    TColor color = s->SeriesColor();
    if (askColor(color))
        edit([&](TCustomChart*) { s->SetSeriesColor(color); });
}

// ---- Title, legend, axes, panel ------------------------------------------------------------

QWidget* TChartEditor::buildTitlePage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    auto* text = new QPlainTextEdit;
    text->setObjectName(QStringLiteral("titleText"));
    // Filled before the connect below, so the initial text is not counted as an edit.
    fillLines(text, m_chart->Title()->Text());
    connect(text, &QPlainTextEdit::textChanged, this,
            [this, text] { edit([&](TCustomChart* chart) { chart->Title()->Text()->setStringList(linesOf(text)); }); });
    auto* visible = new QCheckBox(uiText(tVisible));
    visible->setObjectName(QStringLiteral("titleVisible"));
    visible->setChecked(m_chart->Title()->Visible());
    connect(visible, &QCheckBox::toggled, this,
            [this](bool on) { edit([&](TCustomChart* chart) { chart->Title()->SetVisible(on); }); });
    form->addRow(uiText(tTitleText), text);
    form->addRow(QString(), visible);
    return page;
}

QWidget* TChartEditor::buildLegendPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    auto* visible = new QCheckBox(uiText(tVisible));
    visible->setObjectName(QStringLiteral("legendVisible"));
    visible->setChecked(m_chart->Legend()->Visible());
    connect(visible, &QCheckBox::toggled, this,
            [this](bool on) { edit([&](TCustomChart* chart) { chart->Legend()->SetVisible(on); }); });
    auto* alignment = new QComboBox;
    alignment->setObjectName(QStringLiteral("legendAlignment"));
    for (Text t : {tLeft, tRight, tTop, tBottom})
        alignment->addItem(uiText(t));
    // Valid because the combo rows follow the order of TLegendAlignment.
    alignment->setCurrentIndex(int(m_chart->Legend()->Alignment()));
    connect(alignment, &QComboBox::currentIndexChanged, this, [this](int a) {
        edit([&](TCustomChart* chart) { chart->Legend()->SetAlignment(Charts::TLegendAlignment(a)); });
    });
    form->addRow(QString(), visible);
    form->addRow(uiText(tAlignment), alignment);
    return page;
}

// editors is one of the dialog's members, m_leftAxis or m_bottomAxis, so the Automatic handler can
// still reach its spin boxes after this returns.
QWidget* TChartEditor::buildAxisBox(const QString& objectPrefix, const QString& caption, TChartAxis* axis,
                                    AxisEditors& editors)
{
    auto* box = new QGroupBox(caption);
    auto* form = new QFormLayout(box);
    editors.title = new QLineEdit(axis->Title());
    editors.visible = new QCheckBox(uiText(tVisible));
    editors.automatic = new QCheckBox(uiText(tAutomatic));
    editors.minimum = new QDoubleSpinBox;
    editors.maximum = new QDoubleSpinBox;
    editors.title->setObjectName(objectPrefix + QStringLiteral("Title"));
    editors.visible->setObjectName(objectPrefix + QStringLiteral("Visible"));
    editors.automatic->setObjectName(objectPrefix + QStringLiteral("Automatic"));
    editors.minimum->setObjectName(objectPrefix + QStringLiteral("Minimum"));
    editors.maximum->setObjectName(objectPrefix + QStringLiteral("Maximum"));
    editors.visible->setChecked(axis->Visible());
    editors.automatic->setChecked(axis->Automatic());
    for (QDoubleSpinBox* spin : {editors.minimum, editors.maximum}) {
        // The full double range lets any stored limit be shown. Four decimals is the precision the
        // spin boxes keep.
        spin->setRange(-DBL_MAX, DBL_MAX);
        spin->setDecimals(4);
        // Minimum and Maximum can be edited only while Automatic is off; the toggled handler below
        // keeps this in step.
        spin->setEnabled(!axis->Automatic());
    }
    // Set before the connects, so loading the values is not counted as an edit.
    editors.minimum->setValue(axis->Minimum());
    editors.maximum->setValue(axis->Maximum());
    // Each change looks the axis up on the chart again, so no pointer into the chart is kept.
    const bool left = axis == m_chart->LeftAxis();
    // The axis is chosen by comparing pointers now, and each change fetches it again through the
    // chart.
    auto target = [left](TCustomChart* chart) { return left ? chart->LeftAxis() : chart->BottomAxis(); };
    connect(editors.title, &QLineEdit::textEdited, this,
            [this, target](const QString& t) { edit([&](TCustomChart* c) { target(c)->SetTitle(t); }); });
    connect(editors.visible, &QCheckBox::toggled, this,
            [this, target](bool on) { edit([&](TCustomChart* c) { target(c)->SetVisible(on); }); });
    connect(editors.automatic, &QCheckBox::toggled, this, [this, target, &editors](bool on) {
        editors.minimum->setEnabled(!on);
        editors.maximum->setEnabled(!on);
        edit([&](TCustomChart* c) { target(c)->SetAutomatic(on); });
    });
    connect(editors.minimum, &QDoubleSpinBox::valueChanged, this,
            [this, target](double v) { edit([&](TCustomChart* c) { target(c)->SetMinimum(v); }); });
    connect(editors.maximum, &QDoubleSpinBox::valueChanged, this,
            [this, target](double v) { edit([&](TCustomChart* c) { target(c)->SetMaximum(v); }); });
    form->addRow(uiText(tTitle), editors.title);
    form->addRow(QString(), editors.visible);
    form->addRow(QString(), editors.automatic);
    form->addRow(uiText(tMinimum), editors.minimum);
    form->addRow(uiText(tMaximum), editors.maximum);
    return box;
}

QWidget* TChartEditor::buildAxesPage()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(buildAxisBox(QStringLiteral("leftAxis"), uiText(tLeftAxis), m_chart->LeftAxis(), m_leftAxis));
    layout->addWidget(
        buildAxisBox(QStringLiteral("bottomAxis"), uiText(tBottomAxis), m_chart->BottomAxis(), m_bottomAxis));
    return page;
}

QWidget* TChartEditor::buildPanelPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    auto* view3D = new QCheckBox(uiText(tView3D));
    view3D->setObjectName(QStringLiteral("view3D"));
    view3D->setChecked(m_chart->View3D());
    connect(view3D, &QCheckBox::toggled, this,
            [this](bool on) { edit([&](TCustomChart* chart) { chart->SetView3D(on); }); });
    auto* backColor = new QPushButton(uiText(tBackColor));
    backColor->setObjectName(QStringLiteral("backColor"));
    connect(backColor, &QPushButton::clicked, this, &TChartEditor::pickBackColor);
    form->addRow(QString(), view3D);
    form->addRow(QString(), backColor);
    return page;
}

void TChartEditor::pickBackColor()
{
    // Starts from the chart's current colour and writes only if the dialog is accepted.
    TColor color = m_chart->BackColor();
    if (askColor(color))
        edit([&](TCustomChart* chart) { chart->SetBackColor(color); });
}

bool EditChart(TCustomChart* chart, QWidget* parent)
{
    // A null chart returns false without opening the dialog.
    if (!chart)
        return false;
    TChartEditor editor(chart, parent);
    // Returns true only when OK is pressed and at least one write went through edit().
    return editor.exec() == QDialog::Accepted && editor.hasEdited();
}
