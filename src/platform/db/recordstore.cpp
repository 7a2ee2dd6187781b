#include "platform/db/recordstore.h"

#include "platform/db/variantslot.h"

#include <QBuffer>
#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>
#include <QVarLengthArray>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>

#include <sys/mman.h>

namespace {

// The type byte of a packed value.
enum Tag : quint8 {
    kInvalid,   // null without a type
    kTypedNull, // null of a type: u32 type id
    kFalse,
    kTrue,
    kInt32,         // 4 bytes
    kInt64,         // 8 bytes
    kDouble,        // 8 bytes
    kDate,          // i32 Julian day
    kTime,          // i32 milliseconds since midnight
    kLocalDateTime, // i32 Julian day, i32 milliseconds
    kUtcDateTime,   // i32 Julian day, i32 milliseconds
    kLatin1,        // u32 length, one byte a character
    kUtf16,         // u32 length, two bytes a character
    kBytes,         // u32 length, the bytes
    kStreamed,      // u32 length, the value through QDataStream
    // Shorter forms the direct adds write, for the values a large result is mostly made of.
    kInt64In32,   // i32, read back as a 64-bit integer
    kLatin1Short, // u8 length, one byte a character
};

// The longest text kLatin1Short holds.
constexpr size_t kShortText = 255;

// Copies `n` UTF-16 characters to `dst` as Latin-1 while checking that they fit (one pass the
// compiler vectorises); false when one does not, and the copy is then to be written again as UTF-16.
inline bool narrowToLatin1(const char16_t* src, size_t n, char* dst)
{
    char16_t high = 0;
    for (size_t i = 0; i < n; ++i) {
        high |= src[i];
        dst[i] = char(src[i]);
    }
    return high <= 0xFF;
}

template <class T> void put(QByteArray& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <class T> T get(const char*& p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    p += sizeof value;
    return value;
}

bool fitsInt32(qint64 v)
{
    return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
}

void putLength(QByteArray& out, qsizetype n)
{
    put<quint32>(out, quint32(n));
}

void packStreamed(QByteArray& out, const QVariant& v)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << v;
    out.append(char(kStreamed));
    putLength(out, bytes.size());
    out.append(bytes);
}

void packValue(QByteArray& out, const QVariant& v)
{
    if (!v.isValid()) {
        out.append(char(kInvalid));
        return;
    }
    if (v.isNull()) {
        out.append(char(kTypedNull));
        put<quint32>(out, quint32(v.metaType().id()));
        return;
    }
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        out.append(char(v.toBool() ? kTrue : kFalse));
        return;
    case QMetaType::Int:
        out.append(char(kInt32));
        put<qint32>(out, *static_cast<const int*>(v.constData()));
        return;
    case QMetaType::LongLong:
        out.append(char(kInt64));
        put<qint64>(out, *static_cast<const qlonglong*>(v.constData()));
        return;
    case QMetaType::Double:
        out.append(char(kDouble));
        put<double>(out, *static_cast<const double*>(v.constData()));
        return;
    case QMetaType::QDate: {
        const qint64 day = static_cast<const QDate*>(v.constData())->toJulianDay();
        if (!fitsInt32(day))
            break;
        out.append(char(kDate));
        put<qint32>(out, qint32(day));
        return;
    }
    case QMetaType::QTime: {
        const QTime& t = *static_cast<const QTime*>(v.constData());
        if (!t.isValid())
            break;
        out.append(char(kTime));
        put<qint32>(out, t.msecsSinceStartOfDay());
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime& dt = *static_cast<const QDateTime*>(v.constData());
        const Qt::TimeSpec spec = dt.timeSpec();
        if (!dt.isValid() || (spec != Qt::LocalTime && spec != Qt::UTC) || !fitsInt32(dt.date().toJulianDay()))
            break;
        out.append(char(spec == Qt::UTC ? kUtcDateTime : kLocalDateTime));
        put<qint32>(out, qint32(dt.date().toJulianDay()));
        put<qint32>(out, dt.time().msecsSinceStartOfDay());
        return;
    }
    case QMetaType::QString: {
        const QString& text = *static_cast<const QString*>(v.constData());
        // Copied as Latin-1 while checking that it fits (one pass the compiler vectorises);
        // text that does not fit is written again as UTF-16.
        const qsizetype start = out.size();
        out.append(char(kLatin1));
        putLength(out, text.size());
        const qsizetype at = out.size();
        out.resize(at + text.size());
        char* dst = out.data() + at;
        const auto* src = reinterpret_cast<const char16_t*>(text.utf16());
        char16_t high = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            high |= src[i];
            dst[i] = char(src[i]);
        }
        if (high > 0xFF) {
            out.truncate(start);
            out.append(char(kUtf16));
            putLength(out, text.size());
            out.append(reinterpret_cast<const char*>(src), text.size() * qsizetype(sizeof(char16_t)));
        }
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray& bytes = *static_cast<const QByteArray*>(v.constData());
        out.append(char(kBytes));
        putLength(out, bytes.size());
        out.append(bytes);
        return;
    }
    default:
        break;
    }
    packStreamed(out, v);
}

