/*
 * Answers the operating-system queries declared for report scripts with POSIX calls and Qt's
 * system helpers, one function per query, with no state shared between calls. SysPlatform and
 * SysVersionStr both go through SysVersion, which parses the running kernel's release text from
 * uname. WndProcessMessages hands on to WndProcessMessagesEx, which only drains the event queue.
 */
#include "components/tbsys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>

#include <ifaddrs.h>
#include <net/if.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

bool NetIsPresent()
{
    ifaddrs* list = nullptr;
    // getifaddrs allocates the list only on success, so a failure returns false before there is
    // anything to free.
    if (getifaddrs(&list) != 0)
        return false;
    bool present = false;
    // The loop stops at the first interface that is up, running and not the loopback; the list is
    // freed afterwards whether or not one was found.
    for (const ifaddrs* entry = list; entry && !present; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        present = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return present;
}

QString SysComputerName()
{
    return QSysInfo::machineHostName();
}

QString SysWinDir()
{
    return QStringLiteral("/etc");
}

qint32 SysPlatform()
{
    TOSVersionInfo info;
    // A failed SysVersion gives 0 rather than cPlatformLinux, so scripts can tell an unreadable
    // version from this system.
    return SysVersion(info) ? qint32(info.platformId) : 0;
}

bool SysSetComputerName(const QString& Name)
{
    // A host name label; anything else is refused before it reaches the system.
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    if (!label.match(Name).hasMatch())
        return false;
    // The pattern admits only ASCII letters, digits and '-', so the Latin-1 conversion loses
    // nothing; sethostname fails without the right to rename the machine.
    const QByteArray name = Name.toLatin1();
    return sethostname(name.constData(), size_t(name.size())) == 0;
}

QString SysSystemDir()
{
    const QString folder = QStringLiteral("/usr/bin");
    return QFileInfo(folder).isDir() ? folder : QString();
}

QString SysTempDir()
{
    const QString folder = QDir::tempPath();
    // One '/' is added only when it is missing, so a path that already ends in '/' is not doubled.
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString SysDocDir()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Trailing slashes are chopped but a lone '/' is kept, so the root folder stays "/" and an
    // empty location stays empty.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

QString SysUserName()
{
    // The passwd entry of the effective user comes first; USER, then LOGNAME, are used only when
    // there is none.
    if (const passwd* pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? qEnvironmentVariable("LOGNAME") : user;
}

bool SysVersion(TOSVersionInfo& Info)
{
    // Resetting first means a failure leaves every field zero or empty except the size.
    Info = TOSVersionInfo();
    Info.osVersionInfoSize = cOSVersionInfoSize;
    utsname system{};
    if (uname(&system) != 0)
        return false;
    // "6.1.0-18-amd64": up to three leading numbers; at least the major one must be there.
    static const QRegularExpression release(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch match = release.match(QString::fromLocal8Bit(system.release));
    if (!match.hasMatch())
        return false;
    // A missing minor or build group captures empty text, which toUInt turns into 0, so a release
    // of "5" gives 5, 0 and 0.
    Info.majorVersion = match.captured(1).toUInt();
    Info.minorVersion = match.captured(2).toUInt();
    Info.buildNumber = match.captured(3).toUInt();
    Info.platformId = cPlatformLinux;
    Info.csdVersion = QString::fromLocal8Bit(system.version);
    return true;
}

QString SysVersionStr()
{
    TOSVersionInfo info;
    if (!SysVersion(info))
        return QString();
    // A release of "6.1.0-18-amd64" gives "6.1"; the build number is left out.
    return QString::number(info.majorVersion) + QLatin1Char('.') + QString::number(info.minorVersion);
}

bool WndProcessMessages(WId Wnd)
{
    return WndProcessMessagesEx(Wnd, 0, 0);
}

bool WndProcessMessagesEx(WId Wnd, qint32 MsgFilterMin, qint32 MsgFilterMax)
{
    Q_UNUSED(Wnd);
    Q_UNUSED(MsgFilterMin);
    Q_UNUSED(MsgFilterMax);
    // processEvents needs an application object; without one nothing runs, and the result is false
    // either way.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return false;
}
