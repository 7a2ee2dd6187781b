#pragma once

#include <QDateTime>
#include <QFlags>
#include <QString>

#include <array>

// The building blocks of the binary component stream: the type byte in front of every value,
// the prefix flags of an object record, the 10-byte extended float and the stream's date.

// The type byte of a stored value. The numbers are the stream format; never reorder.
enum TValueType : quint8 {
    vaNull = 0, // end of a list, of a property list, of a component's children
    vaList = 1, // values until vaNull
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5, // 10-byte extended float
    vaString = 6,   // length byte, Latin-1 characters
    vaIdent = 7,    // short string: enumeration names, component references, method names
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,  // 4-byte length, bytes
    vaSet = 11,     // short-string element names, ended by an empty one
    vaLString = 12, // 4-byte length, Latin-1 characters
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,   // 4-byte float
    vaCurrency = 16, // 8-byte integer, value times 10,000
    vaDate = 17,     // 8-byte double, days since 1899-12-30
    vaWString = 18,  // 4-byte character count, UTF-16 characters
    vaInt64 = 19,
    vaUTF8String = 20 // 4-byte length, UTF-8 bytes
};
inline constexpr int kLastValueType = vaUTF8String;

// "vaInt8", or "value type 77" for a byte that is no value type.
QString valueTypeName(int type);

// Flags in the low nibble of the optional prefix byte of an object record (0xF0 | flags).
enum TFilerFlag : quint8 {
    ffInherited = 0x1, // the object exists in the ancestor; read into the existing one
    ffChildPos = 0x2,  // an integer value with the child's position follows the prefix
    ffInline = 0x4,    // a frame-like object that is its own lookup root
};
Q_DECLARE_FLAGS(TFilerFlags, TFilerFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFilerFlags)

inline constexpr char kFilerSignature[] = "TPF0";
// Longest short string: its length is one byte.
inline constexpr int kMaxShortString = 255;
// Longest class name of an object record: its length byte comes where a prefix byte may stand,
// and a byte from 0xF0 up is read as a prefix.
inline constexpr int kMaxClassName = 0xEF;

// An 80-bit x87 extended float kept as its exact stored bytes (64-bit mantissa with explicit
// integer bit, then 15-bit exponent and sign, little-endian), so that values that are not doubles
// survive a read and a write unchanged.
struct Extended80 {
    std::array<quint8, 10> bytes{};

    static Extended80 fromDouble(double value);
    // The nearest double; NaN payloads and infinities are kept.
    double toDouble() const;
    // True when toDouble() loses nothing.
    bool isDouble() const;
    bool isFinite() const;

    quint64 mantissa() const;
    quint16 signExponent() const;

    friend bool operator==(const Extended80& a, const Extended80& b) { return a.bytes == b.bytes; }
};

// Dates are doubles counting days from 1899-12-30; the fraction is the time of day, and for days
// before that date it is counted forward as well (-1.25 is 1899-12-29 06:00).
double dateTimeToStreamDate(const QDateTime& value);
// An invalid QDateTime for a value that is not finite or lies beyond the year 9999.
QDateTime streamDateToDateTime(double value);
