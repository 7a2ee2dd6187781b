/*
 * Implements report bands: the base band sets a default size, repaints when its inside margins
 * change, re-stacks its parent when its type changes and checks the range of carbon copies. The
 * detail grid adds checked column settings and draws dotted column boundaries over the design
 * frame.
 */
#include "platform/report/rlband.h"

#include "platform/base/errors.h"

#include <QPainter>

#include <cmath>

namespace {
// The design frame of bands: a dashed mid-grey line.
const QColor kBandFrameColor(150, 150, 150);
constexpr int kDefaultBandHeight = 16;
constexpr int kDefaultBandWidth = 200;
}

TRLCustomBand::TRLCustomBand(TComponent* AOwner) : TRLCustomControl(AOwner, true), m_insideMargins(new TRLMargins(this))
{
    SetBounds(0, 0, kDefaultBandWidth, kDefaultBandHeight);
    connect(m_insideMargins, &TRLMargins::Changed, this, &TRLCustomBand::contentChanged);
}

void TRLCustomBand::SetBandType(RL::TRLBandType type)
{
    m_bandType = type;
    // Repaints first, then asks the parent to realign, since its band type decides the band's
    // place in the stack.
    contentChanged();
    // Its kind decides where its site stacks it.
    if (Parent())
        Parent()->AlignControls();
}

void TRLCustomBand::SetCarbonCopies(qint32 copies)
{
    // Out of range values throw and leave the current count unchanged.
    if (copies < 1 || copies > kMaxCarbonCopies)
        throw EConvertError(
            QStringLiteral("CarbonCopies must be between 1 and %1, not %2").arg(kMaxCarbonCopies).arg(copies));
    m_carbonCopies = copies;
}

void TRLCustomBand::paintContent(QPainter& painter, const QRect& rect)
{
    paintDesignFrame(painter, rect, designTitle(), kBandFrameColor);
}

TRLBand::TRLBand(TComponent* AOwner) : TRLCustomBand(AOwner) {}

TRLDetailGrid::TRLDetailGrid(TComponent* AOwner) : TRLCustomBand(AOwner) {}

void TRLDetailGrid::SetColCount(qint32 count)
{
    if (count < 1 || count > kMaxColumns)
        throw EConvertError(QStringLiteral("ColCount must be between 1 and %1, not %2").arg(kMaxColumns).arg(count));
    m_colCount = count;
    contentChanged();
}

void TRLDetailGrid::SetColSpacing(double mm)
{
    // NaN and infinities are refused along with negative lengths; zero is allowed.
    if (!std::isfinite(mm) || mm < 0)
        throw EConvertError(QStringLiteral("Invalid ColSpacing: %1 mm").arg(mm));
    m_colSpacing = mm;
    contentChanged();
}

void TRLDetailGrid::SetColWidth(double mm)
{
    if (!std::isfinite(mm) || mm < 0)
        throw EConvertError(QStringLiteral("Invalid ColWidth: %1 mm").arg(mm));
    m_colWidth = mm;
    contentChanged();
}

QString TRLDetailGrid::designTitle() const
{
    return QStringLiteral("Detail Grid (%1 columns)").arg(m_colCount);
}

void TRLDetailGrid::paintContent(QPainter& painter, const QRect& rect)
{
    TRLCustomBand::paintContent(painter, rect);
    if (m_colCount < 2)
        return;
    // The column boundaries, so the designer sees how wide the first column is.
    const int spacing = RL::mmToPixels(m_colSpacing);
    const int width =
        m_colWidth > 0 ? RL::mmToPixels(m_colWidth) : (rect.width() - spacing * (m_colCount - 1)) / m_colCount;
    painter.save();
    QPen pen(QColor(160, 160, 160));
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    for (int i = 1; i < m_colCount; ++i) {
        // The x of each line is the right edge of column i: with width 60 and spacing 10, lines
        // fall at left + 60 and left + 130.
        const int x = rect.left() + i * (width + spacing) - spacing;
        // Columns wider than the band stop the lines at its right edge.
        if (x >= rect.right())
            break;
        painter.drawLine(x, rect.top(), x, rect.bottom());
    }
    painter.restore();
}
