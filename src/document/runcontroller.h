#pragma once

#include "document/runsteps.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <utility>

class TComponent;
class TDataSource;
class TZAbstractRODataset;

// Whether the open report is being designed or run.
enum class RunMode {
    Design, // no run under way: the report, if one is open, is on the design surface
    Run,    // between the start of a run and its stop
};

// Owns the run state of the designer: the one answer to "is a report running?", and what a run
// changes on the report that its end must give back (the queries bound to the parameter values,
// the components the run's scripts created). The main window's run and stop buttons and the
// palette follow it through modeChanged; nothing reads the run state from a control.
class RunController : public QObject
{
    Q_OBJECT

public:
    explicit RunController(QObject* parent = nullptr) : QObject(parent) {}

    RunMode mode() const { return m_mode; }
    bool running() const { return m_mode == RunMode::Run; }
    // Changes the state alone; modeChanged follows only a real change.
    void setMode(RunMode mode);

    // Starts a run of `form`: what the form holds now is its design, and whatever the run creates
    // on it from here on is taken away at its end.
    void start(TComponent* form);
    // Every query of `form` named `masterName` takes its parameters from the fields of `values`
    // for this run; the end gives each the data source it had.
    void bindMasterQuery(TComponent* form, const QString& masterName, TDataSource* values);
    // Ends the run: frees what it created on the form, gives the bound queries their data sources
    // back and returns to design. Returns the names of the components it freed, outermost first.
    QStringList finish();

Q_SIGNALS:
    void modeChanged(RunMode mode);

private:
    RunMode m_mode = RunMode::Design;
    RunSteps::RunComponents m_created;
    // Queries bound for this run, with the data source each had before.
    QList<std::pair<QPointer<TZAbstractRODataset>, QPointer<TDataSource>>> m_boundQueries;
};
