#pragma once

#include <QList>
#include <QPolygonF>
#include <QRectF>

// How the diagram draws a join line so that it can be followed: straight between two boxes when
// nothing stands between them, otherwise along horizontal and vertical runs around every other
// box, leaving a box at the row of its column.
namespace Qb {

// The line from box `from` (at height `fromY`, a row of its column) to box `to` (at `toY`),
// keeping `margin` away from every box: its points from the first box's edge to the second's.
// Each line of a diagram takes a margin of its own, so lines that run side by side do not merge.
QPolygonF routeJoin(const QList<QRectF>& boxes, int from, double fromY, int to, double toY, double margin);

} // namespace Qb
