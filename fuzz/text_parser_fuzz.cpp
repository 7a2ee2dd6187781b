// Feeds arbitrary text to the text -> binary converter. Every input must end in success or a
// component-model exception. Text that converts must survive binary -> text -> binary with the
// same bytes: the converters promise that for everything the writer (and the parser) produce.

#include "platform/base/errors.h"
#include "platform/base/objecttext.h"

#include <QBuffer>

#include <cstdio>
#include <cstdlib>

namespace {

using Convert = void (*)(QIODevice&, QIODevice&);

QByteArray convert(Convert f, const QByteArray& data)
{
    QBuffer in;
    in.setData(data);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    f(in, out);
    return out.data();
}

[[noreturn]] void fail(const char* what, const QByteArray& a, const QByteArray& b)
{
    std::fprintf(stderr, "%s\n%s\n%s\n", what, a.toHex().constData(), b.toHex().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray binary;
    try {
        binary = convert(ObjectTextToBinary, text);
    } catch (const EComponentModelError&) {
        return 0;
    }
    QByteArray text2;
    QByteArray binary2;
    try {
        text2 = convert(ObjectBinaryToText, binary);
        binary2 = convert(ObjectTextToBinary, text2);
    } catch (const EComponentModelError& e) {
        fail(e.what(), binary, text2);
    }
    if (binary != binary2)
        fail("binary -> text -> binary differs", binary, binary2);
    return 0;
}
