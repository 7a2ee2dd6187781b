/*
 * Runs one report unattended and turns every outcome into an exit code. run() resets the per-run
 * state, calls runReport(), and turns a thrown Failure, any other exception or an unknown throw
 * into one log line and a status. runReport() reads the settings, opens the log, checks the
 * arguments, arms a RunLimit, swaps every dialog service for an immediate answer, connects the
 * data module, loads the form and hands the run to ReportRun with an AgentHost, whose showPages
 * prepares the pages for writeOutput(). m_outputLock, m_outputPlaced and m_temporaryOutput are
 * shared with stopRun() on the watch thread, so a stopped run either leaves the named file or
 * removes the temporary one.
 */
#include "app/reportagent.h"

#include "components/inputboxes.h"
#include "data/datasettings.h"
#include "data/formdados.h"
#include "data/loginsettings.h"
#include "data/parametros.h"
#include "document/reportfile.h"
#include "document/reportform.h"
#include "document/reportparameters.h"
#include "document/reportrun.h"
#include "document/runcontroller.h"
#include "document/runsteps.h"
#include "document/programfiles.h"
#include "app/runlimit.h"
#include "document/schedulesettings.h"
#include "platform/base/errors.h"
#include "platform/base/inifile.h"
#include "platform/base/newfilewriter.h"
#include "platform/base/stringlist.h"
#include "platform/base/wholefile.h"
#include "platform/controls/form.h"
#include "platform/controls/listbox.h"
#include "platform/controls/userservices.h"
#include "platform/db/clientdataset.h"
#include "platform/db/datasource.h"
#include "platform/db/zconnection.h"
#include "platform/db/zabstractrodataset.h"
#include "platform/pages/graphicstorage.h"
#include "platform/report/rlreport.h"
#include "platform/reportengine/progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A run of one report in one second takes "<name>.rpf", then "<name>_2.rpf" and on; far more runs
// of one report in one second than a computer starts means something else takes the names.
constexpr int kMaxRunsASecond = 10000;

// Room kept in the log file for the lines of a run, so that a disk the run fills still takes the
// line that says so.
constexpr off_t kLogReserve = 64 * 1024;

// The modal result of a message dialog nobody can answer: No when offered, else Cancel, else the
// first button it shows (an information box has only OK).
int unattendedAnswer(quint32 buttons)
{
    // Bit positions in `buttons`: bit 1 is taken as No and bit 3 as Cancel; results[1] and
    // results[3] hold the same 7 and 2, so the table below agrees with these early returns.
    constexpr quint32 kNo = 1u << 1;
    constexpr quint32 kCancel = 1u << 3;
    // No wins over Cancel when both are offered: buttons 0b1010 answers 7, not 2.
    if (buttons & kNo)
        return 7;
    if (buttons & kCancel)
        return 2;
    // Indexed by bit position, and the lowest set bit picks the result: buttons 0b0101 (bits 0 and
    // 2, neither No nor Cancel) answers results[0], which is 6.
    static const int results[] = {6, 7, 1, 2, 3, 4, 5, 8, 9, 10, 0};
    for (int i = 0; i < 11; ++i) {
        if (buttons & (1u << i))
            return results[i];
    }
    // An empty button set answers 1, the same result as bit 2 alone.
    return 1;
}

// Puts back, on leaving the run, every answer the run replaced.
struct UnattendedAnswers {
    TScopedUserServices services;
    // Each of these members copies a global hook when the struct is made, before runReport
    // overwrites the hook, so the destructor can put it back.
    TAceitaNumeroProc numero = AceitaNumeroProc;
    TAceitaTextoProc nomeDescricao = AceitaNomeDescricaoProc;
    TAceitaTextoProc documento = AceitaDocumentoProc;
    TAceitaDataProc data = AceitaDataProc;
    TAceitaTextoProc codigo = AceitaCodigoProc;
    TAceitaTextoProc lote = AceitaNumeroLoteProc;
    // progressWindowFactory() returns a reference: the factory is saved here, and runReport
    // empties it for the run.
    ProgressWindowFactory progress = progressWindowFactory();

