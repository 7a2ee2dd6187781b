#pragma once

#include <functional>
#include <memory>

class TRLReport;

// Where a long preparation reports how far it got, and where the user can stop it. The engine
// calls `progress` after every page and every few hundred records. Once `cancelled` answers true
// it ends cleanly keeping nothing; once `stopped` does, it ends keeping the whole pages done so
// far (the user has seen enough of a report still being prepared).
class ProgressSink
{
public:
    virtual ~ProgressSink() = default;
    virtual void progress(int pages, int records) = 0;
    virtual bool cancelled() = 0;
    virtual bool stopped() { return false; }
};

// Makes the progress window of a report that shows its progress. Tests replace it to cancel
// without a window; the default shows a ProgressWindow.
using ProgressWindowFactory = std::function<std::unique_ptr<ProgressSink>(TRLReport& report)>;
ProgressWindowFactory& progressWindowFactory();
