#include "platform/script/scripteventsink.h"

#include "platform/script/componentbridge.h"
#include "platform/script/lang/classinfo.h"

#include <utility>

namespace {
// The event dispatch's way to handlers that are script routines: the handler's object is a
// binding of a form script.
class ScriptEventInvoker : public TEventInvoker
{
public:
    bool hasHandler(QObject* target, const QString& name) const override
    {
        auto* sink = qobject_cast<ScriptEventSink*>(target);
        return sink && sink->routine().compare(name, Qt::CaseInsensitive) == 0;
    }
    void invoke(QObject* target, const QString&, QObject* sender, std::span<const TEventArg> args) override
    {
        if (auto* sink = qobject_cast<ScriptEventSink*>(target))
            sink->invoke(sender, args);
    }
};
}

void ScriptEventSink::installInvoker()
{
    // Lives as long as the program, so the dispatch never holds a dangling invoker.
    static ScriptEventInvoker invoker;
    if (eventInvoker() != &invoker)
        setEventInvoker(&invoker);
}

ScriptEventSink::ScriptEventSink(QObject* scripter, RoutineCall callRoutine, QObject* target,
                                 const QMetaProperty& property, const QString& routine, Order order)
    : QObject(scripter), m_scripter(scripter), m_callRoutine(std::move(callRoutine)), m_target(target),
      m_property(property), m_routine(routine), m_order(order)
{
    installInvoker();
    const TMethod current = property.read(target).value<TMethod>();
    // A handler of another script binding is not chained: rebinding replaces it.
    if (!qobject_cast<ScriptEventSink*>(current.Data.data()))
        m_previous = current;
    TMethod bound;
    bound.Data = this;
    bound.Name = routine;
    property.write(target, QVariant::fromValue(bound));
}

void ScriptEventSink::unbind()
{
    if (!m_target)
        return;
    const TMethod current = m_property.read(m_target).value<TMethod>();
    if (current.Data == this)
        m_property.write(m_target, QVariant::fromValue(m_previous));
}

void ScriptEventSink::callPrevious(QObject* sender, std::span<const TEventArg> args)
{
    if (m_order == Order::ScriptOnly || !m_previous.isAssigned())
        return;
    if (dispatchEvent(m_previous, sender, args) == TEventDispatchResult::NotCallable)
        throw EEventError(eventNotCallableMessage(m_previous, sender));
}

void ScriptEventSink::invoke(QObject* sender, std::span<const TEventArg> args)
{
    if (m_order == Order::ScriptLast)
        callPrevious(sender, args);
    if (m_scripter) {
        QList<Script::Value> values{Script::objectValue(sender)};
        for (const TEventArg& arg : args)
            values.append(scriptValue(arg.value()));
        if (m_callRoutine(m_routine, values)) {
            for (size_t i = 0; i < args.size(); ++i) {
                if (!args[i].byReference)
                    continue;
                try {
                    args[i].assign(qtValue(values[qsizetype(i) + 1], QMetaType::fromType<QVariant>()));
                } catch (const Script::ConversionError&) {
                    // A value the event cannot take leaves the argument as it was.
                }
            }
        }
    }
    if (m_order == Order::ScriptFirst)
        callPrevious(sender, args);
}
