// Mouse, keyboard and dragging of the design surface: everything DesignerMessage does.

#include "platform/surface/rtdesigner.h"

#include "platform/controls/form.h"
#include "platform/controls/menus.h"
#include "platform/surface/designgeometry.h"
#include "platform/surface/grabhandle.h"

#include <QApplication>

namespace {

using Kind = TDesignMessage::Kind;

// Screen rectangle of a control: its widget's top-left mapped to global coordinates, with the
// control's own Width and Height. A control without a widget gets a rectangle of that size at the
// origin.
QRect screenRect(const TControl* c)
{
    return QRect(c->widget() ? c->widget()->mapToGlobal(QPoint(0, 0)) : QPoint(), QSize(c->Width(), c->Height()));
}

// Screen rectangle of a container's client widget, where its children lie. It is an empty QRect
// when there is no client widget, which ClipCursorTo then intersects or uses as it is.
QRect clientScreenRect(const TWinControl* c)
{
    QWidget* client = c->clientWidget();
    return client ? QRect(client->mapToGlobal(QPoint(0, 0)), client->size()) : QRect();
}

// Virtual-key codes of the keys the designer knows.
enum : quint16 {
    // Codes as the key field of a design message carries them. Letters are matched in keyDown by
    // their upper and lower case character codes instead.
    vkEscape = 27,
    vkLeft = 37,
    vkUp = 38,
    vkRight = 39,
    vkDown = 40,
    vkInsert = 45,
    vkDelete = 46,
};

} // namespace

// ---- Hit testing -------------------------------------------------------------------------

TRTDesigner::Hit TRTDesigner::ControlAtCursor(const TDesignMessage& msg) const
{
    // A Hit holds either a grab handle or a control. An empty Hit tells DesignerMessage that the
    // point is not on the design.
    Hit hit;
    const QPoint p = msg.globalPos;
    if (!msg.isMouse()) {
        // A key goes to the focused control; it has no point of its own.
        hit.control = TControl::controlOf(msg.target);
        return hit;
    }
    // Grab handles are tested first, so a visible handle takes the point even where a control's
    // widget lies beneath it.
    for (const auto& h : m_handles) {
        if (h && h->isVisible() && QRect(h->mapToGlobal(QPoint(0, 0)), h->size()).contains(p)) {
            hit.handle = h;
            return hit;
        }
    }
    // The widget Qt delivers to is the visible one under the point, except while the mouse is
    // grabbed by a drag: then the search starts at the base control.
    TControl* c = TControl::controlOf(msg.target);
    // fromBase is true only while a drag runs and the point lies inside the base control's screen
    // rectangle. Otherwise the search starts at the widget the message was delivered to.
    const bool fromBase = m_drag != RTD::DragState::None && m_base && screenRect(m_base).contains(p);
    // The scroll bars of a scrolled base control are its own, not part of the design: they scroll.
    if (!fromBase && c == m_base && m_base->clientWidget() && msg.target
        && !m_base->clientWidget()->isAncestorOf(msg.target) && msg.target != m_base->clientWidget()
        && msg.target != m_base->widget())
        return hit;
    if (fromBase)
        c = m_base;
    // Descends from the starting container into its children, topmost first (the last in the
    // controls list), until the point falls on no child or the control found holds none. The
    // deepest control under the point wins.
    while (auto* container = qobject_cast<TWinControl*>(c)) {
        TControl* found = nullptr;
        const QList<TControl*> children = container->controls();
        for (int i = int(children.size()) - 1; i >= 0; --i) {
            TControl* child = children.at(i);
            // During a drag, hidden widgets are skipped, since the search did not start at the
            // visible widget Qt delivered to.
            if (!child->widget() || (fromBase && !child->widget()->isVisible()))
                continue;
            if (screenRect(child).contains(p)) {
                found = child;
                break;
            }
        }
        if (!found)
            break;
        c = found;
    }
    hit.control = c;
    return hit;
}

