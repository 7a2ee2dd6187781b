/*
 * Implements tabbed pages. A TPageControl keeps its sheets in m_pages in order, gives each one tab
 * in a QTabBar, and parents each sheet's widget into a frame where only the active sheet is
 * visible. A tab the user picks reaches tabChosen, which asks OnChanging, shows the page and runs
 * OnChange. m_rebuilding keeps that path shut while the code itself adds, removes or selects tabs.
 * Sheets call back into the control when their caption, tab visibility or order changes, and
 * always take their bounds from the frame. While loading, the active page is only recorded, and
 * Loaded shows it.
 */
#include "platform/controls/pagecontrol.h"
#include "platform/controls/showexception.h"

#include <QFrame>
#include <QTabBar>

using namespace Controls;

namespace {
// The frame's border width around the pages.
constexpr int kPageFrame = 2;
}

// ---- TTabSheet ---------------------------------------------------------------------------

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner)
{
    SetControlStyle(ControlStyle() | csAcceptsControls);
    widget()->setAutoFillBackground(false);
}

TPageControl* TTabSheet::PageControl() const
{
    return qobject_cast<TPageControl*>(Parent());
}

void TTabSheet::SetPageControl(TPageControl* pageControl)
{
    SetParent(pageControl);
}

qint32 TTabSheet::PageIndex() const
{
    TPageControl* pc = PageControl();
    // The const_cast is needed because m_pages holds non-const pointers, which indexOf takes.
    return pc ? int(pc->m_pages.indexOf(const_cast<TTabSheet*>(this))) : -1;
}

void TTabSheet::SetPageIndex(qint32 index)
{
    if (TPageControl* pc = PageControl())
        pc->movePage(this, index);
}

qint32 TTabSheet::TabIndex() const
{
    TPageControl* pc = PageControl();
    if (!pc || !m_tabVisible)
        return -1;
    // Only visible tabs before this sheet are counted: with A visible, B hidden and C visible, C
    // gets 1.
    int visibleIndex = 0;
    for (TTabSheet* page : pc->m_pages) {
        if (page == this)
            return visibleIndex;
        if (page->m_tabVisible)
            ++visibleIndex;
    }
    return -1;
}

void TTabSheet::SetTabVisible(bool on)
{
    m_tabVisible = on;
    if (TPageControl* pc = PageControl())
        pc->rebuildTabs();
}

void TTabSheet::SetBounds(qint32 left, qint32 top, qint32 width, qint32 height)
{
    // On a page control the sheet fills the page area; other bounds are ignored.
    if (TPageControl* pc = PageControl()) {
        // The page area is the frame shrunk by kPageFrame on each side, so a 289 by 169 frame
        // gives (2, 2, 285, 165).
        const QRect area = pc->m_frame->rect().adjusted(kPageFrame, kPageFrame, -kPageFrame, -kPageFrame);
        // A frame under 4 pixels across would give a negative size, so it is clamped to 0.
        TWinControl::SetBounds(area.x(), area.y(), std::max(0, area.width()), std::max(0, area.height()));
        return;
    }
    TWinControl::SetBounds(left, top, width, height);
}

bool TTabSheet::IsPropertyStored(const char* name) const
{
    // The bounds are recomputed by SetBounds from the page control, so storing them would only be
    // overwritten.
    for (const char* bound : {"Left", "Top", "Width", "Height"}) {
        if (qstrcmp(name, bound) == 0)
            return false;
    }
    return TWinControl::IsPropertyStored(name);
}

void TTabSheet::captionChanged()
{
    if (TPageControl* pc = PageControl())
        pc->rebuildTabs();
}

void TTabSheet::applyVisibility()
{
    TPageControl* pc = PageControl();
    if (!pc) {
        TWinControl::applyVisibility();
        return;
    }
    // On a page control, the sheet's widget is shown exactly when it is the active page.
    if (m_widget)
        m_widget->setVisible(pc->m_activePage == this);
}

// ---- TPageControl ------------------------------------------------------------------------

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner)
{
    m_tabBar = new QTabBar(widget());
    m_tabBar->setDrawBase(false);
    m_tabBar->setExpanding(false);
    m_frame = new QFrame(widget());
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_frame->setFrameShadow(QFrame::Raised);
    m_tabBar->show();
    m_frame->show();
    SetTabStop(true);
    SetBounds(0, 0, 289, 193);
    // currentChanged also fires for addTab, removeTab and setCurrentIndex made by this class;
    // m_rebuilding filters those out, so only a real choice reaches tabChosen.
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_rebuilding)
            runGuarded([this, index] { tabChosen(index); });
    });
}

TPageControl::~TPageControl()
{
    // The sheets leave while the page list and widgets still exist.
    m_rebuilding = true;
    while (!m_pages.isEmpty())
        delete m_pages.takeLast();
}

QWidget* TPageControl::clientWidget() const
{
    return m_frame;
}

qint32 TPageControl::ClientWidth() const
{
    return std::max(0, m_frame->width() - 2 * kPageFrame);
}

