/*
 * Tests that the language manager's active file translates the program's windows and the texts
 * their code sets, in both directions. Each fixture test points the shared manager at the shipped
 * languages directory and selects 1033, under which the expectations are English. It then reads
 * texts, usually through lambdas that are run again after switching back with 1046 or index 0,
 * where the expectations are Portuguese. The fixture's TearDown puts the manager back afterwards.
 * The last test needs no window: it matches each code text named in english.lng against quoted
 * strings in the source tree.
 */
#include "mainwindowfixture.h"
#include "recordingtimermanager.h"

#include "components/boxinformacao.h"
#include "components/inputboxes.h"
#include "data/fmaqbparams.h"
#include "data/fmaqbuilder.h"
#include "data/fmmain.h"
#include "data/formparametros.h"
#include "data/frmcampos.h"
#include "data/frmsenhap.h"
#include "data/login.h"
#include "data/parametrosaceita.h"
#include "data/usuarios.h"
#include "designer/boxcamponovo.h"
#include "designer/boxentrada.h"
#include "designer/boximage.h"
#include "designer/boxstrings.h"
#include "designer/formcampos.h"
#include "designer/formmensagens.h"
#include "designer/formpropriedades.h"
#include "designer/frmlistaarquivos.h"
#include "designer/frmlistaobjetosbanco.h"
#include "designer/frmsource.h"
#include "designer/fromgerados.h"
#include "designer/mainformagenda.h"
#include "designer/newtaskwizard.h"
#include "designer/textsearchdialog.h"
#include "platform/base/language.h"
#include "platform/controls/buttons.h"
#include "platform/controls/label.h"
#include "platform/controls/listview.h"
#include "platform/controls/menus.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/panel.h"
#include "platform/controls/userservices.h"
#include "platform/controls/edit.h"
#include "platform/controls/grids.h"
#include "platform/inspector/componentinspector.h"
#include "platform/querybuilder/acquerybuilder.h"
#include "platform/querybuilder/sqltexteditor.h"
#include "platform/translations/languagecontroller.h"
#include "platform/translations/languagemanager.h"

#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QSysInfo>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

class TranslationTest : public MainWindowFixture
{
protected:
    // The language manager is shared by every test, so each test's language choice is undone here
    // before the base fixture's own teardown runs.
    void TearDown() override
    {
        TLanguageManager& manager = LangManager();
        manager.SetDefaultLanguageID(kLanguagePortugueseBrazil);
        // Rescanning the fixture's models directory replaces the shipped files loaded by the test,
        // and index 0 then selects the default language again.
        manager.ScanForLangFiles(modelsDir.path());
        manager.SetLanguageIndex(0);
        MainWindowFixture::TearDown();
    }
};

