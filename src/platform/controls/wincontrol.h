#pragma once

#include "platform/controls/control.h"

#include <QList>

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
