#pragma once

#include "platform/db/clientdataset.h"

#include <QStringList>

class RunController;
class TComponent;
class TDataSource;
class TListBox;
class TReportForm;
class TRLReport;

// What a run asks of whoever started it: the main window with its dialogs and preview, the
// browser's scheduling (which wants the values only), the report agent with its command line.
class ReportRunHost
{
public:
    virtual ~ReportRunHost() = default;

    // The values of the report's parameters: `definitions` holds their definitions, read from the
    // report in memory and open on the first, and `names` their names in the order of the
    // definitions. Answers the data source over one record whose fields carry the parameters'
    // names, or null when they were not given (the user cancelled).
    virtual TDataSource* askValues(TReportForm& form, TClientDataSet& definitions, const QStringList& names) = 0;
    // Shows the form as a working form for a report component that is not prepared in advance;
    // returns when its user is done with it.
    virtual void showWorkingForm(TReportForm& form) = 0;
    // The first report component is prepared in advance: shows, prints or writes its pages.
    virtual void showPages(TRLReport& report) = 0;
};

// The one run of a report, whoever runs it: it gives the report components their default titles,
// asks its host for the parameter values, binds the master query to them, opens the datasets,
// starts the form's scripts and has the host show the working form or the pages. The run's state
// and what its end gives back (the queries bound to the values, the components the run's scripts
// created) are the RunController's, which the run starts and its stop finishes; the window
// decides what follows from the outcome (a stop, a working form left running).
class ReportRun
{
public:
    // How execute left the run.
    enum class Outcome {
        Done,         // the pages were shown (or the form was closed under the run): the run can stop
        Working,      // a form without report component runs as a working form until its stop
        Cancelled,    // the values were not given
        DataFailed,   // a dataset did not open; its error went to the error box
        ScriptFailed, // a form script failed to start; its error went to the error box
    };

    explicit ReportRun(RunController& state) : m_state(state) {}

    // Starts a run of `form`: empty report titles take the default title, and the controller
    // notes what the form holds then as its design.
    void start(TComponent* form);
    // The run's steps after start: values, master query, datasets, scripts, pages.
    Outcome execute(TReportForm& form, ReportRunHost& host);
    // Asks the host for the values of the report's parameters alone (a scheduling wants no
    // more): the definitions of `list` are read in memory. Null when they were not given.
    TDataSource* askValues(TReportForm& form, const TListBox& list, ReportRunHost& host);

private:
    RunController& m_state;
    // The parameter definitions read from the report's list for the values asked.
    TClientDataSet m_definitions;
};
