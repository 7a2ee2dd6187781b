/*
 * Implements the plain label and the rotated label, both sized from designText(), which falls back
 * to the name when the caption is empty. The rotated label measures its text unrotated, sizes
 * itself to the bounding box of that extent turned by the angle, and paints by rotating the
 * painter about the control's centre.
 */
#include "platform/report/rllabel.h"

#include "platform/base/errors.h"

#include <QPainter>
#include <QTransform>

#include <cmath>

namespace {
constexpr int kDefaultLabelWidth = 65;
constexpr int kDefaultLabelHeight = 16;
}

TRLLabel::TRLLabel(TComponent* AOwner) : TRLCustomControl(AOwner, false)
{
    SetBounds(0, 0, kDefaultLabelWidth, kDefaultLabelHeight);
    // A new label shows its own name until it is given a caption.
    SetControlStyle(ControlStyle() | csSetCaption);
    SetAutoSize(true);
}

QString TRLLabel::designText() const
{
    return Caption().isEmpty() ? Name() : Caption();
}

void TRLLabel::adjustSize()
{
    const QSize size = textExtent(designText(), Width());
    SetBounds(Left(), Top(), size.width(), size.height());
}

TRLAngleLabel::TRLAngleLabel(TComponent* AOwner) : TRLLabel(AOwner) {}

void TRLAngleLabel::SetAngle(double degrees)
{
    if (!std::isfinite(degrees))
        throw EConvertError(QStringLiteral("Invalid angle"));
    // fmod keeps the input's sign, so 450 becomes 90 and -450 becomes -90.
    m_angle = std::fmod(degrees, 360.0);
    contentChanged();
}

void TRLAngleLabel::paintContent(QPainter& painter, const QRect& rect)
{
    const QString text = designText();
    if (text.isEmpty())
        return;
    painter.save();
    painter.setFont(Font()->toQFont());
    painter.setPen(Font()->Color().toQColor());
    painter.translate(rect.center());
    // Screen y points down, so negating makes a positive Angle turn counter-clockwise.
    painter.rotate(-m_angle);
    const QSize extent = textExtent(text, 0);
    painter.drawText(QRect(-extent.width() / 2, -extent.height() / 2, extent.width(), extent.height()), Qt::AlignCenter,
                     text);
    painter.restore();
}

void TRLAngleLabel::adjustSize()
{
    // The box around the rotated text.
    const QSize extent = textExtent(designText(), 0);
    QTransform t;
    t.rotate(-m_angle);
    // At 90 degrees a 100 by 16 extent gives a 16 by 100 box.
    const QRect box = t.mapRect(QRect(QPoint(0, 0), extent));
    SetBounds(Left(), Top(), box.width(), box.height());
}
