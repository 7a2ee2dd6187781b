#include "platform/base/valuetype.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {
constexpr int kExtendedBias = 16383;
constexpr int kDoubleBias = 1023;
constexpr quint64 kIntegerBit = quint64(1) << 63;
constexpr qint64 kMsecsPerDay = 86400000;
// Days from 1899-12-30 to 9999-12-31, the last day the stream's dates may name.
constexpr double kMaxStreamDays = 2958465.0;
// Days from 1899-12-30 back to 0100-01-01.
constexpr double kMinStreamDays = -657434.0;

const QDate& streamEpoch()
{
    static const QDate epoch(1899, 12, 30);
    return epoch;
}

Extended80 make(quint64 mantissa, quint16 signExponent)
{
    Extended80 e;
    for (int i = 0; i < 8; ++i)
        e.bytes[i] = quint8(mantissa >> (8 * i));
    e.bytes[8] = quint8(signExponent);
    e.bytes[9] = quint8(signExponent >> 8);
    return e;
}
}

QString valueTypeName(int type)
{
    static const char* const names[] = {
        "vaNull",       "vaList",   "vaInt8",     "vaInt16",  "vaInt32",   "vaExtended", "vaString",
        "vaIdent",      "vaFalse",  "vaTrue",     "vaBinary", "vaSet",     "vaLString",  "vaNil",
        "vaCollection", "vaSingle", "vaCurrency", "vaDate",   "vaWString", "vaInt64",    "vaUTF8String",
    };
    if (type >= 0 && type <= kLastValueType)
        return QString::fromLatin1(names[type]);
    return QStringLiteral("value type %1").arg(type);
}

quint64 Extended80::mantissa() const
{
    quint64 m = 0;
    for (int i = 7; i >= 0; --i)
        m = (m << 8) | bytes[i];
    return m;
}

quint16 Extended80::signExponent() const
{
    return quint16(bytes[8] | (bytes[9] << 8));
}

Extended80 Extended80::fromDouble(double value)
{
    const quint64 bits = std::bit_cast<quint64>(value);
    const quint16 sign = (bits >> 63) ? 0x8000 : 0;
    const int exponent = int((bits >> 52) & 0x7FF);
    const quint64 fraction = bits & ((quint64(1) << 52) - 1);
    if (exponent == 0x7FF) // infinity and NaN keep their payload
        return make(kIntegerBit | (fraction << 11), sign | 0x7FFF);
    if (exponent == 0) {
        if (fraction == 0)
            return make(0, sign);
        // A subnormal double is a normal extended: shift its fraction up to the integer bit.
        const int shift = std::countl_zero(fraction);
        const int e = -1074 - shift + 63 + kExtendedBias;
        return make(fraction << shift, quint16(sign | e));
    }
    return make(kIntegerBit | (fraction << 11), quint16(sign | (exponent - kDoubleBias + kExtendedBias)));
}

double Extended80::toDouble() const
{
    const quint16 se = signExponent();
    const bool negative = se & 0x8000;
    const int exponent = se & 0x7FFF;
    const quint64 m = mantissa();
    double result;
    if (exponent == 0x7FFF) {
        if ((m << 1) == 0) {
            result = std::numeric_limits<double>::infinity();
        } else {
            const quint64 bits = (quint64(0x7FF) << 52) | (quint64(1) << 51) | ((m >> 11) & ((quint64(1) << 52) - 1));
            result = std::bit_cast<double>(bits);
        }
    } else if (m == 0) {
        result = 0.0;
    } else {
        // Denormal extended numbers use the smallest exponent, as normal ones with exponent 1.
        const int e = (exponent == 0 ? 1 : exponent) - kExtendedBias - 63;
        // Converting the 64-bit mantissa rounds to nearest even; scaling by a power of two is exact
        // unless the result leaves the double's range.
        result = std::ldexp(double(m), e);
    }
    return negative ? -result : result;
}

bool Extended80::isDouble() const
{
    return fromDouble(toDouble()) == *this;
}

bool Extended80::isFinite() const
{
    return (signExponent() & 0x7FFF) != 0x7FFF;
}

double dateTimeToStreamDate(const QDateTime& value)
{
    const double days = double(streamEpoch().daysTo(value.date()));
    const double fraction = double(value.time().msecsSinceStartOfDay()) / double(kMsecsPerDay);
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime streamDateToDateTime(double value)
{
    if (!std::isfinite(value) || value > kMaxStreamDays + 1 || value < kMinStreamDays - 1)
        return QDateTime();
    double whole = std::trunc(value);
    qint64 msecs = qint64(std::llround(std::fabs(value - whole) * double(kMsecsPerDay)));
    if (msecs >= kMsecsPerDay) {
        // Midnight of the next calendar day, whichever side of the epoch the value lies.
        msecs -= kMsecsPerDay;
        whole += 1;
    }
    return QDateTime(streamEpoch().addDays(qint64(whole)), QTime::fromMSecsSinceStartOfDay(int(msecs)));
}
