// Times two programs on the X display of $DISPLAY, alternating them, from their start to their
// main window being mapped and on to their event loop at rest (every window built and painted,
// nothing left to do), and prints min/median/max of the wall time and of the CPU time the process
// spent until each point (all its threads), with the ratios of the medians.
//
//   startup_bench RUNS BARE_TITLE BARE_PROGRAM [ARGS...] -- APP_TITLE APP_PROGRAM [ARGS...]
//
// A program's main window is the first window mapped whose title contains its TITLE text (a
// window manager's frame is looked into). Rest is what the program's idle probe says: the bench
// hands each program the writing end of a pipe in STARTUP_IDLE_FD and waits for its line. Each
// program runs once unmeasured first, so both start with warm file caches; every measured start
// is killed once it has come to rest.

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A start that has not mapped its window after this long counts as failed.
constexpr int kTimeoutSeconds = 60;

struct Program {
    std::string title;
    std::vector<std::string> command;
};

// Times at the main window's map and at rest.
struct Sample {
    double wallMs = 0;
    double cpuMs = 0;
    double idleWallMs = 0;
    double idleCpuMs = 0;
};

class Display
{
public:
    Display()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_netWmName = atom("_NET_WM_NAME");
        xcb_flush(m_connection);
    }
    ~Display() { xcb_disconnect(m_connection); }

    bool isOpen() const { return !xcb_connection_has_error(m_connection); }

    // Drops the events of earlier runs.
    void drain()
    {
        xcb_flush(m_connection);
        while (xcb_generic_event_t* e = xcb_poll_for_event(m_connection))
            std::free(e);
    }

    // Waits until a window whose title contains `title` is mapped, or the deadline passes.
    bool waitForMap(const std::string& title, Clock::time_point deadline)
    {
        const int fd = xcb_get_file_descriptor(m_connection);
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(m_connection)) {
                const bool mapped = (e->response_type & 0x7f) == XCB_MAP_NOTIFY;
                const xcb_window_t window = mapped ? reinterpret_cast<xcb_map_notify_event_t*>(e)->window : 0;
                std::free(e);
                if (mapped && hasTitle(window, title, 2))
                    return true;
            }
            if (xcb_connection_has_error(m_connection))
                return false;
            fd_set read;
            FD_ZERO(&read);
            FD_SET(fd, &read);
            timeval wait{0, 20000};
            select(fd + 1, &read, nullptr, nullptr, &wait);
        }
        return false;
    }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }

    std::string property(xcb_window_t window, xcb_atom_t name)
    {
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(m_connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, nullptr);
        std::string text;
        if (reply && reply->format == 8)
            text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                        size_t(xcb_get_property_value_length(reply)));
        std::free(reply);
        return text;
    }

    // The window or, `depth` levels down, one of its children (a frame's client) has the title.
    bool hasTitle(xcb_window_t window, const std::string& title, int depth)
    {
        for (xcb_atom_t name : {m_netWmName, xcb_atom_t(XCB_ATOM_WM_NAME)}) {
            if (property(window, name).find(title) != std::string::npos)
                return true;
        }
        if (depth == 0)
            return false;
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
        if (!tree)
            return false;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        bool found = false;
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i)
            found = hasTitle(children[i], title, depth - 1);
        std::free(tree);
        return found;
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_netWmName = XCB_ATOM_NONE;
};

// CPU time of every thread of `pid` so far, in milliseconds.
double cpuMs(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double total = 0;
    if (DIR* dir = opendir(tasks.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
            double ns = 0;
            if (stat >> ns)
                total += ns / 1e6;
        }
        closedir(dir);
    }
    return total;
}

// Waits until `fd` can be read or the deadline passes; true when a line arrived.
bool waitForLine(int fd, Clock::time_point deadline)
{
    while (Clock::now() < deadline) {
        fd_set read;
        FD_ZERO(&read);
        FD_SET(fd, &read);
        timeval wait{0, 20000};
        if (select(fd + 1, &read, nullptr, nullptr, &wait) > 0) {
            char buffer[16];
            return ::read(fd, buffer, sizeof buffer) > 0;
        }
    }
    return false;
}

