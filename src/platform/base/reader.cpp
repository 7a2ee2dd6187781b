/*
 * Implements TReader in three layers: a buffered byte layer (fill, readByte, readRaw, readBytes),
 * typed value readers built on it, and component reading on top. Component reads run inside a
 * reference scope. ReadComponent records each component in m_loaded, and also in m_created when it
 * made it. The outermost EndReferences resolves the fixups and calls Loaded(); an error instead
 * runs abortReferences, which clears the loading flags without calling Loaded(). The context
 * fields (component path, class, property path) are saved and restored around each nested record,
 * so an error message names where the reader was. Records, lists and skipped values count toward a
 * capped nesting depth.
 */
#include "platform/base/reader.h"

#include "platform/base/classregistry.h"
#include "platform/base/component.h"
#include "platform/base/errors.h"

#include <QIODevice>

#include <cstring>
#include <limits>

namespace {
// Bytes read ahead from the device at a time.
constexpr int kBufferSize = 4096;
// Largest block read from a sequential device at once, so that a corrupt length on a pipe grows
// memory only as fast as real data arrives.
constexpr qint64 kSequentialChunk = 65536;
// Deepest nesting of object records, lists and collections; deeper streams are corrupt and would
// otherwise exhaust the stack.
constexpr int kMaxNesting = 200;
}

// Function-local statics, so the finder and the wrapper exist on first use and are shared by every
// reader.
TReader::GlobalFinder& TReader::globalFinder()
{
    static GlobalFinder finder;
    return finder;
}

TReader::RootReadWrapper& TReader::rootReadWrapper()
{
    static RootReadWrapper wrapper;
    return wrapper;
}

void TReader::SetRootReadWrapper(RootReadWrapper wrapper)
{
    rootReadWrapper() = std::move(wrapper);
}

TReader::TReader(QIODevice& device) : m_device(device)
{
    registerBaseTypes();
    // A sequential device has no position, so offsets start at 0. For random access, m_bufferStart
    // begins at the device's current position and Position() counts from there.
    m_bufferStart = device.isSequential() ? 0 : device.pos();
    m_deviceStart = m_bufferStart;
}

TReader::~TReader()
{
    // When a reference scope is still open, the components read so far leave their loading state
    // without Loaded(). The device is then put back at the first unconsumed byte.
    if (m_referenceDepth > 0)
        abortReferences();
    FlushBuffer();
}

void TReader::SetGlobalComponentFinder(GlobalFinder finder)
{
    globalFinder() = std::move(finder);
}

TComponent* TReader::FindGlobalComponent(const QString& name)
{
    return globalFinder() ? globalFinder()(name) : nullptr;
}

TComponent* TReader::LookupRoot() const
{
    return m_lookupRoot ? m_lookupRoot : m_root;
}

// --- messages ------------------------------------------------------------------------------

QString TReader::context() const
{
    // Example: path Form1.Panel1 with property Font.Name while a TPanel is read gives "Error
    // reading Form1.Panel1.Font.Name (TPanel) at offset 120: ".
    QString where = m_componentPath.join(QLatin1Char('.'));
    if (!m_propertyPath.isEmpty())
        where += (where.isEmpty() ? QString() : QStringLiteral(".")) + QString::fromLatin1(m_propertyPath);
    QString text = QStringLiteral("Error reading ") + (where.isEmpty() ? QStringLiteral("stream") : where);
    // Once the component exists, its meta-object names the class; before that, the class name read
    // from the record is used.
    const QString className = m_classMeta ? QString::fromLatin1(m_classMeta->className()) : m_className;
    if (!className.isEmpty())
        text += QStringLiteral(" (") + className + QLatin1Char(')');
    text += QStringLiteral(" at offset %1: ").arg(m_baseOffset + Position());
    return text;
}

template <class E> void TReader::fail(const QString& message) const
{
    throw E(context() + message);
}
// Explicit instantiations for the two exception types thrown through fail, since the template body
// exists only in this file.
template void TReader::fail<EReadError>(const QString&) const;
template void TReader::fail<EClassNotFound>(const QString&) const;

void TReader::Error(const QString& message) const
{
    fail<EReadError>(message);
}

void TReader::enterNesting()
{
    // The increment is undone before the error, so a rejected level is not counted.
    if (++m_nesting > kMaxNesting) {
        --m_nesting;
        Error(QStringLiteral("Invalid stream format: nested more than %1 levels deep").arg(kMaxNesting));
    }
}

