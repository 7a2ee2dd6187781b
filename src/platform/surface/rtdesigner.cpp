/*
 * Implements the design surface's properties, selection, grab handles and selection feedback.
 * Changes to the selection go through AddToSelection, RemoveFromSelection or ClearSelection, which
 * keep handles and marks in step: one selected control carries the eight handles, more show corner
 * marks. Each of them calls SelectionChanged, which fires OnSelectionChanged, and refreshFeedback
 * paints marks, drag frames and the band on an overlay above the base control. m_destroying, set
 * first in the destructor, turns most of these paths into no-ops so teardown fires no events and
 * rebuilds nothing.
 */
#include "platform/surface/rtdesigner.h"

#include "platform/base/classregistry.h"
#include "platform/base/errors.h"
#include "platform/controls/form.h"
#include "platform/controls/menus.h"
#include "platform/controls/showexception.h"
#include "platform/controls/userservices.h"
#include "platform/surface/designgeometry.h"
#include "platform/surface/designserver.h"
#include "platform/surface/grabhandle.h"

#include <QApplication>

// The reference aliases the user services' popup function, so assigning PopupMenuProc replaces
// that function for every user of the service.
std::function<void(TPopupMenu*, const QPoint&)>& TRTDesigner::PopupMenuProc = userServices().popupMenu;

TRTDesigner::TRTDesigner(TComponent* AOwner) : TComponent(AOwner)
{
    // Only a designing owner is checked for a second designer; the throw comes before this one
    // registers with the server.
    if (AOwner && AOwner->isDesigning()) {
        for (TComponent* c : AOwner->components()) {
            if (c != this && qobject_cast<TRTDesigner*>(c))
                throw EComponentError(QStringLiteral("There should only be one RTDesigner on a form!"));
        }
    }
    DesignServer()->AddDesigner(this);
    m_keys = new TKeySupportObject(this);

    m_menu = new TPopupMenu(this);
    m_menu->SetName(QStringLiteral("PopupMenu"));
    const struct {
        const char* name;
        const char* caption;
        const char* handler;
    } items[] = {
        {"PopAlignToGrid", "&Align to grid", "PopAlignToGridClick"},
        {"PopBringToFront", "&Bring to front", "PopBringToFrontClick"},
        {"PopSendToBack", "&Send to back", "PopSendToBackClick"},
    };
    // The items are owned by the designer and kept in m_ownItems rather than added to m_menu here;
    // each click handler is bound by slot name.
    for (const auto& entry : items) {
        auto* item = new TMenuItem(this);
        item->SetName(QLatin1String(entry.name));
        item->SetCaption(QLatin1String(entry.caption));
        item->SetOnClick({this, QLatin1String(entry.handler)});
        m_ownItems.append(item);
    }
}

TRTDesigner::~TRTDesigner()
{
    // Set first so that SetGrabHandlesVisible, SelectionChanged and the handles' UpdatePosition do
    // nothing while the rest is torn down.
    m_destroying = true;
    // A running drag may still hold the mouse grab.
    if (m_mouseGrabber)
        m_mouseGrabber->releaseMouse();
    if (m_editMode) {
        m_editMode = false;
        // The list is cleared directly, so no selection event fires during destruction.
        m_selection.clear();
    }
    FreeGrabHandles();
    delete m_overlay.data();
    ClearUndo();
    // existingDesignServer never creates a server, so a designer outliving the application does
    // not make one.
    if (TDesignServer* server = existingDesignServer())
        server->RemoveDesigner(this);
}

QString TRTDesigner::Version() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(2).arg(1).arg(11).arg(31);
}

// ---- Properties --------------------------------------------------------------------------

