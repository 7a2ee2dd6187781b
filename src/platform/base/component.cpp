/*
 * Keeps the owner tree of components. An owner holds what it owns in a list and a name index, and
 * InsertComponent, RemoveComponent and SetName keep both in step with each component's m_owner and
 * QObject parent. Destruction runs in a fixed order: markDestroying flags the whole subtree, so
 * later removals send no notices and use the swap-with-last index. notifyRemoval then tells
 * free-notification partners, DestroyComponents frees owned components last first, and only then
 * is the owner link cut. Notification passes insert and remove notices from an owner to its other
 * owned components, and FreeNotification links two components both ways.
 */
#include "platform/base/component.h"

#include "platform/base/errors.h"

// Joining the owner goes through InsertComponent, so the owner's list, the QObject parent, design
// state and the Insert notice are set in one place.
TComponent::TComponent(TComponent* AOwner) : TPersistent(nullptr)
{
    if (AOwner)
        AOwner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // Set before the owned components are freed: when their notifyRemoval runs, they skip this
    // object, whose derived parts are already gone.
    m_freeing = true;
    // Does nothing if a derived destructor already called it; otherwise it flags the subtree so
    // that the removals below broadcast nothing.
    markDestroying();
    notifyRemoval();
    // Owned components are freed while this is still in its owner; only afterwards does
    // RemoveComponent take it out of the owner's list.
    DestroyComponents();
    if (m_owner)
        m_owner->RemoveComponent(this);
}

void TComponent::notifyRemoval()
{
    // Works on a copy and clears the list first, because a Notification handler may call
    // RemoveFreeNotification and change m_freeNotifies during the loop.
    const auto notifies = m_freeNotifies;
    m_freeNotifies.clear();
    for (const QPointer<TComponent>& other : notifies) {
        // Others marked as going are told as well: their own parts are still alive and may hold
        // this one (a data source its dataset).
        if (other && !other->m_freeing) {
            // The partner's back link is dropped before it is told, so it holds no entry for this
            // once Notification runs.
            other->m_freeNotifies.removeAll(QPointer<TComponent>(this));
            other->Notification(this, Operation::Remove);
        }
    }
}

