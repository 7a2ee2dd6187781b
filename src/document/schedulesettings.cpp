/*
 * Reads section GERAR of an INI file into ScheduleSettings and fills each empty key from a
 * fallback. The generated-reports folder falls back to the reports folder of the database
 * settings, and the agent folder falls back to the program folder. Every folder value passes
 * through AgentCommand::agentFolder. A TEMPO_LIMITE that is not a whole number above 0 keeps the
 * default limit and records what it held in timeLimitProblem.
 */
#include "document/schedulesettings.h"

#include "data/datasettings.h"
#include "platform/base/inifile.h"
#include "platform/scheduler/agentcommand.h"

namespace {
const QString kSection = QStringLiteral("GERAR");
}

ScheduleSettings ScheduleSettings::read(const TIniFile& ini, const QString& programFolder)
{
    ScheduleSettings settings;
    // Folders written the Windows way ("C:\Rel\Gerados\") name the same folder with "/".
    settings.generatedFolder =
        AgentCommand::agentFolder(ini.ReadString(kSection, QStringLiteral("CAMINHO"), QString()));
    if (settings.generatedFolder.isEmpty()) {
        const QString reports = AgentCommand::agentFolder(BancoSettings::read(ini).relatorios);
        if (!reports.isEmpty())
            settings.generatedFolder = reports + QLatin1Char('/') + kDefaultGeneratedFolder;
    }
    settings.agentFolder = AgentCommand::agentFolder(ini.ReadString(kSection, QStringLiteral("EXECUTA"), QString()));
    if (settings.agentFolder.isEmpty())
        settings.agentFolder = AgentCommand::agentFolder(programFolder);
    const QString limit = ini.ReadString(kSection, QStringLiteral("TEMPO_LIMITE"), QString()).trimmed();
    // An absent or blank key is no problem. Only a non-empty value that fails sets the message:
    // "0" parses but is not above 0, and "90s" does not parse, so both keep the default.
    if (!limit.isEmpty()) {
        bool ok = false;
        const int seconds = limit.toInt(&ok);
        if (ok && seconds > 0)
            settings.timeLimit = seconds;
        else
            settings.timeLimitProblem = QStringLiteral("TEMPO_LIMITE of section GERAR holds \"%1\", no number of "
                                                       "seconds above 0: the limit is %2 seconds")
                                            .arg(limit)
                                            .arg(kDefaultTimeLimit);
    }
    return settings;
}
