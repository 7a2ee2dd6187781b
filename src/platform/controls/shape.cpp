/*
 * Draws TShape figures and TBevel lines by giving each control's PaintedWidget a callback into the
 * control's paint method. TShape repaints when its pen or brush signals a change, and it forwards
 * mouse presses to OnMouseDown. TBevel draws light and dark one-pixel lines, and their order
 * depends on Style.
 */
#include "platform/controls/shape.h"

#include "platform/controls/showexception.h"

#include <QMouseEvent>
#include <QPainter>

using namespace Controls;

TShape::TShape(TComponent* AOwner) : TGraphicControl(AOwner, new PaintedWidget)
{
    // The widget calls paint from each of its paint events.
    static_cast<PaintedWidget*>(widget())->painter = [this](QWidget* w) { paint(w); };
    m_brush = new TBrush(this);
    m_pen = new TPen(this);
    connect(m_brush, &TBrush::Changed, this, &TShape::Repaint);
    connect(m_pen, &TPen::Changed, this, &TShape::Repaint);
    // The default size is 65 by 65.
    SetBounds(0, 0, 65, 65);
}

void TShape::SetBrush(TBrush* brush)
{
    if (brush != m_brush)
        m_brush->Assign(brush);
}

void TShape::SetPen(TPen* pen)
{
    if (pen != m_pen)
        m_pen->Assign(pen);
}

void TShape::SetShape(TShapeType shape)
{
    m_shape = shape;
    Repaint();
}

void TShape::paint(QWidget* w)
{
    QPainter p(w);
    // Antialiasing is on only for curved figures, so plain rectangles stay on whole pixels.
    p.setRenderHint(QPainter::Antialiasing, m_shape != stRectangle && m_shape != stSquare);
    p.setPen(m_pen->toQPen());
    p.setBrush(m_brush->toQBrush());
    const int half = m_pen->Width() / 2;
    // Insets by half the pen width, and one pixel more on the right and bottom, so the stroke
    // stays inside. A pen of width 4 on a widget 65 wide gives a rectangle from 2 to 61, which is
    // 60 wide.
    QRect r = w->rect().adjusted(half, half, -half - 1, -half - 1);
    if (m_shape == stSquare || m_shape == stRoundSquare || m_shape == stCircle) {
        const int side = std::min(r.width(), r.height());
        // Square forms use the shorter side, centred: an 80 by 50 area gives a square 50 wide that
        // starts 15 pixels in.
        r = QRect(r.left() + (r.width() - side) / 2, r.top() + (r.height() - side) / 2, side, side);
    }
    switch (m_shape) {
    case stRectangle:
    case stSquare:
        p.drawRect(r);
        break;
    case stRoundRect:
    case stRoundSquare: {
        // The corner radius is a quarter of the shorter side.
        const int radius = std::min(r.width(), r.height()) / 4;
        p.drawRoundedRect(r, radius, radius);
        break;
    }
    case stEllipse:
    case stCircle:
        p.drawEllipse(r);
        break;
    }
}

bool TShape::widgetEvent(QEvent* event)
{
    // A press is reported only outside design and only when a handler is assigned; the event still
    // goes on to the base class.
    if (event->type() == QEvent::MouseButtonPress && !isDesigning() && m_onMouseDown.isAssigned()) {
        auto* me = static_cast<QMouseEvent*>(event);
        // Any button other than right or middle is reported as left.
        const Input::TMouseButton button = me->button() == Qt::RightButton    ? Input::mbRight
                                           : me->button() == Qt::MiddleButton ? Input::mbMiddle
                                                                              : Input::mbLeft;
        const TShiftState shift = Input::shiftStateOf(me->modifiers(), me->buttons());
        const QPoint at = me->position().toPoint();
        runGuarded([&] { fire(m_onMouseDown, button, shift, qint32(at.x()), qint32(at.y())); });
    }
    return TGraphicControl::widgetEvent(event);
}

// ---- TBevel ------------------------------------------------------------------------------

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner, new PaintedWidget)
{
    static_cast<PaintedWidget*>(widget())->painter = [this](QWidget* w) { paint(w); };
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape shape)
{
    m_shape = shape;
    Repaint();
}

void TBevel::SetStyle(TBevelStyle style)
{
    m_style = style;
    Repaint();
}

void TBevel::paint(QWidget* w)
{
    // A spacer takes up room but draws nothing.
    if (m_shape == bsSpacer)
        return;
    QPainter p(w);
    const QColor light(0xFF, 0xFF, 0xFF), dark(0x80, 0x80, 0x80);
    // Lowered draws dark first (on the top or left) and light second; raised swaps the two.
    const QColor first = m_style == bsLowered ? dark : light;
    const QColor second = m_style == bsLowered ? light : dark;
    // After this adjustment, the right and bottom edges of r are the last pixels inside the
    // widget.
    const QRect r = w->rect().adjusted(0, 0, -1, -1);
    auto line = [&p](const QColor& c, QPoint a, QPoint b) {
        p.setPen(c);
        p.drawLine(a, b);
    };
    switch (m_shape) {
    case bsBox:
        line(first, r.topLeft(), r.topRight());
        line(first, r.topLeft(), r.bottomLeft());
        line(second, r.bottomLeft(), r.bottomRight());
        line(second, r.topRight(), r.bottomRight());
        break;
    case bsFrame:
        p.setPen(first);
        // Two rectangles offset by one pixel give the frame an etched look.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(second);
        p.drawRect(r.adjusted(1, 1, 0, 0));
        break;
    case bsTopLine:
        line(first, r.topLeft(), r.topRight());
        line(second, r.topLeft() + QPoint(0, 1), r.topRight() + QPoint(0, 1));
        break;
    case bsBottomLine:
        line(first, r.bottomLeft() - QPoint(0, 1), r.bottomRight() - QPoint(0, 1));
        line(second, r.bottomLeft(), r.bottomRight());
        break;
    case bsLeftLine:
        line(first, r.topLeft(), r.bottomLeft());
        line(second, r.topLeft() + QPoint(1, 0), r.bottomLeft() + QPoint(1, 0));
        break;
    case bsRightLine:
        line(first, r.topRight() - QPoint(1, 0), r.bottomRight() - QPoint(1, 0));
        line(second, r.topRight(), r.bottomRight());
        break;
    case bsSpacer:
        break;
    }
}