qint32 TPageControl::ClientHeight() const
{
    return std::max(0, m_frame->height() - 2 * kPageFrame);
}

void TPageControl::layoutChildren()
{
    const QRect all(0, 0, Width(), Height());
    const QSize hint = m_tabBar->sizeHint();
    const bool vertical = m_tabPosition == tpLeft || m_tabPosition == tpRight;
    // The strip thickness is TabHeight when set, otherwise the tab bar's size hint: its width for
    // side tabs and its height for top or bottom tabs.
    const int thickness =
        vertical ? (m_tabHeight > 0 ? m_tabHeight : hint.width()) : (m_tabHeight > 0 ? m_tabHeight : hint.height());
    QRect tabs, frame;
    switch (m_tabPosition) {
    case tpTop:
        // The tabs are inset 2 pixels from the ends. The frame overlaps the strip by one pixel, so
        // with thickness 20 the frame starts at y 19.
        tabs = QRect(2, 0, std::max(0, all.width() - 4), thickness);
        frame = all.adjusted(0, thickness - 1, 0, 0);
        break;
    case tpBottom:
        tabs = QRect(2, all.height() - thickness, std::max(0, all.width() - 4), thickness);
        frame = all.adjusted(0, 0, 0, -thickness + 1);
        break;
    case tpLeft:
        tabs = QRect(0, 2, thickness, std::max(0, all.height() - 4));
        frame = all.adjusted(thickness - 1, 0, 0, 0);
        break;
    case tpRight:
        tabs = QRect(all.width() - thickness, 2, thickness, std::max(0, all.height() - 4));
        frame = all.adjusted(0, 0, -thickness + 1, 0);
        break;
    }
    m_tabBar->setGeometry(tabs);
    m_frame->setGeometry(frame);
    // The frame stays below the tab bar, so the overlapped pixel row shows the tabs.
    m_frame->lower();
    // Passing zeros makes each sheet refit itself to the new frame.
    for (TTabSheet* page : m_pages)
        page->SetBounds(0, 0, 0, 0);
}

void TPageControl::boundsChanged()
{
    layoutChildren();
    TWinControl::boundsChanged();
}

void TPageControl::insertChildWidget(TControl* child)
{
    auto* page = qobject_cast<TTabSheet*>(child);
    if (!page) {
        TWinControl::insertChildWidget(child);
        return;
    }
    m_pages.append(page);
    page->widget()->setParent(m_frame);
    // The new page's tab goes last, as the page does; the others stay (a page control built with
    // many pages would otherwise make every tab again for each).
    if (m_tabBar->count() == m_pages.size() - 1) {
        // m_rebuilding hides addTab's currentChanged from tabChosen; showActiveTab clears it.
        m_rebuilding = true;
        appendTab(page);
        showActiveTab();
    } else {
        rebuildTabs();
    }
    page->SetBounds(0, 0, 0, 0);
    // Outside loading, the first sheet added becomes active. While loading, Loaded picks the page.
    if (!m_activePage && !isLoading())
        SetActivePage(page);
    else
        page->applyVisibility();
}

void TPageControl::removeChildWidget(TControl* child)
{
    // A sheet being freed is no longer a TTabSheet to qobject_cast: find it by address.
    auto* page = static_cast<TTabSheet*>(child);
    if (!m_pages.contains(page))
        return;
    const int index = int(m_pages.indexOf(page));
    m_pages.removeAll(page);
    if (m_activePage == page) {
        m_activePage = nullptr;
        // The classic control moves on to the next visible page.
        if (!m_rebuilding && !isDestroying() && !m_pages.isEmpty()) {
            // The page now at the removed index is tried first: removing index 2 of 3 gives min(2,
            // 1), the new last page. If its tab is hidden, the first visible page from the start
            // is used.
            TTabSheet* next = m_pages.value(std::min(index, int(m_pages.size()) - 1));
            showPage(next && next->TabVisible() ? next : FindNextPage(nullptr, true));
        }
    }
    if (!m_rebuilding)
        rebuildTabs();
}

void TPageControl::movePage(TTabSheet* page, int index)
{
    const int from = int(m_pages.indexOf(page));
    if (from < 0)
        return;
    // From a valid page, index is clamped, so 10 with three pages moves it last and -1 moves it
    // first.
    index = std::clamp(index, 0, int(m_pages.size()) - 1);
    m_pages.move(from, index);
    rebuildTabs();
}

void TPageControl::rebuildTabs()
{
    m_rebuilding = true;
    while (m_tabBar->count() > 0)
        m_tabBar->removeTab(0);
    for (TTabSheet* page : m_pages)
        appendTab(page);
    showActiveTab();
}

void TPageControl::appendTab(TTabSheet* page)
{
    const int i = m_tabBar->addTab(page->Caption());
    m_tabBar->setTabVisible(i, page->TabVisible());
    m_tabBar->setTabEnabled(i, page->Enabled());
}

