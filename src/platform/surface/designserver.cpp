#include "platform/surface/designserver.h"

#include "platform/controls/application.h"
#include "platform/controls/showexception.h"
#include "platform/controls/control.h"

#include <QApplication>
#include <QGuiApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {
// At most this long between the window system's activation of a window and the press that
// caused it (both are queued together; the margin covers a busy machine).
constexpr qint64 kActivatingPressMs = 400;
// The press that causes an activation is made before it; the window system's clock and ours are
// compared to a millisecond each, with the rounding of both.
constexpr qint64 kClockSlackMs = 3;
// A difference between the two clocks this far from the one known means the window system's clock
// started again (a new server, or its 32-bit milliseconds wrapped): the known one is dropped.
constexpr qint64 kClockJumpMs = 10000;

// The application's activation handlers while a server holds them; a server takes back only its
// own on destruction.
struct ServerNotice {
    TDesignServer* server;
    bool activate;
    void operator()() const
    {
        if (activate)
            server->AppActivate();
        else
            server->AppDeactivate();
    }
};

bool isNoticeOf(const std::function<void()>& handler, const TDesignServer* server)
{
    const auto* notice = handler.target<ServerNotice>();
    return notice && notice->server == server;
}
} // namespace

TDesignServer::TDesignServer() : TComponent(nullptr)
{
    m_clock.start();
    setParent(qApp);
    hookApplication();
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &TDesignServer::windowActivated);
}

void TDesignServer::windowActivated(QWindow* window)
{
    m_freshlyActivated = nullptr;
    if (m_activationRequested) {
        m_activationRequested = false;
        return;
    }
    if (window) {
        m_freshlyActivated = window;
        m_activation.start();
        m_activatedAt = m_clock.elapsed();
    }
}

qint64 TDesignServer::serverTimeAt(qint64 localMs) const
{
    return localMs - m_serverOffset.value_or(0);
}

bool TDesignServer::pressActivated(const QWindow* window, quint64 pressTime) const
{
    if (!window || m_freshlyActivated != window || !m_activation.isValid()
        || m_activation.elapsed() >= kActivatingPressMs)
        return false;
    // Without event times to compare (a platform that gives none), the grace alone decides.
    if (!m_serverOffset || pressTime == 0)
        return true;
    return qint64(pressTime) <= serverTimeAt(m_activatedAt) + kClockSlackMs;
}

void TDesignServer::noteInput(const QInputEvent& event, const TDesignMessage& msg)
{
    using Kind = TDesignMessage::Kind;
    const qint64 now = m_clock.elapsed();
    // Only the window system's own events carry its times; an event the program made has none.
    const quint64 time = event.spontaneous() ? event.timestamp() : 0;
    if (time != 0) {
        const qint64 offset = now - qint64(time);
        if (!m_serverOffset || offset < *m_serverOffset || offset - *m_serverOffset > kClockJumpMs)
            m_serverOffset = offset;
    }
    const bool press = msg.kind == Kind::LButtonDown || msg.kind == Kind::LButtonDblClk || msg.kind == Kind::RButtonDown
                       || msg.kind == Kind::RButtonDblClk || msg.kind == Kind::MButtonDown
                       || msg.kind == Kind::MButtonDblClk;
    m_activatingPress = press && pressActivated(m_freshlyActivated, time) ? m_freshlyActivated : nullptr;
    // Any input ends the time in which a press may be the one that activated its window.
    m_freshlyActivated = nullptr;
}

TDesignServer::~TDesignServer()
{
    unhookApplication();
    m_designers.clear();
}

namespace {
QPointer<TDesignServer>& theServer()
{
    static QPointer<TDesignServer> server;
    return server;
}
} // namespace

TDesignServer* DesignServer()
{
    QPointer<TDesignServer>& server = theServer();
    if (!server)
        server = new TDesignServer;
    return server;
}

TDesignServer* existingDesignServer()
{
    return theServer();
}

