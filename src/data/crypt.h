#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The password cipher: turns a password into a text of hexadecimal digits and back, so that a database
// password can travel on the command line or sit in an authentication file without showing in clear.
// It is an obfuscation with a shared key and a random first byte, not a cryptographic protection.
//
// An enciphered text is 2 x (n + 1) hexadecimal digits for n clear characters: the start byte, then one
// byte per character. Characters are byte codes 0 to 255 (Latin-1); the two directions are inverse for
// every code from 1 to 254. The key is used one byte per character, cyclically. Texts written by other
// programs decipher only with the key they were written with, so the key comes from the settings
// (PasswordSettings in datasettings.h) with the historic key as the default.

// Mode "C" enciphers `text`, mode "D" deciphers it; any other mode, and an empty text, give an empty
// result. Uses the key of the settings file beside the executable and a start byte from the system's
// random source. Deciphering raises EConvertError for a piece that is not hexadecimal (also for a text
// of only two digits); enciphering raises EConvertError for a character above code 255, which has no
// byte of its own and would come back as a different character.
QString Crypt(const QString& mode, const QString& text);

// The same with the key given. `startByte` fixes the first byte of an enciphered text (tests, fixed
// vectors); without it the byte comes from the system's random source. An empty key gives an empty
// result.
QString Crypt(const QString& mode, const QString& text, const QByteArray& key,
              std::optional<quint8> startByte = std::nullopt);

// The administrator password's scrambling: every byte (Latin-1) XOR `scrambleByte`. The same call
// unscrambles. At most 255 characters are taken, the rest is dropped, as the stored field allows.
QString scramblePassword(const QString& text, quint8 scrambleByte);
