/*
 * Drives the main window's report commands from end to end. It covers creating a report from the
 * default model or from the model picker, opening files and streams, saving with and without the
 * save dialog, and the refusals each command gives in a given state. The fixture builds the data
 * module and copies the shipped models into the picker's folder. It installs a dialog runner that
 * records each dialog's folder and proposed file name and answers with saveAnswer, treating an
 * empty answer as a cancel. Other tests check that the shipped models convert between binary and
 * text without loss, that damaged input leaves the open report intact, and that opening a report
 * with a stored connected connection and active query runs none of its statements.
 */
#include "document/programfiles.h"
#include "mainwindowfixture.h"
#include "strangerreport.h"

#include "data/formdados.h"
#include "document/classregistration.h"
#include "designer/designerhub.h"
#include "designer/formpropriedades.h"
#include "designer/frmmodelosrelatorios.h"
#include "designer/product.h"
#include "platform/surface/rtdesigner.h"
#include "document/reportfile.h"
#include "platform/base/componentresource.h"
#include "platform/base/objecttext.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/legacycontrols.h"
#include "platform/controls/menus.h"
#include "platform/db/datasource.h"
#include "platform/db/zconnection.h"
#include "platform/db/zquery.h"
#include "platform/inspector/componentinspector.h"
#include "platform/report/rldbtext.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QListWidget>
#include <QTest>
#include <QTimer>

namespace {

// Returns an empty array when the file cannot be opened.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// As a void helper, a failed ASSERT here returns only from the helper, not from the test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Sorted by name, so comparing it with the picker's list does not depend on directory order.
QStringList shippedModels()
{
    return QDir(QStringLiteral(TESSARY_MODELS_DIR)).entryList({QStringLiteral("*.rqz")}, QDir::Files, QDir::Name);
}

// The main window with the data module, the model picker, the shipped models beside the program
// and the save dialog answered by the test (an empty answer cancels it).
class ReportLifeCycle : public MainWindowFixture
{
protected:
    // Runs once per suite, before any fixture is built.
    static void SetUpTestSuite() { registerAllClasses(); }

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The data module is installed before findDataModuleReferences runs, so there is a module
        // for it to work on; new reports then bind to its VConnection.
        setFormDados(new TFormDados(nullptr));
        findDataModuleReferences();
        modelPicker = new TFrmModelosRelatorios(nullptr);
        // The folder is created before copying into it; QFile::copy does not replace a file that
        // already exists at the destination.
        QDir().mkpath(TFrmModelosRelatorios::modelsFolder());
        for (const QString& model : shippedModels())
            QFile::copy(QStringLiteral(TESSARY_MODELS_DIR "/") + model,
                        TFrmModelosRelatorios::modelsFolder() + QLatin1Char('/') + model);
        // Each dialog is logged as "InitialDir|FileName" before the answer is set, so the log
        // shows what the program proposed. Returning false reports the dialog as cancelled.
        TCommonDialog::setRunner([this](TCommonDialog& dialog) {
            auto& save = static_cast<TOpenDialog&>(dialog);
            dialogs << save.InitialDir() + QLatin1Char('|') + save.FileName();
            save.SetFileName(saveAnswer);
            return !saveAnswer.isEmpty();
        });
        createMainWindow()->setInterfaceTexts(1033);
        // The main window takes the fixture's picker, so the tests can reach and close the picker
        // the commands open.
        FormProjeto()->setModelPicker(modelPicker);
    }

    // The runner is cleared first so no later dialog calls into this fixture. The report form and
    // the picker are freed before the main window is torn down, and the data module is freed last.
    void TearDown() override
    {
        TCommonDialog::setRunner({});
        delete FormForma();
        delete modelPicker;
        MainWindowFixture::TearDown();
        delete FormDados();
    }

    QString saveAnswer;
    QStringList dialogs;
    // A QPointer reads as null if the picker is destroyed elsewhere, and deleting a null pointer
    // does nothing.
    QPointer<TFrmModelosRelatorios> modelPicker;
    // A temporary folder for each test, removed together with everything saved into it.
    QTemporaryDir dir;
};

