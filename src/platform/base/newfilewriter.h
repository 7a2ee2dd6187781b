#pragma once

#include <QFile>
#include <QString>

#include <memory>

// Writes a file that must never take the place of another (a run's output, named after its
// moment, which a second run in the same second names alike). The bytes go to a file without a
// name in the target folder, are synced, and only then take a name through link(), which fails
// on a name that exists: of two writers offering one name, one gets it and the other is told it
// is taken and offers the next. A writer destroyed before its file took a name leaves nothing
// behind (a file without a name goes with its descriptor, even when the process is killed). Where
// the file system has no unnamed files, a hidden temporary name beside the target stands in; it
// is removed again on every way out that runs code (temporaryPath() names it for the others).
class NewFileWriter
{
public:
    enum class Claim {
        Done,  // the file has the name
        Taken, // another file has that name: offer the next
        Failed // errorString() says why
    };

    explicit NewFileWriter(const QString& folder);
    ~NewFileWriter();
    NewFileWriter(const NewFileWriter&) = delete;
    NewFileWriter& operator=(const NewFileWriter&) = delete;

    // Opens the file; false with errorString() set.
    [[nodiscard]] bool begin();
    // Buffered; the failures of its writes surface in finish().
    QIODevice* device() const;
    // Flushes and syncs what was written; false with errorString() set.
    [[nodiscard]] bool finish();
    // Gives the finished file the name `fileName` in the folder, unless a file has that name.
    Claim claim(const QString& fileName);
    // The file's temporary name while it has one; empty for a file without a name.
    QString temporaryPath() const { return m_temporary; }
    const QString& errorString() const { return m_error; }
    // While writing: empty while every write so far reached the file, else the system's reason.
    QString writeFailure() const;

private:
    bool fail(const QString& reason);
    void drop();

    QString m_folder;
    QString m_temporary;
    int m_fd = -1;
    std::unique_ptr<QFile> m_file;
    QString m_error;
};
