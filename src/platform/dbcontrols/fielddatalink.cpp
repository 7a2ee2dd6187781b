/*
 * Binds a control to a data source and field name, and passes the source's DataChange,
 * StateChange, UpdateData and destroyed notices on to the control as onDataChange, onActiveChange
 * and onUpdateData. While edit() itself puts the dataset into edit state, m_inEdit swallows the
 * notices that follow. m_modified marks a control value not yet handed to the field; it is cleared
 * on a data change and when editing ends.
 */
#include "platform/dbcontrols/fielddatalink.h"

#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"

TFieldDataLink::TFieldDataLink(TComponent* control) : QObject(control), m_control(control) {}

TDataSource* TFieldDataLink::dataSource() const
{
    return m_dataSource;
}

void TFieldDataLink::setDataSource(TDataSource* source)
{
    // Setting the same source again does nothing and raises no notices.
    if (source == m_dataSource)
        return;
    m_dataSource = source;
    // After rewiring, both callbacks run so the control shows the new source's state and value at
    // once.
    connectSource();
    if (onActiveChange)
        onActiveChange();
    if (onDataChange)
        onDataChange();
}

void TFieldDataLink::setFieldName(const QString& name)
{
    m_fieldName = name;
    if (onDataChange)
        onDataChange();
}

void TFieldDataLink::connectSource()
{
    for (const QMetaObject::Connection& c : m_connections)
        disconnect(c);
    m_connections.clear();
    if (!m_dataSource)
        return;
    m_connections.append(connect(m_dataSource, &TDataSource::DataChange, this, &TFieldDataLink::dataChanged));
    m_connections.append(connect(m_dataSource, &TDataSource::StateChange, this, [this] {
        if (m_inEdit)
            return;
        // Leaving edit or insert state drops any pending modification, since it can no longer be
        // posted.
        if (!editing())
            m_modified = false;
        if (onActiveChange)
            onActiveChange();
        if (onDataChange)
            onDataChange();
    }));
    m_connections.append(connect(m_dataSource, &TDataSource::UpdateData, this, [this] { updateRecord(); }));
    // A freed data source leaves the control unbound (the QPointer clears itself).
    m_connections.append(connect(m_dataSource, &QObject::destroyed, this, [this] {
        if (onActiveChange)
            onActiveChange();
        if (onDataChange)
            onDataChange();
    }));
}

void TFieldDataLink::dataChanged(TField* field)
{
    // A notice naming another field is ignored; a null field means the whole record changed.
    if (m_inEdit || (field && field != this->field()))
        return;
    m_modified = false;
    if (onDataChange)
        onDataChange();
}

TDataSet* TFieldDataLink::dataSet() const
{
    return m_dataSource ? m_dataSource->DataSet() : nullptr;
}

TField* TFieldDataLink::field() const
{
    TDataSet* ds = dataSet();
    // Null when there is no dataset, the dataset is closed or no field name is set; FindField may
    // also return null for an unknown name.
    if (!ds || !ds->Active() || m_fieldName.isEmpty())
        return nullptr;
    return ds->FindField(m_fieldName);
}

bool TFieldDataLink::active() const
{
    TDataSet* ds = dataSet();
    // Unlike field(), this also requires the data source to be enabled.
    return m_dataSource && m_dataSource->Enabled() && ds && ds->Active();
}

bool TFieldDataLink::editing() const
{
    TDataSet* ds = dataSet();
    return ds && (ds->State() == Db::dsEdit || ds->State() == Db::dsInsert);
}

bool TFieldDataLink::canModify() const
{
    TField* f = field();
    TDataSet* ds = dataSet();
    return f && !f->ReadOnly() && ds && ds->CanModify();
}

bool TFieldDataLink::edit()
{
    if (!canModify())
        return false;
    // Already in edit or insert state, so Edit is not called again.
    if (editing())
        return true;
    m_inEdit = true;
    bool ok = false;
    try {
        ok = m_dataSource->Edit();
    } catch (...) {
        // Cleared before rethrowing, so later notices are not swallowed after a failed edit.
        m_inEdit = false;
        throw;
    }
    m_inEdit = false;
    return ok;
}

void TFieldDataLink::updateRecord()
{
    if (m_modified && onUpdateData && field()) {
        onUpdateData();
        // Cleared only after the callback returns; if onUpdateData throws, the value stays marked
        // as modified.
        m_modified = false;
    }
}
