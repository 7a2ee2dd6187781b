#include "platform/querybuilder/joinroute.h"

#include <QLineF>

#include <gtest/gtest.h>

using Qb::routeJoin;

namespace {

// Whether a segment passes through the inside of a box (running along its edge does not).
bool passesThrough(const QLineF& segment, const QRectF& box)
{
    const QRectF inside = box.adjusted(1, 1, -1, -1);
    for (int step = 0; step <= 100; ++step)
        if (inside.contains(segment.pointAt(step / 100.0)))
            return true;
    return false;
}

// Checks a route: it starts on the first box's edge at its row and ends on the second's, and
// passes through no box.
void expectRoute(const QList<QRectF>& boxes, int from, double fromY, int to, double toY, double margin)
{
    const QPolygonF route = routeJoin(boxes, from, fromY, to, toY, margin);
    ASSERT_GE(route.size(), 2);
    const QRectF a = boxes.at(from), b = boxes.at(to);
    EXPECT_TRUE(route.first().x() == a.left() || route.first().x() == a.right());
    EXPECT_EQ(route.first().y(), fromY);
    EXPECT_TRUE(route.last().x() == b.left() || route.last().x() == b.right());
    EXPECT_EQ(route.last().y(), toY);
    for (int i = 0; i + 1 < route.size(); ++i)
        for (const QRectF& box : boxes)
            EXPECT_FALSE(passesThrough(QLineF(route.at(i), route.at(i + 1)), box))
                << "segment " << i << " through the box at " << box.x() << "," << box.y();
}

// Four boxes in a row, as a statement of four tables is laid out, and two rows of them.
QList<QRectF> row()
{
    return {QRectF(20, 20, 190, 166), QRectF(250, 20, 190, 184), QRectF(480, 20, 190, 310), QRectF(710, 20, 190, 94)};
}

QList<QRectF> twoRows()
{
    return row() << QRectF(20, 380, 190, 94) << QRectF(250, 380, 190, 76);
}

} // namespace

TEST(JoinRoute, NeighboursAreJoinedStraight)
{
    const QPolygonF route = routeJoin(row(), 0, 100, 1, 60, 8);
    EXPECT_EQ(route, QPolygonF({QPointF(210, 100), QPointF(250, 60)}));
}

TEST(JoinRoute, LinesGoAroundTheBoxesBetween)
{
    struct Case {
        const char* name;
        QList<QRectF> boxes;
        int from;
        double fromY;
        int to;
        double toY;
    } cases[] = {
        {"past two boxes of a row", row(), 0, 150, 3, 50},
        {"back along the row", row(), 3, 50, 0, 150},
        {"from the second row past the first", twoRows(), 4, 420, 3, 60},
        {"under a tall box", twoRows(), 5, 400, 2, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (double margin : {8.0, 13.0, 18.0})
            expectRoute(c.boxes, c.from, c.fromY, c.to, c.toY, margin);
    }
}

TEST(JoinRoute, LinesWithTheirOwnMarginsDoNotMerge)
{
    // Two lines from the same box to the same far box: their runs never lie on one another.
    const QPolygonF a = routeJoin(row(), 0, 60, 3, 50, 8);
    const QPolygonF b = routeJoin(row(), 0, 80, 3, 70, 13);
    for (int i = 0; i + 1 < a.size(); ++i)
        for (int j = 0; j + 1 < b.size(); ++j) {
            const QLineF s(a.at(i), a.at(i + 1)), t(b.at(j), b.at(j + 1));
            const bool sameColumn = s.dx() == 0 && t.dx() == 0 && s.x1() == t.x1();
            const bool sameRow = s.dy() == 0 && t.dy() == 0 && s.y1() == t.y1();
            EXPECT_FALSE(sameColumn || sameRow) << "segments " << i << " and " << j;
        }
}