// A handle stands for the control it is attached to, or for the base control when it has none.
TControl* TRTDesigner::hitControl(const Hit& hit) const
{
    if (hit.handle)
        return hit.handle->control() ? hit.handle->control() : static_cast<TControl*>(m_base.data());
    return hit.control;
}

// Converts a global point into the client coordinates of the hit control. With no control, the
// global point comes back unchanged.
QPoint TRTDesigner::clientPoint(const Hit& hit, const QPoint& global) const
{
    TControl* c = hitControl(hit);
    return c ? c->ScreenToClient(global) : global;
}

// ---- Dispatch ----------------------------------------------------------------------------

void TRTDesigner::DesignerMessage(TDesignMessage& msg)
{
    // Cleared first, so every early return leaves the message to the designed control.
    msg.handled = false;
    if (m_destroying || !m_editMode || !m_base)
        return;
    // The drag point is held inside the rectangle the drag may use.
    if (m_clipping && msg.isMouse())
        msg.globalPos = DesignGeometry::clampToRect(msg.globalPos, m_clipRect);
    Hit hit = ControlAtCursor(msg);
    // A point off the design is ignored, except during a drag, which then goes on as if the point
    // were over the base control.
    if (!hit) {
        if (!isDragging())
            return;
        hit.control = m_base;
    }
    // Outside a drag, a hit on a nested component is lifted to its nearest ancestor owned by the
    // design root, so a press on part of a composite control selects that control. A form is never
    // taken this way.
    if (hit.control && hit.control != m_base && !isDragging()) {
        if (qobject_cast<TCustomForm*>(hit.control))
            return;
        const TComponent* root = DesignRoot();
        while (hit.control && hit.control != m_base && hit.control->Owner() != root)
            hit.control = hit.control->Parent();
        if (!hit.control)
            return;
    }
    // A hit counts only when it is a handle, the base control, or a control IsDesignable accepts.
    const bool accepted = hit.handle || hit.control == m_base || IsDesignable(hit.control);
    if (!accepted) {
        // A drag always ends where it began, on this surface.
        if (!isDragging())
            return;
        // During a drag, a control that does not count is replaced by the base control, so the
        // drag still ends on this surface.
        hit = Hit{m_base, nullptr};
    }

    switch (msg.kind) {
    case Kind::MouseMove:
        mouseMove(msg, hit);
        break;
    case Kind::LButtonUp:
        leftButtonUp(msg, hit);
        break;
    case Kind::LButtonDown:
        leftButtonDown(msg, hit);
        break;
    case Kind::LButtonDblClk:
    case Kind::RButtonDblClk:
        doubleClick(msg, hit);
        break;
    case Kind::RButtonDown:
        rightButtonDown(msg, hit);
        break;
    case Kind::RButtonUp:
        // A right release is reported through OnMouseDown with the right button; nothing else acts
        // on it.
        if (OnMouseDown) {
            const QPoint local = clientPoint(hit, msg.globalPos);
            OnMouseDown(this, hitControl(hit), Input::mbRight, msg.shift, local.x(), local.y());
        }
        break;
    case Kind::KeyDown:
        // Keys reach keyDown only while m_acceptedClick holds; a press that OnCheckIfDesigning
        // turns down clears it, and so does a delete.
        if (m_acceptedClick)
            keyDown(msg);
        break;
    case Kind::KeyUp:
        // Key releases reach keyUp only when no designed control has the focus.
        if (!activeDesignedControl())
            keyUp(msg);
        break;
    case Kind::ContextMenu:
        // The designer's own menu stands for the window system's context menu.
        msg.handled = true;
        break;
    default:
        break;
    }
}

// Returns the form's ActiveControl unless that is the form itself. Otherwise it returns the focus
// widget's control when the form contains it and it is neither the form nor the base control, and
// nullptr in every other case.
TControl* TRTDesigner::activeDesignedControl() const
{
    TCustomForm* form = DesignForm();
    if (!form)
        return nullptr;
    if (TControl* active = form->ActiveControl(); active && active != form)
        return active;
    TControl* focused = TControl::controlOf(QApplication::focusWidget());
    if (focused && focused != form && focused != m_base && form->ContainsControl(focused))
        return focused;
    return nullptr;
}

