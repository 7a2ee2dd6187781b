#pragma once

#include "platform/surface/designtypes.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

// What the designer shows above the designed controls besides its grab handles, in screen
// coordinates: the corner marks of a multiple selection, the frames of a move or size drag, and
// the band of a band selection.
struct DesignFeedback {
    QList<QRect> marks;
    QList<QRect> frames;
    QRect band;
    bool bandVisible = false;
    RTD::TGrabHandleKind kind = RTD::gkHighContrast;

    bool operator==(const DesignFeedback&) const = default;
};

// A transparent widget laid over the whole client area of the base control, above its children,
// that paints the designer's feedback. Qt paints only inside paint events, so the designer hands
// it the feedback and it repaints; it lets every mouse event through to the widgets below.
class DesignOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit DesignOverlay(QWidget* host);

    void setFeedback(const DesignFeedback& feedback);
    const DesignFeedback& feedback() const { return m_feedback; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void cover();

    DesignFeedback m_feedback;
};