// Reads one value at `p` and moves `p` past it; with `skip` only moves.
QVariant unpackValue(const char*& p, bool skip = false)
{
    const Tag tag = Tag(quint8(*p++));
    switch (tag) {
    case kInvalid:
        return QVariant();
    case kTypedNull: {
        const quint32 id = get<quint32>(p);
        return skip ? QVariant() : QVariant(QMetaType(int(id)));
    }
    case kFalse:
        return QVariant(false);
    case kTrue:
        return QVariant(true);
    case kInt32:
        return QVariant(int(get<qint32>(p)));
    case kInt64:
        return QVariant(qlonglong(get<qint64>(p)));
    case kInt64In32:
        return QVariant(qlonglong(get<qint32>(p)));
    case kDouble:
        return QVariant(get<double>(p));
    case kDate:
        return QVariant(QDate::fromJulianDay(get<qint32>(p)));
    case kTime:
        return QVariant(QTime::fromMSecsSinceStartOfDay(get<qint32>(p)));
    case kLocalDateTime:
    case kUtcDateTime: {
        const qint32 day = get<qint32>(p);
        const qint32 ms = get<qint32>(p);
        if (skip)
            return QVariant();
        return QVariant(QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(ms),
                                  tag == kUtcDateTime ? Qt::UTC : Qt::LocalTime));
    }
    case kLatin1:
    case kLatin1Short: {
        const quint32 n = tag == kLatin1Short ? quint8(*p++) : get<quint32>(p);
        const char* text = p;
        p += n;
        return skip ? QVariant() : QVariant(QString::fromLatin1(text, qsizetype(n)));
    }
    case kUtf16: {
        const quint32 n = get<quint32>(p);
        const char* text = p;
        p += qsizetype(n) * qsizetype(sizeof(char16_t));
        if (skip)
            return QVariant();
        QString out(qsizetype(n), Qt::Uninitialized);
        std::memcpy(out.data(), text, size_t(n) * sizeof(char16_t));
        return QVariant(out);
    }
    case kBytes: {
        const quint32 n = get<quint32>(p);
        const char* bytes = p;
        p += n;
        return skip ? QVariant() : QVariant(QByteArray(bytes, qsizetype(n)));
    }
    case kStreamed: {
        const quint32 n = get<quint32>(p);
        const char* bytes = p;
        p += n;
        if (skip)
            return QVariant();
        QVariant v;
        QDataStream stream(QByteArray::fromRawData(bytes, qsizetype(n)));
        stream >> v;
        return v;
    }
    }
    return QVariant();
}

} // namespace