void TRTDesigner::clearActiveControl()
{
    TCustomForm* form = DesignForm();
    if (!form)
        return;
    TControl* active = activeDesignedControl();
    if (form->ActiveControl())
        form->SetActiveControl(nullptr);
    // No designed control keeps the keyboard focus: it goes to the base control.
    if (active && IsDesignable(active) && m_base && m_base->widget())
        m_base->widget()->setFocus(Qt::OtherFocusReason);
}

// ---- Mouse -------------------------------------------------------------------------------

void TRTDesigner::leftButtonDown(TDesignMessage& msg, const Hit& hit)
{
    // A handler of this press may open a modal window (a message box); the release then went to
    // that window, and the press must not go on into a drag that would hold the mouse after it.
    const quint64 modalBefore = m_modalWindows;
    // pressLost compares the modal window count taken at the press with the current one, which
    // ModalWindowOpening raises.
    const auto pressLost = [&] { return m_modalWindows != modalBefore; };
    // m_dragStart is the screen point from which mouseMove measures m_delta. m_delta starts at
    // zero, so a release without motion moves nothing.
    m_dragStart = msg.globalPos;
    m_delta = QPoint();
    const QPoint local = clientPoint(hit, msg.globalPos);
    // There are three paths. A grab handle starts a size drag, the base control inserts or starts
    // a band, and any other control inserts, toggles or starts a move.
    if (hit.handle) {
        if (m_selection.isEmpty())
            return;
        m_acceptedClick = true;
        m_drag = RTD::DragState::Size;
        m_dragHandle = hit.handle->HandlePosition();
        // With one control selected, its handles hide while sizing and the feedback frame stands
        // for it.
        if (m_selection.size() == 1)
            SetGrabHandlesVisible(false);
        // m_sizeRect starts at the first selected control's bounds, and mouseMove recomputes it
        // from there.
        m_sizeRect = m_selection.first()->BoundsRect();
        refreshFeedback();
        msg.handled = true;
    } else if (hit.control == m_base) {
        m_acceptedClick = true;
        // InsertControlAt returns true only when OnInsertQuery names a class; the new control is
        // then already selected.
        bool inserted = InsertControlAt(m_base, local.x(), local.y());
        // Reset before OnMouseDown so that a ClickMadeControl call from inside the handler can be
        // seen afterwards.
        m_clickMade = false;
        if (OnMouseDown)
            OnMouseDown(this, m_base, Input::mbLeft, msg.shift, local.x(), local.y());
        if (m_clickMade)
            inserted = selectMadeControl();
        if (!inserted && m_base) {
            // The handler may keep the selection (clear false) or refuse the band frame (drawFrame
            // false); both default to true.
            bool clear = true, drawFrame = true;
            if (OnBaseControlClick && !pressLost())
                OnBaseControlClick(this, clear, drawFrame, msg.shift, local.x(), local.y());
            if (clear)
                ClearSelection();
            if (drawFrame && !pressLost()) {
                m_drag = RTD::DragState::Band;
                refreshFeedback();
            }
        }
    } else {
        TControl* control = hit.control;
        bool isDesigning = true;
        if (OnCheckIfDesigning)
            OnCheckIfDesigning(this, control, local.x(), local.y(), isDesigning);
        // A refused control clears m_acceptedClick, so the release and keys that follow are not
        // acted on.
        m_acceptedClick = isDesigning;
        if (!isDesigning) {
            ClearSelection();
            return;
        }
        clearActiveControl();
        // The guard turns null if a handler frees the control, and the steps that need the control
        // are then skipped.
        QPointer<TControl> guard = control;
        bool inserted = InsertControlAt(control, local.x(), local.y());
        m_clickMade = false;
        if (OnMouseDown && guard)
            OnMouseDown(this, control, Input::mbLeft, msg.shift, local.x(), local.y());
        if (m_clickMade)
            inserted = selectMadeControl();
        msg.handled = true;
        // After an insert, or when a modal window took the release, no drag starts and the handles
        // show again.
        if (inserted || pressLost()) {
            m_drag = RTD::DragState::None;
            SetGrabHandlesVisible(true);
        } else if (guard) {
            SetGrabHandlesVisible(false);
            if (msg.shift.testFlag(Input::ssShift)) {
                // Shift toggles the control in the selection instead of dragging.
                if (!isSelected(control))
                    AddToSelection(control);
                else if (m_selection.size() > 1)
                    RemoveFromSelection(control);
                m_drag = RTD::DragState::None;
            } else {
                // A plain press on an unselected control makes it the only selection. A press on a
                // selected control moves the whole selection together.
                DropNestedSelection();
                if (!isSelected(control)) {
                    ClearSelection();
                    AddToSelection(control);
                }
                // Handles attach only when the pressed control is the single selection.
                if (m_selection.size() == 1 && m_selection.first() == control)
                    AttachGrabHandles(control);
                m_drag = m_selection.isEmpty() ? RTD::DragState::None : RTD::DragState::Move;
                // The frames stand for the controls while they move.
                SetGrabHandlesVisible(false);
            }
            refreshFeedback();
        }
    }
    if (!m_base)
        return;
    // A modal window opened by a handler took the release, so the drag set up above is cancelled.
    if (pressLost()) {
        m_drag = RTD::DragState::None;
        refreshFeedback();
        return;
    }
    // A move or size confines the pointer to the first selected control's parent area; a band
    // confines it to the base control.
    if ((m_drag == RTD::DragState::Move || m_drag == RTD::DragState::Size) && !m_selection.isEmpty())
        ClipCursorTo(m_selection.first());
    else if (m_drag == RTD::DragState::Band)
        ClipCursorTo(m_base);
    // The focus goes to the base control, so the keys after the press reach the designer.
    if (m_base->widget())
        m_base->widget()->setFocus(Qt::MouseFocusReason);
}

