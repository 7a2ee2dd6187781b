#pragma once

#include <QByteArray>
#include <QString>

class TIniFile;

// Where the program keeps its settings, and the settings of section "BANCO" that the data side reads.
// Nothing here writes the file.

// The folder of the running executable, ending in '/'.
QString executableFolder();
// "tessary.ini" in the executable's folder.
QString settingsFileName();

// The secrets of the password cipher and of the administrator password's scrambling. They were
// built into the program; they are settings now (section "BANCO", keys "CHAVECIFRA" and "BYTESENHA")
// so that an installation can change them, and the built-in values are the defaults so that texts and
// files written with them still read.
struct PasswordSettings {
    static const QByteArray defaultCipherKey; // 95 characters: letters, digits and one blank
    static constexpr quint8 defaultScrambleByte = 0xA7;

    QByteArray cipherKey = defaultCipherKey;
    quint8 scrambleByte = defaultScrambleByte;

    // An absent or empty key, or an absent byte, reads as the default. Raises EConvertError naming the
    // file and the key for a key with characters above code 255 or a byte that is not 0 to 255 (a
    // wrong value would make every stored text unreadable, so it must not pass in silence).
    static PasswordSettings read(const TIniFile& ini);
    // From the settings file beside the executable.
    static PasswordSettings current();
};

// Section "BANCO" as the data module reads it at start-up.
struct BancoSettings {
    QString caminho;                   // "CAMINHO": the data folder
    QString relatorios;                // "RELATORIOS": the reports folder
    QString aut = QStringLiteral("N"); // "AUT": "S" (any case) when argument 3 is enciphered

    // The connection the data module holds until the command line or the login form replace it.
    // User and password were built in; they are settings now ("USUARIOPADRAO", "SENHAPADRAO") with
    // the built-in values as defaults.
    QString defaultUser = QStringLiteral("SYSDBA");
    QString defaultPassword = QStringLiteral("masterkey");

    bool passwordEnciphered() const { return aut.toUpper() == QLatin1String("S"); }

    static BancoSettings read(const TIniFile& ini);
};
