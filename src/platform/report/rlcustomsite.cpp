#include "platform/report/rlcustomsite.h"

#include "platform/report/rlband.h"
#include "platform/report/rlgroup.h"
#include "platform/report/rlsubdetail.h"

#include <algorithm>

namespace {
bool printsBefore(RL::TRLBandType type)
{
    return type == RL::btHeader || type == RL::btTitle || type == RL::btColumnHeader;
}

// Where a stacked child stands on the page by its kind, as the report engine prints it: in a
// report the page header, the title, the column header, the sub-details placed before the
// records, the records (groups, detail bands and sub-details that follow each record), the
// sub-details placed after them, the summary, the column footer and the page footer; in a group
// or a sub-detail its header bands, its records, its footer bands. Children of one kind keep the
// order of their Top.
int pagePlace(const TControl* child, bool inReport)
{
    if (const auto* band = qobject_cast<const TRLCustomBand*>(child)) {
        const RL::TRLBandType type = band->BandType();
        if (!inReport)
            return printsBefore(type) ? 0 : type == RL::btDetail ? 1 : 2;
        switch (type) {
        case RL::btHeader:
            return 0;
        case RL::btTitle:
            return 1;
        case RL::btColumnHeader:
            return 2;
        case RL::btDetail:
            return 4;
        case RL::btSummary:
            return 6;
        case RL::btColumnFooter:
            return 7;
        case RL::btFooter:
            return 8;
        }
    }
    if (const auto* sub = qobject_cast<const TRLSubDetail*>(child); sub && inReport) {
        const RL::TRLBandType at = sub->Positioning();
        return printsBefore(at) ? 3 : at == RL::btDetail ? 4 : 5;
    }
    return inReport ? 4 : 1;
}
}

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
    const bool inReport = !isStackedInSite();
    std::stable_sort(stacked.begin(), stacked.end(), [inReport](TControl* a, TControl* b) {
        const int placeA = pagePlace(a, inReport);
        const int placeB = pagePlace(b, inReport);
        return placeA != placeB ? placeA < placeB : a->Top() < b->Top();
    });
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