void TRTDesigner::mouseMove(TDesignMessage& msg, const Hit& hit)
{
    const QPoint local = clientPoint(hit, msg.globalPos);
    // Without a drag, motion only asks OnCheckIfDesigning about the control or handle under the
    // pointer. A refusal also skips the OnMouseMove report.
    if (m_drag == RTD::DragState::None) {
        bool isDesigning = true;
        if (hit.control != m_base && OnCheckIfDesigning) {
            QObject* object = hit.handle ? static_cast<QObject*>(hit.handle) : hit.control;
            OnCheckIfDesigning(this, object, local.x(), local.y(), isDesigning);
        }
        if (!isDesigning)
            return;
        clearActiveControl();
    } else if (!msg.shift.testFlag(Input::ssLeft)) {
        // The button came up where the surface did not see it: the drag ends with the press.
        EndDrag();
        return;
    } else {
        // The delta always runs from the press point, not from the previous move, so snapping is
        // applied to the total and never adds up rounding. A band drag keeps the raw delta.
        QPoint delta = msg.globalPos - m_dragStart;
        if (m_options.testFlag(RTD::rtdSnapToGrid) && m_drag != RTD::DragState::Band)
            delta = DesignGeometry::snapToGrid(delta, m_gridX, m_gridY);
        m_delta = delta;
        // The size rectangle is recomputed from the control's unchanged bounds plus the total
        // delta; the control itself changes only on release.
        if (m_drag == RTD::DragState::Size && !m_selection.isEmpty())
            m_sizeRect = DesignGeometry::computeSizeRect(m_dragHandle, m_selection.first()->BoundsRect(), m_delta,
                                                         m_options.testFlag(RTD::rtdProportionalSizing),
                                                         m_options.testFlag(RTD::rtdCenterSizing));
        refreshFeedback();
    }
    // OnMouseMove gets the point in the hit control's client coordinates and also the point
    // relative to the base control.
    if (OnMouseMove && m_base)
        OnMouseMove(this, hitControl(hit), msg.shift, local.x(), local.y(), m_base->ScreenToClient(msg.globalPos));
}

