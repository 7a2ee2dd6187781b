#pragma once

#include <QLibrary>
#include <QString>

// A C library opened the first time one of its functions is needed rather than when the program
// starts: every library the program links is loaded and its symbols bound before main() runs,
// and a few (the mail transfer's with its network and security stack, the spreadsheet writer's,
// the zip writer's) cost more at start than the rest of the window system. Functions are bound
// by name to pointers of the types the library's own header declares, so the compiler still
// checks every call. One object per library, kept for the program's life (the library is never
// closed: its functions may be in use on another thread).
class LazyLibrary
{
public:
    // `fileName` as the dynamic loader looks it up, with the ABI version (e.g. "libcurl.so.4").
    explicit LazyLibrary(const QString& fileName);

    // Binds `function` to the library's symbol `name`; on failure leaves it null and keeps the
    // first error. Opens the library on the first call.
    template <class F> void bind(F*& function, const char* name) { function = reinterpret_cast<F*>(resolve(name)); }

    // Whether the library opened and every function asked for was found.
    bool isComplete() const { return m_error.isEmpty(); }

    // What failed, naming the library and the symbol ("The library libcurl.so.4 could not be
    // loaded: ..."); empty when nothing did.
    QString errorString() const { return m_error; }

private:
    QFunctionPointer resolve(const char* name);

    QLibrary m_library;
    QString m_error;
    bool m_tried = false;
};
