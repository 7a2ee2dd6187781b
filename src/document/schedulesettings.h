#pragma once

#include <QString>

class TIniFile;

// Section "GERAR" of the settings: where scheduled runs put their prepared reports, which agent a
// task starts, and how long one run may take. The new-task wizard, the report agent and the
// generated-reports list read it through here, so the three agree on every default.
struct ScheduleSettings {
    // An hour: far beyond a report that ends, short enough that a runaway one does not hold the
    // computer for a day.
    static constexpr int kDefaultTimeLimit = 3600;
    // The folder below the reports folder that takes the prepared reports when "CAMINHO" is empty.
    static inline const QString kDefaultGeneratedFolder = QStringLiteral("Gerados");

    // "CAMINHO", or else the reports folder ("RELATORIOS" of section "BANCO") followed by "/Gerados";
    // empty when neither is set. Written with "/" separators.
    QString generatedFolder;
    // "EXECUTA", or else the program's own folder (where the build puts the agent); no final "/".
    QString agentFolder;
    // "TEMPO_LIMITE" in seconds; kDefaultTimeLimit when the key is absent or holds no whole number
    // above 0 (timeLimitProblem then says what it holds).
    int timeLimit = kDefaultTimeLimit;
    QString timeLimitProblem;

    // `programFolder`: the folder of the running program, the agent's default.
    static ScheduleSettings read(const TIniFile& ini, const QString& programFolder);
};
