#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

// The command line of the report agent, the separate program a scheduled task starts: the
// report's folder, the report's file name, then each parameter value in the order of the report's
// parameter definitions. Arguments stay a list from the browser to the task store, so a value a
// user typed is one argument whatever it holds (blanks, quotes, a semicolon) and never becomes
// syntax of a shell or of a unit file.
namespace AgentCommand {

// The agent's file name, in the agent folder.
inline const QString kProgramName = QStringLiteral("TessaryReportAgente");
// What every task of ours names as its creator.
inline const QString kCreator = QStringLiteral("Tessary Report Agente");
inline const QString kComment = QStringLiteral("Agendado por Tessary Report");

// The agent's arguments for a report listed as `fileName` in `folder`, with its parameter values.
QStringList arguments(const QString& folder, const QString& fileName, const QStringList& values);
// The agent program in `agentFolder` (empty: a name without folder).
QString program(const QString& agentFolder);
// One argument as a POSIX shell word: bare when it holds only safe characters, else in single
// quotes (a quote inside as '\''). Shown to the user; a task never goes through a shell.
QString quote(const QString& argument);
// The arguments as one line of shell words.
QString joinQuoted(const QStringList& arguments);
// The words of such a line back (blanks part words; '...' keeps everything, "..." keeps all but
// \" and \\, a \ outside quotes keeps the next character); raises on an unclosed quote.
QStringList splitQuoted(const QString& line);
// The agent folder as the settings give it ("EXECUTA"), as a Linux path: "\" separators become
// "/", and a final separator goes (a folder written "C:\Agente\" names the same folder).
QString agentFolder(const QString& setting);
// The task name of a report scheduled at `when`: the listed file name less its last four
// characters, "#", the date in the locale's short format, a blank and the time in its long format
// (without the time at midnight exactly), every "/" and ":" made "_".
QString taskName(const QString& listedFileName, const QDateTime& when, const QLocale& locale = QLocale::system());

} // namespace AgentCommand
