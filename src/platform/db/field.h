#pragma once

#include "platform/base/component.h"
#include "platform/base/method.h"
#include "platform/db/dbtypes.h"
#include "platform/db/fieldhost.h"

#include <QDateTime>
#include <QPointer>
#include <QVariant>

class TDataSet;

// One column of a dataset as the current record shows it. A field reads and writes the value of
// its column in the dataset's current record; the dataset keeps the values. Persistent fields are
// components owned by the form (they stream inside their dataset's record, hence HasParent), and
// dynamic fields are created by the dataset when it opens without persistent ones.
//
// Each subclass fixes a data type and converts assigned values to its own kind, refusing values
// that do not fit (an integer out of range, text longer than Size) with an error naming the field.
//
// A field reaches its dataset only through TFieldHost; the setters take the dataset as that host,
// which every TDataSet is.
class TField : public TComponent
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/db/dataset.h")
    Q_PROPERTY(Db::TAlignment Alignment READ Alignment WRITE SetAlignment)
    // Stored only when set (IsPropertyStored): their values otherwise follow FieldName and Size.
    Q_PROPERTY(QString DisplayLabel READ DisplayLabel WRITE SetDisplayLabel)
    Q_PROPERTY(qint32 DisplayWidth READ DisplayWidth WRITE SetDisplayWidth)
    Q_PROPERTY(QString EditMask MEMBER m_editMask)
    Q_PROPERTY(Db::TFieldKind FieldKind READ FieldKind WRITE SetFieldKind)
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
    Q_PROPERTY(qint32 Index READ Index WRITE SetIndex STORED false)
    Q_PROPERTY(QString KeyFields READ KeyFields WRITE SetKeyFields)
    Q_PROPERTY(bool LookupCache MEMBER m_lookupCache)
    Q_PROPERTY(TDataSet* LookupDataSet READ LookupDataSet WRITE SetLookupDataSet)
    Q_PROPERTY(QString LookupKeyFields READ LookupKeyFields WRITE SetLookupKeyFields)
    Q_PROPERTY(QString LookupResultField READ LookupResultField WRITE SetLookupResultField)
    Q_PROPERTY(QString Origin MEMBER m_origin)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool Required READ Required WRITE SetRequired)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(qint32 Size READ Size WRITE SetSize)
    Q_PROPERTY(TMethod OnChange MEMBER m_onChange)
    Q_PROPERTY(TMethod OnValidate MEMBER m_onValidate)
    // Run-time properties, for scripts and data-aware controls; never stored.
    Q_PROPERTY(TDataSet* DataSet READ DataSet WRITE SetDataSet STORED false DESIGNABLE false)
    Q_PROPERTY(Db::TFieldType DataType READ DataType STORED false DESIGNABLE false)
    Q_PROPERTY(bool Calculated READ Calculated WRITE SetCalculated STORED false DESIGNABLE false)
    Q_PROPERTY(bool Lookup READ Lookup WRITE SetLookup STORED false DESIGNABLE false)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue STORED false DESIGNABLE false)
    Q_PROPERTY(QString AsString READ AsString WRITE SetAsString STORED false DESIGNABLE false)
    Q_PROPERTY(qint32 AsInteger READ AsInteger WRITE SetAsInteger STORED false DESIGNABLE false)
    Q_PROPERTY(qint64 AsLargeInt READ AsLargeInt WRITE SetAsLargeInt STORED false DESIGNABLE false)
    Q_PROPERTY(double AsFloat READ AsFloat WRITE SetAsFloat STORED false DESIGNABLE false)
    Q_PROPERTY(QDateTime AsDateTime READ AsDateTime WRITE SetAsDateTime STORED false DESIGNABLE false)
    Q_PROPERTY(bool AsBoolean READ AsBoolean WRITE SetAsBoolean STORED false DESIGNABLE false)
    Q_PROPERTY(QString Text READ Text WRITE SetText STORED false DESIGNABLE false)
    Q_PROPERTY(QString DisplayText READ DisplayText STORED false DESIGNABLE false)
    Q_PROPERTY(bool IsNull READ IsNull STORED false DESIGNABLE false)