std::optional<Sample> startOnce(Display& display, const Program& program)
{
    display.drain();
    std::vector<char*> argv;
    for (const std::string& word : program.command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    int idlePipe[2];
    if (pipe2(idlePipe, O_CLOEXEC) != 0)
        return std::nullopt;
    // The writing end reaches the program under its own number, without the close-on-exec mark.
    const int childFd = 3;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, idlePipe[1], childFd);
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "STARTUP_IDLE_", 13) != 0)
            environment.emplace_back(*e);
    }
    environment.push_back("STARTUP_IDLE_FD=" + std::to_string(childFd));
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(idlePipe[1]);
    if (spawned != 0) {
        close(idlePipe[0]);
        std::fprintf(stderr, "startup_bench: cannot start %s\n", argv[0]);
        return std::nullopt;
    }
    const Clock::time_point deadline = start + std::chrono::seconds(kTimeoutSeconds);
    Sample sample;
    const bool mapped = display.waitForMap(program.title, deadline);
    sample.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    sample.cpuMs = cpuMs(pid);
    const bool rested = mapped && waitForLine(idlePipe[0], deadline);
    sample.idleWallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    sample.idleCpuMs = cpuMs(pid);
    close(idlePipe[0]);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // Lets the server forget the windows before the next start.
    usleep(200 * 1000);
    if (!mapped) {
        std::fprintf(stderr, "startup_bench: no window titled \"%s\" was mapped by %s\n", program.title.c_str(),
                     argv[0]);
        return std::nullopt;
    }
    if (!rested) {
        std::fprintf(stderr, "startup_bench: %s never came to rest (has it the idle probe?)\n", argv[0]);
        return std::nullopt;
    }
    return sample;
}

struct Spread {
    double min, median, max;
};

Spread spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {values.front(), median, values.back()};
}

// One line of a program's spreads at one point, from the samples' `wall` and `cpu` members.
void print(const char* name, const std::vector<Sample>& samples, double Sample::*wallMember, double Sample::*cpuMember,
           Spread& wall, Spread& cpu)
{
    std::vector<double> walls, cpus;
    for (const Sample& s : samples) {
        walls.push_back(s.*wallMember);
        cpus.push_back(s.*cpuMember);
    }
    wall = spread(walls);
    cpu = spread(cpus);
    std::printf("  %-8s wall ms %7.1f %7.1f %7.1f   cpu ms %7.1f %7.1f %7.1f\n", name, wall.min, wall.median, wall.max,
                cpu.min, cpu.median, cpu.max);
}

void printPoint(const char* point, const std::vector<Sample>& bare, const std::vector<Sample>& app,
                double Sample::*wallMember, double Sample::*cpuMember)
{
    std::printf("%s\n", point);
    Spread bareWall, bareCpu, appWall, appCpu;
    print("bare", bare, wallMember, cpuMember, bareWall, bareCpu);
    print("program", app, wallMember, cpuMember, appWall, appCpu);
    std::printf("  ratio    wall x%.2f (min x%.2f)   cpu x%.2f (min x%.2f)\n", appWall.median / bareWall.median,
                appWall.min / bareWall.min, appCpu.median / bareCpu.median, appCpu.min / bareCpu.min);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    const auto separator = std::find(args.begin(), args.end(), "--");
    if (args.size() < 3 || separator == args.end() || separator - args.begin() < 3 || args.end() - separator < 3) {
        std::fprintf(
            stderr, "usage: startup_bench RUNS BARE_TITLE BARE_PROGRAM [ARGS...] -- APP_TITLE APP_PROGRAM [ARGS...]\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(args[0].c_str()));
    const Program bare{args[1], std::vector<std::string>(args.begin() + 2, separator)};
    const Program app{*(separator + 1), std::vector<std::string>(separator + 2, args.end())};

    Display display;
    if (!display.isOpen()) {
        std::fprintf(stderr, "startup_bench: cannot open the display \"%s\"\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return 1;
    }
    if (!startOnce(display, bare) || !startOnce(display, app))
        return 1;
    std::vector<Sample> bareSamples, appSamples;
    for (int i = 0; i < runs; ++i) {
        // Alternating, and which goes first alternates too, so a drift in the machine's load
        // falls on both.
        const bool bareFirst = i % 2 == 0;
        for (int k = 0; k < 2; ++k) {
            const bool isBare = (k == 0) == bareFirst;
            const std::optional<Sample> s = startOnce(display, isBare ? bare : app);
            if (!s)
                return 1;
            (isBare ? bareSamples : appSamples).push_back(*s);
        }
    }
    std::printf("startup_bench: %d alternating runs each (min median max)\n", runs);
    printPoint("start to main window mapped", bareSamples, appSamples, &Sample::wallMs, &Sample::cpuMs);
    printPoint("start to rest (every window built and painted, the event queue empty)", bareSamples, appSamples,
               &Sample::idleWallMs, &Sample::idleCpuMs);
    return 0;
}
