#pragma once

#include "platform/base/color.h"
#include "platform/base/component.h"
#include "platform/base/cursor.h"
#include "platform/base/eventdispatch.h"
#include "platform/base/font.h"
#include "platform/base/method.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>

// A control and the windowed control that holds it keep the control tree together: a control
// enters and leaves its parent's child lists and restacks them, and the parent lays its children
// out and passes its font and colour down, so both classes live in this file.
class TWinControl;

// Mouse buttons and modifier keys held during an input event.
namespace Input {
Q_NAMESPACE
enum TShiftStateFlag {
    ssShift = 0x1,
    ssAlt = 0x2,
    ssCtrl = 0x4,
    ssLeft = 0x8,
    ssRight = 0x10,
    ssMiddle = 0x20,
    ssDouble = 0x40
};
Q_DECLARE_FLAGS(TShiftState, TShiftStateFlag)
Q_FLAG_NS(TShiftState)
enum TMouseButton {
    mbLeft,
    mbRight,
    mbMiddle
};
Q_ENUM_NS(TMouseButton)

TShiftState shiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = {});
// The Windows virtual-key code for a Qt key ('A'..'Z', '0'..'9', 46 for Delete, ...); 0 when none.
quint16 virtualKeyOf(int qtKey);
}
Q_DECLARE_OPERATORS_FOR_FLAGS(Input::TShiftState)
using Input::TShiftState;

// A visual component: a live Qt widget positioned by Left/Top/Width/Height inside its parent
// control. The control owns its widget; the widget is parented to the parent control's client
// widget. Subclasses create their widget and hand it to this constructor, and publish the
// properties conventional for their kind by redeclaring them with the accessors below (a label
// publishes Caption, an edit Text), so that each class stores only what it shows.
class TControl : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(qint32 Left READ Left WRITE SetLeft)
    Q_PROPERTY(qint32 Top READ Top WRITE SetTop)
    Q_PROPERTY(qint32 Width READ Width WRITE SetWidth)
    Q_PROPERTY(qint32 Height READ Height WRITE SetHeight)
    Q_PROPERTY(TCursor Cursor READ Cursor WRITE SetCursor)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)