void TRTDesigner::leftButtonUp(TDesignMessage& msg, const Hit& hit)
{
    // A release after a refused press is ignored altogether, OnMouseUp included.
    if (!m_acceptedClick)
        return;
    // With Shift held, the drag is not applied, since a shifted press toggled the selection
    // instead of starting a drag.
    if (!msg.shift.testFlag(Input::ssShift)) {
        switch (m_drag) {
        case RTD::DragState::Move: {
            // The undo record is pushed before the move, so it holds the positions to return to; a
            // zero delta records nothing.
            const bool moved = !m_delta.isNull() && !m_selection.isEmpty();
            if (moved)
                PushUndo(RTD::UndoKind::Move);
            ApplyMoveDrag();
            if (moved && AfterMove)
                AfterMove(this);
            break;
        }
        case RTD::DragState::Size:
            if (!m_selection.isEmpty()) {
                bool apply = true;
                TControl* sized = m_selection.first();
                // OnApplySize sees the old and new bounds and may veto the resize by clearing
                // apply.
                if (OnApplySize)
                    OnApplySize(this, sized, sized->BoundsRect(), m_sizeRect, apply);
                if (apply)
                    ApplySizeDrag();
            }
            break;
        case RTD::DragState::Band:
            if (m_base && m_base->widget()) {
                // The band is built from the two screen corners in whichever order they came, then
                // shifted into the base widget's coordinates. Ctrl is passed on to SelectInRect.
                const QRect screenBand = DesignGeometry::bandRect(m_dragStart, m_dragStart + m_delta);
                const QRect band(m_base->widget()->mapFromGlobal(screenBand.topLeft()), screenBand.size());
                m_drag = RTD::DragState::None;
                SelectInRect(band, msg.shift.testFlag(Input::ssCtrl));
            }
            break;
        case RTD::DragState::None:
            break;
        }
    }
    // Reset on every path, including a shifted release where the switch did not run.
    m_drag = RTD::DragState::None;
    if (OnMouseUp) {
        const QPoint local = clientPoint(hit, msg.globalPos);
        OnMouseUp(this, hitControl(hit), Input::mbLeft, msg.shift, local.x(), local.y());
    }
    // Ends the pointer confinement and the mouse grab taken at the press.
    ClipCursorTo(nullptr);
    ReshowSelection();
    // The designed control must not take the release as the end of a click of its own.
    msg.handled = hit.control != m_base;
}

// Adds m_delta to the position of every selected control while sizes stay. Example: a delta of
// (16,-8) takes a control at (40,40) to (56,32).
void TRTDesigner::ApplyMoveDrag()
{
    m_drag = RTD::DragState::None;
    for (TControl* c : m_selection)
        c->SetBounds(c->Left() + m_delta.x(), c->Top() + m_delta.y(), c->Width(), c->Height());
    RefreshSelectionMarks();
}

void TRTDesigner::ApplySizeDrag()
{
    if (m_selection.isEmpty())
        return;
    TControl* c = m_selection.first();
    // An undo record is pushed only when the bounds really change. It is taken before SetBounds,
    // so it holds the old bounds.
    if (m_sizeRect != c->BoundsRect())
        PushUndo(RTD::UndoKind::Size);
    m_drag = RTD::DragState::None;
    c->SetBounds(m_sizeRect.x(), m_sizeRect.y(), m_sizeRect.width(), m_sizeRect.height());
    RefreshSelectionMarks();
    if (AfterSized)
        AfterSized(this);
}

// Called from a press handler to report a control it made; leftButtonDown then selects that
// control through selectMadeControl.
void TRTDesigner::ClickMadeControl(TControl* made)
{
    m_clickMade = true;
    m_madeControl = made;
}

// Always returns true, so the caller treats the press as an insert even when nothing could be
// selected.
bool TRTDesigner::selectMadeControl()
{
    m_clickMade = false;
    m_drag = RTD::DragState::None;
    ClearSelection();
    // Only a non-null made control that IsDesignable accepts gets selected and shows its handles.
    if (m_madeControl && IsDesignable(m_madeControl)) {
        AddToSelection(m_madeControl);
        SetGrabHandlesVisible(true);
    }
    m_madeControl.clear();
    refreshFeedback();
    return true;
}

