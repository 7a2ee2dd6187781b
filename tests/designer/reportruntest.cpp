/*
 * Drives the designer's report run end to end on a real database, SQLite or PostgreSQL. The
 * ReportRun fixture makes a customer table named after the process and swaps message boxes, file
 * dialogs, the values dialog and the preview runner for recorders. It then opens a new simple
 * report whose query selects by UF and MINIMO. A test adds parameter definitions, sets `answers`,
 * presses run and checks dialogs, printed page texts, errors and the design state that comes back.
 * The end of a run reads the design back, so findDesignAgain must run before query or report is
 * used again.
 */
#include "mainwindowfixture.h"
#include "parameterdefinitions.h"
#include "scopedhome.h"

#include "data/formdados.h"
#include "data/formparametros.h"
#include "data/parametros.h"
#include "data/parametrosaceita.h"
#include "document/classregistration.h"
#include "designer/editorseams.h"
#include "designer/product.h"
#include "document/reportfile.h"
#include "document/reportparameters.h"
#include "platform/base/objecttext.h"
#include "platform/base/stringlist.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/edit.h"
#include "platform/controls/menus.h"
#include "platform/controls/listbox.h"
#include "platform/controls/label.h"
#include "platform/controls/panel.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/userservices.h"
#include "platform/db/clientdataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/zconnection.h"
#include "platform/db/zquery.h"
#include "platform/pages/graphicstorage.h"
#include "platform/pages/pagedump.h"
#include "platform/report/rldbtext.h"
#include "platform/reportengine/previewwindow.h"
#include "platform/script/pascalscripter.h"
#include "components/boxpergunta.h"
#include "testconnection.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

// Selects the database a ReportRun instance runs against.
enum class Backend {
    SQLite,
    PostgreSQL
};

// Names each test instance after its backend.
std::string backendName(const ::testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::SQLite ? "SQLite" : "PostgreSQL";
}

// The designer with a new report on the shared connection, which reaches a real database holding
// a small customer table; the values dialog, the preview, the boxes and the working folder are the
// test's. Table names carry the process id: tests run in parallel against one PostgreSQL database.
class ReportRun : public MainWindowFixture, public ::testing::WithParamInterface<Backend>
{
protected:
    static void SetUpTestSuite() { registerAllClasses(); }

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(home.isValid());
        // The process id keeps tables of tests running in parallel on one PostgreSQL database
        // apart.
        table = QStringLiteral("RUNCLI_") + QString::number(QCoreApplication::applicationPid());

        // A fresh data module each test; TearDown deletes it last, after the fixture's own
        // teardown.
        setFormDados(new TFormDados(nullptr));
        findDataModuleReferences();
        TZConnection* connection = FormDados()->VConnection();
        // An empty answer means the database is there; any other text becomes the skip reason, so
        // nothing below runs.
        const QString missing = pointAtTestDatabase(*connection, GetParam() == Backend::PostgreSQL,
                                                    home.filePath(QStringLiteral("vendas.db")));
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        connection->Connect();
        // Dropped first, so a table left under the same name does not make CREATE fail.
        dropTable();
        connection->ExecuteDirect(
            QStringLiteral("CREATE TABLE %1 (CODIGO INTEGER, NOME VARCHAR(40), UF VARCHAR(2))").arg(table));
        // Five rows: UF 'SP' with CODIGO >= 3 selects only Caio (3) and Duda (4); Ana is below the
        // minimum, Bia is RJ, Enzo is MG.
        connection->ExecuteDirect(
            QStringLiteral("INSERT INTO %1 VALUES (1, 'Ana', 'SP'), (2, 'Bia', 'RJ'), (3, 'Caio', 'SP'), "
                           "(4, 'Duda', 'SP'), (5, 'Enzo', 'MG')")
                .arg(table));

        // Errors are collected instead of shown, so tests can assert on them.
        services->showException = [this](const QString& message) { errors << message; };
        services->errorBox = [this](const QString&, const QString& message, bool) { errors << message; };
        // Every question is recorded and answered yes.
        services->questionBox = [this](const QString&, const QString& message, bool) {
            questions << message;
            return quint16(TBoxPergunta::kYes);
        };
        // No file dialog may wait for a user: each is cancelled, and counted.
        services->commonDialog = [this](TCommonDialog&) {
            ++fileDialogs;
            return false;
        };
        // Counts each opening of the values dialog with its folder and caption, and cancels it
        // when `answers` is unset.
        answerModal<TBoxParametros>([this](TBoxParametros& box) {
            // The values are asked on the definitions in memory: the dialog has no work folder.
            EXPECT_TRUE(box.Pasta.isEmpty());
            dialogFolders << box.Pasta;
            dialogCaptions << box.Caption();
            if (!answers)
                return ModalResults::mrCancel;
            return answerValuesDialog(box, *answers);
        });
        // Kept so TearDown can put the shared preview runner back.
        savedPreview = previewRunner();
        previewRunner() = [this](PreviewWindow&) {
            ++previews;
            // The pages are the run's: its end puts the design back, prepared pages and all.
            printed.clear();
            if (auto* shown = qobject_cast<TRLReport*>(PrimeiroRelatorio(FormForma())); shown && shown->Pages())
                for (int i = 0; i < shown->Pages()->pageCount(); ++i)
                    printed << pageTexts(*shown->Pages(), i);
        };