// The shipped English file translates the main window and every window that has a translation
// section, and each of its lines names a control and property that exists.
TEST_F(TranslationTest, TheShippedEnglishTranslatesTheWindowsAndNamesOnlyRealProperties)
{
    TLanguageManager& manager = LangManager();
    manager.SetDefaultLanguageID(1046);
    // A scan error would make every later expectation meaningless, so the errors are joined into
    // the failure message and the test stops.
    manager.ScanForLangFiles(QStringLiteral(TESSARY_SOURCE_DIR "/resources/languages"));
    ASSERT_TRUE(manager.scanErrors().isEmpty()) << manager.scanErrors().join(QLatin1Char('\n')).toStdString();
    manager.SetLanguageID(1033);
    // SetLanguageID only yields an active file when the scan found a file for 1033; without one,
    // the loop below would dereference nothing.
    ASSERT_TRUE(manager.activeFile());

    TFormProjeto* main = createMainWindow();
    // The vector owns every window made here and deletes them at the end of the test; the main
    // window comes from the fixture and is not owned here.
    std::vector<std::unique_ptr<TForm>> windows;
    windows.emplace_back(new TFormPropriedades(nullptr));
    windows.emplace_back(new TFrmModelosRelatorios(nullptr));
    windows.emplace_back(new TFromGerados(nullptr));
    windows.emplace_back(new TfrmLogin(nullptr));
    windows.emplace_back(new TPasswordDlg(nullptr));
    windows.emplace_back(new TFormUsuarios(nullptr));
    windows.emplace_back(new TFormParametros(nullptr));
    windows.emplace_back(new TBoxAdicionaParametros(nullptr));
    windows.emplace_back(new TFormMensagens(nullptr));
    windows.emplace_back(new TBoxImage(nullptr));
    windows.emplace_back(new TBoxStrings(nullptr));
    windows.emplace_back(new TTextSearchDialog(nullptr));
    windows.emplace_back(new TfrmSource(nullptr));
    windows.emplace_back(new TFormCampos(nullptr));
    windows.emplace_back(new TBoxCamposAdiciona(nullptr));
    windows.emplace_back(new TBoxCampoNovo(nullptr));
    windows.emplace_back(new TFrmListaArquivos(nullptr));
    windows.emplace_back(new TMainFormAgenda(nullptr));
    windows.emplace_back(new TForm1(nullptr));
    windows.emplace_back(new TFrmCampo(nullptr));
    windows.emplace_back(new TfmAQBParams(nullptr));
    windows.emplace_back(new TfmMain(nullptr));
    windows.emplace_back(new TfmAQBuilder(nullptr));
    windows.emplace_back(new TBoxEntrada(nullptr));
    windows.emplace_back(new TBoxParametros(nullptr));
    windows.emplace_back(new TBoxAceitaNumero(nullptr));
    windows.emplace_back(new TBoxAceitaNomeDescricao(nullptr));
    windows.emplace_back(new TBoxAceitaDocumento(nullptr));
    windows.emplace_back(new TBoxAceitaData(nullptr));
    windows.emplace_back(new TBoxAceitaCodigo(nullptr));
    windows.emplace_back(new TBoxAceitaNumeroLote(nullptr));
    QStringList timerCalls;
    // The wizard cannot be built without a task store. This one keeps its units under the
    // fixture's models directory and is given a recording timer manager that writes into
    // timerCalls, which nothing here reads afterwards.
    SystemdTaskStore tasks(modelsDir.filePath(QStringLiteral("units")),
                           std::make_unique<RecordingTimerManager>(timerCalls));
    windows.emplace_back(new TNewTaskWizard(tasks, {}, QString(), nullptr));
    QList<TForm*> all{main};
    for (const auto& w : windows)
        all << w.get();
    // ASSERT in the loop ends the test at the first window that has no controller. EXPECT lets
    // every window's section and unresolved lines be reported in one run, each tagged with the
    // window's name.
    for (TForm* window : all) {
        auto* controller =
            qobject_cast<TLanguageController*>(window->FindComponent(QStringLiteral("DKLanguageController1")));
        ASSERT_TRUE(controller) << window->Name().toStdString();
        EXPECT_FALSE(manager.activeFile()->section(controller->SectionName()).isEmpty())
            << window->Name().toStdString();
        // unresolved returns the lines of the controller's section that it could not apply. An
        // empty list means every line found its control and property.
        EXPECT_EQ(controller->unresolved(*manager.activeFile()), QStringList()) << window->Name().toStdString();
    }
    EXPECT_EQ(main->MArquivo->Caption(), QStringLiteral("&File"));
    EXPECT_EQ(main->MSair->Caption(), QStringLiteral("E&xit"));
    EXPECT_EQ(main->SenhaAdministrador1->Caption(), QStringLiteral("&Administrator Password"));
    EXPECT_EQ(main->TelaComponentesDadosAcesso->Caption(), QStringLiteral("Data Access"));
    // windows[0] is the TFormPropriedades made first above.
    EXPECT_EQ(windows[0]->Caption(), QStringLiteral("Property Editor"));

    // Texts the windows choose in code when they are made follow the language as well.
    auto* agenda = static_cast<TMainFormAgenda*>(windows[17].get());
    // The static_cast above relies on position 17 in the emplace order being TMainFormAgenda. This
    // check fails cleanly if that list is reordered.
    ASSERT_EQ(agenda->Name(), QStringLiteral("MainFormAgenda"));
    EXPECT_EQ(agenda->ListView->treeWidget()->headerItem()->text(0), QStringLiteral("Name"));
    auto* wizard = static_cast<TNewTaskWizard*>(windows.back().get());
    // The wizard's button caption is set by UpdateButtons in code, not from the design, so the
    // handler is run before its caption is read.
    wizard->UpdateButtons(wizard);
    EXPECT_EQ(wizard->btnNext->Caption(), QStringLiteral("&Next >"));

    // Portuguese again: the windows' own texts come back.
    manager.SetLanguageIndex(0);
    EXPECT_EQ(main->MArquivo->Caption(), QStringLiteral("&Arquivo"));
    EXPECT_EQ(main->MSair->Caption(), QStringLiteral("&Sair"));
    EXPECT_EQ(windows[0]->Caption(), QStringLiteral("Editor de Propriedades"));
}

