/*
 * Pins the hex-text cipher Crypt, the PasswordSettings that supply its key and scramble byte from
 * an ini file, and scramblePassword. In mode C, Crypt writes a start byte and then one two-digit
 * hex pair per character, each chained to the pair before it; mode D reverses this. A hand-written
 * reference encipher gives the expected output for a fixed start byte. The tests cover round trips
 * over every byte and start byte, the repeating key, the random start byte, rejected modes,
 * malformed or unencodable texts, and ini values that fail to convert.
 */
#include "data/crypt.h"
#include "data/datasettings.h"
#include "platform/base/errors.h"
#include "platform/base/inifile.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QByteArray& key()
{
    return PasswordSettings::defaultCipherKey;
}

// The cipher by hand, for one start byte: the expected text of a vector.
QString referenceEncipher(const QByteArray& text, const QByteArray& k, int start)
{
    // The start byte opens the text as two upper-case hex digits, which is why an n-character text
    // enciphers to 2 * (n + 1) digits.
    QString out = QStringLiteral("%1").arg(start, 2, 16, QLatin1Char('0')).toUpper();
    int p = start;
    for (int i = 0; i < text.size(); ++i) {
        // Each sum uses the previous output byte, not the previous plain byte, taken mod 255 and
        // then XORed with the key byte at i mod the key length; the result then chains into the
        // next character.
        const int c = ((p + quint8(text[i])) % 255) ^ quint8(k[i % k.size()]);
        out += QStringLiteral("%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
        p = c;
    }
    return out;
}

} // namespace

TEST(Crypt, TheKeyIsNinetyFiveLettersAndDigitsWithOneBlank)
{
    // This length is the period that TheKeyRepeatsEveryNinetyFiveCharacters relies on.
    EXPECT_EQ(key().size(), 95);
    EXPECT_EQ(key().count(' '), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9 ]+$")).match(QString::fromLatin1(key())).hasMatch());
}

TEST(Crypt, FixedVectorsWithAGivenStartByte)
{
    // First byte: ((0x10 + 'a') mod 255) XOR 'w' = 0x71 ^ 0x77 = 0x06.
    EXPECT_EQ(Crypt(QStringLiteral("C"), QStringLiteral("a"), key(), 0x10), QStringLiteral("1006"));
    // Sums wrap at 255, not 256: (0xFF + 0xFF) mod 255 = 0, XOR 'w'.
    EXPECT_EQ(Crypt(QStringLiteral("C"), QString(QChar(0xFF)), key(), 0xFF), QStringLiteral("FF77"));
    EXPECT_EQ(Crypt(QStringLiteral("C"), QStringLiteral("masterkey"), key(), 0),
              referenceEncipher("masterkey", key(), 0));
    EXPECT_EQ(Crypt(QStringLiteral("D"), QStringLiteral("1006"), key()), QStringLiteral("a"));
    EXPECT_EQ(Crypt(QStringLiteral("D"), referenceEncipher("SYSDBA", key(), 0xAB), key()), QStringLiteral("SYSDBA"));
}

TEST(Crypt, RoundTripsEveryCodeFromOneTo254AtEveryStartByte)
{
    QString all;
    for (int code = 1; code <= 254; ++code)
        all += QChar(code);
    // Every start byte from 0 to 255 is tried with the whole 1..254 range, so no pairing of
    // previous byte and character may break deciphering.
    for (int start = 0; start <= 255; ++start) {
        const QString enciphered = Crypt(QStringLiteral("C"), all, key(), quint8(start));
        ASSERT_EQ(enciphered.size(), 2 * (all.size() + 1));
        ASSERT_EQ(Crypt(QStringLiteral("D"), enciphered, key()), all) << "start byte " << start;
    }
    // 255 too, except right after a byte of value 255.
    const QString withMax = QStringLiteral("a") + QChar(255) + QStringLiteral("b");
    EXPECT_EQ(Crypt(QStringLiteral("D"), Crypt(QStringLiteral("C"), withMax, key(), 3), key()), withMax);
}

TEST(Crypt, TheKeyRepeatsEveryNinetyFiveCharacters)
{
    // With 96 characters, the key's first byte is used a second time, at index 95.
    const QString text(96, QLatin1Char('z'));
    const QString enciphered = Crypt(QStringLiteral("C"), text, key(), 0x42);
    EXPECT_EQ(enciphered, referenceEncipher(text.toLatin1(), key(), 0x42));
    EXPECT_EQ(Crypt(QStringLiteral("D"), enciphered, key()), text);
    // Deciphering with a key whose 1st character differs changes the 1st and the 96th character only.
    QByteArray other = key();
    other[0] = other[0] == 'A' ? 'B' : 'A';
    const QString wrong = Crypt(QStringLiteral("D"), enciphered, other);
    EXPECT_NE(wrong.at(0), QLatin1Char('z'));
    EXPECT_NE(wrong.at(95), QLatin1Char('z'));
    // Each character depends only on its own pair, the pair before it and one key byte, so a wrong
    // key byte leaves every other character intact.
    EXPECT_EQ(wrong.mid(1, 94), text.mid(1, 94));
}

TEST(Crypt, StartBytesComeFromARandomSource)
{
    // 20 texts from a uniform byte all alike: about 1 in 10^46.
    const QString first = Crypt(QStringLiteral("C"), QStringLiteral("senha"));
    bool anyDifferent = false;
    for (int i = 0; i < 20 && !anyDifferent; ++i)
        anyDifferent = Crypt(QStringLiteral("C"), QStringLiteral("senha")) != first;
    EXPECT_TRUE(anyDifferent);
    EXPECT_EQ(Crypt(QStringLiteral("D"), first), QStringLiteral("senha"));
    // Ten characters give 2 start digits plus 20 more, whatever start byte is drawn.
    EXPECT_EQ(Crypt(QStringLiteral("C"), QStringLiteral("0123456789")).size(), 22);
}

