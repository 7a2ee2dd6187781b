#pragma once

#include "platform/db/dbtypes.h"

#include <QList>
#include <QVariant>

#include <cstddef>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

// One record of a dataset as the dataset works on it: the values of its data columns in column
// order (an invalid QVariant is null), and the values of its calculated and lookup fields once
// computed. The current record, the edit buffer and the record a filter looks at take this form.
struct TRecord {
    QList<QVariant> values;
    QList<QVariant> calc;
    bool calcValid = false;
};

// The memory of a record store: chunks from which the records' packed blocks and the blocks of
// the row index are cut one after the other, so the pages a store first touches are few and each
// is touched once. The first megabyte comes in small chunks; past it the chunks are large and
// backed with huge pages, so a million rows cost a few dozen page faults instead of tens of
// thousands, each of which has the system clear a page. Blocks the index gives back are kept for
// its next request of their size; the memory goes with the last allocator that shares the arena.
class TRecordArena
{
public:
    // For the row index.
    void* allocate(size_t bytes);
    void deallocate(void* block, size_t bytes);

    // The block being written at the cursor: room for `more` bytes after the `written` ones,
    // which move to a new chunk when the current one lacks it. Returns the block's start.
    char* room(size_t written, size_t more)
    {
        if (written + more > m_left)
            moveToNewChunk(written, more);
        return m_free;
    }
    // The store is to hold about `bytes`: past the first megabyte its chunks are large at once.
    void expect(size_t bytes);
    // Takes the `bytes` written at the cursor; returns where they start.
    char* take(size_t bytes)
    {
        char* block = m_free;
        m_free += bytes;
        m_left -= bytes;
        return block;
    }

private:
    void moveToNewChunk(size_t written, size_t more);

    std::vector<std::unique_ptr<char[]>> m_chunks;
    size_t m_chunkBytes = 0;
    char* m_free = nullptr;
    size_t m_left = 0;
    // Blocks given back, by size (a deque asks for few sizes: its blocks and its map).
    std::vector<std::pair<size_t, std::vector<void*>>> m_spare;
};

