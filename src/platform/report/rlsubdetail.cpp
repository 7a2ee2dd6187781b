/*
 * Sets the sub-detail site's default size and draws its frame on the design surface. Changing the
 * data source or positioning marks the content changed. Positioning also has the parent re-align
 * its controls.
 */
#include "platform/report/rlsubdetail.h"

#include <QPainter>

namespace {
const QColor kSubDetailFrameColor(0, 128, 64);
constexpr int kDefaultSubDetailHeight = 64;
constexpr int kDefaultSubDetailWidth = 200;
}

TRLSubDetail::TRLSubDetail(TComponent* AOwner) : TRLCustomSite(AOwner, true)
{
    SetBounds(0, 0, kDefaultSubDetailWidth, kDefaultSubDetailHeight);
}

void TRLSubDetail::SetDataSource(TDataSource* source)
{
    m_dataLink.setDataSource(source);
    contentChanged();
}

void TRLSubDetail::SetPositioning(RL::TRLBandType positioning)
{
    m_positioning = positioning;
    contentChanged();
    // Its kind decides where its site stacks it.
    if (Parent())
        Parent()->AlignControls();
}

void TRLSubDetail::paintContent(QPainter& painter, const QRect& rect)
{
    QString title = QStringLiteral("Sub-detail");
    // With a data source named Orders the frame reads "Sub-detail [Orders]"; an unnamed or absent
    // source leaves plain "Sub-detail".
    if (DataSource() && !DataSource()->Name().isEmpty())
        title += QStringLiteral(" [") + DataSource()->Name() + QLatin1Char(']');
    paintDesignFrame(painter, rect, title, kSubDetailFrameColor);
}
