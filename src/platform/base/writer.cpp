#include "platform/base/writer.h"

#include "platform/base/classregistry.h"
#include "platform/base/collection.h"
#include "platform/base/component.h"
#include "platform/base/errors.h"
#include "platform/base/integerconsts.h"
#include "platform/base/method.h"
#include "platform/base/propertykind.h"
#include "platform/base/prototypes.h"

#include <QBuffer>
#include <QDateTime>
#include <QIODevice>

#include <cstring>
#include <limits>

namespace {
// Bytes collected before they go to the device.
constexpr int kBufferSize = 4096;

bool isLatin1(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

// Sets a component's Writing state for the duration of a scope.
class WritingState
{
public:
    explicit WritingState(TComponent* c) : m_component(c) { c->setStateFlag(TComponent::Writing); }
    ~WritingState() { m_component->setStateFlag(TComponent::Writing, false); }

private:
    TComponent* m_component;
};
}

TWriter::TWriter(QIODevice& device) : m_device(device)
{
    registerBaseTypes();
}

TWriter::~TWriter()
{
    try {
        FlushBuffer();
    } catch (const EWriteError&) {
        // Callers that care flush themselves; a destructor must not throw.
    }
}

void TWriter::SetLookupRoot(TComponent* root)
{
    m_lookupRoot = root;
}

// --- low level -----------------------------------------------------------------------------

void TWriter::FlushBuffer()
{
    if (m_buffer.isEmpty())
        return;
    const qint64 written = m_device.write(m_buffer);
    if (written != m_buffer.size()) {
        m_buffer.clear();
        throw EWriteError(QStringLiteral("Stream write error: %1").arg(m_device.errorString()));
    }
    m_flushed += written;
    m_buffer.clear();
}

void TWriter::writeBytes(const char* data, qint64 size)
{
    m_buffer.append(data, size);
    if (m_buffer.size() >= kBufferSize)
        FlushBuffer();
}

void TWriter::WriteRaw(const QByteArray& data)
{
    writeBytes(data.constData(), data.size());
}

void TWriter::writeLength(quint32 length)
{
    const char b[4] = {char(length), char(length >> 8), char(length >> 16), char(length >> 24)};
    writeBytes(b, 4);
}

void TWriter::WriteSignature()
{
    writeBytes(kFilerSignature, 4);
}

void TWriter::WritePrefix(TFilerFlags flags, int childPos)
{
    if (!flags)
        return;
    const char prefix = char(0xF0 | quint8(flags.toInt()));
    writeBytes(&prefix, 1);
    if (flags.testFlag(ffChildPos))
        WriteInteger(childPos);
}

void TWriter::WriteValue(TValueType type)
{
    const char b = char(type);
    writeBytes(&b, 1);
}

void TWriter::WriteListBegin()
{
    WriteValue(vaList);
}

void TWriter::WriteListEnd()
{
    WriteValue(vaNull);
}

void TWriter::WriteStr(const QString& text)
{
    if (text.size() > kMaxShortString)
        throw EWriteError(QStringLiteral("Cannot store \"%1\": names are limited to %2 characters")
                              .arg(text.left(40) + QStringLiteral("..."))
                              .arg(kMaxShortString));
    if (!isLatin1(text))
        throw EWriteError(QStringLiteral("Cannot store \"%1\": names are limited to Latin-1 characters").arg(text));
    const char length = char(text.size());
    writeBytes(&length, 1);
    const QByteArray latin1 = text.toLatin1();
    writeBytes(latin1.constData(), latin1.size());
}

void TWriter::WriteString(const QString& text)
{
    if (!isLatin1(text)) {
        WriteWideString(text);
        return;
    }
    if (text.size() <= kMaxShortString) {
        WriteValue(vaString);
        WriteStr(text);
        return;
    }
    WriteValue(vaLString);
    writeLength(quint32(text.size()));
    const QByteArray latin1 = text.toLatin1();
    writeBytes(latin1.constData(), latin1.size());
}

void TWriter::WriteWideString(const QString& text)
{
    WriteValue(vaWString);
    writeLength(quint32(text.size()));
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        bytes[2 * i] = char(c);
        bytes[2 * i + 1] = char(c >> 8);
    }
    writeBytes(bytes.constData(), bytes.size());
}

