#pragma once

#include "platform/script/lang/classinfo.h"
#include "platform/script/lang/diagnostics.h"
#include "platform/script/lang/host.h"

#include <QHash>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Script {

// What a running script reaches while it runs, below the compiled program: the host, stop
// requests and the poll hook, the call stack and its limits, the exceptions being handled, the
// memory budget, and the native routines of the loaded libraries. The evaluator's nodes and
// native routines see a run only through this class (on every loop turn and call, without a
// virtual call); it knows nothing of nodes or programs. It also enters a run: its own machine
// stack, and its errors reported to the host once. The Interpreter is a Runtime that compiles a
// script and loads libraries into it.
class Runtime
{
public:
    // Calls nested deeper than this raise EStackOverflow in the script instead of crashing.
    static constexpr int kMaxCallDepth = 25000;
    // A run has a machine stack of its own, this large (address space; pages are taken as the
    // script goes deep and given back after the run), so that deep recursion neither needs nor
    // endangers the stack of the thread that runs the script...
    static constexpr std::size_t kRunStackSize = 128 * 1024 * 1024;
    // ...and whatever the depth, a run may use at most this much of it.
    static constexpr std::ptrdiff_t kStackBudget = 112 * 1024 * 1024;
    static constexpr std::ptrdiff_t kFallbackStackBudget = 3 * 1024 * 1024;

    explicit Runtime(Host* host = nullptr);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Host* host() const { return m_host; }

    // The error that ended the last run or call.
    const std::optional<ScriptError>& lastError() const { return m_lastError; }
    // The status the script gave Halt when Halt ended the last run or call (which then
    // returned true).
    const std::optional<int>& haltCode() const { return m_haltCode; }

    // Asks a running script to stop at its next loop turn or call, or in a Sleep. Safe from any
    // thread.
    void requestStop() { m_stop.store(true, std::memory_order_relaxed); }
    // Called now and then (at most every `intervalMs`) while a script runs, from its loops and
    // calls: a window can handle its events there, so the user can ask a runaway script to stop.
    // The loops look at a clock that ticks on its own, so slow turns (a Sleep, a long library
    // call) do not delay the hook.
    void setPollHook(std::function<void()> hook, int intervalMs = 100);

    // How much more heap a run may hold than when it started; past it the script gets an
    // EOutOfMemory at the line that asked for more, before the system's out-of-memory killer
    // ends the program with its unsaved reports. 0 turns the check off.
    static qint64 defaultMemoryBudget();
    void setMemoryBudget(qint64 bytes) { m_memoryBudget = bytes; }
    qint64 memoryBudget() const { return m_memoryBudget; }
    // Called before a value of about `bytes` is made (a concatenation, SetLength): raises
    // EOutOfMemory when the run would pass its budget. A position of line 0 is filled in by the
    // native call that raised.
    void reserveMemory(qint64 bytes, SourcePos pos = {});
    // Waits `ms` milliseconds, keeping the poll hook going and ending early with a stop.
    void sleep(qint64 ms);
    bool isRunning() const { return m_depth > 0; }

    // Output of Write and WriteLn (goes to the host).
    void write(const QString& text);

    // Raises a script exception from native code (a library routine).
    [[noreturn]] static void raise(const QString& className, const QString& message);

