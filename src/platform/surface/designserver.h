#pragma once

#include "platform/base/component.h"
#include "platform/surface/designmessage.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWindow>

#include <functional>
#include <optional>

class QInputEvent;

class TApplication;
class TControl;
class TWinControl;

// A design surface as the server sees it: what the server asks of a designer while it routes a
// message (TRTDesigner is the one there is). Designers register themselves with the server.
class TDesignServerClient
{
public:
    virtual bool isDragging() const = 0;
    virtual void DesignerMessage(TDesignMessage& msg) = 0;
    virtual TWinControl* BaseControl() const = 0;
    virtual TComponent* DesignRoot() const = 0;
    virtual bool EditMode() const = 0;
    virtual bool IsFormActive() const = 0;
    // The control at the message's point, or nullptr.
    virtual TControl* controlAtCursor(const TDesignMessage& msg) const = 0;
    virtual void ReshowSelection() = 0;
    virtual void EndDrag() = 0;
    // A modal window is opening (a dialog or a message box): the designer ends its drag and lets
    // the mouse go before the window takes input.
    virtual void ModalWindowOpening() = 0;

protected:
    ~TDesignServerClient() = default;
};

// The one router of input to the design surfaces. It hooks the application's input events and
// its activation and deactivation, turns each mouse and key event into a TDesignMessage once (a
// mouse or key event that Qt hands on to the parent widgets is not routed again), and gives it
// to the designer that should see it, before the event reaches its widget. A designer that marks
// the message handled consumes the event. Through OnMessage, OnActivate and OnDeactivate a
// program still sees what the server has taken over. Destroying the server unhooks all of it.
class TDesignServer : public TComponent
{
    Q_OBJECT

public:
    TDesignServer();
    ~TDesignServer() override;

    // A designer is a QObject as well; the server holds it by a guarded pointer.
    void AddDesigner(TDesignServerClient* designer);
    void RemoveDesigner(TDesignServerClient* designer);
    QList<TDesignServerClient*> designers() const;

    // Routes one message; returns whether it was handled.
    bool AppMessage(TDesignMessage& msg);
    void AppActivate();
    void AppDeactivate();

    // Hooks the application again when something took the hook away; designers call it when their
    // edit mode changes.
    void hookApplication();
    bool isHooked() const;

    // Seen first; setting handled hides the message from every designer and from its widget.
    std::function<void(TDesignMessage& msg, bool& handled)> OnMessage;
    std::function<void(TDesignServer* sender)> OnActivate;
    std::function<void(TDesignServer* sender)> OnDeactivate;

    // The message a Qt event stands for, or none for events that are not routed.
    static std::optional<TDesignMessage> messageOf(QObject* receiver, QEvent* event);

private:
    bool applicationEvent(QObject* receiver, QEvent* event);
    void windowActivated(QWindow* window);
    // Notes an input event: it ends the grace of a fresh activation, and a press is first asked
    // whether it is the click that made the window system activate its window.
    void noteInput(const QInputEvent& event, const TDesignMessage& msg);
    // Whether this press is the click that made the window system activate `window` just now.
    bool pressActivated(const QWindow* window, quint64 pressTime) const;
    // The window system's time (of input event timestamps) that corresponds to `localMs` of
    // m_clock, as far as the events seen tell it.
    qint64 serverTimeAt(qint64 localMs) const;
    bool isPropagatedCopy(QWidget* receiver, const QEvent* event);
    void unhookApplication();

    QList<QPointer<QObject>> m_designers;
    QPointer<TApplication> m_application;
    int m_hookId = 0;
    int m_modalHookId = 0;

    // The last event routed and the widget that last saw it: Qt hands an event its widget left
    // unaccepted to the parent widget (a copy for mouse events), and the application hook sees it
    // again there.
    struct Delivery {
        QPointer<QWidget> widget;
        QEvent::Type type = QEvent::None;
        quint64 timestamp = 0;
        QPointF globalPos;
    };
    Delivery m_last;

    // A click on an inactive window: an X window manager activates the window before the press
    // reaches the program, so the press finds the form active already. A window activated with no
    // input seen since, moments before a press that the window system made before the
    // activation, was activated by that press. A press made after the activation (the window
    // came back when a menu or a dialog closed, and a click followed) is a click of its own.
    QPointer<QWindow> m_freshlyActivated;
    QElapsedTimer m_activation;
    // When the activation was seen, on m_clock.
    qint64 m_activatedAt = 0;
    // The press being routed made the activation: it only activates.
    QPointer<QWindow> m_activatingPress;
    // The program's own clock, and the smallest difference seen between it and the window
    // system's event times: local time = event time + offset, the delivery delay aside.
    QElapsedTimer m_clock;
    std::optional<qint64> m_serverOffset;
    // A press found the form inactive and asked for its activation: the activation that follows
    // comes from that press, which has been dealt with already.
    bool m_activationRequested = false;
};

// The one design server, created on first use (an application object must exist) and freed with
// the application.
TDesignServer* DesignServer();
// The server when it exists, without making one (for designers that go after the application).
TDesignServer* existingDesignServer();
