#pragma once

#include <QObject>

// Whether the open report is being designed or run.
enum class RunMode {
    Design, // no run under way: the report, if one is open, is on the design surface
    Run,    // between the start of a run and its stop
};

// Owns the run state of the designer: the one answer to "is a report running?". The main window's
// run and stop buttons and the palette follow it through modeChanged; nothing reads the run state
// from a control.
class RunController : public QObject
{
    Q_OBJECT

public:
    explicit RunController(QObject* parent = nullptr) : QObject(parent) {}

    RunMode mode() const { return m_mode; }
    bool running() const { return m_mode == RunMode::Run; }
    // Changes the state; modeChanged follows only a real change.
    void setMode(RunMode mode)
    {
        if (mode == m_mode)
            return;
        m_mode = mode;
        Q_EMIT modeChanged(mode);
    }

Q_SIGNALS:
    void modeChanged(RunMode mode);

private:
    RunMode m_mode = RunMode::Design;
};
