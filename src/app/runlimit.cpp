/*
 * Watches a deadline and a set of signals on a thread of its own. The constructor makes two pipes,
 * points g_signalPipe at the signal pipe's write end and installs onSignal for each of kSignals.
 * onSignal only writes the signal number into that pipe. The thread polls both pipes until the
 * deadline and then calls m_stop with the reason. The destructor writes to the end pipe, joins the
 * thread and puts back the former handlers.
 */
#include "app/runlimit.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Where the signal handler writes the signal's number; -1 while no limit watches.
std::atomic<int> g_signalPipe{-1};

void onSignal(int signal)
{
    // Writes one byte and restores errno, so the handler does nothing else; the pipe is
    // non-blocking, so when it is full the byte is dropped instead of the handler blocking.
    const int fd = g_signalPipe.load();
    if (fd >= 0) {
        const unsigned char number = static_cast<unsigned char>(signal);
        const int saved = errno;
        (void)!::write(fd, &number, 1);
        errno = saved;
    }
}

} // namespace

RunLimit::RunLimit(std::chrono::seconds limit, Stop stop) : m_stop(std::move(stop))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Non-blocking only on the signal side, for the handler's sake; on either failure, every end
    // already opened is closed before throwing.
    if (::pipe2(m_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0 || ::pipe2(m_endPipe, O_CLOEXEC) != 0) {
        const int error = errno;
        for (int fd : {m_signalPipe[0], m_signalPipe[1], m_endPipe[0], m_endPipe[1]}) {
            if (fd >= 0)
                ::close(fd);
        }
        throw std::system_error(error, std::generic_category(), "cannot watch the run's time limit");
    }
    // Set before the handlers are installed, so a signal that arrives right after sigaction
    // already finds the pipe.
    g_signalPipe.store(m_signalPipe[1]);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &m_previous[i]);
    m_thread = std::thread([this, deadline] { watch(deadline); });
}

RunLimit::~RunLimit()
{
    const char end = 0;
    (void)!::write(m_endPipe[1], &end, 1);
    m_thread.join();
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &m_previous[i], nullptr);
    g_signalPipe.store(-1);
    for (int fd : {m_signalPipe[0], m_signalPipe[1], m_endPipe[0], m_endPipe[1]})
        ::close(fd);
}

void RunLimit::watch(std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            m_stop(Reason::TimeLimit, 0);
            return;
        }
        // poll() takes an int of milliseconds: a longer limit is waited for in pieces.
        const int wait = int(std::min<long long>(left.count(), INT_MAX));
        pollfd fds[2] = {{m_signalPipe[0], POLLIN, 0}, {m_endPipe[0], POLLIN, 0}};
        const int ready = ::poll(fds, 2, wait);
        if (ready < 0 && errno != EINTR)
            return;
        // A timeout or EINTR loops back to work out again how long is left.
        if (ready <= 0)
            continue;
        // The end byte wins over a pending signal when both are ready.
        if (fds[1].revents)
            return;
        unsigned char number = 0;
        if (fds[0].revents && ::read(m_signalPipe[0], &number, 1) == 1) {
            m_stop(Reason::Signal, number);
            return;
        }
    }
}