    // Runs when runReport leaves, by return or by a thrown Failure, so the hooks are back before
    // run() logs the outcome; it does not run when stopRun ends the process with _exit.
    ~UnattendedAnswers()
    {
        AceitaNumeroProc = numero;
        AceitaNomeDescricaoProc = nomeDescricao;
        AceitaDocumentoProc = documento;
        AceitaDataProc = data;
        AceitaCodigoProc = codigo;
        AceitaNumeroLoteProc = lote;
        progressWindowFactory() = progress;
    }
};

// A text as one piece of a log line: a line break or another control character (a value or a
// report name made to forge a line of its own, a multi-line database message) is written as an
// escape, and so is the backslash an escape starts with.
QString logText(const QString& text)
{
    // Each character is copied or turned into a longer escape, so the result is never shorter than
    // the input; the reservation covers a text with nothing to escape.
    QString line;
    line.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        // A backslash followed by n in the text becomes two backslashes and an n, while a real
        // line break becomes one backslash and an n, so the two stay distinct in the log.
        case '\\':
            line += QStringLiteral("\\\\");
            break;
        case '\n':
            line += QStringLiteral("\\n");
            break;
        case '\r':
            line += QStringLiteral("\\r");
            break;
        case '\t':
            line += QStringLiteral("\\t");
            break;
        default:
            // Format characters too: a direction override would show the line in another order.
            if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
                || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
                line += QStringLiteral("\\x{%1}").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                line += c;
        }
    }
    return line;
}

// An EComponentModelError carries its own message(); any other exception gives its what() read as
// UTF-8.
QString messageOf(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const EComponentModelError*>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

} // namespace

// The clock is read once, here, so every file a run names carries the moment these options were
// made, not the moment the file is written.
ReportAgent::Options ReportAgent::thisProgram()
{
    return Options{programSettingsFile(), executableFolder(), QDateTime::currentDateTime()};
}

ReportAgent::ReportAgent(Options options) : m_options(std::move(options)) {}

int ReportAgent::run(const QStringList& arguments)
{
    // Each call starts from empty output, errors and temporary name, so one agent can run several
    // reports.
    m_output.clear();
    m_errors.clear();
    m_outputPlaced = false;
    m_temporaryOutput.clear();
    // Set before anything can log, so every line carries the report's file name, or "-" when fewer
    // than two arguments were given.
    m_report = arguments.size() >= 2 ? arguments[1] : QString();
    int code = Ok;
    try {
        code = runReport(arguments);
    } catch (const Failure& failure) {
        log(failure.message);
        code = failure.code;
    } catch (const std::exception& e) {
        // A step with no failure of its own (the data helpers, the scripts' stop): still a line
        // and a status, never a crash.
        log(QStringLiteral("The run failed: %1").arg(messageOf(e)));
        code = RunError;
    } catch (...) {
        log(QStringLiteral("The run failed"));
        code = RunError;
    }
    // The log descriptor is closed on every path, returned or thrown; the next run opens its own
    // in runReport.
    if (m_log >= 0) {
        ::close(m_log);
        m_log = -1;
    }
    return code;
}

// Throwing unwinds runReport's guards (stop, the data module, the answers, the limit) before run()
// writes the line.
void ReportAgent::fail(ExitCode code, const QString& message)
{
    throw Failure{code, message};
}

// Joining with " | " keeps all the errors on one log line; clearing them means a later failure
// reports only its own.
QString ReportAgent::takeErrors()
{
    const QString text = m_errors.join(QStringLiteral(" | "));
    m_errors.clear();
    return text;
}

