#pragma once

#include "platform/controls/wincontrol.h"

// The area in which a form shows prepared pages of a report. Placed on a report form it may have
// no parent at all (the designer puts an icon in its place); it is then stored as a non-visual
// component of the form, so that it is kept like every other component the form owns.
class TRLPreview : public TCustomControl
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(qint32 ZoomFactor READ ZoomFactor WRITE SetZoomFactor)

public:
    // Zoom in per cent, from a thumbnail to eight times the page.
    static constexpr qint32 kMinZoom = 10;
    static constexpr qint32 kMaxZoom = 800;

    Q_INVOKABLE explicit TRLPreview(TComponent* AOwner = nullptr);

    qint32 ZoomFactor() const { return m_zoomFactor; }
    void SetZoomFactor(qint32 percent);

    // Stored inside its parent when it has one, among the form's other components otherwise.
    bool HasParent() const override { return Parent() != nullptr; }

private:
    qint32 m_zoomFactor = 100;
};
