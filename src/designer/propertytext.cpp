/*
 * Converts the properties of Qt objects to and from the text the property grid shows, reaching
 * nested properties through dotted paths such as "Font.Color". resolve walks the path to the
 * object that holds the last property. readText and writeText then choose a conversion by the
 * property's kind. LePropriedade turns any read error into empty text. GravaPropriedade rewords
 * any write error into a multi-line message thrown as EPropertyTextError, and
 * GravaPropriedadeConfere undoes a write whose read-back text differs from the text written.
 */
#include "designer/propertytext.h"

#include "platform/base/classregistry.h"
#include "platform/base/component.h"
#include "platform/base/errors.h"
#include "platform/base/integerconsts.h"
#include "platform/base/method.h"
#include "platform/base/propertykind.h"
#include "platform/base/strtoint.h"

#include <QDateTime>
#include <QLocale>
#include <QMetaEnum>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace {
// Returned for kinds with no text form, and for class properties whose type has no meta-object.
const QString unknownText = QStringLiteral("Unknown");

// The object and property a (possibly dotted) name reaches; an invalid property when none.
std::pair<QObject*, QMetaProperty> resolve(QObject* instance, const QString& name)
{
    // Every part but the last must be a Persistent-kind property whose value is the next object:
    // for "Font.Color", Font is read as a QObject* and Color is looked up on it. A missing part, a
    // non-persistent middle part or a null value ends the walk with an invalid property.
    const QStringList parts = name.split(QLatin1Char('.'));
    QObject* object = instance;
    for (int i = 0; object && i < parts.size(); ++i) {
        const int index = findStreamProperty(object->metaObject(), parts[i]);
        if (index < 0)
            break;
        const QMetaProperty property = object->metaObject()->property(index);
        if (i == parts.size() - 1)
            return {object, property};
        if (propertyKind(property) != PropertyKind::Persistent)
            break;
        object = property.read(object).value<QObject*>();
    }
    return {object, QMetaProperty()};
}

bool isSingleBit(qint64 v)
{
    // Clearing the lowest set bit leaves zero only for powers of two: 8 & 7 is 0, but 6 & 5 is 4;
    // zero and negatives fail.
    return v > 0 && (v & (v - 1)) == 0;
}

int bitIndex(qint64 v)
{
    // Counts shifts until one bit is left, so 8 gives 3 and 1 gives 0.
    int i = 0;
    while (v > 1) {
        v >>= 1;
        ++i;
    }
    return i;
}

// Set members in ordinal order: single-bit keys only, combined keys are shorthands.
std::vector<std::pair<int, QString>> setMembers(const QMetaEnum& e)
{
    // A key of value 4 becomes ordinal 2; keys that are not a single bit are skipped.
    std::vector<std::pair<int, QString>> members;
    for (int i = 0; i < e.keyCount(); ++i) {
        if (isSingleBit(e.value(i)))
            members.emplace_back(bitIndex(e.value(i)), QString::fromLatin1(e.key(i)));
    }
    std::sort(members.begin(), members.end());
    return members;
}

std::optional<int> enumKey(const QMetaEnum& e, const QString& name)
{
    // The first key that matches without regard to case wins, and its value is returned.
    const QByteArray key = name.toLatin1();
    for (int i = 0; i < e.keyCount(); ++i) {
        if (qstricmp(e.key(i), key.constData()) == 0)
            return e.value(i);
    }
    return std::nullopt;
}

// The form a component reference is looked up in: the owner of the component the property
// belongs to, or that component itself when it owns the others (the form).
TComponent* lookupRoot(QObject* instance)
{
    // Climbs through the GetOwner of persistents and the parent of other objects, stopping at the
    // first component.
    QObject* object = instance;
    while (object && !qobject_cast<TComponent*>(object)) {
        auto* persistent = qobject_cast<TPersistent*>(object);
        object = persistent ? persistent->GetOwner() : object->parent();
    }
    auto* component = qobject_cast<TComponent*>(object);
    if (!component)
        return nullptr;
    return component->Owner() ? component->Owner() : component;
}

QString instanceName(QObject* instance)
{
    if (auto* component = qobject_cast<TComponent*>(instance))
        return component->Name();
    if (auto* persistent = qobject_cast<TPersistent*>(instance))
        return persistent->GetNamePath();
    return instance ? instance->objectName() : QString();
}

