#pragma once

#include "platform/base/component.h"
#include "platform/script/customscripter.h"

#include <QPointer>

// The debugger component: names the engine whose script it steps through. Debugging itself
// comes with the interpreter; until then the component only holds its settings.
class TatScriptDebugger : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(TatCustomScripter* Scripter READ Scripter WRITE SetScripter)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)

public:
    Q_INVOKABLE explicit TatScriptDebugger(TComponent* AOwner = nullptr);

    TatCustomScripter* Scripter() const { return m_scripter; }
    void SetScripter(TatCustomScripter* scripter);
    bool Active() const { return m_active; }
    void SetActive(bool on) { m_active = on; }

protected:
    void Notification(TComponent* component, Operation operation) override;

private:
    QPointer<TatCustomScripter> m_scripter;
    bool m_active = false;
};
