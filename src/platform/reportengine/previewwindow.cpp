/*
 * Builds the report preview dialog, plus the free functions that print, preview and save prepared
 * pages. The window keeps one decoded page in m_page, which goToPage loads through loadCurrent.
 * updateView derives the view size, zoom label, page box and strip selection from that page and
 * the zoom mode, and paintPage draws it whenever the view paints. While a preparation runs,
 * PreparingPreview calls preparationStarted, pagesArrived and preparationEnded; these disable
 * saving, printing and sending, and pages are drawn with the last page number unknown.
 * printPagesAsked and printPages send a range of pages to a QPrinter.
 */
#include "platform/reportengine/previewwindow.h"

#include "platform/base/errors.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/userservices.h"
#include "platform/pages/graphicstorage.h"
#include "platform/pages/pagepainter.h"
#include "platform/report/rlfilter.h"
#include "platform/report/rlpreviewsetup.h"
#include "platform/report/rlreport.h"
#include "platform/reportengine/exportfilters.h"
#include "platform/reportengine/preparingpreview.h"
#include "platform/reportengine/previewthumbnails.h"
#include "platform/reportengine/reportengine.h"
#include "platform/reportengine/reporterror.h"
#include "platform/translations/languagemanager.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kViewMargin = 16; // grey border around the page, in screen pixels
// Must stay ascending: zoomIn takes the first step above the shown percent and zoomOut the last
// step below it. For example, at 110% zoomIn gives 125 and zoomOut gives 100.
constexpr int kZoomSteps[] = {10, 25, 50, 75, 100, 125, 150, 200, 300, 400, 600, 800};

// The window's own texts, in the interface language: lines of the section "Preview" of the
// language files, else the Portuguese text.
QString text(const char* name, const char* portuguese)
{
    return languageText("Preview", name, portuguese);
}

QString preparedReportFilter()
{
    return text("FiltroRelatorioPreparado", "Relatório preparado (*.rpf)");
}

// No printer is installed: say so and offer the PDF export instead. True when the user wants it.
bool offerPdfInsteadOfPrinting()
{
    // With no question box installed there is no way to ask, so the export is declined.
    const auto& ask = userServices().questionBox;
    return ask
           && ask(text("Imprimir", "Imprimir"),
                  text("MsgSemImpressora",
                       "Nenhuma impressora está instalada.\r\nDeseja exportar o relatório para PDF?"),
                  true)
                  == 6;
}

// The PDF export offered when nothing can print and the pages have no preview window to save them.
bool askAndWritePdf(const TRLGraphicStorage& pages)
{
    TSaveDialog dialog;
    dialog.SetFilter(QStringLiteral("PDF (*.pdf)|*.pdf"));
    dialog.SetDefaultExt(QStringLiteral("pdf"));
    dialog.SetOptions(Controls::TOpenOptions(Controls::ofOverwritePrompt | Controls::ofHideReadOnly));
    // A cancelled dialog or an empty file name writes nothing and reports false to the caller.
    if (!dialog.Execute() || dialog.FileName().isEmpty())
        return false;
    // Written with empty document information; writePdf still titles the document with the
    // storage's title when it has one.
    writePdf(pages, dialog.withDefaultExt(dialog.FileName()), PdfDocumentInfo{});
    return true;
}

// Errors of the window's actions go to the error box; the window stays open.
void showError(const std::exception& error)
{
    // Does nothing when no exception handler is installed.
    if (userServices().showException)
        userServices().showException(QString::fromUtf8(error.what()));
}

} // namespace

// The widget the page is painted on; its size follows the page at the window's zoom.
class PreviewPageView : public QWidget
{
public:
    // The paint event fills the whole widget itself, so Qt need not clear it before each paint.
    explicit PreviewPageView(PreviewWindow& window) : m_window(window) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(128, 128, 128));
        m_window.paintPage(painter);
    }

private:
    PreviewWindow& m_window;
};

