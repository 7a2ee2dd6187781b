#include "platform/base/wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Closes a descriptor on every way out.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

std::optional<QByteArray> readWholeFile(const QString& path, QString* error, qint64 maxSize)
{
    auto failed = [error](const QString& reason) -> std::optional<QByteArray> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    // Opening without blocking: a named pipe would otherwise wait for a writer before fstat could
    // tell what it is.
    const QByteArray name = QFile::encodeName(path);
    Descriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        return failed(systemError(errno));
    struct stat info {
    };
    if (::fstat(fd.get(), &info) != 0)
        return failed(systemError(errno));
    if (!S_ISREG(info.st_mode))
        return failed(S_ISDIR(info.st_mode) ? QStringLiteral("it is a folder, not a file")
                                            : QStringLiteral("it is not a regular file"));
    if (info.st_size > maxSize)
        return failed(QStringLiteral("it holds %1 bytes, more than the %2 such a file may hold")
                          .arg(qint64(info.st_size))
                          .arg(maxSize));
    QByteArray bytes;
    bytes.reserve(qsizetype(info.st_size));
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return failed(systemError(errno));
        }
        if (got == 0)
            break;
        // A file that grows while it is read is held to the same cap.
        if (bytes.size() + got > maxSize)
            return failed(QStringLiteral("it holds more than the %1 bytes such a file may hold").arg(maxSize));
        bytes.append(chunk, got);
    }
    return bytes;
}

SafeFileWriter::SafeFileWriter(const QString& path) : m_path(path) {}

// A QSaveFile destroyed without commit removes its temporary file.
SafeFileWriter::~SafeFileWriter() = default;

bool SafeFileWriter::fail(const QString& reason)
{
    m_error = reason.isEmpty() ? QStringLiteral("unknown error") : reason;
    m_file.reset();
    return false;
}

bool SafeFileWriter::open(bool unbuffered)
{
    m_error.clear();
    m_file = std::make_unique<QSaveFile>(m_path);
    if (!m_file->open(unbuffered ? QIODevice::WriteOnly | QIODevice::Unbuffered : QIODevice::WriteOnly))
        return fail(m_file->errorString());
    return true;
}

QIODevice* SafeFileWriter::device() const
{
    return m_file.get();
}

QString SafeFileWriter::writeFailure() const
{
    if (!m_file)
        return m_error;
    if (m_file->error() == QFileDevice::NoError)
        return QString();
    // Qt reports a short write (the last few KiB of a disk) as "Unknown error". One more byte on
    // the temporary file, which is dropped anyway, makes the system say why.
    if (m_file->handle() >= 0 && ::write(m_file->handle(), "", 1) < 0)
        return systemError(errno);
    return m_file->errorString();
}

bool SafeFileWriter::finish()
{
    if (!m_file)
        return fail(m_error.isEmpty() ? QStringLiteral("nothing was written") : m_error);
    // flush() reports a write the buffer could not pass on; QSaveFile::commit alone would not.
    if (!m_file->flush() || m_file->error() != QFileDevice::NoError)
        return fail(writeFailure());
    // A file system may accept the bytes and find no room for them only when they are written
    // back; fsync makes it say so now, while the old file is still in place.
    if (::fsync(m_file->handle()) != 0)
        return fail(systemError(errno));
    return true;
}

bool SafeFileWriter::prepare(const QByteArray& bytes)
{
    // Unbuffered: every write below reaches the system at once, so its result is the system's.
    if (!open(true))
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 written = m_file->write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return fail(writeFailure());
        done += qsizetype(written);
    }
    return finish();
}

bool SafeFileWriter::commit()
{
    if (!m_file)
        return fail(m_error.isEmpty() ? QStringLiteral("nothing was prepared") : m_error);
    if (m_file->error() != QFileDevice::NoError || !m_file->commit())
        return fail(m_file->errorString());
    m_file.reset();
    syncFolderOf(m_path);
    return true;
}

bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    SafeFileWriter writer(path);
    if (writer.prepare(bytes) && writer.commit())
        return true;
    if (error)
        *error = writer.errorString();
    return false;
}

bool replaceWithFile(const QString& temporary, const QString& path, QString* error)
{
    auto failed = [&](int code) {
        if (error)
            *error = systemError(code);
        QFile::remove(temporary);
        return false;
    };
    const QByteArray from = QFile::encodeName(temporary);
    const QByteArray to = QFile::encodeName(path);
    {
        Descriptor fd(::open(from.constData(), O_RDONLY | O_CLOEXEC));
        if (fd.get() < 0 || ::fsync(fd.get()) != 0)
            return failed(errno);
        // The target's permissions, or those a new file gets (a temporary file is private).
        struct stat target {
        };
        mode_t mode = 0;
        if (::stat(to.constData(), &target) == 0) {
            mode = target.st_mode & 07777;
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        if (::fchmod(fd.get(), mode) != 0)
            return failed(errno);
    }
    if (::rename(from.constData(), to.constData()) != 0)
        return failed(errno);
    syncFolderOf(path);
    return true;
}

void syncFolderOf(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    Descriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}
