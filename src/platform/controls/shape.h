#pragma once

#include "platform/controls/controltypes.h"
#include "platform/controls/graphics.h"

#include "platform/controls/control.h"

// A geometric figure (rectangle, rounded rectangle, ellipse and their square forms) drawn with
// a pen and filled with a brush.
class TShape : public TGraphicControl
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(TBrush* Brush READ Brush WRITE SetBrush)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TPen* Pen READ Pen WRITE SetPen)
    Q_PROPERTY(Controls::TShapeType Shape READ Shape WRITE SetShape)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnMouseDown READ OnMouseDown WRITE SetOnMouseDown)

public:
    Q_INVOKABLE explicit TShape(TComponent* AOwner = nullptr);

    TBrush* Brush() const { return m_brush; }
    void SetBrush(TBrush* brush);
    TPen* Pen() const { return m_pen; }
    void SetPen(TPen* pen);
    Controls::TShapeType Shape() const { return m_shape; }
    void SetShape(Controls::TShapeType shape);
    TMethod OnMouseDown() const { return m_onMouseDown; }
    void SetOnMouseDown(const TMethod& m) { m_onMouseDown = m; }

    void paint(QWidget* widget);

protected:
    // OnMouseDown(Sender, Button, Shift, X, Y).
    bool widgetEvent(QEvent* event) override;

private:
    TBrush* m_brush;
    TPen* m_pen;
    Controls::TShapeType m_shape = Controls::stRectangle;
    TMethod m_onMouseDown;
};

// A sunken or raised line or frame that groups controls visually.
class TBevel : public TGraphicControl
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(Controls::TBevelShape Shape READ Shape WRITE SetShape)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(Controls::TBevelStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)

public:
    Q_INVOKABLE explicit TBevel(TComponent* AOwner = nullptr);

    Controls::TBevelShape Shape() const { return m_shape; }
    void SetShape(Controls::TBevelShape shape);
    Controls::TBevelStyle Style() const { return m_style; }
    void SetStyle(Controls::TBevelStyle style);

    void paint(QWidget* widget);

private:
    Controls::TBevelShape m_shape = Controls::bsBox;
    Controls::TBevelStyle m_style = Controls::bsLowered;
};

// A widget that hands its painting to a callback (shapes, bevels, images, grids of our own).
class PaintedWidget : public QWidget
{
public:
    std::function<void(QWidget*)> painter;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (painter)
            painter(this);
    }
};
