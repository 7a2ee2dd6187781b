/*
 * Pure functions that turn design-surface input into rectangles, points, colours and yes/no
 * answers; none keeps state, so they can be called in any order. roundHalfEven is the rounding
 * used by grid snapping and by proportional corner sizing. grabHandleRect, grabHandleCursor and
 * computeSizeRect number their positions the same way, 0 to 7 clockwise from top left. Any other
 * position gives an empty rectangle, the arrow cursor or the unchanged bounds. bandRect and
 * strictlyOverlaps both treat right and bottom as one past the last pixel.
 */
#include "platform/surface/designgeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace DesignGeometry {

int roundHalfEven(double value)
{
    // The fraction from floor lies in [0, 1) even for negatives: -2.5 gives floor -3 and fraction
    // 0.5.
    const double floor = std::floor(value);
    const double fraction = value - floor;
    if (fraction > 0.5)
        return int(floor) + 1;
    if (fraction < 0.5)
        return int(floor);
    // A tie goes to the even neighbour. fmod of an odd negative floor is -1, not 1, so it is
    // compared with 0: -2.5 has floor -3, which is odd, so it rounds to -2.
    return std::fmod(floor, 2.0) == 0.0 ? int(floor) : int(floor) + 1;
}

QPoint snapToGrid(const QPoint& delta, int gridX, int gridY)
{
    // With grid 4: dx 7 gives 1.75, which snaps to 8; dx 6 gives 1.5, which snaps to 8; dx 10
    // gives 2.5, rounds to 2, and snaps to 8. Dividing as double keeps the fraction that integer
    // division would drop.
    const int dx = gridX >= 1 ? gridX * roundHalfEven(double(delta.x()) / gridX) : delta.x();
    const int dy = gridY >= 1 ? gridY * roundHalfEven(double(delta.y()) / gridY) : delta.y();
    return {dx, dy};
}

QRect grabHandleRect(int position, const QRect& bounds)
{
    const int l = bounds.x(), t = bounds.y(), w = bounds.width(), h = bounds.height();
    // Integer division truncates toward zero, as the placement table asks.
    const int middleX = l + (w - kHandleSize) / 2;
    const int middleY = t + (h - kHandleSize) / 2;
    // Each 5-pixel square is centred on an edge pixel. With x 10 and width 20, left handles span
    // 8..12 around pixel 10 and right handles span 27..31 around pixel 29, the last column.
    // middleX is 10 + 15/2 = 17, so the middle handles span 17..21.
    const int left = l - 2, right = l + w - 3, top = t - 2, bottom = t + h - 3;
    QPoint at;
    switch (position) {
    case 0:
        at = {left, top};
        break;
    case 1:
        at = {middleX, top};
        break;
    case 2:
        at = {right, top};
        break;
    case 3:
        at = {right, middleY};
        break;
    case 4:
        at = {right, bottom};
        break;
    case 5:
        at = {middleX, bottom};
        break;
    case 6:
        at = {left, bottom};
        break;
    case 7:
        at = {left, middleY};
        break;
    default:
        return {};
    }
    return {at, QSize(kHandleSize, kHandleSize)};
}

Qt::CursorShape grabHandleCursor(int position)
{
    // Opposite handles share a cursor; the diagonal through 0 and 4 gets a different cursor from
    // the one through 2 and 6.
    switch (position) {
    case 0:
    case 4:
        return Qt::SizeFDiagCursor;
    case 2:
    case 6:
        return Qt::SizeBDiagCursor;
    case 1:
    case 5:
        return Qt::SizeVerCursor;
    case 3:
    case 7:
        return Qt::SizeHorCursor;
    default:
        return Qt::ArrowCursor;
    }
}

QList<QRect> cornerMarks(const QRect& rect)
{
    const int l = rect.x(), t = rect.y();
    // r and b are one past the last pixel, so each mark lies wholly inside rect, flush with its
    // corner.
    const int r = rect.x() + rect.width(), b = rect.y() + rect.height();
    const QSize size(kHandleSize, kHandleSize);
    return {QRect(QPoint(l, t), size), QRect(QPoint(r - kHandleSize, t), size),
            QRect(QPoint(r - kHandleSize, b - kHandleSize), size), QRect(QPoint(l, b - kHandleSize), size)};
}

HandleColors handleColors(RTD::TGrabHandleKind kind, bool mark)
{
    const QColor black(Qt::black), white(Qt::white), gray(0x80, 0x80, 0x80);
    const QColor btnFace(0xF0, 0xF0, 0xF0), btnHighlight(Qt::white), btnShadow(0xA0, 0xA0, 0xA0);
    // With mark set, the first kind draws all grey instead of black; the other kinds ignore mark.
    switch (kind) {
    case RTD::gkDelphi:
        return mark ? HandleColors{gray, gray, gray} : HandleColors{black, black, black};
    case RTD::gk3D:
        return {btnFace, btnHighlight, btnShadow};
    case RTD::gkHighContrast:
    default:
        return {white, black, black};
    }
}

