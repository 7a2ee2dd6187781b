#include "components/xursearchdialogtypes.h"

TXurSearchDialogField::TXurSearchDialogField(TCollection* collection) : TCollectionItem(collection) {}

TXurSearchDialogFieldList::TXurSearchDialogFieldList(QObject* owner)
    : TCollection(&TXurSearchDialogField::staticMetaObject, owner)
{
}

int TXurSearchDialogFieldList::IndexOfField(const QString& fieldName) const
{
    for (int i = 0; i < Count(); ++i) {
        if (static_cast<TXurSearchDialogField*>(Items(i))->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

TXurSearchDialogCriterium::TXurSearchDialogCriterium(TCollection* collection) : TCollectionItem(collection) {}

TXurSearchPresetCriteria::TXurSearchPresetCriteria(QObject* owner)
    : TCollection(&TXurSearchDialogCriterium::staticMetaObject, owner)
{
}

TXurSearchPresetItem::TXurSearchPresetItem(TCollection* collection) : TCollectionItem(nullptr)
{
    // The lines belong to the item; the item joins its collection once complete.
    m_criteria = new TXurSearchPresetCriteria(this);
    SetCollection(collection);
}

void TXurSearchPresetItem::SetCriteria(TXurSearchPresetCriteria* criteria)
{
    if (criteria != m_criteria)
        m_criteria->Assign(criteria);
}

TXurSearchPresetList::TXurSearchPresetList(QObject* owner)
    : TCollection(&TXurSearchPresetItem::staticMetaObject, owner)
{
}
