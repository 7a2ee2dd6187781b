/*
 * Reads and writes component properties as text by name. resolve walks a dotted name through
 * nested objects to the object and property where it ends. The two LePropriedade overloads read
 * through the property-kind table and turn any failure into empty text. GravaPropriedade writes
 * through the same table and rewraps any std::exception as one EPropertyTextError.
 * GravaPropriedadeConfere is a read, a write and a read-back built on these.
 */
#include "platform/inspector/propertytext.h"

#include "platform/base/component.h"
#include "platform/base/errors.h"
#include "platform/base/persistent.h"
#include "platform/base/propertykind.h"

#include <QStringList>

#include <utility>

namespace {
// The object and property a (possibly dotted) name reaches; an invalid property when none.
std::pair<QObject*, QMetaProperty> resolve(QObject* instance, const QString& name)
{
    // For "Font.Name", Font is looked up on the instance and the object it holds becomes the next
    // one; Name is then looked up on that object, and the pair (that object, Name) is the result.
    const QStringList parts = name.split(QLatin1Char('.'));
    QObject* object = instance;
    for (int i = 0; object && i < parts.size(); ++i) {
        const int index = findStreamProperty(object->metaObject(), parts[i]);
        if (index < 0)
            break;
        const QMetaProperty property = object->metaObject()->property(index);
        if (i == parts.size() - 1)
            return {object, property};
        // Only a middle part of the Persistent kind is followed. A null object read from it ends
        // the loop, which then returns a null object with an invalid property.
        if (propertyKind(property) != PropertyKind::Persistent)
            break;
        object = property.read(object).value<QObject*>();
    }
    return {object, QMetaProperty()};
}

QString instanceName(QObject* instance)
{
    // A component is tried first and gives its Name. Other objects fall back to GetNamePath or
    // objectName, and null gives empty text.
    if (auto* component = qobject_cast<TComponent*>(instance))
        return component->Name();
    if (auto* persistent = qobject_cast<TPersistent*>(instance))
        return persistent->GetNamePath();
    return instance ? instance->objectName() : QString();
}
}

QString LePropriedade(QObject* instance, const QMetaProperty& property)
{
    if (!instance || !property.isValid())
        return QString();
    try {
        // Any exception from the kind's conversion, of any type, is caught below and gives empty
        // text.
        return propertyKindInfo(propertyKind(property)).toText(instance, property);
    } catch (...) {
        return QString();
    }
}

QString LePropriedade(QObject* instance, const QString& propertyName)
{
    if (!instance)
        return QString();
    const auto [object, property] = resolve(instance, propertyName);
    return LePropriedade(object, property);
}

void GravaPropriedade(QObject* instance, const QString& propertyName, const QString& value)
{
    try {
        if (!instance)
            throw EConvertError(QStringLiteral("No object to assign to"));
        const auto [object, property] = resolve(instance, propertyName);
        if (!property.isValid())
            throw EConvertError(QStringLiteral("Property %1 does not exist").arg(propertyName));
        propertyKindInfo(propertyKind(property)).fromText(object, property, value);
    } catch (const std::exception& e) {
        // The model's own errors keep their message; any other std::exception gives what() read as
        // UTF-8. The throw below is outside the try, so the new error leaves this function
        // unchanged, and exceptions not derived from std::exception pass through untouched.
        const auto* modelError = dynamic_cast<const EComponentModelError*>(&e);
        const QString message = modelError ? modelError->message() : QString::fromUtf8(e.what());
        const QString q = QStringLiteral("\"");
        const QStringList lines = {
            QStringLiteral("Erro na Atribuição da Propriedade ") + q + propertyName + q + QLatin1Char(','),
            QStringLiteral("para o Valor ") + q + value + q + QLatin1Char(','),
            QStringLiteral("no Componente ") + q + instanceName(instance) + q + QLatin1Char('.'),
            QStringLiteral("10-O Erro foi o Seguinte:"),
            q + message + q,
        };
        throw EPropertyTextError(lines.join(QStringLiteral("\r\n")));
    }
}

void GravaPropriedadeConfere(QObject* instance, const QString& propertyName, const QString& value)
{
    if (!instance || propertyName.isEmpty())
        return;
    const QString before = LePropriedade(instance, propertyName);
    GravaPropriedade(instance, propertyName, value);
    // The read-back must match `value` character for character. A value that the setter changes
    // reads back differently, so the earlier text is written back. Exceptions from either write
    // reach the caller.
    if (LePropriedade(instance, propertyName) != value)
        GravaPropriedade(instance, propertyName, before);
}
