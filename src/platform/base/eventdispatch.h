#pragma once

#include "platform/base/errors.h"
#include "platform/base/method.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>
#include <utility>
#include <span>
#include <type_traits>

// The one way an event property's handler is called, whoever raises the event (a control, a
// dataset, a connection, a component) and whatever the handler is written in.
//
// A handler is a TMethod: an object and a routine name. The routine is looked up first among the
// object's own methods (slots and Q_INVOKABLE methods, name compared without regard to case, most
// derived class first); when the object has none of that name, the installed TEventInvoker (the
// script engine) is asked. Errors the handler raises pass through unchanged: exceptions are the
// component model's error channel, and the caller decides where they end. Code reached from a Qt
// signal or event must not let them cross the event loop (controls' runGuarded does that).

// An event handler that is bound but cannot be called with the event's arguments.
class EEventError : public EComponentModelError
{
    using EComponentModelError::EComponentModelError;
};

// One argument of an event call. It points at the caller's own value, so a by-reference argument
// the handler changes is read back by the caller after the call.
struct TEventArg {
    QMetaType type;           // the value's type, without reference or const
    void* data = nullptr;     // the caller's value
    bool byReference = false; // the handler may change it (a "var" parameter)

    QVariant value() const { return QVariant(type, data); }
    // Replaces a by-reference argument's value with `v` converted to the argument's type; false,
    // with the value unchanged, when the argument is by value or `v` does not convert.
    bool assign(const QVariant& v) const;
};

// Marks an argument the handler may change: fireEvent(OnSelectCell, this, col, row, byRef(canSelect)).
// A native handler receives it as T& or T*.
template <class T> struct TEventRef {
    T& value;
};
template <class T> TEventRef<T> byRef(T& value)
{
    return {value};
}

// Runs handlers that are not methods of their object: the script engine installs one, so an event
// property bound to a script routine by name reaches the routine.
class TEventInvoker
{
public:
    virtual ~TEventInvoker() = default;
    // True when `target` carries a routine called `name` that this invoker runs.
    virtual bool hasHandler(QObject* target, const QString& name) const = 0;
    // Runs the routine with the sender and the arguments; by-reference arguments may be written back
    // through TEventArg::assign. Raises whatever the routine raises.
    virtual void invoke(QObject* target, const QString& name, QObject* sender, std::span<const TEventArg> args) = 0;
};

// Installs the invoker (nullptr removes it) and answers the one it replaces. The caller keeps
// ownership; an invoker must be removed before it is destroyed.
TEventInvoker* setEventInvoker(TEventInvoker* invoker);
TEventInvoker* eventInvoker();

// True when the handler is bound to a routine that either a method of its object or the installed
// invoker provides (the name only; arguments are checked when it is called).
bool hasEventHandler(QObject* target, const QString& name);

enum class TEventDispatchResult {
    NotBound,
    Called,
    NotCallable
};

// Calls `handler` with `sender` and `args`: NotBound when no handler is bound, NotCallable when
// neither a method of its object with matching parameters nor the invoker provides it.
TEventDispatchResult dispatchEvent(const TMethod& handler, QObject* sender, std::span<const TEventArg> args);
// "Grid1: the event handler GridClick cannot be called".
QString eventNotCallableMessage(const TMethod& handler, QObject* sender);

namespace EventDispatchDetail {
template <class T> TEventArg makeArg(const T& value)
{
    using V = std::remove_cvref_t<T>;
    return TEventArg{QMetaType::fromType<V>(), const_cast<V*>(&value), false};
}
template <class T> TEventArg makeArg(const TEventRef<T>& ref)
{
    return TEventArg{QMetaType::fromType<std::remove_cv_t<T>>(), &ref.value, true};
}
} // namespace EventDispatchDetail

// The form callers use: values are passed as they are, byRef(x) marks what the handler may change.
// Answers false when no handler is bound. A bound handler that cannot be called raises `Error`
// (a layer may name its own error class, as the data layer does) with eventNotCallableMessage, so a
// broken binding never passes in silence.
template <class Error = EEventError, class... Args>
bool fireEvent(const TMethod& handler, QObject* sender, const Args&... args)
{
    if (!handler.isAssigned())
        return false;
    const std::array<TEventArg, sizeof...(Args)> list{EventDispatchDetail::makeArg(args)...};
    if (dispatchEvent(handler, sender, list) == TEventDispatchResult::NotCallable)
        throw Error(eventNotCallableMessage(handler, sender));
    return true;
}