// A standard allocator that takes its memory from a shared record arena, so the row index lives in
// the same chunks as the records.
template <class T> class TRowAllocator
{
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    TRowAllocator() : m_arena(std::make_shared<TRecordArena>()) {}
    // Copied, never moved from: a container moved from keeps an arena to allocate from.
    TRowAllocator(const TRowAllocator&) = default;
    template <class U> TRowAllocator(const TRowAllocator<U>& other) : m_arena(other.m_arena) {}
    TRowAllocator& operator=(const TRowAllocator&) = default;

    T* allocate(size_t n) { return static_cast<T*>(m_arena->allocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { m_arena->deallocate(p, n * sizeof(T)); }
    template <class U> bool operator==(const TRowAllocator<U>& other) const { return m_arena == other.m_arena; }
    TRecordArena* arena() const { return m_arena.get(); }

private:
    template <class U> friend class TRowAllocator;
    std::shared_ptr<TRecordArena> m_arena;
};

// The records a dataset holds while it is open, in source order, with the bookkeeping of cached
// updates: a change that is still pending keeps the record's original values (for the OLD_
// parameters of update statements and for cancelling), and a deleted record stays, marked, until
// the change is applied or cancelled. generation() changes with every change of the records, so a
// dataset knows when a record it unpacked is out of date.
//
// Each record's values are packed into one block: a size and a count, then per value a type
// byte and its bytes (integers and dates in 4 or 8, text in Latin-1 when it fits, else UTF-16;
// kinds without a packing of their own through QDataStream). The blocks are cut from large chunks,
// so a stored record costs about the raw size of its values instead of a 32-byte QVariant and a
// heap block per value. Blocks left behind by changes are reclaimed once they outweigh the rest.
class TRecordStore
{
public:
    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    void clear();
    quint64 generation() const { return m_generation; }

    Db::TUpdateStatus status(int index) const;
    // Fills `values` (reusing its storage) with the record's values.
    void read(int index, QList<QVariant>& values) const;
    QList<QVariant> values(int index) const;
    // One value; a column past the end is null.
    QVariant value(int index, int column) const;
    // The values before the pending change (the current ones when there is none).
    QList<QVariant> original(int index) const;

    // Adds a record read from the source.
    void append(const QList<QVariant>& values);
    // About `records` more records like the last one are coming (a count the source knew before
    // they are read), so the memory for them is taken in large chunks from the start.
    void expect(qsizetype records);
    // Adds a record value by value, for a reader that takes the values straight from its source
    // without making a QVariant of each: beginRecord(), one add per column in column order, then
    // endRecord(). The record reads back exactly as append() of the same values would give it.
    void beginRecord();
    void addValue(const QVariant& value);
    void addTypedNull(int typeId);
    void addInt64(qint64 value);
    void addDouble(double value);
    // A date by its Julian day.
    void addDate(qint64 julianDay);
    // Text of `length` characters, one byte each (Latin-1) or in UTF-16.
    void addLatin1(const char* text, qsizetype length);
    void addUtf16(const char16_t* text, qsizetype length);
    void addBytes(const char* bytes, qsizetype length);
    void endRecord();
    // Replaces the values without touching the pending state (a key the server generated).
    void setValues(int index, const QList<QVariant>& values);
    // Stores new values for a record; with `pending` the change is kept as a cached update.
    void modify(int index, const QList<QVariant>& values, bool pending);
    // Adds a record at `index`; with `pending` it is kept as a cached insert.
    void insertNew(int index, const QList<QVariant>& values, bool pending);
    // Deletes a record; with `pending` it stays marked until applied (a pending insert just goes).
    void remove(int index, bool pending);

    // Indexes of records with a pending change, in store order.
    QList<int> pendingChanges() const;
    bool hasPendingChanges() const;
    // The pending changes are now in the source: deleted records go, the others become unmodified.
    void commitChanges();
    // Every pending change is undone.
    void cancelChanges();

private:
    // One record is its packed values: every record has a block of its own, so the block tells
    // the record's pending change, if any.
    using Row = const char*;
    // A pending change: the values the record had (none for an insert, the current block itself
    // for a delete) and what the change is.
    struct Pending {
        const char* original = nullptr;
        Db::TUpdateStatus status = Db::usUnmodified;
    };
    const Pending* pending(int index) const;
    // The record at `index` now has the values `block`; a pending change goes along.
    void replaceValues(int index, const char* block);
    // Packs values into the current chunk.
    const char* pack(const QList<QVariant>& values);
    // The block being written (beginBlock, then one value after another): `size` more bytes of
    // room at its end, moving what was written to a new chunk when the current one lacks them;
    // finishBlock writes its header and takes its bytes from the chunk.
    void beginBlock();
    char* room(size_t size);
    // One value of the block: its tag, a 32-bit count and `length` bytes of data.
    void addCounted(quint8 tag, const char* data, qsizetype length);
    const char* finishBlock();
    // A whole block of `size` bytes copied into the arena.
    const char* copyBlock(const char* block, size_t size);
    void release(const char* block);
    void reclaim();
    void touch();

    // A deque grows without moving the records already stored; its blocks and the records share
    // one arena, which m_arena points to.
    std::deque<Row, TRowAllocator<Row>> m_rows;
    TRecordArena* m_arena = m_rows.get_allocator().arena();
    // The pending changes by the record's values block; records read from the source have none,
    // so a large result pays nothing for them.
    std::unordered_map<const char*, Pending> m_pending;
    size_t m_used = 0;
    size_t m_released = 0;
    // The block being written: its bytes so far (header included) and its values.
    size_t m_blockSize = 0;
    quint32 m_blockCount = 0;
    quint64 m_generation = 0;
};

// Orders two stored values: nulls first, numbers by value, dates and times by time, text by
// text (optionally without regard to case). Values of different kinds compare as text.
int compareValues(const QVariant& a, const QVariant& b, bool caseInsensitive = false);
// Equality as compareValues sees it; a null equals only a null.
bool sameValue(const QVariant& a, const QVariant& b, bool caseInsensitive = false);
// Splits "A;B;C" (also comma-separated) into trimmed names.
QStringList splitFieldNames(const QString& names);
