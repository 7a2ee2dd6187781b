/*
 * Implements the collection items and lists behind a search dialog: result fields, preset criteria
 * lines, presets and the preset list. Lookup and removal by field name share two templates. They
 * scan a collection in order, compare names without regard to case and cast each item to the
 * expected type. Each Assign copies member by member from an object of the same class and passes
 * any other source to TPersistent::Assign. A preset owns its criteria list and copies lines into
 * it rather than replacing it.
 */
#include "components/xursearchdialogtypes.h"

#include "platform/base/errors.h"

using namespace XurSearch;

namespace {
// Field items and criteria are both found by their field name, compared without regard to case.
template <class Item> int indexOfFieldName(const TCollection& items, const QString& fieldName)
{
    // The first match wins, so when names repeat (criteria allow this) the later items are never
    // found or deleted by name.
    for (int i = 0; i < items.Count(); ++i)
        if (static_cast<const Item*>(items.Items(i))->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

template <class Item> void deleteFieldName(TCollection& items, const QString& fieldName)
{
    const int i = indexOfFieldName<Item>(items, fieldName);
    // The message repeats the name as the caller passed it, not the stored spelling.
    if (i < 0)
        throw EComponentModelError(QStringLiteral("Item with fieldname %1 not found").arg(fieldName));
    items.Delete(i);
}
}

TXurSearchDialogField::TXurSearchDialogField(TCollection* collection) : TCollectionItem(collection) {}

void TXurSearchDialogField::Assign(const TPersistent* source)
{
    // A null source gives null here and so goes to the base Assign as well.
    const auto* f = qobject_cast<const TXurSearchDialogField*>(source);
    if (!f) {
        TPersistent::Assign(source);
        return;
    }
    // Every member is copied, including EmptyOperation, which AddField does not set.
    m_fieldName = f->m_fieldName;
    m_whereSyntax = f->m_whereSyntax;
    m_displayLabel = f->m_displayLabel;
    m_displayWidth = f->m_displayWidth;
    m_displayFormat = f->m_displayFormat;
    m_fieldType = f->m_fieldType;
    m_defaultComparison = f->m_defaultComparison;
    m_displayColumnWidth = f->m_displayColumnWidth;
    m_search = f->m_search;
    m_emptyOperation = f->m_emptyOperation;
    m_searchCase = f->m_searchCase;
}

TXurSearchDialogFieldList::TXurSearchDialogFieldList(QObject* owner)
    : TCollection(&TXurSearchDialogField::staticMetaObject, owner)
{
}

TXurSearchDialogField* TXurSearchDialogFieldList::AddField(const QString& fieldName, const QString& whereSyntax,
                                                           const QString& displayLabel, qint32 displayWidth,
                                                           const QString& displayFormat, qint32 displayColumnWidth,
                                                           Db::TFieldType fieldType, bool search,
                                                           TSearchComparison defaultComparison, TSearchCase searchCase)
{
    // Checked before Add, so a duplicate leaves the list unchanged; "Name" and "NAME" count as the
    // same field.
    if (IndexOfField(fieldName) != -1)
        throw EComponentModelError(QStringLiteral("Duplicate searchdialog field"));
    // The item is created by the base collection with its member defaults, which the setters below
    // then replace.
    auto* f = static_cast<TXurSearchDialogField*>(Add());
    f->setFieldName(fieldName);
    f->setWhereSyntax(whereSyntax);
    f->setDisplayLabel(displayLabel);
    f->setDisplayWidth(displayWidth);
    f->setDisplayFormat(displayFormat);
    f->setDisplayColumnWidth(displayColumnWidth);
    f->setFieldType(fieldType);
    f->setSearch(search);
    f->setDefaultComparison(defaultComparison);
    f->setSearchCase(searchCase);
    return f;
}

void TXurSearchDialogFieldList::DeleteField(const QString& fieldName)
{
    deleteFieldName<TXurSearchDialogField>(*this, fieldName);
}

int TXurSearchDialogFieldList::IndexOfField(const QString& fieldName) const
{
    return indexOfFieldName<TXurSearchDialogField>(*this, fieldName);
}

TXurSearchDialogField* TXurSearchDialogFieldList::FindField(const QString& fieldName) const
{
    const int i = IndexOfField(fieldName);
    return i < 0 ? nullptr : Item(i);
}

TXurSearchDialogCriterium::TXurSearchDialogCriterium(TCollection* collection) : TCollectionItem(collection) {}

void TXurSearchDialogCriterium::Assign(const TPersistent* source)
{
    const auto* c = qobject_cast<const TXurSearchDialogCriterium*>(source);
    if (!c) {
        TPersistent::Assign(source);
        return;
    }
    m_fieldName = c->m_fieldName;
    m_comparison = c->m_comparison;
    m_value = c->m_value;
    m_operator = c->m_operator;
}

TXurSearchPresetCriteria::TXurSearchPresetCriteria(QObject* owner)
    : TCollection(&TXurSearchDialogCriterium::staticMetaObject, owner)
{
}

TXurSearchDialogCriterium* TXurSearchPresetCriteria::AddCriterium(const QString& fieldName,
                                                                  TSearchComparison comparison, const QString& value,
                                                                  TSearchOperator op)
{
    // No duplicate check, so several lines may use one field, e.g. scGreaterEqual and scLessEqual
    // on the same date for a range.
    auto* c = static_cast<TXurSearchDialogCriterium*>(Add());
    c->setFieldName(fieldName);
    c->setComparison(comparison);
    c->setValue(value);
    c->setJoinOperator(op);
    return c;
}

void TXurSearchPresetCriteria::DeleteCriterium(const QString& fieldName)
{
    deleteFieldName<TXurSearchDialogCriterium>(*this, fieldName);
}

int TXurSearchPresetCriteria::IndexOfCriterium(const QString& fieldName) const
{
    return indexOfFieldName<TXurSearchDialogCriterium>(*this, fieldName);
}

TXurSearchDialogCriterium* TXurSearchPresetCriteria::FindCriterium(const QString& fieldName) const
{
    const int i = IndexOfCriterium(fieldName);
    return i < 0 ? nullptr : Item(i);
}

TXurSearchPresetItem::TXurSearchPresetItem(TCollection* collection) : TCollectionItem(nullptr)
{
    // The lines belong to the item; the item joins its collection once complete.
    m_criteria = new TXurSearchPresetCriteria(this);
    // Anything the collection does on insertion therefore finds m_criteria already created.
    SetCollection(collection);
}

void TXurSearchPresetItem::SetCriteria(TXurSearchPresetCriteria* criteria)
{
    // Passing the item's own list would copy it onto itself, so that case is skipped; otherwise
    // the lines are copied in and the caller keeps the list it passed.
    if (criteria != m_criteria)
        m_criteria->Assign(criteria);
}

void TXurSearchPresetItem::Assign(const TPersistent* source)
{
    const auto* p = qobject_cast<const TXurSearchPresetItem*>(source);
    if (!p) {
        TPersistent::Assign(source);
        return;
    }
    m_name = p->m_name;
    m_shortCut = p->m_shortCut;
    m_criteria->Assign(p->m_criteria);
    // InitialFocusItemIndex is a property of the list, not of its lines, so it is copied after the
    // lines.
    m_criteria->setInitialFocusItemIndex(p->m_criteria->initialFocusItemIndex());
}

TXurSearchPresetList::TXurSearchPresetList(QObject* owner) : TCollection(&TXurSearchPresetItem::staticMetaObject, owner)
{
}

TXurSearchPresetItem* TXurSearchPresetList::AddPreset(const QString& name, qint32 shortCut,
                                                      const TXurSearchPresetCriteria* criteria)
{
    auto* p = static_cast<TXurSearchPresetItem*>(Add());
    p->setName(name);
    p->setShortCut(shortCut);
    // With null criteria the new preset keeps an empty list whose InitialFocusItemIndex is -1.
    if (criteria) {
        p->Criteria()->Assign(criteria);
        p->Criteria()->setInitialFocusItemIndex(criteria->initialFocusItemIndex());
    }
    return p;
}
