#include "platform/report/rlcustomsite.h"

#include <algorithm>

TRLCustomSite::TRLCustomSite(TComponent* AOwner) : TRLCustomSite(AOwner, true) {}

TRLCustomSite::TRLCustomSite(TComponent* AOwner, bool acceptsControls) : TRLCustomControl(AOwner, acceptsControls) {}

void TRLCustomSite::AlignControls()
{
    if (m_stacking || isLoading())
        return;
    m_stacking = true;
    const QRect area = contentRect();
    QList<TControl*> stacked;
    for (TControl* c : controls()) {
        if (c->Align() == alTop && (c->Visible() || c->isDesigning()))
            stacked.append(c);
    }
    std::stable_sort(stacked.begin(), stacked.end(), [](TControl* a, TControl* b) { return a->Top() < b->Top(); });
    int top = area.top();
    for (TControl* c : stacked) {
        c->SetBounds(area.left(), top, area.width(), c->Height());
        top += c->Height();
    }
    m_stacking = false;
}
