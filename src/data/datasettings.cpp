/*
 * Locates tessary.ini beside the executable and reads section "BANCO" into two value structs: the
 * password cipher settings, checked strictly before use, and the folder and default connection
 * settings, where a missing key keeps the struct's own default.
 */
#include "data/datasettings.h"

#include "platform/base/errors.h"
#include "platform/base/inifile.h"

#include <QCoreApplication>
#include <QDir>

namespace {
const QString bancoSection = QStringLiteral("BANCO");
}

// Used whenever CHAVECIFRA is absent or empty.
const QByteArray PasswordSettings::defaultCipherKey = QByteArrayLiteral(
    "wigviy73I8fBIzAmFoRzMCkuhmMopGXRvyYXJLLZ9VnLmZm QgqKHvGrX3peTABXshhlWT7XMbn5YH5Iy7FkBA5NpYOhe1v");

QString executableFolder()
{
    QString folder = QCoreApplication::applicationDirPath();
    // A trailing '/' is added when missing, so a file name can be appended directly.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString settingsFileName()
{
    return executableFolder() + QStringLiteral("tessary.ini");
}

PasswordSettings PasswordSettings::read(const TIniFile& ini)
{
    PasswordSettings settings;
    const QString key = ini.ReadString(bancoSection, QStringLiteral("CHAVECIFRA"), QString());
    if (!key.isEmpty()) {
        for (const QChar c : key) {
            // Each character must fit one byte, so toLatin1 below keeps every character unchanged.
            if (c.unicode() > 255) {
                throw EConvertError(QStringLiteral("%1: [BANCO] CHAVECIFRA holds the character '%2'; "
                                                   "the cipher key may only hold codes up to 255")
                                        .arg(ini.FileName(), QString(c)));
            }
        }
        settings.cipherKey = key.toLatin1();
    }
    const QString byteText = ini.ReadString(bancoSection, QStringLiteral("BYTESENHA"), QString());
    // The text is read first so that an absent key keeps the default; a value that reads as -1,
    // the fallback, fails the range check below.
    if (!byteText.isEmpty()) {
        const int value = ini.ReadInteger(bancoSection, QStringLiteral("BYTESENHA"), -1);
        if (value < 0 || value > 255) {
            throw EConvertError(QStringLiteral("%1: [BANCO] BYTESENHA = \"%2\" is not a byte (0 to 255)")
                                    .arg(ini.FileName(), byteText));
        }
        settings.scrambleByte = quint8(value);
    }
    return settings;
}

PasswordSettings PasswordSettings::current()
{
    return read(TIniFile(settingsFileName()));
}

BancoSettings BancoSettings::read(const TIniFile& ini)
{
    BancoSettings settings;
    settings.caminho = ini.ReadString(bancoSection, QStringLiteral("CAMINHO"), QString());
    settings.relatorios = ini.ReadString(bancoSection, QStringLiteral("RELATORIOS"), QString());
    settings.aut = ini.ReadString(bancoSection, QStringLiteral("AUT"), QStringLiteral("N"));
    // The struct's built-in values serve as fallbacks for both keys.
    settings.defaultUser = ini.ReadString(bancoSection, QStringLiteral("USUARIOPADRAO"), settings.defaultUser);
    settings.defaultPassword = ini.ReadString(bancoSection, QStringLiteral("SENHAPADRAO"), settings.defaultPassword);
    return settings;
}
