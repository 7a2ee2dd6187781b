#pragma once

#include "platform/controls/control.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

// One input event as the design surface reasons about it, made by the design server from a Qt
// event before any widget sees it. The point is the event's own screen position (never the
// cursor's position when the record is handled), so recorded and synthetic events act exactly
// where they say.
struct TDesignMessage {
    enum class Kind {
        MouseMove,
        LButtonDown,
        LButtonUp,
        LButtonDblClk,
        RButtonDown,
        RButtonUp,
        RButtonDblClk,
        MButtonDown,
        MButtonUp,
        MButtonDblClk,
        KeyDown,
        KeyUp,
        // The window system's request for a context menu, which follows a right click.
        ContextMenu,
    };

    Kind kind = Kind::MouseMove;
    // The widget Qt delivers the event to: the widget under the mouse, the one that grabbed it
    // during a drag, or the focus widget for keys.
    QPointer<QWidget> target;
    QPoint globalPos;
    TShiftState shift;
    // The virtual-key code of a key message (0 for other keys and other messages); a designer
    // handler may change it.
    quint16 key = 0;
    // Set by the designer: the event is consumed and never reaches its widget.
    bool handled = false;

    bool isMouse() const { return kind != Kind::KeyDown && kind != Kind::KeyUp; }
    bool isButtonDown() const
    {
        return kind == Kind::LButtonDown || kind == Kind::LButtonDblClk || kind == Kind::RButtonDown
               || kind == Kind::RButtonDblClk || kind == Kind::MButtonDown || kind == Kind::MButtonDblClk;
    }
};