    // --- used by the evaluator's nodes ---
    // The native routines of the loaded libraries by lower-cased name.
    const QHash<QString, NativeRoutine>& libraryRoutines() const { return m_routines; }
    bool stopRequested() const { return m_stop.load(std::memory_order_relaxed); }
    // At every loop turn and call: polls now and then, and stops when asked.
    void checkpoint(SourcePos pos)
    {
        if (pollClockTick() != m_seenTick)
            poll(pos);
        if (m_stop.load(std::memory_order_relaxed))
            throwHalt(pos);
    }
    [[noreturn]] void throwError(SourcePos pos, const QString& className, const QString& message);
    [[noreturn]] void throwHalt(SourcePos pos);
    // Turns whatever a native call threw into a ScriptError at `pos` (rethrows ScriptError,
    // ScriptHalt as they are).
    [[noreturn]] void rethrowAsScriptError(SourcePos pos);
    // A routine being run and where it was called from, for the call stack of an error. It lives
    // in the machine frame of the call that runs the routine, linked to the call below it.
    struct CallRecord {
        const QString* routine; // the routine's name, which outlives its calls
        SourcePos callSite;
        CallRecord* below = nullptr;
    };
    // At every call of a script routine: records it, and raises EStackOverflow past the depth or
    // the stack the run may use.
    void enterCall(CallRecord& record)
    {
        const char* here = reinterpret_cast<const char*>(&record);
        if (!m_stackLowest || here < m_stackLowest)
            m_stackLowest = here;
        if (m_callDepth >= kMaxCallDepth || (m_stackBase && (m_stackBase - here) > m_stackBudget)) [[unlikely]]
            stackOverflow(*record.routine, record.callSite);
        record.below = m_callTop;
        m_callTop = &record;
        ++m_callDepth;
    }
    void leaveCall(const CallRecord& record)
    {
        m_callTop = record.below;
        --m_callDepth;
    }
    QStringList callStack() const;
    std::vector<ScriptError>& handledErrors() { return m_handling; }

protected:
    // Starts the outcome of a run or call afresh (no error, no halt status).
    void clearOutcome();
    // Runs `body` as an entry into the script: the outermost on the run's own stack, with the
    // stop request, call stack and memory measure started afresh. What it throws ends up in
    // lastError() and at the host, unless the entry is a call the running script itself made
    // (an event its own statement caused), whose errors go on into that script. False after an
    // error.
    bool enter(const std::function<void()>& body);
    // Records an error that ended a run or call and reports it to the host.
    void reportCaught(const ScriptError& error);
    // Adds routines a library declared (by lower-cased name).
    void addLibraryRoutines(const QHash<QString, NativeRoutine>& routines);

private:
    [[noreturn]] void stackOverflow(const QString& routine, SourcePos callSite);
    void poll(SourcePos pos);
    void checkHeap(SourcePos pos, qint64 more);
    static quint32 pollClockTick() { return s_pollClock.load(std::memory_order_relaxed); }
    static void startPollClock();

    Host* m_host;
    std::unique_ptr<Host> m_ownHost;
    QHash<QString, NativeRoutine> m_routines;
    std::optional<ScriptError> m_lastError;
    std::optional<int> m_haltCode;
    std::atomic<bool> m_stop{false};
    int m_depth = 0;                 // nested run()/call() entries (an event handler may run inside a run)
    CallRecord* m_callTop = nullptr; // the innermost call being run
    int m_callDepth = 0;
    const char* m_stackBase = nullptr;
    std::ptrdiff_t m_stackBudget = kFallbackStackBudget;
    const char* m_stackLowest = nullptr; // the deepest a run's calls went
    struct RunStack;
    std::unique_ptr<RunStack> m_runStack;
    std::vector<ScriptError> m_handling; // exceptions being handled, for a bare `raise`
    // Advanced by a thread of its own every kPollClockMs: a loop turn compares it with the tick
    // it last saw (one relaxed load), so a stop or a repaint waits for time, not for turns.
    static std::atomic<quint32> s_pollClock;
    static constexpr int kPollClockMs = 20;
    quint32 m_seenTick = 0;
    std::function<void()> m_pollHook;
    int m_pollIntervalMs = 100;
    qint64 m_lastPollMs = 0;
    bool m_polling = false; // the poll hook is running (events handled meanwhile)
    qint64 m_memoryBudget = defaultMemoryBudget();
    qint64 m_heapAtStart = 0; // heap in use when the outermost run or call began
    qint64 m_heapGrowth = 0;  // heap growth at the last measure
    qint64 m_unmeasured = 0;  // bytes reserved since the last measure
    qint64 m_lastHeapCheckMs = 0;
};

} // namespace Script
