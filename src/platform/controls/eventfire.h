#pragma once

#include "platform/base/method.h"

#include <QMetaObject>

// Calls the handler bound to an event property of a non-visual component with the sender and
// further arguments; answers false when no handler is bound or it cannot be called.
template <typename... Args> bool fireEvent(const TMethod& handler, QObject* sender, Args... args)
{
    if (!handler.isAssigned())
        return false;
    return QMetaObject::invokeMethod(handler.Data, handler.Name.toLatin1().constData(), Qt::DirectConnection,
                                     Q_ARG(QObject*, sender), args...);
}
