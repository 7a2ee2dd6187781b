// tessary-script as a user runs it: output on standard output, errors as "line:column: message"
// on standard error with a non-zero status.

#include "components/extensos.h"
#include "components/tbsys.h"
#include "document/classregistration.h"
#include "platform/controls/userservices.h"
#include "platform/script/componentbridge.h"
#include "platform/script/lang/interpreter.h"
#include "platform/script/scriptlibraries.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// The runner's exit status, or -1 when it did not end normally, all of standard output, and only
// the last non-empty line of standard error.
struct RunResult {
    int status;
    QString out, err;
};

// Starts the script runner with the file as its only argument and waits up to sixty seconds for it
// to end before reading both channels.
RunResult runScript(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral(TESSARY_SCRIPT_RUNNER), {file});
    p.waitForFinished(60000);
    // The last line of standard error: the platform plugin may warn before the script runs.
    const QStringList err = QString::fromUtf8(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    // A crash maps to -1, so a runner that died can never pass for status 0 in the checks below.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            err.isEmpty() ? QString() : err.last()};
}

// Writes the text as UTF-8 to s.pas in the directory and returns its path; every call uses the
// same name, so each new script replaces the one before it.
QString writeScript(QTemporaryDir& dir, const QString& text)
{
    const QString path = dir.filePath(QStringLiteral("s.pas"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text.toUtf8());
    return path;
}
}

// The script file carries its own expected output as lines of the form "// expect: ...", which are
// collected in file order and compared with what the runner printed.
TEST(ScriptRunner, RunsAScriptOnAnEmptyReportForm)
{
    const QString path = QStringLiteral(TESSARY_TEST_DATA "/form.pas");
    const RunResult r = runScript(path);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList expected;
    // MultilineOption makes ^ and $ match at each line, so every expectation line in the file is
    // captured, not only one at the very start or end.
    static const QRegularExpression expect(QStringLiteral(R"(^// expect: (.*)$)"), QRegularExpression::MultilineOption);
    for (auto it = expect.globalMatch(QString::fromUtf8(f.readAll())); it.hasNext();)
        expected << it.next().captured(1);
    // Two expect lines "a" and "b" give "a\nb\n": the captures are joined by newlines and one
    // final newline is added, as WriteLn leaves one after its last line.
    EXPECT_EQ(r.out.toStdString(), QString(expected.join(u'\n') + u'\n').toStdString());
}

TEST(ScriptRunner, ErrorsGiveLineColumnAndStatus)
{
    QTemporaryDir dir;
    RunResult r = runScript(writeScript(dir, QStringLiteral("WriteLn('a');\nif then;\n")));
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.out, QString());
    EXPECT_TRUE(r.err.startsWith(QLatin1String("2:4: Expression expected"))) << r.err.toStdString();

    r = runScript(writeScript(dir, QStringLiteral("WriteLn('a');\nWriteLn(StrToInt('x'));\n")));
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.out, QStringLiteral("a\n"));
    EXPECT_EQ(r.err.toStdString(), "2:9: 'x' is not a valid integer value");

    // A file that does not exist also ends with a non-zero status.
    r = runScript(dir.filePath(QStringLiteral("missing.pas")));
    EXPECT_NE(r.status, 0);
}

TEST(ScriptRunner, HaltEndsTheRunWithItsStatus)
{
    QTemporaryDir dir;
    // Halt inside try..except is not caught: "caught" never prints, the line after Stop is
    // skipped, and the argument 4 becomes the exit status.
    RunResult r = runScript(
        writeScript(dir, QStringLiteral("procedure Stop;\nbegin\n  try Halt(4); except WriteLn('caught'); end;\nend;\n"
                                        "WriteLn('a');\nStop;\nWriteLn('b');\n")));
    EXPECT_EQ(r.status, 4) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("a\n"));
    // Halt with no argument ends the run with status 0 and still skips the rest of the line.
    r = runScript(writeScript(dir, QStringLiteral("WriteLn('a'); Halt; WriteLn('b');\n")));
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("a\n"));
}

TEST(ScriptRunner, InputBoxesAreCancelledInsteadOfWaiting)
{
    QTemporaryDir dir;
    // The expected output shows each input routine returning 2 at once: the number reads back as
    // 0, the code as empty and the date keeps 1900-01-02, and a modal form also returns 2 instead
    // of waiting.
    const RunResult r = runScript(
        writeScript(dir, QStringLiteral("var n: Integer; s: string; d: TDateTime;\n"
                                        "n := 5; s := 'x'; d := EncodeDate(1900, 1, 2);\n"
                                        "WriteLn(IntToStr(AceitaNumero(n)) + ' ' + IntToStr(n));\n"
                                        "WriteLn(IntToStr(AceitaCodigo(s)) + ' [' + s + ']');\n"
                                        "WriteLn(IntToStr(AceitaData(d)) + ' ' + FormatDateTime('yyyy-mm-dd', d));\n"
                                        "var f: TForm;\n"
                                        "f := TForm.Create(Form);\n"
                                        "WriteLn(IntToStr(f.ShowModal));\n")));
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("2 0\n2 []\n2 1900-01-02\n2\n"));
}

// With the program's registrations, every library of the list loads into a form script's engine
// (most by default; the rest by uses), whether it has routines or means nothing here.
TEST(ScriptLibraries, EveryListedLibraryLoads)
{
    registerAllClasses();
    ComponentBridge bridge;
    Script::Interpreter in(&bridge);
    bridge.loadDefaultLibraries(in);
    QStringList names;
    // The list may name one library in several entries; each name is kept once, compared without
    // case, so the uses clause names it only once.
    for (const ScriptLibraryEntry& e : scriptLibraries()) {
        if (!names.contains(e.libraryName, Qt::CaseInsensitive))
            names << e.libraryName;
    }
    ASSERT_FALSE(names.isEmpty());
    // Naming every library in one uses clause must compile; if it does not, the first diagnostic,
    // or an empty text when there is none, is printed.
    ASSERT_TRUE(
        in.compile(QStringLiteral("uses %1;\nWriteLn(IntToStr(1) + FormatFloat('0', 2));").arg(names.join(u','))))
        << in.diagnostics().value(0).text().toStdString();
    for (const QString& name : names)
        EXPECT_TRUE(in.isLoaded(name)) << name.toStdString();
}

// The start-up lists load the program's own libraries into every engine: a script that names
// none of them still reaches the boxes and the system routines.
TEST(ScriptLibraries, OwnLibrariesLoadWithoutUses)
{
    registerAllClasses();
    TScopedUserServices services;
    QString shown;
    // The information box becomes a recorder, so MsgInformacao stores caption and message instead
    // of opening a window.
    services->informationBox = [&](const QString& caption, const QString& message, bool) {
        shown = caption + u'|' + message;
    };
    ComponentBridge bridge;
    QString out;
    // WriteLn output goes to this string instead of standard output, so it can be compared below.
    bridge.writer = [&](const QString& text) { out += text; };
    Script::Interpreter in(&bridge);
    bridge.loadDefaultLibraries(in);
    ASSERT_TRUE(in.compile(QStringLiteral("MsgInformacao('Usuario', SysUserName, False);\n"
                                          "WriteLn(ExtensoValor(1));\n")))
        << in.diagnostics().value(0).text().toStdString();
    ASSERT_TRUE(in.run());
    // The caption and message joined by "|" must match what SysUserName returns when called here,
    // showing the system routine ran in the script.
    EXPECT_EQ(shown, QStringLiteral("Usuario|") + SysUserName());
    EXPECT_EQ(out, ExtensoValor(1) + u'\n');
}