int ReportAgent::runReport(const QStringList& arguments)
{
    // The same ini serves the schedule settings here and the login settings when connecting.
    const TIniFile ini(m_options.settingsFile);
    ScheduleSettings settings;
    // A failure here comes before the log is open, so its line reaches standard error only.
    try {
        settings = ScheduleSettings::read(ini, m_options.programFolder);
    } catch (const std::exception& e) {
        fail(SettingsError,
             QStringLiteral("Cannot read the settings %1: %2").arg(m_options.settingsFile, messageOf(e)));
    }
    const QString generated = settings.generatedFolder;
    if (generated.isEmpty())
        fail(SettingsError, QStringLiteral("No generated-reports folder: key CAMINHO of section GERAR of %1 is empty, "
                                           "and so is key RELATORIOS of section BANCO")
                                .arg(m_options.settingsFile));
    if (!QDir().mkpath(generated))
        fail(SettingsError, QStringLiteral("Cannot make the generated-reports folder %1").arg(generated));
    // The log opens before the arguments are checked, so a usage failure still reaches the log
    // file in the generated folder.
    openLog(QDir(generated).filePath(kLogName));

    if (arguments.size() < 2)
        fail(UsageError, QStringLiteral("Usage: TessaryReportAgente FOLDER REPORT-FILE [VALUE...]"));
    // An empty folder is named first, even when both the folder and the file name are empty.
    if (arguments[0].isEmpty() || arguments[1].isEmpty())
        fail(UsageError, QStringLiteral("No report: the %1 is empty")
                             .arg(arguments[0].isEmpty() ? QStringLiteral("folder") : QStringLiteral("file name")));
    // QDir::filePath returns the file name unchanged when it is absolute, so an absolute report
    // path ignores the folder.
    const QString reportPath = QDir(arguments[0]).filePath(arguments[1]);
    const QStringList values = arguments.mid(2);
    log(QStringLiteral("Running %1 with %2 parameter value(s)").arg(reportPath).arg(values.size()));
    // As the browser refuses to schedule a report with a value left out.
    for (int i = 0; i < values.size(); ++i) {
        // The first empty value fails the run: values "a", "", "c" give "value 2 of 3".
        if (values[i].isEmpty())
            fail(UsageError, QStringLiteral("Você não informou todos os Parametros: value %1 of %2 is empty")
                                 .arg(i + 1)
                                 .arg(values.size()));
    }

    // A problem found while reading the time limit is only logged; the run goes on with
    // settings.timeLimit.
    if (!settings.timeLimitProblem.isEmpty())
        log(settings.timeLimitProblem);
    std::unique_ptr<RunLimit> limit;
    try {
        // Armed before the report is read, so reading it and connecting to the database count
        // against the limit; the callback runs on the watch thread while this thread keeps
        // running, which is why stopRun takes m_outputLock.
        limit = std::make_unique<RunLimit>(
            std::chrono::seconds(settings.timeLimit),
            [this, seconds = settings.timeLimit](RunLimit::Reason reason, int signal) {
                stopRun(reason == RunLimit::Reason::TimeLimit
                            ? QStringLiteral("Stopped: the run passed its time limit of %1 second(s) "
                                             "(TEMPO_LIMITE of section GERAR)")
                                  .arg(seconds)
                            : QStringLiteral("Stopped: signal %1 (%2) asked the run to end")
                                  .arg(signal)
                                  .arg(QString::fromLocal8Bit(::strsignal(signal))));
            });
    } catch (const std::exception& e) {
        // A run that cannot get its watch is refused with RunError rather than run without a
        // limit.
        fail(RunError, QStringLiteral("The run cannot be given its time limit: %1").arg(messageOf(e)));
    }

    // Nobody is at the screen: every box and window is answered at once, and what they would have
    // said goes to the log.
    UnattendedAnswers answers;
    // Keeps the text for takeErrors and logs it, so an error box shown during the run also ends up
    // in the failure line.
    const auto note = [this](const QString& text) {
        m_errors << text;
        log(text);
    };
    answers.services->showException = note;
    answers.services->errorBox = [note](const QString&, const QString& message, bool) { note(message); };
    answers.services->showMessage = [this](const QString& message) { log(QStringLiteral("Message: ") + message); };
    answers.services->informationBox = [this](const QString&, const QString& message, bool) {
        log(QStringLiteral("Message: ") + message);
    };
    answers.services->messageBox = [this](const QString& text, const QString&, int) {
        log(QStringLiteral("Message: ") + text);
    };
    // Every question answers 7, the same result unattendedAnswer gives when No is offered.
    answers.services->questionBox = [this](const QString&, const QString& message, bool) -> quint16 {
        log(QStringLiteral("Question answered No: ") + message);
        return 7;
    };
    answers.services->messageDialog = [this](const QString& message, int, quint32 buttons) {
        log(QStringLiteral("Message: ") + message);
        return unattendedAnswer(buttons);
    };
    // Input queries, common dialogs, delete confirmations and opened links all report refusal by
    // returning false.
    answers.services->inputQuery = [](const QString&, const QString&, QString&) { return false; };
    answers.services->commonDialog = [](TCommonDialog&) { return false; };
    answers.services->confirmDelete = [](const QString&) { return false; };
    answers.services->beep = [](unsigned) {};
    answers.services->openUrl = [](const QUrl&) { return false; };
    answers.services->progressWindow = nullptr;
    answers.services->login = [] {};
    cancelEveryInputBox();
    // A modal window answers 2, the result unattendedAnswer gives for Cancel, and its name goes to
    // the log.
    answers.services->runModal = [this](TCustomForm& form) {
        log(QStringLiteral("Window %1 answered Cancel").arg(form.Name()));
        return 2;
    };
    // Emptied for the run; the destructor of answers puts back the saved factory.
    progressWindowFactory() = nullptr;

    // The report.
    QString error;
    // readWholeFile fills error when it returns no bytes, and that text goes into the failure
    // line.
    const std::optional<QByteArray> bytes = readWholeFile(reportPath, &error);
    if (!bytes)
        fail(ReportError, QStringLiteral("Cannot read the report %1: %2").arg(reportPath, error));

    // The shared connection, as the designer's login made it last.
    const bool ownDataModule = !FormDados();
    if (ownDataModule) {
        setFormDados(new TFormDados(nullptr));
        findDataModuleReferences();
    }
    struct DataModule {
        bool own;
        // Declared right after the module exists, so any later failure or return disconnects the
        // connection, even a borrowed module's, and deletes an own module.
        ~DataModule()
        {
            if (FormDados())
                FormDados()->VConnection()->Disconnect();
            if (own)
                delete FormDados();
        }
    } dataModule{ownDataModule};
    // The login settings are applied first, then the property file is loaded over them, then the
    // connection is made; an exception from any of these becomes DatabaseError.
    try {
        // This ConnectionSettings shadows the ScheduleSettings named settings inside this try
        // block only.
        ConnectionSettings settings = Login::savedConnection(Login::Settings::read(ini));
        FormDados()->applyConnectionSettings(settings);
        FormDados()->VConnection()->Properties()->LoadFromFile(m_options.programFolder + QStringLiteral("tessary.dat"));
        FormDados()->VConnection()->Connect();
    } catch (const std::exception& e) {
        fail(DatabaseError, QStringLiteral("Cannot connect to the database: %1").arg(messageOf(e)));
    }

    // Made before the form, so they outlive the query that is bound to them.
    TClientDataSet valores;
    TDataSource valoresSource;
    valoresSource.SetDataSet(&valores);
    // Held by pointer so that a failing construction falls into the catch below as ReportError.
    std::unique_ptr<TReportForm> form;
    try {
        form = std::make_unique<TReportForm>();
        form->ApplyDesign();
        form->Modo = ReportPurpose::RunOnly;
        LeRelatorioOuRestaura(*form, *bytes);
    } catch (const std::exception& e) {
        fail(ReportError, QStringLiteral("Cannot read the report %1: %2").arg(reportPath, messageOf(e)));
    }
    // Declared after form, so it runs before the form is destroyed: the datasets close and the
    // scripts stop while the form still exists, on success and on failure alike.
    struct Stop {
        TReportForm& form;
        ~Stop()
        {
            form.FechaDados();
            RunSteps::stopScripts(&form);
        }
    } stop{*form};

    // Only the case of no parameter list is checked here.
    if (!ListaParametros(form.get()) && !values.isEmpty())
        fail(UsageError, QStringLiteral("The report has no parameters, and %1 value(s) were given").arg(values.size()));
    // Only the first report component is prepared; value(0) gives nullptr on an empty list.
    TRLReport* first = RunSteps::reports(form.get()).value(0);
    if (!first)
        fail(RunError, QStringLiteral("The report %1 has no report component to prepare").arg(reportPath));
    // The message shows how a false ForcePrepare is read: as a report that runs on its form, which
    // is refused before the run starts.
    if (!first->ForcePrepare())
        fail(RunError,
             QStringLiteral("The report %1 is run on its form and needs a person at the screen").arg(reportPath));

    // The run as the designer runs it, with this agent as its host: the values come from the
    // command line, the pages go into the generated-reports folder.
    AgentHost host(*this, values, valores, valoresSource, generated, arguments[1]);
    RunController state;
    ReportRun run(state);
    run.start(form.get());
    // Starts as DataFailed, so an exception swallowed below ends as "Cannot open the report's
    // data" with that exception's message, taken from m_errors.
    ReportRun::Outcome outcome = ReportRun::Outcome::DataFailed;
    try {
        outcome = run.execute(*form, host);
    } catch (const Failure&) {
        throw;
    } catch (const std::exception& e) {
        // An exception thrown while askValues fills the values is blamed on the values, as
        // RunError.
        if (host.askingValues())
            fail(RunError, QStringLiteral("The parameter values do not fit the report: %1").arg(messageOf(e)));
        m_errors << messageOf(e);
    }
    // Every failing case throws through fail, which never returns, so no case falls into the next.
    switch (outcome) {
    case ReportRun::Outcome::Done:
        break;
    case ReportRun::Outcome::ScriptFailed:
        fail(RunError, QStringLiteral("The report's script failed: %1").arg(takeErrors()));
    case ReportRun::Outcome::DataFailed:
        fail(DatabaseError, QStringLiteral("Cannot open the report's data: %1").arg(takeErrors()));
    case ReportRun::Outcome::Working:
    case ReportRun::Outcome::Cancelled:
        fail(RunError, QStringLiteral("The report %1 was not prepared").arg(reportPath));
    }
    return Ok;
}

