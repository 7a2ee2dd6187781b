#include "platform/surface/designoverlay.h"

#include "platform/surface/designgeometry.h"
#include "platform/surface/grabhandle.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

DesignOverlay::DesignOverlay(QWidget* host) : QWidget(host)
{
    setObjectName(QStringLiteral("DesignOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    host->installEventFilter(this);
    cover();
    show();
}

void DesignOverlay::setFeedback(const DesignFeedback& feedback)
{
    // Controls placed since the last change were stacked above the overlay.
    raise();
    if (feedback == m_feedback)
        return;
    m_feedback = feedback;
    update();
}

void DesignOverlay::cover()
{
    if (QWidget* host = parentWidget())
        setGeometry(host->rect());
    raise();
}

bool DesignOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            cover();
        else if (event->type() == QEvent::ChildAdded)
            // The new child is stacked after this notice; come back on top once it is.
            QTimer::singleShot(0, this, [this] { raise(); });
    }
    return QWidget::eventFilter(watched, event);
}

void DesignOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    auto local = [this](const QRect& global) { return QRect(mapFromGlobal(global.topLeft()), global.size()); };

    const auto colors = DesignGeometry::handleColors(m_feedback.kind, true);
    for (const QRect& global : m_feedback.marks)
        TGrabHandle::paintSquare(painter, local(global), colors);

    // Frames: two pixels of grey inside the rectangle, as the classic drag feedback draws them,
    // with a dark dotted line over them so they show on a grey background too.
    for (const QRect& global : m_feedback.frames) {
        const QRect r = local(global).normalized();
        if (r.width() < 1 || r.height() < 1)
            continue;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 2));
        painter.drawRect(r.adjusted(1, 1, -1, -1));
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }

    if (m_feedback.bandVisible) {
        const QRect r = local(m_feedback.band);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.drawRect(r);
    }
}
