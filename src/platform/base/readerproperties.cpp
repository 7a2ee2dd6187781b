// Property reading of TReader: dotted property paths, every property kind, DefineProperties
// hooks, collections and the fixup of component references.

#include "platform/base/reader.h"

#include "platform/base/collection.h"
#include "platform/base/component.h"
#include "platform/base/errors.h"
#include "platform/base/eventdispatch.h"
#include "platform/base/integerconsts.h"
#include "platform/base/method.h"
#include "platform/base/propertykind.h"

#include <QDateTime>
#include <QMetaMethod>

// Reads the property list of a persistent object from a binary stream into that object.
// readProperties calls readProperty until the end-of-list marker. readProperty follows a dotted
// name through nested objects and lets the property's kind read the value. A name that no stream
// property knows goes to the target's DefineProperties instead. There, DefineProperty and
// DefineBinaryProperty run a read procedure only for the one name being sought, compared without
// regard to case, and only for the first match. Method values are bound at once, component
// references are queued and later bound by resolveFixups, and collections are rebuilt item by
// item. m_propertyPath and m_classMeta record where reading currently is.
void TReader::DefineProperty(const QString& name, const ReaderProc& readData, const WriterProc&, bool)
{
    if (m_definedHandled || !readData || name.compare(m_definedName, Qt::CaseInsensitive) != 0)
        return;
    m_definedHandled = true;
    readData(*this);
}

void TReader::DefineBinaryProperty(const QString& name, const BinaryReadProc& readData, const BinaryWriteProc&, bool)
{
    if (m_definedHandled || !readData || name.compare(m_definedName, Qt::CaseInsensitive) != 0)
        return;
    m_definedHandled = true;
    readData(ReadBinary());
}

void TReader::readProperties(TPersistent* instance)
{
    while (!EndOfList())
        readProperty(instance);
    ReadListEnd();
}

void TReader::readProperty(TPersistent* instance)
{
    // The path and class are saved here and put back at the end, so a nested read leaves the outer
    // position intact. For example, "Items[0]" becomes "Items[0].Caption" while Caption is read
    // and then "Items[0]" again.
    const qsizetype savedLength = m_propertyPath.size();
    const QMetaObject* savedMeta = m_classMeta;
    char name[kMaxShortString];
    const int length = readShortString(name);
    if (savedLength > 0)
        m_propertyPath.append('.');
    m_propertyPath.append(name, length);
    m_classMeta = instance->metaObject();
    if (length == 0)
        Error(QStringLiteral("Invalid stream format: empty property name"));

    // Walk the dotted path through nested persistent objects ("Font.Name", "Lines.Strings").
    QByteArrayView path(name, length);
    TPersistent* target = instance;
    // Each pass takes the text before the next dot as a property of the current target. That
    // property must be of Persistent or Collection kind and must hold a non-null TPersistent. For
    // "Font.Name" the target becomes the Font object and the remaining path is "Name".
    for (qsizetype dot = path.indexOf('.'); dot >= 0; dot = path.indexOf('.')) {
        const QByteArrayView part = path.first(dot);
        const QString partName = QString::fromLatin1(part);
        const StreamProperty* p = streamClass(target->metaObject()).find(part);
        if (!p)
            Error(QStringLiteral("Property %1 does not exist").arg(partName));
        if (p->kind->kind != PropertyKind::Persistent && p->kind->kind != PropertyKind::Collection)
            Error(QStringLiteral("Property %1 is not an object with properties").arg(partName));
        auto* next = qobject_cast<TPersistent*>(p->property.read(target).value<QObject*>());
        if (!next)
            Error(QStringLiteral("Property %1 holds no object").arg(partName));
        target = next;
        m_classMeta = target->metaObject();
        path = path.sliced(dot + 1);
    }

    // The last segment is read by its kind when the target's stream class lists it.
    if (const StreamProperty* p = streamClass(target->metaObject()).find(path)) {
        p->kind->read(*this, target, *p);
    } else {
        const QString last = QString::fromLatin1(path);
        // The sought name and the handled flag are saved and restored around DefineProperties. A
        // read procedure may itself read nested objects that reach this branch again, and the
        // outer search must come out unchanged.
        const QString savedDefined = m_definedName;
        const bool savedHandled = m_definedHandled;
        m_definedName = last;
        m_definedHandled = false;
        // Stream errors pass on untouched, while other component-model errors raised by the
        // object's code are raised again through Error.
        try {
            target->DefineProperties(*this);
        } catch (const EStreamError&) {
            throw;
        } catch (const EComponentModelError& e) {
            Error(e.message());
        }
        const bool handled = m_definedHandled;
        m_definedName = savedDefined;
        m_definedHandled = savedHandled;
        // No DefineProperty call matched the name, so the stream names a property this class does
        // not have.
        if (!handled)
            Error(QStringLiteral("Property %1 does not exist").arg(last));
    }
    m_propertyPath.truncate(savedLength);
    m_classMeta = savedMeta;
}