TEST(Crypt, ModesAndEmptyTexts)
{
    // Only the upper-case single letters C and D are modes; any other mode, and any empty text,
    // yields an empty result without an exception.
    EXPECT_EQ(Crypt(QStringLiteral("c"), QStringLiteral("senha")), QString());
    EXPECT_EQ(Crypt(QStringLiteral("d"), QStringLiteral("1006")), QString());
    EXPECT_EQ(Crypt(QStringLiteral("CD"), QStringLiteral("senha")), QString());
    EXPECT_EQ(Crypt(QStringLiteral("C"), QString()), QString());
    EXPECT_EQ(Crypt(QStringLiteral("D"), QString()), QString());
    // Lower-case digits read as well.
    EXPECT_EQ(Crypt(QStringLiteral("D"), QStringLiteral("1006").toLower(), key()), QStringLiteral("a"));
}

TEST(Crypt, ShortOrBrokenTextsRaiseAConversionError)
{
    struct Case {
        const char* text;
        bool raises;
    } cases[] = {
        {"10", true},                                                      // the piece after the start byte is empty
        {"1", true},                                                       // the same, with a one-digit start byte
        {"1G06", true},                                                    // not hexadecimal
        {"10 6", true},   {"10+6", true}, {"1006", false}, {"100", false}, // a last piece of one digit is read as it is
        {"10060", false}, // an odd last digit past the loop is not read
    };
    for (const Case& c : cases) {
        if (c.raises)
            EXPECT_THROW(Crypt(QStringLiteral("D"), QString::fromLatin1(c.text), key()), EConvertError) << c.text;
        else
            EXPECT_NO_THROW(Crypt(QStringLiteral("D"), QString::fromLatin1(c.text), key())) << c.text;
    }
    // In "10060" the start byte is 10, the pair 06 deciphers to a, and the fifth digit is dropped.
    EXPECT_EQ(Crypt(QStringLiteral("D"), QStringLiteral("10060"), key()), QStringLiteral("a"));
}

TEST(Crypt, CharactersWithoutAByteAreRefusedNotMangled)
{
    // The euro sign has no single byte, so enciphering throws instead of silently substituting
    // another character.
    EXPECT_THROW(Crypt(QStringLiteral("C"), QStringLiteral("senha\u20AC"), key(), 1), EConvertError);
    // Latin-1 letters have their own byte.
    const QString accented = QStringLiteral("Conceição");
    EXPECT_EQ(Crypt(QStringLiteral("D"), Crypt(QStringLiteral("C"), accented, key(), 9), key()), accented);
}

TEST(PasswordSettings, KeyAndScrambleByteComeFromTheIniWithTheBuiltInDefaults)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tessary.ini"));
    TIniFile ini(file);
    // With no keys in the file, read falls back to both built-in defaults.
    PasswordSettings defaults = PasswordSettings::read(ini);
    EXPECT_EQ(defaults.cipherKey, PasswordSettings::defaultCipherKey);
    EXPECT_EQ(defaults.scrambleByte, PasswordSettings::defaultScrambleByte);

    ini.WriteString(QStringLiteral("BANCO"), QStringLiteral("CHAVECIFRA"), QStringLiteral("abc"));
    // The value $1F is read as hexadecimal, giving a scramble byte of 0x1F.
    ini.WriteString(QStringLiteral("BANCO"), QStringLiteral("BYTESENHA"), QStringLiteral("$1F"));
    const PasswordSettings own = PasswordSettings::read(ini);
    EXPECT_EQ(own.cipherKey, QByteArray("abc"));
    EXPECT_EQ(own.scrambleByte, 0x1F);
    // With another key the same text enciphers differently.
    EXPECT_NE(Crypt(QStringLiteral("C"), QStringLiteral("senha"), own.cipherKey, 5),
              Crypt(QStringLiteral("C"), QStringLiteral("senha"), key(), 5));

    // Each out-of-range or non-numeric byte raises a conversion error whose message names both the
    // key and the ini file, so the bad entry can be found.
    for (const char* bad : {"256", "-1", "abc"}) {
        ini.WriteString(QStringLiteral("BANCO"), QStringLiteral("BYTESENHA"), QString::fromLatin1(bad));
        try {
            PasswordSettings::read(ini);
            ADD_FAILURE() << bad;
        } catch (const EConvertError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("BYTESENHA"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(file));
        }
    }
}

TEST(ScramblePassword, IsItsOwnInverseAndKeepsAtMost255Characters)
{
    const QString password = QStringLiteral("ADMIN");
    const QString scrambled = scramblePassword(password, 0xA7);
    EXPECT_NE(scrambled, password);
    // Each character is XORed with the byte: 'A' (0x41) ^ 0xA7 = 0xE6, and applying the same byte
    // twice restores the text.
    EXPECT_EQ(scrambled.at(0).unicode(), 'A' ^ 0xA7);
    EXPECT_EQ(scramblePassword(scrambled, 0xA7), password);
    // Longer input is cut to 255 characters: 300 go in, 255 come out.
    EXPECT_EQ(scramblePassword(QString(300, QLatin1Char('x')), 1).size(), 255);
}