namespace {

// A packed block: u32 size of the whole block, u32 count, the values.
constexpr size_t kBlockHeader = 2 * sizeof(quint32);
// The first chunks of an arena are of this size (a larger block gets a chunk of its own) ...
constexpr size_t kChunkSize = 256 * 1024;
// ... and once it has this many bytes, it takes large chunks whose memory the system is asked to
// back with huge pages. A store that grows past a megabyte is likely to grow much further, and
// every small page costs it a fault.
constexpr size_t kSmallChunkBytes = 1024 * 1024;
constexpr size_t kLargeChunkSize = 8 * 1024 * 1024;
constexpr size_t kHugePage = 2 * 1024 * 1024;
constexpr size_t kRowAlignment = alignof(std::max_align_t);
} // namespace

void TRecordArena::moveToNewChunk(size_t written, size_t more)
{
    // The memory is not cleared (records are written before they are read). A huge page starts
    // on a boundary of its size: a large chunk starts at the first boundary of its block, and the
    // bytes before it are never touched (so never made resident).
    const size_t atLeast = 2 * (written + more);
    char* start = nullptr;
    if (m_chunkBytes < kSmallChunkBytes || atLeast > kLargeChunkSize) {
        m_left = std::max(kChunkSize, atLeast);
        m_chunks.emplace_back(new char[m_left]);
        start = m_chunks.back().get();
    } else {
        m_chunks.emplace_back(new char[kLargeChunkSize + kHugePage]);
        const auto at = reinterpret_cast<std::uintptr_t>(m_chunks.back().get());
        start = m_chunks.back().get() + ((kHugePage - at % kHugePage) % kHugePage);
        madvise(start, kLargeChunkSize, MADV_HUGEPAGE);
        m_left = kLargeChunkSize;
    }
    m_chunkBytes += m_left;
    // The block so far moves along (before the first chunk it has no bytes yet, only a count of
    // the header's); the old chunk's tail stays unused.
    if (written > 0 && m_free)
        std::memcpy(start, m_free, written);
    m_free = start;
}

void TRecordArena::expect(size_t bytes)
{
    if (bytes > kSmallChunkBytes)
        m_chunkBytes = std::max(m_chunkBytes, kSmallChunkBytes);
}

