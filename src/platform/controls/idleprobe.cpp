/*
 * Detects rest with an application-wide event filter that marks the probe busy on every event
 * except its own mark. Each time the dispatcher is about to block, the probe clears the flag and
 * posts one low-priority mark. If the mark comes back with no other event seen and every visible
 * top-level window has painted, the probe reports once and removes its filter. m_markPosted keeps
 * at most one mark in flight.
 */
#include "platform/controls/idleprobe.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <unistd.h>

namespace {
// The probe's own event: posted when the loop is about to wait, delivered after whatever else
// was already queued.
const QEvent::Type kMark = QEvent::Type(QEvent::User + 0x1d1e);
}

void IdleProbe::installFromEnvironment()
{
    bool hasFd = false;
    // hasFd stays false when the variable is unset or is not a number, and then no descriptor is
    // written.
    const int fd = qEnvironmentVariableIntValue("STARTUP_IDLE_FD", &hasFd);
    // Only the presence of the variable is tested, not its value.
    const bool exitAtRest = qEnvironmentVariableIsSet("STARTUP_IDLE_EXIT");
    if (!hasFd && !exitAtRest)
        return;
    // The application object is the parent and owns the probe, so no pointer is kept.
    new IdleProbe(hasFd ? fd : -1, exitAtRest);
}

IdleProbe::IdleProbe(int fd, bool exitAtRest)
    : QObject(QCoreApplication::instance()), m_fd(fd), m_exitAtRest(exitAtRest)
{
    // A filter on the application sees every event delivered to any object.
    qApp->installEventFilter(this);
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &IdleProbe::aboutToBlock);
}

bool IdleProbe::eventFilter(QObject* watched, QEvent* event)
{
    // The mark itself must not count as activity, or the probe would never find the program idle.
    if (event->type() == kMark)
        return false;
    m_busy = true;
    // A window whose children cover it is not painted itself: a paint of any widget in it counts.
    if (event->type() == QEvent::Paint && watched->isWidgetType()) {
        m_painted.insert(static_cast<QWidget*>(watched)->window());
    } else if (event->type() == QEvent::Hide && watched->isWidgetType()) {
        // Only the hidden widget is dropped, so a window hidden and shown again must paint again
        // before rest is reached.
        m_painted.remove(static_cast<QWidget*>(watched));
    }
    return false;
}

void IdleProbe::aboutToBlock()
{
    // A mark already in flight is enough; after rest there is nothing more to check.
    if (m_done || m_markPosted)
        return;
    // Any event delivered before the mark arrives sets the flag again.
    m_busy = false;
    m_markPosted = true;
    // Low priority lets events already queued be delivered first.
    QCoreApplication::postEvent(this, new QEvent(kMark), Qt::LowEventPriority);
}

void IdleProbe::customEvent(QEvent* event)
{
    if (event->type() != kMark)
        return;
    // Cleared so the next wait posts a new mark; a busy or unpainted result is simply tried again
    // then.
    m_markPosted = false;
    if (!m_done && !m_busy && everyWindowPainted())
        reachedRest();
}

bool IdleProbe::everyWindowPainted() const
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* w : windows) {
        // Hidden or minimised windows need no paint.
        if (w->isVisible() && !w->isMinimized() && !m_painted.contains(w))
            return false;
    }
    return true;
}

void IdleProbe::reachedRest()
{
    // m_done stops both aboutToBlock and customEvent from doing anything more.
    m_done = true;
    qApp->removeEventFilter(this);
    if (m_fd >= 0) {
        // sizeof counts the terminating zero, so 5 bytes are written.
        static const char kLine[] = "idle\n";
        [[maybe_unused]] const ssize_t written = ::write(m_fd, kLine, sizeof kLine - 1);
    }
    if (m_exitAtRest)
        ::_exit(0);
}