// The SQL windows and the field picker follow the language like the other windows: English texts
// after choosing English, the Portuguese ones after choosing Portuguese again.
TEST_F(TranslationTest, TheSqlWindowsAndFieldPickerFollowTheChosenLanguage)
{
    TLanguageManager& manager = LangManager();
    manager.SetDefaultLanguageID(1046);
    manager.ScanForLangFiles(QStringLiteral(TESSARY_SOURCE_DIR "/resources/languages"));
    ASSERT_TRUE(manager.scanErrors().isEmpty()) << manager.scanErrors().join(QLatin1Char('\n')).toStdString();
    // The three windows are made once. Their texts are read after each language switch, so these
    // tests show windows that already exist being retranslated.
    TFrmCampo campo(nullptr);
    TfmAQBParams params(nullptr);
    TfmMain sqlWindow(nullptr);
    struct Case {
        const char* what;
        std::function<QString()> text;
        QString english;
        QString portuguese;
    };
    // The returned lambda looks the component up each time it is called. A name that is not found
    // yields "<missing>", so the failure shows as a wrong text rather than a null dereference.
    const auto caption = [](TComponent* owner, const char* name) {
        return [owner, name] {
            TComponent* c = owner->FindComponent(QLatin1String(name));
            return c ? c->property("Caption").toString() : QStringLiteral("<missing>");
        };
    };
    // Each case holds the text to read and its expected value per language. The same lambda is run
    // once under each language.
    const std::vector<Case> cases{
        {"field picker", [&] { return campo.Caption(); }, QStringLiteral("Field"), QStringLiteral("FrmCampo")},
        {"parameters caption", [&] { return params.Caption(); }, QStringLiteral("Query Parameter Values"),
         QStringLiteral("Valores dos Parâmetros da Consulta")},
        {"parameters value column", [&] { return params.lbValue->Caption(); }, QStringLiteral("Value"),
         QStringLiteral("Valor")},
        {"sql file menu", caption(&sqlWindow, "miFile"), QStringLiteral("&File"), QStringLiteral("&Arquivo")},
        {"sql result page", [&] { return sqlWindow.tsResult->Caption(); }, QStringLiteral("Result"),
         QStringLiteral("Resultado")},
        {"sql load hint", [&] { return sqlWindow.tbLoad->Hint(); }, QStringLiteral("Open SQL from File"),
         QStringLiteral("Abrir SQL do Arquivo")},
    };
    manager.SetLanguageID(1033);
    for (const Case& c : cases)
        EXPECT_EQ(c.text(), c.english) << c.what;
    manager.SetLanguageID(1046);
    for (const Case& c : cases)
        EXPECT_EQ(c.text(), c.portuguese) << c.what;
}

