/*
 * Tests how the designer starts: Startup::isOpen reads the AGENDADOR section of a settings file to
 * decide which optional windows open, createWindows calls the create step of each listed window in
 * order, skipping those whose gate is closed and advancing a splash progress bar, and startWindows
 * does the same but puts the main window on screen first and runs its show handler only after the
 * rest exist. Settings come from a tessary.ini written into a temporary directory. Windows made by
 * a test are found as direct children of the application and deleted before the test ends.
 */
#include "data/fmmain.h"
#include "data/frmexport.h"
#include "data/frmsenhap.h"
#include "data/usuarios.h"
#include "designer/boxentrada.h"
#include "designer/formprojeto.h"
#include "designer/fromgerados.h"
#include "designer/product.h"
#include "designer/startup.h"
#include "platform/base/inifile.h"
#include "platform/controls/application.h"
#include "platform/controls/form.h"
#include "platform/controls/userservices.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Startup::Gate;

// What the main form's show handler found when it ran.
class ShowRecorder : public QObject
{
    Q_OBJECT

public:
    // How many times the show handler has run.
    int shows = 0;
    bool otherWindowExisted = false;
    // Set by the test when the second window is made; a QPointer, so it reads null if that window
    // was destroyed.
    QPointer<TForm> other;
    // Bound by name through TMethod, so it must stay invokable; records whether the other window
    // already existed when the show happened.
    Q_INVOKABLE void FormShow(QObject*)
    {
        ++shows;
        otherWindowExisted = !other.isNull();
    }
};

// The window of class T the start made, as the application holds it; null when none was made.
template <class T> T* made()
{
    // Searches only the application's direct children; with no window of type T it returns null.
    return Application()->findChild<T*>(QString(), Qt::FindDirectChildrenOnly);
}