// --- low level -----------------------------------------------------------------------------

bool TReader::fill()
{
    // Adding the consumed buffer's length moves m_bufferStart to the device position of the new
    // block. An empty read means the data has ended.
    m_bufferStart += m_buffer.size();
    m_buffer = m_device.read(kBufferSize);
    m_bufferPos = 0;
    return !m_buffer.isEmpty();
}

qint64 TReader::remaining() const
{
    // -1 means unknown: a sequential device cannot report what is left, so callers skip length
    // checks and grow as data arrives.
    if (m_device.isSequential())
        return -1;
    const qint64 inDevice = m_device.size() - (m_bufferStart + m_buffer.size());
    // The unread bytes in the buffer plus the device bytes after it; the clamp keeps a device
    // shorter than the buffer end from giving a negative count. Example: size 10000, with a buffer
    // at 4096 holding 4096 bytes of which 100 are read, gives 3996 + 1808 = 5804.
    return (m_buffer.size() - m_bufferPos) + qMax<qint64>(0, inDevice);
}

quint8 TReader::readByte()
{
    if (m_bufferPos >= m_buffer.size() && !fill())
        Error(QStringLiteral("Unexpected end of stream"));
    return quint8(m_buffer.at(m_bufferPos++));
}

quint8 TReader::peekByte()
{
    if (m_bufferPos >= m_buffer.size() && !fill())
        Error(QStringLiteral("Unexpected end of stream"));
    return quint8(m_buffer.at(m_bufferPos));
}

void TReader::readRaw(char* data, qint64 size)
{
    // Copies across as many refills as needed. If the data ends before `size` bytes arrive it is
    // an error, with part of the data already written.
    while (size > 0) {
        if (m_bufferPos >= m_buffer.size() && !fill())
            Error(QStringLiteral("Unexpected end of stream"));
        const qint64 n = qMin<qint64>(size, m_buffer.size() - m_bufferPos);
        std::memcpy(data, m_buffer.constData() + m_bufferPos, size_t(n));
        // n is at most the bytes left in the buffer, so it fits in int.
        m_bufferPos += int(n);
        data += n;
        size -= n;
    }
}

QByteArray TReader::readBytes(qint64 size)
{
    const qint64 left = remaining();
    // Checked before any allocation, so a corrupt length on a random-access device fails instead
    // of resizing to it.
    if (left >= 0 && size > left)
        Error(QStringLiteral("Unexpected end of stream: %1 bytes expected, %2 remain").arg(size).arg(left));
    QByteArray result;
    if (left >= 0) {
        result.resize(size);
        readRaw(result.data(), size);
        return result;
    }
    // Sequential device: grow with the data that really arrives.
    while (result.size() < size) {
        // Example: a size of 150000 is read in chunks of 65536, 65536 and 18928, each resized just
        // before its data is read.
        const qint64 n = qMin(size - result.size(), kSequentialChunk);
        const qsizetype at = result.size();
        result.resize(at + n);
        readRaw(result.data() + at, n);
    }
    return result;
}

quint32 TReader::readLength()
{
    quint8 b[4];
    readRaw(reinterpret_cast<char*>(b), 4);
    // Little-endian: the bytes 01 02 00 00 give 0x0201 = 513.
    return quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24);
}

void TReader::FlushBuffer()
{
    // A seek is needed only when read-ahead bytes remain; otherwise the device already sits right
    // after the buffer.
    if (!m_device.isSequential() && m_bufferPos < m_buffer.size())
        m_device.seek(m_bufferStart + m_bufferPos);
    // m_bufferStart now names the next unconsumed byte, so Position() is the same before and after
    // the flush.
    m_bufferStart += m_bufferPos;
    m_buffer.clear();
    m_bufferPos = 0;
}

// --- values --------------------------------------------------------------------------------

void TReader::ReadSignature()
{
    char sig[4];
    readRaw(sig, 4);
    if (std::memcmp(sig, kFilerSignature, 4) != 0)
        Error(QStringLiteral("Invalid stream format: the signature TPF0 is missing"));
}

