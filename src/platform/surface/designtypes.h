#pragma once

#include <QObject>

// Enumerations of the design surface whose identifiers are stored (rtdSnapToGrid, gkDelphi,
// ksoCtrl), in their classic order.
namespace RTD {
Q_NAMESPACE

enum TRTDOption {
    rtdProportionalSizing = 0x1,
    rtdCenterSizing = 0x2,
    rtdPropertiesMenuItem = 0x4,
    rtdSnapToGrid = 0x8
};
Q_DECLARE_FLAGS(TRTDOptions, TRTDOption)
Q_FLAG_NS(TRTDOptions)

enum TGrabHandleKind {
    gkHighContrast,
    gkDelphi,
    gk3D
};
Q_ENUM_NS(TGrabHandleKind)

// When a designer key acts: never, always, or only with Ctrl, Alt, or Ctrl and Alt held.
enum TKeySupportOptions {
    ksoNotActive,
    ksoActive,
    ksoCtrl,
    ksoAlt,
    ksoCtrlAlt
};
Q_ENUM_NS(TKeySupportOptions)

// What the left button is dragging.
enum class DragState {
    None,
    Move,
    Size,
    Band
};

// What an undo record takes back; the numbers are the classic kind bytes.
enum class UndoKind : quint8 {
    Move = 1,
    Size = 2,
    PropertiesChanged = 3,
    Delete = 4,
    Insert = 5
};
}
Q_DECLARE_OPERATORS_FOR_FLAGS(RTD::TRTDOptions)
