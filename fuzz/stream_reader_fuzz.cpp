// Feeds arbitrary bytes to the binary component stream reader (as a report file with resource
// header, or as a bare "TPF0" stream) reading into a form of the stream tests' classes, and to the
// binary -> text converter. Every input must end in success or a component-model exception;
// anything else (crash, sanitizer report, hang, huge allocation) is a finding.
//
// A stream that reads successfully is written again; reading that and writing it once more must
// give the same bytes.

#include "streamtestclasses.h"

#include "platform/base/componentresource.h"
#include "platform/base/errors.h"
#include "platform/base/objecttext.h"
#include "platform/base/reader.h"
#include "platform/base/writer.h"

#include <QBuffer>

#include <cstdio>
#include <cstdlib>

namespace {

QByteArray write(TComponent* root)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TWriter writer(out);
    writer.WriteRootComponent(root);
    return out.data();
}

void read(const QByteArray& data, TComponent* root)
{
    QBuffer in;
    in.setData(data);
    in.open(QIODevice::ReadOnly);
    if (data.startsWith(char(0xFF))) {
        ReadComponentResource(in, root);
    } else {
        TReader reader(in);
        reader.ReadRootComponent(root);
    }
}

void checkRewrite(TComponent* root)
{
    const QByteArray first = write(root);
    TTestForm again;
    read(first, &again);
    const QByteArray second = write(&again);
    if (first != second) {
        std::fprintf(stderr, "rewrite differs:\n%s\n%s\n", first.toHex().constData(), second.toHex().constData());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = (registerStreamTestClasses(), true);
    (void)registered;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    {
        TTestForm root;
        bool ok = true;
        try {
            read(bytes, &root);
        } catch (const EComponentModelError&) {
            ok = false;
        }
        if (ok)
            checkRewrite(&root);
    }

    {
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        try {
            if (bytes.startsWith(char(0xFF)))
                ObjectResourceToText(in, out);
            else
                ObjectBinaryToText(in, out);
        } catch (const EComponentModelError&) {
        }
    }
    return 0;
}