void TReader::ReadPrefix(TFilerFlags& flags, int& childPos)
{
    flags = {};
    const quint8 b = peekByte();
    // A prefix byte has its high four bits set, and the low four are the flags: 0xF3 gives flags
    // 3, while 0x54 is no prefix. A non-prefix byte is left unread and the flags stay empty.
    if ((b & 0xF0) != 0xF0)
        return;
    readByte();
    flags = TFilerFlags(b & 0x0F);
    // childPos is written only when the flags say a position follows, so callers preset it to -1.
    if (flags & ffChildPos)
        childPos = ReadInteger();
}

TValueType TReader::ReadValue()
{
    const quint8 b = readByte();
    // Bytes beyond kLastValueType are no value type, so corrupt data fails here rather than
    // becoming an out-of-range enum.
    if (b > kLastValueType)
        Error(QStringLiteral("Invalid stream format: unknown value type %1").arg(b));
    return TValueType(b);
}

TValueType TReader::NextValue()
{
    const quint8 b = peekByte();
    if (b > kLastValueType)
        Error(QStringLiteral("Invalid stream format: unknown value type %1").arg(b));
    return TValueType(b);
}

void TReader::CheckValue(TValueType expected)
{
    const TValueType found = ReadValue();
    if (found != expected)
        Error(QStringLiteral("Invalid value type %1 where %2 was expected")
                  .arg(valueTypeName(found), valueTypeName(expected)));
}

bool TReader::EndOfList()
{
    // Compares the raw byte without checking it as a value type, so a corrupt byte fails at the
    // next ReadValue rather than here.
    return peekByte() == vaNull;
}

void TReader::ReadListBegin()
{
    CheckValue(vaList);
}

void TReader::ReadListEnd()
{
    CheckValue(vaNull);
}

int TReader::readShortString(char* data)
{
    const int length = readByte();
    // Fast path when the whole string is already buffered; otherwise readRaw refills. The length
    // byte allows up to 255 bytes, which the caller's buffer must hold.
    if (m_bufferPos + length <= m_buffer.size()) {
        std::memcpy(data, m_buffer.constData() + m_bufferPos, size_t(length));
        m_bufferPos += length;
    } else {
        readRaw(data, length);
    }
    return length;
}

QString TReader::ReadStr()
{
    char data[kMaxShortString];
    const int length = readShortString(data);
    // Each byte of a short string becomes one Latin-1 character.
    return QString::fromLatin1(data, length);
}

QString TReader::ReadString()
{
    const TValueType type = ReadValue();
    switch (type) {
    case vaString:
        return ReadStr();
    case vaLString:
        return QString::fromLatin1(readBytes(readLength()));
    case vaUTF8String:
        return QString::fromUtf8(readBytes(readLength()));
    case vaWString: {
        const qint64 count = readLength();
        // count is at most 2^32-1, so doubling it cannot overflow qint64, and readBytes checks the
        // result against the remaining bytes before allocating.
        const QByteArray bytes = readBytes(count * 2);
        QString s(count, Qt::Uninitialized);
        for (qint64 i = 0; i < count; ++i)
            s[i] = QChar(char16_t(quint8(bytes[2 * i]) | (quint8(bytes[2 * i + 1]) << 8)));
        return s;
    }
    default:
        // Error never returns, so no value is needed after the switch.
        Error(QStringLiteral("Invalid value type %1 where a string was expected").arg(valueTypeName(type)));
    }
}

QString TReader::ReadIdent()
{
    const TValueType type = ReadValue();
    switch (type) {
    case vaIdent:
        return ReadStr();
    // Value types that carry no text still stand for identifiers here and are returned by their
    // names.
    case vaFalse:
        return QStringLiteral("False");
    case vaTrue:
        return QStringLiteral("True");
    case vaNil:
        return QStringLiteral("nil");
    case vaNull:
        return QStringLiteral("Null");
    default:
        Error(QStringLiteral("Invalid value type %1 where an identifier was expected").arg(valueTypeName(type)));
    }
}