TEST_F(ReportLifeCycle, NewReportStartsFromTheDefaultModelBoundToTheSharedConnection)
{
    FormProjeto()->RelatrioSimples2Click(FormProjeto());
    ASSERT_TRUE(FormForma());
    EXPECT_EQ(FormForma()->Name(), QStringLiteral("NovoRelatorio"));
    // The report has a name but no file or model path yet, so its first save has to ask for a
    // file.
    EXPECT_EQ(FormProjeto()->NomeRelatorio(), QStringLiteral("NovoRelatorio.qvx"));
    EXPECT_TRUE(FormProjeto()->ArquivoRelatorio().isEmpty());
    EXPECT_TRUE(FormProjeto()->ArquivoModelo().isEmpty());
    EXPECT_TRUE(FormProjeto()->RelatorioAberto());
    EXPECT_FALSE(FormForma()->Modificado());
    auto* query = qobject_cast<TZQuery*>(FormForma()->FindComponent(QStringLiteral("ZQuery1")));
    ASSERT_NE(query, nullptr);
    // The model's query is bound to the shared connection of the data module, not to one of its
    // own.
    EXPECT_EQ(query->Connection(), FormDados()->VConnection());
    auto* report = qobject_cast<TRLReport*>(FormForma()->FindComponent(QStringLiteral("RLReport1")));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->DataSource(), FormForma()->FindComponent(QStringLiteral("DataSource1")));
    for (const char* band : {"RLBand1", "RLBand2", "RLBand3"})
        EXPECT_NE(FormForma()->FindComponent(QString::fromLatin1(band)), nullptr) << band;
}

// A report started while the main window is already up (from the menu or the browser, not by the
// seven-argument start) fills the window maximized, and the property editor shows the report form.
TEST_F(ReportLifeCycle, ANewReportInTheShownMainWindowIsMaximizedAndInspected)
{
    QPointer<TFormPropriedades> propertyEditor = new TFormPropriedades(Application());
    propertyEditor->DoCreate();
    FormProjeto()->Show();
    // The window must be exposed before a report is started, so the maximized frame has a real
    // size to fill.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FormProjeto()->widget()));
    QCoreApplication::processEvents();
    FormProjeto()->RelatrioSimples2Click(FormProjeto());
    ASSERT_TRUE(FormForma());
    QCoreApplication::processEvents();
    // The form's widget sits inside a frame widget, which is what gets maximized.
    QWidget* frame = FormForma()->widget()->parentWidget();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->isMaximized());
    // The form's client fills its maximized frame rather than staying at the model's 1032 x 676.
    const QSize client = FormForma()->widget()->size();
    EXPECT_NE(client, QSize(1032, 676));
    // The tolerances leave room for the frame's borders and title between its contents and the
    // client.
    EXPECT_LE(std::abs(client.width() - frame->contentsRect().width()), 16) << client.width();
    EXPECT_LE(std::abs(client.height() - frame->contentsRect().height()), 40) << client.height();
    EXPECT_EQ(propertyEditor->ComponenteSelecionado(), FormForma());
    EXPECT_EQ(propertyEditor->ComponentInspector1->Instance(), FormForma());
    delete FormForma();
    delete propertyEditor;
}

TEST_F(ReportLifeCycle, EachShippedModelOpensAndItsStreamConvertsToTextAndBackByteForByte)
{
    const QStringList models = shippedModels();
    // At least four models ship, including the one used as the default for a new report.
    EXPECT_GE(models.size(), 4);
    EXPECT_TRUE(models.contains(QStringLiteral("Relatorio Com query.rqz")));
    std::unique_ptr<TFormForma> form(TFormForma::Create(nullptr));
    for (const QString& model : models) {
        const QByteArray binary = fileBytes(QStringLiteral(TESSARY_MODELS_DIR "/") + model);
        EXPECT_NO_THROW(LeRelatorioOuRestaura(*form, binary)) << model.toStdString();
        EXPECT_NE(form->FindComponent(QStringLiteral("RLReport1")), nullptr) << model.toStdString();
        // Every data text is wide enough for what the design view shows ("[CODIGO]", not "[CODIGO").
        for (TComponent* component : form->components()) {
            auto* text = qobject_cast<TRLDBText*>(component);
            // Auto-sized texts set their own width, so only texts with a fixed width can be too
            // narrow.
            if (!text || text->AutoSize())
                continue;
            EXPECT_LE(QFontMetrics(text->widget()->font()).horizontalAdvance(text->designText()), text->Width())
                << model.toStdString() << ": " << text->Name().toStdString();
        }

        QBuffer in;
        in.setData(binary);
        in.open(QIODevice::ReadOnly);
        QBuffer text;
        text.open(QIODevice::WriteOnly);
        // The binary stream converted to text must match the checked-in source with the same base
        // name, e.g. "Relatorio Com query.txt".
        ObjectResourceToText(in, text);
        const QString source =
            QStringLiteral(TESSARY_MODEL_SOURCES "/") + QFileInfo(model).completeBaseName() + QStringLiteral(".txt");
        EXPECT_EQ(text.data(), fileBytes(source)) << model.toStdString() << ": the source is the stream's own text";
        QBuffer textIn;
        textIn.setData(text.data());
        textIn.open(QIODevice::ReadOnly);
        QBuffer back;
        back.open(QIODevice::WriteOnly);
        // Converting that text back must reproduce the original binary exactly.
        ObjectTextToResource(textIn, back);
        EXPECT_EQ(back.data(), binary) << model.toStdString();
    }
}

