#pragma once

#include <QString>
#include <stdexcept>

// Exceptions of the component model and its streams. They carry a message meant for the user and
// are raised inside deep recursion (stream readers, parsers); the layer's edge catches them and
// turns them into a result or an error box.
class EComponentModelError : public std::runtime_error
{
public:
    explicit EComponentModelError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A name that is not an identifier or clashes with a sibling's name.
class EComponentError : public EComponentModelError
{
    using EComponentModelError::EComponentModelError;
};
// A stream that is not what the reader expects (bad signature, bad value type, truncated data).
class EStreamError : public EComponentModelError
{
    using EComponentModelError::EComponentModelError;
};
// Stream data that cannot be read back (shorter than its own byte count says).
class EReadError : public EStreamError
{
    using EStreamError::EStreamError;
};
// A component that cannot be written to its stream.
class EWriteError : public EStreamError
{
    using EStreamError::EStreamError;
};
// A file a component loads or saves that cannot be opened, read or written; an unknown class.
class EFilerError : public EStreamError
{
    using EStreamError::EStreamError;
};
// A class name that nobody registered.
class EClassNotFound : public EFilerError
{
    using EFilerError::EFilerError;
};
// An error in the text form of a component stream; the message carries the line.
class EParserError : public EComponentModelError
{
    using EComponentModelError::EComponentModelError;
};
// A list index out of range, a wrong assignment between persistent objects.
class EListError : public EComponentModelError
{
    using EComponentModelError::EComponentModelError;
};
// A text that is not the number, date or value it must be converted to.
class EConvertError : public EComponentModelError
{
    using EComponentModelError::EComponentModelError;
};
// An operation the object cannot do as it is (a report with no report engine registered).
class EInvalidOperation : public EComponentModelError
{
    using EComponentModelError::EComponentModelError;
};
