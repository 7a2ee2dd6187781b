#include "platform/base/newfilewriter.h"

#include "platform/base/wholefile.h"

#include <QDir>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}
} // namespace

NewFileWriter::NewFileWriter(const QString& folder) : m_folder(folder) {}

NewFileWriter::~NewFileWriter()
{
    drop();
}

void NewFileWriter::drop()
{
    m_file.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        QFile::remove(m_temporary);
    m_temporary.clear();
}

bool NewFileWriter::fail(const QString& reason)
{
    m_error = reason.isEmpty() ? QStringLiteral("unknown error") : reason;
    drop();
    return false;
}

bool NewFileWriter::begin()
{
    drop();
    m_error.clear();
    const QByteArray folder = QFile::encodeName(QDir(m_folder).absolutePath());
    m_fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return fail(systemError(errno));
        // A file system without unnamed files: a hidden name of its own.
        QByteArray name = folder + "/.tessary-new-XXXXXX";
        m_fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (m_fd < 0)
            return fail(systemError(errno));
        m_temporary = QFile::decodeName(name);
        const mode_t mask = ::umask(0);
        ::umask(mask);
        (void)::fchmod(m_fd, 0666 & ~mask);
    }
    m_file = std::make_unique<QFile>();
    if (!m_file->open(m_fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return fail(m_file->errorString());
    return true;
}

QIODevice* NewFileWriter::device() const
{
    return m_file.get();
}

QString NewFileWriter::writeFailure() const
{
    if (!m_file)
        return m_error;
    if (m_file->error() == QFileDevice::NoError)
        return QString();
    // As SafeFileWriter::writeFailure: one more byte makes the system say why a short write was short.
    if (::write(m_fd, "", 1) < 0)
        return systemError(errno);
    return m_file->errorString();
}

bool NewFileWriter::finish()
{
    if (!m_file)
        return fail(m_error.isEmpty() ? QStringLiteral("nothing was written") : m_error);
    if (!m_file->flush() || m_file->error() != QFileDevice::NoError)
        return fail(writeFailure());
    if (::fsync(m_fd) != 0)
        return fail(systemError(errno));
    m_file.reset();
    return true;
}

NewFileWriter::Claim NewFileWriter::claim(const QString& fileName)
{
    if (m_fd < 0 || m_file) {
        fail(m_error.isEmpty() ? QStringLiteral("the file was not finished") : m_error);
        return Claim::Failed;
    }
    const QString path = QDir(m_folder).filePath(fileName);
    const QByteArray target = QFile::encodeName(path);
    int result = 0;
    if (!m_temporary.isEmpty()) {
        result = ::link(QFile::encodeName(m_temporary).constData(), target.constData());
    } else {
        // A file without a name is linked through its descriptor's entry in /proc; where /proc is
        // missing, through the descriptor itself (which needs the right to read any file).
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
        result = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW);
        if (result != 0 && errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0)
            result = ::linkat(m_fd, "", AT_FDCWD, target.constData(), AT_EMPTY_PATH);
    }
    if (result != 0) {
        if (errno == EEXIST)
            return Claim::Taken;
        fail(systemError(errno));
        return Claim::Failed;
    }
    drop(); // the temporary name, when there is one, goes; the file keeps its new one
    syncFolderOf(path);
    return Claim::Done;
}
