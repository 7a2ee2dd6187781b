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
    // A group or a sub-detail (a site stacked in another) grows to show every band it holds: a
    // band pasted or placed below its last one would otherwise lie outside it, out of sight. The
    // site above it then stacks what follows further down. The report is its page and keeps its
    // size.
    const int below = top - (area.top() + area.height());
    if (isStackedInSite() && below > 0)
        SetHeight(Height() + below);
}
