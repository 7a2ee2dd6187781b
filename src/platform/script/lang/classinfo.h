#pragma once

#include "platform/script/lang/value.h"

#include <QHash>
#include <QString>

#include <functional>

class QObject;
struct QMetaObject;

namespace Script {

class Runtime;

// What a native routine receives: its arguments (by-reference ones are written back from here
// after the call), the object or class it was called on, and the run it is called in.
struct CallContext {
    Runtime& runtime;
    Value self; // the object of a method, the class of a class method, unassigned for a routine
    QList<Value>& args;

    int count() const { return int(args.size()); }
    Value& arg(int i) { return args[i]; }
};

using NativeFunction = std::function<Value(CallContext&)>;

// A routine or method a library declares. Arguments past minArgs are optional; maxArgs -1 takes
// any number (WriteLn). byRef marks the arguments, by index, that the routine writes back.
struct NativeRoutine {
    QString name;
    int minArgs = 0;
    int maxArgs = 0;
    quint64 byRef = 0;
    NativeFunction function;
    bool isClassMethod = false;
};

// A class as scripts see it: a name, a parent, and the methods and read-only properties
// libraries declared on it. A class of the component model carries its meta-object, through
// which published properties and invokable methods are reached as well.
class ClassInfo
{
public:
    ClassInfo(const QString& name, const ClassInfo* parent, const QMetaObject* meta = nullptr);

    const QString& name() const { return m_name; }
    const ClassInfo* parent() const { return m_parent; }
    const QMetaObject* metaObject() const { return m_meta; }

    bool inheritsFrom(const ClassInfo* ancestor) const;
    // Declared here or on an ancestor; lowerName is the lower-cased name.
    const NativeRoutine* findMethod(const QString& lowerName) const;
    // A property declared by a library (a run-time property the meta-object does not publish,
    // such as a field's AsString); read-only when it has no setter.
    struct Property {
        NativeFunction getter;
        NativeFunction setter; // receives the value as its only argument
    };
    const Property* findProperty(const QString& lowerName) const;

    void addMethod(const NativeRoutine& routine);
    void addReadOnlyProperty(const QString& name, NativeFunction getter);
    void addProperty(const QString& name, NativeFunction getter, NativeFunction setter);

private:
    friend ClassInfo* classOf(const QMetaObject* meta);

    QString m_name;
    const ClassInfo* m_parent;
    const QMetaObject* m_meta;
    QHash<QString, NativeRoutine> m_methods;
    QHash<QString, Property> m_properties;
};

// The process-wide class table. Classes live as long as the process: values refer to them by
// pointer, and a library loaded by one engine declares the same classes as in any other.
const ClassInfo* findClass(const QString& name);
// Declares a class of that name once; later calls return the same class.
ClassInfo* defineClass(const QString& name, const ClassInfo* parent, const QMetaObject* meta = nullptr);
// The class of a meta-object (its ancestors made as needed).
ClassInfo* classOf(const QMetaObject* meta);
// An object value of a QObject (nil for none). The value holds it by a guarded pointer, so a
// freed one reads as an object without a class, and finds its class here by its meta-object.
Value objectValue(QObject* object);

// The root of script exceptions and the built-in classes below it (EConvertError, EDivByZero,
// ...). Native exceptions a script catches become objects of these classes.
const ClassInfo* exceptionClass();
const ClassInfo* exceptionClassNamed(const QString& name); // made below Exception when unknown

// An exception object: its class and message (E.Message, E.ClassName).
struct ExceptionData : ObjectData {
    const ClassInfo* cls;
    QString message;
    ExceptionData(const ClassInfo* c, const QString& m) : cls(c), message(m) {}
    const ClassInfo* classInfo() const override { return cls; }
};

} // namespace Script