void TRTDesigner::SetBaseControl(TWinControl* control)
{
    // During destruction only the pointer is cleared.
    if (m_destroying) {
        m_base = nullptr;
        return;
    }
    // A different base frees the undo records and the overlay, which sits in the old base's client
    // widget; setting the same control again keeps both.
    if (control != m_base) {
        ClearUndo();
        delete m_overlay.data();
    }
    m_base = control;
    if (control) {
        // Free notification lets Notification clear m_base when the control is destroyed.
        FreeNotification(control);
        control->Repaint();
    }
    // Existing handles are rebuilt in the new base's client widget; they come back hidden and
    // unattached.
    if (grabHandlesExist()) {
        FreeGrabHandles();
        CreateGrabHandles();
    }
    refreshFeedback();
}

void TRTDesigner::SetEditMode(bool on)
{
    if (m_destroying)
        return;
    m_editMode = on;
    if (!on) {
        // Turning off ends any drag and clears the selection before the event fires; the server is
        // rehooked on every call, on or off.
        EndDrag();
        ClearSelection();
    }
    if (m_base)
        m_base->Repaint();
    refreshFeedback();
    if (OnEditModeChange)
        OnEditModeChange(this);
    DesignServer()->hookApplication();
}

void TRTDesigner::SetGrabHandleKind(RTD::TGrabHandleKind kind)
{
    m_grabHandleKind = kind;
    for (const auto& h : m_handles) {
        if (h)
            h->update();
    }
    refreshFeedback();
}

void TRTDesigner::SetKeySupportOptions(TKeySupportObject* keys)
{
    // The designer keeps its own object and copies the values into it; nullptr or its own object
    // changes nothing.
    if (keys && keys != m_keys)
        m_keys->Assign(keys);
}

void TRTDesigner::SetShowGrabHandles(bool on)
{
    m_showGrabHandles = on;
    // Reapplies the last requested visibility, which SetGrabHandlesVisible filters by the new
    // flag.
    if (grabHandlesExist())
        SetGrabHandlesVisible(m_handlesShown);
}

void TRTDesigner::SetShowMultiSelection(bool on)
{
    m_showMultiSelection = on;
    refreshFeedback();
}

// ---- Queries -----------------------------------------------------------------------------

TComponent* TRTDesigner::DesignRoot() const
{
    if (!m_base)
        return nullptr;
    if (qobject_cast<TCustomForm*>(m_base.data()))
        return m_base;
    if (qobject_cast<TWinControl*>(m_base->Owner()))
        return m_base->Owner();
    return nullptr;
}

TCustomForm* TRTDesigner::DesignForm() const
{
    for (TControl* c = m_base; c; c = c->Parent()) {
        if (auto* form = qobject_cast<TCustomForm*>(c))
            return form;
    }
    return nullptr;
}

bool TRTDesigner::IsFormActive() const
{
    if (!m_base)
        return false;
    TCustomForm* form = DesignForm();
    QWidget* active = QApplication::activeWindow();
    if (!form || !active || !form->widget())
        return false;
    // An MDI child counts as active only when its top window is active and it is its area's active
    // subwindow.
    if (QMdiSubWindow* sub = form->mdiSubWindow())
        return sub->window() == active && sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub;
    return form->widget()->window() == active;
}

bool TRTDesigner::IsDesignable(const TControl* control) const
{
    // The base itself and controls without a parent are never designable.
    if (!m_base || !control || !control->Parent() || control == m_base)
        return false;
    if (control->Owner() != DesignRoot())
        return false;
    // The parent must lie inside the base control as ContainsControl judges, so controls elsewhere
    // under the same root are refused.
    return m_base->ContainsControl(control->Parent());
}

QString TRTDesigner::UniqueControlName(const QMetaObject* controlClass) const
{
    // For "TButton" the base is "Button"; with Button1 and Button2 in the root the loop returns
    // "Button3", and with no root it returns "Button1".
    const QString base = QString::fromLatin1(controlClass->className()).mid(1);
    TComponent* root = DesignRoot();
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        if (!root || !root->FindComponent(name))
            return name;
    }
}

