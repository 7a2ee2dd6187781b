#include "platform/script/lang/runtime.h"

#include <QElapsedTimer>

#include <condition_variable>
#include <cxxabi.h>
#include <exception>
#include <malloc.h>
#include <mutex>
#include <sys/mman.h>
#include <thread>
#include <typeinfo>
#include <ucontext.h>
#include <unistd.h>

namespace Script {

namespace {
// The host of a runtime made without one: output and errors go nowhere.
class NullHost : public Host
{
};

// Milliseconds on one clock for every runtime of the process.
qint64 nowMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// Bytes the process's heap holds in use (small blocks and mapped large ones).
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// Heap measured afresh at least after this many reserved bytes: cheap enough for a loop that
// appends, often enough that a budget is not passed by much.
constexpr qint64 kMeasureEvery = 32 * 1024 * 1024;
// And at most this often from the loops (walking the heap's bins takes a little while).
constexpr qint64 kHeapCheckMs = 100;

QString nativeClassName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString name = status == 0 && demangled ? QString::fromLatin1(demangled) : QString();
    std::free(demangled);
    // Exceptions of the component model carry their classic names (EConvertError, EAbort);
    // anything else (std::bad_alloc, ...) is a plain Exception to the script.
    if (name.isEmpty() || name.contains(u':') || !name.startsWith(u'E'))
        return QStringLiteral("Exception");
    return name;
}
}

std::atomic<quint32> Runtime::s_pollClock{0};

void Runtime::startPollClock()
{
    // One ticking thread for the process; it only advances an atomic counter. Its jthread is
    // stopped and joined when the process ends.
    struct Ticker {
        std::mutex mutex;
        std::condition_variable_any wake;
        std::jthread thread{[this](std::stop_token stop) {
            std::unique_lock lock(mutex);
            while (!wake.wait_for(lock, stop, std::chrono::milliseconds(kPollClockMs), [] { return false; })) {
                if (stop.stop_requested())
                    return;
                s_pollClock.fetch_add(1, std::memory_order_relaxed);
            }
        }};
    };
    static Ticker ticker;
}

qint64 Runtime::defaultMemoryBudget()
{
    // 1 GiB holds any report's data many times over; on a small machine, half its memory.
    constexpr qint64 kBudget = qint64(1) << 30;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return kBudget;
    return std::min(kBudget, qint64(pages) * pageSize / 2);
}

// The machine stack of a run: mapped once per runtime without reserving memory, with a
// guard page below it. A run switches to it on its own thread (widgets stay on their thread),
// and whatever the script throws is carried back across the switch.
struct Runtime::RunStack {
    char* mapping = nullptr;
    std::size_t size = 0;
    static constexpr std::size_t kGuard = 64 * 1024;

