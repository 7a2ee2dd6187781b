// Runs every program under programs/: the output must equal the "// expect:" lines (one line of
// output each, in order), or the first error must sit at the "// error: line:column" given,
// with the message containing the text after it, if any. A program that ends by Halt gives its
// status in an "// exit: N" line. Programs marked "// checked: fpc" are also valid Free Pascal
// programs with the same output (scripts/check-programs-fpc.sh).

#include "capturehost.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {
struct Expectation {
    QStringList output;
    bool expectsError = false;
    int line = 0, column = 0;
    QString message;
    int exitCode = -1; // -1: the run ends without Halt
};

Expectation readExpectation(const QString& source)
{
    Expectation e;
    static const QRegularExpression expect(QStringLiteral(R"(//\s*expect:\s?(.*)$)"));
    static const QRegularExpression error(QStringLiteral(R"(//\s*error:\s*(\d+):(\d+)\s*(.*)$)"));
    static const QRegularExpression exit(QStringLiteral(R"(^//\s*exit:\s*(\d+))"));
    for (const QString& line : source.split(u'\n')) {
        const QString trimmed = QString(line).remove(u'\r');
        if (auto m = error.match(trimmed); m.hasMatch()) {
            e.expectsError = true;
            e.line = m.captured(1).toInt();
            e.column = m.captured(2).toInt();
            e.message = m.captured(3).trimmed();
        } else if (auto m3 = exit.match(trimmed); m3.hasMatch()) {
            e.exitCode = m3.captured(1).toInt();
        } else if (auto m2 = expect.match(trimmed); m2.hasMatch()) {
            e.output.append(m2.captured(1));
        }
    }
    return e;
}

class ProgramTest : public ::testing::TestWithParam<QString>
{
};

TEST_P(ProgramTest, OutputMatches)
{
    const QString path = QStringLiteral(TESSARY_SCRIPT_PROGRAMS "/") + GetParam();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString source = QString::fromUtf8(file.readAll());
    const Expectation want = readExpectation(source);

    CaptureHost host;
    Script::Interpreter in(&host);
    loadCoreLibraries(in);
    int line = 0, column = 0;
    QString message;
    if (!in.compile(source)) {
        line = in.diagnostics().first().pos.line;
        column = in.diagnostics().first().pos.column;
        message = in.diagnostics().first().message;
    } else if (!in.run()) {
        line = in.lastError()->pos.line;
        column = in.lastError()->pos.column;
        message = in.lastError()->message;
    }
    if (want.expectsError) {
        EXPECT_EQ(line, want.line) << message.toStdString();
        EXPECT_EQ(column, want.column) << message.toStdString();
        EXPECT_TRUE(message.contains(want.message, Qt::CaseInsensitive))
            << "message: " << message.toStdString() << "\nwanted: " << want.message.toStdString();
    } else {
        EXPECT_EQ(line, 0) << line << ":" << column << ": " << message.toStdString();
    }
    EXPECT_EQ(in.haltCode().value_or(-1), want.exitCode);
    QStringList got = host.output.split(u'\n');
    if (!got.isEmpty() && got.last().isEmpty())
        got.removeLast();
    EXPECT_EQ(got.join(u'\n').toStdString(), want.output.join(u'\n').toStdString());
}

QStringList programs()
{
    return QDir(QStringLiteral(TESSARY_SCRIPT_PROGRAMS)).entryList({QStringLiteral("*.pas")}, QDir::Files, QDir::Name);
}

std::string testName(const ::testing::TestParamInfo<QString>& info)
{
    QString name = info.param;
    name.chop(4);
    return name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_")).toStdString();
}
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramTest, ::testing::ValuesIn(programs()), testName);
