// tessary-stream: converts a report stream file (resource header and component stream) into its
// text form and back. It works on the stream's syntax alone, so no component class is needed.
//
//   tessary-stream totext IN OUT
//   tessary-stream tobinary IN OUT
//
// A bad input file (or one that is no regular file) is reported with the reader's or parser's
// message and exit status 1, as is an output that cannot be written whole (a full disk); the
// output file is then left as it was.

#include "platform/base/componentresource.h"
#include "platform/base/errors.h"
#include "platform/base/objecttext.h"
#include "platform/base/wholefile.h"

#include <QBuffer>

#include <cstdio>

namespace {

constexpr int kExitBadInput = 1;
constexpr int kExitUsage = 2;

void printError(const QString& text)
{
    std::fprintf(stderr, "tessary-stream: %s\n", qPrintable(text));
}

QByteArray convertToText(const QByteArray& data)
{
    QBuffer in;
    in.setData(data);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    qint64 expectedEnd = data.size();
    if (data.startsWith(char(0xFF))) {
        {
            QBuffer header;
            header.setData(data);
            header.open(QIODevice::ReadOnly);
            const ResourceHeader h = ReadResourceHeader(header);
            expectedEnd = h.headerSize + h.dataSize;
        }
        ObjectResourceToText(in, out);
    } else if (data.startsWith("TPF0")) {
        ObjectBinaryToText(in, out);
    } else {
        throw EStreamError(QStringLiteral("Invalid stream format"));
    }
    if (in.pos() != expectedEnd || expectedEnd != data.size())
        throw EStreamError(QStringLiteral("Invalid stream format: the component stream ends at offset %1, "
                                          "the header announces %2 bytes in a file of %3")
                               .arg(in.pos())
                               .arg(expectedEnd)
                               .arg(data.size()));
    return out.data();
}

QByteArray convertToBinary(const QByteArray& data)
{
    QBuffer in;
    in.setData(data);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ObjectTextToResource(in, out);
    if (in.pos() != data.size()) {
        const qsizetype line = data.left(in.pos()).count('\n') + 1;
        throw EParserError(QStringLiteral("Text after the end of the object on line %1").arg(line));
    }
    return out.data();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || (qstrcmp(argv[1], "totext") != 0 && qstrcmp(argv[1], "tobinary") != 0)) {
        std::fprintf(stderr, "usage: tessary-stream totext IN OUT\n"
                             "       tessary-stream tobinary IN OUT\n");
        return kExitUsage;
    }
    const bool toText = qstrcmp(argv[1], "totext") == 0;
    const QString inName = QString::fromLocal8Bit(argv[2]);
    const QString outName = QString::fromLocal8Bit(argv[3]);

    QString error;
    const std::optional<QByteArray> input = readWholeFile(inName, &error);
    if (!input) {
        printError(QStringLiteral("cannot open %1: %2").arg(inName, error));
        return kExitBadInput;
    }
    const QByteArray& data = *input;

    QByteArray result;
    try {
        result = toText ? convertToText(data) : convertToBinary(data);
    } catch (const EComponentModelError& e) {
        printError(QStringLiteral("%1: %2").arg(inName, e.message()));
        return kExitBadInput;
    }

    if (!writeWholeFile(outName, result, &error)) {
        printError(QStringLiteral("cannot write %1: %2").arg(outName, error));
        return kExitBadInput;
    }
    return 0;
}
