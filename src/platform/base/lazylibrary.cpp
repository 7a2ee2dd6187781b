/*
 * Opens a library on the first symbol request and resolves symbols from it, keeping only the first
 * failure as the error text.
 */
#include "platform/base/lazylibrary.h"

LazyLibrary::LazyLibrary(const QString& fileName) : m_library(fileName)
{
    // The name carries its version already; no other spelling is tried.
    m_library.setLoadHints(QLibrary::PreventUnloadHint);
}

QFunctionPointer LazyLibrary::resolve(const char* name)
{
    // The load is tried once: after a failure, later calls return null without retrying.
    if (!m_tried) {
        m_tried = true;
        if (!m_library.load())
            m_error = QStringLiteral("The library %1 could not be loaded: %2")
                          .arg(m_library.fileName(), m_library.errorString());
    }
    if (!m_library.isLoaded())
        return nullptr;
    const QFunctionPointer function = m_library.resolve(name);
    // Only the first error is kept, so a load failure is not replaced by a missing-symbol message.
    if (!function && m_error.isEmpty())
        m_error =
            QStringLiteral("The library %1 has no function %2").arg(m_library.fileName(), QString::fromLatin1(name));
    return function;
}
