#pragma once

// A small file system of its own that a test fills up, to see what a save does on a full disk.
// It is a tmpfs mounted on a temporary folder, which needs root (as CI runs the tests); elsewhere
// `skipReason()` says why there is none and the test skips.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class FullDisk
{
public:
    // `bytes`: the size of the file system (whole pages).
    explicit FullDisk(qint64 bytes = 256 * 1024)
    {
        if (!m_dir.isValid()) {
            m_skip = QStringLiteral("no temporary folder to mount on");
            return;
        }
        if (::geteuid() != 0) {
            m_skip = QStringLiteral("a full file system needs root to mount a tmpfs");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(bytes);
        if (::mount("tessary-test", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData())
            != 0) {
            m_skip = QStringLiteral("cannot mount a tmpfs: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~FullDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // Empty when the file system is there.
    const QString& skipReason() const { return m_skip; }
    QString path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

    // Writes a filler file until the file system has no room left.
    void fill() const
    {
        const int fd = ::open(QFile::encodeName(path(QStringLiteral(".filler"))).constData(),
                              O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        const QByteArray block(4096, 'x');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        // Smaller pieces take what is left of the last page.
        while (::write(fd, "x", 1) > 0) {
        }
        ::close(fd);
    }
    // Removes the filler again.
    void makeRoom() const { QFile::remove(path(QStringLiteral(".filler"))); }

    // The names in the folder other than the filler (a temporary file left behind shows here).
    QStringList files() const
    {
        QStringList names = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QStringLiteral(".filler"));
        return names;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_skip;
};

// Skips the running test when the file system is missing.
#define TESSARY_NEED_FULL_DISK(disk)                                                                                   \
    do {                                                                                                               \
        if (!(disk).skipReason().isEmpty())                                                                            \
            GTEST_SKIP() << (disk).skipReason().toStdString();                                                         \
    } while (false)
