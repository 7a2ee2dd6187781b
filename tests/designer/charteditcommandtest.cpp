/*
 * Drives the chart edit command end to end on the main window fixture. A chart is placed by
 * pressing its palette button and clicking the design surface, given two series and selected in
 * the component list. Each test runs MEditarGraficoClick while a zero-delay timer finds the modal
 * chart editor and works its named child widgets. The tests then check the modified flag and what
 * the report file holds. The chart editor entry in DesignerEditors is saved and restored around
 * every test.
 */
#include "mainwindowfixture.h"

#include "document/classregistration.h"
#include "designer/designcommands.h"
#include "designer/designerhub.h"
#include "designer/editorseams.h"
#include "designer/formpropriedades.h"
#include "designer/palette.h"
#include "document/reportfile.h"
#include "designer/startup.h"
#include "platform/chart/chart.h"
#include "platform/chart/charteditor.h"
#include "platform/surface/rtdesigner.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// "Editar Gráfico" as the user reaches it: a chart placed from the palette on an open report,
// chosen in the property editor, and the chart editor opened by the command.
class ChartEditCommandTest : public MainWindowFixture
{
protected:
    // Class registration runs once for the whole suite, before any SetUp.
    static void SetUpTestSuite() { registerAllClasses(); }

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Saved so that installChartEditor below, and the test that swaps in a counting editor,
        // leave nothing behind for later tests.
        savedEditors = DesignerEditors::current();
        propertyEditor = new TFormPropriedades(Application());
        propertyEditor->DoCreate();
        openReportForDesign();
        ASSERT_TRUE(FormForma());
        Startup::installChartEditor();
        FormProjeto()->Palette->press(QStringLiteral("BAdicionalTChart"));
        // Pressing the palette button and then a mouse-down on the form at (40, 60) places a
        // chart, which gets the name Chart1.
        FormProjeto()->Design->RTDesignerMouseDown(FormProjeto()->RTDesigner, FormForma(), 40, 60, true);
        chart = qobject_cast<TChart*>(FormForma()->FindComponent(QStringLiteral("Chart1")));
        ASSERT_NE(chart, nullptr);
        chart->AddSeries(Charts::skBar, QStringLiteral("Vendas"))->Values()->setStringList({"1", "2"});
        chart->AddSeries(Charts::skLine, QStringLiteral("Meta"))->Values()->setStringList({"3", "3"});
        designerHub()->componentList()->SelecionaComponente(QStringLiteral("Chart1"), true);
        // Clearing the modified flag after setup means only what the editor does can set it.
        FormForma()->edits().markSaved();
    }

    void TearDown() override
    {
        DesignerEditors::current() = savedEditors;
        delete FormForma();
        // propertyEditor is a QPointer, so this delete does nothing if the property editor has
        // already been destroyed.
        delete propertyEditor;
        MainWindowFixture::TearDown();
        delete FormDados();
    }

    // Runs the command; `drive` answers the editor once it is shown modally.
    void editChart(const std::function<void(TChartEditor&)>& drive)
    {
        bool shown = false;
        // The timer fires inside the modal loop that the command enters; `shown` proves that the
        // editor did appear.
        QTimer::singleShot(0, [&] {
            auto* editor = qobject_cast<TChartEditor*>(QApplication::activeModalWidget());
            ASSERT_NE(editor, nullptr);
            shown = true;
            // The editor belongs to the main window.
            EXPECT_EQ(editor->parentWidget(), FormProjeto()->widget());
            drive(*editor);
        });
        FormProjeto()->Design->MEditarGraficoClick(nullptr);
        EXPECT_TRUE(shown);
    }

    QByteArray saved()
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        GravaRelatorio(*FormForma(), buffer, ReportWriter::SaveToFile);
        return buffer.data();
    }

    TChart* chart = nullptr;
    DesignerEditors savedEditors;
    QPointer<TFormPropriedades> propertyEditor;
};

TEST_F(ChartEditCommandTest, EditedSeriesMarkTheReportModifiedAndSurviveTheReportFile)
{
    // Retitles the first series, makes it an area series, adds a third series and deletes the
    // second one, so two remain: "Receita" with its two values and the new "Series3".
    editChart([](TChartEditor& editor) {
        auto* title = editor.findChild<QLineEdit*>(QStringLiteral("seriesTitle"));
        title->selectAll();
        QTest::keyClicks(title, QStringLiteral("Receita"));
        editor.findChild<QComboBox*>(QStringLiteral("seriesKind"))->setCurrentIndex(int(Charts::skArea));
        editor.findChild<QPushButton*>(QStringLiteral("addSeries"))->click();
        editor.findChild<QListWidget*>(QStringLiteral("seriesList"))->setCurrentRow(1);
        editor.findChild<QPushButton*>(QStringLiteral("deleteSeries"))->click();
        editor.accept();
    });
    EXPECT_TRUE(FormForma()->Modificado());

    const QByteArray report = saved();
    // The saved bytes are read into a fresh form opened by AbreModelo, so only what the file holds
    // is checked.
    delete FormForma();
    FormProjeto()->AbreModelo();
    ASSERT_TRUE(FormForma());
    QBuffer in;
    in.setData(report);
    in.open(QIODevice::ReadOnly);
    LeRelatorio(*FormForma(), in);
    auto* read = qobject_cast<TChart*>(FormForma()->FindComponent(QStringLiteral("Chart1")));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->SeriesCount(), 2);
    EXPECT_EQ(read->Series(0)->Title(), QStringLiteral("Receita"));
    EXPECT_EQ(read->Series(0)->Kind(), Charts::skArea);
    EXPECT_EQ(read->Series(0)->Count(), 2);
    EXPECT_EQ(read->Series(1)->Title(), QStringLiteral("Series3"));
}

TEST_F(ChartEditCommandTest, ACancelledEditorLeavesTheReportAsItWas)
{
    // Bytes from before and after a rejected edit must match exactly, so reject must discard the
    // deletion and the change of kind.
    const QByteArray before = saved();
    FormForma()->edits().markSaved();
    editChart([](TChartEditor& editor) {
        editor.findChild<QPushButton*>(QStringLiteral("deleteSeries"))->click();
        editor.findChild<QComboBox*>(QStringLiteral("seriesKind"))->setCurrentIndex(int(Charts::skPie));
        editor.reject();
    });
    EXPECT_FALSE(FormForma()->Modificado());
    EXPECT_EQ(chart->SeriesCount(), 2);
    EXPECT_EQ(saved(), before);
}

TEST_F(ChartEditCommandTest, OnlyAChartOpensTheEditor)
{
    int opened = 0;
    DesignerEditors::current().chartEditor = [&](TComponent*) {
        ++opened;
        return false;
    };
    // With the form selected the command does not call the hook; with Chart1 selected it calls it
    // once, and because the hook returns false the form stays unmodified.
    designerHub()->componentList()->SelecionaComponente(FormForma()->Name(), true);
    FormProjeto()->Design->MEditarGraficoClick(nullptr);
    EXPECT_EQ(opened, 0);
    designerHub()->componentList()->SelecionaComponente(QStringLiteral("Chart1"), true);
    FormProjeto()->Design->MEditarGraficoClick(nullptr);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(FormForma()->Modificado());
}
