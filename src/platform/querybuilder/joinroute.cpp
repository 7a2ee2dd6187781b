/*
 * Computes the polyline of a join line between two boxes of the diagram. routeJoin first tries the
 * straight segment between the boxes' facing edges. When another box stands in the way, it builds
 * a Grid for each of the four pairs of exit sides and keeps the cheapest route. Grid::route finds
 * that route with a shortest-path search along the grid lines, charging kTurnCost per corner, and
 * simplified then drops the points in the middle of straight runs. Nothing is kept between calls:
 * each Grid is built and discarded inside routeJoin.
 */
#include "platform/querybuilder/joinroute.h"

#include <QLineF>

#include <algorithm>
#include <limits>
#include <queue>
#include <vector>

namespace Qb {

namespace {

// A corner costs as much as this many pixels of line: a line with fewer corners reads better.
constexpr double kTurnCost = 60;
// A straight line passes a box no closer than this.
constexpr double kStraightClearance = 2;

// True when either end lies in the box or the segment meets one of its four edges; a segment lying
// wholly inside meets no edge but is caught by the first test.
bool crosses(const QLineF& line, const QRectF& box)
{
    if (box.contains(line.p1()) || box.contains(line.p2()))
        return true;
    const QLineF edges[] = {{box.topLeft(), box.topRight()},
                            {box.topRight(), box.bottomRight()},
                            {box.bottomRight(), box.bottomLeft()},
                            {box.bottomLeft(), box.topLeft()}};
    for (const QLineF& edge : edges)
        if (line.intersects(edge) == QLineF::BoundedIntersection)
            return true;
    return false;
}

// The free space between the boxes, each grown by the margin: lines run along the grown boxes'
// edges and the lines through the ends of the route.
class Grid
{
public:
    // The candidate lines are the grown boxes' edges plus the x and y of each end, sorted and
    // deduplicated, so indexOf finds each end exactly and route only ever moves along these lines.
    Grid(const QList<QRectF>& boxes, double margin, const QList<QPointF>& ends)
    {
        for (const QRectF& b : boxes) {
            const QRectF wall = b.adjusted(-margin, -margin, margin, margin);
            m_walls << wall;
            m_xs.push_back(wall.left());
            m_xs.push_back(wall.right());
            m_ys.push_back(wall.top());
            m_ys.push_back(wall.bottom());
        }
        for (const QPointF& p : ends) {
            m_xs.push_back(p.x());
            m_ys.push_back(p.y());
        }
        for (std::vector<double>* v : {&m_xs, &m_ys}) {
            std::sort(v->begin(), v->end());
            v->erase(std::unique(v->begin(), v->end()), v->end());
        }
    }

    // The shortest way from `start` to `goal` (both points of the grid), leaving and reaching
    // them horizontally; empty when there is none. `cost` gets its length with its corners.
    QList<QPointF> route(QPointF start, QPointF goal, double& cost) const
    {
        const int nx = int(m_xs.size()), ny = int(m_ys.size());
        const int sx = indexOf(m_xs, start.x()), sy = indexOf(m_ys, start.y());
        const int gx = indexOf(m_xs, goal.x()), gy = indexOf(m_ys, goal.y());
        cost = std::numeric_limits<double>::infinity();
        // No route when an end is not a grid point or lies strictly inside a grown box.
        if (sx < 0 || sy < 0 || gx < 0 || gy < 0 || blocked(start.x(), start.y()) || blocked(goal.x(), goal.y()))
            return {};
        // A state is a grid point and whether the line arrived there horizontally (0) or not (1).
        auto id = [&](int x, int y, int dir) { return (x * ny + y) * 2 + dir; };
        // States are numbered (x * ny + y) * 2 + dir: with ny = 5, the point (2, 3) reached
        // vertically is (10 + 3) * 2 + 1 = 27, which decodes back as 27 % 2 = 1, 27 / 2 / 5 = 2,
        // 27 / 2 % 5 = 3.
        std::vector<double> dist(size_t(nx) * ny * 2, std::numeric_limits<double>::infinity());
        std::vector<int> previous(dist.size(), -1);
        using Entry = std::pair<double, int>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        // The search starts as if it had arrived horizontally, so a first vertical step pays a
        // corner and the line tends to leave its box horizontally.
        dist[id(sx, sy, 0)] = 0;
        open.push({0, id(sx, sy, 0)});
        int best = -1;
        while (!open.empty()) {
            const auto [d, state] = open.top();
            open.pop();
            // A state can be queued several times; an entry whose distance has since been lowered
            // is stale and skipped.
            if (d > dist[state])
                continue;
            const int dir = state % 2, x = state / 2 / ny, y = state / 2 % ny;
            // The goal is not expanded. Arriving vertically adds one more corner, since the line
            // must turn to enter the box horizontally, and the lowest such total wins.
            if (x == gx && y == gy) {
                const double total = d + (dir == 1 ? kTurnCost : 0);
                if (total < cost) {
                    cost = total;
                    best = state;
                }
                continue;
            }
            // Each step goes to the neighbouring grid line; its third value is the direction it
            // arrives in.
            const int steps[4][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 1}, {0, -1, 1}};
            for (const auto& step : steps) {
                const int x2 = x + step[0], y2 = y + step[1], dir2 = step[2];
                if (x2 < 0 || x2 >= nx || y2 < 0 || y2 >= ny)
                    continue;
                const double ax = m_xs[size_t(x)], ay = m_ys[size_t(y)];
                const double bx = m_xs[size_t(x2)], by = m_ys[size_t(y2)];
                // A step is refused when its end is inside a grown box or the run between the two
                // lines passes through one.
                if (blocked(bx, by) || (dir2 == 0 ? rowBlocked(ay, ax, bx) : columnBlocked(ax, ay, by)))
                    continue;
                // Length plus a corner on each change of direction: a route of 200 pixels with two
                // corners costs 200 + 2 * 60 = 320.
                const double d2 = d + std::abs(bx - ax) + std::abs(by - ay) + (dir2 != dir ? kTurnCost : 0);
                const int next = id(x2, y2, dir2);
                if (d2 < dist[size_t(next)]) {
                    dist[size_t(next)] = d2;
                    previous[size_t(next)] = state;
                    open.push({d2, next});
                }
            }
        }
        QList<QPointF> points;
        // Walks back through previous from the best goal state to the start, whose previous is -1;
        // while best is still -1 nothing is added and the route is empty.
        for (int s = best; s >= 0; s = previous[size_t(s)])
            points.prepend(QPointF(m_xs[size_t(s / 2 / ny)], m_ys[size_t(s / 2 % ny)]));
        return points;
    }

private:
    static int indexOf(const std::vector<double>& v, double value)
    {
        const auto it = std::lower_bound(v.begin(), v.end(), value);
        // -1 when the value is not exactly one of the lines.
        return it != v.end() && *it == value ? int(it - v.begin()) : -1;
    }
    // Inside a grown box (its edges are free).
    bool blocked(double x, double y) const
    {
        // The strict comparisons leave each wall's edges free, so an end placed on a grown box's
        // edge is reachable.
        return std::any_of(m_walls.begin(), m_walls.end(), [&](const QRectF& w) {
            return w.left() < x && x < w.right() && w.top() < y && y < w.bottom();
        });
    }
    bool rowBlocked(double y, double x1, double x2) const
    {
        const double lo = std::min(x1, x2), hi = std::max(x1, x2);
        return std::any_of(m_walls.begin(), m_walls.end(), [&](const QRectF& w) {
            // A horizontal run at y is blocked by a wall whose open height holds y and whose width
            // overlaps the run by more than a point.
            return w.top() < y && y < w.bottom() && w.left() < hi && w.right() > lo;
        });
    }
    bool columnBlocked(double x, double y1, double y2) const
    {
        const double lo = std::min(y1, y2), hi = std::max(y1, y2);
        return std::any_of(m_walls.begin(), m_walls.end(), [&](const QRectF& w) {
            return w.left() < x && x < w.right() && w.top() < hi && w.bottom() > lo;
        });
    }