TEST_F(ReportLifeCycle, ModelPickerChoosesTheModelOrLeavesTheBareReport)
{
    // Closed without a double click: the bare report.
    QTimer::singleShot(0, [this] { modelPicker->Close(); });
    FormProjeto()->RelatrioAgrupado1Click(FormProjeto());
    ASSERT_TRUE(FormForma());
    // With no model chosen, the form keeps its bare name and has no query.
    EXPECT_EQ(FormForma()->Name(), QStringLiteral("FormForma"));
    EXPECT_EQ(FormForma()->FindComponent(QStringLiteral("ZQuery1")), nullptr);
    delete FormForma();

    // Only models are listed; a double click on one starts the report from it.
    writeFile(TFrmModelosRelatorios::modelsFolder() + QStringLiteral("/leia-me.txt"), "not a model");
    QStringList listed;
    QTimer::singleShot(0, [this, &listed] {
        TFileListBox* list = modelPicker->FileModelos;
        listed = list->Items()->toStringList();
        // A double click on the line reaches the list as its signal.
        QListWidget* view = list->listWidget();
        // If the model is missing, indexOf gives -1, item returns null and nothing is
        // double-clicked, so the assertions below fail instead of crashing.
        if (QListWidgetItem* line = view->item(int(listed.indexOf(QStringLiteral("Relatorio Agrupado.rqz"))))) {
            view->setCurrentItem(line);
            Q_EMIT view->itemDoubleClicked(line);
        }
        // Closes the picker only if the double click did not already close it.
        if (modelPicker->Visible())
            modelPicker->Close();
    });
    FormProjeto()->RelatrioAgrupado1Click(FormProjeto());
    EXPECT_EQ(listed, shippedModels());
    ASSERT_TRUE(FormForma());
    EXPECT_NE(FormForma()->FindComponent(QStringLiteral("RLGroup1")), nullptr);
    EXPECT_TRUE(FormProjeto()->RelatorioAberto());
    // Starting from a model does not make the model the report's file.
    EXPECT_TRUE(FormProjeto()->ArquivoModelo().isEmpty());
}