PreviewWindow::PreviewWindow(TRLGraphicStorage& pages, QWidget* parent)
    : QDialog(parent), m_pages(pages), m_painter(std::make_unique<PagePainter>(pages))
{
    // Only the initial title: previewModal and setUpPreview may replace it.
    setWindowTitle(pages.Title());
    auto* toolBar = new QToolBar(this);
    // Each action goes on the bar connected to `slot`; an empty key sequence leaves the action
    // without a shortcut.
    auto add = [&](const QString& text, const QKeySequence& key, auto slot) {
        QAction* action = toolBar->addAction(text, this, slot);
        if (!key.isEmpty())
            action->setShortcut(key);
        return action;
    };
    // First on the bar, where it stays put however the page count beside the page box grows; only
    // while the report is being prepared.
    m_stopAction = add(text("Parar", "Parar"), QKeySequence(), [this] { stopPreparation(); });
    m_stopAction->setVisible(false);
    m_thumbnailsAction = add(text("Miniaturas", "Miniaturas"), QKeySequence(),
                             [this] { setThumbnailsVisible(m_thumbnailsAction->isChecked()); });
    m_thumbnailsAction->setCheckable(true);
    m_thumbnailsAction->setChecked(true);
    toolBar->addSeparator();
    add(text("Primeira", "Primeira"), QKeySequence(), [this] { firstPage(); });
    add(text("Anterior", "Anterior"), QKeySequence(), [this] { previousPage(); });
    m_pageBox = new QSpinBox(toolBar);
    // With keyboard tracking off, the page changes when typing ends rather than at each digit.
    m_pageBox->setKeyboardTracking(false);
    toolBar->addWidget(m_pageBox);
    m_pageCountLabel = new QLabel(toolBar);
    toolBar->addWidget(m_pageCountLabel);
    add(text("Proxima", "Próxima"), QKeySequence(), [this] { nextPage(); });
    add(text("Ultima", "Última"), QKeySequence(), [this] { lastPage(); });
    toolBar->addSeparator();
    add(text("Reduzir", "Reduzir"), QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { zoomOut(); });
    add(text("Ampliar", "Ampliar"), QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { zoomIn(); });
    add(QStringLiteral("100%"), QKeySequence(), [this] { setZoomPercent(100); });
    add(text("Largura", "Largura"), QKeySequence(), [this] { fitWidth(); });
    add(text("PaginaInteira", "Página inteira"), QKeySequence(), [this] { wholePage(); });
    m_zoomLabel = new QLabel(toolBar);
    toolBar->addWidget(m_zoomLabel);
    toolBar->addSeparator();
    m_saveAction = add(text("Salvar", "Salvar"), QKeySequence::Save, [this] { save(); });
    m_printAction = add(text("Imprimir", "Imprimir"), QKeySequence::Print, [this] { print(); });
    m_sendAction = add(text("Enviar", "Enviar"), QKeySequence(), [this] { send(); });
    // Stays hidden until setSendHandler receives a handler.
    m_sendAction->setVisible(false);
    add(text("Fechar", "Fechar"), QKeySequence(), [this] { reject(); });

    m_view = new PreviewPageView(*this);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignCenter);
    // The same grey around the page inside the view and in the rest of the scroll area.
    QPalette around = m_scroll->palette();
    around.setColor(QPalette::Window, QColor(128, 128, 128));
    m_scroll->setPalette(around);
    m_scroll->setBackgroundRole(QPalette::Window);
    m_scroll->viewport()->setAutoFillBackground(true);
    // Key presses and resizes of both the scroll area and its viewport reach eventFilter, so page
    // keys are handled before the scroll area can scroll with them.
    m_scroll->installEventFilter(this);
    m_scroll->viewport()->installEventFilter(this);

    m_thumbnails = new PreviewThumbnails(pages, *m_painter, this);
    connect(m_thumbnails, &PreviewThumbnails::pageChosen, this, [this](int page) { goToPage(page); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    body->addWidget(m_thumbnails);
    body->addWidget(m_scroll, 1);
    layout->addLayout(body, 1);
    resize(900, 700);

    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int page) {
        // Entering the page already shown does nothing; the page box's own updates are blocked in
        // updateCount.
        if (page != m_current)
            goToPage(page);
    });
    m_scroll->setFocus();
    // The requested page is clamped to the pages there are; with none the target is 0 and no page
    // is loaded.
    goToPage(1);
}

PreviewWindow::~PreviewWindow() = default;

int PreviewWindow::pageCount() const
{
    return m_pages.pageCount();
}

void PreviewWindow::goToPage(int page)
{
    // Any explicit choice of page cancels a pending request for the last page.
    m_lastPageWanted = false;
    const int count = pageCount();
    // For example, with 12 pages a request for 20 becomes 12 and a request for 0 becomes 1; an
    // empty storage always gives 0.
    const int target = count == 0 ? 0 : std::clamp(page, 1, count);
    // The same page is read again when its earlier read failed and left m_page null, so choosing
    // it again retries the read.
    if (target != m_current || (!m_page && target > 0)) {
        m_current = target;
        loadCurrent();
    }
    updateView();
}