        // Report forms an earlier test closed go before a new one takes their name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        createMainWindow()->setInterfaceTexts(1033);
        // Creates the new simple report, which then is FormForma.
        FormProjeto()->RelatrioSimples2Click(FormProjeto());
        ASSERT_TRUE(FormForma());
        buildReport(
            QStringLiteral("SELECT NOME FROM %1 WHERE UF = :UF AND CODIGO >= :MINIMO ORDER BY CODIGO").arg(table));
    }

    void TearDown() override
    {
        // A skipped test never connected, so there is no table to drop.
        if (FormDados() && FormDados()->VConnection()->Connected())
            dropTable();
        // Unset when SetUp stopped before saving it.
        if (savedPreview)
            previewRunner() = savedPreview;
        delete FormForma();
        MainWindowFixture::TearDown();
        delete FormDados();
    }

    void dropTable()
    {
        try {
            // Errors are ignored, so calling this when the table is absent does no harm.
            FormDados()->VConnection()->ExecuteDirect(QStringLiteral("DROP TABLE ") + table);
        } catch (const std::exception&) {
            // not there yet
        }
    }

    // The report: a query on the shared connection through DataSource1, its NOME printed in
    // the detail band.
    void buildReport(const QString& sql)
    {
        // The query is owned by the report form and uses the shared connection.
        query = new TZQuery(FormForma());
        query->SetName(QStringLiteral("ZQuery1"));
        query->SetConnection(FormDados()->VConnection());
        query->SQL()->SetText(sql);
        auto* source = new TDataSource(FormForma());
        source->SetName(QStringLiteral("DataSource1"));
        source->SetDataSet(query);
        // RLReport1 comes with the new simple report; its absence ends SetUp.
        report = qobject_cast<TRLReport*>(FormForma()->FindComponent(QStringLiteral("RLReport1")));
        ASSERT_NE(report, nullptr);
        report->SetDataSource(source);
        auto* text = new TRLDBText(FormForma());
        text->SetName(QStringLiteral("RLDBText1"));
        // RLBand2 is the band the text is placed on, so every record prints one NOME.
        text->SetParent(qobject_cast<TWinControl*>(FormForma()->FindComponent(QStringLiteral("RLBand2"))));
        text->SetDataSource(source);
        text->SetDataField(QStringLiteral("NOME"));
    }

    void addParameters(const QList<Definition>& definitions)
    {
        // The "_Parametros" list box carries the definitions on the report form; definitionLines
        // turns each (name, type) pair into its lines.
        auto* list = new TListBox(FormForma());
        list->SetName(QStringLiteral("_Parametros"));
        list->SetParent(FormForma());
        for (const QString& line : definitionLines(definitions, home.path()))
            list->Items()->Add(line);
    }

    // The texts of the pages the last preview showed.
    QStringList printedNames() const { return printed; }

    // The end of a run reads the design back: the report form's components are new ones.
    void findDesignAgain()
    {
        // Pointers kept from before a run point at replaced components; they are looked up again
        // by name.
        query = qobject_cast<TZQuery*>(FormForma()->FindComponent(QStringLiteral("ZQuery1")));
        report = qobject_cast<TRLReport*>(FormForma()->FindComponent(QStringLiteral("RLReport1")));
    }

    int rowCount() const
    {
        // A query of its own, so it counts rows without touching the report's query; after a run
        // the count must still be 5.
        TZQuery count(nullptr);
        count.SetConnection(FormDados()->VConnection());
        count.SQL()->SetText(QStringLiteral("SELECT COUNT(*) AS N FROM ") + table);
        count.Open();
        return count.FieldByName(QStringLiteral("N"))->AsInteger();
    }

    // Design state: run enabled, stop disabled, palette enabled.
    void expectDesignControls() const
    {
        EXPECT_TRUE(FormProjeto()->BFormaExecuta->Enabled());
        EXPECT_FALSE(FormProjeto()->BFormaPara->Enabled());
        EXPECT_TRUE(FormProjeto()->TelaComponentes->Enabled());
        EXPECT_FALSE(FormProjeto()->running());
    }

public:
    // Public, because the failure cases take a ReportRun& in a std::function and cannot reach
    // protected members.
    TZQuery* masterQuery() const { return query; }

protected:
    // Scoped, so the replaced services end with the test.
    TScopedUserServices services;
    // The working folder (the documents folder) of this test alone.
    ScopedHome home;
    QString table;
    TZQuery* query = nullptr;
    TRLReport* report = nullptr;
    // Unset means the values dialog is cancelled.
    std::optional<QMap<QString, QString>> answers;
    QStringList dialogFolders, dialogCaptions, errors, questions, printed;
    int previews = 0;
    int fileDialogs = 0;
    // The preview runner in force before SetUp replaced it.
    PreviewRunner savedPreview;
};

