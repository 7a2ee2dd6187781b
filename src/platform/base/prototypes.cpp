/*
 * Builds and caches one default instance per class, keyed by meta-object. prototypeOf looks the
 * class up and, on a miss, asks create for an instance whose constructor is chosen by the base
 * class it inherits. A failed creation is cached too, as nullptr, so each class is tried only
 * once.
 */
#include "platform/base/prototypes.h"

#include "platform/base/classregistry.h"
#include "platform/base/collection.h"
#include "platform/base/component.h"
#include "platform/base/errors.h"

#include <QHash>

namespace {
QHash<const QMetaObject*, TPersistent*>& prototypes()
{
    // Never freed: prototypes of widget classes must not outlive the application object's
    // destructor, and the process ends right after it. A leaked pointer keeps them reachable.
    static auto* cache = new QHash<const QMetaObject*, TPersistent*>();
    return *cache;
}

TPersistent* create(const QMetaObject* meta)
{
    try {
        // The order of the checks picks the constructor: components through CreateComponent
        // without owner, then collection items without a collection, then any other persistent
        // without a parent. A class that matches none of them yields nullptr.
        if (meta->inherits(&TComponent::staticMetaObject))
            return CreateComponent(meta, nullptr);
        if (meta->inherits(&TCollectionItem::staticMetaObject)) {
            QObject* object = meta->newInstance(Q_ARG(TCollection*, nullptr));
            if (auto* item = qobject_cast<TPersistent*>(object))
                return item;
            // newInstance may build an object that is not a TPersistent; it is deleted so that
            // only persistents reach the cache.
            delete object;
            return nullptr;
        }
        if (meta->inherits(&TPersistent::staticMetaObject)) {
            QObject* object = meta->newInstance(Q_ARG(QObject*, nullptr));
            if (auto* persistent = qobject_cast<TPersistent*>(object))
                return persistent;
            delete object;
        }
    } catch (const EComponentModelError&) {
    }
    return nullptr;
}
}

const TPersistent* prototypeOf(const QMetaObject* metaClass)
{
    if (!metaClass)
        return nullptr;
    auto& cache = prototypes();
    const auto it = cache.constFind(metaClass);
    if (it != cache.cend())
        return *it;
    TPersistent* prototype = create(metaClass);
    // nullptr is stored as well, so a class that cannot be created is not retried on every lookup.
    cache.insert(metaClass, prototype);
    return prototype;
}
