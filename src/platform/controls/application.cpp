#include "platform/controls/application.h"

#include "platform/controls/form.h"
#include "platform/controls/showexception.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>

TApplication::TApplication(QObject* parent) : TComponent(nullptr)
{
    setParent(parent);
    qApp->installEventFilter(this);
}

TApplication::~TApplication()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

TApplication* Application()
{
    static QPointer<TApplication> app;
    if (!app)
        app = new TApplication(qApp);
    return app;
}

void TApplication::SetTitle(const QString& title)
{
    // Only the boxes that name no caption of their own show the title. It is not made Qt's
    // application display name: the X platform would append that to every window's caption that
    // does not end with it, and the main window's caption differs from the title.
    m_title = title;
}

QString TApplication::ExeName() const
{
    return QCoreApplication::applicationFilePath();
}

int TApplication::Run()
{
    if (m_mainForm)
        m_mainForm->Show();
    if (m_terminated)
        return 0;
    return QApplication::exec();
}

void TApplication::Terminate()
{
    m_terminated = true;
    QCoreApplication::quit();
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents();
}

int TApplication::addMessageHook(MessageHook hook)
{
    const int id = m_nextHookId++;
    m_hooks.append({id, std::move(hook)});
    return id;
}

void TApplication::removeMessageHook(int id)
{
    m_hooks.removeIf([id](const auto& entry) { return entry.first == id; });
}

int TApplication::addModalHook(std::function<void()> hook)
{
    const int id = m_nextHookId++;
    m_modalHooks.append({id, std::move(hook)});
    return id;
}

void TApplication::removeModalHook(int id)
{
    m_modalHooks.removeIf([id](const auto& entry) { return entry.first == id; });
}

void TApplication::modalWindowOpening()
{
    const auto hooks = m_modalHooks;
    for (const auto& entry : hooks)
        runGuarded(entry.second);
}

bool TApplication::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowBlocked:
        // Qt blocks the other windows as a modal window is shown, before it takes input.
        modalWindowOpening();
        return false;
    case QEvent::ApplicationActivate:
        if (watched == qApp && OnActivate)
            OnActivate();
        return false;
    case QEvent::ApplicationDeactivate:
        if (watched == qApp && OnDeactivate)
            OnDeactivate();
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu: {
        if (!watched->isWidgetType())
            return false;
        const auto hooks = m_hooks;
        for (const auto& entry : hooks) {
            if (entry.second(watched, event))
                return true;
        }
        if (event->type() == QEvent::KeyPress)
            return previewKey(watched, event);
        return false;
    }
    default:
        return false;
    }
}

bool TApplication::previewKey(QObject* receiver, QEvent* event)
{
    // The form that holds the focused control sees the key first when it asks for key preview.
    auto* w = static_cast<QWidget*>(receiver);
    TControl* target = TControl::controlOf(w);
    TCustomForm* form = nullptr;
    for (TControl* c = target; c; c = c->Parent()) {
        if ((form = qobject_cast<TCustomForm*>(c)))
            break;
    }
    if (!form || form == target || !form->KeyPreview())
        return false;
    if (QWidget* focus = QApplication::focusWidget(); focus && focus != w)
        return false; // a key travelling up from the focused widget was previewed already
    auto* ke = static_cast<QKeyEvent*>(event);
    quint16 key = Input::virtualKeyOf(ke->key());
    if (key == 0)
        return false;
    // The form's handler runs from the event loop: an error it raises (an Abort that refuses a
    // wrong entry, say) ends in the error box, and the key it failed on goes no further.
    bool failed = true;
    runGuarded([&] {
        form->KeyDown(key, Input::shiftStateOf(ke->modifiers()));
        failed = false;
    });
    return failed || key == 0;
}
