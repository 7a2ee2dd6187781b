/*
 * Parses a 32-bit integer in decimal or hexadecimal without exceptions. It returns no value for
 * text with no digits after its sign or prefix, text with any other character (trailing blanks
 * included), and values beyond the allowed range.
 */
#include "platform/base/strtoint.h"

#include <limits>

std::optional<qint32> strToInt(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;

    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }

    bool hex = false;
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    // Empty text, or a sign or prefix with nothing after it, is not a number.
    if (i == n)
        return std::nullopt;

    // Hexadecimal text may fill all 32 bits; decimal text must fit the signed range, where the
    // negative side is one larger.
    const quint64 limit = hex ? 0xFFFFFFFFull
                              : (negative ? quint64(std::numeric_limits<qint32>::max()) + 1
                                          : quint64(std::numeric_limits<qint32>::max()));
    const unsigned base = hex ? 16 : 10;
    quint64 value = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        unsigned digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return std::nullopt;
        value = value * base + digit;
        // The value never exceeds limit before the next multiply, so the 64-bit accumulator cannot
        // wrap.
        if (value > limit)
            return std::nullopt;
    }

    const auto bits = quint32(value);
    const auto result = qint32(bits); // two's complement: "$FFFFFFFF" becomes -1
    // Negation is done in unsigned arithmetic. "-2147483648" has bits 0x80000000, and 0 minus that
    // is again 0x80000000, the qint32 minimum, with no signed overflow.
    return negative ? qint32(0u - bits) : result;
}

qint32 strToIntDef(QStringView text, qint32 defaultValue)
{
    return strToInt(text).value_or(defaultValue);
}
