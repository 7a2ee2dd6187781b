/*
 * Helpers a run uses on a report form: finding its reports and master dataset, starting and
 * stopping its scripts, and marking a dataset for the length of a scope so the dataset helpers
 * leave it alone.
 */
#include "designer/runsteps.h"

#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/report/rlreport.h"
#include "platform/script/pascalscripter.h"

namespace RunSteps {

namespace {

// Any Tag other than 0 and -1 is left alone by the dataset helpers.
constexpr qint64 kLeftAlone = 1;
} // namespace

QList<TRLReport*> reports(TComponent* form)
{
    return form ? componentsOf<TRLReport>(form) : QList<TRLReport*>();
}

QString masterDataSetName(TComponent* form)
{
    // The last report that has a data source with a dataset names the master; empty when none
    // does.
    QString name;
    for (TRLReport* report : reports(form)) {
        if (TDataSource* source = report->DataSource()) {
            if (TDataSet* dataSet = source->DataSet())
                name = dataSet->Name();
        }
    }
    return name;
}

bool startScripts(TComponent* form, bool workingForm)
{
    for (TatPascalFormScripter* script : componentsOf<TatPascalFormScripter>(form)) {
        script->clearEventBindings();
        script->SetEventSetMode(TatCustomScripter::esAddEventOnBottom);
        if (workingForm)
            script->SetRunning(false);
        // The first script that fails stops the loop; the ones before it stay executed.
        if (!script->Execute())
            return false;
    }
    return true;
}

void stopScripts(TComponent* form)
{
    for (TatPascalFormScripter* script : componentsOf<TatPascalFormScripter>(form)) {
        script->Stop();
        script->clearEventBindings();
    }
}

// Only a dataset with Tag 0 is taken; one already tagged is neither changed now nor reset later.
KeepClosed::KeepClosed(TDataSet* dataSet) : m_dataSet(dataSet && dataSet->Tag() == 0 ? dataSet : nullptr)
{
    if (m_dataSet)
        m_dataSet->SetTag(kLeftAlone);
}

KeepClosed::~KeepClosed()
{
    if (m_dataSet)
        m_dataSet->SetTag(0);
}

} // namespace RunSteps
