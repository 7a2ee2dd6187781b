/*
 * Exercises the main designer window built by the fixture's createMainWindow. It covers how the
 * users and parameters files decide the current user's rights, how interface texts follow the
 * language, and how a report form is created, read, saved and closed. It also checks how keys,
 * menus and the design surface reach the shared hub's commands. Most tests swap a global hook such
 * as ShowExceptionProc or MsgPerguntaProc for a lambda that records its arguments, then put the
 * old one back, so errors and questions are collected instead of shown. FormForma() names the
 * single open report form, and the window refuses a second one while it exists.
 */
#include "document/programfiles.h"
#include "mainwindowfixture.h"

#include "components/boxinformacao.h"
#include "components/boxpergunta.h"
#include "designer/designerhub.h"
#include "designer/product.h"
#include "designer/formforma.h"
#include "designer/formprojeto.h"
#include "designer/frmmodelosrelatorios.h"
#include "document/reportfile.h"
#include "platform/surface/rtdesigner.h"
#include "platform/base/classregistry.h"
#include "platform/base/errors.h"
#include "platform/base/language.h"
#include "platform/controls/application.h"
#include "platform/controls/buttons.h"
#include "platform/controls/menus.h"
#include "platform/controls/control.h"
#include "platform/controls/showexception.h"
#include "platform/report/rlband.h"
#include "platform/report/rlreport.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Every case runs as user MARIA. Registration is an exact, case-sensitive match against the users
// list, and an empty list registers the current user by appending the name. The new-report menu
// follows registration, while the BFormaNova button stays enabled in every case.
TEST_F(FormProjetoTest, UsersFileDecidesWhetherTheUserIsRegistered)
{
    // The case fields are: a label printed on failure, the users list before the window is built,
    // the expected UsuarioCadastrado, the list expected afterwards, and the expected state of
    // MNovaForma.
    struct Case {
        const char* what;
        QStringList users;
        bool registered;
        QStringList usersAfter;
        bool newReportMenu;
    };
    const QList<Case> cases = {
        {"empty users file: the first user is added", {}, true, {QStringLiteral("MARIA")}, true},
        {"listed",
         {QStringLiteral("JOAO"), QStringLiteral("MARIA")},
         true,
         {QStringLiteral("JOAO"), QStringLiteral("MARIA")},
         true},
        {"only others, compared exactly",
         {QStringLiteral("JOAO"), QStringLiteral("maria")},
         false,
         {QStringLiteral("JOAO"), QStringLiteral("maria")},
         false},
    };
    for (const Case& c : cases) {
        // This is seeded before createMainWindow because the window reads the users list while it
        // is being built; comparing it afterwards shows whether the window wrote to it.
        users = c.users;
        TFormProjeto* w = createMainWindow();
        EXPECT_EQ(w->UsuarioAtual, QStringLiteral("MARIA")) << c.what;
        EXPECT_EQ(w->UsuarioCadastrado, c.registered) << c.what;
        EXPECT_EQ(users, c.usersAfter) << c.what;
        EXPECT_EQ(w->MNovaForma->Enabled(), c.newReportMenu) << c.what;
        EXPECT_TRUE(w->BFormaNova->Enabled()) << c.what << ": the button stays enabled";
        // Frees the window so that each case reads its own list in a fresh window.
        delete FormProjeto();
    }
}

// An empty data folder falls back to the program's folder, and a given folder gets a trailing
// slash, e.g. "/srv/dados" becomes "/srv/dados/". Building the window opens exactly two files
// beside the program: the users file first, then the parameters file.
TEST_F(FormProjetoTest, UsersFilesLiveInTheDataFolderOrBesideTheProgram)
{
    EXPECT_EQ(TFormProjeto::dataFolder(QString()), programFolder());
    EXPECT_EQ(TFormProjeto::dataFolder(QStringLiteral("/srv/dados")), QStringLiteral("/srv/dados/"));
    createMainWindow();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], programFolder() + QStringLiteral("tessary.cds"));
    EXPECT_EQ(opened[1], programFolder() + QStringLiteral("parametros.cds"));
}

