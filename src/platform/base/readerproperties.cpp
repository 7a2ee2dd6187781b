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

namespace {
// The value of the enumeration key `name`, compared without regard to case.
std::optional<int> keyValue(const QMetaEnum& e, const QString& name)
{
    const QByteArray key = name.toLatin1();
    for (int i = 0; i < e.keyCount(); ++i) {
        if (qstricmp(e.key(i), key.constData()) == 0)
            return e.value(i);
    }
    return std::nullopt;
}

bool isIntegerValue(TValueType type)
{
    return type == vaInt8 || type == vaInt16 || type == vaInt32 || type == vaInt64;
}
}

void TReader::DefineProperty(const QString& name, const ReaderProc& readData, const WriterProc&, bool)
{
    if (m_definedHandled || !readData || name.compare(m_definedName, Qt::CaseInsensitive) != 0)
        return;
    m_definedHandled = true;
    readData(*this);
}

void TReader::DefineBinaryProperty(const QString& name, const BinaryReadProc& readData, const BinaryWriteProc&,
                                   bool)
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
    const QString savedProperty = m_propertyName;
    const QString savedClass = m_className;
    const QString prefix = m_propertyName.isEmpty() ? QString() : m_propertyName + QLatin1Char('.');
    const QString path = ReadStr();
    m_propertyName = prefix + path;
    m_className = instance->ClassName();
    if (path.isEmpty())
        Error(QStringLiteral("Invalid stream format: empty property name"));

    // Walk the dotted path through nested persistent objects ("Font.Name", "Lines.Strings").
    const QStringList parts = path.split(QLatin1Char('.'));
    TPersistent* target = instance;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const int index = findStreamProperty(target->metaObject(), parts.at(i));
        if (index < 0)
            Error(QStringLiteral("Property %1 does not exist").arg(parts.at(i)));
        const QMetaProperty p = target->metaObject()->property(index);
        const PropertyKind kind = propertyKind(p);
        if (kind != PropertyKind::Persistent && kind != PropertyKind::Collection)
            Error(QStringLiteral("Property %1 is not an object with properties").arg(parts.at(i)));
        auto* next = qobject_cast<TPersistent*>(p.read(target).value<QObject*>());
        if (!next)
            Error(QStringLiteral("Property %1 holds no object").arg(parts.at(i)));
        target = next;
        m_className = target->ClassName();
    }

    const QString& last = parts.last();
    const int index = findStreamProperty(target->metaObject(), last);
    if (index >= 0) {
        readPropertyValue(target, target->metaObject()->property(index));
    } else {
        const QString savedDefined = m_definedName;
        const bool savedHandled = m_definedHandled;
        m_definedName = last;
        m_definedHandled = false;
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
        if (!handled)
            Error(QStringLiteral("Property %1 does not exist").arg(last));
    }
    m_propertyName = savedProperty;
    m_className = savedClass;
}

void TReader::writeProperty(TPersistent* instance, const QMetaProperty& property, const QVariant& value)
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