    RunStack()
    {
        void* m = mmap(nullptr, kRunStackSize + kGuard, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
        if (m == MAP_FAILED)
            return;
        mapping = static_cast<char*>(m);
        size = kRunStackSize;
        mprotect(mapping, kGuard, PROT_NONE);
    }
    ~RunStack()
    {
        if (mapping)
            munmap(mapping, size + kGuard);
    }
    RunStack(const RunStack&) = delete;
    RunStack& operator=(const RunStack&) = delete;

    struct Job {
        std::function<void()> body;
        std::exception_ptr error;
        ucontext_t caller{}, callee{};
    };
    static Job*& current()
    {
        static thread_local Job* job = nullptr;
        return job;
    }
    static void entry()
    {
        Job* job = current();
        try {
            job->body();
        } catch (...) {
            job->error = std::current_exception();
        }
        swapcontext(&job->callee, &job->caller);
    }

    // Gives back the pages of a run that went deeper than the first megabyte (which stays, as
    // every run uses its top).
    void release(const char* lowest)
    {
        constexpr std::size_t kKept = 1024 * 1024;
        char* top = mapping + kGuard + size;
        if (!mapping || !lowest || lowest >= top - kKept || lowest < mapping)
            return;
        madvise(mapping + kGuard, size - kKept, MADV_DONTNEED);
    }

    // Runs `body` on this stack; false when the stack could not be had (run it in place).
    bool run(std::function<void()> body)
    {
        if (!mapping)
            return false;
        Job job;
        job.body = std::move(body);
        if (getcontext(&job.callee) != 0)
            return false;
        job.callee.uc_stack.ss_sp = mapping + kGuard;
        job.callee.uc_stack.ss_size = size;
        job.callee.uc_link = nullptr;
        makecontext(&job.callee, &RunStack::entry, 0);
        Job* outer = current();
        current() = &job;
        swapcontext(&job.caller, &job.callee);
        current() = outer;
        if (job.error)
            std::rethrow_exception(job.error);
        return true;
    }
};

Runtime::Runtime(Host* host) : m_host(host)
{
    startPollClock();
    if (!m_host) {
        m_ownHost = std::make_unique<NullHost>();
        m_host = m_ownHost.get();
    }
}

Runtime::~Runtime() = default;

void Runtime::clearOutcome()
{
    m_lastError.reset();
    m_haltCode.reset();
}

void Runtime::addLibraryRoutines(const QHash<QString, NativeRoutine>& routines)
{
    for (auto it = routines.begin(); it != routines.end(); ++it)
        m_routines.insert(it.key(), it.value());
}

bool Runtime::enter(const std::function<void()>& body)
{
    char marker = 0;
    const bool outermost = m_depth == 0;
    // A routine run by an event that the running script itself caused (Button1.Click in a
    // script) lets its errors go on through the native code back into that script, where
    // try/except sees them, as in one call chain. One run by an event the window handled while
    // the script let it poll (a click meanwhile) must not throw through the event loop: its
    // errors are reported here, like those of a run that nothing else called.
    const bool reportsErrors = outermost || m_polling;
    if (outermost) {
        m_stackBase = &marker;
        m_stop.store(false, std::memory_order_relaxed);
        m_callTop = nullptr;
        m_callDepth = 0;
        m_heapAtStart = m_memoryBudget > 0 ? heapInUse() : 0;
        m_heapGrowth = 0;
        m_unmeasured = 0;
    }
    ++m_depth;
    const bool polling = m_polling;
    m_polling = false;
    struct Leave {
        Runtime& rt;
        bool outermost;
        bool polling;
        ~Leave()
        {
            --rt.m_depth;
            rt.m_polling = polling;
            if (outermost)
                rt.m_stackBase = nullptr;
        }
    } leave{*this, outermost, polling};
    // The outermost entry runs on the run's own stack; calls nested in it are on it already.
    auto runBody = [&] {
        if (!outermost) {
            body();
            return;
        }
        if (!m_runStack)
            m_runStack = std::make_unique<RunStack>();
        struct Release {
            Runtime& rt;
            ~Release()
            {
                rt.m_runStack->release(rt.m_stackLowest);
                rt.m_stackLowest = nullptr;
            }
        } release{*this};
        const bool switched = m_runStack->run([&] {
            char base = 0;
            m_stackBase = &base;
            m_stackBudget = kStackBudget;
            body();
        });
        if (!switched) {
            // No stack of its own (no address space left): the thread's stack, kept to a
            // budget it surely has.
            m_stackBudget = kFallbackStackBudget;
            body();
        }
    };
    if (!reportsErrors) {
        runBody();
        return true;
    }
    CallRecord* const callTop = m_callTop;
    const int callDepth = m_callDepth;
    try {
        runBody();
        return true;
    } catch (const ScriptError& e) {
        reportCaught(e);
    } catch (const ScriptHalt& h) {
        if (h.exitCode >= 0) {
            // Halt: the run ends here as the script asked, which is no error.
            m_haltCode = h.exitCode;
            m_callTop = callTop;
            m_callDepth = callDepth;
            return true;
        }
        ScriptError e;
        e.className = QStringLiteral("EAbort");
        e.message = QStringLiteral("Script stopped by the user");
        e.pos = h.pos;
        reportCaught(e);
    } catch (const ConversionError& c) {
        ScriptError e;
        e.className = QStringLiteral("EConvertError");
        e.message = c.message;
        reportCaught(e);
    } catch (const std::exception& x) {
        ScriptError e;
        e.className = nativeClassName(typeid(x));
        e.message = QString::fromUtf8(x.what());
        reportCaught(e);
    }
    m_callTop = callTop;
    m_callDepth = callDepth;
    return false;
}

void Runtime::reportCaught(const ScriptError& error)
{
    m_lastError = error;
    m_host->reportError(error);
}

void Runtime::setPollHook(std::function<void()> hook, int intervalMs)
{
    m_pollHook = std::move(hook);
    m_pollIntervalMs = intervalMs;
}

void Runtime::poll(SourcePos pos)
{
    m_seenTick = pollClockTick();
    const qint64 now = nowMs();
    if (m_memoryBudget > 0 && now - m_lastHeapCheckMs >= kHeapCheckMs) {
        m_lastHeapCheckMs = now;
        m_unmeasured = kMeasureEvery; // measure now
        checkHeap(pos, 0);
    }
    if (!m_pollHook || now - m_lastPollMs < m_pollIntervalMs)
        return;
    m_lastPollMs = now;
    m_polling = true;
    struct Done {
        bool& polling;
        ~Done() { polling = false; }
    } done{m_polling};
    m_pollHook();
}

void Runtime::reserveMemory(qint64 bytes, SourcePos pos)
{
    if (m_memoryBudget <= 0 || m_depth == 0)
        return;
    m_unmeasured += bytes;
    checkHeap(pos, bytes);
}

void Runtime::checkHeap(SourcePos pos, qint64 more)
{
    if (m_unmeasured >= kMeasureEvery || more > m_memoryBudget / 16) {
        m_heapGrowth = heapInUse() - m_heapAtStart;
        m_unmeasured = 0;
    }
    if (m_heapGrowth + more <= m_memoryBudget)
        return;
    m_heapGrowth = 0; // measured again before the next verdict, after the script let go
    m_unmeasured = kMeasureEvery;
    throwError(pos, QStringLiteral("EOutOfMemory"),
               QStringLiteral("Out of memory: the script needs more than its budget of %1 MB")
                   .arg(m_memoryBudget / (1024 * 1024)));
}

void Runtime::sleep(qint64 ms)
{
    // In short slices, so a stop or a repaint waits at most one slice.
    constexpr qint64 kSliceMs = 10;
    const qint64 end = nowMs() + qMax<qint64>(0, ms);
    for (;;) {
        if (m_stop.load(std::memory_order_relaxed))
            throwHalt({});
        if (pollClockTick() != m_seenTick)
            poll({});
        const qint64 left = end - nowMs();
        if (left <= 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(qMin(left, kSliceMs)));
    }
}

void Runtime::write(const QString& text)
{
    m_host->write(text);
}

void Runtime::raise(const QString& className, const QString& message)
{
    ScriptError e;
    e.className = className;
    e.message = message;
    throw e;
}

void Runtime::throwError(SourcePos pos, const QString& className, const QString& message)
{
    ScriptError e;
    e.className = className;
    e.message = message;
    e.pos = pos;
    e.callStack = callStack();
    throw e;
}

void Runtime::throwHalt(SourcePos pos)
{
    throw ScriptHalt{pos};
}

void Runtime::rethrowAsScriptError(SourcePos pos)
{
    try {
        throw;
    } catch (ScriptError& e) {
        if (e.pos.line == 0) {
            e.pos = pos;
            e.callStack = callStack();
        }
        throw;
    } catch (ScriptHalt& h) {
        if (h.pos.line == 0)
            h.pos = pos;
        throw;
    } catch (const ConversionError& c) {
        throwError(pos, QStringLiteral("EConvertError"), c.message);
    } catch (const std::exception& x) {
        throwError(pos, nativeClassName(typeid(x)), QString::fromUtf8(x.what()));
    } catch (...) {
        throwError(pos, QStringLiteral("Exception"), QStringLiteral("Unknown native error"));
    }
}

void Runtime::stackOverflow(const QString& routine, SourcePos callSite)
{
    throwError(callSite, QStringLiteral("EStackOverflow"),
               QStringLiteral("Stack overflow: calls nested too deeply (in '%1')").arg(routine));
}

QStringList Runtime::callStack() const
{
    QStringList out;
    for (const CallRecord* r = m_callTop; r; r = r->below)
        out.append(QStringLiteral("%1 (called at line %2)").arg(*r->routine).arg(r->callSite.line));
    return out;
}

} // namespace Script