TEST_P(ReportRun, TwoParametersSelectTheRowsTheirValuesGiveAndTheRunEndsInDesign)
{
    // Two definitions matching the two parameters of the query built in SetUp.
    addParameters({{"UF", "STRING"}, {"MINIMO", "INTEIRO"}});
    answers = QMap<QString, QString>{{QStringLiteral("UF"), QStringLiteral("SP")},
                                     {QStringLiteral("MINIMO"), QStringLiteral("3")}};
    FormProjeto()->BFormaExecutaClick(FormProjeto());

    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // The values are asked once per run.
    ASSERT_EQ(dialogFolders.size(), 1);
    // The dialog is titled with the report form's caption.
    EXPECT_EQ(dialogCaptions.value(0), FormForma()->Caption());
    EXPECT_EQ(previews, 1);
    const QStringList names = printedNames();
    EXPECT_TRUE(names.contains(QStringLiteral("Caio")) && names.contains(QStringLiteral("Duda")))
        << names.join(QLatin1Char('|')).toStdString();
    for (const char* other : {"Ana", "Bia", "Enzo"})
        EXPECT_FALSE(names.contains(QString::fromLatin1(other))) << other;
    // A previewed run writes the prepared report to a file.
    EXPECT_TRUE(QFileInfo::exists(FormProjeto()->preparedReportFile()));

    // The stop ended the run: the report is open for design again, its query as it was.
    ASSERT_TRUE(FormForma());
    // The run's end replaced the form's components, so the old pointers are stale.
    findDesignAgain();
    ASSERT_TRUE(query && report);
    EXPECT_EQ(report->Title(), QStringLiteral("NovoRelatorio Tessary Report"));
    expectDesignControls();
    // The run's binding of the query to the values is undone, and the query is closed.
    EXPECT_EQ(query->DataSource(), nullptr);
    EXPECT_FALSE(query->Active());
    EXPECT_TRUE(report->Visible());
    EXPECT_TRUE(ListaParametros(FormForma())->widget()->isVisibleTo(FormForma()->widget()));
    EXPECT_FALSE(FormProjeto()->Imprime());
    EXPECT_TRUE(questions.isEmpty()) << "the end of a run asks nothing";
}

TEST_P(ReportRun, AHostileValueSelectsNothingAndChangesNothing)
{
    addParameters({{"UF", "STRING"}, {"MINIMO", "INTEIRO"}});
    // The value carries a quote and a second statement: nothing printed and five rows remaining
    // show it was taken as data; MINIMO 0 leaves only UF to filter.
    answers = QMap<QString, QString>{{QStringLiteral("UF"), QStringLiteral("SP'; DROP TABLE %1; --").arg(table)},
                                     {QStringLiteral("MINIMO"), QStringLiteral("0")}};
    FormProjeto()->BFormaExecutaClick(FormProjeto());

    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(previews, 1);
    for (const char* name : {"Ana", "Bia", "Caio", "Duda", "Enzo"})
        EXPECT_FALSE(printedNames().contains(QString::fromLatin1(name))) << name;
    EXPECT_EQ(rowCount(), 5);
}

TEST_P(ReportRun, ACancelledDialogStopsTheRunAndKeepsTheReportForDesign)
{
    addParameters({{"UF", "STRING"}, {"MINIMO", "INTEIRO"}});
    // Marks the report as modified, so the test checks that a cancelled run keeps that mark.
    FormForma()->edits().submit(ReportEdit::Kind::Property, [] { return true; });
    FormProjeto()->BFormaExecutaClick(FormProjeto());

    // `answers` is unset, so the dialog opens once and cancels.
    EXPECT_EQ(dialogFolders.size(), 1);
    EXPECT_EQ(previews, 0);
    EXPECT_FALSE(QFileInfo::exists(FormProjeto()->preparedReportFile()));
    ASSERT_TRUE(FormForma());
    EXPECT_FALSE(FormForma()->ParametrosCancelados);
    EXPECT_TRUE(questions.isEmpty()) << "a cancelled run is no close of the report";
    EXPECT_EQ(fileDialogs, 0);
    EXPECT_TRUE(FormForma()->Modificado());
    expectDesignControls();
}

TEST_P(ReportRun, AReportWithoutParametersRunsOnEveryRow)
{
    // Without parameters the run asks nothing and must print all five rows.
    query->SQL()->SetText(QStringLiteral("SELECT NOME FROM %1 ORDER BY CODIGO").arg(table));
    FormProjeto()->BFormaExecutaClick(FormProjeto());

    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(dialogFolders.isEmpty());
    EXPECT_EQ(previews, 1);
    for (const char* name : {"Ana", "Bia", "Caio", "Duda", "Enzo"})
        EXPECT_TRUE(printedNames().contains(QString::fromLatin1(name))) << name;
    expectDesignControls();
}