public:
    Q_INVOKABLE explicit TField(TComponent* AOwner = nullptr);
    ~TField() override;

    TDataSet* DataSet() const;
    // Moves the field to another dataset's field list; both datasets must be closed.
    void SetDataSet(TFieldHost* dataSet);
    Db::TFieldType DataType() const { return m_dataType; }

    const QString& FieldName() const { return m_fieldName; }
    void SetFieldName(const QString& name);
    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel; }
    void SetDisplayLabel(const QString& label);
    qint32 DisplayWidth() const { return m_displayWidth >= 0 ? m_displayWidth : defaultDisplayWidth(); }
    void SetDisplayWidth(qint32 width) { m_displayWidth = width; }
    Db::TAlignment Alignment() const { return m_alignmentSet ? m_alignment : defaultAlignment(); }
    void SetAlignment(Db::TAlignment a)
    {
        m_alignment = a;
        m_alignmentSet = true;
    }
    Db::TFieldKind FieldKind() const { return m_fieldKind; }
    void SetFieldKind(Db::TFieldKind kind);
    bool Calculated() const { return m_fieldKind == Db::fkCalculated; }
    void SetCalculated(bool on);
    bool Lookup() const { return m_fieldKind == Db::fkLookup; }
    void SetLookup(bool on);
    qint32 Index() const;
    void SetIndex(qint32 index);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on) { m_readOnly = on; }
    bool Required() const { return m_required; }
    void SetRequired(bool on) { m_required = on; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool on);
    qint32 Size() const { return m_size; }
    // Raises EDatabaseError "Invalid field size" for a size the class cannot hold.
    void SetSize(qint32 size);

    QString KeyFields() const { return m_keyFields; }
    void SetKeyFields(const QString& names) { m_keyFields = names; }
    TDataSet* LookupDataSet() const;
    void SetLookupDataSet(TFieldHost* dataSet);
    QString LookupKeyFields() const { return m_lookupKeyFields; }
    void SetLookupKeyFields(const QString& names) { m_lookupKeyFields = names; }
    QString LookupResultField() const { return m_lookupResultField; }
    void SetLookupResultField(const QString& name) { m_lookupResultField = name; }

    // The value of the current record; an invalid QVariant for null.
    QVariant Value() const;
    void SetValue(const QVariant& value);
    bool IsNull() const { return valueRef().isNull(); }
    // The value without a copy; valid until the dataset's record changes.
    const QVariant& valueRef() const;
    Q_INVOKABLE void Clear() { SetValue(QVariant()); }

    virtual QString AsString() const;
    virtual void SetAsString(const QString& text);
    virtual qint32 AsInteger() const;
    virtual void SetAsInteger(qint32 value) { SetValue(value); }
    virtual qint64 AsLargeInt() const;
    virtual void SetAsLargeInt(qint64 value) { SetValue(value); }
    virtual double AsFloat() const;
    virtual void SetAsFloat(double value) { SetValue(value); }
    virtual QDateTime AsDateTime() const;
    virtual void SetAsDateTime(const QDateTime& value) { SetValue(value); }
    virtual bool AsBoolean() const;
    virtual void SetAsBoolean(bool value) { SetValue(value); }
    virtual QByteArray AsBytes() const;
    virtual void SetAsBytes(const QByteArray& value) { SetValue(value); }
    // The text an editor shows and takes, and the text a grid or report shows (display format).
    QString Text() const { return getText(false); }
    void SetText(const QString& text) { SetAsString(text); }
    QString DisplayText() const { return getText(true); }

    // The value converted to what this field stores; raises when it does not fit.
    virtual QVariant convertValue(const QVariant& value) const;
    // The field's text for any stored value (used by grids painting rows other than the current).
    virtual QString textOf(const QVariant& value, bool display) const;

    // Position of the field's column in the dataset's records, -1 when unbound.
    int columnIndex() const { return m_column; }
    void setColumnIndex(int column) { m_column = column; }
    // True for fields the dataset created itself when it opened.
    bool isDynamic() const;

    bool IsPropertyStored(const char* name) const override;
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* parent) override;

    // Runs OnChange; the dataset calls it after the value was stored.
    void changed();

protected:
    void setDataType(Db::TFieldType type) { m_dataType = type; }
    virtual QString getText(bool display) const;
    virtual int defaultDisplayWidth() const { return 10; }
    virtual Db::TAlignment defaultAlignment() const { return Db::taLeftJustify; }
    // Raises for sizes the class refuses; fixed-size classes take only 0.
    virtual void checkSize(int size) const;
    // "'abc' is not a valid integer value for field 'CODIGO'".
    [[noreturn]] void conversionError(const QString& text, const QString& kind) const;
    [[noreturn]] void rangeError(const QString& value, const QString& low, const QString& high) const;
    void Notification(TComponent* component, Operation operation) override;

    qint32 m_size = 0;

private:
    friend class TDataSet;

    // The dataset going away: the field forgets it without telling it.
    void forgetDataSet();

    // The dataset the field belongs to, as a component (cleared by free notification, or by the
    // dataset itself when it owns the field) and as the field talks to it; set and cleared
    // together. The lookup dataset likewise.
    QPointer<TComponent> m_dataSet;
    TFieldHost* m_host = nullptr;
    Db::TFieldType m_dataType = Db::ftUnknown;
    Db::TFieldKind m_fieldKind = Db::fkData;
    QString m_fieldName;
    QString m_displayLabel;
    qint32 m_displayWidth = -1;
    Db::TAlignment m_alignment = Db::taLeftJustify;
    bool m_alignmentSet = false;
    QString m_editMask;
    QString m_origin;
    bool m_readOnly = false;
    bool m_required = false;
    bool m_visible = true;
    bool m_lookupCache = false;
    QString m_keyFields;
    QPointer<TComponent> m_lookupDataSet;
    TFieldHost* m_lookupHost = nullptr;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
    TMethod m_onChange;
    TMethod m_onValidate;
    int m_column = -1;
};