void TRTDesigner::doubleClick(TDesignMessage& msg, const Hit& hit)
{
    if (hit.control && hit.control != m_base && IsDesignable(hit.control)) {
        msg.handled = true;
        if (OnDblClick)
            OnDblClick(this, hit.control);
    }
}

void TRTDesigner::rightButtonDown(TDesignMessage& msg, const Hit& hit)
{
    // A right press first cancels any drag and its confinement.
    m_drag = RTD::DragState::None;
    ClipCursorTo(nullptr);
    msg.handled = true;
    // A right press on a handle only clears the selection; no menu opens.
    if (hit.handle) {
        ClearSelection();
        return;
    }
    if (hit.control == m_base) {
        ClearSelection();
    } else if (!isSelected(hit.control)) {
        ClearSelection();
        AddToSelection(hit.control);
        SetGrabHandlesVisible(true);
    }
    refreshFeedback();
    // The press gave the control the keyboard focus, and the menu gives it back there when it
    // closes: the designer's keys (Delete, Ctrl+C ...) must find the form, as after a left click.
    clearActiveControl();
    // The menu is about the control under the pointer, also when it was one of several selected.
    m_popupControl = hit.control != m_base ? hit.control : nullptr;
    // A handler's menu replaces the built-in one, and when the handler returns none, no menu is
    // shown.
    if (OnGetPopupMenu) {
        TPopupMenu* menu = nullptr;
        OnGetPopupMenu(this, menu);
        if (menu && PopupMenuProc)
            PopupMenuProc(menu, msg.globalPos);
    } else {
        PopulateMenu();
        if (PopupMenuProc)
            PopupMenuProc(m_menu, msg.globalPos);
    }
    // m_popupControl is set only for the time the menu is being shown.
    m_popupControl.clear();
}

void TRTDesigner::EndDrag()
{
    m_drag = RTD::DragState::None;
    ClipCursorTo(nullptr);
    ReshowSelection();
}

// Counted so that leftButtonDown can tell a modal window opened during its handlers. A running
// drag or grab ends at once, so the mouse is not held under the modal window.
void TRTDesigner::ModalWindowOpening()
{
    ++m_modalWindows;
    if (isDragging() || m_mouseGrabber)
        EndDrag();
}

// Stores the control and releases any earlier grab. With a null control, no base control or no
// client widget, clipping is simply turned off.
void TRTDesigner::ClipCursorTo(TControl* control)
{
    m_clipControl = control;
    if (m_mouseGrabber) {
        m_mouseGrabber->releaseMouse();
        m_mouseGrabber.clear();
    }
    if (!control || !m_base || !m_base->clientWidget()) {
        m_clipping = false;
        return;
    }
    // The press went to the widget under the pointer; a size drag hides that widget (the grab
    // handle), after which the window system would deliver the moves and the release elsewhere
    // or nowhere. The surface takes the mouse for the whole drag, as the confinement does.
    if (QWidget* client = m_base->clientWidget(); client->isVisible()) {
        client->grabMouse();
        m_mouseGrabber = client;
    }
    // The area is the base client area narrowed to the parent's client area, or the parent's area
    // alone when the two do not meet. Example: base (0,0,800,600) and parent (700,500,200,200)
    // give (700,500,100,100).
    QRect area = clientScreenRect(m_base);
    if (control != m_base && control->Parent()) {
        const QRect parentArea = clientScreenRect(control->Parent());
        area = parentArea.intersects(area) ? parentArea.intersected(area) : parentArea;
    }
    m_clipRect = area;
    m_clipping = true;
}

