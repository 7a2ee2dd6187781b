#pragma once

// Stream round trips for tests: a root component to bytes and back, and one object between the
// binary and the text form.

#include "platform/base/objecttext.h"
#include "platform/base/reader.h"
#include "platform/base/writer.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

inline QByteArray writeRoot(TComponent* root)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TWriter writer(buffer);
    writer.WriteRootComponent(root);
    writer.FlushBuffer();
    return buffer.data();
}

inline void readRoot(const QByteArray& data, TComponent* root)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(buffer);
    reader.ReadRootComponent(root);
}

// The text form of a stream with its resource header, as a saved report file holds it.
inline QString resourceToText(const QByteArray& stream)
{
    QBuffer in;
    in.setData(stream);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ObjectResourceToText(in, out);
    return QString::fromUtf8(out.data());
}

inline QString toText(const QByteArray& binary)
{
    QBuffer in;
    in.setData(binary);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ObjectBinaryToText(in, out);
    return QString::fromUtf8(out.data());
}

inline QByteArray toBinary(const QString& text)
{
    QBuffer in;
    in.setData(text.toUtf8());
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ObjectTextToBinary(in, out);
    return out.data();
}