void* TRecordArena::allocate(size_t bytes)
{
    bytes = (bytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    for (auto& [size, blocks] : m_spare) {
        if (size == bytes && !blocks.empty()) {
            void* block = blocks.back();
            blocks.pop_back();
            return block;
        }
    }
    // Index blocks are aligned; the records' blocks before them are not.
    const size_t pad = (kRowAlignment - reinterpret_cast<std::uintptr_t>(m_free) % kRowAlignment) % kRowAlignment;
    if (pad + bytes > m_left) {
        room(0, bytes); // a new chunk, whose start is aligned
        return take(bytes);
    }
    take(pad);
    return take(bytes);
}

void TRecordArena::deallocate(void* block, size_t bytes)
{
    bytes = (bytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    for (auto& [size, blocks] : m_spare) {
        if (size == bytes) {
            blocks.push_back(block);
            return;
        }
    }
    m_spare.push_back({bytes, {block}});
}

namespace {
// Blocks left behind by changes are reclaimed when they outweigh the live ones and pass this.
constexpr size_t kReclaimAfter = 1024 * 1024;

quint32 blockSize(const char* block)
{
    return get<quint32>(block);
}

int blockCount(const char* block)
{
    const char* p = block + sizeof(quint32);
    return block ? int(get<quint32>(p)) : 0;
}

// unpackValue into an existing value, reusing its storage where it can.
void unpackInto(const char*& p, QVariant& slot)
{
    const Tag tag = Tag(quint8(*p));
    switch (tag) {
    case kLatin1:
    case kLatin1Short: {
        ++p;
        const quint32 n = tag == kLatin1Short ? quint8(*p++) : get<quint32>(p);
        const char* latin1 = p;
        p += n;
        setSlotText(slot, qsizetype(n), [latin1, n](char16_t* out) {
            for (quint32 i = 0; i < n; ++i)
                out[i] = char16_t(uchar(latin1[i]));
        });
        return;
    }
    case kUtf16: {
        ++p;
        const quint32 n = get<quint32>(p);
        const char* utf16 = p;
        p += qsizetype(n) * qsizetype(sizeof(char16_t));
        setSlotText(slot, qsizetype(n),
                    [utf16, n](char16_t* out) { std::memcpy(out, utf16, size_t(n) * sizeof(char16_t)); });
        return;
    }
    case kInt32: {
        ++p;
        setSlotValue(slot, int(get<qint32>(p)));
        return;
    }
    case kInt64: {
        ++p;
        setSlotValue(slot, qlonglong(get<qint64>(p)));
        return;
    }
    case kInt64In32: {
        ++p;
        setSlotValue(slot, qlonglong(get<qint32>(p)));
        return;
    }
    case kDouble: {
        ++p;
        setSlotValue(slot, get<double>(p));
        return;
    }
    case kDate: {
        ++p;
        setSlotValue(slot, QDate::fromJulianDay(get<qint32>(p)));
        return;
    }
    default:
        slot = unpackValue(p);
    }
}

void unpackBlock(const char* block, QList<QVariant>& out)
{
    const int n = blockCount(block);
    out.resize(n);
    const char* p = block + kBlockHeader;
    for (int i = 0; i < n; ++i)
        unpackInto(p, out[i]);
}

} // namespace

namespace {

// The most bytes packValue writes for `v`; 0 for a kind packed through QDataStream, whose size
// is known only once it is written.
size_t packedBound(const QVariant& v, bool isNull)
{
    if (!v.isValid())
        return 1;
    if (isNull)
        return 1 + sizeof(quint32);
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return 1;
    case QMetaType::Int:
    case QMetaType::QDate:
    case QMetaType::QTime:
        return 1 + sizeof(qint64); // a date or time out of range is streamed
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QDateTime:
        return 1 + 2 * sizeof(qint64);
    case QMetaType::QString:
        return 1 + sizeof(quint32) + size_t(static_cast<const QString*>(v.constData())->size()) * sizeof(char16_t);
    case QMetaType::QByteArray:
        return 1 + sizeof(quint32) + size_t(static_cast<const QByteArray*>(v.constData())->size());
    default:
        return 0;
    }
}

// Writes one value of a kind packedBound() bounds at `out`; returns the bytes written, or 0
// when the value needs QDataStream after all (a date out of range, an invalid time).
size_t packDirect(char* out, const QVariant& v, bool isNull)
{
    char* p = out;
    const auto putRaw = [&p](auto value) {
        std::memcpy(p, &value, sizeof value);
        p += sizeof value;
    };
    if (!v.isValid()) {
        *p++ = char(kInvalid);
        return 1;
    }
    if (isNull) {
        *p++ = char(kTypedNull);
        putRaw(quint32(v.metaType().id()));
        return size_t(p - out);
    }
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        *p++ = char(*static_cast<const bool*>(v.constData()) ? kTrue : kFalse);
        break;
    case QMetaType::Int:
        *p++ = char(kInt32);
        putRaw(qint32(*static_cast<const int*>(v.constData())));
        break;
    case QMetaType::LongLong:
        *p++ = char(kInt64);
        putRaw(qint64(*static_cast<const qlonglong*>(v.constData())));
        break;
    case QMetaType::Double:
        *p++ = char(kDouble);
        putRaw(*static_cast<const double*>(v.constData()));
        break;
    case QMetaType::QDate: {
        const qint64 day = static_cast<const QDate*>(v.constData())->toJulianDay();
        if (!fitsInt32(day))
            return 0;
        *p++ = char(kDate);
        putRaw(qint32(day));
        break;
    }
    case QMetaType::QTime: {
        const QTime& t = *static_cast<const QTime*>(v.constData());
        if (!t.isValid())
            return 0;
        *p++ = char(kTime);
        putRaw(qint32(t.msecsSinceStartOfDay()));
        break;
    }
    case QMetaType::QDateTime: {
        const QDateTime& dt = *static_cast<const QDateTime*>(v.constData());
        const Qt::TimeSpec spec = dt.timeSpec();
        if (!dt.isValid() || (spec != Qt::LocalTime && spec != Qt::UTC) || !fitsInt32(dt.date().toJulianDay()))
            return 0;
        *p++ = char(spec == Qt::UTC ? kUtcDateTime : kLocalDateTime);
        putRaw(qint32(dt.date().toJulianDay()));
        putRaw(qint32(dt.time().msecsSinceStartOfDay()));
        break;
    }
    case QMetaType::QString: {
        const QString& text = *static_cast<const QString*>(v.constData());
        const auto n = size_t(text.size());
        const auto* src = reinterpret_cast<const char16_t*>(text.utf16());
        // Text that does not fit Latin-1 is written again as UTF-16, in the room reserved for it.
        const bool latin1 = narrowToLatin1(src, n, p + 1 + sizeof(quint32));
        *p++ = char(latin1 ? kLatin1 : kUtf16);
        putRaw(quint32(n));
        if (latin1) {
            p += n;
        } else {
            std::memcpy(p, src, n * sizeof(char16_t));
            p += n * sizeof(char16_t);
        }
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray& bytes = *static_cast<const QByteArray*>(v.constData());
        *p++ = char(kBytes);
        putRaw(quint32(bytes.size()));
        std::memcpy(p, bytes.constData(), size_t(bytes.size()));
        p += bytes.size();
        break;
    }
    default:
        return 0;
    }
    return size_t(p - out);
}

} // namespace

