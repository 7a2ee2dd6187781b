#include "data/crypt.h"

#include "data/datasettings.h"
#include "platform/base/errors.h"

#include <QRandomGenerator>

namespace {

// The cipher works on byte codes; characters above 255 have none.
constexpr int highestCode = 255;
// Sums are taken modulo 255, not 256: the historic texts depend on it.
constexpr int modulus = 255;

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// One or two hexadecimal digits (either case), as a byte; anything else raises.
int hexPiece(const QString& piece)
{
    bool ok = !piece.isEmpty();
    int value = 0;
    for (const QChar c : piece) {
        const int digit = hexDigit(c);
        if (digit < 0) {
            ok = false;
            break;
        }
        value = value * 16 + digit;
    }
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid hexadecimal byte").arg(piece));
    return value;
}

QString hexByte(int value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

QString encipher(const QString& text, const QByteArray& key, quint8 startByte)
{
    QString out;
    out.reserve(2 * (text.size() + 1));
    out += hexByte(startByte);
    int previous = startByte;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int code = text.at(i).unicode();
        if (code > highestCode) {
            throw EConvertError(
                QStringLiteral("The character '%1' (position %2) cannot be enciphered: only codes up to 255 can")
                    .arg(text.at(i))
                    .arg(i + 1));
        }
        const int keyCode = quint8(key.at(i % key.size()));
        const int cipher = ((previous + code) % modulus) ^ keyCode;
        out += hexByte(cipher);
        previous = cipher;
    }
    return out;
}

QString decipher(const QString& text, const QByteArray& key)
{
    // The loop reads a piece at 1-based position 3, 5, ... while the position is below the length,
    // and always at least once: a text of two digits fails on its empty first piece, and the odd last
    // digit of a longer text is not read.
    int previous = hexPiece(text.left(2));
    QString out;
    qsizetype position = 2; // 0-based
    qsizetype keyIndex = 0;
    do {
        const int cipher = hexPiece(text.mid(position, 2));
        const int value = cipher ^ quint8(key.at(keyIndex % key.size()));
        const int clear = previous < value ? value - previous : value - previous + modulus;
        out += QChar(clear);
        previous = cipher;
        position += 2;
        ++keyIndex;
    } while (position + 1 < text.size());
    return out;
}

} // namespace

QString Crypt(const QString& mode, const QString& text, const QByteArray& key, std::optional<quint8> startByte)
{
    if (text.isEmpty() || key.isEmpty())
        return QString();
    if (mode == QLatin1String("C")) {
        const quint8 start = startByte ? *startByte : quint8(QRandomGenerator::system()->bounded(256));
        return encipher(text, key, start);
    }
    if (mode == QLatin1String("D"))
        return decipher(text, key);
    return QString();
}

QString Crypt(const QString& mode, const QString& text)
{
    if (text.isEmpty() || (mode != QLatin1String("C") && mode != QLatin1String("D")))
        return QString();
    return Crypt(mode, text, PasswordSettings::current().cipherKey);
}

QString scramblePassword(const QString& text, quint8 scrambleByte)
{
    constexpr qsizetype maxLength = 255; // the short-string length of the stored field's source
    QByteArray bytes = text.left(maxLength).toLatin1();
    for (char& b : bytes)
        b = char(quint8(b) ^ scrambleByte);
    return QString::fromLatin1(bytes);
}