void TWriter::WriteUTF8String(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    WriteValue(vaUTF8String);
    writeLength(quint32(utf8.size()));
    writeBytes(utf8.constData(), utf8.size());
}

void TWriter::WriteInteger(qint64 value)
{
    char b[9];
    int size;
    if (value >= std::numeric_limits<qint8>::min() && value <= std::numeric_limits<qint8>::max()) {
        b[0] = char(vaInt8);
        size = 1;
    } else if (value >= std::numeric_limits<qint16>::min() && value <= std::numeric_limits<qint16>::max()) {
        b[0] = char(vaInt16);
        size = 2;
    } else if (value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max()) {
        b[0] = char(vaInt32);
        size = 4;
    } else {
        b[0] = char(vaInt64);
        size = 8;
    }
    const quint64 bits = quint64(value);
    for (int i = 0; i < size; ++i)
        b[1 + i] = char(bits >> (8 * i));
    writeBytes(b, 1 + size);
}

void TWriter::WriteBoolean(bool value)
{
    WriteValue(value ? vaTrue : vaFalse);
}

void TWriter::WriteExtended(const Extended80& value)
{
    WriteValue(vaExtended);
    writeBytes(reinterpret_cast<const char*>(value.bytes.data()), 10);
}

void TWriter::WriteFloat(double value)
{
    WriteExtended(Extended80::fromDouble(value));
}

void TWriter::WriteSingle(float value)
{
    WriteValue(vaSingle);
    quint32 bits;
    std::memcpy(&bits, &value, 4);
    writeLength(bits);
}

void TWriter::WriteCurrency(qint64 value)
{
    WriteValue(vaCurrency);
    char b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = char(quint64(value) >> (8 * i));
    writeBytes(b, 8);
}

void TWriter::WriteDate(double value)
{
    WriteValue(vaDate);
    quint64 bits;
    std::memcpy(&bits, &value, 8);
    char b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = char(bits >> (8 * i));
    writeBytes(b, 8);
}