void TRecordStore::beginBlock()
{
    m_blockSize = kBlockHeader;
    m_blockCount = 0;
}

char* TRecordStore::room(size_t size)
{
    return m_arena->room(m_blockSize, size) + m_blockSize;
}

const char* TRecordStore::finishBlock()
{
    char* block = m_arena->room(m_blockSize, 0); // the header's room, for a block of no values
    const quint32 header[2] = {quint32(m_blockSize), m_blockCount};
    std::memcpy(block, header, sizeof header);
    m_arena->take(m_blockSize);
    m_used += m_blockSize;
    m_blockSize = 0;
    m_blockCount = 0;
    return block;
}

const char* TRecordStore::copyBlock(const char* block, size_t size)
{
    char* to = m_arena->room(0, size);
    std::memcpy(to, block, size);
    m_arena->take(size);
    m_used += size;
    return to;
}

void TRecordStore::addValue(const QVariant& v)
{
    // Whether a value is null costs a call into Qt; it is asked once.
    const bool isNull = v.isNull();
    if (const size_t bound = packedBound(v, isNull); bound > 0) {
        if (const size_t written = packDirect(room(bound), v, isNull); written > 0) {
            m_blockSize += written;
            ++m_blockCount;
            return;
        }
    }
    // A value only QDataStream can write is packed in a scratch buffer first.
    thread_local QByteArray scratch;
    scratch.clear();
    packValue(scratch, v);
    std::memcpy(room(size_t(scratch.size())), scratch.constData(), size_t(scratch.size()));
    m_blockSize += size_t(scratch.size());
    ++m_blockCount;
}

namespace {
// Writes a tag and a fixed-size value at `p`; returns the bytes written.
template <class T> size_t putTagged(char* p, Tag tag, T value)
{
    *p = char(tag);
    std::memcpy(p + 1, &value, sizeof value);
    return 1 + sizeof value;
}
} // namespace

void TRecordStore::addTypedNull(int typeId)
{
    m_blockSize += putTagged(room(1 + sizeof(quint32)), kTypedNull, quint32(typeId));
    ++m_blockCount;
}

void TRecordStore::addInt64(qint64 value)
{
    if (fitsInt32(value))
        m_blockSize += putTagged(room(1 + sizeof(qint32)), kInt64In32, qint32(value));
    else
        m_blockSize += putTagged(room(1 + sizeof value), kInt64, value);
    ++m_blockCount;
}

