#pragma once

#include "document/runsteps.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <utility>

class TComponent;
class TDataSource;
class TReportForm;
class TZAbstractRODataset;

// Whether the open report is being designed or run.
enum class RunMode {
    Design, // no run under way: the report, if one is open, is on the design surface
    Run,    // between the start of a run and its stop
};

// Owns the run state of the designer: the one answer to "is a report running?", and what a run
// changes on the report that its end must give back: the design as it stood when the run started
// (whatever the run's scripts create, change or move on the form is gone at its end, and the
// report counts as modified only as it did before), and the queries bound to the parameter values.
// The main window's run and stop buttons and the palette follow it through modeChanged; nothing
// reads the run state from a control.
class RunController : public QObject
{
    Q_OBJECT

public:
    explicit RunController(QObject* parent = nullptr) : QObject(parent) {}

    RunMode mode() const { return m_mode; }
    bool running() const { return m_mode == RunMode::Run; }
    // Changes the state alone; modeChanged follows only a real change.
    void setMode(RunMode mode);

    // Starts a run of `form`: what the form holds now is its design, kept to be put back at the
    // run's end.
    void start(TComponent* form);
    // Every query of `form` named `masterName` takes its parameters from the fields of `values`
    // for this run; the end gives each the data source it had.
    void bindMasterQuery(TComponent* form, const QString& masterName, TDataSource* values);
    // Ends the run and returns to design. With `restoreDesign` the form is put back to the design
    // it started from, its components read again (the form stays open for design), and
    // designRestored follows; without it only what the run created is freed (a form about to go),
    // and the answer is whether that changed the form's components. The design is read back once
    // nothing of the run holds the form's components any more: at once, or when the run command
    // returns (a run ends itself with a stop from inside it) and no script of the form is under
    // way (a stop pressed while a script sleeps in its loop). A design that cannot be read back
    // leaves the form as the run left it; the error propagates, or goes to the error box when the
    // read back waited.
    bool finish(bool restoreDesign);
    // The design of the last run waits to be read back; a new run waits for it.
    bool restorePending() const { return !m_design.isEmpty() && m_restorePending; }

    // Held by the run command for as long as it runs: a read back of the design waits for it.
    class CommandScope
    {
    public:
        explicit CommandScope(RunController& controller);
        ~CommandScope();
        CommandScope(const CommandScope&) = delete;
        CommandScope& operator=(const CommandScope&) = delete;

    private:
        RunController& m_controller;
    };

Q_SIGNALS:
    void modeChanged(RunMode mode);
    // The form's design was read back at the end of a run: its components are new ones.
    void designRestored();

private:
    // Whether the run command or a script of the form is under way.
    bool busy() const;
    // Reads the design back now when nothing holds the form, else tries again later.
    void restoreWhenIdle();
    void restoreNow();

    RunMode m_mode = RunMode::Design;
    RunSteps::RunComponents m_created;
    QPointer<TReportForm> m_form;
    // The form as a report stream when the run started; empty when it could not be written.
    QByteArray m_design;
    bool m_restorePending = false;
    int m_commands = 0;
    // Queries bound for this run, with the data source each had before.
    QList<std::pair<QPointer<TZAbstractRODataset>, QPointer<TDataSource>>> m_boundQueries;
};
