#pragma once

#include "platform/base/component.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class TDataSet;
class TDataSource;
class TField;

// What a data-aware control shares: the data source and field name it is bound to, and the
// notices of the data source. The control is told when the record or field changes (show the
// value), when the dataset opens, closes or changes state, and when the dataset wants pending
// edits handed over (before a post). A control that lets the user type calls edit() first.
class TFieldDataLink : public QObject
{
    Q_OBJECT

public:
    explicit TFieldDataLink(TComponent* control);

    TDataSource* dataSource() const;
    void setDataSource(TDataSource* source);
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString& name);

    TDataSet* dataSet() const;
    // The bound field of the open dataset; nullptr when there is none.
    TField* field() const;
    bool active() const;
    bool editing() const;
    // True when the field can take a value from the user.
    bool canModify() const;
    // Puts the dataset into edit state when the data source allows; true when editing.
    bool edit();
    // Hands the control's value to the field now (the control calls it when it loses the focus).
    void updateRecord();
    void setModified() { m_modified = true; }
    bool modified() const { return m_modified; }

    std::function<void()> onDataChange;   // show the field's value
    std::function<void()> onUpdateData;   // write the control's value to the field
    std::function<void()> onActiveChange; // the dataset opened, closed or changed state

private:
    void connectSource();
    void dataChanged(TField* field);

    TComponent* m_control;
    QPointer<TDataSource> m_dataSource;
    QString m_fieldName;
    bool m_modified = false;
    // Set while edit() puts the dataset into edit state for this control: the notices that
    // follow must not overwrite what the user is typing with the field's old value.
    bool m_inEdit = false;
    QList<QMetaObject::Connection> m_connections;
};
