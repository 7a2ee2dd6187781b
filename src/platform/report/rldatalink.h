#pragma once

// The data source hands out its dataset through a QPointer, which needs the complete class.
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"

#include <QPointer>
#include <QString>

// What a data-aware report control keeps of its binding: the data source (a reference that
// clears itself when the source is freed) and the field name. Reading the field's value is the
// engine's work.
class RLDataLink
{
public:
    TDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(TDataSource* source) { m_dataSource = source; }
    QString dataField() const { return m_dataField; }
    void setDataField(const QString& field) { m_dataField = field; }

private:
    QPointer<TDataSource> m_dataSource;
    QString m_dataField;
};