qint64 TReader::ReadInt64()
{
    const TValueType type = ReadValue();
    switch (type) {
    case vaInt8: {
        // Each width is sign-extended: the byte FF gives -1, and the bytes FF 7F as vaInt16 give
        // 32767.
        return qint8(readByte());
    }
    case vaInt16: {
        quint8 b[2];
        readRaw(reinterpret_cast<char*>(b), 2);
        return qint16(quint16(b[0] | (b[1] << 8)));
    }
    case vaInt32:
        // The unsigned length is reinterpreted as signed: FF FF FF FF gives -1.
        return qint32(readLength());
    case vaInt64: {
        quint8 b[8];
        readRaw(reinterpret_cast<char*>(b), 8);
        quint64 v = 0;
        // The bytes are stored least significant first, so the loop starts at the last one and
        // shifts each in.
        for (int i = 7; i >= 0; --i)
            v = (v << 8) | b[i];
        return qint64(v);
    }
    default:
        Error(QStringLiteral("Invalid value type %1 where an integer was expected").arg(valueTypeName(type)));
    }
}

qint32 TReader::ReadInteger()
{
    const qint64 v = ReadInt64();
    // ReadInt64 also accepts vaInt64, so a value beyond 32 bits is rejected here rather than
    // truncated.
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        Error(QStringLiteral("Integer %1 is out of range").arg(v));
    return qint32(v);
}

bool TReader::ReadBoolean()
{
    const TValueType type = ReadValue();
    if (type == vaTrue)
        return true;
    if (type == vaFalse)
        return false;
    Error(QStringLiteral("Invalid value type %1 where True or False was expected").arg(valueTypeName(type)));
}

Extended80 TReader::ReadExtended()
{
    CheckValue(vaExtended);
    Extended80 e;
    // The ten bytes are kept as stored; Extended80 does the conversion to double.
    readRaw(reinterpret_cast<char*>(e.bytes.data()), 10);
    return e;
}

double TReader::ReadFloat()
{
    // Peeks first so that each branch's reader consumes its own type byte. A vaCurrency value is
    // the amount times 10,000, so a stored 12345 reads as 1.2345.
    switch (NextValue()) {
    case vaExtended:
        return ReadExtended().toDouble();
    case vaSingle:
        return ReadSingle();
    case vaDate:
        return ReadDate();
    case vaCurrency:
        return double(ReadCurrency()) / 10000.0;
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64:
        return double(ReadInt64());
    default:
        Error(QStringLiteral("Invalid value type %1 where a number was expected").arg(valueTypeName(NextValue())));
    }
}

float TReader::ReadSingle()
{
    // Any other numeric type goes through ReadFloat and is narrowed, so an integer can fill a
    // single-precision property. ReadFloat calls back here only for vaSingle, so the two never
    // loop.
    if (NextValue() != vaSingle)
        return float(ReadFloat());
    ReadValue();
    // readLength assembles the four bytes in little-endian order, and memcpy reinterprets them as
    // the float's bits.
    quint32 bits = readLength();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

qint64 TReader::ReadCurrency()
{
    const TValueType type = NextValue();
    // A stored integer is the whole amount and is scaled here: 5 reads as 50000. The limit keeps v
    // * 10000 within qint64.
    if (type == vaInt8 || type == vaInt16 || type == vaInt32 || type == vaInt64) {
        const qint64 v = ReadInt64();
        constexpr qint64 limit = std::numeric_limits<qint64>::max() / 10000;
        if (v > limit || v < -limit)
            Error(QStringLiteral("Currency value %1 is out of range").arg(v));
        return v * 10000;
    }
    CheckValue(vaCurrency);
    quint8 b[8];
    readRaw(reinterpret_cast<char*>(b), 8);
    quint64 v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | b[i];
    // A vaCurrency value is stored already scaled and is returned unchanged.
    return qint64(v);
}

double TReader::ReadDate()
{
    // Other numbers are read through ReadFloat, which calls back here only for vaDate.
    if (NextValue() != vaDate)
        return ReadFloat();
    ReadValue();
    quint8 b[8];
    readRaw(reinterpret_cast<char*>(b), 8);
    quint64 v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | b[i];
    double d;
    std::memcpy(&d, &v, 8);
    return d;
}

QByteArray TReader::ReadBinary()
{
    CheckValue(vaBinary);
    return readBytes(readLength());
}

QStringList TReader::ReadSet()
{
    CheckValue(vaSet);
    QStringList elements;
    for (;;) {
        // The elements are short strings ended by an empty one, which is consumed too.
        const QString element = ReadStr();
        if (element.isEmpty())
            return elements;
        elements.append(element);
    }
}

void TReader::SkipValue()
{
    // Skips by type without building values. Lists and collections recurse through SkipValue, and
    // each level counts toward the nesting limit.
    enterNesting();
    const TValueType type = ReadValue();
    auto skip = [this](qint64 n) {
        // skip checks the length the same way readBytes does, then reads through a fixed scratch
        // buffer so that a long value never allocates.
        const qint64 left = remaining();
        if (left >= 0 && n > left)
            Error(QStringLiteral("Unexpected end of stream: %1 bytes expected, %2 remain").arg(n).arg(left));
        char scratch[256];
        while (n > 0) {
            const qint64 step = qMin<qint64>(n, sizeof scratch);
            readRaw(scratch, step);
            n -= step;
        }
    };
    switch (type) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil:
        break;
    case vaList:
        while (!EndOfList())
            SkipValue();
        ReadListEnd();
        break;
    case vaInt8:
        skip(1);
        break;
    case vaInt16:
        skip(2);
        break;
    case vaInt32:
    case vaSingle:
        skip(4);
        break;
    case vaInt64:
    case vaCurrency:
    case vaDate:
        skip(8);
        break;
    case vaExtended:
        skip(10);
        break;
    case vaString:
    case vaIdent:
        // vaString and vaIdent carry a one-byte length, the long strings and binary a four-byte
        // one, and vaWString counts two-byte units.
        skip(readByte());
        break;
    case vaBinary:
    case vaLString:
    case vaUTF8String:
        skip(readLength());
        break;
    case vaWString:
        skip(qint64(readLength()) * 2);
        break;
    case vaSet:
        while (!ReadStr().isEmpty()) {
        }
        break;
    case vaCollection:
        while (!EndOfList()) {
            // A collection item may start with an integer index before its property list, in which
            // each property is a name followed by a value.
            const TValueType next = NextValue();
            if (next == vaInt8 || next == vaInt16 || next == vaInt32)
                ReadInteger();
            ReadListBegin();
            while (!EndOfList()) {
                ReadStr();
                SkipValue();
            }
            ReadListEnd();
        }
        ReadListEnd();
        break;
    }
    leaveNesting();
}