public:
    enum TAlign {
        alNone,
        alTop,
        alBottom,
        alLeft,
        alRight,
        alClient,
        alCustom
    };
    Q_ENUM(TAlign)
    enum ControlStyleFlag {
        csAcceptsControls = 0x1,
        csCaptureMouse = 0x2,
        csClickEvents = 0x4,
        csSetCaption = 0x8,
        csOpaque = 0x10,
        csDoubleClicks = 0x20
    };
    Q_DECLARE_FLAGS(TControlStyle, ControlStyleFlag)

    Q_INVOKABLE explicit TControl(TComponent* AOwner = nullptr);
    ~TControl() override;

    QWidget* widget() const { return m_widget; }
    // The control whose widget is `widget` or holds it (an inner editor of a combo box).
    static TControl* controlOf(const QWidget* widget);

    qint32 Left() const { return m_bounds.x(); }
    void SetLeft(qint32 v) { SetBounds(v, Top(), Width(), Height()); }
    qint32 Top() const { return m_bounds.y(); }
    void SetTop(qint32 v) { SetBounds(Left(), v, Width(), Height()); }
    qint32 Width() const { return m_bounds.width(); }
    void SetWidth(qint32 v) { SetBounds(Left(), Top(), v, Height()); }
    qint32 Height() const { return m_bounds.height(); }
    void SetHeight(qint32 v) { SetBounds(Left(), Top(), Width(), v); }
    QRect BoundsRect() const { return m_bounds; }
    virtual void SetBounds(qint32 left, qint32 top, qint32 width, qint32 height);
    virtual qint32 ClientWidth() const { return Width(); }
    virtual qint32 ClientHeight() const { return Height(); }

    TWinControl* Parent() const { return m_parent; }
    virtual void SetParent(TWinControl* parent);

    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    QString Hint() const { return m_hint; }
    void SetHint(const QString& hint);
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool on);
    TCursor Cursor() const { return m_cursor; }
    void SetCursor(TCursor cursor);
    TAlign Align() const { return m_align; }
    void SetAlign(TAlign align);

    // Caption and Text are one value, as on the classic controls; subclasses publish one of them.
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    QString Text() const { return m_caption; }
    void SetText(const QString& text) { SetCaption(text); }

    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    bool ParentColor() const { return m_parentColor; }
    void SetParentColor(bool on);
    TFont* Font() const { return m_font; }
    void SetFont(TFont* font);
    bool ParentFont() const { return m_parentFont; }
    void SetParentFont(bool on);

    TControlStyle ControlStyle() const { return m_controlStyle; }
    void SetControlStyle(TControlStyle style) { m_controlStyle = style; }
    bool acceptsControls() const { return m_controlStyle.testFlag(csAcceptsControls); }
    // Windowed controls can hold children and take the focus; graphic ones are painted by their parent.
    virtual bool isWindowed() const { return false; }

    void BringToFront();
    void SendToBack();
    void Repaint();
    void Invalidate() { Repaint(); }
    // Client coordinates are those of Left and Top of the children (of a scrolled form: the whole
    // scrolled area, whatever part of it is in view).
    virtual QPoint ClientToScreen(const QPoint& p) const;
    virtual QPoint ScreenToClient(const QPoint& p) const;

    TMethod OnClick() const { return m_onClick; }
    void SetOnClick(const TMethod& m) { m_onClick = m; }
    TMethod OnDblClick() const { return m_onDblClick; }
    void SetOnDblClick(const TMethod& m) { m_onDblClick = m; }
    // Runs the click event, as a mouse click or a keyboard activation does.
    virtual void Click();
    virtual void DblClick();

    // Color and Font are stored only when they are the control's own, not its parent's.
    bool IsPropertyStored(const char* name) const override;
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* parent) override;
    void SetName(const QString& newName) override;

    // Calls the handler bound to an event property with this control as the sender and further
    // arguments (byRef(x) for one the handler may change); false when none is bound.
    template <typename... Args> bool fire(const TMethod& handler, const Args&... args)
    {
        return fireEvent(handler, this, args...);
    }

protected:
    // Subclasses pass the widget they show; the control takes it over.
    TControl(TComponent* AOwner, QWidget* widget);

    // Told when the caption, font or colour change, to push them into the widget.
    virtual void captionChanged();
    virtual void fontChanged();
    virtual void colorChanged();
    // Told after the bounds changed (by a property or by the widget).
    virtual void boundsChanged();
    // Mouse and key input of the widget; the defaults raise the click events.
    virtual bool widgetEvent(QEvent* event);

    bool eventFilter(QObject* watched, QEvent* event) override;
    // Shows or hides the widget after Visible or the parent changed.
    virtual void applyVisibility();
    // Sets the initial Visible of a class whose instances start hidden (forms), without showing.
    void initVisible(bool visible) { m_visible = visible; }

    // Pushes the parent's font and colour into this control when it follows its parent.
    void inheritFromParent();
    virtual void parentFontOrColorChanged();

    QPointer<QWidget> m_widget;

private:
    friend class TWinControl;
    void attachWidget(QWidget* widget);

    QRect m_bounds;
    TWinControl* m_parent = nullptr;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_showHint = false;
    bool m_parentColor = true;
    bool m_parentFont = true;
    bool m_syncingFromWidget = false;
    QString m_hint;
    QString m_caption;
    TCursor m_cursor;
    TAlign m_align = alNone;
    TColor m_color = Colors::clBtnFace;
    TFont* m_font = nullptr;
    TControlStyle m_controlStyle;
    TMethod m_onClick;
    TMethod m_onDblClick;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TControl::TControlStyle)

// A control drawn inside its parent, never holding children (a label, a shape, an image).
class TGraphicControl : public TControl
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TGraphicControl(TComponent* AOwner = nullptr);

protected:
    TGraphicControl(TComponent* AOwner, QWidget* widget);
};

