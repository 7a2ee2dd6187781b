// The text columns of the property-kind table: every kind of published property as the text the
// property grid shows, and the value a text gives it. Every kind has one text form that is both
// read and accepted; floats and dates follow the application's format settings.

#include "platform/base/propertykindrows.h"

#include "platform/base/component.h"
#include "platform/base/errors.h"
#include "platform/base/formatsettings.h"
#include "platform/base/integerconsts.h"
#include "platform/base/method.h"
#include "platform/base/persistent.h"
#include "platform/base/propertykind.h"
#include "platform/base/reader.h"
#include "platform/base/strtoint.h"

#include <QDateTime>
#include <QMetaEnum>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {
// Set members above this ordinal can be neither shown nor set from text. Every member that can be
// written reads back, so a set never holds a member its text hides.
constexpr int kLastSetMember = 31;
// At most this many characters after the "#" of a character's text are read.
constexpr int kMaxCharCodeText = 256;

bool isSingleBit(qint64 v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

int bitIndex(qint64 v)
{
    int i = 0;
    while (v > 1) {
        v >>= 1;
        ++i;
    }
    return i;
}

std::optional<int> enumKey(const QMetaEnum& e, const QString& name)
{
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

QString notAnInteger(const QString& text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

// The text as an integer in the forms strToInt takes ("12", "$1F"), within [min, max].
qint64 toInteger(const QString& text, qint64 min, qint64 max)
{
    qint64 v = 0;
    if (const std::optional<qint32> small = strToInt(text)) {
        v = *small;
    } else {
        bool ok = false;
        v = text.trimmed() == text ? text.toLongLong(&ok) : 0;
        if (!ok)
            throw EConvertError(notAnInteger(text));
    }
    if (v < min || v > max)
        throw EConvertError(QStringLiteral("%1 is not within the valid range of %2..%3").arg(v).arg(min).arg(max));
    return v;
}

void assign(QObject* object, const QMetaProperty& property, const QVariant& value)
{
    if (!property.isWritable())
        throw EConvertError(QStringLiteral("Property %1 is read-only").arg(QString::fromLatin1(property.name())));
    if (!property.write(object, value))
        throw EConvertError(QStringLiteral("Invalid property value"));
}
}

namespace KindText {

QString unknownText(QObject*, const QMetaProperty&)
{
    return QStringLiteral("Unknown");
}

QString boolText(QObject* instance, const QMetaProperty& property)
{
    return property.read(instance).toBool() ? QStringLiteral("True") : QStringLiteral("False");
}

// Integers, and colours and cursors, whose text is their number like any integer's.
QString integerText(QObject* instance, const QMetaProperty& property)
{
    const QMetaType type = property.metaType();
    const QVariant value = property.read(instance);
    if (hasIntegerConsts(type))
        return QString::number(integerConstValue(value).value_or(0));
    if (type.flags() & QMetaType::IsEnumeration)
        return QString::number(enumValue(value));
    if (type.id() == QMetaType::ULongLong || type.id() == QMetaType::ULong)
        return QString::number(value.toULongLong());
    return QString::number(value.toLongLong());
}

QString charText(QObject* instance, const QMetaProperty& property)
{
    const QString value = property.read(instance).toString();
    return QLatin1Char('#') + QString::number(value.isEmpty() ? 0 : value.at(0).unicode());
}

QString floatText(QObject* instance, const QMetaProperty& property)
{
    return FloatToStr(property.read(instance).toDouble());
}

QString dateTimeText(QObject* instance, const QMetaProperty& property)
{
    const QDateTime value = property.read(instance).toDateTime();
    return value.isValid() ? DateTimeToStr(value) : QString();
}

QString dateText(QObject* instance, const QMetaProperty& property)
{
    const QDate value = property.read(instance).toDate();
    return value.isValid() ? DateToStr(value) : QString();
}

QString stringText(QObject* instance, const QMetaProperty& property)
{
    return property.read(instance).toString();
}

QString enumText(QObject* instance, const QMetaProperty& property)
{
    const qint64 value = enumValue(property.read(instance));
    const char* key = property.enumerator().valueToKey(int(value));
    return key ? QString::fromLatin1(key) : QString::number(value);
}

QString membersText(QObject* instance, const QMetaProperty& property)
{
    const qint64 set = enumValue(property.read(instance));
    QStringList names;
    for (const auto& [ordinal, name] : setMemberNames(property.enumerator())) {
        if (ordinal <= kLastSetMember && (set & (qint64(1) << ordinal)))
            names.append(name);
    }
    return QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString referenceText(QObject* instance, const QMetaProperty& property)
{
    auto* component = qobject_cast<TComponent*>(property.read(instance).value<QObject*>());
    return component ? component->Name() : QString();
}

// A nested object or collection shows the name of the property's declared class.
QString classText(QObject*, const QMetaProperty& property)
{
    const QMetaObject* mo = property.metaType().metaObject();
    return mo ? QString::fromLatin1(mo->className()) : unknownText(nullptr, property);
}

QString stringListText(QObject*, const QMetaProperty&)
{
    return QStringLiteral("TStrings");
}

QString methodText(QObject* instance, const QMetaProperty& property)
{
    const TMethod method = property.read(instance).value<TMethod>();
    return method.isAssigned() ? method.Name : QString();
}

void setNothing(QObject*, const QMetaProperty&, const QString&) {}

void setBool(QObject* instance, const QMetaProperty& property, const QString& text)
{
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        assign(instance, property, QVariant(true));
    else if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        assign(instance, property, QVariant(false));
}

void setInteger(QObject* instance, const QMetaProperty& property, const QString& text)
{
    if (text.isEmpty())
        return;
    const QMetaType type = property.metaType();
    if (hasIntegerConsts(type)) {
        // A number as the text shows it, or a name such as clRed.
        std::optional<qint32> v = strToInt(text);
        if (!v)
            v = identToInteger(type, text);
        if (!v)
            throw EConvertError(notAnInteger(text));
        assign(instance, property, makeIntegerConst(type, *v));
        return;
    }
    qint64 min = 0;
    qint64 max = 0;
    integerRange(type, min, max);
    const qint64 v = toInteger(text, min, max);
    if (type.flags() & QMetaType::IsEnumeration)
        assign(instance, property, QVariant(int(v)));
    else
        assign(instance, property, QVariant(v));
}

// "#" and the character's code: "#65" is the letter A, "#0" no character.
void setChar(QObject* instance, const QMetaProperty& property, const QString& text)
{
    if (text.isEmpty())
        return;
    if (!text.startsWith(QLatin1Char('#')))
        throw EConvertError(QStringLiteral("'%1' is not a character: write # and its code, as #65 for A").arg(text));
    const QString code = text.mid(1, kMaxCharCodeText);
    const qint64 v = toInteger(code, 0, 0xFFFF);
    if (QChar::isSurrogate(char32_t(v)))
        throw EConvertError(QStringLiteral("%1 is not the code of a character").arg(v));
    assign(instance, property, QVariant(v == 0 ? QString() : QString(QChar(char16_t(v)))));
}

void setFloat(QObject* instance, const QMetaProperty& property, const QString& text)
{
    if (text.isEmpty())
        return;
    const std::optional<double> v = StrToFloat(text);
    if (!v)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    assign(instance, property, QVariant(*v));
}

void setDateTime(QObject* instance, const QMetaProperty& property, const QString& text)
{
    if (text.isEmpty())
        return;
    std::optional<QDateTime> v = StrToDateTime(text);
    if (!v) {
        if (const std::optional<QDate> d = StrToDate(text))
            v = QDateTime(*d, QTime(0, 0));
    }
    if (!v)
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    assign(instance, property, QVariant(*v));
}

void setDate(QObject* instance, const QMetaProperty& property, const QString& text)
{
    if (text.isEmpty())
        return;
    const std::optional<QDate> v = StrToDate(text);
    if (!v)
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    assign(instance, property, QVariant(*v));
}

void setString(QObject* instance, const QMetaProperty& property, const QString& text)
{
    assign(instance, property, QVariant(text));
}

// An unknown name assigns nothing.
void setEnum(QObject* instance, const QMetaProperty& property, const QString& text)
{
    if (text.isEmpty())
        return;
    if (const std::optional<int> v = enumKey(property.enumerator(), text))
        assign(instance, property, QVariant(*v));
}

// Words between blanks, commas and brackets name the members; unknown words are skipped.
void setMembers(QObject* instance, const QMetaProperty& property, const QString& text)
{
    if (text.isEmpty())
        return;
    static const QRegularExpression separators(QStringLiteral("[ ,\\[\\]]+"));
    const QMetaEnum e = property.enumerator();
    int set = 0;
    for (const QString& word : text.split(separators, Qt::SkipEmptyParts)) {
        const std::optional<int> v = enumKey(e, word);
        if (v && isSingleBit(quint32(*v)) && bitIndex(quint32(*v)) <= kLastSetMember)
            set |= *v;
    }
    assign(instance, property, QVariant(set));
}

// A component of the form by name, or "Module.Component" for one owned by another top-level
// component (the shared connection on the data module); no such component (or an empty text)
// clears the reference. The name of the component referenced now keeps it, wherever it lives,
// so a reference outside the form survives its own text being written back.
void setReference(QObject* instance, const QMetaProperty& property, const QString& text)
{
    const QMetaType type = property.metaType();
    if (text.isEmpty()) {
        assign(instance, property, pointerVariant(type, nullptr));
        return;
    }
    TComponent* root = lookupRoot(instance);
    TComponent* target = nullptr;
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        target = root ? root->FindComponent(text) : nullptr;
        if (!target && root && root->Name().compare(text, Qt::CaseInsensitive) == 0)
            target = root;
        auto* current = qobject_cast<TComponent*>(property.read(instance).value<QObject*>());
        if (!target && current && current->Name().compare(text, Qt::CaseInsensitive) == 0)
            target = current;
    } else {
        const QString moduleName = text.left(dot);
        TComponent* module = root && root->Name().compare(moduleName, Qt::CaseInsensitive) == 0
                                 ? root
                                 : TReader::FindGlobalComponent(moduleName);
        target = module ? module->FindComponent(text.mid(dot + 1)) : nullptr;
    }
    if (target && !target->metaObject()->inherits(type.metaObject()))
        throw EConvertError(QStringLiteral("%1 is a %2, not a %3")
                                .arg(text, QString::fromLatin1(target->metaObject()->className()),
                                     QString::fromLatin1(type.metaObject()->className())));
    assign(instance, property, pointerVariant(type, target));
}

}

std::vector<std::pair<int, QString>> setMemberNames(const QMetaEnum& e)
{
    std::vector<std::pair<int, QString>> members;
    for (int i = 0; i < e.keyCount(); ++i) {
        // Unsigned: member 31's bit is the sign of the key's int.
        const qint64 bit = quint32(e.value(i));
        if (isSingleBit(bit))
            members.emplace_back(bitIndex(bit), QString::fromLatin1(e.key(i)));
    }
    std::sort(members.begin(), members.end());
    return members;
}