// --- components ----------------------------------------------------------------------------

namespace {
// Opens a reference scope and, unless finish() is reached, aborts it when an error unwinds.
class ReferenceScope
{
public:
    ReferenceScope(TReader& reader, std::function<void()> abort) : m_reader(reader), m_abort(std::move(abort))
    {
        m_reader.BeginReferences();
    }
    // The abort callback runs only when finish() was not reached, that is, when an exception
    // leaves the scope.
    ~ReferenceScope()
    {
        if (!m_finished)
            m_abort();
    }
    void finish()
    {
        // Marked before EndReferences runs, so a throw from it does not abort a second time
        // through the destructor; EndReferences aborts on its own failures.
        m_finished = true;
        m_reader.EndReferences();
    }

private:
    TReader& m_reader;
    std::function<void()> m_abort;
    bool m_finished = false;
};
}

void TReader::BeginReferences()
{
    ++m_referenceDepth;
}

void TReader::EndReferences()
{
    // Only the outermost EndReferences does the work, and an extra call at depth 0 is ignored.
    if (m_referenceDepth <= 0 || --m_referenceDepth > 0)
        return;
    try {
        resolveFixups();
        // The loop walks a copy, so nothing done to m_loaded during Loaded() changes what is
        // iterated.
        const auto loaded = m_loaded;
        m_loaded.clear();
        m_created.clear();
        for (const QPointer<TComponent>& c : loaded) {
            // QPointer turns components deleted since they were read into null, and they are
            // skipped.
            if (!c)
                continue;
            c->setStateFlag(TComponent::Reading, false);
            try {
                c->Loaded();
            } catch (const EStreamError&) {
                // Stream errors pass through unchanged; other component-model errors are rewrapped
                // with the component's name and class.
                throw;
            } catch (const EComponentModelError& e) {
                throw EReadError(
                    QStringLiteral("Error reading %1 (%2): %3").arg(c->Name(), c->ClassName(), e.message()));
            }
        }
    } catch (...) {
        // After a failure in resolving or in Loaded(), abortReferences empties the fixups and
        // lists and leaves the depth at 0 before the error propagates.
        m_referenceDepth = 1;
        abortReferences();
        throw;
    }
}