void PreviewWindow::lastPage()
{
    if (!m_preparing)
        return goToPage(pageCount());
    // While preparing, the last page is not known yet: the request is recorded, shown in the count
    // label, and honoured by preparationEnded.
    m_lastPageWanted = true;
    updateCount();
}

void PreviewWindow::preparationStarted()
{
    m_preparing = true;
    m_stopRequested = false;
    m_stopAction->setVisible(true);
    m_stopAction->setEnabled(true);
    // Saving, printing and sending need the whole report, so these actions wait for
    // preparationEnded.
    for (QAction* action : {m_saveAction, m_printAction, m_sendAction})
        action->setEnabled(false);
    m_thumbnails->preparationStarted();
    pagesArrived();
}

void PreviewWindow::pagesArrived()
{
    m_thumbnails->pagesArrived();
    // The first page to arrive is shown at once; later arrivals only grow the count.
    if (m_current == 0 && pageCount() > 0)
        goToPage(1);
    else
        updateCount();
}

void PreviewWindow::preparationEnded()
{
    m_preparing = false;
    m_stopAction->setVisible(false);
    for (QAction* action : {m_saveAction, m_printAction, m_sendAction})
        action->setEnabled(true);
    m_thumbnails->preparationEnded();
    // The page shown is drawn again: its texts now have the number of the last page.
    if (m_lastPageWanted)
        goToPage(pageCount());
    else
        goToPage(m_current > 0 ? m_current : 1);
    m_view->update();
}

void PreviewWindow::stopPreparation()
{
    if (!m_preparing)
        return;
    m_stopRequested = true;
    // This only records a request, which PreparingPreview::stopped reads at the engine's next
    // call; the action is disabled so the request cannot be repeated.
    m_stopAction->setEnabled(false);
}

void PreviewWindow::loadCurrent()
{
    // Reset first, so a failed read leaves no stale page on display.
    m_page.reset();
    if (m_current <= 0)
        return;
    try {
        m_page = std::make_unique<Pages::Page>(m_pages.page(m_current - 1));
    } catch (const std::exception& error) {
        // A page whose spilled bytes cannot be read back: the error box, and an empty view; the
        // other pages can still be shown.
        showError(error);
    }
}

double PreviewWindow::scale() const
{
    if (!m_page || m_page->size.isEmpty())
        return m_zoom / 100.0;
    // A huge page at a high zoom would make a view no painter can open (window coordinates are
    // 16-bit): the zoom stops where the page reaches kMaxViewExtent.
    const double largest = kMaxViewExtent / std::max(m_page->size.width(), m_page->size.height());
    // The size cap applies in the fit modes as well as in percent mode.
    return std::min(requestedScale(), largest);
}

// Only reached from scale once a page with a non-empty size is loaded, since this divides by that
// size.
double PreviewWindow::requestedScale() const
{
    // The room inside the viewport, less the grey margin on each side.
    QSize area = m_scroll->viewport()->size() - QSize(2 * kViewMargin, 2 * kViewMargin);
    // A page fitted to the width is taller than the window: leave room for the vertical scroll bar
    // it brings, or a horizontal one would follow.
    if (m_zoomMode == ZoomMode::FitWidth && !m_scroll->verticalScrollBar()->isVisible())
        area.rwidth() -= m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // At least 1 pixel, so a collapsed viewport still gives a small positive scale. For example, a
    // page 794 pixels wide in an area 600 pixels wide fits at 600/794, about 76%.
    const double byWidth = std::max(1, area.width()) / m_page->size.width();
    switch (m_zoomMode) {
    case ZoomMode::FitWidth:
        return byWidth;
    case ZoomMode::WholePage:
        return std::min(byWidth, std::max(1, area.height()) / m_page->size.height());
    case ZoomMode::Percent:
        break;
    }
    return m_zoom / 100.0;
}

int PreviewWindow::zoomPercent() const
{
    // The percent actually drawn, after fitting and the size cap, which may differ from m_zoom.
    return int(std::lround(scale() * 100));
}

void PreviewWindow::setZoomPercent(int percent)
{
    // Percents outside kMinZoom..kMaxZoom are clamped, and any fit mode is left.
    m_zoom = std::clamp(percent, kMinZoom, kMaxZoom);
    m_zoomMode = ZoomMode::Percent;
    updateView();
}

