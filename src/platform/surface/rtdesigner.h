#pragma once

#include "platform/base/component.h"
#include "platform/base/cursor.h"
#include "platform/base/errors.h"
#include "platform/controls/control.h"
#include "platform/surface/designmessage.h"
#include "platform/surface/designoverlay.h"
#include "platform/surface/designserver.h"
#include "platform/surface/designtypes.h"
#include "platform/surface/grabhandle.h"
#include "platform/surface/keysupportobject.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TCustomForm;
class TMenuItem;
class TPopupMenu;

// An error of the design surface a user can cause (clipboard text that is not a report stream);
// the message is English, as the surface's own texts are.
class EDesignerError : public EComponentModelError
{
public:
    using EComponentModelError::EComponentModelError;
};

// One action the designer can take back: its kind, the names of the controls that were selected,
// and for each of them its parent's name, class name, bounds and properties as a stream. Controls
// are named, never pointed at, so a record survives their deletion and re-creation.
struct TUndoObject {
    RTD::UndoKind Kind = RTD::UndoKind::Move;
    QStringList Names;
    QByteArray Stream;
};

// The design surface: turns a live windowed control, its base control, into a surface on which
// the controls it holds are selected, moved and sized with grab handles, inserted, copied,
// pasted, deleted and taken back, while the program runs. The design server hands it every mouse
// and key event before the event reaches its widget (DesignerMessage).
//
// The selection is a list of controls in the order they were selected, each watched by free
// notification. A single selection shows eight grab handles (widgets laid into the control's
// parent); a multiple selection shows corner marks, painted with the drag frames and the band on
// an overlay above the base control. Events are plain callables that the owner binds; each gets
// the designer first, by-reference parameters start as documented and decide afterwards.
class TRTDesigner : public TComponent, public TDesignServerClient, public TGrabHandleOwner
{
    Q_OBJECT
    Q_PROPERTY(TWinControl* BaseControl READ BaseControl WRITE SetBaseControl)
    Q_PROPERTY(TCursor DesignCursor READ DesignCursor WRITE SetDesignCursor)
    Q_PROPERTY(bool EditMode READ EditMode WRITE SetEditMode)
    Q_PROPERTY(RTD::TGrabHandleKind GrabHandleKind READ GrabHandleKind WRITE SetGrabHandleKind)
    Q_PROPERTY(qint32 GridX READ GridX WRITE SetGridX)
    Q_PROPERTY(qint32 GridY READ GridY WRITE SetGridY)
    Q_PROPERTY(TKeySupportObject* KeySupportOptions READ KeySupportOptions WRITE SetKeySupportOptions)
    Q_PROPERTY(RTD::TRTDOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(bool ShowGrabHandles READ ShowGrabHandles WRITE SetShowGrabHandles)
    Q_PROPERTY(bool ShowMultiSelection READ ShowMultiSelection WRITE SetShowMultiSelection)
    Q_PROPERTY(quint8 UndoLimit READ UndoLimit WRITE SetUndoLimit)
    Q_PROPERTY(QString Version READ Version WRITE SetVersion)

public:
    explicit TRTDesigner(TComponent* AOwner = nullptr);
    ~TRTDesigner() override;

    // --- Properties -----------------------------------------------------------------------

    TWinControl* BaseControl() const override { return m_base; }
    // A different control frees every undo record; the selection is the caller's to clear first.
    void SetBaseControl(TWinControl* control);
    TCursor DesignCursor() const { return m_designCursor; }
    void SetDesignCursor(TCursor cursor) { m_designCursor = cursor; }
    bool EditMode() const override { return m_editMode; }
    // Switching off clears the selection.
    void SetEditMode(bool on);
    RTD::TGrabHandleKind GrabHandleKind() const override { return m_grabHandleKind; }
    void SetGrabHandleKind(RTD::TGrabHandleKind kind);
    qint32 GridX() const { return m_gridX; }
    void SetGridX(qint32 step) { m_gridX = step; }
    qint32 GridY() const { return m_gridY; }
    void SetGridY(qint32 step) { m_gridY = step; }
    TKeySupportObject* KeySupportOptions() const { return m_keys; }
    void SetKeySupportOptions(TKeySupportObject* keys);
    RTD::TRTDOptions Options() const { return m_options; }
    void SetOptions(RTD::TRTDOptions options) { m_options = options; }
    bool ShowGrabHandles() const { return m_showGrabHandles; }
    void SetShowGrabHandles(bool on);
    bool ShowMultiSelection() const { return m_showMultiSelection; }
    void SetShowMultiSelection(bool on);
    quint8 UndoLimit() const { return m_undoLimit; }
    void SetUndoLimit(quint8 limit) { m_undoLimit = limit; }
    // Always "2.1.11.31"; writing it changes nothing.
    QString Version() const;
    void SetVersion(const QString&) {}

    // --- Events ---------------------------------------------------------------------------

    using NotifyEvent = std::function<void(TRTDesigner* sender)>;
    using ControlEvent = std::function<void(TRTDesigner* sender, TControl* control)>;
    using KeyEvent = std::function<void(TRTDesigner* sender, quint16& key, TShiftState shift)>;
    using MouseEvent = std::function<void(TRTDesigner* sender, TControl* control, Input::TMouseButton button,
                                          TShiftState shift, int x, int y)>;
    using MenuEvent = std::function<void(TRTDesigner* sender, TPopupMenu*& menu)>;

    NotifyEvent AfterBaseControlClear; // declared for callers that bind it; never fired
    NotifyEvent OnAfterDeleteControl;  // after the Del key deleted the selection
    ControlEvent AfterInsert;
    NotifyEvent AfterMove;
    NotifyEvent AfterSized;
    // Before a size drag is applied; ApplySize false discards it.
    std::function<void(TRTDesigner* sender, TControl* sizedControl, const QRect& oldBounds, const QRect& newBounds,
                       bool& applySize)>
        OnApplySize;
    std::function<void(TRTDesigner* sender, bool& doDelete)> OnDeleteQuery;
    std::function<void(TRTDesigner* sender, TControl* control, bool& doSelect)> BeforeSelectControl;
    // Left button down on the base control when nothing was inserted; x, y in its coordinates.
    std::function<void(TRTDesigner* sender, bool& clearSelection, bool& drawSelectionFrame, TShiftState shift, int x,
                       int y)>
        OnBaseControlClick;
    // False lets the object under the mouse work normally instead of being designed.
    std::function<void(TRTDesigner* sender, QObject* object, int x, int y, bool& isDesigning)> OnCheckIfDesigning;
    ControlEvent OnDblClick;
    NotifyEvent OnEditModeChange;
    // A menu returned is shown instead of the designer's own.
    MenuEvent OnGetPopupMenu;
    // A class returned (a TControl descendant) is created in the container at the click.
    std::function<void(TRTDesigner* sender, TControl* container, const QMetaObject*& controlClass)> OnInsertQuery;
    KeyEvent OnKeyDown;
    KeyEvent OnKeyUp;
    MouseEvent OnMouseDown;
    std::function<void(TRTDesigner* sender, TControl* control, TShiftState shift, int x, int y,
                       const QPoint& baseControlCoords)>
        OnMouseMove;
    MouseEvent OnMouseUp;
    MenuEvent OnPopulateDesignerMenu;
    ControlEvent OnRemoveControl;
    NotifyEvent OnSelectionChanged;
    NotifyEvent OnUndoChange;

    // Shows a popup menu at a screen point (userServices().popupMenu); tests replace it to see the
    // menu without a modal loop.
    static std::function<void(TPopupMenu* menu, const QPoint& screenPos)>& PopupMenuProc;

    // --- Selection ------------------------------------------------------------------------

    const QList<TControl*>& Selection() const { return m_selection; }
    int SelectedCount() const { return int(m_selection.size()); }
    // nullptr when the index is out of range.
    TControl* GetSelectedControl(int index) const;
    bool isSelected(const TControl* control) const;
    void ClearSelection();
    void AddToSelection(TControl* control);
    void RemoveFromSelection(TControl* control);
    void SelectAll();
    // Takes out of the selection every control whose parent is selected too.
    void DropNestedSelection();
    // Places the handles on their control again after its bounds changed elsewhere.
    void UpdateGrabHandles();
    // Adds every control of the base control whose rectangle overlaps `band` (base-control
    // coordinates); with `recurse`, controls inside containers too.
    void SelectInRect(const QRect& band, bool recurse);

    // --- Commands -------------------------------------------------------------------------

    void AlignToGrid();
    void BringSelectionToFront();
    void SendSelectionToBack();
    // The control a right button went down on, while its menu is built and shown; nullptr for
    // the base control, a grab handle, or when no menu is open.
    TControl* popupControl() const { return m_popupControl; }
    // Ends a running drag without applying it, and lets the mouse go.
    void EndDrag() override;
    // A modal window is opening: a drag ends unapplied and the surface lets the mouse go, so the
    // window gets every click; a press under way when it opened starts no drag afterwards.
    void ModalWindowOpening() override;
    // Whether the surface holds the mouse (only while a drag of a pressed button runs).
    bool holdsMouse() const { return m_mouseGrabber != nullptr; }
    // Shows the handles or marks of the selection again.
    void ReshowSelection() override;
    virtual void PopulateMenu();
    TPopupMenu* popupMenu() const { return m_menu; }

    // Copies the selection to the system clipboard as the text form of the report stream.
    void CopyToClipboard();
    // The text CopyToClipboard puts on the clipboard: one "object ... end" block per selected
    // control, containers with the controls they hold.
    QString selectionText();
    // Pastes the clipboard's text into the single selected container or the base control.
    // Throws EDesignerError, and pastes nothing, when the text is not the text form of components
    // or one of them cannot be read.
    void PasteFromClipboard();
    void pasteText(const QString& text);
    void DeleteSelectedControls();
    void PushUndo(RTD::UndoKind kind);
    // Takes back the newest record. A record that cannot be read back (its class is no longer
    // registered) stays on the list and the error is raised.
    void Undo();
    void ClearUndo();
    int UndoCount() const { return int(m_undo.size()); }
    const TUndoObject* undoRecord(int index) const;

    // --- Queries --------------------------------------------------------------------------

    // The owner of the designed controls: the base control when it is a form, else the base
    // control's owner when that is a windowed control.
    TComponent* DesignRoot() const override;
    // The base control when it is a form, else the nearest form among its parents.
    TCustomForm* DesignForm() const;
    bool IsFormActive() const override;
    bool IsDesignable(const TControl* control) const;
    // Creates a control of `controlClass` owned by DesignRoot in `parent`; an empty name takes
    // UniqueControlName, a coordinate of -1 is left as the class sets it.
    TControl* CreateControl(const QMetaObject* controlClass, TWinControl* parent, bool visible, const QString& name,
                            int top, int left);
    // The class name without its first letter and the first number free in DesignRoot ("Button3").
    QString UniqueControlName(const QMetaObject* controlClass) const;

    // --- Input ----------------------------------------------------------------------------

    // Handles one input message; sets msg.handled when the event must not reach its widget.
    void DesignerMessage(TDesignMessage& msg) override;
    // The control (or grab handle of this designer) at the message's point.
    struct Hit {
        TControl* control = nullptr;
        TGrabHandle* handle = nullptr;
        explicit operator bool() const { return control || handle; }
    };
    Hit ControlAtCursor(const TDesignMessage& msg) const;
    TControl* controlAtCursor(const TDesignMessage& msg) const override { return ControlAtCursor(msg).control; }
    bool isDragging() const override { return m_drag != RTD::DragState::None; }
    RTD::DragState dragState() const { return m_drag; }
    QPoint dragDelta() const { return m_delta; }
    bool acceptedClick() const { return m_acceptedClick; }
    // An OnMouseDown handler that made a control of the left click (a palette placement) calls
    // this: the click then ends like an insert, with `made` (when given and designable) the only
    // selected control, and starts no move of the clicked control and no selection band.
    void ClickMadeControl(TControl* made);

    // --- Feedback (for painting and for tests) ----------------------------------------------

    // The handles, when they exist (nullptr entries otherwise).
    TGrabHandle* grabHandle(int position) const;
    bool grabHandlesExist() const;
    bool grabHandlesVisible() const;
    DesignFeedback feedback() const;
    DesignOverlay* overlay() const { return m_overlay; }

    bool isDestroying() const override { return m_destroying; }

protected Q_SLOTS:
    // The designer's own menu items.
    void PopAlignToGridClick(QObject*) { AlignToGrid(); }
    void PopBringToFrontClick(QObject*) { BringSelectionToFront(); }
    void PopSendToBackClick(QObject*) { SendSelectionToBack(); }

protected:
    virtual void SelectionChanged();
    void Notification(TComponent* component, Operation operation) override;

private:
    // Selection marks and handles.
    void CreateGrabHandles();
    void FreeGrabHandles();
    void AttachGrabHandles(TControl* control);
    void SetGrabHandlesVisible(bool visible);
    void RefreshSelectionMarks();
    void refreshFeedback();
    void ensureOverlay();

    // Input (rtdesignerinput.cpp).
    void mouseMove(TDesignMessage& msg, const Hit& hit);
    void leftButtonDown(TDesignMessage& msg, const Hit& hit);
    void leftButtonUp(TDesignMessage& msg, const Hit& hit);
    void doubleClick(TDesignMessage& msg, const Hit& hit);
    void rightButtonDown(TDesignMessage& msg, const Hit& hit);
    void keyDown(TDesignMessage& msg);
    void keyUp(TDesignMessage& msg);
    bool InsertControlAt(TControl* control, int x, int y);
    // Ends a click an OnMouseDown handler made a control of (ClickMadeControl); true.
    bool selectMadeControl();
    void ClipCursorTo(TControl* control);
    void clearActiveControl();
    // The designed control that has the keyboard focus in the design form, if any.
    TControl* activeDesignedControl() const;
    void ApplyMoveDrag();
    void ApplySizeDrag();
    void nudge(int dLeft, int dTop, int dWidth, int dHeight);
    QPoint clientPoint(const Hit& hit, const QPoint& global) const;
    TControl* hitControl(const Hit& hit) const;

    // Clipboard and undo (rtdesignerclipboard.cpp).
    void pastedComponentSetName(TComponent* component, QString& name);
    TControl* findDesignedControl(const QString& name) const;

    QPointer<TWinControl> m_base;
    TCursor m_designCursor;
    bool m_editMode = false;
    RTD::TGrabHandleKind m_grabHandleKind = RTD::gkHighContrast;
    qint32 m_gridX = 8;
    qint32 m_gridY = 8;
    TKeySupportObject* m_keys = nullptr;
    RTD::TRTDOptions m_options = RTD::TRTDOptions(RTD::rtdProportionalSizing | RTD::rtdSnapToGrid);
    bool m_showGrabHandles = true;
    bool m_showMultiSelection = true;
    quint8 m_undoLimit = 255;

    QList<TControl*> m_selection;
    std::array<QPointer<TGrabHandle>, 8> m_handles;
    bool m_handlesExist = false;
    bool m_handlesShown = false;
    QPointer<DesignOverlay> m_overlay;
    TPopupMenu* m_menu = nullptr;
    QList<TMenuItem*> m_ownItems;
    std::vector<std::unique_ptr<TUndoObject>> m_undo;

    RTD::DragState m_drag = RTD::DragState::None;
    int m_dragHandle = 0;
    QPoint m_dragStart; // screen point where the left button went down
    QPoint m_delta;
    QRect m_sizeRect; // pending rectangle of a size drag, in the sized control's parent
    bool m_acceptedClick = false;
    bool m_clickMade = false;
    QPointer<TControl> m_madeControl;
    bool m_clipping = false;
    QRect m_clipRect; // screen rectangle the drag point is held in
    QPointer<TControl> m_clipControl;
    // The widget holding the mouse grab while a drag runs: every move and the release reach the
    // surface even when the widget that took the press (a grab handle) is hidden.
    QPointer<QWidget> m_mouseGrabber;
    // Modal windows opened so far: a press whose handling saw one open has lost its release to
    // that window.
    quint64 m_modalWindows = 0;
    QPointer<TControl> m_popupControl;
    QList<QPointer<TComponent>> m_renamed; // components the paste name hook renamed
    bool m_destroying = false;
};
