#pragma once

#include "platform/base/component.h"
#include "platform/base/stringlist.h"
#include "platform/script/liboptions.h"

// A script engine placed on a report form: it holds the source of the form's event script and
// the options the engine compiles it with. The interpreter is not part of this layer yet, so
// Compile and Execute only track state; they never run the source.
class TatCustomScripter : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(TStrings* SourceCode READ SourceCode WRITE SetSourceCode)
    Q_PROPERTY(bool SaveCompiledCode READ SaveCompiledCode WRITE SetSaveCompiledCode)
    Q_PROPERTY(bool ShortBooleanEval READ ShortBooleanEval WRITE SetShortBooleanEval)
    Q_PROPERTY(TatLibOptions* LibOptions READ LibOptions WRITE SetLibOptions)
    Q_PROPERTY(bool CallExecHookEvent READ CallExecHookEvent WRITE SetCallExecHookEvent)
    // Run-time state: read from old streams when present, never written.
    Q_PROPERTY(TEventSetMode EventSetMode READ EventSetMode WRITE SetEventSetMode STORED false)
    Q_PROPERTY(bool Running READ Running WRITE SetRunning STORED false)

public:
    // How binding a script routine to an event treats a handler the event already has.
    enum TEventSetMode { esReplaceEvent, esAddEventOnTop, esAddEventOnBottom };
    Q_ENUM(TEventSetMode)

    Q_INVOKABLE explicit TatCustomScripter(TComponent* AOwner = nullptr);

    // The lines of the main script.
    TStrings* SourceCode() const { return m_sourceCode; }
    void SetSourceCode(TStrings* value) { m_sourceCode->Assign(value); }
    bool SaveCompiledCode() const { return m_saveCompiledCode; }
    void SetSaveCompiledCode(bool on) { m_saveCompiledCode = on; }
    bool ShortBooleanEval() const { return m_shortBooleanEval; }
    void SetShortBooleanEval(bool on) { m_shortBooleanEval = on; }
    TatLibOptions* LibOptions() const { return m_libOptions; }
    void SetLibOptions(TatLibOptions* value) { m_libOptions->Assign(value); }
    bool CallExecHookEvent() const { return m_callExecHookEvent; }
    void SetCallExecHookEvent(bool on) { m_callExecHookEvent = on; }
    TEventSetMode EventSetMode() const { return m_eventSetMode; }
    void SetEventSetMode(TEventSetMode mode) { m_eventSetMode = mode; }
    bool Running() const { return m_running; }
    void SetRunning(bool on) { m_running = on; }

    // The script language's name ("Pascal", "Basic").
    virtual QString languageName() const { return QString(); }

    // Placeholders until the interpreter exists: Compile marks the source compiled (any edit of
    // the source clears the mark) and Execute compiles; neither runs a line of the script.
    void Compile();
    void Execute();
    bool Compiled() const { return m_compiled; }
    // Forgets every event-to-routine binding made by a previous run.
    void clearEventBindings();
    // How many times Execute has been called, so callers can check the run sequence.
    int executeCount() const { return m_executeCount; }

private:
    TStringList* m_sourceCode;
    TatLibOptions* m_libOptions;
    bool m_saveCompiledCode = false;
    bool m_shortBooleanEval = true;
    bool m_callExecHookEvent = false;
    bool m_running = false;
    bool m_compiled = false;
    int m_executeCount = 0;
    TEventSetMode m_eventSetMode = esReplaceEvent;
};
