#pragma once

#include "platform/base/collection.h"
#include "platform/db/dbtypes.h"

class TComponent;

// The description of one column a dataset can hold: its name, data type and size. A client dataset
// builds its records from them (CreateDataSet); a query learns them from the database.
class TFieldDef : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(Db::TFieldType DataType READ DataType WRITE SetDataType)
    Q_PROPERTY(qint32 Precision READ Precision WRITE SetPrecision)
    Q_PROPERTY(qint32 Size READ Size WRITE SetSize)
    Q_PROPERTY(bool Required READ Required WRITE SetRequired)

public:
    Q_INVOKABLE explicit TFieldDef(TCollection* collection = nullptr);

    QString Name() const { return m_name; }
    void SetName(const QString& name);
    Db::TFieldType DataType() const { return m_dataType; }
    void SetDataType(Db::TFieldType type);
    qint32 Size() const { return m_size; }
    void SetSize(qint32 size);
    qint32 Precision() const { return m_precision; }
    void SetPrecision(qint32 precision);
    bool Required() const { return m_required; }
    void SetRequired(bool on);

    QString DisplayName() const override { return m_name; }

private:
    QString m_name;
    Db::TFieldType m_dataType = Db::ftUnknown;
    qint32 m_size = 0;
    qint32 m_precision = 0;
    bool m_required = false;
};

// The field definitions of a dataset, in column order. Names are compared without regard to case.
class TFieldDefs : public TCollection
{
    Q_OBJECT

public:
    // `dataSet` owns the definitions and names their errors; Update asks it to read them when it
    // is a TFieldHost.
    explicit TFieldDefs(TComponent* dataSet);

    TFieldDef* Items(int index) const { return static_cast<TFieldDef*>(TCollection::Items(index)); }
    TFieldDef* operator[](int index) const { return Items(index); }

    // Raises EDatabaseError for an empty name or a name already defined.
    Q_INVOKABLE TFieldDef* Add(const QString& name, Db::TFieldType dataType, qint32 size = 0, bool required = false);
    Q_INVOKABLE TFieldDef* AddFieldDef() { return static_cast<TFieldDef*>(TCollection::Add()); }
    Q_INVOKABLE int IndexOf(const QString& name) const;
    // Raises EDatabaseError "Field 'X' not found" naming the dataset.
    Q_INVOKABLE TFieldDef* Find(const QString& name) const;
    // Reads the definitions from the dataset's source without opening it.
    Q_INVOKABLE void Update();

private:
    TComponent* m_dataSet;
};