void TDesignServer::hookApplication()
{
    TApplication* app = Application();
    if (m_application != app || m_hookId == 0) {
        unhookApplication();
        m_application = app;
        m_hookId =
            app->addMessageHook([this](QObject* receiver, QEvent* event) { return applicationEvent(receiver, event); });
        // A drag holds the mouse; a modal window opened meanwhile would get none of its clicks.
        m_modalHookId = app->addModalHook([this] {
            for (TDesignServerClient* d : designers())
                d->ModalWindowOpening();
        });
    }
    app->OnActivate = ServerNotice{this, true};
    app->OnDeactivate = ServerNotice{this, false};
}

bool TDesignServer::isHooked() const
{
    return m_application && m_hookId != 0;
}

void TDesignServer::unhookApplication()
{
    if (m_application) {
        if (m_hookId != 0)
            m_application->removeMessageHook(m_hookId);
        if (m_modalHookId != 0)
            m_application->removeModalHook(m_modalHookId);
        if (isNoticeOf(m_application->OnActivate, this))
            m_application->OnActivate = nullptr;
        if (isNoticeOf(m_application->OnDeactivate, this))
            m_application->OnDeactivate = nullptr;
    }
    m_hookId = 0;
    m_modalHookId = 0;
    m_application = nullptr;
}

void TDesignServer::AddDesigner(TDesignServerClient* designer)
{
    QObject* object = dynamic_cast<QObject*>(designer);
    if (object && !m_designers.contains(object))
        m_designers.append(object);
}

void TDesignServer::RemoveDesigner(TDesignServerClient* designer)
{
    m_designers.removeAll(dynamic_cast<QObject*>(designer));
}

QList<TDesignServerClient*> TDesignServer::designers() const
{
    QList<TDesignServerClient*> list;
    for (const auto& d : m_designers) {
        if (auto* designer = dynamic_cast<TDesignServerClient*>(d.data()))
            list.append(designer);
    }
    return list;
}

std::optional<TDesignMessage> TDesignServer::messageOf(QObject* receiver, QEvent* event)
{
    using Kind = TDesignMessage::Kind;
    if (!receiver || !receiver->isWidgetType())
        return std::nullopt;
    TDesignMessage msg;
    msg.target = static_cast<QWidget*>(receiver);
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        const bool press = event->type() == QEvent::MouseButtonPress;
        const bool dbl = event->type() == QEvent::MouseButtonDblClick;
        if (event->type() == QEvent::MouseMove) {
            msg.kind = Kind::MouseMove;
        } else if (me->button() == Qt::LeftButton) {
            msg.kind = press ? Kind::LButtonDown : dbl ? Kind::LButtonDblClk : Kind::LButtonUp;
        } else if (me->button() == Qt::RightButton) {
            msg.kind = press ? Kind::RButtonDown : dbl ? Kind::RButtonDblClk : Kind::RButtonUp;
        } else if (me->button() == Qt::MiddleButton) {
            msg.kind = press ? Kind::MButtonDown : dbl ? Kind::MButtonDblClk : Kind::MButtonUp;
        } else {
            return std::nullopt;
        }
        msg.globalPos = me->globalPosition().toPoint();
        msg.shift = Input::shiftStateOf(me->modifiers(), me->buttons());
        return msg;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(event);
        msg.kind = event->type() == QEvent::KeyPress ? Kind::KeyDown : Kind::KeyUp;
        msg.key = Input::virtualKeyOf(ke->key());
        if (ke->modifiers().testFlag(Qt::KeypadModifier)) {
            // The numeric keypad's digits and decimal point have codes of their own.
            if (ke->key() >= Qt::Key_0 && ke->key() <= Qt::Key_9)
                msg.key = quint16(0x60 + (ke->key() - Qt::Key_0));
            else if (ke->key() == Qt::Key_Period || ke->key() == Qt::Key_Comma)
                msg.key = 110;
        }
        msg.shift = Input::shiftStateOf(ke->modifiers());
        msg.globalPos = msg.target->mapToGlobal(QPoint(0, 0));
        return msg;
    }
    case QEvent::ContextMenu: {
        auto* ce = static_cast<QContextMenuEvent*>(event);
        msg.kind = Kind::ContextMenu;
        msg.globalPos = ce->globalPos();
        msg.shift = Input::shiftStateOf(ce->modifiers());
        return msg;
    }
    default:
        return std::nullopt;
    }
}