// The error from the missing users file reaches ShowExceptionProc instead of escaping
// construction. The user stays unregistered, and the handler steps after the failed read,
// including the one that sets MNovaForma, do not run.
TEST_F(FormProjetoTest, MissingUsersFileIsReportedAndTheWindowStillExists)
{
    usersMissing = true;
    QStringList errors;
    const auto saved = ShowExceptionProc;
    ShowExceptionProc = [&](const QString& m) { errors << m; };
    TFormProjeto* w = createMainWindow();
    ShowExceptionProc = saved;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(errors, QStringList{QStringLiteral("Missing data provider or data packet")});
    EXPECT_FALSE(w->UsuarioCadastrado);
    EXPECT_TRUE(w->MNovaForma->Enabled()) << "the rest of the handler is skipped";
}

// setInterfaceTexts rewrites the window's message strings for the given language. Calling it with
// 0 after the Brazilian call still leaves TextoEnviaTras in Portuguese.
TEST_F(FormProjetoTest, InterfaceTextsFollowTheLanguage)
{
    TFormProjeto* w = createMainWindow();
    w->setInterfaceTexts(kLanguageEnglish);
    EXPECT_EQ(w->MsgFecheFormulario, QStringLiteral("Close Report"));
    EXPECT_EQ(w->MsgNenhumFormulario, QStringLiteral("Attention not Open Form"));
    w->setInterfaceTexts(kLanguagePortugueseBrazil);
    EXPECT_EQ(w->MsgFecheFormulario, QStringLiteral("Atenção Feche o Formulário Primeiro!"));
    EXPECT_EQ(w->MsgSelecioneRelatorio,
              QStringLiteral("Atenção Selecione Primeiro o \"RLReport\" ou  \"RLBand\", para Desfazer"));
    w->setInterfaceTexts(0);
    EXPECT_EQ(w->TextoEnviaTras, QStringLiteral("Envia para &Trás"));
}

// While a report form exists, both CloseQuery and the Sair menu refuse to close, and the
// application is not terminated. Each attempt records the same warning box with the English close
// message and a beep. Once the form is deleted, CloseQuery agrees and shows no box.
TEST_F(FormProjetoTest, CloseIsRefusedWhileAReportIsOpen)
{
    TFormProjeto* w = createMainWindow();
    w->setInterfaceTexts(kLanguageEnglish);
    setFormForma(TFormForma::Create(Application()));
    EXPECT_FALSE(w->CloseQuery());
    w->MSair->Click();
    EXPECT_FALSE(Application()->Terminated());
    EXPECT_EQ(boxes, (QStringList{QStringLiteral("!!!|Close Report|beep"), QStringLiteral("!!!|Close Report|beep")}));
    delete FormForma();
    boxes.clear();
    EXPECT_TRUE(w->CloseQuery());
    EXPECT_TRUE(boxes.isEmpty());
}

// RelatrioSimples2Click creates a design-mode form named FormForma that holds RLBand2, is named
// NovoRelatorio.qvx, and has no unsaved change.
TEST_F(FormProjetoTest, NewReportIsTheBareDesignWithoutTheDefaultModel)
{
    TFormProjeto* w = createMainWindow();
    w->RelatrioSimples2Click(w);
    ASSERT_TRUE(FormForma());
    EXPECT_EQ(FormForma()->Name(), QStringLiteral("FormForma"));
    EXPECT_EQ(FormForma()->Modo, ReportPurpose::Design);
    EXPECT_TRUE(w->RelatorioAberto());
    EXPECT_EQ(w->NomeRelatorio(), QStringLiteral("NovoRelatorio.qvx"));
    EXPECT_NE(FormForma()->FindComponent(QStringLiteral("RLBand2")), nullptr);
    EXPECT_FALSE(FormForma()->Modificado());
    // A second new report is refused while one is open.
    TFormForma* first = FormForma();
    w->RelatrioSimples2Click(w);
    EXPECT_EQ(FormForma(), first);
    // The refused second click is the one box shown in this test.
    EXPECT_EQ(boxes.size(), 1);
}