    QList<QRectF> m_walls;
    std::vector<double> m_xs, m_ys;
};

// Drops the points in the middle of a straight run.
QPolygonF simplified(const QList<QPointF>& points)
{
    QPolygonF out;
    for (const QPointF& p : points) {
        if (out.size() >= 2) {
            const QPointF a = out.at(out.size() - 2), b = out.last();
            // Three points on one vertical or horizontal line lose the middle one: (0,0), (10,0),
            // (20,0) keeps (0,0) and (20,0).
            if ((a.x() == b.x() && b.x() == p.x()) || (a.y() == b.y() && b.y() == p.y()))
                out.removeLast();
        }
        // Also skips a point equal to the last one kept.
        if (out.isEmpty() || out.last() != p)
            out << p;
    }
    return out;
}

} // namespace

QPolygonF routeJoin(const QList<QRectF>& boxes, int from, double fromY, int to, double toY, double margin)
{
    const QRectF a = boxes.at(from), b = boxes.at(to);
    // When a's centre is at or left of b's, the line runs from a's right edge to b's left edge;
    // otherwise from a's left edge to b's right edge.
    const bool aLeft = a.center().x() <= b.center().x();
    const QLineF straight(QPointF(aLeft ? a.right() : a.left(), fromY), QPointF(aLeft ? b.left() : b.right(), toY));
    // The two end boxes are shrunk by a pixel so the line's own ends, which lie on their edges,
    // are not counted as crossings; every other box is grown by kStraightClearance.
    bool clear = !crosses(straight, a.adjusted(1, 1, -1, -1)) && !crosses(straight, b.adjusted(1, 1, -1, -1));
    for (int k = 0; k < boxes.size() && clear; ++k)
        if (k != from && k != to)
            clear = !crosses(straight, boxes.at(k).adjusted(-kStraightClearance, -kStraightClearance,
                                                            kStraightClearance, kStraightClearance));
    if (clear)
        return QPolygonF({straight.p1(), straight.p2()});

    // Around the boxes, leaving each box from the side that gives the shorter way.
    QPolygonF best;
    double bestCost = std::numeric_limits<double>::infinity();
    for (bool aRight : {true, false}) {
        for (bool bRight : {true, false}) {
            const QPointF edgeA(aRight ? a.right() : a.left(), fromY), edgeB(bRight ? b.right() : b.left(), toY);
            // The route starts and ends margin beyond the chosen edge, which puts each end on its
            // own grown box's edge, a free line of the grid.
            const QPointF outA(edgeA.x() + (aRight ? margin : -margin), fromY);
            const QPointF outB(edgeB.x() + (bRight ? margin : -margin), toY);
            double cost = 0;
            // A new Grid per pair, since each pair's ends are grid lines too.
            const QList<QPointF> way = Grid(boxes, margin, {outA, outB}).route(outA, outB, cost);
            // The two stubs from the edges add 2 * margin; a later pair that only ties keeps the
            // earlier one.
            if (way.isEmpty() || cost + 2 * margin >= bestCost)
                continue;
            bestCost = cost + 2 * margin;
            best = simplified(QList<QPointF>{edgeA} + way + QList<QPointF>{edgeB});
        }
    }
    // When no pair finds a route, the straight line is drawn anyway.
    return best.isEmpty() ? QPolygonF({straight.p1(), straight.p2()}) : best;
}

} // namespace Qb