// A control with a window of its own: it can take the focus and, when its style accepts
// controls, hold child controls. Children are listed non-windowed first, then windowed, each
// group in z-order from bottom to top.
class TWinControl : public TControl
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TWinControl(TComponent* AOwner = nullptr);
    ~TWinControl() override;

    bool isWindowed() const override { return true; }

    int ControlCount() const { return int(m_graphicChildren.size() + m_windowedChildren.size()); }
    TControl* Controls(int index) const;
    QList<TControl*> controls() const { return m_graphicChildren + m_windowedChildren; }
    bool ContainsControl(const TControl* control) const;
    TControl* FindChildControl(const QString& name) const;

    // The widget children are placed in (the scroll area's viewport, a tab's page).
    virtual QWidget* clientWidget() const { return widget(); }

    // Lays out the aligned children (top, bottom, left, right, then client) in alignRect().
    virtual void AlignControls();
    // The part of the client area that aligned children share: all of it, except where the
    // control draws a caption or a frame of its own inside its window.
    virtual QRect alignRect() const;
    void DisableAlign() { ++m_alignDisabled; }
    void EnableAlign();

    qint32 ClientWidth() const override;
    qint32 ClientHeight() const override;

    bool TabStop() const { return m_tabStop; }
    void SetTabStop(bool on);
    // The place among the parent's windowed children in the order the Tab key visits them
    // (0, 1, 2 ...); -1 without a parent.
    int TabOrder() const;
    // Moves the control to that place, the others closing up behind it; a place past the end is
    // the last. Read from a stream, the place is taken once the parent is loaded.
    void SetTabOrder(int order);
    void SetFocus();
    bool Focused() const;
    bool CanFocus() const;

    TMethod OnEnter() const { return m_onEnter; }
    void SetOnEnter(const TMethod& m) { m_onEnter = m; }
    TMethod OnExit() const { return m_onExit; }
    void SetOnExit(const TMethod& m) { m_onExit = m; }
    TMethod OnKeyDown() const { return m_onKeyDown; }
    void SetOnKeyDown(const TMethod& m) { m_onKeyDown = m; }
    TMethod OnKeyPress() const { return m_onKeyPress; }
    void SetOnKeyPress(const TMethod& m) { m_onKeyPress = m; }

    // Runs OnKeyDown; the handler may clear the key to stop further processing.
    virtual void KeyDown(quint16& key, TShiftState shift);

    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const override;
    void Loaded() override;
    void SetChildOrder(TComponent* child, int order) override;

protected:
    TWinControl(TComponent* AOwner, QWidget* widget);

    // Places a child's widget; containers with pages override it.
    virtual void insertChildWidget(TControl* child);
    virtual void removeChildWidget(TControl* child);
    // A child moved, changed its size or was shown or hidden.
    virtual void childPlacementChanged(TControl* child) {}
    void boundsChanged() override;
    bool widgetEvent(QEvent* event) override;
    void parentFontOrColorChanged() override;

private:
    friend class TControl;
    void insertControl(TControl* child);
    void removeControl(TControl* child);
    void restack();
    void stackOnTop(TControl* child);
    void moveInTabList(TWinControl* child, int order);
    void applyReadTabOrders();
    void updateFocusChain();

    QList<TControl*> m_graphicChildren;
    QList<TControl*> m_windowedChildren;
    int m_alignDisabled = 0;
    bool m_aligning = false;
    bool m_tabStop = false;
    // The windowed children in tab order (held as controls: a child leaves the list from its
    // base destructor, when it is no longer a windowed control).
    QList<TControl*> m_tabList;
    // A tab order given while the control was read or had no parent, not yet taken; -1 for none.
    int m_pendingTabOrder = -1;
    TMethod m_onEnter;
    TMethod m_onExit;
    TMethod m_onKeyDown;
    TMethod m_onKeyPress;
};

// A windowed control that paints itself (a custom drawn control, a report band).
class TCustomControl : public TWinControl
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCustomControl(TComponent* AOwner = nullptr);

protected:
    TCustomControl(TComponent* AOwner, QWidget* widget);
};