// Writes go through QMetaProperty::write. A false result, as when the variant cannot be converted
// to the property's type, is reported as an invalid value, and exceptions from the setter are
// handled as in readProperty.
void TReader::assignProperty(TPersistent* instance, const QMetaProperty& property, const QVariant& value)
{
    if (!property.isWritable())
        Error(QStringLiteral("Property %1 is read-only").arg(QString::fromLatin1(property.name())));
    bool ok = false;
    try {
        ok = property.write(instance, value);
    } catch (const EStreamError&) {
        throw;
    } catch (const EComponentModelError& e) {
        Error(e.message());
    }
    if (!ok)
        Error(QStringLiteral("Invalid property value for %1").arg(QString::fromLatin1(property.name())));
}

void TReader::readMethod(TPersistent* instance, const QMetaProperty& property)
{
    const QString propName = QString::fromLatin1(property.name());
    const TValueType next = NextValue();
    // Nil clears the event by assigning an empty TMethod.
    if (next == vaNil) {
        ReadValue();
        assignProperty(instance, property, QVariant::fromValue(TMethod{}));
        return;
    }
    if (next != vaIdent)
        Error(QStringLiteral("Invalid value type %1 for property %2, which holds a method name")
                  .arg(valueTypeName(next), propName));
    const QString name = ReadIdent();
    TComponent* root = LookupRoot();
    const QByteArray key = name.toLatin1();
    if (root) {
        const QMetaObject* mo = root->metaObject();
        // Indices count down because Qt numbers a class's own methods after the ones it inherits.
        // A slot or invokable of the most derived class therefore wins over a base one with the
        // same name. The match ignores case, and the stored name uses the declared spelling.
        for (int i = mo->methodCount() - 1; i >= 0; --i) {
            const QMetaMethod m = mo->method(i);
            if ((m.methodType() == QMetaMethod::Slot || m.methodType() == QMetaMethod::Method)
                && qstricmp(m.name().constData(), key.constData()) == 0) {
                TMethod method;
                method.Data = root;
                method.Name = QString::fromLatin1(m.name());
                assignProperty(instance, property, QVariant::fromValue(method));
                return;
            }
        }
        // A routine of the root's script, which the installed event invoker runs.
        if (TEventInvoker* invoker = eventInvoker(); invoker && invoker->hasHandler(root, name)) {
            // The name keeps the stream's spelling here, since there is no declared method to take
            // it from.
            assignProperty(instance, property, QVariant::fromValue(TMethod{root, name}));
            return;
        }
    }
    Error(QStringLiteral("Method %1 of property %2 does not exist in %3")
              .arg(name, propName, root ? root->ClassName() : QStringLiteral("a stream without root")));
}

void TReader::readReference(TPersistent* instance, const QMetaProperty& property)
{
    const QString propName = QString::fromLatin1(property.name());
    const TValueType next = NextValue();
    // Nil writes a null pointer of the property's own pointer type.
    if (next == vaNil) {
        ReadValue();
        assignProperty(instance, property, pointerVariant(property.metaType(), nullptr));
        return;
    }
    if (next != vaIdent)
        Error(QStringLiteral("Invalid value type %1 for property %2, which holds a component reference")
                  .arg(valueTypeName(next), propName));
    // The reference is not looked up now, because the named component may be read later in the
    // stream. The instance, property index, name and current read position are queued for
    // resolveFixups.
    const QString where = context();
    Fixup fixup{instance, property.propertyIndex(), ReadIdent(), where};
    m_fixups.append(fixup);
}