void PreviewWindow::zoomIn()
{
    // Steps from the percent shown, so leaving a fit mode at 76% zooms in to 100 or out to 75.
    const int now = zoomPercent();
    for (int step : kZoomSteps)
        if (step > now)
            return setZoomPercent(step);
    // Already at or past the last step, so zoom goes to kMaxZoom.
    setZoomPercent(kMaxZoom);
}

void PreviewWindow::zoomOut()
{
    const int now = zoomPercent();
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
        if (*it < now)
            return setZoomPercent(*it);
    setZoomPercent(kMinZoom);
}

void PreviewWindow::fitWidth()
{
    m_zoomMode = ZoomMode::FitWidth;
    updateView();
}

void PreviewWindow::wholePage()
{
    m_zoomMode = ZoomMode::WholePage;
    updateView();
}

void PreviewWindow::updateCount()
{
    const int count = pageCount();
    {
        // Signals are blocked so that setting the range and value does not call goToPage through
        // valueChanged.
        const QSignalBlocker block(m_pageBox);
        // With no pages the range is 0..0 and the box shows 0.
        m_pageBox->setRange(count == 0 ? 0 : 1, count);
        m_pageBox->setValue(m_current);
    }
    // The label tells whether the count is final, still growing, or growing with a jump to the
    // last page waiting.
    if (!m_preparing)
        m_pageCountLabel->setText(text("DePaginas", " de %1 ").arg(count));
    else if (m_lastPageWanted)
        m_pageCountLabel->setText(text("DePaginasUltima", " de %1 (preparando; depois a última) ").arg(count));
    else
        m_pageCountLabel->setText(text("DePaginasPreparando", " de %1 (preparando) ").arg(count));
}

void PreviewWindow::updateView()
{
    updateCount();
    m_zoomLabel->setText(QStringLiteral(" %1% ").arg(zoomPercent()));
    QSize size(2 * kViewMargin, 2 * kViewMargin);
    if (m_page)
        size += (m_page->size * scale()).toSize();
    m_view->resize(size);
    m_view->update();
    m_thumbnails->setCurrentPage(m_current);
}

bool PreviewWindow::thumbnailsVisible() const
{
    // Tests isHidden, the strip's own setting, which holds even while the window itself is not
    // shown.
    return !m_thumbnails->isHidden();
}

void PreviewWindow::setThumbnailsVisible(bool visible)
{
    m_thumbnails->setVisible(visible);
    m_thumbnailsAction->setChecked(visible);
    if (visible)
        m_thumbnails->setCurrentPage(m_current);
}

void PreviewWindow::paintPage(QPainter& painter)
{
    // Draws nothing when no page is loaded or the painter could not begin.
    if (!m_page || !painter.isActive())
        return;
    const double s = scale();
    const QRectF sheet(kViewMargin, kViewMargin, m_page->size.width() * s, m_page->size.height() * s);
    // A dark rectangle offset by 3 pixels, drawn under the white sheet as its shadow.
    painter.fillRect(sheet.translated(3, 3), QColor(64, 64, 64));
    painter.fillRect(sheet, Qt::white);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(sheet.topLeft());
    painter.scale(s, s);
    // Clipped to the sheet so items past the page edge do not spill into the grey margin.
    painter.setClipRect(QRectF(QPointF(0, 0), m_page->size));
    // While preparing, texts that show the page count are drawn with kLastPageUnknown.
    m_painter->paintPage(painter, *m_page, m_preparing ? PagePainter::kLastPageUnknown : pageCount());
    painter.restore();
    // Each painting of the page is counted and announced, including the one done by
    // renderCurrentPage.
    ++m_pagesDrawn;
    Q_EMIT pageDrawn(m_current);
}

QImage PreviewWindow::renderCurrentPage() const
{
    QImage image(m_view->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(128, 128, 128));
    // paintPage changes no page or zoom state, only the drawn count and the signal.
    const_cast<PreviewWindow*>(this)->paintPage(painter);
    return image;
}