TControl* TRTDesigner::CreateControl(const QMetaObject* controlClass, TWinControl* parent, bool visible,
                                     const QString& name, int top, int left)
{
    if (!controlClass || !controlClass->inherits(&TControl::staticMetaObject))
        throw EDesignerError(QStringLiteral("Class %1 is not a control")
                                 .arg(controlClass ? QLatin1String(controlClass->className()) : QLatin1String("nil")));
    TComponent* component = CreateComponent(controlClass, DesignRoot());
    auto* control = static_cast<TControl*>(component);
    try {
        control->SetName(name.isEmpty() ? UniqueControlName(controlClass) : name);
        if (left != -1)
            control->SetLeft(left);
        if (top != -1)
            control->SetTop(top);
        control->SetParent(parent);
        control->SetVisible(visible);
    } catch (...) {
        delete control;
        throw;
    }
    return control;
}

// ---- Selection ---------------------------------------------------------------------------

TControl* TRTDesigner::GetSelectedControl(int index) const
{
    return index >= 0 && index < m_selection.size() ? m_selection.at(index) : nullptr;
}

bool TRTDesigner::isSelected(const TControl* control) const
{
    return control && m_selection.contains(const_cast<TControl*>(control));
}

void TRTDesigner::AddToSelection(TControl* control)
{
    // The base control, a control already selected, or one that is not designable is ignored
    // before BeforeSelectControl is asked.
    if (!control || isSelected(control) || control == m_base || !IsDesignable(control))
        return;
    bool doSelect = true;
    if (BeforeSelectControl)
        BeforeSelectControl(this, control, doSelect);
    if (!doSelect)
        return;
    const bool first = m_selection.isEmpty();
    // The first control gets the handles; adding a second hides them, since a multiple selection
    // shows marks instead.
    if (first)
        AttachGrabHandles(control);
    else if (m_selection.size() == 1)
        SetGrabHandlesVisible(false);
    m_selection.append(control);
    // A single selection shows its handles, however it was selected (a click, the property
    // editor, a paste), so that what is selected can be seen at once.
    if (first)
        SetGrabHandlesVisible(true);
    FreeNotification(control);
    refreshFeedback();
    SelectionChanged();
}

void TRTDesigner::RemoveFromSelection(TControl* control)
{
    m_selection.removeAll(control);
    // While destroying only the list changes, and SelectionChanged returns early as well.
    if (!m_destroying) {
        if (m_selection.size() == 1) {
            // With one control left the handles move to it; with none they are detached and
            // hidden.
            AttachGrabHandles(m_selection.first());
            SetGrabHandlesVisible(true);
        } else if (m_selection.isEmpty()) {
            for (const auto& h : m_handles) {
                if (h)
                    h->AttachTo(nullptr);
            }
            SetGrabHandlesVisible(false);
        }
        refreshFeedback();
    }
    SelectionChanged();
}

void TRTDesigner::ClearSelection()
{
    m_selection.clear();
    SetGrabHandlesVisible(false);
    refreshFeedback();
    SelectionChanged();
}

void TRTDesigner::SelectionChanged()
{
    if (m_destroying)
        return;
    if (OnSelectionChanged)
        OnSelectionChanged(this);
    // clearActiveControl runs only when something is selected; an emptied selection does not call
    // it.
    if (!m_selection.isEmpty())
        clearActiveControl();
}

void TRTDesigner::SelectAll()
{
    if (!m_base)
        return;
    // Descends into every container, so children of selected containers are selected too; each
    // AddToSelection fires its own SelectionChanged before the final one here.
    std::function<void(TWinControl*)> addChildren = [&](TWinControl* parent) {
        for (TControl* child : parent->controls()) {
            AddToSelection(child);
            if (auto* container = qobject_cast<TWinControl*>(child))
                addChildren(container);
        }
    };
    addChildren(m_base);
    SelectionChanged();
}

