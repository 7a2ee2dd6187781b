#pragma once

#include "platform/controls/control.h"

// The area in which a form shows prepared pages of a report. The designer places it without a
// parent (an icon stands for it); it is then stored among the form's non-visual components, so it
// is kept like every other component the form owns, and read back without a parent. Inside a
// panel or another container it is stored and read back as that container's child.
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
    // The reader hands every record inside the form's record the form as parent; a preview keeps
    // only a parent that is not its owning form.
    void SetParentComponent(TComponent* parent) override;

private:
    qint32 m_zoomFactor = 100;
};
