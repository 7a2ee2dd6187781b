/*
 * Declares TCursor, a stored cursor number that converts to and from qint32 and is registered as a
 * Qt metatype, along with the named cursor constants and the call that registers those names for
 * streaming.
 */
#pragma once

#include <QMetaType>
#include <Qt>

// A mouse cursor as reports store it: 0 the default, negative numbers the standard shapes.
struct TCursor {
    qint32 value = 0;

    constexpr TCursor() = default;
    constexpr TCursor(qint32 v) : value(v) {}
    constexpr operator qint32() const { return value; }
    friend constexpr bool operator==(TCursor a, TCursor b) { return a.value == b.value; }

    Qt::CursorShape toQt() const;
};
Q_DECLARE_METATYPE(TCursor)

namespace Cursors {
// -5 has no name here, so a stored -5 turns into the arrow in toQt.
inline constexpr qint32 crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNESW = -6,
                        crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11, crDrag = -12,
                        crNoDrop = -13, crHSplit = -14, crVSplit = -15, crMultiDrag = -16, crSQLWait = -17, crNo = -18,
                        crAppStart = -19, crHelp = -20, crHandPoint = -21, crSizeAll = -22;
}

void registerCursorIdents();
