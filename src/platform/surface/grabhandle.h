#pragma once

#include "platform/surface/designgeometry.h"

#include <QPointer>
#include <QWidget>

class QPainter;

class TControl;

// What a handle asks of the designer that made it (TRTDesigner).
class TGrabHandleOwner
{
public:
    virtual bool isDestroying() const = 0;
    virtual RTD::TGrabHandleKind GrabHandleKind() const = 0;

protected:
    ~TGrabHandleOwner() = default;
};

// One of the eight 5 x 5 squares around the single selected control, which the mouse drags to
// size it. A handle is a small widget of its own laid into the selected control's parent; it owns
// nothing of the form and holds the control it is attached to by a guarded pointer. Its Qt parent
// is that container's widget, so a handle never outlives the container it sits in; the designer
// holds its handles by guarded pointers too.
class TGrabHandle : public QWidget
{
    Q_OBJECT

public:
    // `designer` is a QObject as well; the handle holds it by a guarded pointer.
    TGrabHandle(TGrabHandleOwner* designer, int position, QWidget* parent);

    int HandlePosition() const { return m_position; }
    // Stores the position and sets the cursor of that position; 8 and above are only stored.
    void SetHandlePosition(int position);
    TControl* control() const { return m_control; }
    const TGrabHandleOwner* designer() const;

    // Moves the handle into the control's parent and places it; nullptr detaches it.
    void AttachTo(TControl* control);
    // Places the handle around its control again (after the control moved or was resized).
    void UpdatePosition();

    // A filled square with a one-pixel 3D frame: a handle, or a mark of a multiple selection.
    static void paintSquare(QPainter& painter, const QRect& square, const DesignGeometry::HandleColors& colors);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QObject> m_designer;
    QPointer<TControl> m_control;
    int m_position = 0;
};