// A window the start makes without its controls translates them when it is first shown, as a
// window made whole does; the older SQL wizard's creation handler gives the program its title at
// once, from the caption it was designed with.
TEST_F(TranslationTest, WindowsMadeWithoutTheirControlsTranslateThemWhenShown)
{
    TLanguageManager& manager = LangManager();
    manager.SetDefaultLanguageID(1046);
    manager.ScanForLangFiles(QStringLiteral(TESSARY_SOURCE_DIR "/resources/languages"));
    manager.SetLanguageID(1033);
    createMainWindow();
    // A complete temporary TfmMain gives the caption as designed, before any translation, to
    // compare with the application title.
    const QString designed = TfmMain(nullptr).Caption();
    std::unique_ptr<TfmMain> sql(TfmMain::withControlsOnFirstShow(nullptr));
    // DoCreate runs the creation handler while the window still has no controls. The title is set
    // at this point, and tsResult stays null until the first Show.
    sql->DoCreate();
    EXPECT_EQ(Application()->Title(), designed);
    EXPECT_EQ(sql->tsResult, nullptr);
    sql->Show();
    ASSERT_NE(sql->tsResult, nullptr);
    EXPECT_EQ(sql->tsResult->Caption(), QStringLiteral("Result"));
    EXPECT_EQ(sql->tbLoad->Hint(), QStringLiteral("Open SQL from File"));
    // A hidden result tab shows that the handler's part needing controls was run once the controls
    // were made at Show.
    EXPECT_FALSE(sql->tsResult->TabVisible()) << "the creation handler's part with the controls ran";
    sql->Hide();
    std::unique_ptr<TFormUsuarios> users(TFormUsuarios::withControlsOnFirstShow(nullptr));
    // The users window is never shown here. Its own caption is still translated at creation, and
    // it changes again when Portuguese is selected.
    EXPECT_EQ(users->Caption(), QStringLiteral("Users"));
    manager.SetLanguageID(1046);
    EXPECT_EQ(users->Caption(), QStringLiteral("Usuários"));
}

