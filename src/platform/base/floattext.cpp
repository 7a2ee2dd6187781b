/*
 * Converts the stream's floats (double, single and extended) to text and back, so that a value
 * comes back with the same bits. Writing takes the shortest digits that read back, from
 * std::to_chars in scientific form, and layout arranges them: plain for first-digit exponents -5
 * to 14, exponent form otherwise. An extended value that is not exactly a double instead tries 18
 * to 21 digits until the text reads back to the same bytes. Reading goes through parse, which
 * wraps std::from_chars, and for extended values the count of significant digits chooses between
 * double and long double parsing.
 */
#include "platform/base/floattext.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {
// Exponents (of the first digit) written without an exponent part: 0.00001 up to 15 integer digits.
constexpr int kMinFixedExponent = -5;
constexpr int kMaxFixedExponent = 14;
// A double needs at most 17 significant digits to come back; an extended at most 21.
constexpr int kMaxDoubleDigits = 17;
constexpr int kMaxExtendedDigits = 21;

#if LDBL_MANT_DIG == 64
constexpr bool kHasExtended = true;
long double toLongDouble(const Extended80& e)
{
    // v starts at zero so that any bytes of the long double that e.bytes does not cover are zero;
    // the stored bytes fill its first bytes.
    long double v = 0;
    std::memcpy(&v, e.bytes.data(), e.bytes.size());
    return v;
}
Extended80 fromLongDouble(long double v)
{
    Extended80 e;
    std::memcpy(e.bytes.data(), &v, e.bytes.size());
    return e;
}
#else
// Without an 80-bit long double, extended values that are not doubles are written as the nearest
// double; everything this program writes itself is a double, so only foreign streams lose bits.
constexpr bool kHasExtended = false;
#endif

QByteArray nonFinite(bool nan, bool negative)
{
    // NaN is written without a sign, whatever its sign bit.
    if (nan)
        return QByteArrayLiteral("NAN");
    return negative ? QByteArrayLiteral("-INF") : QByteArrayLiteral("INF");
}

// Turns the "d.ddde+XX" form of to_chars into the layout described in the header. With
// keepAllDigits the digits are kept as they are (trailing zeros included) in exponent form.
QByteArray layout(std::string_view sci, bool keepAllDigits)
{
    bool negative = false;
    size_t i = 0;
    if (i < sci.size() && sci[i] == '-') {
        negative = true;
        ++i;
    }
    std::string digits;
    while (i < sci.size() && sci[i] != 'e') {
        if (sci[i] != '.')
            digits += sci[i];
        ++i;
    }
    int exponent = 0;
    if (i < sci.size()) {
        ++i;
        const char* first = sci.data() + i;
        // from_chars does not accept a leading '+' for integers, so it is stepped over before the
        // exponent is read.
        if (*first == '+')
            ++first;
        std::from_chars(first, sci.data() + sci.size(), exponent);
    }
    QByteArray out;
    if (negative)
        out += '-';
    if (!keepAllDigits) {
        while (digits.size() > 1 && digits.back() == '0')
            digits.pop_back();
        if (exponent >= kMinFixedExponent && exponent <= kMaxFixedExponent) {
            if (exponent >= 0) {
                // Example: 123.0 arrives as "1.23e+02", giving digits "123", exponent 2 and three
                // integer places, so "123" plus ".0" gives "123.0"; 1234.5 ("1.2345e+03") splits
                // after four digits into "1234.5".
                const size_t intDigits = size_t(exponent) + 1;
                if (digits.size() <= intDigits) {
                    out += QByteArray::fromStdString(digits);
                    out += QByteArray(int(intDigits - digits.size()), '0');
                    out += ".0";
                } else {
                    out += QByteArray::fromStdString(digits.substr(0, intDigits));
                    out += '.';
                    out += QByteArray::fromStdString(digits.substr(intDigits));
                }
            } else {
                // A negative exponent puts -exponent-1 zeros after the point: "1e-05" gives
                // "0.00001".
                out += "0.";
                out += QByteArray(-exponent - 1, '0');
                out += QByteArray::fromStdString(digits);
            }
            return out;
        }
    }
    // Exponent form: the first digit, the rest after a point, then E and the exponent with no '+'
    // or padding, so "1.5e+20" gives "1.5E20".
    out += digits[0];
    if (digits.size() > 1) {
        out += '.';
        out += QByteArray::fromStdString(digits.substr(1));
    }
    out += 'E';
    out += QByteArray::number(exponent);
    return out;
}

