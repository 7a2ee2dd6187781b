#include "platform/reportengine/datacursor.h"

#include "platform/db/databaseerror.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/db/formatsettings.h"

DataSetCursor::DataSetCursor(TDataSet* dataSet) : m_dataSet(dataSet) {}

QString DataSetCursor::name() const { return m_dataSet ? m_dataSet->Name() : QStringLiteral("(freed dataset)"); }

void DataSetCursor::first()
{
    if (!m_dataSet)
        throw EDatabaseError(QStringLiteral("The dataset was freed while the report ran"));
    if (!m_dataSet->Active())
        m_dataSet->Open();
    m_fields.clear();
    m_dataSet->First();
}

void DataSetCursor::next()
{
    if (!m_dataSet)
        throw EDatabaseError(QStringLiteral("The dataset was freed while the report ran"));
    m_dataSet->Next();
}

bool DataSetCursor::eof() const { return !m_dataSet || !m_dataSet->Active() || m_dataSet->Eof(); }

TField* DataSetCursor::field(const QString& fieldName) const
{
    const auto it = m_fields.constFind(fieldName);
    if (it != m_fields.constEnd())
        return *it;
    if (!m_dataSet)
        throw EDatabaseError(QStringLiteral("The dataset was freed while the report ran"));
    if (!m_dataSet->Active())
        m_dataSet->Open();
    TField* f = m_dataSet->FindField(fieldName);
    if (!f)
        throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(name(), fieldName));
    m_fields.insert(fieldName, f);
    return f;
}

bool DataSetCursor::hasField(const QString& fieldName) const
{
    if (!m_dataSet)
        return false;
    if (!m_dataSet->Active())
        m_dataSet->Open();
    return m_dataSet->FindField(fieldName) != nullptr;
}

QString DataSetCursor::text(const QString& fieldName, const QString& mask) const
{
    TField* f = field(fieldName);
    if (mask.isEmpty() || f->IsNull())
        return f->DisplayText();
    switch (f->DataType()) {
    case Db::ftSmallint:
    case Db::ftInteger:
    case Db::ftWord:
    case Db::ftFloat:
    case Db::ftCurrency:
    case Db::ftBCD:
    case Db::ftAutoInc:
    case Db::ftLargeint:
    case Db::ftFMTBcd:
        return FormatFloat(mask, f->AsFloat());
    case Db::ftDate:
    case Db::ftTime:
    case Db::ftDateTime:
    case Db::ftTimeStamp:
        return FormatDateTime(mask, f->AsDateTime());
    default:
        return f->DisplayText();
    }
}

QVariant DataSetCursor::value(const QString& fieldName) const { return field(fieldName)->Value(); }

QByteArray DataSetCursor::bytes(const QString& fieldName) const { return field(fieldName)->AsBytes(); }