// Texts the windows' code sets (messages, column titles, texts chosen as a window is made or shown)
// come from the language files as well: the English file's after choosing English, the built
// Portuguese ones after choosing Portuguese again. Blanks at either end of a text survive the file.
TEST_F(TranslationTest, TextsSetInCodeFollowTheChosenLanguage)
{
    TLanguageManager& manager = LangManager();
    manager.SetDefaultLanguageID(1046);
    manager.ScanForLangFiles(QStringLiteral(TESSARY_SOURCE_DIR "/resources/languages"));
    ASSERT_TRUE(manager.scanErrors().isEmpty()) << manager.scanErrors().join(QLatin1Char('\n')).toStdString();
    TFormProjeto* main = createMainWindow();
    QStringList questions;
    // The question and information boxes are replaced with recorders, so no dialog opens. The real
    // ones are kept and put back at the end of the test.
    const auto savedQuestion = userServices().questionBox;
    const auto savedInformation = userServices().informationBox;
    userServices().questionBox = [&](const QString& caption, const QString& text, bool) {
        questions << caption + QLatin1Char('|') + text;
        // The question box returns a fixed answer so that the handler that asked carries on
        // without a user.
        return quint16(7);
    };
    userServices().informationBox = [&](const QString& caption, const QString& text, bool) {
        questions << caption + QLatin1Char('|') + text;
    };
    const QString host = QSysInfo::machineHostName();
    struct Case {
        const char* what;
        std::function<QString()> text;
        QString english;
        QString portuguese;
    };
    // Most cases make their window inside the lambda. That way, texts chosen while a window is
    // made or shown are taken under whichever language is current when the lambda runs.
    const std::vector<Case> cases{
        {"main window message",
         [&] {
             // The message is a field filled by setInterfaceTexts, so it is refreshed from the
             // current language before it is read.
             main->setInterfaceTexts(interfaceLanguage());
             return main->MsgFecheFormulario;
         },
         QStringLiteral("Close Report"), QStringLiteral("Atenção Feche o Formulário Primeiro!")},
        {"property column of the inspector",
         [] {
             TFormPropriedades editor(nullptr);
             return editor.ComponentInspector1->model()->headerData(0, Qt::Horizontal).toString();
         },
         QStringLiteral("Property"), QStringLiteral("Propriedade")},
        {"value column of the events grid",
         [] {
             TFormPropriedades editor(nullptr);
             return editor.ComponentInspector2->model()->headerData(1, Qt::Horizontal).toString();
         },
         QStringLiteral("Value"), QStringLiteral("Valor")},
        {"property grid header",
         [] {
             TFormPropriedades editor(nullptr);
             // The grid's header cell is filled only by PreenchePropriedades, so the case runs
             // that first.
             editor.Grade->PreenchePropriedades(&editor);
             return editor.Grade->GPropriedades->Cells(0, 0);
         },
         QStringLiteral("Property"), QStringLiteral("Propriedade")},
        {"message ending in a blank",
         [] {
             TFormPropriedades editor(nullptr);
             // FormShow sets MsgConsultaTabela. The expected value keeps its trailing blank, which
             // shows the file's text is not trimmed.
             editor.FormShow(&editor);
             return editor.MsgConsultaTabela;
         },
         QStringLiteral("The Query or Table "), QStringLiteral("A consulta ou Tabela ")},
        {"scheduler line starting with a blank",
         [] {
             TMainFormAgenda agenda(nullptr);
             // The refresh action builds the panel caption from a translated prefix with a leading
             // blank and the host name, so both expectations append QSysInfo's host name.
             agenda.acRefreshExecute(&agenda);
             return agenda.pnlTarget->Caption();
         },
         QStringLiteral(" Scheduled tasks on ") + host, QStringLiteral(" Tarefas programadas em ") + host},
        {"table list tip",
         [] {
             TfmMain sqlWindow(nullptr);
             // One click on the table button sets its hint to the hide text. The case expects that
             // text in each language.
             sqlWindow.tbTablesClick(&sqlWindow);
             return sqlWindow.tbTables->Hint();
         },
         QStringLiteral("Hide table list"), QStringLiteral("Esconder Lista de Tabelas")},
        {"query builder window label",
         [] {
             TfmAQBuilder builder(nullptr);
             return builder.lbSyntaxProvider->Caption();
         },
         QStringLiteral("SQL Syntax Provider:"), QStringLiteral("Dialeto SQL:")},
        {"query builder's own texts",
         [] {
             TfmAQBuilder builder(nullptr);
             // FormCreate passes the translations to the query builder. Its text() then maps the
             // builder's own source string, here "Remove table %1", to the current language.
             builder.FormCreate(&builder);
             return builder.QueryBuilder->text("Remove table %1");
         },
         QStringLiteral("Remove table %1"), QStringLiteral("Remover tabela %1")},
        {"query builder's save question",
         [&] {
             questions.clear();
             TfmAQBuilder builder(nullptr);
             // Text in the SQL editor marks it modified, so FormCloseQuery asks the save question.
             // The recorder catches it as "caption|text".
             builder.editSQL->SetText(QStringLiteral("select 1"));
             bool canClose = false;
             builder.FormCloseQuery(&builder, canClose);
             // questions is cleared first because it is shared by every case that records a box.
             return questions.join(QLatin1Char('\n'));
         },
         QStringLiteral("Yes/No|The SQL Was modified To save before Leaving?"),
         QStringLiteral("Sim/Não|O SQL Foi Alterado Salvar antes de Sair ?")},
        {"message box of a window's command",
         [&] {
             questions.clear();
             TfmMain sqlWindow(nullptr);
             sqlWindow.miAboutClick(&sqlWindow);
             // section keeps what comes before the first ':' of the recorded box, so the expected
             // text is compared without whatever the message holds after that colon.
             return questions.join(QLatin1Char('\n')).section(QLatin1Char(':'), 0, 0);
         },
         QStringLiteral("About QueryBuilder|Query Builder Tessary Report\nvisit our site URL"),
         QStringLiteral("Sobre QueryBuilder|Query Builder Tessary Report\nvisite nosso site URL")},
        {"values dialog",
         [] {
             TBoxParametros values(nullptr);
             return values.Caption();
         },
         QStringLiteral("Parameters (Settings)"), QStringLiteral("Parâmetros (Configuração)")},
        {"input box and its refusal",
         []() -> QString {
             QString told;
             // MsgInformacaoProc is a separate global hook from userServices, so this case swaps
             // it and restores it itself.
             const TMsgInformacaoProc saved = MsgInformacaoProc;
             MsgInformacaoProc = [&](const QString& caption, const QString& message, bool) {
                 told = caption + QLatin1Char('|') + message;
             };
             TBoxAceitaNumero box(nullptr);
             // "doze" is not a number. BOkClick refuses it and reports through the hook, and the
             // caption and the report are joined into one string to check.
             box.ENumero->SetText(QStringLiteral("doze"));
             box.BOkClick(&box);
             MsgInformacaoProc = saved;
             return box.Caption() + QLatin1Char('|') + told;
         },
         QStringLiteral("Number|ERROR|Invalid number!"), QStringLiteral("Número|ERRO|Número inválido!")},
        {"about box caption",
         [] {
             TBoxEntrada box(nullptr);
             return box.Caption();
         },
         QStringLiteral("About"), QStringLiteral("Sobre")},
        {"about box acknowledgements",
         [] {
             TBoxEntrada box(nullptr);
             return box.widget()->findChild<QGroupBox*>(QStringLiteral("GroupBox1"))->title();
         },
         QStringLiteral("Acknowledgements"), QStringLiteral("Agradecimentos")},
        {"about box version",
         [] {
             TBoxEntrada box(nullptr);
             box.FormShow(&box);
             // The label ends with the program version, so chopping VersaoPrograma()'s length
             // leaves only the translated prefix with its blank.
             return box.widget()->findChild<QLabel*>(QStringLiteral("Label3"))->text().chopped(VersaoPrograma().size());
         },
         QStringLiteral("Version "), QStringLiteral("Versão ")},
    };
    manager.SetLanguageID(1033);
    for (const Case& c : cases)
        EXPECT_EQ(c.text(), c.english) << c.what;
    manager.SetLanguageID(1046);
    for (const Case& c : cases)
        EXPECT_EQ(c.text(), c.portuguese) << c.what;
    // The real boxes are put back so later tests do not use recorders that hold references to this
    // test's local list.
    userServices().questionBox = savedQuestion;
    userServices().informationBox = savedInformation;
}

