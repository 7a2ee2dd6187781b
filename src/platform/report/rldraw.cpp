/*
 * Draws the control's shape, filled with its brush, outlined with its pen and turned by Angle
 * about the centre of its box. Changes to pen, brush and each setter call contentChanged to
 * repaint.
 */
#include "platform/report/rldraw.h"

#include "platform/base/errors.h"

#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace {
constexpr int kDefaultSize = 65;
}

TRLDraw::TRLDraw(TComponent* AOwner) : TRLCustomControl(AOwner, false), m_brush(new TBrush(this)), m_pen(new TPen(this))
{
    SetBounds(0, 0, kDefaultSize, kDefaultSize);
    connect(m_brush, &TBrush::Changed, this, &TRLDraw::contentChanged);
    connect(m_pen, &TPen::Changed, this, &TRLDraw::contentChanged);
}

void TRLDraw::SetAngle(double degrees)
{
    // A non-finite angle raises EConvertError before anything is stored.
    if (!std::isfinite(degrees))
        throw EConvertError(QStringLiteral("Invalid angle"));
    // fmod keeps the sign: 370 becomes 10, -370 becomes -10.
    m_angle = std::fmod(degrees, 360.0);
    contentChanged();
}

void TRLDraw::SetCenter(bool on)
{
    m_center = on;
    contentChanged();
}

void TRLDraw::SetDrawKind(RL::TRLDrawKind kind)
{
    m_drawKind = kind;
    contentChanged();
}

void TRLDraw::paintContent(QPainter& painter, const QRect& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(m_pen->toQPen());
    painter.setBrush(m_brush->toQBrush());
    // The stroke is centred on the outline, so the box shrinks by half the pen width: width 4
    // gives inset 2, widths 0 and 1 give 0.
    const int inset = std::max(1, m_pen->Width()) / 2;
    QRectF box = QRectF(rect).adjusted(inset, inset, -inset - 1, -inset - 1);
    if (m_drawKind == RL::dkCircle) {
        const double side = std::min(box.width(), box.height());
        QRectF square(0, 0, side, side);
        // Without Center, a 60x30 box gives a 30-pixel circle at its left end.
        square.moveCenter(m_center ? box.center() : box.topLeft() + QPointF(side / 2, side / 2));
        box = square;
    }
    painter.translate(box.center());
    // Qt turns positive angles clockwise on screen, so the negation makes a positive Angle turn
    // counterclockwise.
    painter.rotate(-m_angle);
    // With the origin at the box centre, every shape turns about that centre.
    box.moveCenter(QPointF(0, 0));
    switch (m_drawKind) {
    case RL::dkRectangle:
        painter.drawRect(box);
        break;
    case RL::dkLine:
        painter.drawLine(QPointF(box.left(), 0), QPointF(box.right(), 0));
        break;
    case RL::dkTriangle:
        painter.drawPolygon(QPolygonF({QPointF(0, box.top()), box.bottomRight(), box.bottomLeft()}));
        break;
    case RL::dkElipse:
    case RL::dkCircle:
        painter.drawEllipse(box);
        break;
    case RL::dkPolygon: {
        // A regular pentagon inside the box.
        QPolygonF polygon;
        for (int i = 0; i < 5; ++i) {
            // Starts at the top point and steps 72 degrees; scaling by half the width and height
            // stretches the pentagon to the box.
            const double a = -M_PI / 2 + i * 2 * M_PI / 5;
            polygon << QPointF(std::cos(a) * box.width() / 2, std::sin(a) * box.height() / 2);
        }
        painter.drawPolygon(polygon);
        break;
    }
    }
    painter.restore();
}
