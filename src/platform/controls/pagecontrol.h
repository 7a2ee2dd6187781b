#pragma once

#include "platform/controls/controltypes.h"
#include "platform/controls/control.h"

class QFrame;
class QTabBar;
class TPageControl;

// One page of a page control; holds the controls shown while its tab is chosen. Its bounds are
// given by the page control and are not stored.
class TTabSheet : public TWinControl
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(qint32 ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(TPageControl* PageControl READ PageControl WRITE SetPageControl STORED false)
    Q_PROPERTY(qint32 PageIndex READ PageIndex WRITE SetPageIndex STORED false)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool TabVisible READ TabVisible WRITE SetTabVisible)
    Q_PROPERTY(TMethod OnEnter READ OnEnter WRITE SetOnEnter)
    Q_PROPERTY(TMethod OnExit READ OnExit WRITE SetOnExit)
    Q_PROPERTY(TMethod OnHide READ OnHide WRITE SetOnHide)
    Q_PROPERTY(TMethod OnShow READ OnShow WRITE SetOnShow)

public:
    Q_INVOKABLE explicit TTabSheet(TComponent* AOwner = nullptr);

    TPageControl* PageControl() const;
    void SetPageControl(TPageControl* pageControl);
    // The sheet's position among its page control's pages; -1 without a page control.
    qint32 PageIndex() const;
    void SetPageIndex(qint32 index);
    // The index of its tab among the visible tabs; -1 when hidden or without a page control.
    qint32 TabIndex() const;
    bool TabVisible() const { return m_tabVisible; }
    void SetTabVisible(bool on);
    qint32 ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(qint32 i) { m_imageIndex = i; }

    TMethod OnShow() const { return m_onShow; }
    void SetOnShow(const TMethod& m) { m_onShow = m; }
    TMethod OnHide() const { return m_onHide; }
    void SetOnHide(const TMethod& m) { m_onHide = m; }

    void SetBounds(qint32 left, qint32 top, qint32 width, qint32 height) override;
    // The bounds are the page control's page area, not stored.
    bool IsPropertyStored(const char* name) const override;

protected:
    void captionChanged() override;
    void applyVisibility() override;

private:
    friend class TPageControl;
    bool m_tabVisible = true;
    qint32 m_imageIndex = -1;
    TMethod m_onShow;
    TMethod m_onHide;
};

// Pages with tabs: choosing a tab, by the user or through ActivePage, shows its sheet and runs
// OnChange. ActivePage may be nil, which shows no page.
class TPageControl : public TWinControl
{
    Q_OBJECT
    Q_PROPERTY(TTabSheet* ActivePage READ ActivePage WRITE SetActivePage)
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(bool HotTrack READ HotTrack WRITE SetHotTrack)
    Q_PROPERTY(bool MultiLine READ MultiLine WRITE SetMultiLine)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(Controls::TTabStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(qint32 TabHeight READ TabHeight WRITE SetTabHeight)
    Q_PROPERTY(qint32 TabIndex READ TabIndex WRITE SetTabIndex STORED false)
    Q_PROPERTY(qint32 TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(Controls::TTabPosition TabPosition READ TabPosition WRITE SetTabPosition)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(qint32 TabWidth READ TabWidth WRITE SetTabWidth)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnChange READ OnChange WRITE SetOnChange)
    Q_PROPERTY(TMethod OnChanging READ OnChanging WRITE SetOnChanging)
    Q_PROPERTY(TMethod OnEnter READ OnEnter WRITE SetOnEnter)
    Q_PROPERTY(TMethod OnExit READ OnExit WRITE SetOnExit)

public:
    Q_INVOKABLE explicit TPageControl(TComponent* AOwner = nullptr);
    ~TPageControl() override;

    int PageCount() const { return int(m_pages.size()); }
    TTabSheet* Pages(int index) const { return m_pages.value(index); }
    TTabSheet* ActivePage() const { return m_activePage; }
    // A sheet of another page control is ignored; nil shows no page.
    void SetActivePage(TTabSheet* page);
    qint32 ActivePageIndex() const { return m_activePage ? int(m_pages.indexOf(m_activePage.data())) : -1; }
    void SetActivePageIndex(qint32 index) { SetActivePage(Pages(index)); }
    // The chosen tab among the visible tabs.
    qint32 TabIndex() const;
    void SetTabIndex(qint32 index);
    // The next (or previous) visible page after `current`, wrapping around.
    TTabSheet* FindNextPage(TTabSheet* current, bool goForward) const;
    void SelectNextPage(bool goForward);

    Controls::TTabStyle Style() const { return m_style; }
    void SetStyle(Controls::TTabStyle s);
    Controls::TTabPosition TabPosition() const { return m_tabPosition; }
    void SetTabPosition(Controls::TTabPosition p);
    bool MultiLine() const { return m_multiLine; }
    void SetMultiLine(bool on) { m_multiLine = on; }
    bool HotTrack() const { return m_hotTrack; }
    void SetHotTrack(bool on) { m_hotTrack = on; }
    qint32 TabHeight() const { return m_tabHeight; }
    void SetTabHeight(qint32 h);
    qint32 TabWidth() const { return m_tabWidth; }
    void SetTabWidth(qint32 w);

    TMethod OnChange() const { return m_onChange; }
    void SetOnChange(const TMethod& m) { m_onChange = m; }
    TMethod OnChanging() const { return m_onChanging; }
    void SetOnChanging(const TMethod& m) { m_onChanging = m; }

    QWidget* clientWidget() const override;
    qint32 ClientWidth() const override;
    qint32 ClientHeight() const override;
    void Loaded() override;
    QTabBar* tabBar() const { return m_tabBar; }

protected:
    void insertChildWidget(TControl* child) override;
    void removeChildWidget(TControl* child) override;
    void fontChanged() override;
    void boundsChanged() override;

private:
    friend class TTabSheet;
    void rebuildTabs();
    // A tab for `page` at the end of the tab bar.
    void appendTab(TTabSheet* page);
    // Ends a change of the tabs: the active page's tab current, then the layout.
    void showActiveTab();
    void showPage(TTabSheet* page);
    void tabChosen(int tabIndex);
    void movePage(TTabSheet* page, int index);
    void layoutChildren();

    QTabBar* m_tabBar;
    QFrame* m_frame; // holds the page widgets; only the active page is shown
    QList<TTabSheet*> m_pages;
    QPointer<TTabSheet> m_activePage;
    Controls::TTabStyle m_style = Controls::tsTabs;
    Controls::TTabPosition m_tabPosition = Controls::tpTop;
    bool m_multiLine = false;
    bool m_hotTrack = false;
    bool m_rebuilding = false;
    qint32 m_tabHeight = 0;
    qint32 m_tabWidth = 0;
    TMethod m_onChange;
    TMethod m_onChanging;
};
