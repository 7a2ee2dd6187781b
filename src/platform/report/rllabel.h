#pragma once

#include "platform/report/rlcustomcontrol.h"

// Fixed text on the page. With AutoSize on, the label takes the width and height of its text.
class TRLLabel : public TRLCustomControl
{
    Q_OBJECT
    Q_PROPERTY(RL::TRLControlAlign Align READ ControlAlign WRITE SetControlAlign)
    Q_PROPERTY(RL::TRLTextAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(RL::TRLTextLayout Layout READ Layout WRITE SetLayout)

public:
    Q_INVOKABLE explicit TRLLabel(TComponent* AOwner = nullptr);

    // The caption, or the name when there is none, so an empty label can still be found.
    QString designText() const override;

protected:
    void adjustSize() override;
};

// A label printed at an angle (degrees, counter-clockwise).
class TRLAngleLabel : public TRLLabel
{
    Q_OBJECT
    Q_PROPERTY(double Angle READ Angle WRITE SetAngle)
    Q_PROPERTY(bool AngleBorders READ AngleBorders WRITE SetAngleBorders)

public:
    Q_INVOKABLE explicit TRLAngleLabel(TComponent* AOwner = nullptr);

    double Angle() const { return m_angle; }
    void SetAngle(double degrees);
    bool AngleBorders() const { return m_angleBorders; }
    void SetAngleBorders(bool on) { m_angleBorders = on; }

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;
    void adjustSize() override;

private:
    double m_angle = 0;
    bool m_angleBorders = false;
};
