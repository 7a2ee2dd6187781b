#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <memory>
#include <optional>

// Reading and writing a user's file in one piece: the only way the program reads a file whole or
// writes one.
//
// Reading takes regular files only (a link to a device or a named pipe would stream for ever or
// block) and refuses a file above a size cap before reading a byte of it.
//
// Writing puts the new bytes into a temporary file beside the target, checks every write, flushes,
// syncs them to the disk and only then renames the temporary file over the target (keeping its
// permissions). A failure at any step (a full disk, a lost device, no rights) removes the temporary
// file and leaves the target exactly as it was. QSaveFile alone is not enough: its commit reports
// success after a final flush that failed, leaving a 0-byte file in place of the user's.

// Settings and start-up files (ini files, connection properties) are a few kilobytes; 16 MiB is
// far beyond any real one and small enough to read on every call without a stall.
constexpr qint64 kMaxSettingsFileSize = 16 * 1024 * 1024;
// Data files (reports with pictures, client datasets, CSV files) are held in memory whole, and
// their decoded text takes twice their size again: 512 MiB keeps that within a desktop's memory.
constexpr qint64 kMaxDataFileSize = 512 * 1024 * 1024;

// The bytes of `path`, or nullopt with `*error` set to the reason (not a regular file, larger than
// `maxSize`, unreadable). A missing file is an error too; callers that accept one check first.
std::optional<QByteArray> readWholeFile(const QString& path, QString* error, qint64 maxSize = kMaxDataFileSize);

// Writes one file in two steps, so that several files can be made ready before any replaces its
// target (a report and its backup): prepare() writes and syncs the temporary file, commit() puts it
// in place. An object destroyed without a successful commit leaves the target untouched.
class SafeFileWriter
{
public:
    explicit SafeFileWriter(const QString& path);
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // False, with errorString() set, when the bytes could not all reach the disk.
    [[nodiscard]] bool prepare(const QByteArray& bytes);

    // The same in pieces, for files too large to hold in memory (report exports): begin() opens
    // the temporary file, the caller writes to device(), finish() flushes and syncs what was
    // written (false when any write failed); then commit().
    // Buffered, so many small writes stay cheap; their failures surface in finish().
    [[nodiscard]] bool begin() { return open(false); }
    QIODevice* device() const;
    [[nodiscard]] bool finish();
    // False, with errorString() set, when the prepared file could not replace the target.
    [[nodiscard]] bool commit();
    // The reason of the last failure, as the system gives it ("No space left on device").
    const QString& errorString() const { return m_error; }
    // While writing in pieces: empty while every write so far reached the file, else the reason
    // the system gives. A writer that failed for that reason (a PDF left without its end) names it.
    QString writeFailure() const;

private:
    bool open(bool unbuffered);
    bool fail(const QString& reason);

    QString m_path;
    std::unique_ptr<QSaveFile> m_file;
    QString m_error;
};

// For a library that writes only to a path of its own (the spreadsheet writer): `temporary`, a
// finished file beside `path`, is synced to the disk and renamed over `path` in one step, taking
// the target's permissions. On failure the temporary file is removed and the target stays as it was.
[[nodiscard]] bool replaceWithFile(const QString& temporary, const QString& path, QString* error);

// prepare() and commit() in one: true when `bytes` are in place, else false with `*error` set.
[[nodiscard]] bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error);

// Makes a finished rename or link last through a power loss: the entry in the folder of `path` is
// synced too. A folder that cannot be synced is no failure (the file is already in place and whole).
void syncFolderOf(const QString& path);
