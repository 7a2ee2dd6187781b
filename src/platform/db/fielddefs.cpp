/*
 * Holds the column definitions of a dataset. Each TFieldDef setter stores its value and then calls
 * Changed, so the owning collection hears of every edit. TFieldDefs adds, looks up and refreshes
 * the definitions. Names are checked on Add and matched without regard to case. Errors carry the
 * dataset's name as a prefix when it has one.
 */
#include "platform/db/fielddefs.h"

#include "platform/base/component.h"
#include "platform/db/databaseerror.h"
#include "platform/db/fieldhost.h"

TFieldDef::TFieldDef(TCollection* collection) : TCollectionItem(collection) {}

void TFieldDef::SetName(const QString& name)
{
    m_name = name;
    Changed();
}

void TFieldDef::SetDataType(Db::TFieldType type)
{
    m_dataType = type;
    Changed();
}

void TFieldDef::SetSize(qint32 size)
{
    m_size = size;
    Changed();
}

void TFieldDef::SetPrecision(qint32 precision)
{
    m_precision = precision;
    Changed();
}

void TFieldDef::SetRequired(bool on)
{
    m_required = on;
    Changed();
}

TFieldDefs::TFieldDefs(TComponent* dataSet) : TCollection(&TFieldDef::staticMetaObject, dataSet), m_dataSet(dataSet) {}

TFieldDef* TFieldDefs::Add(const QString& name, Db::TFieldType dataType, qint32 size, bool required)
{
    // The prefix is "Name: " only when the dataset exists and has a non-empty name, so an unnamed
    // dataset gives the bare message.
    const QString prefix =
        m_dataSet && !m_dataSet->Name().isEmpty() ? m_dataSet->Name() + QStringLiteral(": ") : QString();
    if (name.trimmed().isEmpty())
        throw EDatabaseError(prefix + QStringLiteral("Field name missing"));
    // IndexOf compares without regard to case, so adding "id" after "ID" raises the duplicate
    // error.
    if (IndexOf(name) >= 0)
        throw EDatabaseError(prefix + QStringLiteral("Duplicate field name '%1'").arg(name));
    // The definition is created and added before its properties are set, so each of the four
    // setters below fires its own Changed.
    auto* def = AddFieldDef();
    def->SetName(name);
    def->SetDataType(dataType);
    def->SetSize(size);
    def->SetRequired(required);
    return def;
}

int TFieldDefs::IndexOf(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        if (Items(i)->Name().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

TFieldDef* TFieldDefs::Find(const QString& name) const
{
    const int i = IndexOf(name);
    if (i < 0) {
        const QString prefix =
            m_dataSet && !m_dataSet->Name().isEmpty() ? m_dataSet->Name() + QStringLiteral(": ") : QString();
        throw EDatabaseError(prefix + QStringLiteral("Field '%1' not found").arg(name));
    }
    return Items(i);
}

void TFieldDefs::Update()
{
    // When the dataset is not a TFieldHost, Update does nothing.
    if (auto* host = dynamic_cast<TFieldHost*>(m_dataSet))
        host->updateFieldDefs();
}
