#pragma once

#include "platform/controls/control.h"
#include "platform/surface/designtypes.h"

#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>

// The arithmetic of the design surface, apart from any window: grid snapping, grab handle
// placement, the size rectangle of a handle drag, selection marks, the band and the key gates.
namespace DesignGeometry {

// Grab handles and selection marks are squares of this side.
inline constexpr int kHandleSize = 5;

// Round to nearest with halves to the even neighbour (1.5 -> 2, 2.5 -> 2, 0.5 -> 0), the rounding
// of the classic run-time library that snapping and aligning use.
int roundHalfEven(double value);

// A drag delta rounded to the grid: gridX * round(dx / gridX), the same for y. A grid step below 1
// leaves that coordinate as it is (no step to round to).
QPoint snapToGrid(const QPoint& delta, int gridX, int gridY);

// The 5 x 5 rectangle of grab handle `position` (0 top left, clockwise to 7 left middle) around a
// control with `bounds`, in the coordinates of the control's parent.
QRect grabHandleRect(int position, const QRect& bounds);
Qt::CursorShape grabHandleCursor(int position);

// The four 5 x 5 corner marks of a control of a multiple selection, inside its rectangle: top left,
// top right, bottom right, bottom left.
QList<QRect> cornerMarks(const QRect& rect);

// Fill and frame colours of a grab handle or, with `mark`, of a multi-selection mark.
struct HandleColors {
    QColor fill;
    QColor topLeft;
    QColor bottomRight;
};
HandleColors handleColors(RTD::TGrabHandleKind kind, bool mark);

// The rectangle a control with `bounds` gets when handle `position` is dragged by `delta`.
// Proportional sizing keeps the width to height ratio on the corner handles; centre sizing sizes
// symmetrically about the centre. A control of width or height 0 has no ratio: it is sized as
// without proportional sizing.
QRect computeSizeRect(int position, const QRect& bounds, QPoint delta, bool proportional, bool center);

// The band between the drag start and the current point, ordered so left <= right, top <= bottom.
QRect bandRect(const QPoint& start, const QPoint& end);
// True when the two rectangles share an area (touching edges do not count).
bool strictlyOverlaps(const QRect& a, const QRect& b);
// The point moved to the nearest point inside `area` (the cursor confinement of a drag).
QPoint clampToRect(const QPoint& point, const QRect& area);

// Whether a designer key with this setting acts under these modifiers.
bool keyGate(RTD::TKeySupportOptions option, TShiftState shift);
}