void TRecordStore::addDouble(double value)
{
    m_blockSize += putTagged(room(1 + sizeof value), kDouble, value);
    ++m_blockCount;
}

void TRecordStore::addDate(qint64 julianDay)
{
    if (!fitsInt32(julianDay)) {
        addValue(QVariant(QDate::fromJulianDay(julianDay)));
        return;
    }
    m_blockSize += putTagged(room(1 + sizeof(qint32)), kDate, qint32(julianDay));
    ++m_blockCount;
}

void TRecordStore::addCounted(quint8 tag, const char* data, qsizetype length)
{
    char* p = room(1 + sizeof(quint32) + size_t(length));
    const size_t head = putTagged(p, Tag(tag), quint32(length));
    std::memcpy(p + head, data, size_t(length));
    m_blockSize += head + size_t(length);
    ++m_blockCount;
}

void TRecordStore::addLatin1(const char* text, qsizetype length)
{
    if (size_t(length) > kShortText) {
        addCounted(kLatin1, text, length);
        return;
    }
    char* p = room(2 + size_t(length));
    p[0] = char(kLatin1Short);
    p[1] = char(quint8(length));
    std::memcpy(p + 2, text, size_t(length));
    m_blockSize += 2 + size_t(length);
    ++m_blockCount;
}

void TRecordStore::addUtf16(const char16_t* text, qsizetype length)
{
    // As packDirect writes text: in Latin-1 when every character fits.
    const auto n = size_t(length);
    char* p = room(1 + sizeof(quint32) + n * sizeof(char16_t));
    const bool isShort = n <= kShortText;
    const bool latin1 = narrowToLatin1(text, n, p + (isShort ? 2 : 1 + sizeof(quint32)));
    if (latin1 && isShort) {
        p[0] = char(kLatin1Short);
        p[1] = char(quint8(n));
        m_blockSize += 2 + n;
    } else {
        const size_t head = putTagged(p, latin1 ? kLatin1 : kUtf16, quint32(n));
        if (!latin1)
            std::memcpy(p + head, text, n * sizeof(char16_t));
        m_blockSize += head + (latin1 ? n : n * sizeof(char16_t));
    }
    ++m_blockCount;
}

void TRecordStore::addBytes(const char* bytes, qsizetype length)
{
    addCounted(kBytes, bytes, length);
}

void TRecordStore::beginRecord()
{
    beginBlock();
}

void TRecordStore::endRecord()
{
    m_rows.push_back(finishBlock());
    touch();
}

const char* TRecordStore::pack(const QList<QVariant>& values)
{
    beginBlock();
    for (const QVariant& v : values)
        addValue(v);
    return finishBlock();
}

void TRecordStore::release(const char* block)
{
    if (block)
        m_released += blockSize(block);
}

void TRecordStore::reclaim()
{
    if (m_released < kReclaimAfter || m_released < m_used - m_released)
        return;
    // The live blocks move to a fresh index and arena; the old arena goes with the old index.
    const decltype(m_rows) old = std::move(m_rows);
    m_rows = decltype(m_rows)();
    m_arena = m_rows.get_allocator().arena();
    m_used = m_released = 0;
    std::unordered_map<const char*, Pending> pending;
    for (const Row values : old) {
        const char* moved = copyBlock(values, blockSize(values));
        m_rows.push_back(moved);
        const auto change = m_pending.find(values);
        if (change == m_pending.end())
            continue;
        Pending p = change->second;
        if (p.original == values)
            p.original = moved;
        else if (p.original)
            p.original = copyBlock(p.original, blockSize(p.original));
        pending.emplace(moved, p);
    }
    m_pending = std::move(pending);
}

void TRecordStore::touch()
{
    // One counter for every store, so a store replaced by another never repeats a generation.
    static std::atomic<quint64> counter{0};
    m_generation = ++counter;
}

