#pragma once

#include <QCursor>
#include <QGuiApplication>

// The hourglass for the life of a scope: the cursor that was shown before comes back at its end,
// also when an error passes through.
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