bool PreviewWindow::handleKey(const QKeyEvent& event)
{
    // The keypad modifier is ignored, so keypad +, - and navigation keys act like the main ones.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    // "+" is a shifted key on most keyboards outside the keypad: Shift is part of typing it.
    const bool typedSign =
        (event.key() == Qt::Key_Plus || event.key() == Qt::Key_Minus) && modifiers == Qt::ShiftModifier;
    // Any other modifier, such as Ctrl+Minus, is left to the dialog and its action shortcuts.
    if (modifiers != Qt::NoModifier && !typedSign)
        return false;
    switch (event.key()) {
    case Qt::Key_PageDown:
        nextPage();
        return true;
    case Qt::Key_PageUp:
        previousPage();
        return true;
    case Qt::Key_Home:
        firstPage();
        return true;
    case Qt::Key_End:
        lastPage();
        return true;
    case Qt::Key_Plus:
        zoomIn();
        return true;
    case Qt::Key_Minus:
        zoomOut();
        return true;
    default:
        return false;
    }
}

void PreviewWindow::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(*event))
        QDialog::keyPressEvent(event);
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The scroll area would take PgUp/PgDn/Home/End to scroll; in the preview they turn pages.
    if (event->type() == QEvent::KeyPress && handleKey(*static_cast<QKeyEvent*>(event)))
        return true;
    // The fit modes follow the room the page has, which changes with the window's size and with
    // the miniature strip shown or hidden.
    if (event->type() == QEvent::Resize && watched == m_scroll->viewport() && m_zoomMode != ZoomMode::Percent)
        updateView();
    // Other events pass on unchanged, including the resizes handled above.
    return QDialog::eventFilter(watched, event);
}

QString PreviewWindow::saveDialogFilter() const
{
    // Built as pairs of display text then pattern, joined by '|'; the prepared report format is
    // always the first pair.
    QStringList parts{preparedReportFilter(), QStringLiteral("*.rpf")};
    for (TComponent* candidate : m_filterCandidates) {
        auto* filter = qobject_cast<TRLCustomFilter*>(candidate);
        if (!filter || filter->defaultExtension().isEmpty())
            continue;
        const QString pattern = QLatin1Char('*') + filter->defaultExtension();
        // A filter whose extension is already listed adds no second entry.
        if (parts.contains(pattern))
            continue;
        parts << QStringLiteral("%1 (%2)").arg(filter->DisplayName(), pattern) << pattern;
    }
    return parts.join(QLatin1Char('|'));
}

void PreviewWindow::saveAs(const QString& fileName)
{
    // A .rpf name is written in the storage's own format; any other suffix needs an export filter
    // from the candidates.
    if (fileName.endsWith(QStringLiteral(".rpf"), Qt::CaseInsensitive)) {
        m_pages.SaveToFile(fileName);
        return;
    }
    TRLCustomFilter* filter = saveFilterByExtension(m_filterCandidates, QFileInfo(fileName).suffix());
    if (!filter)
        throw EReportError(QStringLiteral("No export filter writes \"%1\" files").arg(QFileInfo(fileName).suffix()));
    exportPages(*filter, m_pages, fileName);
}

bool PreviewWindow::save(const QString& extension)
{
    TSaveDialog dialog;
    dialog.SetFilter(saveDialogFilter());
    if (!extension.isEmpty()) {
        const QStringList parts = saveDialogFilter().split(QLatin1Char('|'));
        // Finds the pattern in the pairs list: a pattern at position 2k-1 is filter index k,
        // counted from 1. With parts [rpf text, *.rpf, PDF text, *.pdf], *.pdf is at 3, giving
        // index 3/2+1 = 2; a result of -1 (not found) or 0 is skipped.
        const qsizetype pattern = parts.indexOf(QStringLiteral("*.") + extension);
        if (pattern > 0)
            dialog.SetFilterIndex(int(pattern / 2) + 1);
    }
    dialog.SetDefaultExt(QStringLiteral("rpf"));
    dialog.SetOptions(Controls::TOpenOptions(Controls::ofOverwritePrompt | Controls::ofHideReadOnly));
    if (!dialog.Execute() || dialog.FileName().isEmpty())
        return false;
    QString fileName = dialog.withDefaultExt(dialog.FileName());
    // A name without an extension takes the one of the file kind chosen in the dialog.
    if (QFileInfo(dialog.FileName()).suffix().isEmpty()) {
        const QStringList parts = saveDialogFilter().split(QLatin1Char('|'));
        // The reverse of the mapping above: filter index 2 gives position 3. The pattern's '*' is
        // dropped, so "report" becomes "report.pdf".
        const int pattern = 2 * (dialog.FilterIndex() - 1) + 1;
        if (pattern > 0 && pattern < parts.size())
            fileName = dialog.FileName() + parts[pattern].mid(1);
    }
    try {
        saveAs(fileName);
        return true;
    } catch (const std::exception& error) {
        showError(error);
        return false;
    }
}

