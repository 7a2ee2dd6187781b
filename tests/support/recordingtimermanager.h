#pragma once

#include "platform/scheduler/taskstore.h"

#include <QStringList>

// A service manager that writes down what a task store asks of it ("enable tessary-x.timer")
// instead of asking systemd, and answers every state as never run. It checks nothing: the
// scheduler's own tests run systemd-analyze on what a store writes.
class RecordingTimerManager : public TimerManager
{
public:
    explicit RecordingTimerManager(QStringList& calls) : m_calls(calls) {}
    void verify(const QStringList&) override { m_calls << QStringLiteral("verify"); }
    void reload() override { m_calls << QStringLiteral("reload"); }
    void enable(const QString& unit, bool start) override
    {
        m_calls << (start ? QStringLiteral("enable --now ") : QStringLiteral("enable ")) + unit;
    }
    void disable(const QString& unit) override { m_calls << QStringLiteral("disable ") + unit; }
    void forgetRuns(const QString& unit) override { m_calls << QStringLiteral("forget ") + unit; }
    void start(const QString& unit) override { m_calls << QStringLiteral("start ") + unit; }
    TaskState state(const QString&, const QString&) const override { return {}; }

private:
    QStringList& m_calls;
};
