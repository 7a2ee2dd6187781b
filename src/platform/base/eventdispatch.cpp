#include "platform/base/eventdispatch.h"

#include <QMetaMethod>
#include <QObject>

#include <optional>
#include <utility>

namespace {

TEventInvoker* g_invoker = nullptr;

// A handler takes the sender and at most nine further arguments (the limit of QMetaMethod::invoke).
constexpr int kMaxEventArguments = 9;

bool isHandlerMethod(const QMetaMethod& method)
{
    return method.methodType() == QMetaMethod::Slot || method.methodType() == QMetaMethod::Method;
}

// An object pointer is accepted by a parameter of its own class or of any base class.
bool objectFits(QObject* object, const QMetaType& parameter)
{
    if (!(parameter.flags() & QMetaType::PointerToQObject))
        return false;
    const QMetaObject* expected = parameter.metaObject();
    return !object || !expected || object->metaObject()->inherits(expected);
}

bool sameType(const QByteArray& parameterName, const QMetaType& parameter, const QMetaType& argument)
{
    if (parameter.isValid() && parameter == argument)
        return true;
    if (parameterName == argument.name())
        return true;
    const QMetaType named = QMetaType::fromName(parameterName);
    if (named.isValid())
        return named == argument;
    // Qt knows no type for a reference parameter, and a handler may name an enumeration without its
    // class ("TCloseAction&" for TCustomForm::TCloseAction): the names then decide.
    const auto unqualified = [](const QByteArray& n) {
        const qsizetype at = n.lastIndexOf("::");
        return at < 0 ? n : n.mid(at + 2);
    };
    return unqualified(parameterName) == unqualified(QByteArray(argument.name()));
}

enum class Passing {
    Value,
    Reference,
    Pointer
};

// How argument `arg` reaches parameter `index` of `method`, or nothing when it does not fit.
std::optional<Passing> fit(const QMetaMethod& method, int index, const TEventArg& arg)
{
    QByteArray name = method.parameterTypeName(index);
    const QMetaType parameter = method.parameterMetaType(index);
    if (name.endsWith('&')) {
        // A handler that writes its parameter gets only what the caller reads back.
        name.chop(1);
        if (!arg.byReference)
            return std::nullopt;
        return sameType(name, parameter, arg.type) ? std::optional(Passing::Reference) : std::nullopt;
    }
    if (sameType(name, parameter, arg.type))
        return Passing::Value;
    if (arg.type.flags() & QMetaType::PointerToQObject) {
        if (objectFits(*static_cast<QObject**>(arg.data), parameter))
            return Passing::Value;
        return std::nullopt;
    }
    if (arg.byReference && name.endsWith('*')) {
        name.chop(1);
        if (sameType(name, QMetaType(), arg.type))
            return Passing::Pointer;
    }
    return std::nullopt;
}

// Calls the first method of `target` called `name` whose parameters take the sender and the
// arguments; false when there is none.
bool invokeNative(QObject* target, const QByteArray& name, QObject* sender, std::span<const TEventArg> args)
{
    const QMetaObject* mo = target->metaObject();
    for (int i = mo->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod method = mo->method(i);
        if (!isHandlerMethod(method) || method.parameterCount() != 1 + int(args.size())
            || method.name().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!objectFits(sender, method.parameterMetaType(0)))
            continue;
        const QList<QByteArray> typeNames = method.parameterTypes();
        std::array<QGenericArgument, 1 + kMaxEventArguments> generic{};
        std::array<void*, kMaxEventArguments> pointers{};
        generic[0] = QGenericArgument(typeNames.at(0).constData(), &sender);
        bool fits = true;
        for (int a = 0; a < int(args.size()) && fits; ++a) {
            const std::optional<Passing> passing = fit(method, a + 1, args[a]);
            if (!passing) {
                fits = false;
            } else if (*passing == Passing::Pointer) {
                pointers[a] = args[a].data;
                generic[a + 1] = QGenericArgument(typeNames.at(a + 1).constData(), &pointers[a]);
            } else {
                generic[a + 1] = QGenericArgument(typeNames.at(a + 1).constData(), args[a].data);
            }
        }
        if (!fits)
            continue;
        // The generic arguments carry the method's own type names, so Qt passes each pointer on
        // unconverted; the checks above made sure it points at a value of that type.
        return method.invoke(target, Qt::DirectConnection, generic[0], generic[1], generic[2], generic[3], generic[4],
                             generic[5], generic[6], generic[7], generic[8], generic[9]);
    }
    return false;
}

bool hasNativeMethod(QObject* target, const QByteArray& name)
{
    const QMetaObject* mo = target->metaObject();
    for (int i = mo->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod method = mo->method(i);
        if (isHandlerMethod(method) && method.name().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

bool TEventArg::assign(const QVariant& v) const
{
    if (!byReference || !data)
        return false;
    QVariant converted = v;
    if (converted.metaType() != type && !converted.convert(type))
        return false;
    type.destruct(data);
    type.construct(data, converted.constData());
    return true;
}

TEventInvoker* setEventInvoker(TEventInvoker* invoker)
{
    return std::exchange(g_invoker, invoker);
}

TEventInvoker* eventInvoker()
{
    return g_invoker;
}

bool hasEventHandler(QObject* target, const QString& name)
{
    if (!target || name.isEmpty())
        return false;
    return hasNativeMethod(target, name.toLatin1()) || (g_invoker && g_invoker->hasHandler(target, name));
}

TEventDispatchResult dispatchEvent(const TMethod& handler, QObject* sender, std::span<const TEventArg> args)
{
    if (!handler.isAssigned())
        return TEventDispatchResult::NotBound;
    QObject* target = handler.Data;
    const QByteArray name = handler.Name.toLatin1();
    if (args.size() <= size_t(kMaxEventArguments) && invokeNative(target, name, sender, args))
        return TEventDispatchResult::Called;
    if (g_invoker && !hasNativeMethod(target, name) && g_invoker->hasHandler(target, handler.Name)) {
        g_invoker->invoke(target, handler.Name, sender, args);
        return TEventDispatchResult::Called;
    }
    return TEventDispatchResult::NotCallable;
}

QString eventNotCallableMessage(const TMethod& handler, QObject* sender)
{
    const QString who = sender ? sender->objectName() : QString();
    return QStringLiteral("%1: the event handler %2 cannot be called")
        .arg(who.isEmpty() ? QStringLiteral("(unnamed)") : who, handler.Name);
}
