#pragma once

#include "platform/base/namekey.h"
#include "platform/base/persistent.h"

#include <QFlags>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

// The unit of a report: a named object with an owner. The owner frees what it owns and finds it by
// name; the owner is not the visual parent (a label owned by the report form may sit inside a
// panel). A component's name is a valid identifier, unique among the components of its owner
// without regard to case, or empty.
//
// Ownership is carried by the QObject parent as well, so a component that outlives its owner's C++
// destructor chain is still freed by Qt; references to components that can die are QPointers, and
// components that must react to a removal override Notification.
class TComponent : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName STORED false)
    Q_PROPERTY(qint64 Tag READ Tag WRITE SetTag)

public:
    enum class Operation {
        Insert,
        Remove
    };

    enum StateFlag {
        Loading = 0x1, // being read from a stream; Loaded() clears it
        Reading = 0x2, // its properties are being read
        Writing = 0x4,
        Destroying = 0x8,
        Designing = 0x10, // placed on a form under design
        Ancestor = 0x20,
        Updating = 0x40,
        Inline = 0x80,
    };
    Q_DECLARE_FLAGS(State, StateFlag)

    Q_INVOKABLE explicit TComponent(TComponent* AOwner = nullptr);
    ~TComponent() override;

    QString Name() const { return m_name; }
    // Throws EComponentError for an invalid identifier or a name another component of the owner has.
    virtual void SetName(const QString& newName);

    qint64 Tag() const { return m_tag; }
    void SetTag(qint64 tag) { m_tag = tag; }

    TComponent* Owner() const { return m_owner; }
    int ComponentCount() const { return int(m_components.size()); }
    TComponent* Components(int index) const;
    const QList<TComponent*>& components() const { return m_components; }
    int ComponentIndex() const;
    void SetComponentIndex(int index);

    // The owned component of that name, compared without regard to case; nullptr when none.
    TComponent* FindComponent(const QString& name) const;

    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    // Frees every owned component, the last first.
    void DestroyComponents();
    // Marks this component and everything it owns as being destroyed, before any of it is freed:
    // a component freed meanwhile is then not announced to the others that are going as well
    // (which made freeing a form quadratic in its components). Destructors that free owned
    // components or child controls before ~TComponent runs call it first.
    void markDestroying();

    State ComponentState() const { return m_state; }
    bool isLoading() const { return m_state.testFlag(Loading); }
    bool isDesigning() const { return m_state.testFlag(Designing); }
    bool isDestroying() const { return m_state.testFlag(Destroying); }
    void setStateFlag(StateFlag flag, bool on = true);
    // Sets or clears design state on this component and everything it owns.
    virtual void SetDesigning(bool designing);

    // Called once the whole stream is read and every reference is resolved.
    virtual void Loaded();

    // Asks to be told (Notification with Remove) when `component` is freed.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    // Streaming hooks. GetChildren lists the components stored inside this one's object record
    // (a form lists its controls by parent, then its other components); a component with a parent
    // is stored inside its parent's record and gets the parent back through SetParentComponent.
    virtual void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const;
    virtual bool HasParent() const { return false; }
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual void SetParentComponent(TComponent* parent);
    // Moves a streamed child to `order` among its siblings (the child-position prefix).
    virtual void SetChildOrder(TComponent* child, int order);

    QString GetNamePath() const override { return m_name; }
    TPersistent* GetOwner() const override { return m_owner; }

    // True when `name` starts with a letter or '_' and continues with letters, digits and '_'.
    static bool isValidIdent(const QString& name);

protected:
    // Told when a component is inserted into or removed from the owner, or when a component this
    // one asked about with FreeNotification is freed. The default passes owner notices on to every
    // owned component.
    virtual void Notification(TComponent* component, Operation operation);
    virtual void ValidateRename(TComponent* component, const QString& currentName, const QString& newName) const;

private:
    void notifyRemoval();
    void removeWhileDestroying(TComponent* component);

    QString m_name;
    qint64 m_tag = 0;
    TComponent* m_owner = nullptr;
    QList<TComponent*> m_components;         // in creation order
    QHash<NameKey, TComponent*> m_nameIndex; // owned components by name, without regard to case
    QList<QPointer<TComponent>> m_freeNotifies;
    // Positions in m_components while this component is being destroyed, made on the first
    // removal: each removal is then a swap with the last entry, not a search and a shift.
    std::unique_ptr<QHash<TComponent*, qsizetype>> m_destroyIndex;
    State m_state;
    bool m_freeing = false; // in ~TComponent: what derives from it is gone already
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TComponent::State)
