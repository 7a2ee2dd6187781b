#pragma once

#include "platform/controls/buttons.h"
#include "platform/controls/pagecontrol.h"

#include <QPointer>

// A bit button that brings one tab sheet of a page control to the front when clicked, so that a
// report form built on pages can offer navigation buttons without a script. Its click replaces
// the button's usual one: OnClick is not run and no modal result reaches the form.
//
// Both references are cleared when the page control or the sheet is freed before the button,
// so a click never reaches a freed page control.
class TBotaoActivePage : public TBitBtn
{
    Q_OBJECT
    Q_PROPERTY(TPageControl* PageControl READ PageControl WRITE SetPageControl)
    Q_PROPERTY(TTabSheet* ActivePage READ ActivePage WRITE SetActivePage)

public:
    Q_INVOKABLE explicit TBotaoActivePage(TComponent* AOwner = nullptr);
    ~TBotaoActivePage() override;

    TPageControl* PageControl() const { return m_pageControl; }
    void SetPageControl(TPageControl* pageControl);
    TTabSheet* ActivePage() const { return m_activePage; }
    void SetActivePage(TTabSheet* page);

    // With PageControl set, makes ActivePage its active page (nil: no active page); nothing else.
    void Click() override;

protected:
    void Notification(TComponent* component, Operation operation) override;

private:
    QPointer<TPageControl> m_pageControl;
    QPointer<TTabSheet> m_activePage;
};