void TReader::readCollectionInto(TCollection* collection)
{
    enterNesting();
    const qsizetype savedLength = m_propertyPath.size();
    collection->BeginUpdate();
    try {
        // Existing items are dropped and one item is added per stream entry, so the collection
        // ends with exactly the streamed items in stream order. Each item's path is the
        // collection's path plus its index, such as "Columns[0]", then "Columns[1]".
        collection->Clear();
        int index = 0;
        while (!EndOfList()) {
            const TValueType next = NextValue();
            if (next == vaInt8 || next == vaInt16 || next == vaInt32)
                ReadInteger(); // the item's position in an ancestor; items are read in order
            ReadListBegin();
            TCollectionItem* item = nullptr;
            try {
                item = collection->Add();
            } catch (const EComponentModelError& e) {
                Error(e.message());
            }
            m_propertyPath.truncate(savedLength);
            m_propertyPath += '[' + QByteArray::number(index++) + ']';
            readProperties(item);
            m_propertyPath.truncate(savedLength);
        }
        ReadListEnd();
    } catch (...) {
        collection->EndUpdate();
        throw;
    }
    collection->EndUpdate();
    leaveNesting();
}

// A single name is looked up first among the components of the root, then as the root itself or
// through the global finder. A dotted name such as "Form2.Button1" starts from the root or the
// global finder, falling back to a component of the root. It then descends one FindComponent per
// remaining part. Any failed step gives null.
TComponent* TReader::findReference(const QString& reference) const
{
    TComponent* root = LookupRoot();
    const QStringList parts = reference.split(QLatin1Char('.'));
    auto findRoot = [&](const QString& name) -> TComponent* {
        if (root && root->Name().compare(name, Qt::CaseInsensitive) == 0)
            return root;
        if (globalFinder())
            return globalFinder()(name);
        return nullptr;
    };
    TComponent* current = nullptr;
    if (parts.size() == 1) {
        if (root)
            current = root->FindComponent(reference);
        return current ? current : findRoot(reference);
    }
    current = findRoot(parts.first());
    if (!current && root)
        current = root->FindComponent(parts.first());
    for (qsizetype i = 1; current && i < parts.size(); ++i)
        current = current->FindComponent(parts.at(i));
    return current;
}

void TReader::resolveFixups()
{
    // The loop walks a fixed copy, and m_fixups is already empty afterwards, even when an entry
    // throws.
    const auto fixups = m_fixups;
    m_fixups.clear();
    for (const Fixup& f : fixups) {
        if (!f.instance)
            continue;
        const QMetaProperty p = f.instance->metaObject()->property(f.propertyIndex);
        TComponent* target = findReference(f.reference);
        if (!target) {
            // When m_ignoreUnresolved is set, unresolved names are dropped silently. Otherwise
            // reading fails, with the stored read position as the message prefix.
            if (m_ignoreUnresolved)
                continue;
            throw EReadError(f.where + QStringLiteral("Unresolved reference to %1").arg(f.reference));
        }
        // The found component must derive from the class that the property's pointer type points
        // to.
        if (!target->metaObject()->inherits(p.metaType().metaObject()))
            throw EReadError(f.where
                             + QStringLiteral("%1 is a %2, which property %3 cannot hold")
                                   .arg(f.reference, target->ClassName(), QString::fromLatin1(p.name())));
        bool ok = false;
        try {
            ok = p.write(f.instance, pointerVariant(p.metaType(), target));
        } catch (const EStreamError&) {
            throw;
        } catch (const EComponentModelError& e) {
            throw EReadError(f.where + e.message());
        }
        if (!ok)
            throw EReadError(f.where + QStringLiteral("Invalid property value %1").arg(f.reference));
    }
}