// The 64-bit fallback accepts only text with no surrounding whitespace. Either way the result must
// fit the type's range; if that range were 0..255, "300" would throw "300 is not within the valid
// range of 0..255".
qint64 toInteger(const QString& text, const QMetaProperty& property)
{
    const QString invalid = QStringLiteral("'%1' is not a valid integer value").arg(text);
    qint64 min = 0;
    qint64 max = 0;
    integerRange(property.metaType(), min, max);
    qint64 v = 0;
    if (const std::optional<qint32> small = strToInt(text)) {
        v = *small;
    } else {
        bool ok = false;
        v = text.trimmed() == text ? text.toLongLong(&ok) : 0;
        if (!ok)
            throw EConvertError(invalid);
    }
    if (v < min || v > max)
        throw EConvertError(QStringLiteral("%1 is not within the valid range of %2..%3").arg(v).arg(min).arg(max));
    return v;
}

void assign(QObject* object, const QMetaProperty& property, const QVariant& value)
{
    // Both failures throw, and GravaPropriedade rewords the error for the message list.
    if (!property.isWritable())
        throw EConvertError(QStringLiteral("Property %1 is read-only").arg(QString::fromLatin1(property.name())));
    if (!property.write(object, value))
        throw EConvertError(QStringLiteral("Invalid property value"));
}

void writeText(QObject* object, const QMetaProperty& property, const QString& value)
{
    const PropertyKind kind = propertyKind(property);
    const QMetaType type = property.metaType();
    // Empty text clears only string and component-reference properties; other kinds keep their
    // value without error.
    if (value.isEmpty()) {
        if (kind == PropertyKind::String)
            assign(object, property, QVariant(QString()));
        else if (kind == PropertyKind::ComponentRef)
            assign(object, property, pointerVariant(type, nullptr));
        return;
    }
    // The text is taken as "#65": its first character is skipped and the rest is parsed as an
    // integer within the property's range.
    if (type.id() == QMetaType::QChar) {
        const qint64 code = toInteger(value.mid(1, 256), property);
        assign(object, property, QVariant(QChar(char16_t(code))));
        return;
    }
    switch (kind) {
    case PropertyKind::Integer:
        // Enum-typed integers are written as int, all others as qlonglong.
        if (type.flags() & QMetaType::IsEnumeration)
            assign(object, property, QVariant(int(toInteger(value, property))));
        else
            assign(object, property, QVariant(toInteger(value, property)).value<qlonglong>());
        return;
    case PropertyKind::Bool:
        // Text other than True or False, in any case, is ignored without error.
        if (value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            assign(object, property, QVariant(true));
        else if (value.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            assign(object, property, QVariant(false));
        return;
    case PropertyKind::Enum:
        // An unknown name leaves the value unchanged.
        if (const std::optional<int> v = enumKey(property.enumerator(), value))
            assign(object, property, QVariant(*v));
        return;
    case PropertyKind::Set: {
        // "[akLeft, akTop]" splits into two words, and each known single-bit member is ORed in.
        // Unknown or combined names are dropped, so "[]" writes 0.
        static const QRegularExpression separators(QStringLiteral("[ ,\\[\\]]+"));
        const QMetaEnum e = property.enumerator();
        int set = 0;
        for (const QString& word : value.split(separators, Qt::SkipEmptyParts)) {
            const std::optional<int> v = enumKey(e, word);
            if (v && isSingleBit(*v) && bitIndex(*v) <= 31)
                set |= *v;
        }
        assign(object, property, QVariant(set));
        return;
    }
    case PropertyKind::IntegerConst: {
        // An identifier known for the type is tried first, then a plain number.
        std::optional<qint32> v = identToInteger(type, value);
        if (!v)
            v = strToInt(value);
        if (!v)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value));
        assign(object, property, makeIntegerConst(type, *v));
        return;
    }
    case PropertyKind::Float: {
        bool ok = false;
        // Parsed with the default locale, so the decimal separator follows it.
        const double v = QLocale().toDouble(value, &ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(value));
        assign(object, property, QVariant(v));
        return;
    }
    case PropertyKind::DateTime:
    case PropertyKind::Date: {
        // A full date-time is preferred; a date alone is stored at midnight.
        const QDateTime v = QLocale().toDateTime(value, QLocale::ShortFormat);
        const QDate d = QLocale().toDate(value, QLocale::ShortFormat);
        if (!v.isValid() && !d.isValid())
            throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(value));
        assign(object, property, v.isValid() ? QVariant(v) : QVariant(QDateTime(d, QTime(0, 0))));
        return;
    }
    case PropertyKind::String:
        assign(object, property, QVariant(value));
        return;
    case PropertyKind::ComponentRef: {
        // A name is looked up among the root's components, and the root's own name also matches. A
        // name that matches nothing assigns a null reference.
        TComponent* root = lookupRoot(object);
        TComponent* target = root ? root->FindComponent(value) : nullptr;
        if (!target && root && root->Name().compare(value, Qt::CaseInsensitive) == 0)
            target = root;
        // A component of another class than the property holds is not assigned.
        if (target && !target->metaObject()->inherits(type.metaObject()))
            return;
        assign(object, property, pointerVariant(type, target));
        return;
    }
    // Class, collection, string-list, method and byte properties are not written from text.
    default:
        return;
    }
}

