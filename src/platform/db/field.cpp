/*
 * Implements the field's tie to its dataset and its value access. The value lives in the dataset's
 * current record: reads go through valueRef to TFieldHost::fieldValueRef, and writes go through
 * the overridable convertValue to TFieldHost::setFieldValue. The dataset and the lookup dataset
 * are each held twice, as a host pointer for calls and a QPointer component for free notification,
 * and each setter changes both together. Changes of dataset, kind, size and a real rename call
 * checkInactive on the host first. The As accessors read Value and convert it, raising
 * EConvertError or EDatabaseError when the value does not fit.
 */
#include "platform/db/field.h"

#include "platform/base/eventdispatch.h"
#include "platform/db/databaseerror.h"
#include "platform/base/formatsettings.h"

#include <cmath>

TField::TField(TComponent* AOwner) : TComponent(AOwner) {}

TDataSet* TField::DataSet() const
{
    return m_host ? m_host->asDataSet() : nullptr;
}

TDataSet* TField::LookupDataSet() const
{
    return m_lookupHost ? m_lookupHost->asDataSet() : nullptr;
}

TField::~TField()
{
    // After free notification or forgetDataSet m_host is null and the dataset is not called.
    if (m_host)
        m_host->detachField(this);
}

void TField::SetDataSet(TFieldHost* dataSet)
{
    if (dataSet == m_host)
        return;
    // Both the old and the new host are checked before anything changes, so a refused move leaves
    // the field where it was.
    if (m_host)
        m_host->checkInactive();
    if (dataSet)
        dataSet->checkInactive();
    if (m_host) {
        RemoveFreeNotification(m_dataSet);
        m_host->detachField(this);
    }
    m_host = dataSet;
    m_dataSet = dataSet ? dataSet->asComponent() : nullptr;
    // The column position belonged to the old dataset's records, so the field becomes unbound.
    m_column = -1;
    if (dataSet) {
        dataSet->attachField(this);
        // A field owned by its dataset is cleared by that dataset, so free notification is set up
        // only for other owners.
        if (Owner() != m_dataSet)
            FreeNotification(m_dataSet);
    }
}

void TField::forgetDataSet()
{
    m_host = nullptr;
    m_dataSet = nullptr;
    m_column = -1;
}

void TField::SetFieldName(const QString& name)
{
    // Renaming a field of an open dataset raises.
    if (m_host && name.compare(m_fieldName, Qt::CaseInsensitive) != 0)
        m_host->checkInactive();
    // A change of letter case alone skipped the check above, so renaming code to CODE succeeds on
    // an open dataset.
    m_fieldName = name;
}

void TField::SetDisplayLabel(const QString& label)
{
    // A label equal to the field name is kept empty, so DisplayLabel follows later renames and the
    // property is not stored.
    m_displayLabel = label == m_fieldName ? QString() : label;
}

void TField::SetFieldKind(Db::TFieldKind kind)
{
    if (kind == m_fieldKind)
        return;
    if (m_host)
        m_host->checkInactive();
    m_fieldKind = kind;
}

void TField::SetCalculated(bool on)
{
    // Turning Calculated off resets only a calculated field; a lookup field stays a lookup, and
    // SetLookup works the same way.
    if (on)
        SetFieldKind(Db::fkCalculated);
    else if (m_fieldKind == Db::fkCalculated)
        SetFieldKind(Db::fkData);
}

void TField::SetLookup(bool on)
{
    if (on)
        SetFieldKind(Db::fkLookup);
    else if (m_fieldKind == Db::fkLookup)
        SetFieldKind(Db::fkData);
}

qint32 TField::Index() const
{
    return m_host ? m_host->fieldIndex(this) : -1;
}

void TField::SetIndex(qint32 index)
{
    if (m_host)
        m_host->moveField(this, index);
}

void TField::SetVisible(bool on)
{
    m_visible = on;
}

void TField::SetSize(qint32 size)
{
    if (size == m_size)
        return;
    // The size is checked against the class before the dataset state, so an unfit size raises
    // "Invalid field size" whatever the state.
    checkSize(size);
    if (m_host)
        m_host->checkInactive();
    m_size = size;
}

void TField::checkSize(int size) const
{
    // Only 0 passes here.
    if (size != 0)
        throw EDatabaseError(QStringLiteral("Invalid field size"));
}

void TField::SetLookupDataSet(TFieldHost* dataSet)
{
    if (dataSet == m_lookupHost)
        return;
    // The null test lets a field without a dataset clear its lookup dataset.
    if (dataSet == m_host && dataSet)
        throw EDatabaseError(QStringLiteral("Circular data link is not allowed"));
    if (m_lookupHost)
        RemoveFreeNotification(m_lookupDataSet);
    m_lookupHost = dataSet;
    m_lookupDataSet = dataSet ? dataSet->asComponent() : nullptr;
    if (dataSet)
        FreeNotification(m_lookupDataSet);
}

