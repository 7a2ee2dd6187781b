/*
 * Serializes components into the binary component stream: a signature, then for each component an
 * optional prefix, its class name, its name, its stored properties and its children, with each
 * list closed by vaNull. Every value passes through writeBytes or writeShortBytes into a fixed
 * buffer. FlushBuffer hands that buffer to the device and throws EWriteError when the device takes
 * fewer bytes. storeProperties lets each property kind write itself against an ancestor prototype,
 * whose values ancestorValue reads lazily and caches. m_propPath prefixes the property names of
 * nested objects, and m_rootValues can replace the root's own values.
 */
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
#include <exception>
#include <limits>

namespace {
// True only when every UTF-16 unit fits in one byte; an empty string counts as Latin-1.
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
    // The destructor clears the flag on every exit, including an EWriteError unwinding through
    // WriteComponent.
    explicit WritingState(TComponent* c) : m_component(c) { c->setStateFlag(TComponent::Writing); }
    ~WritingState() { m_component->setStateFlag(TComponent::Writing, false); }

private:
    TComponent* m_component;
};
}

// Records how many exceptions are already in flight, so the destructor can tell an error unwinding
// since construction from a forgotten flush.
TWriter::TWriter(QIODevice& device)
    : m_device(device), m_buffer(new char[kBufferSize]), m_uncaught(std::uncaught_exceptions())
{
    registerBaseTypes();
}

TWriter::~TWriter()
{
    // Unflushed bytes at this point mean a caller forgot FlushBuffer (or an error is unwinding);
    // they are dropped rather than written where no failure could be reported.
    Q_ASSERT_X(m_used == 0 || std::uncaught_exceptions() > m_uncaught, "TWriter",
               "destroyed with unflushed bytes: call FlushBuffer");
}

void TWriter::SetLookupRoot(TComponent* root)
{
    m_lookupRoot = root;
}

// --- low level -----------------------------------------------------------------------------

void TWriter::FlushBuffer()
{
    if (m_used == 0)
        return;
    const qint64 written = m_device.write(m_buffer.get(), m_used);
    const int size = m_used;
    // m_used is cleared before the check, so a chunk that failed is dropped rather than sent again
    // by a later flush. m_flushed counts only bytes the device accepted.
    m_used = 0;
    if (written != size)
        throw EWriteError(QStringLiteral("Stream write error: %1").arg(m_device.errorString()));
    m_flushed += written;
}

void TWriter::writeBytes(const char* data, qint64 size)
{
    // A run that does not fit flushes the buffer first. One larger than the whole buffer then goes
    // straight to the device instead of being copied.
    if (m_used + size > kBufferSize) {
        FlushBuffer();
        if (size > kBufferSize) {
            if (m_device.write(data, size) != size)
                throw EWriteError(QStringLiteral("Stream write error: %1").arg(m_device.errorString()));
            m_flushed += size;
            return;
        }
    }
    std::memcpy(m_buffer.get() + m_used, data, size_t(size));
    m_used += int(size);
}

// A short run of bytes (at most a short string with its length): the common case, kept cheap.
void TWriter::writeShortBytes(const char* data, int size)
{
    // Unlike writeBytes there is no direct path to the device. Callers bound the size to a short
    // string with its length byte, at most 256 bytes.
    if (m_used + size > kBufferSize)
        FlushBuffer();
    std::memcpy(m_buffer.get() + m_used, data, size_t(size));
    m_used += size;
}

void TWriter::WriteRaw(const QByteArray& data)
{
    writeBytes(data.constData(), data.size());
}

void TWriter::writeLength(quint32 length)
{
    // Little-endian: 300 becomes 2C 01 00 00.
    const char b[4] = {char(length), char(length >> 8), char(length >> 16), char(length >> 24)};
    writeBytes(b, 4);
}

void TWriter::WriteSignature()
{
    writeBytes(kFilerSignature, 4);
}

void TWriter::WritePrefix(TFilerFlags flags, int childPos)
{
    // No flags means no prefix byte at all. A child position follows as an ordinary integer value:
    // ffChildPos with position 3 writes F2 02 03.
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
    writeShortBytes(&b, 1);
}

void TWriter::WriteListBegin()
{
    WriteValue(vaList);
}

void TWriter::WriteListEnd()
{
    WriteValue(vaNull);
}

void TWriter::nameTooLong(const QString& text) const
{
    throw EWriteError(QStringLiteral("Cannot store \"%1\": names are limited to %2 characters")
                          .arg(text.left(40) + QStringLiteral("..."))
                          .arg(kMaxShortString));
}

