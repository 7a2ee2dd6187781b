#pragma once

#include <functional>
#include <memory>

class TRLReport;

// Where a long preparation reports how far it got, and where the user can stop it. The engine
// calls `progress` after every page and every few hundred records, and stops cleanly (nothing
// kept) once `cancelled` answers true.
class ProgressSink
{
public:
    virtual ~ProgressSink() = default;
    virtual void progress(int pages, int records) = 0;
    virtual bool cancelled() = 0;
};

// Makes the progress window of a report that shows its progress. Tests replace it to cancel
// without a window; the default shows a ProgressWindow.
using ProgressWindowFactory = std::function<std::unique_ptr<ProgressSink>(TRLReport& report)>;
ProgressWindowFactory& progressWindowFactory();
