/*
 * Builds the form tree, shows and activates it, then attaches a designer in edit mode; TearDown
 * deletes the designer, then the form. The mouse helpers share the held buttons and the widget
 * that took the press, so press, moveTo and release must come in that order for a drag to reach
 * one receiver. selectedNames turns the selection into names for comparisons.
 */
#pragma once

#include "platform/base/classregistry.h"
#include "platform/controls/application.h"
#include "platform/controls/buttons.h"
#include "platform/controls/edit.h"
#include "platform/controls/form.h"
#include "platform/controls/label.h"
#include "platform/controls/panel.h"
#include "platform/surface/designserver.h"
#include "platform/surface/grabhandle.h"
#include "platform/surface/rtdesigner.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

// A form with controls under a designer in edit mode, shown and active, and synthetic input sent
// the way the window system delivers it: to the widget under the point, and during a drag to the
// widget that took the press.
//
//   Form1 (400 x 300)
//     Button1 (16, 16, 75, 25)
//     Panel1 (120, 16, 185, 100)
//       Label1 (8, 8, 40, 13)
//     Edit1 (16, 150, 100, 21)
class SurfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // TGroupBox is registered although no group box is built; the tests name it.
        RegisterClasses({&TButton::staticMetaObject, &TPanel::staticMetaObject, &TLabel::staticMetaObject,
                         &TEdit::staticMetaObject, &TGroupBox::staticMetaObject});
        form = new TForm(nullptr);
        form->SetName(QStringLiteral("Form1"));
        form->SetBounds(100, 100, 400, 300);
        button1 = make<TButton>(QStringLiteral("Button1"), form, {16, 16, 75, 25});
        panel1 = make<TPanel>(QStringLiteral("Panel1"), form, {120, 16, 185, 100});
        label1 = make<TLabel>(QStringLiteral("Label1"), panel1, {8, 8, 40, 13});
        edit1 = make<TEdit>(QStringLiteral("Edit1"), form, {16, 150, 100, 21});
        form->Show();
        form->widget()->activateWindow();
        // An ASSERT in SetUp ends the test here if the window never becomes active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->widget()));
        designer = new TRTDesigner(nullptr);
        designer->SetBaseControl(form);
        designer->SetEditMode(true);
        // PopupMenuProc is static, so each SetUp replaces it with one bound to the current
        // fixture; it records the menu in poppedUp instead of showing it.
        TRTDesigner::PopupMenuProc = [this](TPopupMenu* menu, const QPoint&) { poppedUp = menu; };
    }

    void TearDown() override
    {
        // A QPointer yields null once its object is freed, and deleting null does nothing.
        delete designer.data();
        delete form.data();
    }

    template <class T> T* make(const QString& name, TWinControl* parent, const QRect& bounds)
    {
        // The form owns every control whatever its parent, so deleting the form frees them all;
        // SetParent then places it on the form or on the panel.
        auto* c = new T(form);
        c->SetName(name);
        c->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
        c->SetParent(parent);
        return c;
    }

    // A screen point on a control, its centre unless said otherwise (clear of its grab handles).
    static QPoint at(TControl* c, std::optional<QPoint> local = std::nullopt)
    {
        // The centre of Button1 (75 x 25) is local (37, 12).
        return c->ClientToScreen(local.value_or(QPoint(c->Width() / 2, c->Height() / 2)));
    }

    // The deepest visible widget at a screen point, as the window system picks it.
    QWidget* widgetAt(const QPoint& global) const
    {
        QWidget* top = form->widget()->window();
        // childAt takes coordinates in the top window's frame and returns null over the window
        // itself, hence the fallback.
        QWidget* w = top->childAt(top->mapFromGlobal(global));
        return w ? w : top;
    }

    void mouse(QEvent::Type type, const QPoint& global, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier, QWidget* receiver = nullptr)
    {
        if (!receiver)
            receiver = widgetAt(global);
        // The counter is static, shared by every test, and grows by 500 each event.
        static quint64 timestamp = 1000;
        timestamp += 500; // never a double click by accident, never taken for the same event
        // A press adds its button and a release removes it; a move keeps the held buttons, so
        // moves during a drag report the left button down.
        Qt::MouseButtons buttons = m_buttons;
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            buttons |= button;
        else if (type == QEvent::MouseButtonRelease)
            buttons &= ~Qt::MouseButtons(button);
        m_buttons = buttons;
        // The local position is mapped into the receiver even when the point lies outside it, as
        // happens during a drag.
        QMouseEvent event(type, receiver->mapFromGlobal(QPointF(global)), QPointF(global), button, buttons, modifiers);
        event.setTimestamp(timestamp);
        QApplication::sendEvent(receiver, &event);
    }

    void press(const QPoint& global, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton)
    {
        // The receiver of the press becomes the grabber; moves and the release go to it until
        // release clears it.
        m_grabber = widgetAt(global);
        mouse(QEvent::MouseButtonPress, global, button, modifiers, m_grabber);
    }
    void moveTo(const QPoint& global, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // With no grabber, or one freed since the press, the event goes to the widget under the
        // point.
        mouse(QEvent::MouseMove, global, Qt::NoButton, modifiers, m_grabber ? m_grabber.data() : nullptr);
    }
    void release(const QPoint& global, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                 Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonRelease, global, button, modifiers, m_grabber ? m_grabber.data() : nullptr);
        m_grabber = nullptr;
    }
    void click(const QPoint& global, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(global, modifiers);
        release(global, modifiers);
    }
    void drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              Qt::KeyboardModifiers releaseModifiers = Qt::NoModifier)
    {
        press(from, modifiers);
        // One move through the midpoint, e.g. from (0, 0) to (20, 10) via (10, 5); the press and
        // moves use `modifiers`, the release may use others.
        moveTo((from + to) / 2, modifiers);
        moveTo(to, modifiers);
        release(to, releaseModifiers);
    }
    // A key pressed and released on the widget that has the focus (the form after a click).
    void key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // When nothing has the focus, the keys go to the form's widget.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : form->widget();
        QKeyEvent down(QEvent::KeyPress, qtKey, modifiers);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, qtKey, modifiers);
        QApplication::sendEvent(target, &up);
    }

    QStringList selectedNames() const
    {
        QStringList names;
        // Names come in the designer's selection order.
        for (TControl* c : designer->Selection())
            names << c->Name();
        return names;
    }

    QPointer<TForm> form;
    QPointer<TRTDesigner> designer;
    // Owned by the form; after a test deletes Panel1, panel1 and label1 point at freed controls.
    TButton* button1 = nullptr;
    TPanel* panel1 = nullptr;
    TLabel* label1 = nullptr;
    TEdit* edit1 = nullptr;
    TPopupMenu* poppedUp = nullptr;

private:
    Qt::MouseButtons m_buttons;
    // A QPointer, so a grabber freed during a drag reads as null.
    QPointer<QWidget> m_grabber;
};
