/*
 * Writes and reads the resource header that wraps a component stream, together with the stream
 * behind it through TWriter and TReader. On a seekable device, the writer puts a header with size
 * zero, then the stream, then rewrites the header in place with the measured size. On other
 * devices, it builds the stream in a QBuffer first. Reading parses the header byte by byte and
 * checks its announced size against what a seekable device still holds. It then gives the reader
 * the header's length, so that offsets count from the marker.
 */
#include "platform/base/componentresource.h"

#include "platform/base/component.h"
#include "platform/base/errors.h"
#include "platform/base/reader.h"
#include "platform/base/writer.h"

#include <QBuffer>
#include <QIODevice>

namespace {
constexpr quint8 kResourceMarker = 0xFF;

[[noreturn]] void invalidFormat()
{
    throw EStreamError(QStringLiteral("Invalid stream format"));
}

// Any short read throws the same format error, so a header cut anywhere is reported alike.
quint8 readHeaderByte(QIODevice& device)
{
    char c;
    if (!device.getChar(&c))
        invalidFormat();
    return quint8(c);
}
}

QByteArray resourceName(const QString& name)
{
    // The name is cut to 63 characters before conversion, and only a-z are upper-cased: "Form1" is
    // stored as "FORM1".
    QByteArray stored = name.left(kMaxResourceName).toLatin1();
    for (char& c : stored) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return stored;
}

void WriteResourceHeader(QIODevice& device, const QString& name, quint32 dataSize)
{
    QByteArray header;
    header.append(char(kResourceMarker));
    // Little-endian: type 10 is written as 0x0A 0x00, and the flags 0x1030 as 0x30 0x10.
    header.append(char(kResourceTypeRawData & 0xFF));
    header.append(char(kResourceTypeRawData >> 8));
    header.append(resourceName(name));
    header.append('\0');
    header.append(char(kResourceMemoryFlags & 0xFF));
    header.append(char(kResourceMemoryFlags >> 8));
    // Example: a size of 300 (0x12C) is written as 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        header.append(char(dataSize >> (8 * i)));
    if (device.write(header) != header.size())
        throw EWriteError(QStringLiteral("Stream write error: %1").arg(device.errorString()));
}

ResourceHeader ReadResourceHeader(QIODevice& device)
{
    ResourceHeader header;
    if (readHeaderByte(device) != kResourceMarker)
        invalidFormat();
    const quint16 type = quint16(readHeaderByte(device) | (readHeaderByte(device) << 8));
    if (type != kResourceTypeRawData)
        invalidFormat();
    // Marker and type take 3 bytes; each name byte and the terminating zero add one, and the flags
    // and size add 6 more, so "FORM1" gives 3 + 6 + 6 = 15.
    header.headerSize = 3;
    for (;;) {
        const quint8 c = readHeaderByte(device);
        ++header.headerSize;
        if (c == 0)
            break;
        // Names longer than any writer produces are skipped without being kept.
        if (header.name.size() < kMaxResourceName)
            header.name.append(char(c));
    }
    header.flags = quint16(readHeaderByte(device) | (readHeaderByte(device) << 8));
    for (int i = 0; i < 4; ++i)
        header.dataSize |= quint32(readHeaderByte(device)) << (8 * i);
    header.headerSize += 6;
    return header;
}

void WriteComponentResource(QIODevice& device, TComponent* root, const QHash<QByteArray, QVariant>& rootValues)
{
    // On a device that can go back, the stream goes straight after the header and the header's
    // size is filled in afterwards; elsewhere the stream is collected first.
    if (!device.isSequential() && !device.openMode().testFlag(QIODevice::Append)) {
        // Append mode is excluded because its writes go to the end whatever the seek, so the
        // header could not be rewritten.
        const qint64 start = device.pos();
        WriteResourceHeader(device, root->Name(), 0);
        const qint64 streamStart = device.pos();
        TWriter writer(device);
        writer.SetRootValues(rootValues);
        writer.WriteRootComponent(root);
        const qint64 end = device.pos();
        if (!device.seek(start))
            throw EWriteError(QStringLiteral("Stream write error: %1").arg(device.errorString()));
        // The rewritten header has the same length as the first, because the name is the same, so
        // seeking back to end lands just after the stream.
        WriteResourceHeader(device, root->Name(), quint32(end - streamStart));
        if (!device.seek(end))
            throw EWriteError(QStringLiteral("Stream write error: %1").arg(device.errorString()));
        return;
    }
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    {
        TWriter writer(stream);
        writer.SetRootValues(rootValues);
        writer.WriteRootComponent(root);
    }
    // The header goes out only after the whole stream was built, so a throw from TWriter leaves
    // the device untouched.
    WriteResourceHeader(device, root->Name(), quint32(stream.data().size()));
    if (device.write(stream.data()) != stream.data().size())
        throw EWriteError(QStringLiteral("Stream write error: %1").arg(device.errorString()));
}

void ReadComponentResource(QIODevice& device, TComponent* root, const std::function<void(TReader&)>& configure)
{
    const ResourceHeader header = ReadResourceHeader(device);
    // Checked only on seekable devices, which can report what remains; on others a short stream
    // surfaces later, in the reader.
    if (!device.isSequential() && qint64(header.dataSize) > device.size() - device.pos())
        throw EReadError(QStringLiteral("Error reading stream at offset %1: the header announces %2 bytes, %3 remain")
                             .arg(header.headerSize)
                             .arg(header.dataSize)
                             .arg(device.size() - device.pos()));
    TReader reader(device);
    // Makes positions in reader messages count from the marker rather than from the stream.
    reader.SetBaseOffset(header.headerSize);
    if (configure)
        configure(reader);
    reader.ReadRootComponent(root);
}