// FormaAbre2 returns true and adopts the path only for a readable report. An unparsable file, a
// missing path and a named pipe each return false with a message. ArquivoRelatorio keeps naming
// the last good file, so a later save cannot write over the bad one.
TEST_F(FormProjetoTest, FailedReadLeavesNoFileToOverwrite)
{
    TFormProjeto* w = createMainWindow();
    w->RelatrioSimples2Click(w);
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("bom.qvx"));
    // Writes the new report to disk so FormaAbre2 has a valid file to read back.
    GravaRelatorioArquivo(*FormForma(), good, QStringLiteral(".bak"), ReportWriter::SaveToFile);
    EXPECT_TRUE(w->FormaAbre2(good));
    EXPECT_EQ(w->ArquivoRelatorio(), good);
    // The form takes the name stored in the file, not one derived from bom.qvx.
    EXPECT_EQ(FormForma()->Name(), QStringLiteral("NovoRelatorio"));

    const QString broken = dir.filePath(QStringLiteral("quebrado.qvx"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a report");
    f.close();
    EXPECT_FALSE(w->FormaAbre2(broken));
    EXPECT_EQ(w->ArquivoRelatorio(), good) << "the open report is kept, and saves to its own file";
    ASSERT_EQ(messages.size(), 1);
    // Only the opening text of the read error is checked.
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Line 1405 ")));

    EXPECT_FALSE(w->FormaAbre2(dir.filePath(QStringLiteral("nada.qvx"))));
    EXPECT_EQ(messages.last(),
              QStringLiteral("Não Foi Possivel Localizar ") + dir.filePath(QStringLiteral("nada.qvx")));

    // A named pipe given as the report is refused at once instead of blocking the program.
    const QString fifo = dir.filePath(QStringLiteral("fifo.qvx"));
    // mkfifo creates a named pipe readable and writable only by its owner. Opening a pipe for
    // reading waits for a writer, so FormaAbre2 has to reject it by its file type before reading.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(w->FormaAbre2(fifo));
    EXPECT_TRUE(messages.last().endsWith(QStringLiteral("it is not a regular file"))) << messages.last().toStdString();
    EXPECT_EQ(w->ArquivoRelatorio(), good);
}

// The first close asks once, and the yes answer saves into a folder that does not exist. The write
// error goes to ShowExceptionProc, and the form stays open and modified. The second close,
// answered no, frees the form, clears FormForma() and resets the caption to the product title with
// the web address.
TEST_F(FormProjetoTest, ClosingAModifiedReportAsksAgainAfterAFailedSave)
{
    TFormProjeto* w = createMainWindow();
    w->RelatrioSimples2Click(w);
    // A QPointer turns null when the form is deleted, which is how the end of the test sees that
    // the form was freed.
    QPointer<TFormForma> form = FormForma();
    form->Show();
    int questions = 0;
    const auto saved = MsgPerguntaProc;
    MsgPerguntaProc = [&](const QString& caption, const QString&, bool) -> quint16 {
        EXPECT_EQ(caption, QStringLiteral("?"));
        ++questions;
        // The first question is answered yes and any later one no.
        return questions == 1 ? TBoxPergunta::kYes : TBoxPergunta::kNo;
    };
    QTemporaryDir dir;
    w->DefineArquivo(dir.filePath(QStringLiteral("no/such/folder/r.qvx")));
    // Submitting an edit marks the report modified, so Close has a change to ask about.
    form->edits().submit(ReportEdit::Kind::Property, [] { return true; });
    QStringList errors;
    const auto savedError = ShowExceptionProc;
    ShowExceptionProc = [&](const QString& m) { errors << m; };
    form->Close();
    ShowExceptionProc = savedError;
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(errors.size(), 1) << "the failed write is shown";
    ASSERT_TRUE(form) << "a report that could not be saved stays open";
    EXPECT_TRUE(form->Modificado());

    // Answered "no" the second time: the report closes and is freed.
    form->Close();
    // Flushes posted events, including deferred deletions, so a form freed after Close returns is
    // gone before the checks.
    Application()->ProcessMessages();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(questions, 2);
    EXPECT_TRUE((FormForma() == nullptr));
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(w->Caption(), QStringLiteral("Tessary - [") + Product::webAddress() + QLatin1Char(']'));
    MsgPerguntaProc = saved;
}

// With a report open, Ctrl+C, Ctrl+V and Shift with key 0x2E pressed on the report form trigger
// the hub's Copy, Paste and Remove actions. This happens only in edit mode, and a plain C triggers
// nothing. The edit menu items and popup items trigger the same actions, and a disabled action
// ignores a click.
TEST_F(FormProjetoTest, ReportFormKeysAndEditMenusReachTheHubsCommands)
{
    TFormProjeto* w = createMainWindow();
    w->RelatrioSimples2Click(w);
    QStringList triggered;
    for (DesignerCommand c :
         {DesignerCommand::Copy, DesignerCommand::Paste, DesignerCommand::Remove, DesignerCommand::Undo}) {
        QAction* action = designerHub()->action(c);
        // Records each action's object name when it fires. Using w as the context object lets the
        // end of the test disconnect exactly these slots.
        QObject::connect(action, &QAction::triggered, w, [&triggered, action] { triggered << action->objectName(); });
    }
    const auto press = [](quint16 key, TShiftState shift) {
        // KeyDown takes the key by reference, so a local copy is passed.
        quint16 k = key;
        FormForma()->KeyDown(k, shift);
    };
    w->RTDesigner->SetEditMode(false);
    press(0x2E, {});
    EXPECT_TRUE(triggered.isEmpty()) << "keys act only in edit mode";
    w->RTDesigner->SetEditMode(true);
    press('C', Input::ssCtrl);
    press('V', Input::ssCtrl);
    press(0x2E, Input::ssShift);
    press('C', {});
    EXPECT_EQ(triggered, (QStringList{QStringLiteral("Copy"), QStringLiteral("Paste"), QStringLiteral("Remove")}));

    // The menus and the popup's items reach the same actions.
    triggered.clear();
    // In order, these items reach Copy, Paste, Remove and Undo.
    for (TMenuItem* item : {w->MCopiar, w->MColarComponentes, w->MRemover, w->Desfazer1})
        item->Click();
    EXPECT_EQ(triggered, (QStringList{QStringLiteral("Copy"), QStringLiteral("Paste"), QStringLiteral("Remove"),
                                      QStringLiteral("Undo")}));
    designerHub()->action(DesignerCommand::Copy)->setEnabled(false);
    // MCopiarComponentes also leads to Copy, so with the action disabled the count must stay at
    // four.
    w->MCopiarComponentes->Click();
    designerHub()->action(DesignerCommand::Copy)->setEnabled(true);
    EXPECT_EQ(triggered.size(), 4) << "a disabled command does nothing";
    // Removes the test's slots so the shared hub's actions keep nothing that points at this test's
    // local list.
    for (DesignerCommand c :
         {DesignerCommand::Copy, DesignerCommand::Paste, DesignerCommand::Remove, DesignerCommand::Undo})
        QObject::disconnect(designerHub()->action(c), nullptr, w, nullptr);
}

// The surface uses a grid step of 4, and its own Del key support is off. Aligning the selected
// band to the grid counts as a move. Copying RLBand2 and pasting with the report selected adds
// RLBand4. Each change sets Modificado again after markSaved cleared it.
TEST_F(FormProjetoTest, TheSurfaceEditsTheReportAndMarksItModified)
{
    TFormProjeto* w = createMainWindow();
    w->RelatrioSimples2Click(w);
    ASSERT_TRUE(FormForma());
    EXPECT_EQ(w->RTDesigner->GridX(), 4);
    EXPECT_EQ(w->RTDesigner->KeySupportOptions()->Del, RTD::ksoNotActive);
    auto* band = qobject_cast<TControl*>(FormForma()->FindComponent(QStringLiteral("RLBand2")));
    ASSERT_TRUE(band);
    w->RTDesigner->AddToSelection(band);
    FormForma()->edits().markSaved();
    w->RTDesigner->AlignToGrid();
    EXPECT_TRUE(FormForma()->Modificado()) << "a move";

    // Copy and paste through the main window's commands: the copy is RLBand4, the report modified.
    FormForma()->edits().markSaved();
    w->MCopiarComponentesClick(w);
    auto* report = FormForma()->FindComponent(QStringLiteral("RLReport1"));
    w->RTDesigner->ClearSelection();
    w->RTDesigner->AddToSelection(qobject_cast<TControl*>(report));
    w->MColarComponentesClick(w);
    EXPECT_TRUE(FormForma()->FindComponent(QStringLiteral("RLBand4")));
    EXPECT_TRUE(FormForma()->Modificado()) << "a paste";
}

// Activating the main window turns edit mode off. Deactivating it turns edit mode back on only
// when a report is open and its run controller is not in Run mode.
TEST_F(FormProjetoTest, ActivationTogglesEditModeOnlyForAReportThatIsNotRunning)
{
    TFormProjeto* w = createMainWindow();
    w->RTDesigner->SetEditMode(true);
    w->FormActivate(w);
    EXPECT_FALSE(w->RTDesigner->EditMode());
    w->FormDeactivate(w);
    EXPECT_FALSE(w->RTDesigner->EditMode()) << "no report open";
    w->RelatrioSimples2Click(w);
    EXPECT_EQ(w->RTDesigner->BaseControl(), FormForma()) << "a new report is designed on the surface";
    w->FormActivate(w);
    w->FormDeactivate(w);
    EXPECT_TRUE(w->RTDesigner->EditMode());
    w->FormActivate(w);
    w->runController().setMode(RunMode::Run);
    w->FormDeactivate(w);
    EXPECT_FALSE(w->RTDesigner->EditMode());
}

// Each FormShow sets the form's save question in the current interface language. It moves
// SituacaoExecucao from Closed to Shown and copies the main window's caption into TituloAnterior.
TEST_F(FormProjetoTest, ReportFormSaveQuestionFollowsTheLanguage)
{
    createMainWindow();
    // Created without an owner and held by the unique_ptr, so the form is freed when the test
    // ends.
    std::unique_ptr<TFormForma> form(TFormForma::Create(nullptr));
    setInterfaceLanguage(kLanguageEnglish);
    form->SituacaoExecucao = RunSituation::Closed;
    form->FormShow(form.get());
    EXPECT_EQ(form->MsgSalvarAlteracoes, QStringLiteral("To save, Form was modified!\r\nSafe it Now?"));
    EXPECT_EQ(form->SituacaoExecucao, RunSituation::Shown);
    setInterfaceLanguage(kLanguagePortugueseBrazil);
    form->FormShow(form.get());
    EXPECT_EQ(form->MsgSalvarAlteracoes, QStringLiteral("Salvar Forma foi Alterada!\r\nDeseja Salva-la Agora?"));
    EXPECT_EQ(form->TituloAnterior, FormProjeto()->Caption());
}

// A default model file that cannot be read is reported once through ShowExceptionProc during
// RelatrioSimples2Click, instead of an exception leaving the click.
TEST_F(FormProjetoTest, ABrokenDefaultModelIsReportedNotThrown)
{
    TFormProjeto* w = createMainWindow();
    const QString models = TFrmModelosRelatorios::modelsFolder();
    QDir().mkpath(models);
    const QString model = models + QStringLiteral("/Relatorio Com query.rqz");
    QFile f(model);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Writes bytes that cannot be read as a model.
    f.write("\xFF\x0A\x00broken");
    f.close();
    QStringList errors;
    const auto saved = ShowExceptionProc;
    ShowExceptionProc = [&](const QString& m) { errors << m; };
    w->RelatrioSimples2Click(w);
    ShowExceptionProc = saved;
    EXPECT_EQ(errors.size(), 1);
}

} // namespace
