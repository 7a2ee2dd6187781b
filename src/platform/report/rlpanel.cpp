/*
 * Builds the panel with a 100 by 50 default box, relays changes of its inside margins through
 * contentChanged, and paints itself as a grey design frame captioned Panel.
 */
#include "platform/report/rlpanel.h"

#include <QPainter>

namespace {
const QColor kPanelFrameColor(160, 160, 160);
constexpr int kDefaultPanelWidth = 100;
constexpr int kDefaultPanelHeight = 50;
}

TRLPanel::TRLPanel(TComponent* AOwner) : TRLCustomControl(AOwner, true), m_insideMargins(new TRLMargins(this))
{
    SetBounds(0, 0, kDefaultPanelWidth, kDefaultPanelHeight);
    connect(m_insideMargins, &TRLMargins::Changed, this, &TRLPanel::contentChanged);
}

void TRLPanel::paintContent(QPainter& painter, const QRect& rect)
{
    paintDesignFrame(painter, rect, QStringLiteral("Panel"), kPanelFrameColor);
}
