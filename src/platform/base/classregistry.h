#pragma once

#include <QList>
#include <QString>

struct QMetaObject;
class TComponent;

// The class registry: maps stored class names to classes so that readers can create components
// by name. Registering a class registers its ancestors up to TPersistent; registering a class
// again has no effect. Names are compared without regard to case.
void RegisterClass(const QMetaObject* metaClass);
template <class T> void RegisterClass()
{
    RegisterClass(&T::staticMetaObject);
}
void RegisterClasses(std::initializer_list<const QMetaObject*> classes);
void UnRegisterClass(const QMetaObject* metaClass);

// nullptr when the name is not registered.
const QMetaObject* GetClass(const QString& className);
// Throws EClassNotFound ("Class TFoo not found") when the name is not registered.
const QMetaObject* FindClass(const QString& className);
// Every registered class, in registration order.
QList<const QMetaObject*> RegisteredClasses();

// Creates a component of a registered class through its invokable (TComponent* owner) constructor.
// Throws EClassNotFound or EInvalidOperation when the class cannot be created.
TComponent* CreateComponent(const QMetaObject* metaClass, TComponent* owner);
TComponent* CreateComponent(const QString& className, TComponent* owner);

// Registers the metatypes and stored names of the base layer (colours, cursors, events).
// Idempotent; readers, writers and the registry call it themselves.
void registerBaseTypes();
