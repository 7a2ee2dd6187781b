/*
 * Finds the handler on the event's target object by a case-insensitive name match and a parameter
 * count of one plus the extras, then calls it directly on the calling thread. Methods are tried
 * from the highest index down, so one declared in a subclass is met before a base-class method of
 * the same name. The first method whose sender parameter fits is invoked; if none fits or that
 * call fails, EDatabaseError is raised.
 */
#include "platform/db/eventcall.h"

#include "platform/db/databaseerror.h"

#include <QMetaMethod>

void callEvent(const TMethod& event, QObject* sender, QGenericArgument extra1, QGenericArgument extra2)
{
    if (!event.isAssigned())
        return;
    const QMetaObject* mo = event.Data->metaObject();
    const QByteArray name = event.Name.toLatin1();
    // An extra counts only when it carries a type name, and a default QGenericArgument has none,
    // so callers fill extra1 before extra2.
    const int extraCount = (extra1.name() ? 1 : 0) + (extra2.name() ? 1 : 0);
    for (int i = mo->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod method = mo->method(i);
        if (method.name().compare(name, Qt::CaseInsensitive) != 0 || method.parameterCount() != 1 + extraCount)
            continue;
        // The sender is passed as the handler's own pointer type: every class of the component
        // model derives from QObject first, so the address is the same for all of them.
        const QMetaType senderType = method.parameterMetaType(0);
        if (!(senderType.flags() & QMetaType::PointerToQObject))
            continue;
        const QMetaObject* expected = senderType.metaObject();
        // A null sender fits any pointer type; a sender that does not inherit the declared class
        // makes this method unfit and the search goes on.
        if (sender && expected && !sender->metaObject()->inherits(expected))
            continue;
        // The argument names the handler's declared type and points at the local sender pointer,
        // so invoke takes it whatever class the handler declares.
        QGenericArgument first(method.parameterTypeName(0).constData(), &sender);
        bool ok = false;
        if (extraCount == 0)
            ok = method.invoke(event.Data, Qt::DirectConnection, first);
        else if (extraCount == 1)
            ok = method.invoke(event.Data, Qt::DirectConnection, first, extra1);
        else
            ok = method.invoke(event.Data, Qt::DirectConnection, first, extra1, extra2);
        if (ok)
            return;
        // A fitting method that refuses the call is not retried under another overload; the error
        // below follows.
        break;
    }
    const QString who = sender ? sender->objectName() : QString();
    throw EDatabaseError(QStringLiteral("%1: the event handler %2 cannot be called")
                             .arg(who.isEmpty() ? QStringLiteral("(unnamed)") : who, event.Name));
}
