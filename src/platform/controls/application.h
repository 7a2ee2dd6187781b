#pragma once

#include "platform/base/component.h"
#include "platform/controls/form.h"
#include "platform/controls/programhost.h"

#include <QPointer>

#include <functional>

// The running program as forms see it: its title, help file, main form and message loop. It is
// the program host that forms and the plain boxes reach. The design surface hooks its activation
// and message events; forms with key preview get their keys through it first.
class TApplication : public TComponent, public TProgramHost
{
    Q_OBJECT

public:
    explicit TApplication(QObject* parent = nullptr);
    ~TApplication() override;

    QString Title() const override { return m_title; }
    void SetTitle(const QString& title);
    QString HelpFile() const { return m_helpFile; }
    void SetHelpFile(const QString& file) { m_helpFile = file; }
    QString ExeName() const;

    TCustomForm* MainForm() const override { return m_mainForm; }
    void SetMainForm(TCustomForm* form) { m_mainForm = form; }

    // Creates a form owned by the application; the first one created becomes the main form.
    template <class T> T* CreateForm()
    {
        auto* form = new T(this);
        if (!m_mainForm)
            m_mainForm = form;
        form->DoCreate();
        return form;
    }

    // Shows the main form and runs the message loop until it closes; returns the exit code.
    int Run();
    void Terminate() override;
    bool Terminated() const { return m_terminated; }
    void ProcessMessages();

    // Hooks for the design surface: an input event before any control sees it (return true to
    // consume it), and the program becoming active or inactive.
    using MessageHook = std::function<bool(QObject* receiver, QEvent* event)>;
    int addMessageHook(MessageHook hook);
    void removeMessageHook(int id);
    std::function<void()> OnActivate;
    std::function<void()> OnDeactivate;
    // Called before a modal window takes input: when a form is shown modally (whether a window or
    // the user services answer it) and when Qt blocks the other windows for any modal window (a
    // message box, a file dialog). Whatever holds the mouse lets it go here.
    int addModalHook(std::function<void()> hook);
    void removeModalHook(int id);
    void modalWindowOpening() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool previewKey(QObject* receiver, QEvent* event);

    QString m_title;
    QString m_helpFile;
    QPointer<TCustomForm> m_mainForm;
    bool m_terminated = false;
    int m_nextHookId = 1;
    QList<QPair<int, MessageHook>> m_hooks;
    QList<QPair<int, std::function<void()>>> m_modalHooks;
};

// The one application object; created on first use (a QApplication must exist).
TApplication* Application();
