#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// The self-printing layout of a prepared report: a viewer program's bytes, the prepared report
// as its file holds it, then a 10-byte trailer: "@SELF", a zero byte, and the size of the viewer
// part as a 32-bit little-endian number. A reader takes the trailer, and finds the pages from
// that offset up to the trailer.
namespace SelfPrinting {

inline constexpr qsizetype kTrailerSize = 10;

// A part of a file given by its offset and size.
struct Span {
    qsizetype offset = 0;
    qsizetype size = 0;
};

// Where the prepared report lies in `data` when it ends with the trailer and the trailer's offset
// leaves room for it; nullopt for anything else.
std::optional<Span> pagesIn(const char* data, qsizetype size);

// The trailer for a viewer part of `viewerSize` bytes (its low 32 bits).
QByteArray trailer(quint64 viewerSize);

} // namespace SelfPrinting
