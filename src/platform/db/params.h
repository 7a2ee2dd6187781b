#pragma once

#include "platform/base/collection.h"
#include "platform/db/dbtypes.h"

#include <QDateTime>
#include <QVariant>

// A named value a statement takes (":CODIGO" in the SQL text). The value is always bound to the
// statement by the driver; it never becomes part of the SQL text.
//
// Value is stored in streams as "Value" with the kind of value it holds (text, integer, number,
// Boolean, date, bytes or Null) through DefineProperties: component streams have no property kind
// for a value of any type, so it is no Qt property; scripts reach it through Value()/SetValue().
class TParam : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(Db::TFieldType DataType READ DataType WRITE SetDataType)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(Db::TParamType ParamType READ ParamType WRITE SetParamType)
    Q_PROPERTY(qint32 Size READ Size WRITE SetSize)
    Q_PROPERTY(QString AsString READ AsString WRITE SetAsString STORED false DESIGNABLE false)
    Q_PROPERTY(qint32 AsInteger READ AsInteger WRITE SetAsInteger STORED false DESIGNABLE false)
    Q_PROPERTY(double AsFloat READ AsFloat WRITE SetAsFloat STORED false DESIGNABLE false)
    Q_PROPERTY(QDateTime AsDateTime READ AsDateTime WRITE SetAsDateTime STORED false DESIGNABLE false)
    Q_PROPERTY(bool AsBoolean READ AsBoolean WRITE SetAsBoolean STORED false DESIGNABLE false)
    Q_PROPERTY(bool IsNull READ IsNull STORED false DESIGNABLE false)

public:
    Q_INVOKABLE explicit TParam(TCollection* collection = nullptr);

    QString Name() const { return m_name; }
    void SetName(const QString& name);
    Db::TFieldType DataType() const { return m_dataType; }
    void SetDataType(Db::TFieldType type) { m_dataType = type; }
    Db::TParamType ParamType() const { return m_paramType; }
    void SetParamType(Db::TParamType type) { m_paramType = type; }
    qint32 Size() const { return m_size; }
    void SetSize(qint32 size) { m_size = size; }

    Q_INVOKABLE QVariant Value() const { return m_value; }
    Q_INVOKABLE void SetValue(const QVariant& value);
    bool IsNull() const { return m_value.isNull(); }
    Q_INVOKABLE void Clear() { m_value = QVariant(); }

    QString AsString() const;
    void SetAsString(const QString& v);
    qint32 AsInteger() const;
    void SetAsInteger(qint32 v);
    double AsFloat() const;
    void SetAsFloat(double v);
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime& v);
    bool AsBoolean() const;
    void SetAsBoolean(bool v);

    // The value as the driver binds it: converted to DataType when one is set, typed null when null.
    QVariant boundValue() const;

    QString DisplayName() const override { return m_name; }
    void DefineProperties(TFiler& filer) override;

private:
    QString m_name;
    Db::TFieldType m_dataType = Db::ftUnknown;
    Db::TParamType m_paramType = Db::ptUnknown;
    qint32 m_size = 0;
    QVariant m_value;
};

// The parameters of a statement. Names are compared without regard to case.
class TParams : public TCollection
{
    Q_OBJECT

public:
    explicit TParams(QObject* owner = nullptr);

    TParam* Items(int index) const { return static_cast<TParam*>(TCollection::Items(index)); }
    TParam* operator[](int index) const { return Items(index); }

    Q_INVOKABLE TParam* CreateParam(Db::TFieldType dataType, const QString& name, Db::TParamType paramType);
    Q_INVOKABLE TParam* FindParam(const QString& name) const;
    // Raises EDatabaseError "Parameter 'X' not found".
    Q_INVOKABLE TParam* ParamByName(const QString& name) const;
    // Makes the list hold exactly `names` in order, keeping the settings and values of parameters
    // that were there already.
    void setNames(const QStringList& names);
};