// The report's script builds its detail band and the band's DB text when the run starts; the
// preview holds a row for every record.
TEST_P(ReportRun, AReportWhoseScriptBuildsItsBandPreviewsTheRows)
{
    query->SQL()->SetText(QStringLiteral("SELECT NOME FROM %1 ORDER BY CODIGO").arg(table));
    // The designed band and its text are removed, so only what the script builds can print the
    // rows.
    delete FormForma()->FindComponent(QStringLiteral("RLDBText1"));
    delete FormForma()->FindComponent(QStringLiteral("RLBand2"));
    auto* script = new TatPascalFormScripter(FormForma());
    script->SetName(QStringLiteral("Scripter1"));
    script->SourceCode()->SetText(
        QStringLiteral("var Band, Text;\n"
                       "begin\n"
                       "  Band := TRLBand.Create(Form);\n"
                       "  Band.Name := 'BandaDoScript';\n"
                       "  Band.Parent := RLReport1;\n"
                       "  Band.BandType := btDetail;\n"
                       "  Band.SetBounds(0, 0, 700, 24);\n"
                       "  Text := TRLDBText.Create(Form);\n"
                       "  Text.Parent := Band;\n"
                       "  Text.DataSource := DataSource1;\n"
                       "  Text.DataField := 'NOME';\n"
                       "  WriteLn(RLReport1.ControlCount > 0, ' ', Band.Controls[0].DataField);\n"
                       "end."));
    FormProjeto()->BFormaExecutaClick(FormProjeto());

    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(previews, 1);
    const QStringList printed = printedNames();
    for (const char* name : {"Ana", "Bia", "Caio", "Duda", "Enzo"})
        EXPECT_TRUE(printed.contains(QString::fromLatin1(name))) << name << " in " << printed.join(u'|').toStdString();
    expectDesignControls();
    // The band was the run's: the design has none of it, and the report keeps the title the run gave it.
    EXPECT_FALSE(FormForma()->FindComponent(QStringLiteral("BandaDoScript")));
    // No DB text is left on the form after the run.
    EXPECT_TRUE(FormForma()->findChildren<TRLDBText*>().isEmpty());
    findDesignAgain();
    ASSERT_NE(report, nullptr);
    // The restored report keeps its title.
    EXPECT_EQ(report->Title(), QStringLiteral("NovoRelatorio Tessary Report"));
}

INSTANTIATE_TEST_SUITE_P(Databases, ReportRun, ::testing::Values(Backend::SQLite, Backend::PostgreSQL), backendName);

using ReportRunOnSQLite = ReportRun;

