/*
 * Tracks one run of a report form: start records what the run creates and enters run mode,
 * bindMasterQuery points the master query at the values, and finish undoes both in that order and
 * returns to design mode.
 */
#include "designer/runcontroller.h"

#include "platform/db/datasource.h"
#include "platform/db/zquery.h"
#include "platform/db/zreadonlyquery.h"

void RunController::start(TComponent* form)
{
    m_created = RunSteps::RunComponents(form);
    setMode(RunMode::Run);
}

void RunController::bindMasterQuery(TComponent* form, const QString& masterName, TDataSource* values)
{
    // No form or no master name binds nothing.
    if (!form || masterName.isEmpty())
        return;
    for (TComponent* c : form->components()) {
        if (c->Name() != masterName)
            continue;
        // Each parameter of the query takes the value of the field of the same name: values are
        // bound, never written into the statement.
        if (auto* query = qobject_cast<TZQuery*>(c)) {
            // The previous data source is kept so finish can put it back.
            m_boundQueries.append({query, query->DataSource()});
            query->SetDataSource(values);
        } else if (auto* readOnly = qobject_cast<TZReadOnlyQuery*>(c)) {
            m_boundQueries.append({readOnly, readOnly->DataSource()});
            readOnly->SetDataSource(values);
        }
    }
}

QStringList RunController::finish()
{
    // What removeCreated reports is handed back to the caller, and the record is then reset to a
    // default one.
    const QStringList removed = m_created.removeCreated();
    m_created = RunSteps::RunComponents();
    for (const auto& [component, previous] : m_boundQueries) {
        if (auto* query = qobject_cast<TZQuery*>(component.data()))
            query->SetDataSource(previous);
        else if (auto* readOnly = qobject_cast<TZReadOnlyQuery*>(component.data()))
            readOnly->SetDataSource(previous);
    }
    m_boundQueries.clear();
    setMode(RunMode::Design);
    return removed;
}

void RunController::setMode(RunMode mode)
{
    // Writing the current mode again emits nothing.
    if (mode == m_mode)
        return;
    m_mode = mode;
    Q_EMIT modeChanged(mode);
}
