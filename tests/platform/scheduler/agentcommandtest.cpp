/*
 * Checks how AgentCommand builds the agent's command line. It covers the argument list, the
 * program path and folder clean-up, single-quote quoting with its inverse split and join, and task
 * names made from a listed file and a moment. Typed values must pass through unchanged as separate
 * words. For every case, quote and splitQuoted must undo each other.
 */
#include "platform/scheduler/agentcommand.h"
#include "platform/scheduler/scheduledtask.h"

#include <gtest/gtest.h>

namespace {

// Values go through unchanged, one list element each, even one full of quotes and semicolons.
// program adds the agent's file name after exactly one separator, and an empty folder leaves the
// bare name.
TEST(AgentCommand, ArgumentsAreTheFolderTheFileAndEachValueAsOneWord)
{
    const QStringList values{QStringLiteral("SP"), QStringLiteral("a b"), QStringLiteral("x'; rm -rf ~; \"y\"")};
    EXPECT_EQ(AgentCommand::arguments(QStringLiteral("/r/Rel"), QStringLiteral("Vendas.qvx"), values),
              QStringList({QStringLiteral("/r/Rel"), QStringLiteral("Vendas.qvx")}) + values);
    EXPECT_EQ(AgentCommand::program(QStringLiteral("/opt/agente")), QStringLiteral("/opt/agente/TessaryReportAgente"));
    EXPECT_EQ(AgentCommand::program(QStringLiteral("/opt/agente/")), QStringLiteral("/opt/agente/TessaryReportAgente"));
    EXPECT_EQ(AgentCommand::program(QString()), QStringLiteral("TessaryReportAgente"));
    // A folder written the Windows way, with a final separator, is the same folder.
    EXPECT_EQ(AgentCommand::agentFolder(QStringLiteral("/opt/agente\\")), QStringLiteral("/opt/agente"));
    EXPECT_EQ(AgentCommand::agentFolder(QStringLiteral("\\opt\\agente\\")), QStringLiteral("/opt/agente"));
    EXPECT_EQ(AgentCommand::program(QStringLiteral("/opt/agente\\")),
              QStringLiteral("/opt/agente/TessaryReportAgente"));
}

TEST(AgentCommand, QuotedWordsReadBackAsTheSameArguments)
{
    const struct {
        const char* argument;
        const char* quoted;
    } cases[] = {
        {"Vendas.qvx", "Vendas.qvx"},
        {"/home/ana/Rel", "/home/ana/Rel"},
        {"", "''"},
        {"a b", "'a b'"},
        {"it's", "'it'\\''s'"},
        {"x; rm -rf ~", "'x; rm -rf ~'"},
        {"$(id)`id`", "'$(id)`id`'"},
        {"*", "'*'"},
    };
    // Each case is checked both ways: quote gives the quoted form, and splitQuoted reads it back
    // as one argument. An empty argument becomes '' so it still makes a word, and a single quote
    // inside is closed, escaped and reopened.
    for (const auto& c : cases) {
        EXPECT_EQ(AgentCommand::quote(QString::fromUtf8(c.argument)), QString::fromUtf8(c.quoted)) << c.argument;
        EXPECT_EQ(AgentCommand::splitQuoted(QString::fromUtf8(c.quoted)), QStringList{QString::fromUtf8(c.argument)})
            << c.quoted;
    }
    // A line typed in the properties dialog: double quotes and backslashes as a shell reads them.
    EXPECT_EQ(AgentCommand::splitQuoted(QStringLiteral("  /r  \"a \\\"b\\\"\" c\\ d ")),
              (QStringList{QStringLiteral("/r"), QStringLiteral("a \"b\""), QStringLiteral("c d")}));
    // An unclosed quote of either kind throws, rather than taking the rest of the line as one
    // word.
    for (const char* unclosed : {"'a", "\"a", "a 'b"})
        EXPECT_THROW(AgentCommand::splitQuoted(QString::fromLatin1(unclosed)), ESchedulerError) << unclosed;
    // Only the word that needs quoting is quoted; /r and V.qvx stay bare.
    EXPECT_EQ(AgentCommand::joinQuoted({QStringLiteral("/r"), QStringLiteral("V.qvx"), QStringLiteral("a b")}),
              QStringLiteral("/r V.qvx 'a b'"));
}

// A name is the listed file's base name, a #, and the locale's short date and time with / and :
// turned into _. A midnight moment leaves the time out, and a name without an extension, as "abc",
// leaves nothing before the #.
TEST(AgentCommand, TaskNamesTakeTheBaseNameAndTheMomentWithoutSlashesOrColons)
{
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    const QDateTime afternoon(QDate(2024, 3, 5), QTime(14, 7, 9));
    const struct {
        const char* listed;
        QDateTime when;
        const char* name;
    } cases[] = {
        {"Vendas.qvx", afternoon, "Vendas#05_03_2024 14_07_09"},
        {"Vendas.qvx", QDateTime(QDate(2024, 3, 5), QTime(0, 0)), "Vendas#05_03_2024"},
        {"abc", afternoon, "#05_03_2024 14_07_09"},
        {"Relatório de vendas.LQE", afternoon, "Relatório de vendas#05_03_2024 14_07_09"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AgentCommand::taskName(QString::fromUtf8(c.listed), c.when, brazil), QString::fromUtf8(c.name))
            << c.listed;
    const QString english =
        AgentCommand::taskName(QStringLiteral("V.qvx"), afternoon, QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_FALSE(english.contains(QLatin1Char('/')) || english.contains(QLatin1Char(':'))) << english.toStdString();
    EXPECT_TRUE(english.startsWith(QStringLiteral("V#3_5_24 2_07_09"))) << english.toStdString();
}

} // namespace