TEST_F(ReportLifeCycle, SaveReopenAndSaveAsFollowTheBackupRule)
{
    FormProjeto()->Show();
    FormProjeto()->RelatrioSimples2Click(FormProjeto());
    ASSERT_TRUE(FormForma());

    // First save: the dialog proposes "NewReport"; a name typed without extension is a report,
    // written twice so its backup is the same report.
    saveAnswer = dir.filePath(QStringLiteral("vendas"));
    FormProjeto()->BFormaSalva->Click();
    const QString report = dir.filePath(QStringLiteral("vendas.qvx"));
    // The first save proposes the program folder and the name "NewReport".
    EXPECT_EQ(dialogs, QStringList{programFolder() + QStringLiteral("|NewReport")});
    EXPECT_EQ(FormProjeto()->ArquivoRelatorio(), report);
    const QByteArray saved = fileBytes(report);
    ASSERT_FALSE(saved.isEmpty());
    // The backup matches the saved report byte for byte, because the report is written twice.
    EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("vendas.bak"))), saved);
    // No file with the .lqe extension is produced.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("vendas.lqe"))));

    // Reopened and saved again without a question: the same bytes.
    ASSERT_TRUE(FormProjeto()->FormaAbre2(report));
    EXPECT_EQ(FormForma()->Name(), QStringLiteral("NovoRelatorio"));
    // Marking the form modified ensures the save actually writes again.
    FormForma()->edits().submit(ReportEdit::Kind::Property, [] { return true; });
    FormProjeto()->MSalvarForma->Click();
    // The save goes to the known file without asking, so the log still holds only the first
    // dialog.
    EXPECT_EQ(dialogs.size(), 1);
    EXPECT_EQ(fileBytes(report), saved);
    EXPECT_FALSE(FormForma()->Modificado());

    // "Save As" onto a model: no backup; the report now lives there.
    saveAnswer = dir.filePath(QStringLiteral("modelo.rqz"));
    FormProjeto()->MSalvarFormaComo->Click();
    EXPECT_EQ(dialogs.last(), programFolder() + QStringLiteral("|NewReport"))
        << "the first save gave the dialog the browser's folder back, and there is no browser";
    EXPECT_EQ(fileBytes(saveAnswer), saved);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("modelo.*")}, QDir::Files),
              QStringList{QStringLiteral("modelo.rqz")});

    // A cancelled dialog writes nothing and says nothing.
    saveAnswer.clear();
    FormProjeto()->MSalvarFormaComo->Click();
    // After the cancel the report still points at the file it was last saved to.
    EXPECT_EQ(FormProjeto()->ArquivoRelatorio(), dir.filePath(QStringLiteral("modelo.rqz")));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(ReportLifeCycle, DamagedFileIsReportedAndTheOpenReportIsKept)
{
    FormProjeto()->RelatrioSimples2Click(FormProjeto());
    saveAnswer = dir.filePath(QStringLiteral("bom.qvx"));
    FormProjeto()->BFormaSalva->Click();
    const QString good = saveAnswer;
    const int componentCount = FormForma()->ComponentCount();

    QByteArray damaged = fileBytes(good);
    // The file is cut to half its length, which leaves a stream that ends too soon.
    damaged.truncate(damaged.size() / 2);
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"cut in the middle", damaged},
        {"not a report", "not a report"},
        {"empty", QByteArray()},
    };
    for (const Case& c : cases) {
        messages.clear();
        const QString path = dir.filePath(QStringLiteral("ruim.qvx"));
        writeFile(path, c.bytes);
        // Each failed open returns false and shows exactly one message with the expected prefix.
        EXPECT_FALSE(FormProjeto()->FormaAbre2(path)) << c.what;
        ASSERT_EQ(messages.size(), 1) << c.what;
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Line 1405 "))) << c.what;
        ASSERT_TRUE(FormForma()) << c.what;
        // The report that was already open keeps all its components and its query.
        EXPECT_EQ(FormForma()->ComponentCount(), componentCount) << c.what << ": the open report is whole";
        EXPECT_NE(FormForma()->FindComponent(QStringLiteral("ZQuery1")), nullptr) << c.what;
        // The failed open does not switch the report to the damaged file.
        EXPECT_EQ(FormProjeto()->ArquivoRelatorio(), good) << c.what << ": a save still goes to the report's own file";
    }

    // The same through a stream (the repository's field).
    messages.clear();
    QBuffer stream;
    stream.setData(damaged);
    stream.open(QIODevice::ReadOnly);
    FormProjeto()->AbreDeStream(stream);
    ASSERT_EQ(messages.size(), 1);
    // Opening from a stream reports the failure with a different message than opening a file.
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Arquivo em Branco ou com prolemas..:+")));
    EXPECT_EQ(FormForma()->ComponentCount(), componentCount);

    // A default model that cannot be read leaves no report open.
    delete FormForma();
    // The default model itself is replaced by the damaged bytes.
    writeFile(TFrmModelosRelatorios::modelsFolder() + QStringLiteral("/Relatorio Com query.rqz"), damaged);
    QStringList errors;
    const auto saved = ShowExceptionProc;
    // The exception handler is swapped so the error can be counted, and it is restored right after
    // the call so it never outlives the local list it captures.
    ShowExceptionProc = [&](const QString& m) { errors << m; };
    FormProjeto()->RelatrioSimples2Click(FormProjeto());
    ShowExceptionProc = saved;
    EXPECT_EQ(errors.size(), 1);
    // A new report whose model cannot be read leaves no form open.
    EXPECT_TRUE((FormForma() == nullptr));
}