ReportAgent::AgentHost::AgentHost(ReportAgent& agent, const QStringList& values, TClientDataSet& valores,
                                  TDataSource& source, const QString& generated, const QString& reportFile)
    : m_agent(agent), m_values(values), m_valores(valores), m_source(source), m_generated(generated),
      m_reportFile(reportFile)
{
}

TDataSource* ReportAgent::AgentHost::askValues(TReportForm& form, TClientDataSet& definitions, const QStringList&)
{
    // m_asking brackets the fill; when PreencheValoresParametros throws it stays true, which is
    // what runReport's catch reads.
    m_asking = true;
    PreencheValoresParametros(definitions, m_valores, m_values);
    m_asking = false;
    // A FieldCount above zero means at least one value to bind, and values without a master query
    // to take them are refused.
    if (m_valores.FieldCount() > 0 && !RunSteps::masterQuery(form.FindComponent(RunSteps::masterDataSetName(&form))))
        m_agent.fail(RunError,
                     QStringLiteral("The report has parameters but no query of its report component takes them"));
    // The source that runReport bound to the values dataset is handed back for the run's queries.
    return &m_source;
}

void ReportAgent::AgentHost::showWorkingForm(TReportForm& form)
{
    // Nobody is at the screen: a report component run on its form is answered as a modal window.
    m_agent.log(QStringLiteral("Window %1 answered Cancel").arg(form.Name()));
}

