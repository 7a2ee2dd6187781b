#pragma once

#include "platform/base/method.h"

#include <QMetaProperty>
#include <QObject>
#include <QPointer>

class TatCustomScripter;

// Carries one event of one object to a routine of a form script. It stands in the event property
// as the handler's object, so the control's usual way of firing an event calls `dispatch`, which
// calls the script routine with the sender (and the event's by-reference argument, read back
// after the routine ran). The handler the event had before is kept and called before or after
// the script routine, as the scripter's EventSetMode says, and put back when the binding goes.
class ScriptEventSink : public QObject
{
    Q_OBJECT

public:
    enum class Order { ScriptOnly, ScriptFirst, ScriptLast };

    ScriptEventSink(TatCustomScripter* scripter, QObject* target, const QMetaProperty& property,
                    const QString& routine, Order order);

    QObject* target() const { return m_target; }
    const QMetaProperty& property() const { return m_property; }
    const QString& routine() const { return m_routine; }
    const TMethod& previous() const { return m_previous; }
    // Puts the event's previous handler back, when the event still holds this binding.
    void unbind();

    Q_INVOKABLE void dispatch(QObject* sender);
    Q_INVOKABLE void dispatch(QObject* sender, bool& value);

private:
    void callPrevious(QObject* sender, bool* value);

    QPointer<TatCustomScripter> m_scripter;
    QPointer<QObject> m_target;
    QMetaProperty m_property;
    QString m_routine;
    Order m_order;
    TMethod m_previous;
};
