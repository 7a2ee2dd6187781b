/*
 * Exercises the whole-file helpers and the new-file writer in real temporary folders.
 * readWholeFile must accept only regular files, following symlinks, up to a byte cap, and must
 * otherwise report an exact reason. writeWholeFile and SafeFileWriter must replace a file only at
 * commit and keep its permissions. NewFileWriter writes its data before the file has a name, then
 * claims one, which may already be taken. The full-disk tests use FullDisk and
 * TESSARY_NEED_FULL_DISK, and they require a failed write to leave the old content and no stray
 * file.
 */
#include "platform/base/newfilewriter.h"
#include "platform/base/wholefile.h"

#include "fulldisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Returns the file's bytes, or the marker "<missing>" when it cannot be opened, so a comparison
// fails visibly instead of matching an empty file.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(WholeFile, ReadsRegularFilesOnlyAndUpToTheCap)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.dat"));
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Seven bytes with an embedded NUL, so the reads must be binary and length-counted; a C-string
    // comparison would stop after three.
    f.write("abc\0def", 7);
    f.close();
    const QString link = dir.filePath(QStringLiteral("link.dat"));
    // A symlink to the plain file; reading through it must give the same seven bytes.
    ASSERT_TRUE(QFile::link(plain, link));
    QString error;
    EXPECT_EQ(readWholeFile(plain, &error), QByteArray("abc\0def", 7));
    EXPECT_EQ(readWholeFile(link, &error), QByteArray("abc\0def", 7));
    // A cap equal to the size is still accepted; only a file larger than the cap is refused, as
    // the case with cap 6 shows.
    EXPECT_EQ(readWholeFile(plain, &error, 7), QByteArray("abc\0def", 7));

    const QString fifo = dir.filePath(QStringLiteral("fifo.dat"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath(QStringLiteral("zero.dat"));
    // /dev/zero reached through a link, so the type check must look at the link's target to refuse
    // it.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    struct Case {
        QString path;
        qint64 cap;
        const char* reason;
    };
    // Each case carries the exact error text expected; the last one is the system's own message
    // for a path that does not exist.
    const Case refused[] = {
        {fifo, kMaxDataFileSize, "it is not a regular file"}, // would block for ever
        {zero, kMaxDataFileSize, "it is not a regular file"}, // would never end
        {dir.path(), kMaxDataFileSize, "it is a folder, not a file"},
        {plain, 6, "it holds 7 bytes, more than the 6 such a file may hold"},
        {dir.filePath(QStringLiteral("none.dat")), kMaxDataFileSize, "No such file or directory"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.path.toStdString());
        // The error is cleared each time so a message left by an earlier case cannot make the
        // comparison pass.
        error.clear();
        EXPECT_FALSE(readWholeFile(c.path, &error, c.cap).has_value());
        EXPECT_EQ(error, QString::fromLatin1(c.reason));
    }
}