// A run that fails on its way reports it, keeps the run state and leaves no work file; the
// stop and the close still work.
TEST_P(ReportRunOnSQLite, ARunFailingOnItsWayLeavesStopAndCloseWorking)
{
    struct Case {
        const char* what;
        std::function<void(ReportRun&)> arrange;
    };
    // Each case makes the run fail at a different step: opening the dataset, reading the
    // definitions, or running the script.
    const Case cases[] = {
        {"a dataset that does not open",
         [](ReportRun& t) {
             t.masterQuery()->SQL()->SetText(QStringLiteral("SELECT NOME FROM NAO_EXISTE WHERE UF = :UF"));
         }},
        {"parameter definitions that are no data packet",
         [](ReportRun&) {
             TListBox* list = ListaParametros(FormForma());
             list->Items()->Clear();
             list->Items()->Add(QStringLiteral("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"));
         }},
        {"a script error",
         [](ReportRun&) {
             auto* script = new TatPascalFormScripter(FormForma());
             script->SetName(QStringLiteral("Scripter1"));
             script->SourceCode()->SetText(QStringLiteral("begin\n  NaoExiste(1);\nend."));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier case closed the form, so a new report is made for the next one.
        if (!FormForma()) {
            errors.clear();
            FormProjeto()->RelatrioSimples2Click(FormProjeto());
            ASSERT_TRUE(FormForma()) << errors.join(QLatin1Char('\n')).toStdString()
                                     << boxes.join(QLatin1Char('\n')).toStdString();
            buildReport(QStringLiteral("SELECT NOME FROM %1 WHERE UF = :UF").arg(table));
        }
        // The definitions are added again each pass, since a case may clear them.
        addParameters({{"UF", "STRING"}});
        answers = QMap<QString, QString>{{QStringLiteral("UF"), QStringLiteral("SP")}};
        errors.clear();
        c.arrange(*this);
        FormProjeto()->BFormaExecutaClick(FormProjeto());

        // A failed run reports an error and stays running, with run disabled until the stop.
        EXPECT_FALSE(errors.isEmpty());
        EXPECT_EQ(previews, 0);
        EXPECT_TRUE(FormProjeto()->running());
        EXPECT_FALSE(FormProjeto()->BFormaExecuta->Enabled());

        FormProjeto()->BFormaParaClick(FormProjeto());
        ASSERT_TRUE(FormForma()) << "the stop keeps the report open for design";
        expectDesignControls();
        // Closing after the stop leaves no report form.
        FormProjeto()->BFormaAbreClick(FormProjeto());
        EXPECT_FALSE(FormForma());
        // The closed form goes once the event loop runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_P(ReportRunOnSQLite, RunAndStopControlsEndRightWhateverTheOrder)
{
    // A form without report component runs as a working form until the stop.
    delete report;
    report = nullptr;
    auto* script = new TatPascalFormScripter(FormForma());
    script->SetName(QStringLiteral("Scripter1"));
    script->SourceCode()->SetText(QStringLiteral("begin\nend."));

    FormProjeto()->BFormaExecutaClick(FormProjeto());
    EXPECT_TRUE(FormProjeto()->running());
    EXPECT_FALSE(FormProjeto()->TelaComponentes->Enabled());
    // The query is open while the form runs.
    EXPECT_TRUE(query->Active());
    // "Executar" again while running changes nothing.
    FormProjeto()->MExecutar->Click();
    // Still one execution: a second run request while running does nothing.
    EXPECT_EQ(script->executeCount(), 1);
    EXPECT_TRUE(FormProjeto()->BFormaPara->Enabled());

    FormProjeto()->MParar->Click();
    expectDesignControls();
    ASSERT_TRUE(FormForma());
    findDesignAgain();
    ASSERT_NE(query, nullptr);
    EXPECT_FALSE(query->Active());
    // Closing the report while it runs ends the run: the design state comes back.
    FormProjeto()->BFormaExecutaClick(FormProjeto());
    ASSERT_TRUE(FormProjeto()->running());
    FormProjeto()->BFormaAbreClick(FormProjeto());
    expectDesignControls();
    ASSERT_TRUE(FormForma()) << "a design closed during its run stays open, as at the end of a run";
    findDesignAgain();
    ASSERT_NE(query, nullptr);
    EXPECT_FALSE(query->Active());
    script = qobject_cast<TatPascalFormScripter*>(FormForma()->FindComponent(QStringLiteral("Scripter1")));
    ASSERT_NE(script, nullptr);
    // The restored scripter carries no event bindings from the run.
    EXPECT_EQ(script->eventBindingCount(), 0);

    // "Parar" while nothing runs leaves the controls in design state (and closes the report).
    FormProjeto()->MParar->Click();
    expectDesignControls();
    EXPECT_FALSE(FormForma());
}

// A run leaves the design as it was designed: what its script creates goes, and what it changes or
// moves on the design's own components comes back, at the stop and at a close during the run; the
// report does not count as modified for it.
TEST_P(ReportRunOnSQLite, WhatTheScriptCreatedOrChangedGoesWithTheRun)
{
    delete report;
    report = nullptr;
    // A designed label with known bounds, caption, colour and tag, which the script reparents and
    // changes.
    auto* existing = new TLabel(FormForma());
    existing->SetName(QStringLiteral("Existente"));
    existing->SetParent(FormForma());
    existing->SetAutoSize(false);
    existing->SetBounds(16, 24, 60, 13);
    auto* script = new TatPascalFormScripter(FormForma());
    script->SetName(QStringLiteral("Scripter1"));
    script->SourceCode()->SetText(QStringLiteral("var P, L;\n"
                                                 "begin\n"
                                                 "  P := TPanel.Create(Form);\n"
                                                 "  P.Name := 'PainelDoScript';\n"
                                                 "  P.Parent := Form;\n"
                                                 "  L := TLabel.Create(Form);\n"
                                                 "  L.Name := 'RotuloDoScript';\n"
                                                 "  L.Parent := P;\n"
                                                 "  Existente.Parent := P;\n"
                                                 "  Existente.Caption := 'Mudado';\n"
                                                 "  Existente.Color := clYellow;\n"
                                                 "  Existente.Tag := 7;\n"
                                                 "end."));
    // The count after the run must equal this.
    const int before = FormForma()->ComponentCount();
    // Marks the state as saved, so any modification the run leaves would show.
    FormForma()->edits().markSaved();
    const auto asText = [] {
        QBuffer binary;
        binary.open(QIODevice::WriteOnly);
        // Saves the report as it would go to the repository, and compares that saved form as text.
        GravaRelatorio(*FormForma(), binary, ReportWriter::SaveToRepository);
        binary.close();
        binary.open(QIODevice::ReadOnly);
        QBuffer text;
        text.open(QIODevice::WriteOnly);
        ObjectResourceToText(binary, text);
        // The window's state is the close's (an MDI child minimized, maximized again by its
        // resize when a window system resizes it), not the design's.
        return QString::fromUtf8(text.data()).remove(QRegularExpression(QStringLiteral("\\s*WindowState = \\w+")));
    };
    const QString designed = asText();

    // The same run is ended two ways, each on the design the previous ending restored.
    const std::vector<std::pair<const char*, std::function<void()>>> endings = {
        {"the stop", [] { FormProjeto()->MParar->Click(); }},
        {"a close during the run", [] { FormProjeto()->BFormaAbreClick(FormProjeto()); }},
    };
    for (const auto& [ending, end] : endings) {
        SCOPED_TRACE(ending);
        FormProjeto()->BFormaExecutaClick(FormProjeto());
        ASSERT_TRUE(FormProjeto()->running());
        // The run is checked to have executed the script before it is ended.
        ASSERT_TRUE(FormForma()->FindComponent(QStringLiteral("RotuloDoScript"))) << "the script ran";
        end();
        ASSERT_TRUE(FormForma());
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(FormForma()->FindComponent(QStringLiteral("PainelDoScript")));
        EXPECT_FALSE(FormForma()->FindComponent(QStringLiteral("RotuloDoScript")));
        EXPECT_EQ(FormForma()->ComponentCount(), before);
        auto* label = qobject_cast<TLabel*>(FormForma()->FindComponent(QStringLiteral("Existente")));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Parent(), FormForma());
        EXPECT_EQ(label->BoundsRect(), QRect(16, 24, 60, 13));
        EXPECT_EQ(label->Caption(), QStringLiteral("Existente"));
        EXPECT_NE(label->Color(), TColor(Colors::clYellow));
        EXPECT_EQ(label->Tag(), 0);
        EXPECT_FALSE(FormForma()->Modificado()) << "a run changes nothing the user did";
        EXPECT_EQ(asText().toStdString(), designed.toStdString()) << "the report is saved as designed";
    }
}

// The script's handler colours the detail band while the report prints; once the run is over the
// band has its designed colour, and the report is as modified as before the run (not at all).
TEST_P(ReportRunOnSQLite, ABandColouredByItsBeforePrintIsAsDesignedAfterTheRun)
{
    query->SQL()->SetText(QStringLiteral("SELECT NOME FROM %1 ORDER BY CODIGO").arg(table));
    auto* script = new TatPascalFormScripter(FormForma());
    script->SetName(QStringLiteral("Scripter1"));
    script->SourceCode()->SetText(QStringLiteral("procedure RLBand2BeforePrint(Sender; var PrintIt);\n"
                                                 "begin\n"
                                                 "  RLBand2.Color := clYellow;\n"
                                                 "end;\n"
                                                 "begin\n"
                                                 "  RLBand2.BeforePrint := 'RLBand2BeforePrint';\n"
                                                 "end."));
    // Looked up on each call, because the run replaces the band.
    auto band = [] { return qobject_cast<TControl*>(FormForma()->FindComponent(QStringLiteral("RLBand2"))); };
    const TColor designed = band()->Color();
    ASSERT_NE(designed, TColor(Colors::clYellow));
    FormForma()->edits().markSaved();
    TColor whilePrinted = designed;
    // The wrapper still calls the recording runner, so pages are recorded while the band's colour
    // is captured at preview time.
    const PreviewRunner recording = previewRunner();
    previewRunner() = [&](PreviewWindow& window) {
        whilePrinted = band()->Color();
        recording(window);
    };
    FormProjeto()->BFormaExecutaClick(FormProjeto());
    // Put back at once, since the wrapper refers to locals of this test.
    previewRunner() = recording;

    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(whilePrinted, TColor(Colors::clYellow)) << "the handler ran";
    expectDesignControls();
    ASSERT_NE(band(), nullptr);
    EXPECT_EQ(band()->Color(), designed);
    EXPECT_FALSE(FormForma()->Modificado());
}

// A stop pressed while the script still runs (it sleeps in a loop, so the window answers) stops
// it; the design is read back only once the script has ended, since freeing the script under its
// own feet would crash.
TEST_P(ReportRunOnSQLite, AStopDuringTheScriptReadsTheDesignBackOnceTheScriptHasEnded)
{
    delete report;
    report = nullptr;
    auto* script = new TatPascalFormScripter(FormForma());
    script->SetName(QStringLiteral("Scripter1"));
    script->SourceCode()->SetText(QStringLiteral("var L;\n"
                                                 "begin\n"
                                                 "  L := TLabel.Create(Form);\n"
                                                 "  L.Name := 'RotuloDoScript';\n"
                                                 "  L.Parent := Form;\n"
                                                 "  while True do Sleep(20);\n"
                                                 "end."));
    bool stoppedWhileRunning = false;
    // Fires while the script sleeps in its loop, and records whether the script had already
    // created its label before pressing stop.
    QTimer::singleShot(100, [&] {
        stoppedWhileRunning = FormForma()->FindComponent(QStringLiteral("RotuloDoScript")) != nullptr;
        FormProjeto()->BFormaParaClick(FormProjeto());
    });
    // Returns only once the stopped script has ended.
    FormProjeto()->BFormaExecutaClick(FormProjeto());

    EXPECT_TRUE(stoppedWhileRunning);
    ASSERT_TRUE(FormForma());
    expectDesignControls();
    // No read-back of the design is left waiting.
    EXPECT_FALSE(FormProjeto()->session().run().restorePending());
    EXPECT_FALSE(FormForma()->FindComponent(QStringLiteral("RotuloDoScript")));
    EXPECT_TRUE(FormForma()->FindComponent(QStringLiteral("Scripter1")));
}

TEST_P(ReportRunOnSQLite, AReportNotPreparedInAdvanceShowsItsFormModallyThoughAnMdiChild)
{
    FormProjeto()->Show();
    FormForma()->Show();
    ASSERT_EQ(FormForma()->FormStyle(), TCustomForm::fsMDIChild);
    // Not prepared in advance, so the run shows the form itself, with no preview.
    report->SetForcePrepare(false);
    query->SQL()->SetText(QStringLiteral("SELECT NOME FROM %1").arg(table));
    bool shownModally = false;
    // Checks that the form is shown as a normal, non-MDI window and ends it with mrOk.
    QTimer::singleShot(0, [&] {
        shownModally = FormForma() && FormForma()->Visible() && FormForma()->FormStyle() == TCustomForm::fsNormal;
        FormForma()->SetModalResult(ModalResults::mrOk);
    });
    FormProjeto()->BFormaExecutaClick(FormProjeto());

    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shownModally);
    EXPECT_EQ(previews, 0);
    ASSERT_TRUE(FormForma());
    // The MDI child style returns after the run.
    EXPECT_EQ(FormForma()->FormStyle(), TCustomForm::fsMDIChild);
    expectDesignControls();
}

TEST_P(ReportRunOnSQLite, AModifiedReportAsksOnlyWhenClosedAfterTheRunAndKeepsItsBackup)
{
    const QString file = home.filePath(QStringLiteral("vendas.qvx"));
    {
        // An earlier file, whose content must end up in the backup.
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("versao anterior");
    }
    FormProjeto()->DefineArquivo(file);
    query->SQL()->SetText(QStringLiteral("SELECT NOME FROM %1").arg(table));
    // Marks the report as modified before the run.
    FormForma()->edits().submit(ReportEdit::Kind::Property, [] { return true; });
    FormProjeto()->BFormaExecutaClick(FormProjeto());
    // The run asks nothing, even for a modified report.
    EXPECT_TRUE(questions.isEmpty());
    ASSERT_TRUE(FormForma());

    FormProjeto()->BFormaAbreClick(FormProjeto());
    // Only the close asks, once; the yes answer saves the report and keeps the earlier file as
    // .BAK.
    EXPECT_EQ(questions.size(), 1);
    EXPECT_FALSE(FormForma());
    QFile backup(home.filePath(QStringLiteral("vendas.BAK")));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), QByteArray("versao anterior"));
    EXPECT_GT(QFileInfo(file).size(), 100) << "the report itself was written";
    EXPECT_FALSE(QFileInfo::exists(FormProjeto()->preparedReportFile())) << "closing removes the prepared report";
}

