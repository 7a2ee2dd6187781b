#pragma once

#include "platform/reportengine/progress.h"

#include <QElapsedTimer>

#include <memory>

class PreviewWindow;
class QWidget;

// Shows a report in its preview window while the engine is still preparing it. Everything runs
// on the one GUI thread: the engine calls this sink after every page, and every kSliceMs of work
// it lets the event loop run once, so the window, opened as soon as the first page is there,
// paints, turns the pages there are, shows the count growing and hears "Parar". What the event
// loop runs meanwhile sees the storage between two pages, never half a page.
//
// Before the first page, and after the user closed the window before the end, the report's
// progress window (when it shows one) reports and answers instead: its Cancel cancels a
// preparation that has shown nothing yet, and afterwards stops it keeping the pages done. The
// rest is prepared after the window closed so that whoever saves or prints the pages next gets
// the whole report.
class PreparingPreview : public ProgressSink
{
public:
    // The engine's work between two turns of the event loop: short enough for the window to
    // answer at once, long enough for the turns to cost the preparation little.
    static constexpr int kSliceMs = 40;
    // How often the window's page count and miniature strip take in the pages that arrived:
    // redrawing them costs far more than a turn of the event loop.
    static constexpr int kCountMs = 250;

    // `window` shows the storage the engine fills; `progressWindow` may be null.
    PreparingPreview(PreviewWindow& window, std::unique_ptr<ProgressSink> progressWindow);
    ~PreparingPreview() override;

    void progress(int pages, int records) override;
    bool cancelled() override;
    bool stopped() override;

    // The engine has returned: the window shows the report as it is now.
    void finished();
    // Whether the window was opened and then closed by the user before the preparation ended.
    bool closedEarly() const { return m_phase == Phase::Closed; }

private:
    enum class Phase {
        BeforeFirstPage,
        Shown,
        Closed
    };

    void open();
    void letEventsRun();
    QWidget* progressWidget() const;

    PreviewWindow& m_window;
    std::unique_ptr<ProgressSink> m_progressWindow;
    Phase m_phase = Phase::BeforeFirstPage;
    QElapsedTimer m_sinceEvents;
    QElapsedTimer m_sinceCount;
};
