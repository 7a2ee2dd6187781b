/*
 * Reads a dataset for the report engine through a guarded pointer, so a dataset freed mid-report
 * makes reads raise EDatabaseError and makes eof report true. Field objects looked up by name are
 * cached until the next open or rewind. A forward-only cursor switches a dataset that is not
 * already forward-only into that mode when opening it, and remembers this in m_openedForward.
 * release then closes the dataset and switches the mode back.
 */
#include "platform/reportengine/datacursor.h"

#include "platform/base/errors.h"
#include "platform/db/databaseerror.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/db/formatsettings.h"

DataSetCursor::DataSetCursor(TDataSet* dataSet, bool forwardOnly) : m_dataSet(dataSet), m_forwardOnly(forwardOnly) {}

// Only EComponentModelError from release is swallowed, since a destructor must not throw.
DataSetCursor::~DataSetCursor()
{
    // The engine releases its cursors itself; this is the way out of an error on the way.
    try {
        release();
    } catch (const EComponentModelError&) {
    }
}

void DataSetCursor::release()
{
    // Does nothing for a cursor that did not switch the mode itself, or whose dataset is gone, so
    // a second call is harmless.
    if (!m_openedForward || !m_dataSet)
        return;
    m_openedForward = false;
    m_fields.clear();
    m_dataSet->Close();
    m_dataSet->SetForwardOnly(false);
}

void DataSetCursor::open() const
{
    if (m_forwardOnly && !m_dataSet->ForwardOnly()) {
        m_dataSet->SetForwardOnly(true);
        m_openedForward = true;
        // On a failed open the flag and the mode are put back before rethrowing, so release will
        // not close a dataset this cursor never opened.
        try {
            m_dataSet->Open();
        } catch (...) {
            m_openedForward = false;
            m_dataSet->SetForwardOnly(false);
            throw;
        }
        return;
    }
    m_dataSet->Open();
}

QString DataSetCursor::name() const
{
    return m_dataSet ? m_dataSet->Name() : QStringLiteral("(freed dataset)");
}

void DataSetCursor::first()
{
    if (!m_dataSet)
        throw EDatabaseError(QStringLiteral("The dataset was freed while the report ran"));
    if (!m_dataSet->Active()) {
        open(); // already on the first record
        m_fields.clear();
        return;
    }
    // The cache is dropped on every rewind, so later lookups ask the dataset again.
    m_fields.clear();
    m_dataSet->First();
}

void DataSetCursor::next()
{
    if (!m_dataSet)
        throw EDatabaseError(QStringLiteral("The dataset was freed while the report ran"));
    m_dataSet->Next();
}

bool DataSetCursor::eof() const
{
    return !m_dataSet || !m_dataSet->Active() || m_dataSet->Eof();
}

TField* DataSetCursor::field(const QString& fieldName) const
{
    // The cache is keyed by the exact string passed in, so another spelling of the same name gets
    // its own entry.
    const auto it = m_fields.constFind(fieldName);
    if (it != m_fields.constEnd())
        return *it;
    if (!m_dataSet)
        throw EDatabaseError(QStringLiteral("The dataset was freed while the report ran"));
    if (!m_dataSet->Active())
        open();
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
        open();
    return m_dataSet->FindField(fieldName) != nullptr;
}

QString DataSetCursor::text(const QString& fieldName, const QString& mask) const
{
    TField* f = field(fieldName);
    // Without a mask, or for a null value, the display text is used. The mask applies only to
    // numeric and date types, and numbers go through AsFloat, so large integers are formatted as
    // doubles.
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

QVariant DataSetCursor::value(const QString& fieldName) const
{
    return field(fieldName)->Value();
}

QByteArray DataSetCursor::bytes(const QString& fieldName) const
{
    return field(fieldName)->AsBytes();
}
