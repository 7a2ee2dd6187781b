/*
 * Checks the system helpers against what the running Linux host reports: the kernel version as
 * text and as a record, the temporary and documents folders taken from the environment and the XDG
 * user-dirs file, the user and host names, host-name validation, and the event-pump helpers.
 * EnvironmentGuard lets a test point TMPDIR or XDG_CONFIG_HOME at a temporary folder and restores
 * the variable when the test's scope ends, so later tests see the environment they started with.
 */
#include "components/tbsys.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

namespace {

// Sets an environment variable for one scope and puts the old value back.
class EnvironmentGuard
{
public:
    // m_had and m_old are read before qputenv so that the destructor can tell an unset variable
    // from one set to an empty value.
    EnvironmentGuard(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentGuard()
    {
        // A variable that was absent before the guard is removed again, not left set to the empty
        // value captured for it.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

TEST(TbSys, VersionComesFromTheRunningKernel)
{
    // Captures the major and minor numbers at the start of the kernel string, so
    // "6.8.0-45-generic" gives 6 and 8.
    const QRegularExpressionMatch kernel =
        QRegularExpression(QStringLiteral("^(\\d+)\\.(\\d+)")).match(QSysInfo::kernelVersion());
    ASSERT_TRUE(kernel.hasMatch()) << qPrintable(QSysInfo::kernelVersion());
    // Decimal numbers without leading zeros.
    EXPECT_EQ(SysVersionStr(), QString::number(kernel.captured(1).toUInt()) + QLatin1Char('.')
                                   + QString::number(kernel.captured(2).toUInt()));

    TOSVersionInfo info;
    ASSERT_TRUE(SysVersion(info));
    EXPECT_EQ(info.osVersionInfoSize, cOSVersionInfoSize);
    EXPECT_EQ(info.majorVersion, kernel.captured(1).toUInt());
    EXPECT_EQ(SysPlatform(), cPlatformLinux);
}

TEST(TbSys, TempDirKeepsItsTrailingSeparator)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // QFile::encodeName gives the path in the local 8-bit form the environment takes. The guard is
    // declared after dir, so it is destroyed first and TMPDIR is restored before the folder is
    // removed.
    EnvironmentGuard tmp("TMPDIR", QFile::encodeName(dir.path()));
    EXPECT_EQ(SysTempDir(), dir.path() + QLatin1Char('/'));
}

TEST(TbSys, DocDirIsTheUsersDocumentsFolderWithoutTrailingSeparator)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QFile dirs(config.filePath(QStringLiteral("user-dirs.dirs")));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    // $HOME inside the value is expected to be expanded to the home path and the trailing slash
    // dropped.
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Papeis/\"\n");
    dirs.close();
    EnvironmentGuard xdg("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    EXPECT_EQ(SysDocDir(), QDir::homePath() + QStringLiteral("/Papeis"));
}

TEST(TbSys, NamesOfUserAndMachine)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    EXPECT_EQ(SysUserName(), QFileInfo(file.fileName()).owner()); // the account that owns what we create

    QFile hostname(QStringLiteral("/proc/sys/kernel/hostname"));
    // Where /proc cannot be read, the host-name check is skipped rather than failed.
    if (hostname.open(QIODevice::ReadOnly)) {
        EXPECT_EQ(SysComputerName(), QString::fromLocal8Bit(hostname.readAll().trimmed()));
    }
}

TEST(TbSys, SetComputerNameRefusesWhatIsNoHostName)
{
    const QString before = SysComputerName();
    // Each name breaks a host-name rule: empty, leading or trailing hyphen, a space, a non-ASCII
    // letter, a dot, a shell separator, or 64 characters, one past the 63 a label may hold.
    for (const QString& name :
         {QString(), QStringLiteral("-vm"), QStringLiteral("vm-"), QStringLiteral("a b"), QStringLiteral("máquina"),
          QStringLiteral("a.b"), QStringLiteral("x;reboot"), QString(64, QLatin1Char('a'))})
        EXPECT_FALSE(SysSetComputerName(name)) << qPrintable(name);
    // A refused name must leave the machine's name as it was.
    EXPECT_EQ(SysComputerName(), before);
}

class EventCounter : public QObject
{
public:
    int events = 0;
    // Only QEvent::User is counted, so other events Qt delivers to the object do not change the
    // count.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            ++events;
        return QObject::event(e);
    }
};

TEST(TbSys, ProcessMessagesRunsEveryPendingEventOfTheThread)
{
    EventCounter counter;
    QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    // Both posted events must be delivered during this one call.
    EXPECT_FALSE(WndProcessMessages(0));
    EXPECT_EQ(counter.events, 2);

    QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    // The window handle and message range are expected not to limit which pending events run: the
    // third posted event is delivered too.
    EXPECT_FALSE(WndProcessMessagesEx(12345, 0x100, 0x108));
    EXPECT_EQ(counter.events, 3);
}

} // namespace
