/*
 * Turns an object's published Qt properties into the dotted paths an inspector shows, and resolves
 * such paths back to objects. Pointer properties whose class does not inherit TComponent are
 * nested objects: their properties are listed under the holder's name, and a path walk steps into
 * them. TComponent pointers stay single reference rows. Helpers also give each path's indented
 * display name, a kind label for status text, and a set's member names.
 */
#include "platform/inspector/propertypaths.h"

#include "platform/base/component.h"
#include "platform/base/propertykind.h"

#include <QObject>

namespace {
// Set members past this ordinal never show in the check list: the list is 16 rows at most.
constexpr int kLastSetOrdinal = 15;
constexpr int kShortestSetName = 3;

// Null for invalid properties and for every non-object type, so callers can use the result as an
// "is a class" test.
const QMetaObject* classOf(const QMetaProperty& property)
{
    // Enumerations report their enclosing class too: only object pointers are classes here.
    if (!property.isValid() || !(property.metaType().flags() & QMetaType::PointerToQObject))
        return nullptr;
    return property.metaType().metaObject();
}

bool isPublished(const QMetaProperty& property)
{
    // A property that is readable but not designable is left out of every listing.
    return property.isReadable() && property.isDesignable();
}

bool isLetterName(const QString& name)
{
    // Names under three characters are refused, so "ab" fails while "fsBold" passes.
    if (name.size() < kShortestSetName)
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        // Only ASCII letters are accepted: a digit or underscore, as in "fs_1", rejects the name.
        if (!((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')))
            return false;
    }
    return true;
}
}

bool isNestedClassProperty(const QMetaProperty& property)
{
    const QMetaObject* mo = classOf(property);
    // Object pointers split in two: TComponent descendants are references to other components, and
    // any other class is a nested object whose properties expand under the row.
    return mo && !mo->inherits(&TComponent::staticMetaObject);
}

bool isComponentProperty(const QMetaProperty& property)
{
    const QMetaObject* mo = classOf(property);
    return mo && mo->inherits(&TComponent::staticMetaObject);
}

QString propertyClassName(const QMetaProperty& property)
{
    const QMetaObject* mo = classOf(property);
    return mo ? QString::fromLatin1(mo->className()) : QString();
}

QMetaProperty findPublishedProperty(const QObject* object, const QString& name)
{
    if (!object)
        return {};
    // A negative index means there is no such published property; the invalid QMetaProperty
    // returned then reads as "not a class" in classOf.
    const int index = findStreamProperty(object->metaObject(), name);
    return index < 0 ? QMetaProperty() : object->metaObject()->property(index);
}

void ColetaPropriedades(QObject* object, int level, const QString& prefix, QStringList& paths)
{
    if (!object)
        return;
    const QMetaObject* mo = object->metaObject();
    for (int i = firstStreamProperty(); i < mo->propertyCount(); ++i) {
        const QMetaProperty property = mo->property(i);
        // Method-kind (event) properties are never added to the paths.
        if (!isPublished(property) || propertyKind(property) == PropertyKind::Method)
            continue;
        const QString name = QString::fromLatin1(property.name());
        // The holder's path goes in before its nested ones, so the list is depth-first in
        // declaration order, e.g. "Font", "Font.Name", "Font.Size".
        paths << prefix + name;
        // Component references are listed but never entered, and nesting stops at kMaxPathLevel.
        if (!isNestedClassProperty(property) || level >= kMaxPathLevel)
            continue;
        // A null nested object adds only its own path.
        if (QObject* held = property.read(object).value<QObject*>())
            ColetaPropriedades(held, level + 1, prefix + name + QLatin1Char('.'), paths);
    }
}

QObject* ObjetoDaPropriedade(QObject* component, QString& path)
{
    QObject* current = component;
    qsizetype dot;
    // Each pass removes the leading segment from path, so on return path holds only the last one:
    // "Font.Name" with a Font object gives that object and leaves "Name".
    while ((dot = path.indexOf(QLatin1Char('.'))) >= 0) {
        const QString part = path.left(dot);
        path = path.mid(dot + 1);
        const QMetaProperty property = findPublishedProperty(current, part);
        // A segment that is not a nested object is dropped without stepping, and the walk goes on
        // from the same object.
        if (!isNestedClassProperty(property))
            continue;
        QObject* held = property.read(current).value<QObject*>();
        // A null nested object gives back the starting object, with path already cut past that
        // segment.
        if (!held)
            return component;
        current = held;
    }
    return current;
}

QString propertyDisplayName(const QString& path)
{
    const qsizetype levels = path.count(QLatin1Char('.'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // Three spaces per level go before the last segment: "Font.Style.fsBold" has two dots, giving
    // six spaces and "fsBold". With no dot, lastIndexOf gives -1 and the whole name is kept.
    return QString(3 * levels, QLatin1Char(' ')) + path.mid(dot + 1);
}

std::optional<QString> propertyKindStatusText(const QMetaProperty& property)
{
    if (!property.isValid())
        return std::nullopt;
    // This is checked before the kind, so any object pointer reads as Class(ClassName) whatever
    // propertyKind says.
    if (classOf(property))
        return QStringLiteral("Class(%1)").arg(propertyClassName(property));
    switch (propertyKind(property)) {
    case PropertyKind::Integer:
    case PropertyKind::IntegerConst:
        return QStringLiteral("Integer");
    case PropertyKind::Char:
        return QStringLiteral("Char");
    case PropertyKind::Bool:
    case PropertyKind::Enum:
        return QStringLiteral("Enumeration");
    case PropertyKind::Float:
    case PropertyKind::Date:
    case PropertyKind::DateTime:
        return QStringLiteral("Float");
    // Published strings are the long strings of the component model.
    case PropertyKind::String:
        return QStringLiteral("LString");
    case PropertyKind::Set:
        return QStringLiteral("Set");
    case PropertyKind::Method:
        return QStringLiteral("Method");
    default:
        break;
    }
    // Kinds the switch does not name end up here; only a QVariant-typed property still gets a
    // label.
    if (property.metaType().id() == QMetaType::QVariant)
        return QStringLiteral("Variant");
    return std::nullopt;
}

QStringList setElementNames(const QMetaEnum& setType)
{
    QStringList names;
    if (!setType.isValid())
        return names;
    for (const auto& [ordinal, name] : setMemberNames(setType)) {
        // Using break rather than continue means the first member past ordinal 15, or with a name
        // failing isLetterName, ends the list, and no later member is shown.
        if (ordinal > kLastSetOrdinal || !isLetterName(name))
            break;
        names << name;
    }
    return names;
}