// Every text for code in the shipped English file is one the code asks for: a line whose name
// nothing reads (a typing mistake, or a message that is gone) would leave English users with the
// Portuguese text without a word.
TEST(ShippedLanguageFiles, EveryTextForCodeIsOneTheCodeAsksFor)
{
    QString sources;
    // Every .cpp and .h under src, at any depth, is joined into one string. A name only counts as
    // read if it appears there as a quoted string.
    for (QDirIterator it(QStringLiteral(TESSARY_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                         QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        sources += QString::fromUtf8(file.readAll());
    }
    QFile english(QStringLiteral(TESSARY_SOURCE_DIR "/resources/languages/english.lng"));
    ASSERT_TRUE(english.open(QIODevice::ReadOnly));
    QStringList unread;
    int texts = 0;
    for (const QString& raw : QString::fromUtf8(english.readAll()).split(QLatin1Char('\n'))) {
        // Trimming removes the '\r' of CRLF lines and leading blanks, so the '#' test and the
        // name's end are not disturbed by them.
        const QString line = raw.trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Only lines starting with '#' and containing '=' are texts for code. Section headers and
        // control lines are skipped.
        if (!line.startsWith(QLatin1Char('#')) || eq < 0)
            continue;
        ++texts;
        // The name is what lies between the '#' and the first '='. For "#MsgErro=Error" it is
        // "MsgErro", which must appear in the sources as "MsgErro" or "#MsgErro", quotes included.
        const QString name = line.mid(1, eq - 1);
        if (!sources.contains(QLatin1Char('"') + name + QLatin1Char('"'))
            && !sources.contains(QStringLiteral("\"#") + name + QLatin1Char('"')))
            unread << name;
    }
    // A floor on the count catches a wrong path or a changed line format. Either would otherwise
    // leave unread empty and pass.
    EXPECT_GT(texts, 100);
    EXPECT_EQ(unread, QStringList());
}

} // namespace
