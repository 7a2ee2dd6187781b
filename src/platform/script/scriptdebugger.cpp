/*
 * Keeps the debugger's link to its engine current: setting a scripter moves the free notification
 * to it, and the engine's removal clears the link.
 */
#include "platform/script/scriptdebugger.h"

TatScriptDebugger::TatScriptDebugger(TComponent* AOwner) : TComponent(AOwner) {}

void TatScriptDebugger::SetScripter(TatCustomScripter* scripter)
{
    if (m_scripter == scripter)
        return;
    // Dropping the old engine's notification means its removal no longer reaches here.
    if (m_scripter)
        m_scripter->RemoveFreeNotification(this);
    m_scripter = scripter;
    if (scripter)
        scripter->FreeNotification(this);
}

void TatScriptDebugger::Notification(TComponent* component, Operation operation)
{
    TComponent::Notification(component, operation);
    if (operation == Operation::Remove && component == m_scripter)
        m_scripter = nullptr;
}
