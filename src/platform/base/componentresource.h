#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>

class QIODevice;
class TComponent;
class TReader;

// A component stream wrapped in a resource header, the form report files, models and the
// repository store: 0xFF, the type 10 as 2 bytes, the root's Name upper-cased and cut to 63
// characters followed by a zero byte, the memory flags 0x1030 as 2 bytes, the size of the
// component stream as 4 bytes (all little-endian), then the stream itself.

inline constexpr quint16 kResourceTypeRawData = 10;
inline constexpr quint16 kResourceMemoryFlags = 0x1030;
// Longest resource name; the header keeps the first 63 characters of longer names.
inline constexpr int kMaxResourceName = 63;

// The header in front of a component stream inside a resource file.
struct ResourceHeader {
    QByteArray name; // as stored (upper-cased)
    quint16 flags = 0;
    quint32 dataSize = 0;
    qint64 headerSize = 0; // bytes from the marker up to the component stream
};

// The stored form of a resource name: ASCII letters upper-cased, at most 63 characters.
QByteArray resourceName(const QString& name);

void WriteResourceHeader(QIODevice& device, const QString& name, quint32 dataSize);
// Throws EStreamError "Invalid stream format" when the marker or type is wrong or the header is
// cut short; skips the name.
ResourceHeader ReadResourceHeader(QIODevice& device);

// Writes the header and the root's component stream; `rootValues` as TWriter::SetRootValues. The
// device receives nothing when writing the stream fails.
void WriteComponentResource(QIODevice& device, TComponent* root, const QHash<QByteArray, QVariant>& rootValues = {});
// Reads the header and the component stream into the existing root (TReader::ReadRootComponent).
// `configure` may set up the reader first (OnSetName, owner). Offsets in messages count from the
// start of the header.
void ReadComponentResource(QIODevice& device, TComponent* root, const std::function<void(TReader&)>& configure = {});
