/*
 * Tests the pure geometry helpers behind the designer surface: grid snapping, grab-handle
 * placement, resize rectangles, modifier-key gates, selection bands and overlap. Each test pins
 * exact numbers, so a change to a helper's rounding or ordering shows up as a named failing case.
 */
#include "platform/surface/designgeometry.h"

#include <gtest/gtest.h>

namespace {

using namespace DesignGeometry;

TEST(DesignGeometry, SnappingRoundsHalvesToEven)
{
    // Grid 4: 7 -> 8, 6 -> 8 (1.5 -> 2), 10 -> 8 (2.5 -> 2), 2 -> 0 (0.5 -> 0), and the same below zero.
    const struct {
        int delta;
        int snapped;
    } cases[] = {{7, 8}, {6, 8}, {10, 8}, {2, 0}, {0, 0}, {-2, 0}, {-6, -8}, {-10, -8}, {14, 16}};
    for (const auto& c : cases) {
        // The same delta goes in as x and y, so one case checks both axes.
        EXPECT_EQ(snapToGrid({c.delta, c.delta}, 4, 4), QPoint(c.snapped, c.snapped)) << "delta " << c.delta;
    }
    // A grid step of 0 has nothing to round to.
    EXPECT_EQ(snapToGrid({7, 7}, 0, 0), QPoint(7, 7));
}

TEST(DesignGeometry, GrabHandlesSitOnCornersAndMidpoints)
{
    const QRect bounds(10, 20, 100, 50);
    // Handles run clockwise from the top left. Each is 5 wide, so corners sit 2 before the left
    // edge and 3 before the right: 10 - 2 = 8 and 10 + 100 - 3 = 107. Middles sit at 10 + (100 -
    // 5) div 2 = 57 and 20 + (50 - 5) div 2 = 42.
    const QPoint expected[8] = {{8, 18}, {57, 18}, {107, 18}, {107, 42}, {107, 67}, {57, 67}, {8, 67}, {8, 42}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(grabHandleRect(i, bounds), QRect(expected[i], QSize(5, 5))) << "handle " << i;
    }
    // Width 6: (6 - 5) div 2 is 0, so the middle handles start at the control's left.
    EXPECT_EQ(grabHandleRect(1, QRect(30, 0, 6, 6)).x(), 30);
    // A control narrower than a handle: the division truncates toward zero, (2 - 5) div 2 = -1.
    EXPECT_EQ(grabHandleRect(5, QRect(30, 0, 2, 2)).x(), 29);
}

TEST(DesignGeometry, SizeRectangles)
{
    // The box's 2:1 ratio drives the proportional cases: a width of 110 brings a height of 55.
    const QRect box(0, 0, 100, 50);
    const struct {
        const char* what;
        int handle;
        QPoint delta;
        bool proportional;
        bool center;
        QRect expected;
    } cases[] = {
        {"proportional bottom right, dy < dx", 4, {10, 2}, true, false, {0, 0, 110, 55}},
        {"proportional bottom right, dx < dy", 4, {2, 10}, true, false, {0, 0, 120, 60}},
        {"proportional top left", 0, {10, 2}, true, false, {4, 2, 96, 48}},
        {"free top left", 0, {10, 2}, false, false, {10, 2, 90, 48}},
        {"centre right middle", 3, {10, 0}, false, true, {-10, 0, 120, 50}},
        {"centre bottom middle", 5, {0, 4}, false, true, {0, -4, 100, 58}},
        {"left middle", 7, {-6, 9}, true, false, {-6, 0, 106, 50}},
        {"proportional top right", 2, {10, 0}, true, false, {0, -5, 110, 55}},
        {"proportional bottom left", 6, {-10, 0}, true, false, {-10, 0, 110, 55}},
    };
    // For the top-left case, dy 2 gives height 48, width follows at 96, and the left edge moves by
    // 4. Side handles ignore the other axis: the left-middle case drops dy 9 and keeps the height.
    for (const auto& c : cases)
        EXPECT_EQ(computeSizeRect(c.handle, box, c.delta, c.proportional, c.center), c.expected) << c.what;
}

TEST(DesignGeometry, SizingAControlWithoutWidthOrHeightDoesNotDivideByZero)
{
    for (const QRect& flat : {QRect(5, 5, 0, 40), QRect(5, 5, 40, 0), QRect(5, 5, 0, 0)}) {
        for (int handle = 0; handle < 8; ++handle) {
            const QRect r = computeSizeRect(handle, flat, {6, 4}, true, true);
            // Without a ratio the handle sizes freely: the same as without proportional sizing.
            EXPECT_EQ(r, computeSizeRect(handle, flat, {6, 4}, false, true)) << handle;
        }
    }
    // With width 0 the bottom-right handle just adds the delta: 0 + 6 and 40 + 4.
    EXPECT_EQ(computeSizeRect(4, QRect(0, 0, 0, 40), {6, 4}, true, false), QRect(0, 0, 6, 44));
}

TEST(DesignGeometry, KeyGates)
{
    // The four shift states give each option's full truth table. Ctrl-only and Alt-only options
    // also pass when both keys are held; ksoCtrlAlt passes only with both.
    const TShiftState none, ctrl(Input::ssCtrl), alt(Input::ssAlt), both(Input::ssCtrl | Input::ssAlt);
    const struct {
        RTD::TKeySupportOptions option;
        bool none, ctrl, alt, both;
    } cases[] = {
        {RTD::ksoNotActive, false, false, false, false}, {RTD::ksoActive, true, true, true, true},
        {RTD::ksoCtrl, false, true, false, true},        {RTD::ksoAlt, false, false, true, true},
        {RTD::ksoCtrlAlt, false, false, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keyGate(c.option, none), c.none) << c.option;
        EXPECT_EQ(keyGate(c.option, ctrl), c.ctrl) << c.option;
        EXPECT_EQ(keyGate(c.option, alt), c.alt) << c.option;
        EXPECT_EQ(keyGate(c.option, both), c.both) << c.option;
    }
}

TEST(DesignGeometry, BandAndOverlap)
{
    // The band is normalised whichever corner comes first: x spans 10..50 and y spans 40..60.
    EXPECT_EQ(bandRect({50, 40}, {10, 60}), QRect(10, 40, 40, 20));
    // Touching edges do not overlap.
    EXPECT_FALSE(strictlyOverlaps(QRect(0, 0, 10, 10), QRect(10, 0, 5, 5)));
    EXPECT_TRUE(strictlyOverlaps(QRect(0, 0, 10, 10), QRect(9, 9, 5, 5)));
    // The clamp holds the point inside the rect, so the far edge is 99 (right() of a 100-wide
    // rect), not 100.
    EXPECT_EQ(clampToRect({-5, 500}, QRect(0, 0, 100, 100)), QPoint(0, 99));
}

} // namespace