void TRTDesigner::DropNestedSelection()
{
    // Walks backwards so a removal does not shift the entries still to be visited.
    for (int i = int(m_selection.size()) - 1; i >= 0; --i) {
        // A handler fired by RemoveFromSelection may shrink the list by more than one, so indexes
        // past its end are skipped.
        if (i >= m_selection.size())
            continue;
        TControl* c = m_selection.at(i);
        if (c->Parent() && isSelected(c->Parent()))
            RemoveFromSelection(c);
    }
}

void TRTDesigner::SelectInRect(const QRect& band, bool recurse)
{
    if (!m_base || !m_base->widget())
        return;
    // The band is compared in screen coordinates because each child sits in its own parent's
    // coordinates.
    const QRect screenBand(m_base->widget()->mapToGlobal(band.topLeft()), band.size());
    std::function<void(TWinControl*)> test = [&](TWinControl* parent) {
        for (TControl* child : parent->controls()) {
            // A child without a widget is skipped together with everything inside it.
            if (!child->widget())
                continue;
            const QRect r(child->widget()->mapToGlobal(QPoint(0, 0)), QSize(child->Width(), child->Height()));
            if (DesignGeometry::strictlyOverlaps(r, screenBand))
                AddToSelection(child);
            if (recurse) {
                if (auto* container = qobject_cast<TWinControl*>(child))
                    test(container);
            }
        }
    };
    test(m_base);
    SelectionChanged();
}

void TRTDesigner::Notification(TComponent* component, Operation operation)
{
    TComponent::Notification(component, operation);
    if (operation != Operation::Remove)
        return;
    if (component == static_cast<TComponent*>(m_base.data()))
        m_base = nullptr;
    for (TControl* c : m_selection) {
        // The control is half destroyed here: compare addresses only.
        if (static_cast<TComponent*>(c) == component) {
            RemoveFromSelection(c);
            // RemoveFromSelection changes the list being iterated, so the loop stops at the one
            // match.
            break;
        }
    }
    // A cursor clip bound to the removed control is lifted.
    if (m_clipControl && static_cast<TComponent*>(m_clipControl.data()) == component)
        ClipCursorTo(nullptr);
}

// ---- Grab handles and marks --------------------------------------------------------------

bool TRTDesigner::grabHandlesExist() const
{
    // The flag alone is not enough: a handle deleted with its container leaves a null pointer, and
    // the set then counts as missing.
    if (!m_handlesExist)
        return false;
    for (const auto& h : m_handles) {
        if (!h)
            return false;
    }
    return true;
}

bool TRTDesigner::grabHandlesVisible() const
{
    return grabHandlesExist() && m_handles[0]->isVisible();
}

TGrabHandle* TRTDesigner::grabHandle(int position) const
{
    return grabHandlesExist() && position >= 0 && position < 8 ? m_handles[size_t(position)].data() : nullptr;
}

void TRTDesigner::CreateGrabHandles()
{
    FreeGrabHandles();
    QWidget* host = m_base ? m_base->clientWidget() : nullptr;
    // Without a base client widget no handles are made and the flag stays false.
    if (!host)
        return;
    for (int i = 0; i < 8; ++i)
        m_handles[size_t(i)] = new TGrabHandle(this, i, host);
    m_handlesExist = true;
    m_handlesShown = false;
}

void TRTDesigner::FreeGrabHandles()
{
    // A handle may be gone already with the container it sat in.
    for (auto& h : m_handles) {
        // data() is null for a handle already gone, and deleting nullptr does nothing.
        delete h.data();
        h = nullptr;
    }
    m_handlesExist = false;
    m_handlesShown = false;
}

void TRTDesigner::AttachGrabHandles(TControl* control)
{
    if (m_destroying)
        return;
    if (!grabHandlesExist())
        CreateGrabHandles();
    // Checked again because creation makes nothing without a host widget.
    if (!grabHandlesExist())
        return;
    for (const auto& h : m_handles) {
        h->AttachTo(control);
        h->raise();
    }
}

