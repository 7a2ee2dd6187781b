#pragma once

#include "platform/script/lang/diagnostics.h"
#include "platform/script/lang/host.h"
#include "platform/script/lang/library.h"

#include <QHash>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Script {

struct Program;
struct ScriptRoutine;
struct Frame;

// Runs one script: compiles the source (parse, resolve names to slots, build the evaluator's
// tree of nodes), runs its main block, and calls its routines by name for event handlers.
// Errors reach the host once, with "line:column: message"; a run never throws to the caller.
class Interpreter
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

    explicit Interpreter(Host* host = nullptr);
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    Host* host() const { return m_host; }

    // Loads a registered library (or one the host knows) into this interpreter before
    // compiling; false for an unknown name. Loading twice does nothing.
    bool loadLibrary(const QString& name);
    bool isLoaded(const QString& name) const;
    QStringList loadedLibraries() const { return m_loadedOrder; }

    // Compiles the script; false with diagnostics() on a syntax or name error. Compiling again
    // replaces the program (global variables start over). Defined in compiler.cpp.
    bool compile(const QString& source);
    const QList<Diagnostic>& diagnostics() const { return m_diagnostics; }
    bool isCompiled() const { return bool(m_program); }

    // Runs the main block; false after a run-time error (lastError(), also sent to the host)
    // or a stop.
    bool run();
    // Calls a routine of the script by name; `args` receive what by-reference parameters hold
    // afterwards. False when there is no such routine or it failed.
    bool call(const QString& routine, QList<Value>& args, Value* result = nullptr);
    bool hasRoutine(const QString& name) const;
    // Number of parameters of a script routine, -1 when there is none.
    int routineParameterCount(const QString& name) const;
    QStringList routineNames() const;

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
    const QHash<QString, NativeRoutine>& libraryRoutines() const { return m_routines; }
    const QHash<QString, Value>& libraryConstants() const { return m_constants; }
    const QHash<QString, const ClassInfo*>& libraryClasses() const { return m_classes; }
    const QHash<QString, NativeVariable>& libraryVariables() const { return m_variables; }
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
        const ScriptRoutine* routine;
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
            stackOverflow(record.routine, record.callSite);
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
    Value* globals();
    std::vector<ScriptError>& handledErrors() { return m_handling; }

private:
    [[noreturn]] void stackOverflow(const ScriptRoutine* routine, SourcePos callSite);
    void reportCaught(const ScriptError& error);
    void poll(SourcePos pos);
    void checkHeap(SourcePos pos, qint64 more);
    static quint32 pollClockTick() { return s_pollClock.load(std::memory_order_relaxed); }
    static void startPollClock();
    template <typename F> bool guarded(F&& body);

    Host* m_host;
    std::unique_ptr<Host> m_ownHost;
    QHash<QString, NativeRoutine> m_routines;
    QHash<QString, Value> m_constants;
    QHash<QString, const ClassInfo*> m_classes;
    QHash<QString, NativeVariable> m_variables;
    QStringList m_loadedOrder;
    std::unique_ptr<Program> m_program;
    QList<Diagnostic> m_diagnostics;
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

    friend struct Compiler;
};

} // namespace Script
