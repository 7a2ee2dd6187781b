#pragma once

#include <QObject>
#include <QSet>

class QWidget;

// Tells a start-up benchmark when a program has come to rest: its event loop is about to wait,
// no event was delivered since the probe last looked, and every visible window has been painted
// since it was shown. Installed only when the environment asks for it:
//
//   STARTUP_IDLE_FD=N    writes "idle\n" to file descriptor N at that moment (the bench's pipe);
//   STARTUP_IDLE_EXIT=1  ends the process there at once, so that an instruction profiler counts
//                        exactly the work up to rest (valgrind --tool=callgrind).
//
// It reports once and then takes itself out of the event path.
class IdleProbe : public QObject
{
public:
    // Installs a probe owned by the application when either variable is set.
    static void installFromEnvironment();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    explicit IdleProbe(int fd, bool exitAtRest);
    void aboutToBlock();
    bool everyWindowPainted() const;
    void reachedRest();

    int m_fd = -1;
    bool m_exitAtRest = false;
    // An event other than the probe's own was delivered since the probe's mark was posted.
    bool m_busy = true;
    bool m_markPosted = false;
    bool m_done = false;
    QSet<const QWidget*> m_painted;
};
