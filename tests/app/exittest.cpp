#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The real program in a folder of its own (the folder decides where it reads its settings and
// users files), with the demo's connection, users and password files beside it.
class RealProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        program = dir.filePath(QStringLiteral("tessary"));
        // A copy, not a link: the program finds its folder from the file that runs.
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSARY_EXE), program));
        // The shipped models beside it, so a seven-argument start opens the default model.
        const QDir models(QStringLiteral(TESSARY_MODELS_DIR));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Modelos")));
        for (const QString& model : models.entryList({QStringLiteral("*.rqz")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(models.filePath(model), dir.filePath(QStringLiteral("Modelos/")) + model));
        for (const char* name : {"tessary.dat", "tessary.cds", "parametros.cds"}) {
            const QString file = QString::fromLatin1(name);
            ASSERT_TRUE(QFile::copy(QStringLiteral(TESSARY_DEMO_DIR "/") + file, dir.filePath(file))) << name;
        }
    }

    // Starts the program with `arguments`, has it click `clicks` once its loop runs, and waits
    // for it to end; a program that does not end (a box waiting for an answer) is killed.
    void run(const QStringList& arguments, const QString& clicks)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), dir.filePath(QStringLiteral("Documentos")));
        env.insert(QStringLiteral("TESSARY_CLICKS"), clicks);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForStarted()) << process.errorString().toStdString();
        constexpr int kTimeoutMs = 60'000;
        if (!process.waitForFinished(kTimeoutMs)) {
            process.kill();
            process.waitForFinished();
            FAIL() << "the program did not end: " << process.readAll().toStdString();
        }
        output = QString::fromLocal8Bit(process.readAll());
        exitStatus = process.exitStatus();
        exitCode = process.exitCode();
    }

    QTemporaryDir dir{QStringLiteral(TESSARY_TEST_WORK "/run-XXXXXX")};
    QString program;
    QString output;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
};

TEST_F(RealProgram, EndsWithStatusZeroWhenClosedAsAUserDoes)
{
    struct Case {
        const char* what;
        QStringList arguments;
        const char* clicks;
    };
    const QString demo = QStringLiteral(TESSARY_DEMO_DIR);
    const QList<Case> cases = {
        {"\"&Sair\" with no report open", {QStringLiteral("X")}, "MSair"},
        {"closing the report of a start with seven arguments",
         {demo + QStringLiteral("/tessary-demo.db"), QStringLiteral("X"), QStringLiteral("X"), QStringLiteral("X"),
          demo + QStringLiteral("/relatorios"), QStringLiteral("X"), QStringLiteral("sqlite-3")},
         "BFormaAbre"},
    };
    for (const Case& c : cases) {
        run(c.arguments, QString::fromLatin1(c.clicks));
        EXPECT_EQ(exitStatus, QProcess::NormalExit) << c.what << ": " << output.toStdString();
        EXPECT_EQ(exitCode, 0) << c.what << ": " << output.toStdString();
    }
}

TEST_F(RealProgram, StartsInRepositoryModeWithTheRepositoryListAndEndsWithStatusZero)
{
    // The list opens its queries on the demo database as the program starts; a failure there would
    // wait in an error box and the program would not end.
    QFile settings(dir.filePath(QStringLiteral("tessary.ini")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[AGENDADOR]\r\nREPOSITORIO=SIM\r\n");
    settings.close();
    const QString demo = QStringLiteral(TESSARY_DEMO_DIR);
    // An eighth argument: no new report at start, and no browser to open it in this mode.
    run({demo + QStringLiteral("/tessary-demo.db"), QStringLiteral("X"), QStringLiteral("X"), QStringLiteral("X"),
         demo + QStringLiteral("/relatorios"), QStringLiteral("X"), QStringLiteral("sqlite-3"),
         QStringLiteral("nada.qvx")},
        QStringLiteral("MSair"));
    EXPECT_EQ(exitStatus, QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(exitCode, 0) << output.toStdString();
}

} // namespace

namespace {

TEST_F(RealProgram, AnEighthArgumentOpensThatReportFromTheBrowserAndClosingItEndsTheProgram)
{
    // The reports folder without its final separator, the file name with blanks around it: the
    // browser still opens the file inside that folder for design, so closing the report ends the
    // program (a report that did not open would leave an information box waiting instead).
    const QString reports = dir.filePath(QStringLiteral("relatorios"));
    ASSERT_TRUE(QDir().mkpath(reports));
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(TESSARY_MODELS_DIR "/Lista Simples.rqz"), reports + QStringLiteral("/Vendas.qvx")));
    QFile settings(dir.filePath(QStringLiteral("tessary.ini")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // The scheduler on as well: its window is made at start over the user's (here empty) timers.
    settings.write("[AGENDADOR]\nATIVO=SIM\n");
    settings.close();
    const QString demo = QStringLiteral(TESSARY_DEMO_DIR);
    run({demo + QStringLiteral("/tessary-demo.db"), QStringLiteral("X"), QStringLiteral("X"), QStringLiteral("X"),
         reports, QStringLiteral("X"), QStringLiteral("sqlite-3"), QStringLiteral("  Vendas.qvx ")},
        QStringLiteral("BFormaAbre"));
    EXPECT_EQ(exitStatus, QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(exitCode, 0) << output.toStdString();
}

} // namespace
