/*
 * Draws and places the sizing handles of a single selection. The designer makes eight handles, one
 * per position index, attaches each to a control with AttachTo, which moves the handle into that
 * control's parent widget, and calls UpdatePosition when the control's bounds change. While
 * painting, a handle asks its owner for the handle kind, and it skips placement while the owner is
 * being destroyed.
 */
#include "platform/surface/grabhandle.h"

#include "platform/controls/control.h"
#include "platform/surface/designgeometry.h"

#include <QPainter>

TGrabHandle::TGrabHandle(TGrabHandleOwner* designer, int position, QWidget* parent)
    : QWidget(parent), m_designer(dynamic_cast<QObject*>(designer))
{
    setObjectName(QStringLiteral("GrabHandle%1").arg(position));
    resize(DesignGeometry::kHandleSize, DesignGeometry::kHandleSize);
    // paintEvent fills the whole rectangle, so no background needs drawing first.
    setAttribute(Qt::WA_NoSystemBackground);
    SetHandlePosition(position);
    // A new handle stays hidden until the designer shows it.
    hide();
}

const TGrabHandleOwner* TGrabHandle::designer() const
{
    return dynamic_cast<const TGrabHandleOwner*>(m_designer.data());
}

void TGrabHandle::SetHandlePosition(int position)
{
    m_position = position;
    if (position >= 0 && position < 8)
        setCursor(DesignGeometry::grabHandleCursor(position));
}

void TGrabHandle::AttachTo(TControl* control)
{
    m_control = control;
    // A nullptr control keeps the current parent, and UpdatePosition then returns early, so the
    // handle stays where it was.
    if (control && control->Parent() && control->Parent()->clientWidget()
        && parentWidget() != control->Parent()->clientWidget()) {
        // setParent hides a widget, so the old visibility is restored after the move.
        const bool visible = isVisible();
        setParent(control->Parent()->clientWidget());
        setVisible(visible);
    }
    UpdatePosition();
}

void TGrabHandle::UpdatePosition()
{
    const TGrabHandleOwner* owner = designer();
    if (!m_control || (owner && owner->isDestroying()))
        return;
    // BoundsRect is in the parent's coordinates, which the handle shares after AttachTo.
    setGeometry(DesignGeometry::grabHandleRect(m_position, m_control->BoundsRect()));
    // Keeps the handle above the sibling controls it sits among.
    raise();
    update();
}

void TGrabHandle::paintSquare(QPainter& painter, const QRect& r, const DesignGeometry::HandleColors& colors)
{
    painter.fillRect(r, colors.fill);
    painter.setPen(colors.topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(colors.bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

void TGrabHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const TGrabHandleOwner* owner = designer();
    // Without an owner the handle paints in the high-contrast colours.
    paintSquare(painter, rect(),
                DesignGeometry::handleColors(owner ? owner->GrabHandleKind() : RTD::gkHighContrast, false));
}