// Counts digits before any exponent and skips zeros until the first nonzero digit; the point is
// passed over, so "0.00123" counts 3 and "100" counts 3.
int significantDigits(std::string_view text)
{
    int count = 0;
    bool leading = true;
    for (char c : text) {
        if (c == 'e' || c == 'E')
            break;
        if (c < '0' || c > '9')
            continue;
        if (leading && c == '0')
            continue;
        leading = false;
        ++count;
    }
    return count;
}

template <class T> std::optional<T> parse(std::string_view text)
{
    T value{};
    // Text is refused unless from_chars reads all of it without error; out-of-range text fails
    // with an error code, and "inf" or "nan", which from_chars accepts, fail the finiteness check.
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}
}

QByteArray doubleToText(double value)
{
    if (!std::isfinite(value))
        return nonFinite(std::isnan(value), std::signbit(value));
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    return layout(std::string_view(buf, size_t(r.ptr - buf)), false);
}

QByteArray singleToText(float value)
{
    if (!std::isfinite(value))
        return nonFinite(std::isnan(value), std::signbit(value));
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    return layout(std::string_view(buf, size_t(r.ptr - buf)), false);
}

QByteArray extendedToText(const Extended80& value)
{
    if (!value.isFinite())
        return nonFinite((value.mantissa() << 1) != 0, value.signExponent() & 0x8000);
    // A value that is exactly a double, or any value when long double has no 64-bit mantissa,
    // takes the double path and gets its shortest digits.
    if (value.isDouble() || !kHasExtended)
        return doubleToText(value.toDouble());
#if LDBL_MANT_DIG == 64
    const long double v = toLongDouble(value);
    char buf[80];
    std::string_view text;
    // The precision argument counts digits after the point, so digits-1 gives exactly `digits`
    // significant digits. The loop stops at the first count whose text reads back to the same
    // bytes; if none does, text keeps the 21-digit form.
    for (int digits = kMaxDoubleDigits + 1; digits <= kMaxExtendedDigits; ++digits) {
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, digits - 1);
        text = std::string_view(buf, size_t(r.ptr - buf));
        long double back = 0;
        const auto p = std::from_chars(text.data(), text.data() + text.size(), back);
        if (p.ec == std::errc() && fromLongDouble(back) == value)
            break;
    }
    if (!std::isfinite(v)) // bit patterns the FPU treats as invalid operands
        return QByteArrayLiteral("NAN");
    return layout(text, true);
#else
    return {};
#endif
}

std::optional<double> doubleFromText(std::string_view text)
{
    return parse<double>(text);
}

std::optional<float> singleFromText(std::string_view text)
{
    return parse<float>(text);
}

std::optional<Extended80> extendedFromText(std::string_view text)
{
    // Text with up to 17 significant digits is read as the nearest double and widened, so "0.1"
    // gives the value a double property holds rather than the nearest extended.
    if (significantDigits(text) <= kMaxDoubleDigits) {
        if (const std::optional<double> d = parse<double>(text))
            return Extended80::fromDouble(*d);
    }
#if LDBL_MANT_DIG == 64
    if (const std::optional<long double> v = parse<long double>(text))
        return fromLongDouble(*v);
    return std::nullopt;
#else
    if (const std::optional<double> d = parse<double>(text))
        return Extended80::fromDouble(*d);
    return std::nullopt;
#endif
}
