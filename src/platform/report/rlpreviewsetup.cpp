/*
 * Tracks the most recently constructed preview setup in a guarded pointer that turns null when
 * that object is destroyed, so current() returns null instead of a dangling pointer.
 */
#include "platform/report/rlpreviewsetup.h"

#include "platform/base/errors.h"
#include "platform/base/eventdispatch.h"

#include <QPointer>

namespace {
QPointer<TRLPreviewSetup>& currentSetup()
{
    static QPointer<TRLPreviewSetup> setup;
    return setup;
}
} // namespace

TRLPreviewSetup::TRLPreviewSetup(TComponent* AOwner) : TComponent(AOwner)
{
    // A later setup replaces an earlier one; destroying it does not restore the earlier.
    currentSetup() = this;
}

TRLPreviewSetup* TRLPreviewSetup::current()
{
    return currentSetup().data();
}

void TRLPreviewSetup::SetZoomFactor(qint32 percent)
{
    if (percent < kMinZoom || percent > kMaxZoom)
        throw EConvertError(
            QStringLiteral("ZoomFactor must be between %1 and %2, not %3").arg(kMinZoom).arg(kMaxZoom).arg(percent));
    m_zoomFactor = percent;
}

bool TRLPreviewSetup::Send(QObject* previewWindow)
{
    return fireEvent(m_onSend, previewWindow);
}