void TReader::abortReferences()
{
    // Components that were read completely stay; they leave the loading state without Loaded(),
    // since their references were never resolved.
    for (const QPointer<TComponent>& c : std::as_const(m_loaded)) {
        if (c) {
            c->setStateFlag(TComponent::Loading, false);
            c->setStateFlag(TComponent::Reading, false);
        }
    }
    m_loaded.clear();
    m_created.clear();
    m_fixups.clear();
    m_referenceDepth = 0;
}

void TReader::setComponentName(TComponent* component, QString name)
{
    // The hook may rewrite `name`, which is taken by value, so the change stays local to this
    // call.
    if (OnSetName)
        OnSetName(*this, component, name);
    try {
        component->SetName(name);
    } catch (const EStreamError&) {
        throw;
    } catch (const EComponentModelError& e) {
        Error(e.message());
    }
}

// The class a record names, which the reader may create; EClassNotFound when nobody registered it.
const QMetaObject* TReader::createComponentClass(const QString& className)
{
    const QMetaObject* meta = GetClass(className);
    if (!meta)
        fail<EClassNotFound>(QStringLiteral("Class %1 not found").arg(className));
    // A class that exists but is not a component is an EReadError, not EClassNotFound.
    if (!meta->inherits(&TComponent::staticMetaObject))
        Error(QStringLiteral("Class %1 is not a component class").arg(className));
    return meta;
}

TComponent* TReader::ReadRootComponent(TComponent* root)
{
    ReadSignature();
    TFilerFlags flags;
    int childPos = -1;
    // The prefix is consumed so the stream advances past it; the root does not use its flags.
    ReadPrefix(flags, childPos);
    const QString className = ReadStr();
    const QString name = ReadStr();
    m_className = className;
    m_classMeta = nullptr;
    // The path restarts at the root, under its name, or under its class when it has none.
    m_componentPath = QStringList{name.isEmpty() ? className : name};
    m_propertyPath.clear();

    bool created = false;
    if (!root) {
        const QMetaObject* meta = createComponentClass(className);
        try {
            root = CreateComponent(meta, nullptr);
        } catch (const EComponentModelError& e) {
            Error(e.message());
        }
        created = true;
    }
    // guard lets the handler below delete a root created here only if it still exists.
    QPointer<TComponent> guard(root);
    m_root = root;
    try {
        const auto read = [&] {
            // The scope lives inside the lambda, so references are resolved and Loaded() runs
            // within any root read wrapper.
            ReferenceScope scope(*this, [this] { abortReferences(); });
            root->setStateFlag(TComponent::Loading);
            root->setStateFlag(TComponent::Reading);
            // The root is no new component: its name is taken as stored, without the OnSetName hook
            // (which renames pasted components), and a root under design keeps the name it has.
            if (!root->isDesigning()) {
                try {
                    root->SetName(name);
                } catch (const EComponentModelError& e) {
                    Error(e.message());
                }
            }
            // The root is listed with the other components, so it also gets Loaded() at the end of
            // the scope.
            m_loaded.append(root);
            m_classMeta = root->metaObject();
            readData(root);
            root->setStateFlag(TComponent::Reading, false);
            scope.finish();
        };
        if (rootReadWrapper())
            rootReadWrapper()(root, read);
        else
            read();
    } catch (...) {
        // Only a root created here is freed on error; a root passed in stays with its caller.
        if (created && guard)
            delete root;
        throw;
    }
    FlushBuffer();
    return root;
}

void TReader::ReadComponents(TComponent* owner, TComponent* parent, const ComponentProc& proc)
{
    // The owner is also the root, so references resolve against it unless a lookup root was set.
    m_root = owner;
    m_owner = owner;
    m_parent = parent;
    // One scope covers all records, so references between top-level components resolve together
    // after the end marker.
    ReferenceScope scope(*this, [this] { abortReferences(); });
    while (!EndOfList()) {
        // Context is reset for each record, so messages name only the current top-level component.
        m_componentPath.clear();
        m_className.clear();
        m_classMeta = nullptr;
        m_propertyPath.clear();
        ReadSignature();
        TComponent* component = ReadComponent(nullptr);
        if (proc)
            proc(component);
    }
    ReadListEnd();
    scope.finish();
    FlushBuffer();
}