std::function<void(QPrinter&)>& PreviewWindow::printerSetup()
{
    // One setup shared by the whole program, empty unless assigned. When set, printPagesAsked no
    // longer requires an installed printer and calls the setup on each printer before printing.
    static std::function<void(QPrinter&)> setup;
    return setup;
}

bool PreviewWindow::print()
{
    try {
        // From the window, the PDF offer goes through save with PDF preselected, so the user may
        // still choose any other kind.
        return printPagesAsked(m_pages, [this] { return save(QStringLiteral("pdf")); });
    } catch (const std::exception& error) {
        showError(error);
        return false;
    }
}

void PreviewWindow::printTo(QPrinter& printer, PageRange range)
{
    printPages(m_pages, printer, range);
}

std::function<bool()>& printerInstalled()
{
    // Returned by reference so it can be replaced; by default it asks Qt for the available
    // printers.
    static std::function<bool()> installed = [] { return !QPrinterInfo::availablePrinters().isEmpty(); };
    return installed;
}

bool printPagesAsked(const TRLGraphicStorage& pages, const std::function<bool()>& exportPdf)
{
    const int count = pages.pageCount();
    // With no pages, nothing is printed and no dialog is shown.
    if (count == 0)
        return false;
    // A printer setup chooses the printer itself (a file, for one), so only without it does an
    // empty printer list leave nothing to print on.
    if (!PreviewWindow::printerSetup() && !(printerInstalled() && printerInstalled()())) {
        if (!offerPdfInsteadOfPrinting())
            return false;
        // Without a callback, the plain PDF save dialog is used.
        return exportPdf ? exportPdf() : askAndWritePdf(pages);
    }
    TPrintDialog dialog;
    dialog.SetMinPage(1);
    dialog.SetMaxPage(count);
    dialog.SetFromPage(1);
    dialog.SetToPage(count);
    dialog.SetCopies(1);
    if (!dialog.Execute())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setCopyCount(std::max(1, dialog.Copies()));
    // Applied after the copy count, so the setup can override it or any other printer setting.
    if (PreviewWindow::printerSetup())
        PreviewWindow::printerSetup()(printer);
    printPages(pages, printer,
               PageRange{dialog.FromPage() > 0 ? dialog.FromPage() : 1, dialog.ToPage() > 0 ? dialog.ToPage() : count});
    return true;
}

void printPages(const TRLGraphicStorage& pages, QPrinter& printer, PageRange range)
{
    const int first = std::max(1, range.first);
    const int last = std::min(pages.pageCount(), range.last);
    // A range that is reversed or lies outside the pages prints nothing and never opens the
    // printer.
    if (first > last)
        return;
    // Page pixels are 96 to the inch; a page size is given in points (72 to the inch).
    auto pageSize = [](const Pages::Page& page) {
        // For example, an A4 page of 794×1123 pixels becomes 595.5×842.25 points; ExactMatch keeps
        // that size instead of snapping it to a named size.
        return QPageSize(page.size * (72.0 / 96.0), QPageSize::Point, QString(), QPageSize::ExactMatch);
    };
    Pages::Page page = pages.page(first - 1);
    // The first page's layout is set before begin, which opens the first sheet; later pages change
    // size just before newPage.
    printer.setPageLayout(QPageLayout(
        pageSize(page), page.size.width() > page.size.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF()));
    // Full page mode places coordinates at the paper's corner, matching the zero margins above.
    printer.setFullPage(true);
    printer.setDocName(pages.Title());
    const PagePainter painter(pages);
    QPainter device;
    if (!device.begin(&printer))
        throw EReportError(QStringLiteral("The printer \"%1\" cannot print").arg(printer.printerName()));
    for (int index = first; index <= last; ++index) {
        if (index > first) {
            page = pages.page(index - 1);
            printer.setPageSize(pageSize(page));
            printer.newPage();
        }
        device.save();
        // Converts page pixels to printer dots; for example, at 1200 dpi s = 12.5.
        const double s = printer.resolution() / 96.0;
        device.scale(s, s);
        painter.paintPage(device, page, pages.pageCount());
        device.restore();
    }
    device.end();
}

