/*
 * Builds the preview area as a plain widget with a centred Preview caption on the workspace
 * colour, checks zoom against the class bounds, and lets loading skip the owning form as parent.
 */
#include "platform/report/rlpreview.h"

#include "platform/base/errors.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kDefaultWidth = 320;
constexpr int kDefaultHeight = 240;
}

TRLPreview::TRLPreview(TComponent* AOwner) : TCustomControl(AOwner, new QWidget)
{
    auto* layout = new QVBoxLayout(widget());
    auto* caption = new QLabel(QStringLiteral("Preview"), widget());
    caption->setAlignment(Qt::AlignCenter);
    layout->addWidget(caption);
    SetParentColor(false);
    SetColor(Colors::clAppWorkSpace);
    SetBounds(0, 0, kDefaultWidth, kDefaultHeight);
}

void TRLPreview::SetZoomFactor(qint32 percent)
{
    if (percent < kMinZoom || percent > kMaxZoom)
        throw EConvertError(
            QStringLiteral("ZoomFactor must be between %1 and %2, not %3").arg(kMinZoom).arg(kMaxZoom).arg(percent));
    m_zoomFactor = percent;
}

void TRLPreview::SetParentComponent(TComponent* parent)
{
    // Outside loading, or for any other parent, the call goes to the base unchanged.
    if (parent && parent == Owner() && isLoading())
        return;
    TCustomControl::SetParentComponent(parent);
}