void TField::Notification(TComponent* component, Operation operation)
{
    TComponent::Notification(component, operation);
    if (operation != Operation::Remove)
        return;
    if (component == m_lookupDataSet) {
        m_lookupDataSet = nullptr;
        m_lookupHost = nullptr;
    }
    // The removed dataset is not told; the field only drops its pointers and its column.
    if (component == m_dataSet)
        forgetDataSet();
}

bool TField::isDynamic() const
{
    // A field is dynamic exactly when its dataset is also its owner.
    return m_host && Owner() == m_dataSet;
}

TComponent* TField::GetParentComponent() const
{
    return m_dataSet;
}

void TField::SetParentComponent(TComponent* parent)
{
    if (auto* ds = dynamic_cast<TFieldHost*>(parent))
        SetDataSet(ds);
}

QVariant TField::Value() const
{
    return valueRef();
}

const QVariant& TField::valueRef() const
{
    // A static null gives a field without a dataset a reference that stays valid.
    static const QVariant null;
    return m_host ? m_host->fieldValueRef(this) : null;
}

void TField::SetValue(const QVariant& value)
{
    if (!m_host)
        throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(m_fieldName));
    // A null value skips convertValue, so clearing a field never meets a subclass's conversion
    // error.
    m_host->setFieldValue(this, value.isNull() ? QVariant() : convertValue(value));
}

void TField::changed()
{
    fireEvent<EDatabaseError>(m_onChange, this);
}

QVariant TField::convertValue(const QVariant& value) const
{
    return value;
}

QString TField::textOf(const QVariant& value, bool) const
{
    return value.isNull() ? QString() : value.toString();
}

QString TField::getText(bool display) const
{
    return textOf(valueRef(), display);
}

QString TField::AsString() const
{
    return textOf(valueRef(), false);
}

void TField::SetAsString(const QString& text)
{
    SetValue(text);
}

qint32 TField::AsInteger() const
{
    // Goes through AsLargeInt so text and numbers are read once, then checks the range: 3000000000
    // raises with the range -2147483648 to 2147483647.
    const qint64 v = AsLargeInt();
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        rangeError(QString::number(v), QString::number(std::numeric_limits<qint32>::min()),
                   QString::number(std::numeric_limits<qint32>::max()));
    return qint32(v);
}

qint64 TField::AsLargeInt() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok)
        return n;
    // Text that toLongLong rejects but StrToFloat reads as a whole number is accepted; a
    // fractional value raises.
    if (v.metaType().id() == QMetaType::QString) {
        const auto d = StrToFloat(v.toString());
        if (d && std::floor(*d) == *d)
            return qint64(*d);
    }
    conversionError(v.toString(), QStringLiteral("integer"));
}

double TField::AsFloat() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0.0;
    // Text is parsed with StrToFloat of the format settings instead of QVariant's own conversion.
    if (v.metaType().id() == QMetaType::QString) {
        if (const auto d = StrToFloat(v.toString()))
            return *d;
        conversionError(v.toString(), QStringLiteral("floating point"));
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        conversionError(v.toString(), QStringLiteral("floating point"));
    return d;
}

QDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    if (v.isNull())
        return QDateTime();
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        // A bare time is placed on the serial epoch date, so its serial value is its time
        // fraction.
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    default:
        break;
    }
    if (const auto dt = StrToDateTime(v.toString()))
        return *dt;
    conversionError(v.toString(), QStringLiteral("date and time"));
}

bool TField::AsBoolean() const
{
    const QVariant v = Value();
    if (v.isNull())
        return false;
    if (v.metaType().id() == QMetaType::QString) {
        // The match ignores case and surrounding blanks; any other text raises, while values that
        // are not text fall to QVariant::toBool.
        const QString u = v.toString().trimmed().toUpper();
        if (u == QLatin1String("TRUE") || u == QLatin1String("T") || u == QLatin1String("S") || u == QLatin1String("1"))
            return true;
        if (u == QLatin1String("FALSE") || u == QLatin1String("F") || u == QLatin1String("N")
            || u == QLatin1String("0"))
            return false;
        conversionError(v.toString(), QStringLiteral("boolean"));
    }
    return v.toBool();
}

QByteArray TField::AsBytes() const
{
    const QVariant v = Value();
    // Anything but a byte array becomes the UTF-8 of its text, so null gives an empty array.
    if (v.metaType().id() == QMetaType::QByteArray)
        return v.toByteArray();
    return v.toString().toUtf8();
}

void TField::conversionError(const QString& text, const QString& kind) const
{
    throw EConvertError(QStringLiteral("'%1' is not a valid %2 value for field '%3'").arg(text, kind, m_fieldName));
}

void TField::rangeError(const QString& value, const QString& low, const QString& high) const
{
    throw EDatabaseError(QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                             .arg(value, m_fieldName, low, high));
}

bool TField::IsPropertyStored(const char* name) const
{
    // An empty label follows FieldName and a width of -1 gives the class default, so neither is
    // stored.
    if (qstrcmp(name, "DisplayLabel") == 0)
        return !m_displayLabel.isEmpty();
    if (qstrcmp(name, "DisplayWidth") == 0)
        return m_displayWidth >= 0;
    return TComponent::IsPropertyStored(name);
}