QRect computeSizeRect(int position, const QRect& bounds, QPoint delta, bool proportional, bool center)
{
    int l = bounds.x(), t = bounds.y(), w = bounds.width(), h = bounds.height();
    int dx = delta.x(), dy = delta.y();
    // Without a height (or width) there is no ratio to keep; dividing by it would not give one.
    const bool keepRatio = proportional && w > 0 && h > 0;
    const double ratio = keepRatio ? double(w) / double(h) : 1.0;
    // Centre sizing moves both opposite edges by the delta, so the size changes by twice the
    // delta.
    const int k = center ? 2 : 1;
    switch (position) {
    case 0:
        // The smaller of dx and dy drives and the other is derived from the ratio. For 100 x 50
        // (ratio 2) with delta (10, 30), dy becomes round(10 / 2) = 5, giving (l+10, t+5, 90, 45),
        // still 2:1.
        if (keepRatio) {
            if (dx < dy)
                dy = roundHalfEven(dx / ratio);
            else
                dx = roundHalfEven(dy * ratio);
        }
        l += dx;
        t += dy;
        w -= k * dx;
        h -= k * dy;
        break;
    case 1:
        t += dy;
        h -= k * dy;
        break;
    case 2:
        if (keepRatio) {
            // At the top right, growth is +dx and -dy, so dy's sign is flipped before the two are
            // compared.
            if (-dy < dx)
                dy = -roundHalfEven(dx / ratio);
            else
                dx = -roundHalfEven(dy * ratio);
        }
        t += dy;
        w += k * dx;
        h -= k * dy;
        // In centre mode the left edge mirrors the right: dx 4 widens by 8 and moves l left by 4.
        if (center)
            l -= dx;
        break;
    case 3:
        w += k * dx;
        if (center)
            l -= dx;
        break;
    case 4:
        if (keepRatio) {
            if (dy < dx)
                dy = roundHalfEven(dx / ratio);
            else
                dx = roundHalfEven(dy * ratio);
        }
        w += k * dx;
        h += k * dy;
        if (center) {
            t -= dy;
            l -= dx;
        }
        break;
    case 5:
        h += k * dy;
        if (center)
            t -= dy;
        break;
    case 6:
        if (keepRatio) {
            if (dy < -dx)
                dy = -roundHalfEven(dx / ratio);
            else
                dx = -roundHalfEven(dy * ratio);
        }
        l += dx;
        w -= k * dx;
        h += k * dy;
        if (center)
            t -= dy;
        break;
    case 7:
        l += dx;
        w -= k * dx;
        break;
    default:
        break;
    }
    // A drag past the opposite edge can leave width or height negative; the rectangle is returned
    // as computed, not normalized.
    return {l, t, w, h};
}

QRect bandRect(const QPoint& start, const QPoint& end)
{
    // Right and bottom are exclusive, as the overlap rule counts them.
    const int left = std::min(start.x(), end.x()), top = std::min(start.y(), end.y());
    // Start (5,5) and end (2,9) give x 2, y 5, size 3 x 4, that is columns 2..4 and rows 5..8.
    return {left, top, std::abs(end.x() - start.x()), std::abs(end.y() - start.y())};
}

bool strictlyOverlaps(const QRect& a, const QRect& b)
{
    const int aRight = a.x() + a.width(), bRight = b.x() + b.width();
    const int aBottom = a.y() + a.height(), bBottom = b.y() + b.height();
    // Edges that only touch fail the test: a at x 0 with width 10 and b at x 10 give 10 < 10,
    // which is false.
    return a.x() < bRight && b.x() < aRight && a.y() < bBottom && b.y() < aBottom;
}

QPoint clampToRect(const QPoint& point, const QRect& area)
{
    // std::clamp needs low <= high, which an empty area breaks. right() and bottom() are inclusive
    // last pixels, so a clamped point always lies inside the area.
    if (area.isEmpty())
        return point;
    return {std::clamp(point.x(), area.left(), area.right()), std::clamp(point.y(), area.top(), area.bottom())};
}

bool keyGate(RTD::TKeySupportOptions option, TShiftState shift)
{
    const bool ctrl = shift.testFlag(Input::ssCtrl), alt = shift.testFlag(Input::ssAlt);
    // The Ctrl and Alt settings test only their own flags, so extra modifiers such as Shift do not
    // block the key. Unknown settings act like not active.
    switch (option) {
    case RTD::ksoActive:
        return true;
    case RTD::ksoCtrl:
        return ctrl;
    case RTD::ksoAlt:
        return alt;
    case RTD::ksoCtrlAlt:
        return ctrl && alt;
    case RTD::ksoNotActive:
    default:
        return false;
    }
}
}
