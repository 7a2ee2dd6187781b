#pragma once

#include "platform/report/rlbackground.h"
#include "platform/report/rlcustomsite.h"
#include "platform/report/rldatalink.h"
#include "platform/report/rlfilter.h"
#include "platform/report/rlmargins.h"
#include "platform/report/rlpagesetup.h"

#include <functional>
#include <memory>

class TRLGraphicStorage;

// A report: one page of the design, white, the size of its paper, with its bands stacked inside
// its margins. It names the data source whose records drive the detail bands and carries what
// the report engine reads when it prepares, previews and prints the pages (title, page setup,
// default filter, ForcePrepare, the data events). The engine itself lives elsewhere.
class TRLReport : public TRLCustomSite
{
    Q_OBJECT
    Q_PROPERTY(TRLBackground* Background READ Background WRITE SetBackground)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(TRLCustomFilter* DefaultFilter READ DefaultFilter WRITE SetDefaultFilter)
    Q_PROPERTY(qint32 FirstPageNumber READ FirstPageNumber WRITE SetFirstPageNumber)
    Q_PROPERTY(bool ForcePrepare READ ForcePrepare WRITE SetForcePrepare)
    Q_PROPERTY(TRLMargins* Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(TRLReport* NextReport READ NextReport WRITE SetNextReport)
    Q_PROPERTY(TRLPageSetup* PageSetup READ PageSetup WRITE SetPageSetup)
    Q_PROPERTY(bool PrintDialog READ PrintDialog WRITE SetPrintDialog)
    Q_PROPERTY(bool PrintEmpty READ PrintEmpty WRITE SetPrintEmpty)
    Q_PROPERTY(bool ShowDesigners READ ShowDesigners WRITE SetShowDesigners)
    Q_PROPERTY(bool ShowProgress READ ShowProgress WRITE SetShowProgress)
    Q_PROPERTY(bool ShowTracks READ ShowTracks WRITE SetShowTracks)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(TMethod OnDataCount READ OnDataCount WRITE SetOnDataCount)
    Q_PROPERTY(TMethod OnDataRecord READ OnDataRecord WRITE SetOnDataRecord)
    Q_PROPERTY(TMethod OnNeedData READ OnNeedData WRITE SetOnNeedData)
    Q_PROPERTY(TMethod OnPageEnding READ OnPageEnding WRITE SetOnPageEnding)
    Q_PROPERTY(TMethod OnPageStarting READ OnPageStarting WRITE SetOnPageStarting)

public:
    // Page margins when none are stored, in millimetres.
    static constexpr double kDefaultMarginMM = 10;

    Q_INVOKABLE explicit TRLReport(TComponent* AOwner = nullptr);
    ~TRLReport() override;

    TRLBackground* Background() const { return m_background; }
    void SetBackground(TRLBackground* value) { m_background->Assign(value); }
    TDataSource* DataSource() const { return m_dataLink.dataSource(); }
    void SetDataSource(TDataSource* source) { m_dataLink.setDataSource(source); }
    TRLCustomFilter* DefaultFilter() const { return m_defaultFilter; }
    void SetDefaultFilter(TRLCustomFilter* filter) { m_defaultFilter = filter; }
    qint32 FirstPageNumber() const { return m_firstPageNumber; }
    void SetFirstPageNumber(qint32 n) { m_firstPageNumber = n; }
    bool ForcePrepare() const { return m_forcePrepare; }
    void SetForcePrepare(bool on) { m_forcePrepare = on; }
    TRLMargins* Margins() const { return m_margins; }
    void SetMargins(TRLMargins* value) { m_margins->Assign(value); }
    // The report printed after this one, as a continuation of its pages.
    TRLReport* NextReport() const { return m_nextReport; }
    void SetNextReport(TRLReport* report) { m_nextReport = report; }
    TRLPageSetup* PageSetup() const { return m_pageSetup; }
    void SetPageSetup(TRLPageSetup* value) { m_pageSetup->Assign(value); }
    bool PrintDialog() const { return m_printDialog; }
    void SetPrintDialog(bool on) { m_printDialog = on; }
    bool PrintEmpty() const { return m_printEmpty; }
    void SetPrintEmpty(bool on) { m_printEmpty = on; }
    // Whether bands show their frame and caption on the design surface.
    bool ShowDesigners() const { return m_showDesigners; }
    void SetShowDesigners(bool on);
    bool ShowProgress() const { return m_showProgress; }
    void SetShowProgress(bool on) { m_showProgress = on; }
    // Whether the margins are drawn as dotted lines on the design surface.
    bool ShowTracks() const { return m_showTracks; }
    void SetShowTracks(bool on);
    QString Title() const { return m_title; }
    void SetTitle(const QString& title) { m_title = title; }

    TMethod OnDataCount() const { return m_onDataCount; }
    void SetOnDataCount(const TMethod& m) { m_onDataCount = m; }
    TMethod OnDataRecord() const { return m_onDataRecord; }
    void SetOnDataRecord(const TMethod& m) { m_onDataRecord = m; }
    TMethod OnNeedData() const { return m_onNeedData; }
    void SetOnNeedData(const TMethod& m) { m_onNeedData = m; }
    TMethod OnPageEnding() const { return m_onPageEnding; }
    void SetOnPageEnding(const TMethod& m) { m_onPageEnding = m; }
    TMethod OnPageStarting() const { return m_onPageStarting; }
    void SetOnPageStarting(const TMethod& m) { m_onPageStarting = m; }

    // Prepares the pages (the report engine registers how, at start-up); raises the engine's
    // error naming the control at fault, and leaves Pages empty then.
    Q_INVOKABLE void Prepare();
    // Writes the prepared pages, preparing them first when there are none: a ".rpf" name gets
    // the prepared-report file, any other extension goes through the export filter for it.
    Q_INVOKABLE void SaveToFile(const QString& fileName);
    // Prepares the pages when ForcePrepare is set or there are none, then shows them in the
    // program's modal preview window.
    Q_INVOKABLE void PreviewModal();
    // Prepares the pages as PreviewModal does and prints them through the print dialog.
    Q_INVOKABLE void Print();
    // The prepared pages; empty until Prepare.
    TRLGraphicStorage* Pages() const { return m_pages.get(); }
    // The storage the pages are prepared into, made empty when there is none yet.
    TRLGraphicStorage& pageStorage();

    // What Prepare and SaveToFile run; set by the report engine, which lives in a layer above.
    using PrepareHandler = std::function<void(TRLReport&)>;
    using SaveHandler = std::function<void(TRLReport&, const QString&)>;
    static PrepareHandler& PrepareProc();
    static SaveHandler& SaveProc();
    // What PreviewModal and Print run; set by the report engine as well.
    static PrepareHandler& PreviewProc();
    static PrepareHandler& PrintProc();

    // The page inside the margins, where the bands go.
    QRect contentRect() const override;
    // The page size in pixels for the page setup.
    QSize pageSizePixels() const;

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;
    std::optional<bool> designersShown() const override { return ShowDesigners(); }

private:
    void pageSetupChanged();
    void designChanged();

    TRLBackground* m_background;
    TRLMargins* m_margins;
    TRLPageSetup* m_pageSetup;
    RLDataLink m_dataLink;
    QPointer<TRLCustomFilter> m_defaultFilter;
    QPointer<TRLReport> m_nextReport;
    qint32 m_firstPageNumber = 1;
    bool m_forcePrepare = true;
    bool m_printDialog = true;
    bool m_printEmpty = true;
    bool m_showDesigners = true;
    bool m_showProgress = true;
    bool m_showTracks = true;
    QString m_title;
    // Not a component of the form: prepared pages are never stored with the report.
    std::unique_ptr<TRLGraphicStorage> m_pages;
    TMethod m_onDataCount;
    TMethod m_onDataRecord;
    TMethod m_onNeedData;
    TMethod m_onPageEnding;
    TMethod m_onPageStarting;
};
