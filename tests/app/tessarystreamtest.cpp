/*
 * Runs the converter executable as a child process and checks two ways its tobinary command fails.
 * A named pipe given as input is refused with exit status 1 and a message. A write onto a full
 * disk also ends with status 1 and a no-space message, and the existing output file keeps its old
 * bytes. Once room is made, the same conversion exits with 0 and writes an output whose first byte
 * is 0xFF. The pipe check runs before the TESSARY_NEED_FULL_DISK line.
 */
#include "fulldisk.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct ConverterRun {
    int status = -1;
    QString errors;
};

// Both a run that passes the ten-second limit and one that does not exit normally give status -1,
// so a crash is never counted as exit code 0 or 1.
ConverterRun convert(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(TESSARY_STREAM_EXE), arguments);
    // A converter that blocks on its input fails here instead of hanging the test run.
    if (!process.waitForFinished(10000)) {
        process.kill();
        // Waits after the kill so the child has ended before QProcess is destroyed.
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// An unreadable file gives "<missing>" rather than empty data, so a deleted output fails the
// comparison with "old".
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(TessaryStream, InputThatIsNoFileAndAFullDiskFailWithoutTouchingTheOutput)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("r.txt"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("object Form1: TForm\n  Caption = 'x'\nend\n");
    f.close();
    const QString fifo = dir.filePath(QStringLiteral("fifo.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const ConverterRun fromFifo = convert({QStringLiteral("tobinary"), fifo, dir.filePath(QStringLiteral("out.qvx"))});
    EXPECT_EQ(fromFifo.status, 1);
    EXPECT_TRUE(fromFifo.errors.contains(QStringLiteral("it is not a regular file"))) << fromFifo.errors.toStdString();

    FullDisk disk;
    TESSARY_NEED_FULL_DISK(disk);
    const QString out = disk.path(QStringLiteral("r.qvx"));
    QFile old(out);
    // The old content is written before the disk is filled, so the test can see that the failed
    // run left it alone.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    disk.fill();
    const ConverterRun full = convert({QStringLiteral("tobinary"), text, out});
    EXPECT_EQ(full.status, 1);
    EXPECT_TRUE(full.errors.contains(QStringLiteral("No space left on device"))) << full.errors.toStdString();
    EXPECT_EQ(contents(out), QByteArray("old"));
    disk.makeRoom();
    EXPECT_EQ(convert({QStringLiteral("tobinary"), text, out}).status, 0);
    EXPECT_EQ(quint8(contents(out).at(0)), 0xFF);
}

} // namespace