// A report from a stranger holds a connection of its own, stored connected to a database, and a
// query on it stored open with a statement that empties a table there. However the report is
// opened (a file, a model, the repository, a paste of its components), the table is untouched and
// the report is written back as it was stored.
TEST_F(ReportLifeCycle, OpeningAReportRunsNoneOfItsStatementsWhicheverWayItIsOpened)
{
    const StrangerReport stranger(dir.filePath(QStringLiteral("vitima.db")), QStringLiteral("stranger-lifecycle"));
    const QByteArray hostile = stranger.stream();
    const QString file = dir.filePath(QStringLiteral("estranho.qvx"));
    writeFile(file, hostile);
    const QString defaultModel = TFrmModelosRelatorios::modelsFolder() + QStringLiteral("/Relatorio Com query.rqz");
    const QByteArray shippedModel = fileBytes(defaultModel);

    // The stored connection must be disconnected, the query inactive and the table still holding
    // its one row. Writing the form back must still store both as True, exactly as they were
    // stored.
    const auto expectStoredAndUntouched = [&](const char* how) {
        ASSERT_TRUE(FormForma()) << how;
        auto* own = qobject_cast<TZConnection*>(FormForma()->FindComponent(QStringLiteral("Own")));
        auto* query = qobject_cast<TZQuery*>(FormForma()->FindComponent(QStringLiteral("Hostile")));
        ASSERT_TRUE(own && query) << how;
        EXPECT_FALSE(own->Connected()) << how;
        EXPECT_FALSE(query->Active()) << how;
        EXPECT_EQ(stranger.rowsLeft(), 1) << how;
        QBuffer written;
        written.open(QIODevice::WriteOnly);
        GravaRelatorio(*FormForma(), written, ReportWriter::SaveToRepository);
        // Closing and reopening the buffer for reading starts the text conversion from the first
        // byte.
        written.close();
        written.open(QIODevice::ReadOnly);
        QBuffer back;
        back.open(QIODevice::WriteOnly);
        ObjectResourceToText(written, back);
        EXPECT_TRUE(back.data().contains("Connected = True")) << how;
        EXPECT_TRUE(back.data().contains("Active = True")) << how;
    };

    FormProjeto()->RelatrioSimples2Click(FormProjeto());
    ASSERT_TRUE(FormProjeto()->FormaAbre2(file)); // "Abrir Relatório", "Editar Relatório", argument 8
    expectStoredAndUntouched("a report file");
    QBuffer stream;
    stream.setData(hostile);
    stream.open(QIODevice::ReadOnly);
    FormProjeto()->AbreDeStream(stream);
    expectStoredAndUntouched("the repository");
    delete FormForma();

    // The default model is replaced by the report, so starting a new report opens it as a model.
    writeFile(defaultModel, hostile);
    FormProjeto()->RelatrioSimples2Click(FormProjeto());
    expectStoredAndUntouched("a model");
    delete FormForma();

    // The shipped model is put back before the paste case, so the new report opens normally.
    writeFile(defaultModel, shippedModel);
    FormProjeto()->RelatrioSimples2Click(FormProjeto());
    ASSERT_TRUE(FormForma());
    // Edit mode is turned on so the designer surface accepts the paste.
    designerHub()->setEditMode(true);
    QGuiApplication::clipboard()->setText(stranger.components());
    designerHub()->surface()->PasteFromClipboard();
    expectStoredAndUntouched("a paste");
    delete FormForma();
}

TEST_F(ReportLifeCycle, CommandsFollowTheStateTable)
{
    const QString none = QStringLiteral("!!!|Attention not Open Form|beep");
    const QString closeFirst = QStringLiteral("!!!|Close Report|beep");
    // No report: the save, save-as and close commands are refused.
    for (TComponent* command :
         std::initializer_list<TComponent*>{FormProjeto()->BFormaSalva, FormProjeto()->MSalvarForma,
                                            FormProjeto()->MSalvarFormaComo, FormProjeto()->BFormaAbre}) {
        boxes.clear();
        // Menu items and controls each have their own Click, so each command is cast to the type
        // it really has.
        if (auto* item = qobject_cast<TMenuItem*>(command))
            item->Click();
        else
            qobject_cast<TControl*>(command)->Click();
        EXPECT_EQ(boxes, QStringList{none}) << command->Name().toStdString();
    }
    // None of the refused commands opened a dialog.
    EXPECT_TRUE(dialogs.isEmpty());

    // Designing: a second new report is refused; the close command frees the report.
    boxes.clear();
    FormProjeto()->RelatrioSimples2Click(FormProjeto());
    QPointer<TFormForma> form = FormForma();
    // Closes the picker in case the refused command opens it anyway.
    QTimer::singleShot(0, [this] { modelPicker->Close(); });
    FormProjeto()->RelatrioAgrupado1->Click();
    EXPECT_EQ(boxes, QStringList{closeFirst});
    // The refusal leaves the first report in place, still under the designer and in edit mode.
    EXPECT_EQ(FormForma(), form.data());
    EXPECT_EQ(FormProjeto()->RTDesigner->BaseControl(), form.data());
    EXPECT_TRUE(FormProjeto()->RTDesigner->EditMode());

    form->Show();
    FormProjeto()->BFormaAbre->Click();
    // Runs the deferred deletions, so the closed form is really destroyed before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE((FormForma() == nullptr));
    EXPECT_EQ(FormProjeto()->Caption(), Product::closedReportCaption());
    EXPECT_EQ(FormProjeto()->RTDesigner->BaseControl(), nullptr);
    EXPECT_FALSE(FormProjeto()->RTDesigner->EditMode());
    EXPECT_FALSE(Application()->Terminated()) << "only a start with more than six arguments ends";
}

} // namespace
