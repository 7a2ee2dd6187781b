#pragma once

#include "platform/base/color.h"
#include "platform/base/persistent.h"
#include "platform/report/rltypes.h"

#include <QRect>

class QPainter;

// The frame a report control draws around itself: which sides, how wide (pixels) and in which
// colour. Setting Sides to sdAll or sdNone sets the four Draw flags; setting a flag makes the
// sides sdCustom unless the four agree.
class TRLBorders : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(RL::TRLBorderSides Sides READ Sides WRITE SetSides)
    Q_PROPERTY(bool DrawLeft READ DrawLeft WRITE SetDrawLeft)
    Q_PROPERTY(bool DrawTop READ DrawTop WRITE SetDrawTop)
    Q_PROPERTY(bool DrawRight READ DrawRight WRITE SetDrawRight)
    Q_PROPERTY(bool DrawBottom READ DrawBottom WRITE SetDrawBottom)
    Q_PROPERTY(qint32 Width READ Width WRITE SetWidth)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)

public:
    Q_INVOKABLE explicit TRLBorders(QObject* parent = nullptr);

    RL::TRLBorderSides Sides() const { return m_sides; }
    void SetSides(RL::TRLBorderSides sides);
    bool DrawLeft() const { return m_left; }
    void SetDrawLeft(bool on) { setSide(m_left, on); }
    bool DrawTop() const { return m_top; }
    void SetDrawTop(bool on) { setSide(m_top, on); }
    bool DrawRight() const { return m_right; }
    void SetDrawRight(bool on) { setSide(m_right, on); }
    bool DrawBottom() const { return m_bottom; }
    void SetDrawBottom(bool on) { setSide(m_bottom, on); }
    qint32 Width() const { return m_width; }
    void SetWidth(qint32 width);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);

    bool isVisible() const { return m_width > 0 && (m_left || m_top || m_right || m_bottom); }
    // Draws the sides that are on along the inside of `rect`.
    void paint(QPainter& painter, const QRect& rect) const;

    void Assign(const TPersistent* source) override;
    TPersistent* GetOwner() const override;

Q_SIGNALS:
    void Changed();

private:
    void setSide(bool& side, bool on);

    RL::TRLBorderSides m_sides = RL::sdNone;
    bool m_left = false;
    bool m_top = false;
    bool m_right = false;
    bool m_bottom = false;
    qint32 m_width = 1;
    TColor m_color = Colors::clBlack;
};