TEST_P(ReportRunOnSQLite, DefinitionsEditedInTheListWindowComeBackIntoTheListAndAreAskedByTheRun)
{
    // Restored after the test's editors are used, since the current editors are shared.
    const DesignerEditors savedEditors = DesignerEditors::current();
    TScopedUserServices modalAnswers;
    QPointer<TFormParametros> parameterList = new TFormParametros(Application());
    installParameterEditor(parameterList);
    // The list window answers by appending one UF definition and closing.
    answerModal<TFormParametros>([](TFormParametros& window) {
        window.FormShow(&window);
        EXPECT_EQ(window.cds->RecordCount(), 0) << "an empty list starts from no definitions";
        window.cds->Append();
        window.cds->FieldByName(QStringLiteral("Nome"))->SetAsString(QStringLiteral("UF"));
        window.cds->FieldByName(QStringLiteral("Descricao"))->SetAsString(QStringLiteral("ESTADO"));
        window.cds->FieldByName(QStringLiteral("Tipo"))->SetAsString(QStringLiteral("STRING"));
        TCloseAction action = TCustomForm::caHide;
        window.FormClose(&window, action);
    });
    auto* list = new TListBox(FormForma());
    list->SetName(QStringLiteral("_Parametros"));
    list->SetParent(FormForma());
    // Lines that are no definitions are refused before the window opens, and stay as they were.
    list->Items()->Add(QStringLiteral("<DATAPACKET"));
    EXPECT_ANY_THROW(DesignerEditors::current().parameterEditor(list));
    EXPECT_EQ(list->Items()->Text().trimmed(), QStringLiteral("<DATAPACKET"));
    EXPECT_FALSE(parameterList->Visible());
    list->Items()->Clear();
    FormForma()->edits().markSaved();
    DesignerEditors::current().parameterEditor(list);
    DesignerEditors::current() = savedEditors;
    delete parameterList;

    EXPECT_GT(list->Items()->Count(), 0);
    // Edited definitions mark the report as modified.
    EXPECT_TRUE(FormForma()->Modificado()) << "changed definitions are offered for saving";
    query->SQL()->SetText(QStringLiteral("SELECT NOME FROM %1 WHERE UF = :UF ORDER BY CODIGO").arg(table));
    answers = QMap<QString, QString>{{QStringLiteral("UF"), QStringLiteral("RJ")}};
    FormProjeto()->BFormaExecutaClick(FormProjeto());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // The filter keeps single capitalised words, the printed names; with UF "RJ" only Bia matches.
    EXPECT_EQ(printedNames().filter(QRegularExpression(QStringLiteral("^[A-Z][a-z]+$"))),
              QStringList{QStringLiteral("Bia")});
}

