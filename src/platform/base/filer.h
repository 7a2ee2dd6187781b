#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class TPersistent;
class TReader;
class TWriter;

// What a reader and a writer share: the hook by which a persistent stores data that is not a Qt
// property. A writer calls the write procedure when hasData is true; a reader calls the read
// procedure when the stream holds a property of that name.
class TFiler
{
public:
    using ReaderProc = std::function<void(TReader&)>;
    using WriterProc = std::function<void(TWriter&)>;
    using BinaryReadProc = std::function<void(const QByteArray&)>;
    using BinaryWriteProc = std::function<QByteArray()>;

    virtual ~TFiler() = default;

    virtual void DefineProperty(const QString& name, const ReaderProc& readData, const WriterProc& writeData,
                                bool hasData) = 0;
    // Stored as a block of bytes (value type 10).
    virtual void DefineBinaryProperty(const QString& name, const BinaryReadProc& readData,
                                      const BinaryWriteProc& writeData, bool hasData) = 0;

    // While writing: the object of the same class in its default state that values are compared
    // with (nullptr while reading or when there is none).
    virtual const TPersistent* Ancestor() const { return nullptr; }
};
