#pragma once

#include "platform/reportengine/exportfilters.h"

#include <QDialog>
#include <QList>

#include <functional>
#include <memory>

class PagePainter;
class PreviewPageView;
class PreviewThumbnails;
class QAction;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;
class TComponent;
class TRLGraphicStorage;
class TRLPreviewSetup;
class TRLReport;

namespace Pages {
struct Page;
}

// The window that shows prepared pages: one page at a time, read from the storage and drawn only
// when it is shown, so a report of thousands of pages opens on page 1 at once and holds one
// decoded page. Navigation (first, previous, next, last, go to page, PgUp/PgDn/Home/End, a strip
// of page miniatures that can be hidden), zoom (in, out, 100%, fit width, whole page), save as
// prepared report or through an export filter, print, and the send action when there is somewhere
// to send to.
class PreviewWindow : public QDialog
{
    Q_OBJECT

public:
    enum class ZoomMode {
        Percent,
        FitWidth,
        WholePage
    };
    static constexpr int kMinZoom = 10;
    // The longest side of the page as shown, in screen pixels.
    static constexpr double kMaxViewExtent = 32000;
    static constexpr int kMaxZoom = 800;

    explicit PreviewWindow(TRLGraphicStorage& pages, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    TRLGraphicStorage& pages() const { return m_pages; }
    int pageCount() const;
    // 1-based; 0 when there are no pages.
    int currentPage() const { return m_current; }
    // Shows page `page`, clipped to the pages there are.
    void goToPage(int page);
    void firstPage() { goToPage(1); }
    void previousPage() { goToPage(m_current - 1); }
    void nextPage() { goToPage(m_current + 1); }
    // While the report is being prepared, the last page is shown once it is known.
    void lastPage();

    // While the engine prepares the report (PreparingPreview tells the window): the pages there
    // are so far are shown and turned, the page count grows, "Parar" ends the preparation keeping
    // them, the last page waits for the end, and save, print and send, which need every page,
    // are available once the preparation has ended.
    void preparationStarted();
    void pagesArrived();
    void preparationEnded();
    bool isPreparing() const { return m_preparing; }
    // "Parar": the preparation ends where it is, with the pages done so far.
    void stopPreparation();
    bool stopRequested() const { return m_stopRequested; }
    // Whether the last page is to be shown as soon as the preparation ends.
    bool lastPageWanted() const { return m_lastPageWanted; }

    ZoomMode zoomMode() const { return m_zoomMode; }
    // The zoom the page is drawn at, in per cent of its size on paper (fit modes included).
    int zoomPercent() const;
    void setZoomPercent(int percent);
    void zoomIn();
    void zoomOut();
    void fitWidth();
    void wholePage();

    // The strip of page miniatures beside the page: shown at first, hidden and shown again by the
    // user; it draws only the miniatures in view.
    PreviewThumbnails* thumbnails() const { return m_thumbnails; }
    bool thumbnailsVisible() const;
    void setThumbnailsVisible(bool visible);

    // The components among which save looks for export filters (the report's form, the data
    // module); the prepared-report format is always offered.
    void setFilterCandidates(const QList<TComponent*>& candidates) { m_filterCandidates = candidates; }
    // The file-dialog filter text save offers, prepared report first.
    QString saveDialogFilter() const;
    // Asks for a file name through the save dialog and writes the pages there; false when the
    // user cancelled. Errors go to the error box and answer false. `extension` ("pdf") chooses the
    // file type the dialog starts on.
    bool save(const QString& extension = QString());
    // Writes the pages to `fileName`: ".rpf" as prepared report, any other extension through the
    // filter that writes it. Raises EReportError when no filter does.
    void saveAs(const QString& fileName);

    // Asks for pages and copies through the print dialog, then prints; false when cancelled. With
    // no printer installed it says so and offers to save the pages as PDF instead.
    bool print();
    // Prints `range` of the pages on `printer` as they are, one sheet per page.
    void printTo(QPrinter& printer, PageRange range = {});
    // What print prepares its printer with before printing (tests send it to a PDF file).
    static std::function<void(QPrinter&)>& printerSetup();

    // The send action: shown only when set.
    void setSendHandler(std::function<void(PreviewWindow&)> handler);
    bool canSend() const { return bool(m_send); }
    void send();

    // Pages read and drawn since the window opened (each page shown once per paint).
    int pagesDrawn() const { return m_pagesDrawn; }
    // The page shown, drawn at the current zoom (what the view paints).
    QImage renderCurrentPage() const;

Q_SIGNALS:
    // The view has drawn page `page` (1-based).
    void pageDrawn(int page);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class PreviewPageView;
    // Turns pages or zooms for an unmodified navigation key; false for any other key.
    bool handleKey(const QKeyEvent& event);
    void loadCurrent();
    void updateView();
    // The page box's range and the page count beside it.
    void updateCount();
    void paintPage(QPainter& painter);
    double scale() const;
    double requestedScale() const;

    TRLGraphicStorage& m_pages;
    std::unique_ptr<PagePainter> m_painter;
    std::unique_ptr<Pages::Page> m_page; // the one decoded page: the current one
    int m_current = 0;
    ZoomMode m_zoomMode = ZoomMode::WholePage;
    int m_zoom = 100;
    int m_pagesDrawn = 0;
    QList<TComponent*> m_filterCandidates;
    std::function<void(PreviewWindow&)> m_send;

    PreviewThumbnails* m_thumbnails = nullptr;
    QAction* m_thumbnailsAction = nullptr;
    QScrollArea* m_scroll = nullptr;
    PreviewPageView* m_view = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_pageCountLabel = nullptr;
    QLabel* m_zoomLabel = nullptr;
    QAction* m_sendAction = nullptr;
    QAction* m_saveAction = nullptr;
    QAction* m_printAction = nullptr;
    QAction* m_stopAction = nullptr;
    bool m_preparing = false;
    bool m_stopRequested = false;
    bool m_lastPageWanted = false;
};

// Prints `range` of `pages` on `printer` as they are, one sheet per page; raises EReportError
// when the printer cannot start.
void printPages(const TRLGraphicStorage& pages, QPrinter& printer, PageRange range = {});
// Asks for pages and copies through the print dialog and prints them on the printer that
// PreviewWindow::printerSetup prepares; false when cancelled or there is nothing to print. When no
// printer is installed (and no printer setup chooses one) it says so and offers the PDF export:
// `exportPdf` when given, else a save dialog for a PDF file; the answer is then the export's.
bool printPagesAsked(const TRLGraphicStorage& pages, const std::function<bool()>& exportPdf = {});
// Whether the system has a printer to print on (the list of installed printers by default).
std::function<bool()>& printerInstalled();
// Prepares `report` when its ForcePrepare is set (or it has no pages yet) and prints it through
// the print dialog.
void printReport(TRLReport& report);

// Prepares `report` when its ForcePrepare is set (or it has no pages yet) and shows its pages in
// a modal preview window set up by the program's preview setup. The window opens on the first
// page as soon as it is prepared and the rest is prepared while it is shown (PreparingPreview).
// When the user closes it before the end, the rest is still prepared before this returns, so the
// report's pages are whole; "Parar" ends them where they are.
void previewModal(TRLReport& report);
// Reads a prepared-report file and shows it in the modal preview window under `caption` (the
// preview setup's caption when empty). Raises EReadError for a file that is not one.
void previewFromFile(const QString& fileName, const QString& caption = QString());

// Runs a preview window modally; tests replace it to look at the window instead of waiting on it.
using PreviewRunner = std::function<void(PreviewWindow& window)>;
PreviewRunner& previewRunner();
