/*
 * Implements owned item lists: TCollection holds its items as QObject children in m_items and
 * numbers each from m_nextId. Each TCollectionItem keeps a back pointer and moves between
 * collections through SetCollection, which calls the private insertItem and removeItem. Changes go
 * through notify, which emits Changed only while no BeginUpdate is pending, and EndUpdate emits
 * one Changed(nullptr) when the count returns to zero. Deleting an item takes it out of its
 * collection through its destructor.
 */
#include "platform/base/collection.h"

#include "platform/base/errors.h"

#include <QMetaProperty>

TCollectionItem::TCollectionItem(TCollection* collection) : TPersistent(nullptr)
{
    SetCollection(collection);
}

TCollectionItem::~TCollectionItem()
{
    if (m_collection)
        m_collection->removeItem(this);
}

void TCollectionItem::SetCollection(TCollection* collection)
{
    if (m_collection == collection)
        return;
    if (m_collection)
        m_collection->removeItem(this);
    if (collection)
        collection->insertItem(this);
}

int TCollectionItem::Index() const
{
    // -1 when the item has no collection; otherwise a linear search of the list.
    return m_collection ? int(m_collection->m_items.indexOf(const_cast<TCollectionItem*>(this))) : -1;
}

void TCollectionItem::SetIndex(int index)
{
    if (!m_collection)
        return;
    const int from = Index();
    // Targets out of range are clamped: in a three-item collection SetIndex(7) moves the item to
    // index 2 and SetIndex(-1) to index 0.
    index = qBound(0, index, m_collection->Count() - 1);
    if (from != index) {
        m_collection->m_items.move(from, index);
        m_collection->notify(nullptr);
    }
}

QString TCollectionItem::DisplayName() const
{
    return ClassName();
}

void TCollectionItem::Assign(const TPersistent* source)
{
    // Only an exact class match copies the properties; a source of a subclass or a base class
    // falls through to TPersistent::Assign.
    if (source && source->metaObject() == metaObject()) {
        assignPublishedProperties(source);
        return;
    }
    TPersistent::Assign(source);
}

QString TCollectionItem::GetNamePath() const
{
    if (!m_collection)
        return ClassName();
    return QStringLiteral("%1[%2]").arg(m_collection->GetNamePath()).arg(Index());
}

TPersistent* TCollectionItem::GetOwner() const
{
    return m_collection;
}

void TCollectionItem::Changed()
{
    if (m_collection)
        m_collection->notify(this);
}

TCollection::TCollection(const QMetaObject* itemClass, QObject* owner) : TPersistent(owner), m_itemClass(itemClass) {}

TCollection::~TCollection()
{
    // Clear's BeginUpdate then raises the count to 2 and its EndUpdate lowers it back to 1, so
    // neither the removals nor the end of Clear emit Changed.
    m_updateCount = 1; // no change signals while tearing down
    Clear();
}

TCollectionItem* TCollection::Items(int index) const
{
    if (index < 0 || index >= m_items.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_items.at(index);
}

TCollectionItem* TCollection::Add()
{
    QObject* created = m_itemClass->newInstance(Q_ARG(TCollection*, this));
    auto* item = qobject_cast<TCollectionItem*>(created);
    if (!item) {
        delete created;
        throw EInvalidOperation(
            QStringLiteral("Cannot create an item of class %1").arg(QString::fromLatin1(m_itemClass->className())));
    }
    // An item constructor that passes the collection on to TCollectionItem has already inserted
    // the item, so this call only runs for one that did not.
    if (item->m_collection != this) // constructors that ignore the collection argument
        item->SetCollection(this);
    return item;
}

TCollectionItem* TCollection::Insert(int index)
{
    TCollectionItem* item = Add();
    item->SetIndex(index);
    return item;
}

void TCollection::Delete(int index)
{
    delete Items(index);
}

void TCollection::Clear()
{
    if (m_items.isEmpty())
        return;
    BeginUpdate();
    while (!m_items.isEmpty())
        delete m_items.takeLast();
    EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int id) const
{
    for (TCollectionItem* item : m_items) {
        if (item->m_id == id)
            return item;
    }
    return nullptr;
}

void TCollection::BeginUpdate()
{
    ++m_updateCount;
}

void TCollection::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored, so the count never goes below zero.
    if (m_updateCount > 0 && --m_updateCount == 0)
        Q_EMIT Changed(nullptr);
}

void TCollection::Assign(const TPersistent* source)
{
    auto* other = qobject_cast<const TCollection*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    // The update bracket folds the clear and every Add into a single Changed(nullptr) at the end.
    BeginUpdate();
    Clear();
    for (TCollectionItem* theirs : other->m_items) {
        TCollectionItem* mine = Add();
        mine->Assign(theirs);
    }
    EndUpdate();
}

QString TCollection::GetNamePath() const
{
    TPersistent* owner = GetOwner();
    if (!owner)
        return ClassName();
    const QMetaObject* mo = owner->metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        // Looks for the owner's QObject-pointer property that holds this collection, giving paths
        // such as "Grid1.Columns"; without one, the owner's own path is used.
        if ((p.metaType().flags() & QMetaType::PointerToQObject) && p.read(owner).value<QObject*>() == this)
            return owner->GetNamePath() + QLatin1Char('.') + QString::fromLatin1(p.name());
    }
    return owner->GetNamePath();
}

void TCollection::insertItem(TCollectionItem* item)
{
    item->m_collection = this;
    // IDs count up per collection and are not reused, so FindItemID still tells items apart after
    // deletions and moves; an item moved to another collection gets a new ID there.
    item->m_id = m_nextId++;
    item->setParent(this);
    m_items.append(item);
    notify(nullptr);
}

void TCollection::removeItem(TCollectionItem* item)
{
    m_items.removeOne(item);
    item->m_collection = nullptr;
    if (item->parent() == this)
        item->setParent(nullptr);
    notify(nullptr);
}

void TCollection::notify(TCollectionItem* item)
{
    if (m_updateCount == 0)
        Q_EMIT Changed(item);
}
