/*
 * Builds the report agent's command line: the argument list, the program path taken from the
 * settings' folder, a shell-word form of the arguments to show, and the task name for a report and
 * run time. splitQuoted reads joinQuoted's lines back, so the quoted form 'it'\''s' splits into
 * the single word it's.
 */
#include "platform/scheduler/agentcommand.h"

#include "platform/scheduler/scheduledtask.h"

#include <QDir>
#include <QRegularExpression>

namespace AgentCommand {

QStringList arguments(const QString& folder, const QString& fileName, const QStringList& values)
{
    // Folder and file name always come first, so a parameter value cannot take their place.
    return QStringList{folder, fileName} + values;
}

QString program(const QString& agentFolder)
{
    // Normalised first: the setting "C:\Agente\" becomes "C:/Agente", then
    // "C:/Agente/TessaryReportAgente".
    QString folder = AgentCommand::agentFolder(agentFolder);
    if (folder.isEmpty())
        return kProgramName;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + kProgramName;
}

QString quote(const QString& argument)
{
    // An empty argument does not match, because the pattern needs at least one character, so it
    // comes out as ''.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    if (safe.match(argument).hasMatch())
        return argument;
    QString quoted = argument;
    // "it's" becomes 'it'\''s': close the quote, add an escaped quote, then reopen.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString joinQuoted(const QStringList& arguments)
{
    QStringList words;
    for (const QString& argument : arguments)
        words << quote(argument);
    return words.join(QLatin1Char(' '));
}

QString taskName(const QString& listedFileName, const QDateTime& when, const QLocale& locale)
{
    QString text = locale.toString(when.date(), QLocale::ShortFormat);
    if (when.time() != QTime(0, 0)) {
        // The locale's long time format may end with the time zone, which a task name has no
        // use for.
        QString format = locale.timeFormat(QLocale::LongFormat);
        // Any run of "t" together with the blanks around it is removed, so "HH:mm:ss t" becomes
        // "HH:mm:ss".
        format.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
        text += QLatin1Char(' ') + locale.toString(when.time(), format.trimmed());
    }
    text.replace(QLatin1Char('/'), QLatin1Char('_'));
    text.replace(QLatin1Char(':'), QLatin1Char('_'));
    // "Vendas.rpt" loses ".rpt" and gives, for example, "Vendas#14_12_2026 10_30_00"; a name
    // shorter than four characters leaves nothing before "#".
    return listedFileName.left(qMax(0, listedFileName.size() - 4)) + QLatin1Char('#') + text;
}

QStringList splitQuoted(const QString& line)
{
    QStringList words;
    QString word;
    bool inWord = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            // A blank ends a word only if one is open, so a run of blanks yields no empty words.
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
            continue;
        }
        // Set before any quote is handled, so a lone '' yields an empty argument, and parts that
        // touch join into one word: a'b c'd gives "ab cd".
        inWord = true;
        if (c == QLatin1Char('\'')) {
            const qsizetype end = line.indexOf(QLatin1Char('\''), i + 1);
            if (end < 0)
                throw ESchedulerError(QStringLiteral("An unclosed quote in the parameters: %1").arg(line));
            word += line.mid(i + 1, end - i - 1);
            // i stops on the closing quote; the loop's ++i then moves past it.
            i = end;
        } else if (c == QLatin1Char('"')) {
            for (++i;; ++i) {
                if (i >= line.size())
                    throw ESchedulerError(QStringLiteral("An unclosed quote in the parameters: %1").arg(line));
                const QChar d = line.at(i);
                if (d == QLatin1Char('"'))
                    break;
                // Any other backslash inside "..." is kept as written.
                if (d == QLatin1Char('\\') && i + 1 < line.size()
                    && (line.at(i + 1) == QLatin1Char('"') || line.at(i + 1) == QLatin1Char('\\')))
                    ++i;
                word += line.at(i);
            }
        } else if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            word += line.at(++i);
        } else {
            word += c;
        }
    }
    if (inWord)
        words << word;
    return words;
}

QString agentFolder(const QString& setting)
{
    QString folder = setting.trimmed();
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An empty setting stays empty, so program() gives the bare name; cleanPath also folds "//"
    // and "." parts.
    return folder.isEmpty() ? folder : QDir::cleanPath(folder);
}

} // namespace AgentCommand
