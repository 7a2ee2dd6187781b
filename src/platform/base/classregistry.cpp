/*
 * Keeps one process-wide registry of QMetaObjects, both keyed by NameKey and listed in
 * registration order, and creates components from it through each class's invokable owner
 * constructor. RegisterClass walks up the superclass chain, stopping at TPersistent or at the
 * first name already present. It runs registerBaseTypes first, whose call_once makes the metatype
 * and converter setup happen a single time. Name lookups feed CreateComponent, which caches each
 * class's constructor index.
 */
#include "platform/base/classregistry.h"

#include "platform/base/color.h"
#include "platform/base/component.h"
#include "platform/base/cursor.h"
#include "platform/base/errors.h"
#include "platform/base/method.h"
#include "platform/base/namekey.h"
#include "platform/base/persistent.h"

#include <QHash>
#include <QMetaObject>

#include <mutex>

namespace {
struct Registry {
    QHash<NameKey, const QMetaObject*> byName;
    QList<const QMetaObject*> ordered;
};

Registry& registry()
{
    static Registry r;
    return r;
}

NameKey key(const char* className)
{
    return NameKey{QString::fromLatin1(className)};
}
}

void registerBaseTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<TColor>();
        qRegisterMetaType<TCursor>();
        qRegisterMetaType<TMethod>();
        QMetaType::registerConverter<TColor, qint32>([](TColor c) { return c.value; });
        QMetaType::registerConverter<qint32, TColor>([](qint32 v) { return TColor(v); });
        QMetaType::registerConverter<TCursor, qint32>([](TCursor c) { return c.value; });
        QMetaType::registerConverter<qint32, TCursor>([](qint32 v) { return TCursor(v); });
        registerColorIdents();
        registerCursorIdents();
    });
}

void RegisterClass(const QMetaObject* metaClass)
{
    registerBaseTypes();
    Registry& r = registry();
    // Registering TButton first adds TButton and then each ancestor up to and including
    // TPersistent. A later class sharing an ancestor stops at the first name already present, so
    // ordered holds each class once, descendants ahead of their ancestors within one call.
    for (const QMetaObject* mo = metaClass; mo; mo = mo->superClass()) {
        const NameKey k = key(mo->className());
        if (r.byName.contains(k))
            break; // its ancestors were registered with it
        r.byName.insert(k, mo);
        r.ordered.append(mo);
        if (mo == &TPersistent::staticMetaObject)
            break;
    }
}

void RegisterClasses(std::initializer_list<const QMetaObject*> classes)
{
    for (const QMetaObject* mo : classes)
        RegisterClass(mo);
}

// Only the given class is removed; the ancestors registered along with it stay.
void UnRegisterClass(const QMetaObject* metaClass)
{
    Registry& r = registry();
    r.byName.remove(key(metaClass->className()));
    r.ordered.removeAll(metaClass);
}

const QMetaObject* GetClass(const QString& className)
{
    return registry().byName.value(NameKey{className}, nullptr);
}

const QMetaObject* FindClass(const QString& className)
{
    const QMetaObject* mo = GetClass(className);
    if (!mo)
        throw EClassNotFound(QStringLiteral("Class %1 not found").arg(className));
    return mo;
}

QList<const QMetaObject*> RegisteredClasses()
{
    return registry().ordered;
}

TComponent* CreateComponent(const QMetaObject* metaClass, TComponent* owner)
{
    const QString name = QString::fromLatin1(metaClass->className());
    if (!metaClass->inherits(&TComponent::staticMetaObject))
        throw EInvalidOperation(QStringLiteral("Class %1 is not a component class").arg(name));
    // The (TComponent* owner) constructor's index, found once per class: finding it by its
    // signature on every call costs more than the rest of creating a small component.
    static QHash<const QMetaObject*, int> constructors;
    // A class without such a constructor is cached with -1, so the failed lookup is not repeated
    // and every later call ends in the EInvalidOperation below.
    auto it = constructors.constFind(metaClass);
    if (it == constructors.cend()) {
        const QByteArray signature = QByteArray(metaClass->className()) + "(TComponent*)";
        it = constructors.insert(metaClass, metaClass->indexOfConstructor(signature.constData()));
    }
    QObject* created = nullptr;
    if (*it >= 0) {
        // Argument array for CreateInstance: slot 0 receives the new object, and the following
        // slots point to the constructor arguments.
        void* args[] = {&created, &owner};
        metaClass->static_metacall(QMetaObject::CreateInstance, *it, args);
    }
    auto* component = qobject_cast<TComponent*>(created);
    // created stays null when no constructor was found; the delete covers an object that was built
    // but is not a TComponent.
    if (!component) {
        delete created;
        throw EInvalidOperation(QStringLiteral("Cannot create an instance of class %1").arg(name));
    }
    return component;
}

TComponent* CreateComponent(const QString& className, TComponent* owner)
{
    return CreateComponent(FindClass(className), owner);
}
