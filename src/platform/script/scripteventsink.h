#pragma once

#include "platform/base/eventdispatch.h"
#include "platform/base/method.h"
#include "platform/script/lang/value.h"

#include <QMetaProperty>
#include <QObject>
#include <QPointer>

#include <functional>
#include <span>

// Carries one event of one object to a routine of a form script. It stands in the event property
// as the handler's object, with the routine's name as the handler's name ("Button1Click"), and
// the event dispatch reaches it through the script engine's invoker: the routine gets the sender
// and the event's arguments, and what it leaves in by-reference ones (CanClose, Action) goes
// back to the event. The handler the event had before is kept and run before or after the
// routine, as the scripter's EventSetMode says, and put back when the binding goes.
class ScriptEventSink : public QObject
{
    Q_OBJECT

public:
    enum class Order {
        ScriptOnly,
        ScriptFirst,
        ScriptLast
    };

    // Runs the form script's routine `name` with `args` (sender first); false when it did not run.
    // By-reference arguments come back changed in `args`.
    using RoutineCall = std::function<bool(const QString& name, QList<Script::Value>& args)>;

    // `scripter` owns the binding; once it is gone the routine is no longer called.
    ScriptEventSink(QObject* scripter, RoutineCall callRoutine, QObject* target, const QMetaProperty& property,
                    const QString& routine, Order order);

    QObject* target() const { return m_target; }
    const QMetaProperty& property() const { return m_property; }
    const QString& routine() const { return m_routine; }
    // Puts the event's previous handler back, when the event still holds this binding.
    void unbind();

    // Runs the binding for one firing of the event.
    void invoke(QObject* sender, std::span<const TEventArg> args);

    // Installs the invoker through which the event dispatch reaches bindings (once).
    static void installInvoker();

private:
    void callPrevious(QObject* sender, std::span<const TEventArg> args);

    QPointer<QObject> m_scripter;
    RoutineCall m_callRoutine;
    QPointer<QObject> m_target;
    QMetaProperty m_property;
    QString m_routine;
    Order m_order;
    TMethod m_previous;
};