TComponent* TReader::ReadComponent(TComponent* component)
{
    // Called outside any scope, it opens one and recurses, so a lone record still gets its
    // references resolved and Loaded() called. The nested call then finds the depth above 0.
    if (m_referenceDepth == 0) {
        ReferenceScope scope(*this, [this] { abortReferences(); });
        TComponent* result = ReadComponent(component);
        scope.finish();
        return result;
    }
    enterNesting();
    // The enclosing record's context is saved and restored after this record is read. The property
    // path is cleared because the enclosing property does not apply to this record.
    const QString savedClass = m_className;
    const QMetaObject* savedMeta = m_classMeta;
    const QByteArray savedProperty = m_propertyPath;
    m_propertyPath.clear();

    TFilerFlags flags;
    int childPos = -1;
    ReadPrefix(flags, childPos);
    const QString className = ReadStr();
    const QString name = ReadStr();
    m_className = className;
    m_classMeta = nullptr;
    m_componentPath.append(name.isEmpty() ? className : name);

    // Components are owned by Owner() when it is set, otherwise by Root().
    TComponent* owner = m_owner ? m_owner : m_root;
    TComponent* result = component;
    bool found = false;
    // An inherited record names a component the owner already has and is read into it. When none
    // has that name, a new component is created below.
    if (!result && flags.testFlag(ffInherited) && owner) {
        result = owner->FindComponent(name);
        found = result != nullptr;
    }
    // createdMark is where this record's creations begin in m_created, so a failure frees only
    // those, nested ones included.
    const qsizetype createdMark = m_created.size();
    if (!result) {
        const QMetaObject* meta = createComponentClass(className);
        try {
            result = CreateComponent(meta, owner);
        } catch (const EComponentModelError& e) {
            Error(e.message());
        }
        m_created.append(result);
    }
    // True also when an inherited lookup failed and a component was made. Only then is the name
    // set and cleanup done on failure.
    const bool created = !component && !found;

    try {
        result->setStateFlag(TComponent::Loading);
        if (flags.testFlag(ffInline))
            result->setStateFlag(TComponent::Inline);
        if (created)
            setComponentName(result, name);
        // A component made here is new to the list; one read into may be there already.
        if (created || !m_loaded.contains(result))
            m_loaded.append(result);
        result->setStateFlag(TComponent::Reading);
        m_classMeta = result->metaObject();
        if (m_parent) {
            try {
                result->SetParentComponent(m_parent);
            } catch (const EStreamError&) {
                throw;
            } catch (const EComponentModelError& e) {
                Error(e.message());
            }
            // A component that lives inside a parent but did not take this one (a control inside
            // a label) would be left without parent and dropped by the next write.
            if (!component && result->HasParent() && result->GetParentComponent() != m_parent)
                Error(QStringLiteral("%1 (%2) cannot hold %3").arg(m_parent->Name(), m_parent->ClassName(), name));
        }
        readData(result);
        result->setStateFlag(TComponent::Reading, false);
        // Child order is applied after the properties and children are read, using the position
        // from the prefix.
        if (flags.testFlag(ffChildPos) && m_parent)
            m_parent->SetChildOrder(result, childPos);
    } catch (...) {
        if (created) {
            // Free what this record created, the innermost first, so nothing half-read remains.
            for (qsizetype i = m_created.size() - 1; i >= createdMark; --i) {
                // Entries already deleted are null through QPointer and are skipped.
                if (TComponent* c = m_created.at(i))
                    delete c;
            }
            m_created.resize(createdMark);
        }
        throw;
    }
    m_componentPath.removeLast();
    m_className = savedClass;
    m_classMeta = savedMeta;
    m_propertyPath = savedProperty;
    leaveNesting();
    return result;
}

void TReader::readData(TComponent* instance)
{
    // A record holds properties up to an end marker, then child records up to another. The
    // children get this instance as their parent component.
    while (!EndOfList())
        readProperty(instance);
    ReadListEnd();
    // Cleared so that messages about a child do not carry the last property read.
    m_propertyPath.clear();
    TComponent* savedParent = m_parent;
    m_parent = instance;
    while (!EndOfList())
        ReadComponent(nullptr);
    ReadListEnd();
    m_parent = savedParent;
}

void TReader::ReadCollection(TCollection* collection)
{
    // The item list follows the vaCollection byte and is read by readCollectionInto.
    CheckValue(vaCollection);
    readCollectionInto(collection);
}
