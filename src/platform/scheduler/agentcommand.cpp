#include "platform/scheduler/agentcommand.h"

#include <QDir>
#include <QRegularExpression>

namespace AgentCommand {

QStringList arguments(const QString& folder, const QString& fileName, const QStringList& values)
{
    return QStringList{folder, fileName} + values;
}

QString program(const QString& agentFolder)
{
    if (agentFolder.isEmpty())
        return kProgramName;
    QString folder = QDir::fromNativeSeparators(agentFolder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + kProgramName;
}

QString quote(const QString& argument)
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    if (safe.match(argument).hasMatch())
        return argument;
    QString quoted = argument;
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
        format.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
        text += QLatin1Char(' ') + locale.toString(when.time(), format.trimmed());
    }
    text.replace(QLatin1Char('/'), QLatin1Char('_'));
    text.replace(QLatin1Char(':'), QLatin1Char('_'));
    return listedFileName.left(qMax(0, listedFileName.size() - 4)) + QLatin1Char('#') + text;
}

} // namespace AgentCommand
