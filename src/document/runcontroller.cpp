#include "document/runcontroller.h"

#include "platform/db/datasource.h"
#include "platform/db/zabstractrodataset.h"

void RunController::start(TComponent* form)
{
    m_created = RunSteps::RunComponents(form);
    setMode(RunMode::Run);
}

void RunController::bindMasterQuery(TComponent* form, const QString& masterName, TDataSource* values)
{
    if (!form || masterName.isEmpty())
        return;
    for (TComponent* c : form->components()) {
        if (c->Name() != masterName)
            continue;
        // Each parameter of the query takes the value of the field of the same name: values are
        // bound, never written into the statement.
        if (TZAbstractRODataset* query = RunSteps::masterQuery(c)) {
            m_boundQueries.append({query, query->DataSource()});
            query->SetDataSource(values);
        }
    }
}

QStringList RunController::finish()
{
    const QStringList removed = m_created.removeCreated();
    m_created = RunSteps::RunComponents();
    for (const auto& [query, previous] : m_boundQueries) {
        if (query)
            query->SetDataSource(previous);
    }
    m_boundQueries.clear();
    setMode(RunMode::Design);
    return removed;
}

void RunController::setMode(RunMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    Q_EMIT modeChanged(mode);
}
