#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// The services outside the program that the shell's windows read through the designer hub
// (designerHub()->services()), kept in that one place so a test gives its own: the users file the
// main window checks the logged-on user against, the clock the report-file browser names its
// scheduled tasks by, and the scheduling step of the browser's "&Agendar". A service left empty is
// the program's own.
struct ShellServices {
    // The users file and the administrator password file. Empty: the main window's client datasets
    // Usuarios and ClientDataSet1, where opening a file that does not exist fails (the program
    // creates neither file).
    struct UsersFile {
        std::function<void(const QString& usersPath, const QString& passwordPath)> open;
        std::function<QStringList()> users;
        std::function<void(const QString& user)> append;
    };
    UsersFile usersFile;
    // The time now; the system clock when empty.
    std::function<QDateTime()> clock;
    // What "&Agendar" of the report-file browser hands a report to: the agent's arguments and the
    // task name. The scheduler window fills it while it exists; empty, the browser tells the user
    // that there is no scheduler.
    std::function<void(const QStringList& arguments, const QString& taskName)> schedule;

    QDateTime now() const { return clock ? clock() : QDateTime::currentDateTime(); }
};
