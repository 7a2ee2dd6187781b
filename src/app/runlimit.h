#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include <signal.h>

// The time limit of a run nobody watches, and the way a request to end reaches it. A watch thread
// waits for the limit to pass or for the process to be asked to end (SIGTERM, as the service
// manager sends when its own limit passes or the task is stopped; SIGINT; SIGHUP), then calls
// `stop` with the reason, on that thread, while the run goes on. `stop` ends the process (with
// _exit, after writing its line and removing what the run left), or returns when the run is
// already over, and the watch ends. The signals keep this handling while the object lives.
class RunLimit
{
public:
    enum class Reason {
        TimeLimit,
        Signal
    };
    // `signal` is the signal's number for Reason::Signal, else 0.
    using Stop = std::function<void(Reason reason, int signal)>;

    // Raises std::system_error when the watch cannot be set up.
    RunLimit(std::chrono::seconds limit, Stop stop);
    // Ends the watch (the run ended in time) and gives the signals their former handling back.
    ~RunLimit();
    RunLimit(const RunLimit&) = delete;
    RunLimit& operator=(const RunLimit&) = delete;

private:
    void watch(std::chrono::steady_clock::time_point deadline);

    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

    Stop m_stop;
    int m_signalPipe[2] = {-1, -1};
    int m_endPipe[2] = {-1, -1};
    struct sigaction m_previous[std::size(kSignals)] = {};
    std::thread m_thread;
};