void TReader::readPropertyValue(TPersistent* instance, const QMetaProperty& property)
{
    const PropertyKind kind = propertyKind(property);
    const QString propName = QString::fromLatin1(property.name());
    auto wrongType = [&](TValueType found) {
        Error(QStringLiteral("Invalid value type %1 for property %2, which holds %3")
                  .arg(valueTypeName(found), propName, propertyKindName(kind)));
    };
    const TValueType next = NextValue();

    switch (kind) {
    case PropertyKind::Bool:
        if (next != vaFalse && next != vaTrue)
            wrongType(next);
        writeProperty(instance, property, QVariant(ReadBoolean()));
        return;
    case PropertyKind::Integer: {
        if (!isIntegerValue(next))
            wrongType(next);
        const qint64 v = ReadInt64();
        qint64 min = 0;
        qint64 max = 0;
        integerRange(property.metaType(), min, max);
        if (v < min || v > max)
            Error(QStringLiteral("Value %1 is out of range for property %2").arg(v).arg(propName));
        QVariant value(v);
        if (!value.convert(property.metaType()))
            Error(QStringLiteral("Invalid property value for %1").arg(propName));
        writeProperty(instance, property, value);
        return;
    }
    case PropertyKind::Float: {
        if (!isIntegerValue(next) && next != vaExtended && next != vaSingle && next != vaDate && next != vaCurrency)
            wrongType(next);
        QVariant value(ReadFloat());
        value.convert(property.metaType());
        writeProperty(instance, property, value);
        return;
    }
    case PropertyKind::DateTime:
    case PropertyKind::Date: {
        QDateTime dt;
        if (next == vaNil) {
            ReadValue();
        } else {
            if (!isIntegerValue(next) && next != vaExtended && next != vaSingle && next != vaDate)
                wrongType(next);
            const double days = ReadDate();
            dt = streamDateToDateTime(days);
            if (!dt.isValid())
                Error(QStringLiteral("Invalid date %1 for property %2").arg(days).arg(propName));
        }
        writeProperty(instance, property, kind == PropertyKind::Date ? QVariant(dt.date()) : QVariant(dt));
        return;
    }
    case PropertyKind::String:
        if (next != vaString && next != vaLString && next != vaWString && next != vaUTF8String)
            wrongType(next);
        writeProperty(instance, property, QVariant(ReadString()));
        return;
    case PropertyKind::StringList: {
        if (next != vaList)
            wrongType(next);
        ReadListBegin();
        QStringList lines;
        while (!EndOfList())
            lines.append(ReadString());
        ReadListEnd();
        writeProperty(instance, property, QVariant(lines));
        return;
    }
    case PropertyKind::Bytes:
        if (next != vaBinary)
            wrongType(next);
        writeProperty(instance, property, QVariant(ReadBinary()));
        return;
    case PropertyKind::Enum: {
        const QMetaEnum e = property.enumerator();
        int value = 0;
        if (next == vaIdent) {
            const QString key = ReadIdent();
            const std::optional<int> v = keyValue(e, key);
            if (!v)
                Error(QStringLiteral("Invalid property value %1 for property %2").arg(key, propName));
            value = *v;
        } else if (isIntegerValue(next)) {
            value = ReadInteger();
        } else {
            wrongType(next);
        }
        writeProperty(instance, property, QVariant(value));
        return;
    }
    case PropertyKind::Set: {
        if (next != vaSet)
            wrongType(next);
        const QMetaEnum e = property.enumerator();
        int value = 0;
        for (const QString& element : ReadSet()) {
            const std::optional<int> v = keyValue(e, element);
            if (!v)
                Error(QStringLiteral("Invalid set element %1 for property %2").arg(element, propName));
            value |= *v;
        }
        writeProperty(instance, property, QVariant(value));
        return;
    }
    case PropertyKind::IntegerConst: {
        qint32 value = 0;
        if (next == vaIdent) {
            const QString ident = ReadIdent();
            const std::optional<qint32> v = identToInteger(property.metaType(), ident);
            if (!v)
                Error(QStringLiteral("Invalid property value %1 for property %2").arg(ident, propName));
            value = *v;
        } else if (isIntegerValue(next)) {
            // Colours such as 0xFF000000-based system colours are stored as unsigned 32-bit numbers.
            const qint64 v = ReadInt64();
            if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<quint32>::max())
                Error(QStringLiteral("Value %1 is out of range for property %2").arg(v).arg(propName));
            value = qint32(quint32(v));
        } else {
            wrongType(next);
        }
        writeProperty(instance, property, makeIntegerConst(property.metaType(), value));
        return;
    }
    case PropertyKind::Method:
        readMethod(instance, property);
        return;
    case PropertyKind::ComponentRef:
        readReference(instance, property);
        return;
    case PropertyKind::Collection: {
        if (next != vaCollection)
            wrongType(next);
        auto* collection = qobject_cast<TCollection*>(property.read(instance).value<QObject*>());
        if (!collection)
            Error(QStringLiteral("Property %1 holds no collection").arg(propName));
        ReadValue();
        readCollectionInto(collection);
        return;
    }
    case PropertyKind::Persistent:
        Error(QStringLiteral("Property %1 is an object; its properties are stored under %1.<name>").arg(propName));
    case PropertyKind::Unsupported:
        Error(QStringLiteral("Property %1 has a type that streams cannot hold (%2)")
                  .arg(propName, QString::fromLatin1(property.metaType().name())));
    }
}

void TReader::readMethod(TPersistent* instance, const QMetaProperty& property)
{
    const QString propName = QString::fromLatin1(property.name());
    const TValueType next = NextValue();
    if (next == vaNil) {
        ReadValue();
        writeProperty(instance, property, QVariant::fromValue(TMethod{}));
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
        for (int i = mo->methodCount() - 1; i >= 0; --i) {
            const QMetaMethod m = mo->method(i);
            if ((m.methodType() == QMetaMethod::Slot || m.methodType() == QMetaMethod::Method)
                && qstricmp(m.name().constData(), key.constData()) == 0) {
                TMethod method;
                method.Data = root;
                method.Name = QString::fromLatin1(m.name());
                writeProperty(instance, property, QVariant::fromValue(method));
                return;
            }
        }
        // A routine of the root's script, which the installed event invoker runs.
        if (TEventInvoker* invoker = eventInvoker(); invoker && invoker->hasHandler(root, name)) {
            writeProperty(instance, property, QVariant::fromValue(TMethod{root, name}));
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
    if (next == vaNil) {
        ReadValue();
        writeProperty(instance, property, pointerVariant(property.metaType(), nullptr));
        return;
    }
    if (next != vaIdent)
        Error(QStringLiteral("Invalid value type %1 for property %2, which holds a component reference")
                  .arg(valueTypeName(next), propName));
    const QString where = context();
    Fixup fixup{instance, property.propertyIndex(), ReadIdent(), where};
    m_fixups.append(fixup);
}

void TReader::readCollectionInto(TCollection* collection)
{
    enterNesting();
    const QString savedProperty = m_propertyName;
    collection->BeginUpdate();
    try {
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
            m_propertyName = savedProperty + QStringLiteral("[%1]").arg(index++);
            readProperties(item);
            m_propertyName = savedProperty;
        }
        ReadListEnd();
    } catch (...) {
        collection->EndUpdate();
        throw;
    }
    collection->EndUpdate();
    leaveNesting();
}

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
    const auto fixups = m_fixups;
    m_fixups.clear();
    for (const Fixup& f : fixups) {
        if (!f.instance)
            continue;
        const QMetaProperty p = f.instance->metaObject()->property(f.propertyIndex);
        TComponent* target = findReference(f.reference);
        if (!target) {
            if (m_ignoreUnresolved)
                continue;
            throw EReadError(f.where + QStringLiteral("Unresolved reference to %1").arg(f.reference));
        }
        if (!target->metaObject()->inherits(p.metaType().metaObject()))
            throw EReadError(f.where + QStringLiteral("%1 is a %2, which property %3 cannot hold")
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