bool TDesignServer::isPropagatedCopy(QWidget* receiver, const QEvent* event)
{
    const auto* input = static_cast<const QInputEvent*>(event);
    QPointF global;
    if (event->type() == QEvent::ContextMenu)
        global = static_cast<const QContextMenuEvent*>(event)->globalPos();
    else if (const auto* pointer = dynamic_cast<const QSinglePointEvent*>(event))
        global = pointer->globalPosition();
    const bool copy = m_last.widget && m_last.widget->parentWidget() == receiver && m_last.type == event->type()
                      && m_last.timestamp == input->timestamp() && m_last.globalPos == global;
    m_last = {receiver, event->type(), input->timestamp(), global};
    return copy;
}

bool TDesignServer::applicationEvent(QObject* receiver, QEvent* event)
{
    auto msg = messageOf(receiver, event);
    if (!msg || isPropagatedCopy(static_cast<QWidget*>(receiver), event))
        return false;
    noteInput(*static_cast<const QInputEvent*>(event), *msg);
    bool handled = false;
    const quint16 key = msg->key;
    // An error of a designer command ends in the error box; it never crosses the event loop.
    runGuarded([&] { handled = AppMessage(*msg); });
    // A key a handler cleared goes no further (a Qt key event cannot carry a changed key).
    if (key != 0 && msg->key == 0)
        handled = true;
    if (handled) {
        event->accept();
        m_last = {};
    }
    return handled;
}

bool TDesignServer::AppMessage(TDesignMessage& msg)
{
    using Kind = TDesignMessage::Kind;
    bool handled = false;
    if (OnMessage) {
        OnMessage(msg, handled);
        if (handled)
            return true;
    }
    const auto list = designers();
    for (TDesignServerClient* d : list) {
        if (d->isDragging()) {
            msg.handled = false;
            d->DesignerMessage(msg);
            return msg.handled;
        }
    }
    const bool activatingClick = msg.kind == Kind::LButtonDown || msg.kind == Kind::LButtonDblClk
                                 || msg.kind == Kind::RButtonDown || msg.kind == Kind::RButtonDblClk
                                 || msg.kind == Kind::MButtonDown || msg.kind == Kind::MButtonDblClk;
    // Whether the window system activated the window for this very press (noteInput).
    const QPointer<QWindow> freshlyActivated = m_activatingPress;
    const bool fresh = activatingClick && freshlyActivated;
    m_activatingPress = nullptr;
    if (activatingClick)
        m_activationRequested = false;
    for (TDesignServerClient* d : list) {
        TWinControl* base = d->BaseControl();
        if (!d->EditMode() || !base)
            continue;
        if (activatingClick && !d->IsFormActive()) {
            TControl* const hit = d->controlAtCursor(msg);
            if (hit && (hit == base || hit->Owner() == d->DesignRoot()) && base->widget()) {
                // A click on an inactive designed form only activates it; a designed control
                // does not take it as a click of its own either.
                m_activationRequested = true;
                base->widget()->activateWindow();
                base->widget()->setFocus(Qt::MouseFocusReason);
                handled = handled || hit != base;
                continue;
            }
        } else if (fresh && base->widget() && base->widget()->window()->windowHandle() == freshlyActivated) {
            // The window system activated the form for this very click: it only activates.
            TControl* const hit = d->controlAtCursor(msg);
            if (hit && (hit == base || hit->Owner() == d->DesignRoot())) {
                base->widget()->setFocus(Qt::MouseFocusReason);
                handled = handled || hit != base;
                continue;
            }
        }
        if (d->IsFormActive() && base->widget() && base->widget()->isVisible()) {
            msg.handled = false;
            d->DesignerMessage(msg);
            handled = handled || msg.handled;
        }
    }
    return handled;
}

void TDesignServer::AppActivate()
{
    if (OnActivate)
        OnActivate(this);
    for (TDesignServerClient* d : designers()) {
        if (d->EditMode() && d->IsFormActive())
            d->ReshowSelection();
    }
}

void TDesignServer::AppDeactivate()
{
    if (OnDeactivate)
        OnDeactivate(this);
    for (TDesignServerClient* d : designers()) {
        if (d->EditMode() && d->IsFormActive())
            d->EndDrag();
    }
}
