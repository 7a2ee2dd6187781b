#include "document/runcontroller.h"

#include "designer/formforma.h"
#include "document/reportfile.h"
#include "platform/base/errors.h"
#include "platform/db/datasource.h"
#include "platform/db/zabstractrodataset.h"

#include <exception>

void RunController::start(TFormForma* form)
{
    m_form = form;
    m_created = RunSteps::RunComponents(form);
    m_modifiedBefore = form && form->Modificado;
    m_design.clear();
    if (form) {
        try {
            m_design = GravaDesign(*form);
        } catch (const EComponentModelError&) {
            // A form that cannot be written is run all the same; its end takes away only what
            // the run created.
            m_design.clear();
        }
    }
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

bool RunController::finish(bool restoreDesign)
{
    for (const auto& [query, previous] : m_boundQueries) {
        if (query)
            query->SetDataSource(previous);
    }
    m_boundQueries.clear();
    const QByteArray design = std::exchange(m_design, QByteArray());
    const QPointer<TFormForma> form = std::exchange(m_form, nullptr);
    std::exception_ptr failure;
    bool changed = false;
    if (restoreDesign && form && !design.isEmpty()) {
        try {
            RestauraDesign(*form, design);
            changed = true;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // A failed read left the form as the run left it (its components read back, so the ones
    // noted at the start are gone): nothing more is taken away then.
    if (!changed && !failure)
        changed = !m_created.removeCreated().isEmpty();
    m_created = RunSteps::RunComponents();
    if (form)
        form->Modificado = m_modifiedBefore;
    setMode(RunMode::Design);
    if (failure)
        std::rethrow_exception(failure);
    return changed;
}

void RunController::setMode(RunMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    Q_EMIT modeChanged(mode);
}
