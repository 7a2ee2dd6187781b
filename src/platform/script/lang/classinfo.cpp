/*
 * Keeps one process-wide table of script classes, indexed by lower-cased name and by Qt
 * meta-object, and looks up methods and properties along a class's parent chain. defineClass
 * declares a class by name. classOf maps a meta-object to a class, making its ancestors first and
 * adopting a class that was declared by name before its meta-object was known. A QObject wrapped
 * as a value holds only a guarded pointer and finds its class through classOf each time it is
 * asked. The exception classes are built together on the first call of exceptionClass.
 */
#include "platform/script/lang/classinfo.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

namespace Script {

namespace {
// A QObject as a script object: its class is the class table's entry for its meta-object.
struct QObjectData : ObjectData {
    QPointer<QObject> target;
    explicit QObjectData(QObject* o) : target(o) {}
    QObject* qobject() const override { return target.data(); }
    // Looked up on every call: once the QObject is destroyed the guarded pointer reads null and
    // the object has no class, while a live one gets its class (and its ancestors) made on demand.
    const ClassInfo* classInfo() const override { return target ? classOf(target->metaObject()) : nullptr; }
};

// How values name the classes of this table.
class TableNaming final : public ClassNaming
{
public:
    QString className(const ClassInfo& cls) const override { return cls.name(); }
};

// owned keeps every class for the life of the process, so the raw pointers in byName, byMeta and
// in values never dangle. The keys of byName are lower-cased.
struct ClassTable {
    std::vector<std::unique_ptr<ClassInfo>> owned;
    QHash<QString, ClassInfo*> byName;
    QHash<const QMetaObject*, ClassInfo*> byMeta;
};

ClassTable& table()
{
    // A function-local static is built on its first call, so the table exists before any class is
    // declared, whichever file declares first.
    static ClassTable t;
    return t;
}
}

ClassInfo::ClassInfo(const QString& name, const ClassInfo* parent, const QMetaObject* meta)
    : m_name(name), m_parent(parent), m_meta(meta)
{
    // Before there is any class, values have nothing to name; from the first one on, they name
    // classes through the table.
    static const TableNaming naming;
    // The comma expression makes the static's initializer run install exactly once, on the first
    // ClassInfo constructed; the bool itself is never read.
    [[maybe_unused]] static const bool installed = (ClassNaming::install(&naming), true);
}

bool ClassInfo::inheritsFrom(const ClassInfo* ancestor) const
{
    // A class counts as inheriting from itself. A null ancestor yields false, because the loop
    // stops before c can be null.
    for (const ClassInfo* c = this; c; c = c->m_parent) {
        if (c == ancestor)
            return true;
    }
    return false;
}

const NativeRoutine* ClassInfo::findMethod(const QString& lowerName) const
{
    // The nearest declaration wins: a method on a subclass hides one of the same name on an
    // ancestor. Keys were lower-cased by addMethod, so a mixed-case lowerName never matches.
    for (const ClassInfo* c = this; c; c = c->m_parent) {
        const auto it = c->m_methods.constFind(lowerName);
        if (it != c->m_methods.constEnd())
            return &it.value();
    }
    return nullptr;
}

const ClassInfo::Property* ClassInfo::findProperty(const QString& lowerName) const
{
    for (const ClassInfo* c = this; c; c = c->m_parent) {
        const auto it = c->m_properties.constFind(lowerName);
        if (it != c->m_properties.constEnd())
            return &it.value();
    }
    return nullptr;
}

void ClassInfo::addMethod(const NativeRoutine& routine)
{
    // A second method whose name differs only in case replaces the first on this class.
    m_methods.insert(routine.name.toLower(), routine);
}

void ClassInfo::addReadOnlyProperty(const QString& name, NativeFunction getter)
{
    m_properties.insert(name.toLower(), {std::move(getter), {}});
}

void ClassInfo::addProperty(const QString& name, NativeFunction getter, NativeFunction setter)
{
    m_properties.insert(name.toLower(), {std::move(getter), std::move(setter)});
}

Value objectValue(QObject* object)
{
    return Value::object(object ? std::make_shared<QObjectData>(object) : nullptr);
}

const ClassInfo* findClass(const QString& name)
{
    return table().byName.value(name.toLower());
}

ClassInfo* defineClass(const QString& name, const ClassInfo* parent, const QMetaObject* meta)
{
    ClassTable& t = table();
    // Names compare case-insensitively, so "Foo" after "foo" returns the first class unchanged,
    // even when parent or meta differ.
    if (ClassInfo* existing = t.byName.value(name.toLower()))
        return existing;
    t.owned.push_back(std::make_unique<ClassInfo>(name, parent, meta));
    ClassInfo* c = t.owned.back().get();
    t.byName.insert(name.toLower(), c);
    // A class declared without a meta-object can be reached only by name until classOf adopts it.
    if (meta)
        t.byMeta.insert(meta, c);
    return c;
}

ClassInfo* classOf(const QMetaObject* meta)
{
    if (!meta)
        return nullptr;
    ClassTable& t = table();
    if (ClassInfo* c = t.byMeta.value(meta))
        return c;
    const QString name = QString::fromLatin1(meta->className());
    // The ancestors are made first, by recursion up superClass; the root's superClass is null,
    // which ends the recursion with a null parent.
    ClassInfo* parent = classOf(meta->superClass());
    // Only a class still without a meta-object is adopted. Its declared parent is replaced by the
    // meta-object's parent.
    if (ClassInfo* byName = t.byName.value(name.toLower()); byName && !byName->m_meta) {
        // Declared by name before its meta-object was known: it becomes that class.
        byName->m_meta = meta;
        byName->m_parent = parent;
        t.byMeta.insert(meta, byName);
        return byName;
    }
    t.owned.push_back(std::make_unique<ClassInfo>(name, parent, meta));
    ClassInfo* c = t.owned.back().get();
    t.byMeta.insert(meta, c);
    // When the name already belongs to a class with another meta-object, the new class is
    // reachable only through byMeta; byName keeps the first.
    if (!t.byName.contains(name.toLower()))
        t.byName.insert(name.toLower(), c);
    return c;
}

const ClassInfo* exceptionClass()
{
    // The lambda runs only once; later calls return the same root without declaring anything
    // again.
    static const ClassInfo* root = [] {
        ClassInfo* e = defineClass(QStringLiteral("Exception"), nullptr);
        for (const char* name :
             {"EAbort", "EConvertError", "EMathError", "EListError", "EStringListError", "EInOutError",
              "EAccessViolation", "EVariantError", "EStackOverflow", "EScriptError", "EDatabaseError",
              "EComponentError", "EInvalidOperation", "EFilerError", "EReadError", "EWriteError", "EClassNotFound"}) {
            defineClass(QString::fromLatin1(name), e);
        }
        const ClassInfo* math = findClass(QStringLiteral("EMathError"));
        defineClass(QStringLiteral("EDivByZero"), math);
        defineClass(QStringLiteral("EZeroDivide"), math);
        defineClass(QStringLiteral("EIntOverflow"), math);
        defineClass(QStringLiteral("ERangeError"), e);
        return e;
    }();
    return root;
}

const ClassInfo* exceptionClassNamed(const QString& name)
{
    // The built-in classes are made first, so a name such as EDivByZero finds its class under
    // EMathError instead of being made anew. findClass matches any class of that name, not only
    // exceptions. An unknown name becomes a direct child of Exception.
    const ClassInfo* root = exceptionClass();
    if (const ClassInfo* c = findClass(name))
        return c;
    return defineClass(name, root);
}

} // namespace Script
