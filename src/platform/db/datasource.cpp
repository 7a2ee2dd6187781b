/*
 * Keeps a dataset and what shows it in step. The dataset calls the notify methods through
 * TDataSetFollower, and each one tells the registered TDataLinks first, then emits the Qt signal,
 * then runs the event property. Links enter and leave m_links through setDataSource and only lose
 * their back pointer when the source dies. The dataset is held by QPointer and free notification,
 * so either side may be destroyed first. A disabled source reports dsInactive and mutes data and
 * update notices, while state notices still go out.
 */
#include "platform/db/datasource.h"

#include "platform/base/eventdispatch.h"
#include "platform/db/databaseerror.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"

TDataLink::~TDataLink()
{
    // Unregisters from the source so it cannot call this link after destruction.
    setDataSource(nullptr);
}

void TDataLink::setDataSource(TDataSource* source)
{
    if (source == m_source)
        return;
    if (m_source)
        m_source->m_links.removeOne(this);
    m_source = source;
    if (source)
        source->m_links.append(this);
}

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TDataSet* TDataSource::DataSet() const
{
    return m_dataSet;
}

TDataSource::~TDataSource()
{
    // The links outlive the source: each only loses its pointer, so its own destructor later skips
    // the freed list.
    for (TDataLink* link : std::as_const(m_links))
        link->m_source = nullptr;
    if (m_dataSet)
        m_dataSet->detachDataSource(this);
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == m_dataSet)
        return;
    // State is read before the swap so StateChange goes out only when the visible state differs;
    // moving between two browsing datasets sends no StateChange, while DataChange(nullptr) is sent
    // either way.
    const Db::TDataSetState before = State();
    if (m_dataSet) {
        m_dataSet->detachDataSource(this);
        RemoveFreeNotification(m_dataSet);
    }
    m_dataSet = dataSet;
    if (dataSet) {
        dataSet->attachDataSource(this);
        FreeNotification(dataSet);
    }
    if (State() != before)
        notifyStateChange();
    notifyDataChange(nullptr);
}

void TDataSource::SetEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    notifyStateChange();
    notifyDataChange(nullptr);
}

Db::TDataSetState TDataSource::State() const
{
    return m_dataSet && m_enabled ? m_dataSet->State() : Db::dsInactive;
}

bool TDataSource::Edit()
{
    if (!m_dataSet || !m_enabled)
        return false;
    // Only a browsing dataset is switched; with AutoEdit off the result just reports the present
    // state.
    if (m_autoEdit && m_dataSet->State() == Db::dsBrowse)
        m_dataSet->Edit();
    return m_dataSet->State() == Db::dsEdit || m_dataSet->State() == Db::dsInsert;
}

bool TDataSource::IsLinkedTo(const TField* field) const
{
    return field && m_dataSet && field->DataSet() == m_dataSet;
}

void TDataSource::notifyDataChange(TField* field)
{
    if (!m_enabled)
        return;
    // Iterates a copy, because a handler may detach itself or another link and change m_links
    // under the loop.
    for (TDataLink* link : QList<TDataLink*>(m_links)) {
        if (m_links.contains(link)) // a link may go while others run
            link->dataChanged(field);
    }
    Q_EMIT DataChange(field);
    fireEvent<EDatabaseError>(m_onDataChange, this, field);
}

void TDataSource::notifyStateChange()
{
    for (TDataLink* link : QList<TDataLink*>(m_links)) {
        if (m_links.contains(link))
            link->stateChanged();
    }
    Q_EMIT StateChange();
    fireEvent<EDatabaseError>(m_onStateChange, this);
}

void TDataSource::notifyUpdateData()
{
    if (!m_enabled)
        return;
    Q_EMIT UpdateData();
    fireEvent<EDatabaseError>(m_onUpdateData, this);
}

void TDataSource::dataSetDestroyed(TDataSet* dataSet)
{
    if (m_dataSet == dataSet)
        SetDataSet(nullptr);
}

void TDataSource::Notification(TComponent* component, Operation operation)
{
    TComponent::Notification(component, operation);
    // Clears the pointer without calling the dataset that is being removed, and unlike SetDataSet
    // sends StateChange whether or not the state changed.
    if (operation == Operation::Remove && component == m_dataSet) {
        m_dataSet = nullptr;
        notifyStateChange();
        notifyDataChange(nullptr);
    }
}