// Returns whether a control was made.
bool TRTDesigner::InsertControlAt(TControl* control, int x, int y)
{
    // The confinement is lifted while the new control is made, and put back afterwards.
    struct RestoreClip {
        TRTDesigner* d;
        bool clipping;
        QRect rect;
        QPointer<TControl> control;
        // The destructor puts the three saved values back on every return path, the early returns
        // below included.
        ~RestoreClip()
        {
            d->m_clipping = clipping;
            d->m_clipRect = rect;
            d->m_clipControl = control;
        }
    } restore{this, m_clipping, m_clipRect, m_clipControl};
    m_clipping = false;

    TControl* container = control;
    QPoint at(x, y);
    // A press on a control that cannot hold children inserts into its parent instead, with the
    // point shifted by the control's position. Example: a press at (5,5) on a control at (40,20)
    // inserts at (45,25) in the parent.
    if (!container->isWindowed() || !container->acceptsControls()) {
        if (!container->Parent())
            return false;
        at += container->BoundsRect().topLeft();
        container = container->Parent();
    }
    const QMetaObject* controlClass = nullptr;
    if (OnInsertQuery)
        OnInsertQuery(this, container, controlClass);
    // When the query names no class, nothing is inserted and m_acceptedClick stays as it was.
    if (!controlClass)
        return false;
    m_acceptedClick = true;
    TControl* created =
        CreateControl(controlClass, static_cast<TWinControl*>(container), true, QString(), at.y(), at.x());
    ClearSelection();
    AddToSelection(created);
    SetGrabHandlesVisible(true);
    // The record is pushed once the new control is the selection, so an Insert record names that
    // control and Undo can find it by its name and free it.
    PushUndo(RTD::UndoKind::Insert);
    if (AfterInsert)
        AfterInsert(this, created);
    return true;
}

// ---- Menu and commands -------------------------------------------------------------------

void TRTDesigner::PopulateMenu()
{
    // Items are taken off from the end. The designer's own items (m_ownItems) are kept for reuse,
    // while other items the menu owns are freed.
    TMenuItem* items = m_menu->Items();
    while (items->Count() > 0) {
        TMenuItem* item = items->Items(items->Count() - 1);
        items->Remove(item);
        // Items a handler added for one showing go with the rebuild when the menu owns them.
        if (!m_ownItems.contains(item) && item->Owner() == m_menu)
            delete item;
    }
    // The designer's own items come back only when something is selected; OnPopulateDesignerMenu
    // may then change the menu further.
    if (!m_selection.isEmpty()) {
        for (TMenuItem* item : m_ownItems)
            items->Add(item);
    }
    TPopupMenu* menu = m_menu;
    if (OnPopulateDesignerMenu)
        OnPopulateDesignerMenu(this, menu);
}

void TRTDesigner::AlignToGrid()
{
    if (m_selection.isEmpty())
        return;
    PushUndo(RTD::UndoKind::Move);
    auto align = [](int value, int step) {
        // Rounds each coordinate to the nearest multiple of the grid step, with halves going to
        // even; a step below 1 leaves the value alone. Example on grid 8: Left 12 gives 1.5,
        // rounded to 2, so 16; Left 20 gives 2.5, also rounded to 2, so 16.
        return step >= 1 ? DesignGeometry::roundHalfEven(double(value) / step) * step : value;
    };
    for (TControl* c : m_selection)
        c->SetBounds(align(c->Left(), m_gridX), align(c->Top(), m_gridY), c->Width(), c->Height());
    if (AfterMove)
        AfterMove(this);
    RefreshSelectionMarks();
    if (m_base)
        m_base->Repaint();
}

void TRTDesigner::BringSelectionToFront()
{
    for (TControl* c : m_selection)
        c->BringToFront();
    RefreshSelectionMarks();
}

void TRTDesigner::SendSelectionToBack()
{
    // Walked from last to first, so the first selected ends furthest back and the selected
    // controls keep their relative order, just as the forward loop in BringSelectionToFront does.
    for (int i = int(m_selection.size()) - 1; i >= 0; --i)
        m_selection.at(i)->SendToBack();
    RefreshSelectionMarks();
}

// ---- Keys --------------------------------------------------------------------------------