TComponent* TComponent::Components(int index) const
{
    if (index < 0 || index >= m_components.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_components.at(index);
}

int TComponent::ComponentIndex() const
{
    // -1 when there is no owner.
    return m_owner ? int(m_owner->m_components.indexOf(const_cast<TComponent*>(this))) : -1;
}

void TComponent::SetComponentIndex(int index)
{
    if (!m_owner)
        return;
    QList<TComponent*>& list = m_owner->m_components;
    const int from = int(list.indexOf(this));
    // Clamped: with 4 siblings, 9 becomes 3 and -2 becomes 0.
    index = qBound(0, index, int(list.size()) - 1);
    if (from >= 0 && from != index) {
        list.move(from, index);
        // Cached positions no longer match after a move, so the cache is dropped;
        // removeWhileDestroying rebuilds it when it is next needed.
        m_owner->m_destroyIndex.reset();
    }
}

bool TComponent::isValidIdent(const QString& name)
{
    if (name.isEmpty())
        return false;
    // ASCII only: "_a1" passes, while "1a", "a-b" and a name with an accented letter fail.
    auto isAlpha = [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
               || c == QLatin1Char('_');
    };
    if (!isAlpha(name.front()))
        return false;
    for (QChar c : name) {
        if (!isAlpha(c) && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return false;
    }
    return true;
}

void TComponent::SetName(const QString& newName)
{
    if (m_name == newName)
        return;
    // An empty name is allowed and leaves the component unnamed and out of the index.
    if (!newName.isEmpty() && !isValidIdent(newName))
        throw EComponentError(QStringLiteral("'%1' is not a valid component name").arg(newName));
    // Validation runs before any index changes, so a throw leaves the name and the index as they
    // were; an ownerless component is checked against its own components.
    if (m_owner)
        m_owner->ValidateRename(this, m_name, newName);
    else
        ValidateRename(nullptr, m_name, newName);
    if (m_owner) {
        // The old entry is removed only when it points at this, so another component's entry under
        // the same key is kept.
        if (!m_name.isEmpty() && m_owner->m_nameIndex.value(NameKey{m_name}) == this)
            m_owner->m_nameIndex.remove(NameKey{m_name});
        if (!newName.isEmpty())
            m_owner->m_nameIndex.insert(NameKey{newName}, this);
    }
    m_name = newName;
    setObjectName(newName);
}

void TComponent::ValidateRename(TComponent* component, const QString& currentName, const QString& newName) const
{
    // A rename that only changes case (Label1 to LABEL1) skips the clash check, so the component
    // cannot collide with itself.
    if (newName.isEmpty() || currentName.compare(newName, Qt::CaseInsensitive) == 0)
        return;
    TComponent* existing = FindComponent(newName);
    // Finding the component itself is not a clash.
    if (existing && existing != component)
        throw EComponentError(QStringLiteral("A component named %1 already exists").arg(newName));
}

TComponent* TComponent::FindComponent(const QString& name) const
{
    // Unnamed components are never indexed, so an empty name finds nothing.
    if (name.isEmpty())
        return nullptr;
    return m_nameIndex.value(NameKey{name}, nullptr);
}

void TComponent::InsertComponent(TComponent* component)
{
    // Inserting into the current owner again does nothing.
    if (!component || component->m_owner == this)
        return;
    // The name is checked against this owner before the component leaves its old owner, so a clash
    // throws with the component still where it was.
    ValidateRename(component, QString(), component->m_name);
    if (component->m_owner)
        component->m_owner->RemoveComponent(component);
    m_components.append(component);
    // Keeps the destroy-time index valid when a component joins an owner that is being destroyed.
    if (m_destroyIndex)
        m_destroyIndex->insert(component, m_components.size() - 1);
    if (!component->m_name.isEmpty())
        m_nameIndex.insert(NameKey{component->m_name}, component);
    component->m_owner = this;
    component->setParent(this);
    // A component placed into a designing owner takes on design state, down through what it owns.
    if (isDesigning())
        component->SetDesigning(true);
    Notification(component, Operation::Insert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    if (!component || component->m_owner != this)
        return;
    // While this is being destroyed, no notice goes out and the entry is swapped out; otherwise
    // the siblings are told first, while the component is still listed.
    if (isDestroying())
        removeWhileDestroying(component);
    else {
        Notification(component, Operation::Remove);
        m_components.removeOne(component);
    }
    if (!component->m_name.isEmpty() && m_nameIndex.value(NameKey{component->m_name}) == component)
        m_nameIndex.remove(NameKey{component->m_name});
    component->m_owner = nullptr;
    // The QObject parent is dropped only if it is still this owner; a parent set elsewhere is
    // kept.
    if (component->parent() == this)
        component->setParent(nullptr);
}

void TComponent::markDestroying()
{
    // A subtree already marked is not walked again.
    if (isDestroying())
        return;
    m_state |= Destroying;
    for (TComponent* c : std::as_const(m_components))
        c->markDestroying();
    // Owned components leave this object's QObject children now, from the front of that list,
    // each in a step; freed later in another order (their parent controls'), each would be
    // searched for and cut out of the middle of the list. They stay owned, and are freed by their
    // parent control or by DestroyComponents.
    if (m_components.isEmpty())
        return;
    // A snapshot, because setParent(nullptr) changes children() during the loop.
    const QObjectList kids = children();
    for (QObject* kid : kids) {
        auto* component = qobject_cast<TComponent*>(kid);
        // Only components this one owns are detached; other QObject children keep this as their
        // parent.
        if (component && component->m_owner == this)
            component->setParent(nullptr);
    }
}

void TComponent::removeWhileDestroying(TComponent* component)
{
    // Built lazily, on the first removal during destruction.
    if (!m_destroyIndex) {
        m_destroyIndex = std::make_unique<QHash<TComponent*, qsizetype>>();
        m_destroyIndex->reserve(m_components.size());
        for (qsizetype i = 0; i < m_components.size(); ++i)
            m_destroyIndex->insert(m_components.at(i), i);
    }
    const auto it = m_destroyIndex->constFind(component);
    // A component not listed needs nothing.
    if (it == m_destroyIndex->constEnd())
        return;
    const qsizetype index = it.value();
    m_destroyIndex->erase(it);
    // Example: with [A,B,C,D], removing B (index 1) takes D off the end and puts it at 1, giving
    // [A,D,C] with D's position set to 1. Order is not kept, and this path runs only while the
    // owner is being destroyed.
    TComponent* last = m_components.takeLast();
    if (last != component) {
        m_components[index] = last;
        (*m_destroyIndex)[last] = index;
    }
}

void TComponent::DestroyComponents()
{
    while (!m_components.isEmpty()) {
        // Each component leaves the list and loses its owner before delete, so RemoveComponent in
        // its destructor finds m_owner null and does nothing.
        TComponent* last = m_components.takeLast();
        if (m_destroyIndex)
            m_destroyIndex->remove(last);
        if (!last->m_name.isEmpty() && m_nameIndex.value(NameKey{last->m_name}) == last)
            m_nameIndex.remove(NameKey{last->m_name});
        last->m_owner = nullptr;
        delete last;
    }
}

void TComponent::setStateFlag(StateFlag flag, bool on)
{
    m_state.setFlag(flag, on);
}

void TComponent::SetDesigning(bool designing)
{
    m_state.setFlag(Designing, designing);
    // Recurses through the whole owned subtree.
    for (TComponent* c : std::as_const(m_components))
        c->SetDesigning(designing);
}

void TComponent::Loaded()
{
    // Clears only Loading on this component; other flags and owned components are left alone.
    m_state &= ~State(Loading);
}

void TComponent::FreeNotification(TComponent* component)
{
    // Links both ways, so whichever is freed first tells the other through notifyRemoval; null,
    // self and duplicates are ignored.
    if (!component || component == this)
        return;
    if (!m_freeNotifies.contains(component))
        m_freeNotifies.append(component);
    if (!component->m_freeNotifies.contains(this))
        component->m_freeNotifies.append(this);
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
    if (!component)
        return;
    m_freeNotifies.removeAll(QPointer<TComponent>(component));
    component->m_freeNotifies.removeAll(QPointer<TComponent>(this));
}

void TComponent::Notification(TComponent* component, Operation operation)
{
    // Remove notices are dropped while this is being destroyed, since everything it owns is going
    // too.
    if (operation == Operation::Remove && isDestroying())
        return;
    // Nothing refers to a component that is still being read; the broadcast would make reading
    // a large report quadratic.
    if (operation == Operation::Insert && isLoading())
        return;
    // Only notices about this component's own components or itself are passed down; a free notice
    // about an unrelated component stops here.
    if (component->m_owner == this || component == this) {
        for (TComponent* c : std::as_const(m_components)) {
            // The subject of the notice is not told about itself.
            if (c != component)
                c->Notification(component, operation);
        }
    }
}

// The default streaming hooks do nothing: a plain component has no stored children and no parent.
void TComponent::GetChildren(const std::function<void(TComponent*)>&, TComponent*) const {}

void TComponent::SetParentComponent(TComponent*) {}

void TComponent::SetChildOrder(TComponent*, int) {}