TEST_P(ReportRunOnSQLite, TheLastBoundReportNamesTheMasterQueryAndTheFirstReportIsPrinted)
{
    query->SQL()->SetText(QStringLiteral("SELECT NOME FROM %1").arg(table));
    auto* second = new TZQuery(FormForma());
    second->SetName(QStringLiteral("ZQuery2"));
    second->SetConnection(FormDados()->VConnection());
    // The second query has the parameter, bound through its own report and data source.
    second->SQL()->SetText(QStringLiteral("SELECT NOME FROM %1 WHERE UF = :UF").arg(table));
    auto* secondSource = new TDataSource(FormForma());
    secondSource->SetName(QStringLiteral("DataSource2"));
    secondSource->SetDataSet(second);
    auto* secondReport = new TRLReport(FormForma());
    secondReport->SetName(QStringLiteral("RLReport2"));
    secondReport->SetParent(FormForma());
    secondReport->SetDataSource(secondSource);
    addParameters({{"UF", "STRING"}});
    answers = QMap<QString, QString>{{QStringLiteral("UF"), QStringLiteral("MG")}};
    // Makes the next run print instead of previewing.
    FormProjeto()->session().setPrintsNextRun(true);

    QStringList printed;
    const auto savedPrint = TRLReport::PrintProc();
    // Records each printed report and checks at print time which query took the values and that UF
    // holds "MG".
    TRLReport::PrintProc() = [&](TRLReport& r) {
        printed << r.Name();
        EXPECT_EQ(second->DataSource(), FormProjeto()->DsDados) << "the last bound report's query takes the values";
        EXPECT_EQ(query->DataSource(), nullptr);
        EXPECT_EQ(FormProjeto()->dados->FieldByName(QStringLiteral("UF"))->AsString(), QStringLiteral("MG"));
    };
    FormProjeto()->BFormaExecutaClick(FormProjeto());
    // Restored at once, since the recorder refers to locals of this test.
    TRLReport::PrintProc() = savedPrint;

    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(printed, QStringList{QStringLiteral("RLReport1")}) << "printed once, the first report";
    EXPECT_EQ(previews, 0);
    EXPECT_FALSE(QFileInfo::exists(FormProjeto()->preparedReportFile())) << "printing writes no prepared report";
    EXPECT_FALSE(FormProjeto()->Imprime());
    // Looked up again, because the run replaced it; its binding to the values is undone.
    second = qobject_cast<TZQuery*>(FormForma()->FindComponent(QStringLiteral("ZQuery2")));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->DataSource(), nullptr);
    expectDesignControls();
}

