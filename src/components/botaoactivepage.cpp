/*
 * Keeps the button's two references in step with their targets. Each setter moves the free
 * notification from the old object to the new one, Notification clears whichever reference names a
 * removed component, and Click hands the stored sheet to the stored page control.
 */
#include "components/botaoactivepage.h"

TBotaoActivePage::TBotaoActivePage(TComponent* AOwner) : TBitBtn(AOwner)
{
    m_pageControl = nullptr;
    m_activePage = nullptr;
}

TBotaoActivePage::~TBotaoActivePage() = default;

void TBotaoActivePage::SetPageControl(TPageControl* pageControl)
{
    if (pageControl == m_pageControl)
        return;
    // The old target drops its free notification first, or it would still notify this button after
    // being replaced.
    if (m_pageControl)
        m_pageControl->RemoveFreeNotification(this);
    m_pageControl = pageControl;
    if (pageControl)
        pageControl->FreeNotification(this);
}

void TBotaoActivePage::SetActivePage(TTabSheet* page)
{
    if (page == m_activePage)
        return;
    if (m_activePage)
        m_activePage->RemoveFreeNotification(this);
    m_activePage = page;
    if (page)
        page->FreeNotification(this);
}

void TBotaoActivePage::Click()
{
    if (m_pageControl)
        m_pageControl->SetActivePage(m_activePage);
}

void TBotaoActivePage::Notification(TComponent* component, Operation operation)
{
    TBitBtn::Notification(component, operation);
    if (operation != Operation::Remove)
        return;
    if (component == m_pageControl)
        m_pageControl = nullptr;
    if (component == m_activePage)
        m_activePage = nullptr;
}