void TPageControl::showActiveTab()
{
    const int active = ActivePageIndex();
    if (active >= 0)
        m_tabBar->setCurrentIndex(active);
    // Every pass that sets m_rebuilding before changing tabs must end here, or user tab choices
    // stay ignored.
    m_rebuilding = false;
    // The tab bar's size hint may have changed with the tabs, so the layout is redone.
    boundsChanged();
}

void TPageControl::SetActivePage(TTabSheet* page)
{
    if (page && page->PageControl() != this)
        return;
    if (isLoading()) {
        m_activePage = page;
        return;
    }
    showPage(page);
}

void TPageControl::showPage(TTabSheet* page)
{
    TTabSheet* old = m_activePage;
    if (old == page)
        return;
    m_activePage = page;
    if (old) {
        old->applyVisibility();
        if (!isDesigning())
            old->fire(old->OnHide());
    }
    // The guard stops setCurrentIndex from re-entering tabChosen.
    m_rebuilding = true;
    if (page) {
        // Tab indexes equal page indexes because hidden tabs stay in the bar, only hidden.
        m_tabBar->setCurrentIndex(int(m_pages.indexOf(page)));
        page->SetBounds(0, 0, 0, 0);
        page->applyVisibility();
        if (!isDesigning())
            page->fire(page->OnShow());
    }
    m_rebuilding = false;
}

void TPageControl::tabChosen(int tabIndex)
{
    // The tab bar index is a page index, not a visible-tab index.
    TTabSheet* page = m_pages.value(tabIndex);
    if (!page || page == m_activePage)
        return;
    if (!isDesigning()) {
        bool allowChange = true;
        // OnChanging gets allowChange by reference; setting it false sends the bar back to the
        // active page's tab.
        if (m_onChanging.isAssigned())
            fire(m_onChanging, byRef(allowChange));
        if (!allowChange) {
            m_rebuilding = true;
            m_tabBar->setCurrentIndex(ActivePageIndex());
            m_rebuilding = false;
            return;
        }
    }
    showPage(page);
    if (!isDesigning())
        fire(m_onChange);
}

qint32 TPageControl::TabIndex() const
{
    return m_activePage ? m_activePage->TabIndex() : -1;
}

void TPageControl::SetTabIndex(qint32 index)
{
    for (TTabSheet* page : m_pages) {
        // The index counts visible tabs only; a negative or unmatched index changes nothing.
        if (page->TabIndex() == index && index >= 0) {
            SetActivePage(page);
            return;
        }
    }
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward) const
{
    if (m_pages.isEmpty())
        return nullptr;
    const int count = int(m_pages.size());
    // Without a current page, a forward search starts from the end, so its first step wraps to
    // index 0. A backward search starts at 0 and steps to the last page.
    int start = current ? int(m_pages.indexOf(current)) : (goForward ? count - 1 : 0);
    if (start < 0)
        start = goForward ? count - 1 : 0;
    int i = start;
    for (int n = 0; n < count; ++n) {
        i = goForward ? (i + 1) % count : (i + count - 1) % count;
        // After count steps the search is back at the start, so the current page is returned when
        // it is the only visible one. The result is null when no tab is visible.
        if (m_pages.at(i)->TabVisible())
            return m_pages.at(i);
    }
    return nullptr;
}

void TPageControl::SelectNextPage(bool goForward)
{
    if (TTabSheet* page = FindNextPage(m_activePage, goForward))
        tabChosen(int(m_pages.indexOf(page)));
}

void TPageControl::SetStyle(TTabStyle s)
{
    m_style = s;
    m_tabBar->setDocumentMode(s != tsTabs);
}

void TPageControl::SetTabPosition(TTabPosition p)
{
    m_tabPosition = p;
    static const QTabBar::Shape shapes[] = {QTabBar::RoundedNorth, QTabBar::RoundedSouth, QTabBar::RoundedWest,
                                            QTabBar::RoundedEast};
    // The table is indexed by the position's value, so its order must match that of the enum.
    m_tabBar->setShape(shapes[p]);
    boundsChanged();
}

void TPageControl::SetTabHeight(qint32 h)
{
    m_tabHeight = std::max(0, h);
    boundsChanged();
}

void TPageControl::SetTabWidth(qint32 w)
{
    m_tabWidth = std::max(0, w);
    // The width becomes a minimum tab width in a style sheet; 0 or less clears it.
    m_tabBar->setStyleSheet(w > 0 ? QStringLiteral("QTabBar::tab { min-width: %1px; }").arg(w) : QString());
    boundsChanged();
}

void TPageControl::fontChanged()
{
    TWinControl::fontChanged();
    boundsChanged();
}

void TPageControl::Loaded()
{
    TWinControl::Loaded();
    TTabSheet* page = m_activePage;
    // Clearing m_activePage first hides every sheet through applyVisibility. It also makes
    // showPage see a change, so the recorded page is shown and gets OnShow.
    m_activePage = nullptr;
    rebuildTabs();
    for (TTabSheet* p : m_pages)
        p->applyVisibility();
    showPage(page);
}
