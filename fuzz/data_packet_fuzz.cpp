// Feeds arbitrary bytes to the data packet reader (client dataset files). Every input must end in
// a packet or EDataPacketError; anything else is a finding. A packet that reads is written again:
// reading that and writing it once more must give the same bytes.

#include "platform/db/databaseerror.h"
#include "platform/db/datapacket.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray first;
    try {
        first = TDataPacket::read(bytes, QStringLiteral("fuzz.cds")).toXml();
    } catch (const EDataPacketError&) {
        return 0;
    }
    QByteArray second;
    try {
        second = TDataPacket::read(first, QStringLiteral("written.cds")).toXml();
    } catch (const EDataPacketError& e) {
        std::fprintf(stderr, "a written packet does not read back: %s\n%s\n", e.what(), first.constData());
        std::abort();
    }
    if (first != second) {
        std::fprintf(stderr, "packet -> xml -> packet -> xml differs:\n%s\n%s\n", first.constData(),
                     second.constData());
        std::abort();
    }
    return 0;
}
