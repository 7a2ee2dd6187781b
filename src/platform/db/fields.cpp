/*
 * Keeps a dataset's fields in column order, without owning them, and finds them by name. FindField
 * first looks for an exact-case match, starting after the previous hit, then for a
 * case-insensitive one. remove, move and clear reset the remembered hit because they shift or drop
 * indices.
 */
#include "platform/db/fields.h"

#include "platform/base/component.h"
#include "platform/db/databaseerror.h"
#include "platform/db/field.h"

TFields::TFields(TComponent* dataSet) : QObject(nullptr), m_dataSet(dataSet) {}

TField* TFields::Fields(int index) const
{
    if (index < 0 || index >= m_fields.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_fields.at(index);
}

TField* TFields::FindField(const QString& name) const
{
    const int n = int(m_fields.size());
    if (n == 0)
        return nullptr;
    // Exact case first, starting after the last hit: the common spelling and the common order
    // cost no case folding and usually one comparison.
    for (int k = 1; k <= n; ++k) {
        // Example: with three fields and the last hit at 0, the scan checks 1, then 2, then 0;
        // with no hit yet (-1) it starts at 0 and wraps at most once.
        const int i = (m_lastFound + k) % n;
        if (m_fields.at(i)->FieldName() == name) {
            m_lastFound = i;
            return m_fields.at(i);
        }
    }
    // A match that differs only in case is not remembered, so the next lookup still starts after
    // the previous exact hit.
    for (TField* f : m_fields) {
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    }
    return nullptr;
}

TField* TFields::FieldByName(const QString& name) const
{
    if (TField* f = FindField(name))
        return f;
    const QString owner = m_dataSet ? m_dataSet->Name() : QString();
    throw EDatabaseError((owner.isEmpty() ? QString() : owner + QStringLiteral(": "))
                         + QStringLiteral("Field '%1' not found").arg(name));
}

void TFields::add(TField* field)
{
    // Adding a field already in the list keeps a single entry.
    if (!m_fields.contains(field))
        m_fields.append(field);
}

void TFields::remove(TField* field)
{
    m_fields.removeOne(field);
    m_lastFound = -1;
}

void TFields::move(int from, int to)
{
    // A target past either end is moved to the nearest end; an invalid source moves nothing but
    // still resets the remembered hit.
    to = qBound(0, to, int(m_fields.size()) - 1);
    if (from >= 0 && from < m_fields.size() && from != to)
        m_fields.move(from, to);
    m_lastFound = -1;
}
