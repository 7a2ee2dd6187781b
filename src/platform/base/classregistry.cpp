#include "platform/base/classregistry.h"

#include "platform/base/color.h"
#include "platform/base/component.h"
#include "platform/base/cursor.h"
#include "platform/base/errors.h"
#include "platform/base/method.h"
#include "platform/base/persistent.h"

#include <QHash>
#include <QMetaObject>

#include <mutex>

namespace {
struct Registry {
    QHash<QString, const QMetaObject*> byName; // lower-cased class name
    QList<const QMetaObject*> ordered;
};

Registry& registry()
{
    static Registry r;
    return r;
}

QString key(const char* className)
{
    return QString::fromLatin1(className).toLower();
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
    for (const QMetaObject* mo = metaClass; mo; mo = mo->superClass()) {
        const QString k = key(mo->className());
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

void UnRegisterClass(const QMetaObject* metaClass)
{
    Registry& r = registry();
    r.byName.remove(key(metaClass->className()));
    r.ordered.removeAll(metaClass);
}

const QMetaObject* GetClass(const QString& className)
{
    return registry().byName.value(className.toLower(), nullptr);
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
    QObject* created = metaClass->newInstance(Q_ARG(TComponent*, owner));
    auto* component = qobject_cast<TComponent*>(created);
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
