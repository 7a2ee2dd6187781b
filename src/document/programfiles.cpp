/*
 * Answers the program folder, the settings file (overridable through a function-local static) and
 * a working folder based on the user's documents. Each folder path it returns ends in '/'.
 */
#include "document/programfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {
QString& settingsFileOverride()
{
    static QString path;
    return path;
}
}

QString programFolder()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

QString programSettingsFile()
{
    // An empty override means the default file beside the program is used.
    if (!settingsFileOverride().isEmpty())
        return settingsFileOverride();
    return programFolder() + QStringLiteral("tessary.ini");
}

void setProgramSettingsFile(const QString& path)
{
    settingsFileOverride() = path;
}

QString PastaTrabalho()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A fresh account may have no Documents folder yet; the prepared report must still be written.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        folder = QDir::homePath();
    // Appends '/' only when it is missing, so a folder given with or without a trailing slash ends
    // with exactly one.
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}
