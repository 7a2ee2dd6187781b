#include "document/runcontroller.h"

#include "document/reportfile.h"
#include "document/reportform.h"
#include "platform/base/errors.h"
#include "platform/controls/showexception.h"
#include "platform/db/datasource.h"
#include "platform/db/zabstractrodataset.h"
#include "platform/script/customscripter.h"

#include <QTimer>

#include <algorithm>

namespace {
// How often a read back of the design that waits for a script looks again (a script stopped
// in its loop ends at its next turn).
constexpr int kRestoreRetryMs = 50;
} // namespace

void RunController::start(TComponent* component)
{
    auto* form = qobject_cast<TReportForm*>(component);
    m_form = form;
    m_restorePending = false;
    m_created = RunSteps::RunComponents(component);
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
    const bool restore = restoreDesign && m_form && !m_design.isEmpty();
    bool changed = false;
    if (!restore) {
        changed = !m_created.removeCreated().isEmpty();
        m_created = RunSteps::RunComponents();
        m_design.clear();
    }
    setMode(RunMode::Design);
    if (restore) {
        m_restorePending = true;
        if (busy())
            QTimer::singleShot(kRestoreRetryMs, this, [this] { restoreWhenIdle(); });
        else
            restoreNow();
    }
    return changed;
}

bool RunController::busy() const
{
    if (m_commands > 0)
        return true;
    const QList<TatCustomScripter*> scripts =
        m_form ? m_form->findChildren<TatCustomScripter*>() : QList<TatCustomScripter*>();
    return std::any_of(scripts.cbegin(), scripts.cend(), [](const TatCustomScripter* s) { return s->isBusy(); });
}

void RunController::restoreWhenIdle()
{
    if (!restorePending())
        return;
    if (busy()) {
        QTimer::singleShot(kRestoreRetryMs, this, [this] { restoreWhenIdle(); });
        return;
    }
    runGuarded([this] { restoreNow(); });
}

void RunController::restoreNow()
{
    m_restorePending = false;
    const QByteArray design = std::exchange(m_design, QByteArray());
    m_created = RunSteps::RunComponents();
    if (!m_form || design.isEmpty())
        return;
    // A failed read leaves the form as the run left it (its components read back, so nothing of
    // the run can be told apart any more); the component list follows it all the same.
    struct Restored {
        RunController* controller;
        ~Restored() { Q_EMIT controller->designRestored(); }
    } restored{this};
    RestauraDesign(*m_form, design);
}

RunController::CommandScope::CommandScope(RunController& controller) : m_controller(controller)
{
    ++m_controller.m_commands;
}

RunController::CommandScope::~CommandScope()
{
    if (--m_controller.m_commands == 0 && m_controller.restorePending())
        m_controller.restoreWhenIdle();
}

void RunController::setMode(RunMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    Q_EMIT modeChanged(mode);
}
