#pragma once

#include "platform/controls/graphics.h"
#include "platform/report/rlcustomcontrol.h"

// A figure drawn on the page (a rectangle, a line, an ellipse, a triangle, a circle), with the
// pen and brush of the classic shape control, turned by Angle degrees.
class TRLDraw : public TRLCustomControl
{
    Q_OBJECT
    Q_PROPERTY(RL::TRLControlAlign Align READ ControlAlign WRITE SetControlAlign)
    Q_PROPERTY(double Angle READ Angle WRITE SetAngle)
    Q_PROPERTY(TBrush* Brush READ Brush WRITE SetBrush)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(RL::TRLDrawKind DrawKind READ DrawKind WRITE SetDrawKind)
    Q_PROPERTY(TPen* Pen READ Pen WRITE SetPen)

public:
    Q_INVOKABLE explicit TRLDraw(TComponent* AOwner = nullptr);

    double Angle() const { return m_angle; }
    void SetAngle(double degrees);
    TBrush* Brush() const { return m_brush; }
    void SetBrush(TBrush* brush) { m_brush->Assign(brush); }
    bool Center() const { return m_center; }
    void SetCenter(bool on);
    RL::TRLDrawKind DrawKind() const { return m_drawKind; }
    void SetDrawKind(RL::TRLDrawKind kind);
    TPen* Pen() const { return m_pen; }
    void SetPen(TPen* pen) { m_pen->Assign(pen); }

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;

private:
    TBrush* m_brush;
    TPen* m_pen;
    double m_angle = 0;
    bool m_center = true;
    RL::TRLDrawKind m_drawKind = RL::dkRectangle;
};