void TRTDesigner::SetGrabHandlesVisible(bool visible)
{
    if (m_destroying || !grabHandlesExist()) {
        // Records that the set is gone, so the next AttachGrabHandles builds a new one.
        if (!grabHandlesExist())
            m_handlesExist = false;
        return;
    }
    m_handlesShown = visible;
    for (const auto& h : m_handles)
        h->setVisible(visible && m_showGrabHandles && h->control());
    refreshFeedback();
}

void TRTDesigner::UpdateGrabHandles()
{
    if (!grabHandlesExist())
        return;
    for (const auto& h : m_handles)
        h->UpdatePosition();
    refreshFeedback();
}

void TRTDesigner::RefreshSelectionMarks()
{
    UpdateGrabHandles();
    // Refreshed here too because UpdateGrabHandles returns before refreshing when no handles
    // exist.
    refreshFeedback();
}

void TRTDesigner::ReshowSelection()
{
    // Only a single selection carries handles; a multiple one is reshown by its marks alone.
    if (m_selection.size() == 1) {
        AttachGrabHandles(m_selection.first());
        SetGrabHandlesVisible(true);
    }
    refreshFeedback();
}

DesignFeedback TRTDesigner::feedback() const
{
    DesignFeedback fb;
    fb.kind = m_grabHandleKind;
    auto screenRect = [](TControl* c) {
        return QRect(c->widget() ? c->widget()->mapToGlobal(QPoint(0, 0)) : QPoint(), QSize(c->Width(), c->Height()));
    };
    auto parentToScreen = [](TControl* c, const QRect& r) {
        QWidget* host = c->Parent() ? c->Parent()->clientWidget() : nullptr;
        return host ? QRect(host->mapToGlobal(r.topLeft()), r.size()) : r;
    };
    // Corner marks are left out during any drag, with fewer than two controls selected, or with
    // ShowMultiSelection off.
    if (m_drag == RTD::DragState::None && m_selection.size() >= 2 && m_showMultiSelection) {
        for (TControl* c : m_selection)
            fb.marks += DesignGeometry::cornerMarks(screenRect(c));
    }
    switch (m_drag) {
    case RTD::DragState::Move:
        // Each selected control's bounds are offset by the drag delta and mapped to the screen
        // through its parent's client widget.
        for (TControl* c : m_selection)
            fb.frames.append(parentToScreen(c, c->BoundsRect().translated(m_delta)));
        break;
    case RTD::DragState::Size:
        // A size drag shows one frame, the pending m_sizeRect of the first selected control.
        if (!m_selection.isEmpty())
            fb.frames.append(parentToScreen(m_selection.first(), m_sizeRect));
        break;
    case RTD::DragState::Band:
        if (m_base && m_base->widget()) {
            // The band spans from the press point to the press point plus the delta, both screen
            // points.
            const QRect band = DesignGeometry::bandRect(m_dragStart, m_dragStart + m_delta);
            fb.band = band;
            fb.bandVisible = true;
        }
        break;
    case RTD::DragState::None:
        break;
    }
    return fb;
}

void TRTDesigner::ensureOverlay()
{
    if (m_overlay || !m_base || !m_base->clientWidget() || m_destroying)
        return;
    // The overlay is a child of the base's client widget; SetBaseControl and the destructor delete
    // it.
    m_overlay = new DesignOverlay(m_base->clientWidget());
}

void TRTDesigner::refreshFeedback()
{
    if (m_destroying)
        return;
    const DesignFeedback fb = feedback();
    // The overlay is made the first time there is something to show.
    if (!m_overlay && fb.marks.isEmpty() && fb.frames.isEmpty() && !fb.bandVisible)
        return;
    ensureOverlay();
    // Once it exists the overlay receives every feedback, empty ones too, so it can clear what it
    // showed.
    if (m_overlay)
        m_overlay->setFeedback(fb);
}