QString readText(QObject* instance, const QMetaProperty& property)
{
    const QMetaType type = property.metaType();
    const QVariant value = property.read(instance);
    // Only the low byte of the character code is shown.
    if (type.id() == QMetaType::QChar)
        return QLatin1Char('#') + QString::number(value.value<QChar>().unicode() & 0xFF);
    switch (propertyKind(property)) {
    case PropertyKind::Integer:
        if (type.flags() & QMetaType::IsEnumeration)
            return QString::number(enumValue(value));
        // Unsigned types are read unsigned so large values do not show as negative.
        if (type.id() == QMetaType::ULongLong || type.id() == QMetaType::ULong)
            return QString::number(value.toULongLong());
        return QString::number(value.toLongLong());
    case PropertyKind::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case PropertyKind::Enum: {
        // A value with no key shows as its number.
        const char* key = property.enumerator().valueToKey(int(enumValue(value)));
        return key ? QString::fromLatin1(key) : QString::number(enumValue(value));
    }
    case PropertyKind::Set: {
        const qint64 set = enumValue(value);
        QStringList names;
        // Only ordinals 0 to 15 are listed: with members A=1, B=2, C=4 and bits 0 and 2 set, the
        // text is "[A,C]".
        for (const auto& [ordinal, name] : setMembers(property.enumerator())) {
            if (ordinal <= 15 && (set & (qint64(1) << ordinal)))
                names.append(name);
        }
        return QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    case PropertyKind::IntegerConst: {
        // A value that cannot be read shows as 0; a known identifier is preferred over the number.
        const qint32 v = integerConstValue(value).value_or(0);
        return integerToIdent(type, v).value_or(QString::number(v));
    }
    case PropertyKind::Float:
        return QLocale().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case PropertyKind::DateTime:
        return QLocale().toString(value.toDateTime(), QLocale::ShortFormat);
    case PropertyKind::Date:
        return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    case PropertyKind::String:
        return value.toString();
    case PropertyKind::ComponentRef: {
        auto* component = qobject_cast<TComponent*>(value.value<QObject*>());
        return component ? component->Name() : QString();
    }
    case PropertyKind::Persistent:
    case PropertyKind::Collection:
        // Class-valued rows show the class name instead of a value.
        return type.metaObject() ? QString::fromLatin1(type.metaObject()->className()) : unknownText;
    case PropertyKind::StringList:
        return QStringLiteral("TStrings");
    case PropertyKind::Method: {
        // An unassigned handler shows as empty text.
        const TMethod method = value.value<TMethod>();
        return method.isAssigned() ? method.Name : QString();
    }
    case PropertyKind::Bytes:
    case PropertyKind::Unsupported:
        break;
    }
    return unknownText;
}
}

QString LePropriedade(QObject* instance, const QMetaProperty& property)
{
    // Errors and empty values both read as empty text, so callers cannot tell them apart.
    if (!instance || !property.isValid())
        return QString();
    // Without this registration, colours and cursors would read as plain integers.
    registerBaseTypes(); // colours and cursors are only told apart from integers once registered
    try {
        return readText(instance, property);
    } catch (...) {
        return QString();
    }
}

QString LePropriedade(QObject* instance, const QString& propertyName)
{
    if (!instance)
        return QString();
    // resolve may return a null object or an invalid property; the overload above turns either
    // into empty text.
    const auto [object, property] = resolve(instance, propertyName);
    return LePropriedade(object, property);
}

void GravaPropriedade(QObject* instance, const QString& propertyName, const QString& value)
{
    registerBaseTypes();
    try {
        if (!instance)
            throw EConvertError(QStringLiteral("No object to assign to"));
        const auto [object, property] = resolve(instance, propertyName);
        if (!property.isValid())
            throw EConvertError(QStringLiteral("Property %1 does not exist").arg(propertyName));
        writeText(object, property, value);
    } catch (const std::exception& e) {
        // The message is the component model error's own text, or what() for other standard
        // exceptions; exceptions of other types pass through unchanged.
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
        // The lines are joined with CRLF into one message.
        throw EPropertyTextError(lines.join(QStringLiteral("\r\n")));
    }
}

void GravaPropriedadeConfere(QObject* instance, const QString& propertyName, const QString& value)
{
    if (!instance || propertyName.isEmpty())
        return;
    // The write is checked by reading the text back. In a locale with a decimal point, writing
    // "1.50" to a float reads back "1.5", so the old text is written again. A failing write throws
    // before any restore.
    const QString before = LePropriedade(instance, propertyName);
    GravaPropriedade(instance, propertyName, value);
    if (LePropriedade(instance, propertyName) != value)
        GravaPropriedade(instance, propertyName, before);
}
