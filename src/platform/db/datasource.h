#pragma once

#include "platform/base/component.h"
#include "platform/base/method.h"
#include "platform/db/datasetfollower.h"
#include "platform/db/dbtypes.h"

#include <QPointer>

class TDataSet;
class TDataSource;
class TField;

// A direct follower of a data source, told before the source's signals go out. Detail datasets
// use it: a detail that cannot re-read its records raises, and the error reaches whoever moved
// the master, which a Qt signal could not carry. The link detaches itself when destroyed.
class TDataLink
{
public:
    TDataLink() = default;
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;
    virtual ~TDataLink();

    TDataSource* dataSource() const { return m_source; }
    void setDataSource(TDataSource* source);

    virtual void dataChanged(TField* field) {}
    virtual void stateChanged() {}

private:
    friend class TDataSource;
    TDataSource* m_source = nullptr;
};

// The link between a dataset and what shows it: data-aware controls, report bands and detail
// datasets connect to its signals. DataChange(nullptr) means the current record or the whole set
// changed (scroll, open, post, refresh); DataChange(field) means one field's value changed.
// StateChange follows every change of State (open, close, edit, insert, browse). UpdateData asks
// controls to hand their pending edits to their fields (sent before a post).
//
// A control that lets the user type calls Edit() first: with AutoEdit on it puts a browsing
// dataset into edit state, and it tells whether the dataset is now editing.
class TDataSource : public TComponent, public TDataSetFollower
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/db/dataset.h")
    Q_MOC_INCLUDE("platform/db/field.h")
    Q_PROPERTY(bool AutoEdit READ AutoEdit WRITE SetAutoEdit)
    Q_PROPERTY(TDataSet* DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TMethod OnDataChange MEMBER m_onDataChange)
    Q_PROPERTY(TMethod OnStateChange MEMBER m_onStateChange)
    Q_PROPERTY(TMethod OnUpdateData MEMBER m_onUpdateData)
    Q_PROPERTY(Db::TDataSetState State READ State STORED false DESIGNABLE false)

public:
    Q_INVOKABLE explicit TDataSource(TComponent* AOwner = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const;
    void SetDataSet(TDataSet* dataSet);
    bool AutoEdit() const { return m_autoEdit; }
    void SetAutoEdit(bool on) { m_autoEdit = on; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool on);
    // The dataset's state, dsInactive when there is none or the link is disabled.
    Db::TDataSetState State() const;

    // Puts the dataset into edit state when AutoEdit allows; true when it is editing or inserting.
    Q_INVOKABLE bool Edit();
    // True when `field` belongs to this source's dataset (controls check their field with it).
    bool IsLinkedTo(const TField* field) const;

    // Called by the dataset.
    void notifyDataChange(TField* field) override;
    void notifyStateChange() override;
    void notifyUpdateData() override;
    void dataSetDestroyed(TDataSet* dataSet) override;

Q_SIGNALS:
    void DataChange(TField* field);
    void StateChange();
    void UpdateData();

protected:
    void Notification(TComponent* component, Operation operation) override;

private:
    friend class TDataLink;
    QList<TDataLink*> m_links;
    QPointer<TDataSet> m_dataSet;
    bool m_autoEdit = true;
    bool m_enabled = true;
    TMethod m_onDataChange;
    TMethod m_onStateChange;
    TMethod m_onUpdateData;
};