void TWriter::WriteStr(const QString& text)
{
    const qsizetype size = text.size();
    if (size > kMaxShortString)
        nameTooLong(text);
    // Each character is checked as it is copied. A rejected name throws before any byte reaches
    // the buffer.
    char bytes[1 + kMaxShortString];
    bytes[0] = char(size);
    const QChar* chars = text.constData();
    for (qsizetype i = 0; i < size; ++i) {
        if (chars[i].unicode() > 0xFF)
            throw EWriteError(QStringLiteral("Cannot store \"%1\": names are limited to Latin-1 characters").arg(text));
        bytes[1 + i] = char(chars[i].unicode());
    }
    writeShortBytes(bytes, int(1 + size));
}

void TWriter::WriteString(const QString& text)
{
    // Picks the narrowest form. Any character above 0xFF forces UTF-16; otherwise up to 255
    // characters take a one-byte length (vaString), and longer text takes a four-byte length
    // (vaLString). A 300-character ASCII text writes 0C, then 2C 01 00 00, then 300 bytes.
    if (!isLatin1(text)) {
        WriteWideString(text);
        return;
    }
    if (text.size() <= kMaxShortString) {
        const char type = char(vaString);
        writeShortBytes(&type, 1);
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
    // Each UTF-16 unit is written low byte first. A surrogate pair counts as two characters in the
    // length.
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
    // Picks the smallest signed width that holds the value. 100 is vaInt8 64, 200 needs vaInt16 C8
    // 00, 40000 needs vaInt32, and anything beyond 32 bits takes vaInt64.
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
    // Two's complement through the unsigned cast, so -2 as vaInt8 is the single byte FE.
    const quint64 bits = quint64(value);
    for (int i = 0; i < size; ++i)
        b[1 + i] = char(bits >> (8 * i));
    writeShortBytes(b, 1 + size);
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
    // writeLength serves here only as a little-endian writer of the float's 32 bits.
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
    // The four reserved words are matched case-insensitively and stored as their own value types.
    // An identifier spelled true therefore becomes vaTrue, not vaIdent.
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
    // An empty name, a single zero length byte, ends the set.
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
    const char* className = component->metaObject()->className();
    const size_t classLength = std::strlen(className);
    // The length byte stands where a prefix byte may stand, so the limit here is 0xEF rather than
    // the 255 of a short string.
    if (classLength > size_t(kMaxClassName))
        throw EWriteError(QStringLiteral("Cannot store class %1: class names are limited to %2 characters")
                              .arg(QString::fromLatin1(className).left(40) + QStringLiteral("..."))
                              .arg(kMaxClassName));
    char length = char(classLength);
    writeShortBytes(&length, 1);
    writeShortBytes(className, int(classLength));
    WriteStr(component->Name());
    storeProperties(component, prototypeOf(component->metaObject()), QByteArray());
    WriteListEnd();
    // Children follow the property list's vaNull and are closed by a second vaNull. A component
    // with no properties and no children therefore ends in 00 00.
    component->GetChildren([this](TComponent* child) { WriteComponent(child); }, m_root);
    WriteListEnd();
}

void TWriter::WriteCollection(TCollection* collection)
{
    WriteValue(vaCollection);
    const TPersistent* itemPrototype = prototypeOf(collection->ItemClass());
    for (TCollectionItem* item : collection->items()) {
        WriteListBegin();
        storeProperties(item, itemPrototype, QByteArray());
        WriteListEnd();
    }
    WriteListEnd();
}

void TWriter::WriteProperties(TPersistent* instance)
{
    storeProperties(instance, prototypeOf(instance->metaObject()), QByteArray());
}

void TWriter::storeProperties(TPersistent* instance, const TPersistent* ancestor, const QByteArray& path)
{
    const QByteArray savedPath = m_propPath;
    m_propPath = path;
    // Values from m_rootValues apply only to the root's top-level record, not to nested objects
    // written under a path.
    const bool ownRecordOfRoot = instance == m_root && path.isEmpty() && !m_rootValues.isEmpty();
    for (const StreamProperty& p : streamClass(instance->metaObject()).properties()) {
        if (!p.stored || !instance->IsPropertyStored(p.name.constData()))
            continue;
        const auto standIn = ownRecordOfRoot ? m_rootValues.constFind(p.name) : m_rootValues.constEnd();
        if (standIn == m_rootValues.constEnd()) {
            p.kind->write(*this, instance, p, ancestor);
            continue;
        }
        // A value held in m_rootValues as an invalid QVariant leaves the property out entirely.
        if (!standIn->isValid())
            continue;
        m_standIn = &*standIn;
        // m_standIn points into m_rootValues only while this one property writes. It is cleared on
        // a throw too, so no later write sees a stale pointer.
        try {
            p.kind->write(*this, instance, p, ancestor);
        } catch (...) {
            m_standIn = nullptr;
            throw;
        }
        m_standIn = nullptr;
    }
    // DefineProperties runs after the published properties, with m_ancestor set to the same
    // prototype. Both saved fields are restored for the enclosing object.
    const TPersistent* savedAncestor = m_ancestor;
    m_ancestor = ancestor;
    instance->DefineProperties(*this);
    m_ancestor = savedAncestor;
    m_propPath = savedPath;
}

const QVariant& TWriter::ancestorValue(const TPersistent* ancestor, const TPersistent* instance,
                                       const StreamProperty& property)
{
    static const QVariant none;
    if (!ancestor)
        return none;
    const QMetaObject* amo = ancestor->metaObject();
    // The prototype is nearly always of the instance's class: then the index is the same.
    const StreamProperty* own = &property;
    if (amo != instance->metaObject()) {
        own = streamClass(amo).find(property.name);
        if (!own || own->type != property.type)
            return none;
    }
    // m_valuesOf remembers the last ancestor, so consecutive properties of one prototype skip the
    // map lookup. Each ancestor's vector is sized once to its class's property count and indexed
    // by the property's index.
    if (ancestor != m_valuesOf) {
        m_values = &m_ancestorValues[ancestor];
        m_valuesOf = ancestor;
        if (m_values->empty())
            m_values->resize(size_t(amo->propertyCount()));
    }
    QVariant& value = (*m_values)[size_t(own->index)];
    // Values are read from the prototype only on first use. An invalid QVariant marks a slot as
    // not yet read, so a property whose read returns invalid is read again each time.
    if (!value.isValid())
        value = own->read(ancestor);
    return value;
}

void TWriter::writePropName(const StreamProperty& property)
{
    // Path and name are joined as raw bytes: path Font. with Size gives length 9 and Font.Size.
    // Only the combined length is checked.
    const qsizetype size = m_propPath.size() + property.name.size();
    if (size > kMaxShortString)
        nameTooLong(QString::fromLatin1(m_propPath + property.name));
    char bytes[1 + kMaxShortString];
    bytes[0] = char(size);
    std::memcpy(bytes + 1, m_propPath.constData(), size_t(m_propPath.size()));
    std::memcpy(bytes + 1 + m_propPath.size(), property.name.constData(), size_t(property.name.size()));
    writeShortBytes(bytes, int(1 + size));
}

void TWriter::writePropName(const QString& name)
{
    WriteStr(QString::fromLatin1(m_propPath) + name);
}

void TWriter::DefineProperty(const QString& name, const ReaderProc&, const WriterProc& writeData, bool hasData)
{
    // A defined property is written only when the owner reports data and supplies a writer. The
    // reader procedure is not used here.
    if (!hasData || !writeData)
        return;
    writePropName(name);
    writeData(*this);
}

void TWriter::DefineBinaryProperty(const QString& name, const BinaryReadProc&, const BinaryWriteProc& writeData,
                                   bool hasData)
{
    if (!hasData || !writeData)
        return;
    writePropName(name);
    WriteBinary(writeData());
}

QString TWriter::referenceName(TComponent* target) const
{
    TComponent* lookup = LookupRoot();
    // A target that is the lookup root, is owned by it, or has no named owner is stored by its own
    // name. Otherwise the owner's name qualifies it, as in Form2.Button1. An unnamed target with a
    // named owner yields an empty name.
    if (target == lookup || target->Owner() == lookup || !target->Owner() || target->Owner()->Name().isEmpty())
        return target->Name();
    if (target->Name().isEmpty())
        return QString();
    return target->Owner()->Name() + QLatin1Char('.') + target->Name();
}

bool TWriter::collectionsEqual(TCollection* a, TCollection* b)
{
    // A missing collection equals only an empty one.
    if (!b)
        return a->Count() == 0;
    if (a->Count() != b->Count())
        return false;
    // Each collection is serialized by a nested writer with the same root and lookup root, so
    // equal means the two would stream identically. Its flush empties the buffer before the nested
    // writer is destroyed.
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