TEST_P(ReportRunOnSQLite, EachShippedModelRunsOnTheDemoDatabase)
{
    TZConnection* connection = FormDados()->VConnection();
    // Moves the shared connection to the demo database, clearing its properties first.
    connection->Disconnect();
    connection->Properties()->Clear();
    connection->SetDatabase(QStringLiteral(TESSARY_DEMO_DIR "/tessary-demo.db"));
    connection->Connect();
    const QStringList models =
        QDir(QStringLiteral(TESSARY_MODELS_DIR)).entryList({QStringLiteral("*.rqz")}, QDir::Files, QDir::Name);
    // At least four models must be present.
    ASSERT_GE(models.size(), 4);
    for (const QString& model : models) {
        SCOPED_TRACE(model.toStdString());
        // The previous model's form is deleted, and its deferred deletions processed, before the
        // next one opens.
        delete FormForma();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FormProjeto()->session().setModel(QStringLiteral(TESSARY_MODELS_DIR "/") + model);
        FormProjeto()->AbreModelo();
        ASSERT_TRUE(FormForma());
        // Marks the model as open for design, so the run ends back in design state.
        FormProjeto()->session().setOpenForDesign(true);
        report = qobject_cast<TRLReport*>(PrimeiroRelatorio(FormForma()));
        errors.clear();
        const int before = previews;
        FormProjeto()->BFormaExecutaClick(FormProjeto());
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        // Each model previews exactly once, with pages and no error.
        EXPECT_EQ(previews, before + 1);
        ASSERT_NE(report, nullptr);
        EXPECT_FALSE(printed.isEmpty()) << "the preview showed pages";
        expectDesignControls();
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, ReportRunOnSQLite, ::testing::Values(Backend::SQLite), backendName);

} // namespace

namespace {
// Closing the list window with its button closes only that window and leaves the report form open.
TEST_P(ReportRunOnSQLite, ClosingTheListWindowWithItsButtonClosesOnlyIt)
{
    FormProjeto()->Show();
    const DesignerEditors savedEditors = DesignerEditors::current();
    QPointer<TFormParametros> parameterList = new TFormParametros(Application());
    installParameterEditor(parameterList);
    auto* list = new TListBox(FormForma());
    list->SetName(QStringLiteral("_Parametros"));
    list->SetParent(FormForma());
    bool clicked = false;
    // Fires once the window is shown and clicks its close button.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(parameterList && parameterList->Visible());
        QTest::mouseClick(parameterList->SpeedButton2->widget(), Qt::LeftButton);
        clicked = true;
    });
    DesignerEditors::current().parameterEditor(list);
    DesignerEditors::current() = savedEditors;
    // The click happened, and the editor call returned afterwards.
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(FormForma());
    EXPECT_FALSE(parameterList->Visible());
    delete parameterList;
}
} // namespace
