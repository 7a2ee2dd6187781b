/*
 * Draws and keeps the frame of a report control, keeping Sides and the four Draw flags in step.
 * Every setter and Assign emit Changed, which TRLCustomControl connects to its redraw. paint fills
 * one strip per side along the inside of the given rectangle.
 */
#include "platform/report/rlborders.h"

#include <QPainter>

TRLBorders::TRLBorders(QObject* parent) : TPersistent(parent) {}

void TRLBorders::SetSides(RL::TRLBorderSides sides)
{
    m_sides = sides;
    // sdAll turns all four flags on and sdNone turns them all off; sdCustom leaves the flags as
    // they are.
    if (sides != RL::sdCustom)
        m_left = m_top = m_right = m_bottom = sides == RL::sdAll;
    Q_EMIT Changed();
}

void TRLBorders::setSide(bool& side, bool on)
{
    side = on;
    // Reading a stream sets Sides first and then the flags it needs, so the flags decide.
    if (m_left && m_top && m_right && m_bottom)
        m_sides = RL::sdAll;
    else if (!m_left && !m_top && !m_right && !m_bottom)
        m_sides = RL::sdNone;
    else
        m_sides = RL::sdCustom;
    Q_EMIT Changed();
}

void TRLBorders::SetWidth(qint32 width)
{
    // A negative width is stored as zero, which makes isVisible false.
    m_width = std::max(0, width);
    Q_EMIT Changed();
}

void TRLBorders::SetColor(TColor color)
{
    m_color = color;
    Q_EMIT Changed();
}

void TRLBorders::paint(QPainter& painter, const QRect& rect) const
{
    if (!isVisible())
        return;
    const QColor c = m_color.toQColor();
    // The strip never exceeds the rectangle: width 5 in a 3x20 rectangle draws 3-pixel strips.
    const int w = std::min({m_width, rect.width(), rect.height()});
    if (w <= 0)
        return;
    if (m_left)
        painter.fillRect(QRect(rect.left(), rect.top(), w, rect.height()), c);
    if (m_top)
        painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), w), c);
    // QRect's right() is left + width - 1, so with left 0, width 100 and w 2 the strip starts at x
    // 98, flush with the inside edge.
    if (m_right)
        painter.fillRect(QRect(rect.right() + 1 - w, rect.top(), w, rect.height()), c);
    if (m_bottom)
        painter.fillRect(QRect(rect.left(), rect.bottom() + 1 - w, rect.width(), w), c);
}

void TRLBorders::Assign(const TPersistent* source)
{
    if (auto* other = qobject_cast<const TRLBorders*>(source)) {
        // Fields are copied directly, not through the setters, so Sides and flags arrive exactly
        // as stored and Changed fires once.
        m_sides = other->m_sides;
        m_left = other->m_left;
        m_top = other->m_top;
        m_right = other->m_right;
        m_bottom = other->m_bottom;
        m_width = other->m_width;
        m_color = other->m_color;
        Q_EMIT Changed();
        return;
    }
    TPersistent::Assign(source);
}

TPersistent* TRLBorders::GetOwner() const
{
    // Null when the parent is not a TPersistent.
    return qobject_cast<TPersistent*>(parent());
}
