#include "platform/script/scripteventsink.h"

#include "platform/base/eventdispatch.h"
#include "platform/script/customscripter.h"

ScriptEventSink::ScriptEventSink(TatCustomScripter* scripter, QObject* target, const QMetaProperty& property,
                                 const QString& routine, Order order)
    : QObject(scripter)
    , m_scripter(scripter)
    , m_target(target)
    , m_property(property)
    , m_routine(routine)
    , m_order(order)
{
    const TMethod current = property.read(target).value<TMethod>();
    // A handler of another script binding is not chained: rebinding replaces it.
    if (!qobject_cast<ScriptEventSink*>(current.Data.data()))
        m_previous = current;
    TMethod bound;
    bound.Data = this;
    bound.Name = QStringLiteral("dispatch");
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

void ScriptEventSink::callPrevious(QObject* sender, bool* value)
{
    if (m_order == Order::ScriptOnly || !m_previous.isAssigned())
        return;
    if (value)
        fireEvent(m_previous, sender, byRef(*value));
    else
        fireEvent(m_previous, sender);
}

void ScriptEventSink::dispatch(QObject* sender)
{
    if (m_order == Order::ScriptLast)
        callPrevious(sender, nullptr);
    if (m_scripter) {
        QList<Script::Value> args{Script::Value::object(sender)};
        m_scripter->callRoutine(m_routine, args);
    }
    if (m_order == Order::ScriptFirst)
        callPrevious(sender, nullptr);
}

void ScriptEventSink::dispatch(QObject* sender, bool& value)
{
    if (m_order == Order::ScriptLast)
        callPrevious(sender, &value);
    if (m_scripter) {
        QList<Script::Value> args{Script::Value::object(sender), Script::Value(value)};
        if (m_scripter->callRoutine(m_routine, args))
            value = args[1].toBoolean();
    }
    if (m_order == Order::ScriptFirst)
        callPrevious(sender, &value);
}
