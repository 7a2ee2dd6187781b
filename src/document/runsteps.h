#pragma once

#include "platform/base/component.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class TDataSet;
class TRLReport;
class TZAbstractRODataset;

// The steps a run of a report form takes whoever runs it: the designer's "Executar" and the
// report agent, which runs a scheduled report with nobody at the screen.
namespace RunSteps {

// The components of a form of class T, in component order.
template <class T> QList<T*> componentsOf(TComponent* form)
{
    QList<T*> found;
    for (TComponent* c : form->components()) {
        if (auto* t = qobject_cast<T*>(c))
            found << t;
    }
    return found;
}

// The report components of a form, in component order.
QList<TRLReport*> reports(TComponent* form);

// The name of the dataset of the data source of the last report component that has one: the
// query whose parameters take the values given for the report. Empty when none has one.
QString masterDataSetName(TComponent* form);
// `c` as the query a run binds to the parameter values when it is one (an editable or a read-only
// query; tables and stored procedures are not bound); null otherwise.
TZAbstractRODataset* masterQuery(TComponent* c);

// Starts the form scripts of a run: each forgets the event bindings of an earlier run and binds
// its handlers behind the ones the form has. False when one fails (its error went to the error
// box).
bool startScripts(TComponent* form, bool workingForm);
// Stops the form scripts and drops the event bindings a run made, so they are neither kept on a
// design nor written with the report.
void stopScripts(TComponent* form);

// The components a form holds when a run starts. A script may create components while it runs
// (`TLabel.Create(Form)`); they belong to that run only. Freeing them is what the end of a run can
// still do for a form whose design could not be kept (the designer reads the kept design back
// otherwise); what the run changed on the components that were there stays then.
class RunComponents
{
public:
    RunComponents() = default;
    // Notes every component the form owns, at any depth.
    explicit RunComponents(TComponent* form);
    // Frees every component of the form that was not there when the run started; returns the
    // names of those it freed, outermost first.
    QStringList removeCreated();

private:
    QPointer<TComponent> m_form;
    // Guarded: a component the run freed cannot pass for one created later at its address.
    QList<QPointer<TComponent>> m_before;
};

// Keeps a dataset out of the datasets a run opens for as long as it lives, so that the report
// engine opens it itself and reads it forward-only, whatever its size. A dataset with a Tag of
// its own is left as the user set it.
class KeepClosed
{
public:
    explicit KeepClosed(TDataSet* dataSet);
    ~KeepClosed();
    KeepClosed(const KeepClosed&) = delete;
    KeepClosed& operator=(const KeepClosed&) = delete;

private:
    QPointer<TDataSet> m_dataSet;
};

} // namespace RunSteps