void TRecordStore::clear()
{
    // A new index with an arena of its own: the old one's memory goes with it.
    m_rows = decltype(m_rows)();
    m_arena = m_rows.get_allocator().arena();
    m_pending.clear();
    m_used = m_released = 0;
    touch();
}

void TRecordStore::read(int index, QList<QVariant>& values) const
{
    unpackBlock(m_rows[size_t(index)], values);
}

QList<QVariant> TRecordStore::values(int index) const
{
    QList<QVariant> out;
    read(index, out);
    return out;
}

QVariant TRecordStore::value(int index, int column) const
{
    const char* block = m_rows[size_t(index)];
    if (column < 0 || column >= blockCount(block))
        return QVariant();
    const char* p = block + kBlockHeader;
    for (int i = 0; i < column; ++i)
        unpackValue(p, true);
    return unpackValue(p);
}

const TRecordStore::Pending* TRecordStore::pending(int index) const
{
    if (m_pending.empty())
        return nullptr;
    const auto change = m_pending.find(m_rows[size_t(index)]);
    return change == m_pending.end() ? nullptr : &change->second;
}

Db::TUpdateStatus TRecordStore::status(int index) const
{
    const Pending* change = pending(index);
    return change ? change->status : Db::usUnmodified;
}

void TRecordStore::replaceValues(int index, const char* block)
{
    Row& values = m_rows[size_t(index)];
    if (const auto change = m_pending.find(values); change != m_pending.end()) {
        const Pending p = change->second;
        m_pending.erase(change);
        m_pending.emplace(block, p);
    }
    values = block;
}

QList<QVariant> TRecordStore::original(int index) const
{
    const Pending* change = pending(index);
    QList<QVariant> out;
    unpackBlock(change && change->original ? change->original : m_rows[size_t(index)], out);
    return out;
}

void TRecordStore::append(const QList<QVariant>& values)
{
    m_rows.push_back(pack(values));
    touch();
}

void TRecordStore::expect(qsizetype records)
{
    if (records > 0 && !m_rows.empty())
        m_arena->expect(size_t(records) * (blockSize(m_rows.back()) + sizeof(Row)));
}

void TRecordStore::setValues(int index, const QList<QVariant>& values)
{
    const Row old = m_rows[size_t(index)];
    const Pending* change = pending(index);
    // The values a pending change keeps stay.
    if (!change || change->original != old)
        release(old);
    replaceValues(index, pack(values));
    touch();
    reclaim();
}

void TRecordStore::modify(int index, const QList<QVariant>& values, bool pending)
{
    const Row old = m_rows[size_t(index)];
    const Pending* change = this->pending(index);
    const char* block = pack(values);
    if (pending && !change) {
        m_pending.emplace(block, Pending{old, Db::usModified});
        m_rows[size_t(index)] = block;
    } else {
        if (!change || change->original != old)
            release(old);
        replaceValues(index, block);
    }
    touch();
    reclaim();
}

void TRecordStore::insertNew(int index, const QList<QVariant>& values, bool pending)
{
    const char* block = pack(values);
    m_rows.insert(m_rows.begin() + index, block);
    if (pending)
        m_pending.emplace(block, Pending{nullptr, Db::usInserted});
    touch();
}

void TRecordStore::remove(int index, bool pending)
{
    touch();
    const Row values = m_rows[size_t(index)];
    const auto change = m_pending.find(values);
    const bool hasChange = change != m_pending.end();
    if (!pending || (hasChange && change->second.status == Db::usInserted)) {
        release(values);
        if (hasChange) {
            if (change->second.original != values)
                release(change->second.original);
            m_pending.erase(change);
        }
        m_rows.erase(m_rows.begin() + index);
        reclaim();
        return;
    }
    if (hasChange)
        change->second.status = Db::usDeleted;
    else
        m_pending.emplace(values, Pending{values, Db::usDeleted});
}

