#pragma once

#include <QString>

#include <functional>

// Where errors go that no caller can receive: work a destructor could not finish (a file that
// could not be written while its owner was freed). Without a sink the message goes to the log;
// the application points the sink at its error box through its services, tests at a recorder.
using ErrorSink = std::function<void(const QString& message)>;

// Replaces the sink and returns the one it replaces; an empty sink means the log.
ErrorSink setErrorSink(ErrorSink sink);
// Hands a message to the sink. Never raises: a sink that raises is reported to the log instead.
void reportError(const QString& message);

// Sets a sink for a scope and puts the previous one back (tests).
class ScopedErrorSink
{
public:
    explicit ScopedErrorSink(ErrorSink sink) : m_previous(setErrorSink(std::move(sink))) {}
    ~ScopedErrorSink() { setErrorSink(std::move(m_previous)); }
    ScopedErrorSink(const ScopedErrorSink&) = delete;
    ScopedErrorSink& operator=(const ScopedErrorSink&) = delete;

private:
    ErrorSink m_previous;
};