void TWriter::WriteIdent(const QString& ident)
{
    if (ident.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        WriteValue(vaFalse);
    else if (ident.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        WriteValue(vaTrue);
    else if (ident.compare(QLatin1String("nil"), Qt::CaseInsensitive) == 0)
        WriteValue(vaNil);
    else if (ident.compare(QLatin1String("Null"), Qt::CaseInsensitive) == 0)
        WriteValue(vaNull);
    else {
        WriteValue(vaIdent);
        WriteStr(ident);
    }
}

void TWriter::WriteBinary(const QByteArray& data)
{
    WriteValue(vaBinary);
    writeLength(quint32(data.size()));
    writeBytes(data.constData(), data.size());
}

void TWriter::WriteSet(const QStringList& elements)
{
    WriteValue(vaSet);
    for (const QString& element : elements)
        WriteStr(element);
    WriteStr(QString());
}

// --- components ----------------------------------------------------------------------------

void TWriter::WriteRootComponent(TComponent* root)
{
    m_root = root;
    WriteSignature();
    WriteComponent(root);
    FlushBuffer();
}

void TWriter::WriteComponent(TComponent* component)
{
    WritingState state(component);
    TFilerFlags flags;
    if (component->ComponentState().testFlag(TComponent::Inline))
        flags |= ffInline;
    WritePrefix(flags, 0);
    WriteStr(component->ClassName());
    WriteStr(component->Name());
    writeProperties(component, prototypeOf(component->metaObject()), QString());
    WriteListEnd();
    component->GetChildren([this](TComponent* child) { WriteComponent(child); }, m_root);
    WriteListEnd();
}

void TWriter::WriteCollection(TCollection* collection)
{
    WriteValue(vaCollection);
    const TPersistent* itemPrototype = prototypeOf(collection->ItemClass());
    for (TCollectionItem* item : collection->items()) {
        WriteListBegin();
        writeProperties(item, itemPrototype, QString());
        WriteListEnd();
    }
    WriteListEnd();
}

void TWriter::WriteProperties(TPersistent* instance)
{
    writeProperties(instance, prototypeOf(instance->metaObject()), QString());
}

void TWriter::writeProperties(TPersistent* instance, const TPersistent* ancestor, const QString& path)
{
    const QMetaObject* mo = instance->metaObject();
    for (int i = firstStreamProperty(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (p.isReadable() && p.isStored() && instance->IsPropertyStored(p.name()))
            writeProperty(instance, p, ancestor, path);
    }
    const TPersistent* savedAncestor = m_ancestor;
    const QString savedPath = m_propPath;
    m_ancestor = ancestor;
    m_propPath = path;
    instance->DefineProperties(*this);
    m_ancestor = savedAncestor;
    m_propPath = savedPath;
}

void TWriter::writePropName(const QString& name)
{
    WriteStr(name);
}

void TWriter::DefineProperty(const QString& name, const ReaderProc&, const WriterProc& writeData, bool hasData)
{
    if (!hasData || !writeData)
        return;
    writePropName(m_propPath + name);
    writeData(*this);
}

void TWriter::DefineBinaryProperty(const QString& name, const BinaryReadProc&, const BinaryWriteProc& writeData,
                                   bool hasData)
{
    if (!hasData || !writeData)
        return;
    writePropName(m_propPath + name);
    WriteBinary(writeData());
}

QString TWriter::referenceName(TComponent* target) const
{
    TComponent* lookup = LookupRoot();
    if (target == lookup || target->Owner() == lookup || !target->Owner() || target->Owner()->Name().isEmpty())
        return target->Name();
    if (target->Name().isEmpty())
        return QString();
    return target->Owner()->Name() + QLatin1Char('.') + target->Name();
}

bool TWriter::collectionsEqual(TCollection* a, TCollection* b)
{
    if (!b)
        return a->Count() == 0;
    if (a->Count() != b->Count())
        return false;
    auto bytes = [this](TCollection* c) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        TWriter w(buffer);
        w.m_root = m_root;
        w.m_lookupRoot = LookupRoot();
        w.WriteCollection(c);
        w.FlushBuffer();
        return buffer.data();
    };
    return bytes(a) == bytes(b);
}

void TWriter::writeProperty(TPersistent* instance, const QMetaProperty& p, const TPersistent* ancestor,
                            const QString& path)
{
    const PropertyKind kind = propertyKind(p);
    const QVariant value = p.read(instance);
    QVariant ancestorValue;
    if (ancestor) {
        // The prototype is nearly always of the same class: then the index is the same.
        const QMetaObject* amo = ancestor->metaObject();
        const int index = amo == instance->metaObject() ? p.propertyIndex() : amo->indexOfProperty(p.name());
        if (index >= 0)
            ancestorValue = amo->property(index).read(ancestor);
    }
    auto propertyName = [&]() -> QString { return path + QLatin1String(p.name()); };

    switch (kind) {
    case PropertyKind::Persistent: {
        auto* object = qobject_cast<TPersistent*>(value.value<QObject*>());
        if (object) {
            auto* ancestorObject = qobject_cast<const TPersistent*>(ancestorValue.value<QObject*>());
            writeProperties(object, ancestorObject, propertyName() + QLatin1Char('.'));
        }
        return;
    }
    case PropertyKind::Collection: {
        auto* collection = qobject_cast<TCollection*>(value.value<QObject*>());
        auto* ancestorCollection = qobject_cast<TCollection*>(ancestorValue.value<QObject*>());
        if (collection && !collectionsEqual(collection, ancestorCollection)) {
            writePropName(propertyName());
            WriteCollection(collection);
        }
        return;
    }
    case PropertyKind::Method: {
        const TMethod method = value.value<TMethod>();
        if (method.Data && method.Data == LookupRoot() && !method.Name.isEmpty()) {
            writePropName(propertyName());
            WriteIdent(method.Name);
        }
        return;
    }
    case PropertyKind::ComponentRef: {
        auto* target = qobject_cast<TComponent*>(value.value<QObject*>());
        QObject* ancestorTarget = ancestorValue.value<QObject*>();
        if (target == ancestorTarget)
            return;
        const QString reference = target ? referenceName(target) : QString();
        if (reference.isEmpty()) {
            // No reference, or one to a component without a name, which no reader could find.
            if (ancestorTarget) {
                writePropName(propertyName());
                WriteValue(vaNil);
            }
            return;
        }
        writePropName(propertyName());
        WriteIdent(reference);
        return;
    }
    case PropertyKind::Unsupported:
        throw EWriteError(QStringLiteral("Cannot write %1.%2: its type %3 cannot be stored")
                              .arg(instance->GetNamePath(), propertyName(), QString::fromLatin1(p.metaType().name())));
    default:
        break;
    }

    if (!p.isWritable())
        return;
    const QVariant defaultValue = ancestorValue.isValid() ? ancestorValue : QVariant(p.metaType());
    if (value == defaultValue)
        return;

    writePropName(propertyName());
    switch (kind) {
    case PropertyKind::Bool:
        WriteBoolean(value.toBool());
        break;
    case PropertyKind::Integer:
        if (p.metaType().flags() & QMetaType::IsEnumeration)
            WriteInteger(enumValue(value));
        else if (p.metaType().id() == QMetaType::ULongLong || p.metaType().id() == QMetaType::ULong)
            WriteInteger(qint64(value.toULongLong()));
        else
            WriteInteger(value.toLongLong());
        break;
    case PropertyKind::Float:
        WriteFloat(value.toDouble());
        break;
    case PropertyKind::DateTime:
    case PropertyKind::Date: {
        const QDateTime dt = kind == PropertyKind::Date ? QDateTime(value.toDate(), QTime(0, 0)) : value.toDateTime();
        if (dt.isValid())
            WriteDate(dateTimeToStreamDate(dt));
        else
            WriteValue(vaNil);
        break;
    }
    case PropertyKind::String:
        WriteString(value.toString());
        break;
    case PropertyKind::StringList:
        WriteListBegin();
        for (const QString& line : value.toStringList())
            WriteString(line);
        WriteListEnd();
        break;
    case PropertyKind::Bytes:
        WriteBinary(value.toByteArray());
        break;
    case PropertyKind::Enum: {
        const qint64 v = enumValue(value);
        const char* key = p.enumerator().valueToKey(int(v));
        if (key)
            WriteIdent(QString::fromLatin1(key));
        else
            WriteInteger(v);
        break;
    }
    case PropertyKind::Set: {
        const QMetaEnum e = p.enumerator();
        const qint64 v = enumValue(value);
        QStringList elements;
        for (int i = 0; i < e.keyCount(); ++i) {
            const qint64 bit = e.value(i);
            // Only single-bit keys are set elements; combined keys are shorthands.
            if (bit != 0 && (bit & (bit - 1)) == 0 && (v & bit) == bit)
                elements.append(QString::fromLatin1(e.key(i)));
        }
        WriteSet(elements);
        break;
    }
    case PropertyKind::IntegerConst: {
        const qint32 v = integerConstValue(value).value_or(0);
        if (const std::optional<QString> ident = integerToIdent(p.metaType(), v))
            WriteIdent(*ident);
        else
            WriteInteger(v);
        break;
    }
    default:
        break;
    }
}
