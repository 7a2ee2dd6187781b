#pragma once

#include <QString>
#include <QtGui/qwindowdefs.h>

// Small operating-system queries for report scripts: network presence, computer and user names,
// the system's folders, the system version, renaming the computer, and running pending events.
// None of them keeps state. Each returns an empty text (or false, or 0) where the system gives no
// answer, never raises.

// The system version as scripts see it. Filled from the running kernel's release ("6.1.0-18-amd64"
// gives 6, 1 and 0) and version text.
struct TOSVersionInfo {
    quint32 osVersionInfoSize = 0;
    quint32 majorVersion = 0;
    quint32 minorVersion = 0;
    quint32 buildNumber = 0;
    quint32 platformId = 0;
    QString csdVersion; // the kernel's version text ("#1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1")
};

// The size the version record has always reported; scripts may compare it.
constexpr quint32 cOSVersionInfoSize = 148;
// SysPlatform on this system. The older values 0 to 3 name Windows families (2 the NT line);
// scripts that tell those apart must not mistake this system for one of them.
constexpr qint32 cPlatformLinux = 4;

// True when a network interface other than the loopback is up and running.
bool NetIsPresent();
// The machine's host name.
QString SysComputerName();
// "/etc", the folder of system-wide settings (where the ini files of older programs lived).
QString SysWinDir();
// TOSVersionInfo::platformId, or 0 when SysVersion fails.
qint32 SysPlatform();
// Sets the host name of the running system (until the next start); true on success. The name must
// be a host name label: 1 to 63 letters, digits and '-', not beginning or ending with '-'. Needs
// the right to change it (an administrator); false otherwise.
bool SysSetComputerName(const QString& Name);
// "/usr/bin", the folder of the system's programs; empty when it does not exist.
QString SysSystemDir();
// The temporary folder with a trailing '/'.
QString SysTempDir();
// The user's documents folder, without a trailing '/'; empty when it cannot be determined.
QString SysDocDir();
// The login name of the account the program runs as.
QString SysUserName();
// Fills Info; false (Info left with only its size set) when the system version cannot be read.
bool SysVersion(TOSVersionInfo& Info);
// "major.minor" ("6.1"), or empty when SysVersion fails.
QString SysVersionStr();
// Runs the calling thread's pending events and returns false. Events cannot be picked by window
// or by kind here: every pending event runs, whatever Wnd and the filters say.
bool WndProcessMessages(WId Wnd);
bool WndProcessMessagesEx(WId Wnd, qint32 MsgFilterMin, qint32 MsgFilterMax);
