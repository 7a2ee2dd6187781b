#pragma once

#include "platform/base/component.h"
#include "platform/base/stringlist.h"
#include "platform/script/lang/diagnostics.h"
#include "platform/script/lang/value.h"
#include "platform/script/liboptions.h"

#include <functional>
#include <memory>
#include <optional>

class ComponentBridge;
class ScriptEventSink;
namespace Script {
class Interpreter;
}

// A script engine placed on a report form: it holds the source of the form's event script and
// the options the engine compiles it with, compiles the source with the default libraries (and
// those its uses clause names), runs its main block, and runs its routines for the events the
// script bound ("Button1.OnClick := 'Button1Click';"). The form's components are the script's
// globals by name, the form itself is "Form".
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
    enum TEventSetMode {
        esReplaceEvent,
        esAddEventOnTop,
        esAddEventOnBottom
    };
    Q_ENUM(TEventSetMode)

    Q_INVOKABLE explicit TatCustomScripter(TComponent* AOwner = nullptr);
    ~TatCustomScripter() override;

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

    // Compiles the source; false with diagnostics() on a syntax or name error. Any edit of the
    // source asks for a new compile.
    bool Compile();
    // Compiles when needed and runs the main block. False on a compile or run-time error,
    // which lastErrorText() gives as "line:column: message" and which goes to the error box
    // (ShowExceptionProc) unless errors are kept quiet for a caller that reports them.
    bool Execute();
    bool Compiled() const { return m_compiled; }
    // Runs a routine of the compiled script (an event handler); `args` get what its var
    // parameters hold afterwards. False when there is none or it failed (reported as above).
    bool callRoutine(const QString& name, QList<Script::Value>& args, Script::Value* result = nullptr);
    // Asks a running script to stop at its next loop turn or call.
    void Stop();
    // Whether the main block or a routine of this script is under way (also while its error box
    // is shown): the script must not be freed then.
    bool isBusy() const { return m_busy > 0; }
    // Forgets every event-to-routine binding made by a previous run; each event gets back the
    // handler it had before.
    void clearEventBindings();
    int eventBindingCount() const;
    // How many times Execute has been called, so callers can check the run sequence.
    int executeCount() const { return m_executeCount; }

    const QList<Script::Diagnostic>& diagnostics() const { return m_diagnostics; }
    // The last error of Compile, Execute or a routine call, "line:column: message"; empty when
    // the last of them succeeded.
    QString lastErrorText() const { return m_lastError; }
    // The status given to Halt when the script called it in its last run. A halted script runs
    // no more event handlers until it is executed again.
    std::optional<int> haltCode() const { return m_haltCode; }
    // When set, errors are only kept in lastErrorText, not shown.
    void setQuietErrors(bool quiet) { m_quietErrors = quiet; }

    // Where WriteLn writes; by default standard output.
    static std::function<void(const QString&)>& OutputProc();

private:
    void reportError(const QString& text);
    bool bindEvent(QObject* object, const QMetaProperty& property, const QString& handler);

    std::unique_ptr<ComponentBridge> m_bridge;
    std::unique_ptr<Script::Interpreter> m_interpreter;
    QList<ScriptEventSink*> m_bindings;
    QList<Script::Diagnostic> m_diagnostics;
    QString m_lastError;
    std::optional<int> m_haltCode;
    bool m_quietErrors = false;

private:
    TStringList* m_sourceCode;
    TatLibOptions* m_libOptions;
    bool m_saveCompiledCode = false;
    bool m_shortBooleanEval = true;
    bool m_callExecHookEvent = false;
    bool m_running = false;
    bool m_compiled = false;
    int m_executeCount = 0;
    int m_busy = 0;
    TEventSetMode m_eventSetMode = esReplaceEvent;
};
