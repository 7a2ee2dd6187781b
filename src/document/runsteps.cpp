#include "document/runsteps.h"

#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/zquery.h"
#include "platform/db/zreadonlyquery.h"
#include "platform/report/rlreport.h"
#include "platform/script/pascalscripter.h"
#include "platform/controls/control.h"

#include <QSet>

namespace RunSteps {

namespace {

// Any Tag other than 0 and -1 is left alone by the dataset helpers.
constexpr qint64 kLeftAlone = 1;
void collectOwned(TComponent* owner, QList<TComponent*>& into)
{
    for (TComponent* c : owner->components()) {
        into << c;
        collectOwned(c, into);
    }
}
} // namespace

RunComponents::RunComponents(TComponent* form) : m_form(form)
{
    if (!form)
        return;
    QList<TComponent*> owned;
    collectOwned(form, owned);
    m_before.reserve(owned.size());
    for (TComponent* c : owned)
        m_before << c;
}

QStringList RunComponents::removeCreated()
{
    QStringList removed;
    if (!m_form)
        return removed;
    QSet<const TComponent*> before;
    for (const QPointer<TComponent>& c : m_before) {
        if (c)
            before.insert(c.data());
    }
    QList<TComponent*> owned;
    collectOwned(m_form, owned);
    QList<QPointer<TComponent>> created;
    for (TComponent* c : owned) {
        if (!before.contains(c))
            created << c;
    }
    // A control of the design that the run moved into a container of its own stays: it goes to
    // the nearest container the design held, since freeing a container frees the controls in it.
    for (const QPointer<TComponent>& c : created) {
        auto* container = qobject_cast<TWinControl*>(c.data());
        if (!container)
            continue;
        TWinControl* keeper = container->Parent();
        while (keeper && keeper != m_form.data() && !before.contains(keeper))
            keeper = keeper->Parent();
        for (TControl* child : QList<TControl*>(container->controls())) {
            if (before.contains(child))
                child->SetParent(keeper);
        }
    }
    // Owners come before what they own, so freeing an owner takes its components along; a
    // control freed with its parent is skipped through its guard.
    for (const QPointer<TComponent>& c : created) {
        if (!c)
            continue;
        removed << c->Name();
        delete c.data();
    }
    m_before.clear();
    return removed;
}

QList<TRLReport*> reports(TComponent* form)
{
    return form ? componentsOf<TRLReport>(form) : QList<TRLReport*>();
}

QString masterDataSetName(TComponent* form)
{
    QString name;
    for (TRLReport* report : reports(form)) {
        if (TDataSource* source = report->DataSource()) {
            if (TDataSet* dataSet = source->DataSet())
                name = dataSet->Name();
        }
    }
    return name;
}

TZAbstractRODataset* masterQuery(TComponent* c)
{
    if (qobject_cast<TZQuery*>(c) || qobject_cast<TZReadOnlyQuery*>(c))
        return static_cast<TZAbstractRODataset*>(c);
    return nullptr;
}

bool startScripts(TComponent* form, bool workingForm)
{
    for (TatPascalFormScripter* script : componentsOf<TatPascalFormScripter>(form)) {
        script->clearEventBindings();
        script->SetEventSetMode(TatCustomScripter::esAddEventOnBottom);
        if (workingForm)
            script->SetRunning(false);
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