// Writes an empty database path and then the given text as the body of the AGENDADOR section, with
// CRLF line ends, and returns the file's path.
QString writeSettings(const QTemporaryDir& dir, const QByteArray& agendador)
{
    const QString path = dir.filePath(QStringLiteral("tessary.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("[BANCO]\r\nCAMINHO=\r\n[AGENDADOR]\r\n" + agendador);
    return path;
}

TEST(Startup, AgendadorDecidesTheOptionalWindows)
{
    struct Case {
        const char* section;
        bool browser;    // FrmListaArquivos
        bool repository; // Form1
        bool scheduler;  // MainFormAgenda
    };
    // The values compare without case; "talvez" opens neither the browser nor the repository, and
    // ATIVO needs the whole word, so "S" leaves the scheduler closed.
    const Case cases[] = {
        {"", true, false, false},
        {"REPOSITORIO=NAO\r\nATIVO=NAO\r\n", true, false, false},
        {"REPOSITORIO=nao\r\n", true, false, false},
        {"REPOSITORIO=SIM\r\n", false, true, false},
        {"REPOSITORIO=sim\r\n", false, true, false},
        {"REPOSITORIO=talvez\r\n", false, false, false},
        {"ATIVO=SIM\r\n", true, false, true},
        {"ATIVO=sim\r\n", true, false, true},
        {"ATIVO=S\r\n", true, false, false},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const TIniFile ini(writeSettings(dir, c.section));
        // The Always gate is open whatever the section holds, even when it is empty.
        EXPECT_TRUE(Startup::isOpen(Gate::Always, ini));
        EXPECT_EQ(Startup::isOpen(Gate::FilesMode, ini), c.browser) << c.section;
        EXPECT_EQ(Startup::isOpen(Gate::RepositoryMode, ini), c.repository) << c.section;
        EXPECT_EQ(Startup::isOpen(Gate::SchedulerOn, ini), c.scheduler) << c.section;
    }
}

TEST(Startup, WindowsAreCreatedInOrderWithTheirGatesAndSplashSteps)
{
    QTemporaryDir dir;
    const QString settings = writeSettings(dir, "REPOSITORIO=sim\r\nATIVO=SIM\r\n");
    QStringList made;
    // Each entry's create step only records its name, so the order of calls and the skipped
    // windows can be checked.
    const auto window = [&made](const char* name, Gate gate, int steps) {
        return Startup::Window{QString::fromLatin1(name), gate, steps,
                               [&made, name] { made << QString::fromLatin1(name); }};
    };
    // With REPOSITORIO=sim and ATIVO=SIM only the browser's FilesMode gate is closed, so all
    // windows but Browser are made.
    const QList<Startup::Window> order = {
        window("Main", Gate::Always, 2),
        window("Fields", Gate::Always, 1),
        window("Picture", Gate::Always, 3),
        window("Browser", Gate::FilesMode, 0),
        window("Users", Gate::Always, 0),
        window("Scheduler", Gate::SchedulerOn, 0),
        window("Repository", Gate::RepositoryMode, 0),
    };
    auto* splash = new TBoxEntrada(Application());
    const QStringList created = Startup::createWindows(order, settings, splash);
    const QStringList expected = {QStringLiteral("Main"),  QStringLiteral("Fields"),    QStringLiteral("Picture"),
                                  QStringLiteral("Users"), QStringLiteral("Scheduler"), QStringLiteral("Repository")};
    EXPECT_EQ(made, expected);
    EXPECT_EQ(created, expected);
    // The bar adds each made window's steps: 2 + 1 + 3 for the first three and 0 for the rest
    // gives 6.
    EXPECT_EQ(splash->Progresso()->value(), 6);
    delete splash;
}

TEST(Startup, TheMainWindowComesFirstAndBecomesTheMainForm)
{
    const QList<Startup::Window> order = Startup::windows();
    ASSERT_FALSE(order.isEmpty());
    EXPECT_EQ(order.first().name, QStringLiteral("FormProjeto"));
    EXPECT_EQ(order.first().progressSteps, 2);
    for (const Startup::Window& w : order)
        EXPECT_TRUE(bool(w.create)) << w.name.toStdString();

    // The users file is answered in memory.
    const auto saved = designerHub()->services().usersFile;
    QStringList users;
    // The three callbacks ignore any write of the whole file, return the list in memory, and
    // append one user to it; the saved services are put back right after the windows are made.
    designerHub()->services().usersFile = {[](const QString&, const QString&) {}, [&users] { return users; },
                                           [&users](const QString& u) { users << u; }};
    QTemporaryDir dir;
    // No users file lies beside the test program: the main window's read is answered in memory,
    // and the users window reads its file only when it is shown, so the start shows no error.
    TScopedUserServices services;
    QStringList errors;
    services->showException = [&errors](const QString& message) { errors << message; };
    // Sets a first title; a later start-up step replaces it, as checked further down.
    Startup::initApplication();
    EXPECT_EQ(Application()->Title(), QStringLiteral("Tessary - ") + Product::webAddress());
    // An empty AGENDADOR section means files mode with neither repository nor scheduler.
    const QStringList created = Startup::createWindows(order, writeSettings(dir, ""));
    designerHub()->services().usersFile = saved;
    EXPECT_TRUE(created.contains(QStringLiteral("FormUsuarios")) && created.contains(QStringLiteral("PasswordDlg")));
    EXPECT_TRUE(made<TFormUsuarios>() && made<TPasswordDlg>());
    EXPECT_EQ(errors, QStringList());
    ASSERT_TRUE(FormProjeto());
    EXPECT_EQ(Application()->MainForm(), FormProjeto());
    EXPECT_EQ(FormProjeto()->FormStyle(), TCustomForm::fsMDIForm);
    EXPECT_EQ(FormProjeto()->WindowState(), TCustomForm::wsMaximized);
    EXPECT_EQ(FormProjeto()->Caption(), Product::designCaption());
    EXPECT_EQ(Application()->Title(), QStringLiteral("Tessary Report Tool - ") + Product::webAddress())
        << "the older SQL wizard's step sets the lasting title";
    EXPECT_EQ(Application()->HelpFile(), QStringLiteral("tessary.hlp"));
    // Start-up adds exactly one user through the in-memory callback.
    EXPECT_EQ(users.size(), 1);
    delete made<TFormUsuarios>();
    delete made<TPasswordDlg>();
    // The generated-reports list follows the older SQL wizard's step, created hidden.
    QStringList names;
    for (const Startup::Window& w : order)
        names << w.name;
    EXPECT_EQ(names.indexOf(QStringLiteral("FromGerados")), names.indexOf(QStringLiteral("fmMain")) + 1);
    ASSERT_TRUE(made<TFromGerados>());
    EXPECT_FALSE(made<TFromGerados>()->Visible());
    delete made<TFromGerados>();
    // The older SQL wizard and the export options are made at start-up and stay hidden.
    ASSERT_TRUE(made<TfmMain>() && made<TfrmExport>());
    EXPECT_FALSE(made<TfmMain>()->Visible());
    EXPECT_FALSE(made<TfrmExport>()->Visible());
    // The export options come right after the parameters box in the real list.
    EXPECT_EQ(names.indexOf(QStringLiteral("frmExport")), names.indexOf(QStringLiteral("BoxAdicionaParametros")) + 1);
    delete made<TfmMain>();
    delete made<TfrmExport>();
    delete FormProjeto();
}

TEST(Startup, TheMainWindowIsOnScreenBeforeTheOthersAndItsShowHandlerRunsAfterThem)
{
    QTemporaryDir dir;
    ShowRecorder recorder;
    QPointer<TForm> main;
    bool mainVisibleWhenOtherMade = false;
    int showsWhenOtherMade = -1;
    // The main entry binds the recorder's handler by name; the other entry records, at the moment
    // it runs, whether the main window was visible and how often its handler had run.
    const QList<Startup::Window> order = {
        {QStringLiteral("Main"), Gate::Always, 2,
         [&] {
             main = new TForm(Application());
             main->SetOnShow(TMethod{&recorder, QStringLiteral("FormShow")});
             Application()->SetMainForm(main);
         }},
        {QStringLiteral("Other"), Gate::Always, 1,
         [&] {
             mainVisibleWhenOtherMade = main && main->Visible();
             showsWhenOtherMade = recorder.shows;
             recorder.other = new TForm(Application());
         }},
    };
    QPointer<TBoxEntrada> splash = new TBoxEntrada(Application());
    splash->Show();
    // The splash is passed as a QPointer so its release during the start can be seen as null
    // below.
    const QStringList created = Startup::startWindows(order, writeSettings(dir, ""), splash);
    EXPECT_EQ(created, QStringList({QStringLiteral("Main"), QStringLiteral("Other")}));
    EXPECT_TRUE(mainVisibleWhenOtherMade) << "the main window goes on screen first";
    EXPECT_EQ(showsWhenOtherMade, 0) << "its show handler waits for the other windows";
    EXPECT_EQ(recorder.shows, 1);
    EXPECT_TRUE(recorder.otherWindowExisted);
    EXPECT_TRUE(splash.isNull()) << "the splash is released before the show handler runs";
    ASSERT_TRUE(main);
    EXPECT_EQ(main->OnShow().Name, QStringLiteral("FormShow")) << "the handler stays bound for later shows";
    // The main form is cleared before its window is deleted, so the application has no main form
    // for later tests.
    Application()->SetMainForm(nullptr);
    delete recorder.other.data();
    delete main.data();
}

} // namespace

#include "startuptest.moc"
