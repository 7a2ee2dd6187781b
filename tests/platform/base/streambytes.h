#pragma once

// Spelling out expected stream bytes in tests: each helper returns the bytes of one element of
// the format, so a fixture reads as the format description does.

#include <QByteArray>
#include <QString>

#include <initializer_list>

namespace sb {

inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}
// Short string: length byte and characters.
inline QByteArray ss(const QByteArray& s)
{
    return char(s.size()) + s;
}
inline QByteArray le32(quint32 v)
{
    return bytes({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)});
}
inline QByteArray vStr(const QByteArray& s)
{
    return bytes({6}) + ss(s);
}
inline QByteArray vIdent(const QByteArray& s)
{
    return bytes({7}) + ss(s);
}
inline QByteArray vInt8(int v)
{
    return bytes({2, v & 0xFF});
}
inline QByteArray vInt16(int v)
{
    return bytes({3, v & 0xFF, (v >> 8) & 0xFF});
}
inline const QByteArray kEnd = QByteArray(1, '\0');
inline const QByteArray kSignature = QByteArrayLiteral("TPF0");

} // namespace sb
