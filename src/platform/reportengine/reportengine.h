#pragma once

#include <QDateTime>

#include <memory>

class ProgressSink;
class TRLGraphicStorage;
class TRLReport;

// Prepares a report: runs its bands over the records of its data source and records every page
// into a page storage. The loop reads like the report it prints: a page starts with its header
// bands, the title comes once, each record prints the detail bands (inside the groups that break
// on it, followed by its sub-details), a band that does not fit starts a new page, and the
// summary closes the report; page footers sit at the bottom of every page. Reports chained through
// NextReport follow on new pages, their page numbers going on. A report without a data source
// prints its details once, or once per record its OnNeedData handler says there is.
//
// Raises EReportError naming the control at fault (a field that does not exist, a dataset that
// cannot open or fails while the report runs, a formula that does not parse, a picture that does
// not decode) and EReportCancelled when `progress` says the user cancelled; the storage is then
// left empty, never half-filled. When `progress` says the user stopped, the preparation ends
// normally with the whole pages done so far. A storage that is being prepared (by a handler run
// while the preparation lets the event loop run) cannot be prepared again meanwhile.
class ReportEngine
{
public:
    explicit ReportEngine(TRLReport& report);
    ~ReportEngine();

    // The moment the date and time controls print; the current time unless set (tests fix it).
    void setNow(const QDateTime& now);

    void prepare(TRLGraphicStorage& pages, ProgressSink* progress = nullptr);

    struct Run;

private:
    TRLReport& m_report;
    QDateTime m_now;
};

// Makes TRLReport's Prepare and SaveToFile work through this engine; called once at start-up.
void registerReportEngine();
