/*
 * Finds the prepared report inside a self-printing file by its 10-byte trailer, and builds that
 * trailer when a file is written.
 */
#include "platform/pages/selfprinting.h"

#include <QtEndian>

#include <cstring>

namespace SelfPrinting {

namespace {
// The zero byte is part of the six compared bytes; with the 4-byte size this makes the 10-byte
// trailer.
constexpr char kMarker[] = {'@', 'S', 'E', 'L', 'F', '\0'};
constexpr qsizetype kMarkerSize = qsizetype(sizeof kMarker);
} // namespace

std::optional<Span> pagesIn(const char* data, qsizetype size)
{
    if (!data || size < kTrailerSize)
        return std::nullopt;
    const char* tail = data + size - kTrailerSize;
    if (std::memcmp(tail, kMarker, kMarkerSize) != 0)
        return std::nullopt;
    const quint32 viewer = qFromLittleEndian<quint32>(tail + kMarkerSize);
    const qsizetype end = size - kTrailerSize;
    // The viewer part must end before the trailer, so an empty report part is refused: with size
    // 1000 and viewer 400, the report is Span{400, 590}.
    if (qsizetype(viewer) >= end)
        return std::nullopt;
    return Span{qsizetype(viewer), end - qsizetype(viewer)};
}

QByteArray trailer(quint64 viewerSize)
{
    QByteArray bytes(kMarker, kMarkerSize);
    char size[4];
    qToLittleEndian<quint32>(quint32(viewerSize & 0xFFFFFFFFu), size);
    bytes.append(size, 4);
    return bytes;
}

} // namespace SelfPrinting
