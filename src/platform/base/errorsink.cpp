/*
 * Holds one process-wide sink in a function-local static, swapped by setErrorSink and used by
 * reportError. reportError falls back to qWarning when no sink is set or the sink throws.
 */
#include "platform/base/errorsink.h"

#include <QtDebug>

#include <exception>

namespace {
ErrorSink& currentSink()
{
    static ErrorSink sink;
    return sink;
}
} // namespace

ErrorSink setErrorSink(ErrorSink sink)
{
    ErrorSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

void reportError(const QString& message)
{
    const ErrorSink& sink = currentSink();
    if (sink) {
        try {
            sink(message);
            return;
        } catch (const std::exception& e) {
            qWarning("error sink failed (%s) on: %s", e.what(), qPrintable(message));
            return;
        } catch (...) {
        }
    }
    qWarning("%s", qPrintable(message));
}
