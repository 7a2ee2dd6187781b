#pragma once

#include <QStringView>

#include <optional>

// Integer text in the forms users and old settings files write: optional leading blanks, an optional
// sign, then decimal digits or hexadecimal digits after "$", "0x", "0X", "x" or "X". Decimal values
// must fit a signed 32-bit integer; hexadecimal ones may use all 32 bits ("$FFFFFFFF" is -1).
// Anything else, trailing blanks included, is not an integer.
std::optional<qint32> strToInt(QStringView text);

// strToInt, or defaultValue when the text is not an integer.
qint32 strToIntDef(QStringView text, qint32 defaultValue);