void PreviewWindow::setSendHandler(std::function<void(PreviewWindow&)> handler)
{
    m_send = std::move(handler);
    // The action is visible only while a handler is set.
    m_sendAction->setVisible(bool(m_send));
}

void PreviewWindow::send()
{
    if (!m_send)
        return;
    try {
        m_send(*this);
    } catch (const std::exception& error) {
        showError(error);
    }
}

PreviewRunner& previewRunner()
{
    static PreviewRunner runner;
    return runner;
}

namespace {

// Sets the window up as the program's preview setup says: caption, centred, window state, zoom,
// send action; modal.
void setUpPreview(PreviewWindow& window, const QString& caption)
{
    TRLPreviewSetup* setup = TRLPreviewSetup::current();
    if (!caption.isEmpty())
        window.setWindowTitle(caption);
    else if (setup && !setup->Caption().isEmpty())
        window.setWindowTitle(setup->Caption());
    if (setup && setup->ZoomFactor() != 100)
        window.setZoomPercent(setup->ZoomFactor());
    if (setup && setup->canSend()) {
        // The QPointer becomes null when the setup object is destroyed, and the handler then does
        // nothing.
        QPointer<TRLPreviewSetup> guarded(setup);
        window.setSendHandler([guarded](PreviewWindow& w) {
            if (guarded)
                guarded->Send(&w);
        });
    } else if (userServices().sendByMail) {
        // Without a setup that can send, the program-wide mail service, if installed, receives the
        // pages.
        window.setSendHandler([](PreviewWindow& w) { userServices().sendByMail(w.pages()); });
    }
    window.setModal(true);
    // Centred on the primary screen's available area at the window's current size.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    if (setup && setup->WindowState() == TCustomForm::wsMaximized)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

void runModally(PreviewWindow& window)
{
    // When a runner is installed it shows the window in place of exec.
    if (previewRunner())
        previewRunner()(window);
    else
        window.exec();
}

} // namespace

void previewModal(TRLReport& report)
{
    // The report is prepared again when forced, when it has no storage, or when its storage is
    // empty.
    const bool prepare = report.ForcePrepare() || !report.Pages() || report.Pages()->pageCount() == 0;
    TRLGraphicStorage& pages = report.pageStorage();
    if (prepare)
        pages.Clear(); // the window opens on the new pages, not on those of the last run
    PreviewWindow window(pages, QApplication::activeWindow());
    // The report's title takes precedence over the storage's; setUpPreview replaces it only with
    // the current setup's caption.
    window.setWindowTitle(report.Title());
    // Export filters for saving come from the report's default filter first, then the components
    // of the report's owner and of the current preview setup's owner.
    QList<TComponent*> candidates;
    if (report.DefaultFilter())
        candidates << report.DefaultFilter();
    if (report.Owner())
        candidates << report.Owner()->components();
    if (TRLPreviewSetup* setup = TRLPreviewSetup::current(); setup && setup->Owner())
        candidates << setup->Owner()->components();
    window.setFilterCandidates(candidates);
    setUpPreview(window, QString());
    if (prepare) {
        std::unique_ptr<ProgressSink> progressWindow;
        if (report.ShowProgress() && progressWindowFactory())
            progressWindow = progressWindowFactory()(report);
        PreparingPreview preparing(window, std::move(progressWindow));
        // Runs on this thread; the engine calls `preparing` after each page, which opens and
        // refreshes the window during the run.
        ReportEngine(report).prepare(pages, &preparing);
        preparing.finished();
        if (preparing.closedEarly())
            return;
    }
    runModally(window);
}

void printReport(TRLReport& report)
{
    // The report is prepared without a window under the same conditions as previewModal.
    if (report.ForcePrepare() || !report.Pages() || report.Pages()->pageCount() == 0)
        report.Prepare();
    // No callback is given, so without a printer the PDF offer uses the plain save dialog.
    printPagesAsked(*report.Pages());
}

void previewFromFile(const QString& fileName, const QString& caption)
{
    // This storage lives only while the modal window runs.
    TRLGraphicStorage pages;
    pages.LoadFromFile(fileName);
    PreviewWindow window(pages, QApplication::activeWindow());
    // Only the current preview setup's owner supplies export filters here, since there is no
    // report and so no default filter.
    if (TRLPreviewSetup* setup = TRLPreviewSetup::current(); setup && setup->Owner())
        window.setFilterCandidates(setup->Owner()->components());
    setUpPreview(window, caption);
    runModally(window);
}