void ReportAgent::AgentHost::showPages(TRLReport& report)
{
    // The errors the boxes collected while preparing go first in the failure line, then the
    // exception's text: "box text | exception text".
    try {
        report.Prepare();
    } catch (const std::exception& e) {
        const QString boxes = m_agent.takeErrors();
        m_agent.fail(RunError, QStringLiteral("The report could not be prepared: %1")
                                   .arg(boxes.isEmpty() ? messageOf(e) : boxes + QStringLiteral(" | ") + messageOf(e)));
    }
    // Pages reach writeOutput only after Prepare succeeded; the next log line reads m_output,
    // which writeOutput has just set.
    m_agent.writeOutput(m_generated, m_reportFile, *report.Pages());
    m_agent.log(QStringLiteral("Wrote %1 (%2 page(s))").arg(m_agent.m_output).arg(report.Pages()->pageCount()));
}

void ReportAgent::writeOutput(const QString& folder, const QString& reportFile, const TRLGraphicStorage& pages)
{
    // Sortable date and time, and no "/" or ":", so the list of a report reads in order.
    const QString stem = QFileInfo(reportFile).completeBaseName() + QLatin1Char('#')
                         + m_options.now.toString(QStringLiteral("yyyy_MM_dd HH_mm_ss"));
    // Every failure message names the first name, stem.rpf, even when a later suffix was being
    // tried.
    const auto failed = [&](const QString& reason) {
        fail(WriteError,
             QStringLiteral("Cannot write %1: %2").arg(QDir(folder).filePath(stem + QStringLiteral(".rpf")), reason));
    };
    // begin, device, finish and claim are called in this order; until claim succeeds, the
    // temporary path taken after begin is what stopRun removes.
    NewFileWriter writer(folder);
    {
        // begin and the recording of its temporary path happen under the lock, so a stop either
        // sees no path or a file it can remove.
        const std::lock_guard lock(m_outputLock);
        if (!writer.begin())
            failed(writer.errorString());
        m_temporaryOutput = writer.temporaryPath();
    }
    try {
        // Only EComponentModelError becomes WriteError here; a non-empty writeFailure() is
        // preferred over the exception's own message.
        pages.saveTo(*writer.device());
    } catch (const EComponentModelError& e) {
        const QString cause = writer.writeFailure();
        failed(cause.isEmpty() ? e.message() : cause);
    }
    if (!writer.finish())
        failed(writer.errorString());
    // Tries stem.rpf, stem_2.rpf, stem_3.rpf and on up to kMaxRunsASecond; Taken moves on to the
    // next suffix.
    for (int n = 1; n <= kMaxRunsASecond; ++n) {
        const QString name = n == 1 ? stem + QStringLiteral(".rpf") : stem + QStringLiteral("_%1.rpf").arg(n);
        // The file takes its name, or the run is stopped first: never both.
        const std::lock_guard lock(m_outputLock);
        switch (writer.claim(name)) {
        case NewFileWriter::Claim::Done:
            // The flag and the name change under the lock, so a stopRun after this point returns
            // instead of ending the process.
            m_outputPlaced = true;
            m_temporaryOutput.clear();
            m_output = QDir(folder).filePath(name);
            return;
        case NewFileWriter::Claim::Taken:
            continue;
        case NewFileWriter::Claim::Failed:
            failed(writer.errorString());
        }
    }
    // Reached only when every one of the kMaxRunsASecond names was Taken.
    failed(QStringLiteral("%1 runs of the report in one second took every name").arg(kMaxRunsASecond));
}

