#pragma once

#include "document/reportrun.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <mutex>

class TClientDataSet;
class TDataSource;
class TRLGraphicStorage;

// The report agent: what a scheduled task starts to run one report with nobody at the screen. Its
// arguments are the report's folder, the report's file name, then each parameter value in the
// order of the report's parameter definitions.
//
// It reads the report, connects the shared connection from the settings the login form kept,
// binds the values to the master query's parameters (through a values dataset, never into the
// SQL), runs the form's scripts with every box answered at once (questions No, input boxes
// Cancel, modal windows Cancel), prepares the first report and writes its pages as
// "<report base name>#<yyyy_MM_dd HH_mm_ss>.rpf" into the generated-reports folder
// (ScheduleSettings), written whole and synced before it takes its name; a name another run took
// meanwhile (two runs in one second) is never replaced: the run takes the next free one,
// "<...>_2.rpf" and so on. Each run adds its lines to the log "TessaryReportAgente.log" of that
// folder (and to standard error), every text in them on one line (a line break in a value or the
// report's name is written as "\n"). A failure gives a line saying why and a non-zero exit
// status, and leaves no prepared report behind. A run that outlasts its time limit ("TEMPO_LIMITE"
// of section "GERAR"), or is asked to end by a signal, is stopped, says so, and leaves nothing.
class ReportAgent
{
public:
    enum ExitCode {
        Ok = 0,
        UsageError = 2,    // too few arguments, an empty one, or values for a report without parameters
        SettingsError = 3, // no generated-reports folder, or one that cannot be made
        ReportError = 4,   // the report file is missing or cannot be read
        DatabaseError = 5, // the connection or a dataset could not be opened
        RunError = 6,      // the values, a script or the report engine failed
        WriteError = 7,    // the prepared report could not be written (a full disk)
        Stopped = 8,       // the time limit passed, or a signal asked the run to end
    };

    static inline const QString kLogName = QStringLiteral("TessaryReportAgente.log");

    // Where the agent finds its settings and what moment its files are named after.
    struct Options {
        // "tessary.ini" with sections "GERAR" and "BancoDataBase".
        QString settingsFile;
        // Where "tessary.dat" (the connection properties) is, ending in '/'.
        QString programFolder;
        // The moment the file name carries.
        QDateTime now;
    };
    // The options of the running program: the settings and properties beside it, the clock now.
    static Options thisProgram();

    explicit ReportAgent(Options options);

    // Runs the report of `arguments` (without the program name); answers the exit status.
    int run(const QStringList& arguments);

    // The prepared report written by a run that succeeded.
    QString outputFile() const { return m_output; }

private:
    // Why a run ended early: the exit code and the line for the log.
    struct Failure {
        ExitCode code;
        QString message;
    };

    // The agent as the host of the report's run: the values come from the command line, a
    // working form is answered as every window is, and the pages are prepared and written.
    class AgentHost : public ReportRunHost
    {
    public:
        AgentHost(ReportAgent& agent, const QStringList& values, TClientDataSet& valores, TDataSource& source,
                  const QString& generated, const QString& reportFile);
        // True while the values are being filled in: an error then is the values' own.
        bool askingValues() const { return m_asking; }

        TDataSource* askValues(TReportForm& form, TClientDataSet& definitions, const QStringList& names) override;
        void showWorkingForm(TReportForm& form) override;
        void showPages(TRLReport& report) override;

    private:
        ReportAgent& m_agent;
        const QStringList& m_values;
        TClientDataSet& m_valores;
        TDataSource& m_source;
        QString m_generated;
        QString m_reportFile;
        bool m_asking = false;
    };

    int runReport(const QStringList& arguments);
    void openLog(const QString& path);
    void log(const QString& line);
    // Writes the pages as a new file in `folder` under the first free name of the report's run.
    void writeOutput(const QString& folder, const QString& reportFile, const TRLGraphicStorage& pages);
    // Called on the time limit's thread: ends the process unless the prepared report is in place.
    void stopRun(const QString& why);
    [[noreturn]] void fail(ExitCode code, const QString& message);
    // The errors the boxes were given since the last call, one line.
    QString takeErrors();

    Options m_options;
    QString m_report; // the report file as given, for the log lines
    QString m_output;
    QStringList m_errors;
    int m_log = -1;

    // Shared with the time limit's thread: whether the prepared report took its name, and the
    // temporary name its file has meanwhile (empty: none, or a file without a name).
    std::mutex m_outputLock;
    bool m_outputPlaced = false;
    QString m_temporaryOutput;
};