QList<int> TRecordStore::pendingChanges() const
{
    QList<int> out;
    if (m_pending.empty())
        return out;
    for (int i = 0; i < size(); ++i) {
        if (m_pending.count(m_rows[size_t(i)]) > 0)
            out.append(i);
    }
    return out;
}

bool TRecordStore::hasPendingChanges() const
{
    return !m_pending.empty();
}

void TRecordStore::commitChanges()
{
    touch();
    for (int i = size() - 1; i >= 0 && !m_pending.empty(); --i) {
        const Row values = m_rows[size_t(i)];
        const auto change = m_pending.find(values);
        if (change == m_pending.end())
            continue;
        const Pending p = change->second;
        m_pending.erase(change);
        if (p.original != values)
            release(p.original);
        if (p.status == Db::usDeleted) {
            release(values);
            m_rows.erase(m_rows.begin() + i);
        }
    }
    reclaim();
}

void TRecordStore::cancelChanges()
{
    touch();
    for (int i = size() - 1; i >= 0 && !m_pending.empty(); --i) {
        Row& values = m_rows[size_t(i)];
        const auto change = m_pending.find(values);
        if (change == m_pending.end())
            continue;
        const Pending p = change->second;
        m_pending.erase(change);
        if (p.original != values)
            release(values);
        if (p.status == Db::usInserted)
            m_rows.erase(m_rows.begin() + i);
        else
            values = p.original;
    }
    reclaim();
}

namespace {
bool isNumber(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isIntegral(const QVariant& v)
{
    return isNumber(v) && v.metaType().id() != QMetaType::Double && v.metaType().id() != QMetaType::Float;
}

// Seconds-precision-free ordering key for dates and times.
bool isTemporal(const QVariant& v)
{
    const int id = v.metaType().id();
    return id == QMetaType::QDate || id == QMetaType::QTime || id == QMetaType::QDateTime;
}

// A date or time as (day number, milliseconds) without consulting the time zone.
std::pair<qint64, int> toMoment(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return {v.toDate().toJulianDay(), 0};
    case QMetaType::QTime:
        return {QDate(1899, 12, 30).toJulianDay(), v.toTime().msecsSinceStartOfDay()};
    default: {
        const QDateTime dt = v.toDateTime();
        return {dt.date().toJulianDay(), dt.time().msecsSinceStartOfDay()};
    }
    }
}

template <class T> int order(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}
} // namespace

int compareValues(const QVariant& a, const QVariant& b, bool caseInsensitive)
{
    const bool an = a.isNull(), bn = b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (isNumber(a) && isNumber(b)) {
        if (isIntegral(a) && isIntegral(b))
            return order(a.toLongLong(), b.toLongLong());
        return order(a.toDouble(), b.toDouble());
    }
    // SQLite hands back text for columns of no declared type: a number and a numeric text compare
    // as numbers.
    if (isNumber(a) != isNumber(b)) {
        bool ok = false;
        const double other = (isNumber(a) ? b : a).toString().toDouble(&ok);
        if (ok)
            return isNumber(a) ? order(a.toDouble(), other) : order(other, b.toDouble());
    }
    if (isTemporal(a) && isTemporal(b)) {
        if (a.metaType().id() == QMetaType::QTime && b.metaType().id() == QMetaType::QTime)
            return order(a.toTime(), b.toTime());
        return order(toMoment(a), toMoment(b));
    }
    if (a.metaType().id() == QMetaType::QByteArray && b.metaType().id() == QMetaType::QByteArray)
        return order(a.toByteArray(), b.toByteArray());
    const int c = a.toString().compare(b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool sameValue(const QVariant& a, const QVariant& b, bool caseInsensitive)
{
    return compareValues(a, b, caseInsensitive) == 0;
}

QStringList splitFieldNames(const QString& names)
{
    QStringList out;
    QString normalized = names;
    normalized.replace(QLatin1Char(','), QLatin1Char(';'));
    for (const QString& part : normalized.split(QLatin1Char(';'))) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            out.append(name);
    }
    return out;
}