void TRTDesigner::nudge(int dLeft, int dTop, int dWidth, int dHeight)
{
    if (m_selection.isEmpty())
        return;
    for (TControl* c : m_selection)
        c->SetBounds(c->Left() + dLeft, c->Top() + dTop, c->Width() + dWidth, c->Height() + dHeight);
    RefreshSelectionMarks();
    // A change of position reports AfterMove; a change of size alone reports AfterSized.
    if (dLeft || dTop) {
        if (AfterMove)
            AfterMove(this);
    } else if (AfterSized) {
        AfterSized(this);
    }
}

void TRTDesigner::keyDown(TDesignMessage& msg)
{
    quint16 key = msg.key;
    const TShiftState shift = msg.shift;
    // OnKeyDown may change the key, which then chooses the case below; the changed key is written
    // back into the message.
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
    const bool ctrl = shift.testFlag(Input::ssCtrl);
    const bool shifted = shift.testFlag(Input::ssShift);
    bool handled = false;
    // gate stores in handled whether the option allows this shift state, so a key the options
    // refuse stays unhandled.
    auto gate = [&](RTD::TKeySupportOptions option) {
        handled = DesignGeometry::keyGate(option, shift);
        return handled;
    };
    switch (key) {
    case vkEscape:
        // Escape with one control selected moves the selection up to its parent; when that parent
        // is a form, the selection is cleared instead.
        if (m_selection.size() == 1) {
            TControl* control = m_selection.first();
            TWinControl* parent = control->Parent();
            if (qobject_cast<TCustomForm*>(parent)) {
                ClearSelection();
                msg.key = key;
                return;
            }
            AddToSelection(parent);
            RemoveFromSelection(control);
        }
        break;
    case vkLeft:
        // Ctrl moves by one pixel and Shift sizes by one pixel; a plain arrow does nothing here.
        if (ctrl)
            nudge(-1, 0, 0, 0);
        else if (shifted)
            nudge(0, 0, -1, 0);
        break;
    case vkUp:
        if (ctrl)
            nudge(0, -1, 0, 0);
        else if (shifted)
            nudge(0, 0, 0, -1);
        break;
    case vkRight:
        if (ctrl)
            nudge(1, 0, 0, 0);
        else if (shifted)
            nudge(0, 0, 1, 0);
        break;
    case vkDown:
        if (ctrl)
            nudge(0, 1, 0, 0);
        else if (shifted)
            nudge(0, 0, 0, 1);
        break;
    case vkInsert:
        if (gate(m_keys->Ins) && m_base)
            InsertControlAt(m_selection.size() == 1 ? m_selection.first() : static_cast<TControl*>(m_base), 0, 0);
        break;
    case vkDelete:
        if (gate(m_keys->Del)) {
            DeleteSelectedControls();
            if (OnAfterDeleteControl)
                OnAfterDeleteControl(this);
        }
        break;
    case 'A':
    case 97:
        if (gate(m_keys->A))
            SelectAll();
        break;
    case 'C':
    case 99:
        if (gate(m_keys->C))
            CopyToClipboard();
        break;
    case 'N':
    case 110:
        if (gate(m_keys->N))
            ClearSelection();
        break;
    case 'V':
    case 118:
        if (gate(m_keys->V))
            PasteFromClipboard();
        break;
    case 'X':
    case 120:
        // A cut is a copy followed by a delete; the undo record comes from DeleteSelectedControls.
        if (gate(m_keys->X)) {
            CopyToClipboard();
            DeleteSelectedControls();
        }
        break;
    case 'Z':
    case 122:
        if (gate(m_keys->Z))
            Undo();
        break;
    default:
        break;
    }
    msg.key = key;
    // While a designable control has the focus, the key is always marked handled, so it does not
    // reach that control.
    if (TControl* active = activeDesignedControl(); active && IsDesignable(active))
        handled = true;
    msg.handled = handled;
}

void TRTDesigner::keyUp(TDesignMessage& msg)
{
    if (!OnKeyUp)
        return;
    quint16 key = msg.key;
    OnKeyUp(this, key, msg.shift);
    msg.key = key;
}