TEST(WholeFile, WriteReplacesTheFileAndKeepsItsPermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.txt"));
    QString error;
    ASSERT_TRUE(writeWholeFile(path, "old", &error)) << error.toStdString();
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(writeWholeFile(path, "new", &error)) << error.toStdString();
    EXPECT_EQ(contents(path), QByteArray("new"));
    // The owner-only mode set before the second write survives it; Qt reports the owner bits also
    // as User bits when the test runs as the owner, hence four flags.
    EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    // Two files made ready before either replaces its target.
    const QString second = dir.filePath(QStringLiteral("b.txt"));
    SafeFileWriter a(path), b(second);
    ASSERT_TRUE(a.prepare("A"));
    ASSERT_TRUE(b.prepare("B"));
    // After prepare the target still holds its old content: nothing is replaced until commit.
    EXPECT_EQ(contents(path), QByteArray("new"));
    // Committing in the opposite order to preparing shows the two writers do not depend on each
    // other.
    ASSERT_TRUE(b.commit());
    ASSERT_TRUE(a.commit());
    EXPECT_EQ(contents(path), QByteArray("A"));
    EXPECT_EQ(contents(second), QByteArray("B"));

    // A parent folder that does not exist makes the write fail with a non-empty message.
    EXPECT_FALSE(writeWholeFile(dir.filePath(QStringLiteral("no/such/folder/x")), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(WholeFile, FullDiskFailsTheWriteAndKeepsTheOldFile)
{
    FullDisk disk;
    TESSARY_NEED_FULL_DISK(disk);
    const QString path = disk.path(QStringLiteral("report.qvx"));
    QString error;
    // Written before the disk is filled, so there is old content for the failed writes to keep.
    ASSERT_TRUE(writeWholeFile(path, "the user's work", &error)) << error.toStdString();
    disk.fill();
    // Below and above the 16 KiB that Qt buffers before it writes.
    for (const qsizetype size : {qsizetype(100), qsizetype(200 * 1024)}) {
        SCOPED_TRACE(size);
        error.clear();
        EXPECT_FALSE(writeWholeFile(path, QByteArray(size, 'n'), &error));
        EXPECT_EQ(error, QStringLiteral("No space left on device"));
        EXPECT_EQ(contents(path), QByteArray("the user's work"));
        EXPECT_EQ(disk.files(), QStringList{QStringLiteral("report.qvx")}); // no temporary file left
    }
    // Once room is freed, the same path takes a new write normally.
    disk.makeRoom();
    EXPECT_TRUE(writeWholeFile(path, "saved", &error)) << error.toStdString();
    EXPECT_EQ(contents(path), QByteArray("saved"));
}

// Writers of new files offering one name: the first takes it, the second is told it is taken and
// takes the next; neither replaces the other, and nothing but the named files is left.
TEST(NewFile, TwoWritersOfOneNameEachKeepTheirOwnFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Both writers share one folder and have no final name until claim.
    NewFileWriter first(dir.path()), second(dir.path());
    for (NewFileWriter* writer : {&first, &second}) {
        ASSERT_TRUE(writer->begin()) << writer->errorString().toStdString();
        // Each writes its own text so the checks below can tell whose data ended up under which
        // name.
        writer->device()->write(writer == &first ? "first" : "second");
        ASSERT_TRUE(writer->finish()) << writer->errorString().toStdString();
    }
    // claim returns Done when it took the name and Taken when a file already has it; the second
    // writer keeps its data and succeeds with run_2.rpf.
    EXPECT_EQ(first.claim(QStringLiteral("run.rpf")), NewFileWriter::Claim::Done);
    EXPECT_EQ(second.claim(QStringLiteral("run.rpf")), NewFileWriter::Claim::Taken);
    EXPECT_EQ(second.claim(QStringLiteral("run_2.rpf")), NewFileWriter::Claim::Done);
    EXPECT_EQ(contents(dir.filePath(QStringLiteral("run.rpf"))), QByteArray("first"));
    EXPECT_EQ(contents(dir.filePath(QStringLiteral("run_2.rpf"))), QByteArray("second"));
    // Hidden is included so that hidden leftover files would also be counted.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("run.rpf"), QStringLiteral("run_2.rpf")}));

    // A writer that goes before its file took a name leaves nothing.
    {
        NewFileWriter dropped(dir.path());
        ASSERT_TRUE(dropped.begin());
        dropped.device()->write("never named");
        ASSERT_TRUE(dropped.finish());
    }
    // Still only the two named files after the unnamed writer is destroyed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(NewFile, AFullDiskFailsTheWriteAndLeavesNothing)
{
    FullDisk disk;
    TESSARY_NEED_FULL_DISK(disk);
    disk.fill();
    NewFileWriter writer(disk.path(QStringLiteral(".")));
    ASSERT_TRUE(writer.begin()) << writer.errorString().toStdString();
    writer.device()->write(QByteArray(200 * 1024, 'n'));
    // begin and the write succeed on the full disk; the failure surfaces at finish.
    EXPECT_FALSE(writer.finish());
    EXPECT_EQ(writer.errorString(), QStringLiteral("No space left on device"));
    // After a failed finish, claim reports Failed instead of giving the file a name.
    EXPECT_EQ(writer.claim(QStringLiteral("run.rpf")), NewFileWriter::Claim::Failed);
    EXPECT_TRUE(disk.files().isEmpty()) << disk.files().join(QLatin1Char(',')).toStdString();
}

} // namespace
