/*
 * Implements the preview's progress sink as a state machine with three phases that only ever move
 * forward: Before the first page, Shown, Closed. Before the first page, the progress window
 * reports and can cancel the run. Once the storage holds a page, the preview window opens and the
 * engine's calls become timed turns of the event loop. Once the window is seen closed, the
 * progress window reports again and its Cancel stops the run. progress, cancelled and stopped each
 * answer according to the current phase.
 */
#include "platform/reportengine/preparingpreview.h"

#include "platform/reportengine/previewwindow.h"

#include <QApplication>
#include <QWidget>

PreparingPreview::PreparingPreview(PreviewWindow& window, std::unique_ptr<ProgressSink> progressWindow)
    : m_window(window), m_progressWindow(std::move(progressWindow))
{
}

PreparingPreview::~PreparingPreview() = default;

QWidget* PreparingPreview::progressWidget() const
{
    // Null when there is no progress window or when it is not a widget; callers then hide nothing.
    return dynamic_cast<QWidget*>(m_progressWindow.get());
}

void PreparingPreview::progress(int pages, int records)
{
    switch (m_phase) {
    case Phase::BeforeFirstPage:
        // The first page is in the storage, so the window opens, and this call's counts are not
        // passed to the progress window.
        if (m_window.pageCount() > 0)
            open();
        else if (m_progressWindow)
            m_progressWindow->progress(pages, records);
        break;
    case Phase::Shown:
        if (!m_window.isVisible())
            m_phase = Phase::Closed; // closed by what a handler of the report did
        else if (m_sinceEvents.elapsed() >= kSliceMs)
            letEventsRun();
        break;
    case Phase::Closed:
        if (m_progressWindow)
            m_progressWindow->progress(pages, records);
        break;
    }
}

void PreparingPreview::open()
{
    if (QWidget* progress = progressWidget())
        progress->hide();
    m_phase = Phase::Shown;
    m_window.preparationStarted();
    m_window.show();
    // At once, so the first page is on the screen before the next one is prepared.
    letEventsRun();
}

void PreparingPreview::letEventsRun()
{
    // An invalid timer means this is the first turn, so the count and strip are refreshed now and
    // afterwards at most once every kCountMs.
    if (!m_sinceCount.isValid() || m_sinceCount.elapsed() >= kCountMs) {
        m_window.pagesArrived();
        m_sinceCount.start();
    }
    // Runs after pagesArrived so that whatever paints during this turn already sees the new rows;
    // events handled here may close the window, which is checked just below.
    QApplication::processEvents();
    m_sinceEvents.start();
    if (!m_window.isVisible())
        m_phase = Phase::Closed;
}

bool PreparingPreview::cancelled()
{
    // Cancel discards the run only while nothing has been shown; after that the same button is
    // read by stopped instead, and the pages already done are kept.
    return m_phase == Phase::BeforeFirstPage && m_progressWindow && m_progressWindow->cancelled();
}

bool PreparingPreview::stopped()
{
    switch (m_phase) {
    case Phase::BeforeFirstPage:
        return false;
    case Phase::Shown:
        return m_window.stopRequested();
    case Phase::Closed:
        return m_progressWindow && m_progressWindow->cancelled();
    }
    return false;
}

void PreparingPreview::finished()
{
    if (m_phase == Phase::Shown && !m_window.isVisible())
        m_phase = Phase::Closed;
    if (QWidget* progress = progressWidget())
        progress->hide();
    // Called in every phase, so the window leaves its preparing state even if it was never opened
    // or was already closed.
    m_window.preparationEnded();
}
