#pragma once

#include "platform/base/persistent.h"

#include <QList>

class TCollection;

// One item of a collection (a grid column, a query parameter). Items are created by their
// collection from its item class and stored in streams as "<item ... end>" entries.
class TCollectionItem : public TPersistent
{
    Q_OBJECT

public:
    // Item classes declare the same invokable constructor so a collection can create them.
    Q_INVOKABLE explicit TCollectionItem(TCollection* collection = nullptr);
    ~TCollectionItem() override;

    TCollection* Collection() const { return m_collection; }
    void SetCollection(TCollection* collection);
    int Index() const;
    void SetIndex(int index);
    int ID() const { return m_id; }
    virtual QString DisplayName() const;

    // Items of the same class copy each other's stored properties.
    void Assign(const TPersistent* source) override;
    QString GetNamePath() const override;
    TPersistent* GetOwner() const override;

protected:
    // Tells the collection that this item's state changed (controls showing it repaint).
    void Changed();

private:
    friend class TCollection;
    TCollection* m_collection = nullptr;
    int m_id = 0;
};

// An owned list of items of one class, kept by a component under a property ("Columns").
class TCollection : public TPersistent
{
    Q_OBJECT

public:
    TCollection(const QMetaObject* itemClass, QObject* owner);
    ~TCollection() override;

    const QMetaObject* ItemClass() const { return m_itemClass; }
    int Count() const { return int(m_items.size()); }
    TCollectionItem* Items(int index) const;
    const QList<TCollectionItem*>& items() const { return m_items; }

    TCollectionItem* Add();
    TCollectionItem* Insert(int index);
    void Delete(int index);
    void Clear();
    TCollectionItem* FindItemID(int id) const;

    void BeginUpdate();
    void EndUpdate();

    void Assign(const TPersistent* source) override;
    QString GetNamePath() const override;

Q_SIGNALS:
    // An item was added, removed, moved or changed (nullptr for more than one).
    void Changed(TCollectionItem* item);

private:
    friend class TCollectionItem;
    void insertItem(TCollectionItem* item);
    void removeItem(TCollectionItem* item);
    void notify(TCollectionItem* item);

    const QMetaObject* m_itemClass;
    QList<TCollectionItem*> m_items;
    int m_nextId = 0;
    int m_updateCount = 0;
};