void ReportAgent::stopRun(const QString& why)
{
    // Runs on RunLimit's watch thread; the lock waits for a claim or a begin in progress to finish
    // first.
    const std::lock_guard lock(m_outputLock);
    if (m_outputPlaced)
        return; // the run is over but for its last line
    // _exit runs no destructors, so none of runReport's guards run: the temporary file is removed
    // here by hand.
    if (!m_temporaryOutput.isEmpty())
        QFile::remove(m_temporaryOutput);
    log(why);
    // stdio buffers are not flushed by _exit, so standard error is flushed first.
    std::fflush(stderr);
    ::_exit(Stopped);
}

void ReportAgent::openLog(const QString& path)
{
    // O_APPEND puts each write at the current end even when several agents append to the same log;
    // O_CLOEXEC keeps the descriptor out of child processes.
    m_log = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    // A log that cannot be opened leaves m_log at -1; its lines then go to standard error only,
    // and the run goes on.
    if (m_log < 0) {
        log(QStringLiteral("Cannot open the log %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
    // Not every file system keeps room this way; the lines still reach standard error.
    const off_t size = ::lseek(m_log, 0, SEEK_END);
    if (size >= 0)
        (void)::fallocate(m_log, FALLOC_FL_KEEP_SIZE, size, kLogReserve);
}

void ReportAgent::log(const QString& line)
{
    // Each line is "date time report: text", with both the report and the text passed through
    // logText, so one call writes exactly one line.
    const QString stamped = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                            + QLatin1Char(' ') + (m_report.isEmpty() ? QStringLiteral("-") : logText(m_report))
                            + QStringLiteral(": ") + logText(line) + QLatin1Char('\n');
    const QByteArray bytes = stamped.toUtf8();
    std::fputs(bytes.constData(), stderr);
    std::fflush(stderr);
    if (m_log >= 0) {
        const char* data = bytes.constData();
        qsizetype left = bytes.size();
        // write may take fewer bytes than asked: the loop goes on from where it stopped and gives
        // up on an error or a zero-byte write, leaving the rest unwritten.
        while (left > 0) {
            const ssize_t written = ::write(m_log, data, size_t(left));
            if (written <= 0)
                break;
            data += written;
            left -= written;
        }
    }
}
