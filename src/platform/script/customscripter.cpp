#include "platform/script/customscripter.h"

#include "platform/controls/showexception.h"
#include "platform/script/componentbridge.h"
#include "platform/script/lang/interpreter.h"
#include "platform/script/scripteventsink.h"
#include "platform/script/standardlibraries.h"

#include "platform/base/inifile.h"

#include <QCoreApplication>

#include <cstdio>

namespace {
// The memory a script run may take, in MiB: key "MEMORIA_MB" of section "SCRIPT" in the
// settings file beside the program; absent, unreadable or not a positive number, the default.
qint64 scriptMemoryBudget()
{
    const qint64 fallback = Script::Interpreter::defaultMemoryBudget();
    try {
        const TIniFile ini(QCoreApplication::applicationDirPath() + QStringLiteral("/tessary.ini"));
        const qint64 mib = ini.ReadInteger(QStringLiteral("SCRIPT"), QStringLiteral("MEMORIA_MB"), 0);
        return mib > 0 ? mib * 1024 * 1024 : fallback;
    } catch (const std::exception&) {
        return fallback;
    }
}
}

TatCustomScripter::TatCustomScripter(TComponent* AOwner)
    : TComponent(AOwner), m_sourceCode(new TStringList(this)), m_libOptions(new TatLibOptions(this))
{
    connect(m_sourceCode, &TStrings::Changed, this, [this] { m_compiled = false; });
}

TatCustomScripter::~TatCustomScripter()
{
    clearEventBindings();
}

std::function<void(const QString&)>& TatCustomScripter::OutputProc()
{
    static std::function<void(const QString&)> proc = [](const QString& text) {
        std::fputs(text.toUtf8().constData(), stdout);
        std::fflush(stdout);
    };
    return proc;
}

void TatCustomScripter::reportError(const QString& text)
{
    m_lastError = text;
    if (!m_quietErrors && ShowExceptionProc)
        ShowExceptionProc(text);
}

bool TatCustomScripter::Compile()
{
    registerStandardScriptLibraries();
    if (m_interpreter && m_interpreter->isRunning()) {
        // The running program must not be replaced under its own feet.
        reportError(QStringLiteral("The script cannot be compiled while it runs"));
        return false;
    }
    m_lastError.clear();
    if (languageName() == QLatin1String("Basic")) {
        // Only Pascal is interpreted; a report's Basic engine keeps its source and runs nothing.
        m_compiled = false;
        reportError(QStringLiteral("Basic scripts cannot be run; only Pascal scripts can"));
        return false;
    }
    m_bridge = std::make_unique<ComponentBridge>(Owner());
    m_bridge->writer = [](const QString& text) { OutputProc()(text); };
    m_bridge->eventBinder = [this](QObject* object, const QMetaProperty& property, const QString& handler) {
        return bindEvent(object, property, handler);
    };
    m_interpreter = std::make_unique<Script::Interpreter>(m_bridge.get());
    // A long script keeps the windows answering, so the user can stop it (Stop).
    m_interpreter->setPollHook([] { QCoreApplication::processEvents(); });
    m_interpreter->setMemoryBudget(scriptMemoryBudget());
    m_bridge->loadDefaultLibraries(*m_interpreter);
    m_compiled = m_interpreter->compile(m_sourceCode->Text());
    m_diagnostics = m_interpreter->diagnostics();
    if (!m_compiled) {
        reportError(m_diagnostics.isEmpty() ? QStringLiteral("Script could not be compiled")
                                            : m_diagnostics.first().text());
        m_interpreter.reset();
    }
    return m_compiled;
}

namespace {
// Counts a call under way on the script for as long as it lasts.
struct BusyScope {
    int& depth;
    explicit BusyScope(int& d) : depth(d) { ++depth; }
    ~BusyScope() { --depth; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};
} // namespace

bool TatCustomScripter::Execute()
{
    const BusyScope busy(m_busy);
    ++m_executeCount;
    if (m_running) {
        // Asked again while its main block runs (from an event handled meanwhile).
        reportError(QStringLiteral("The script is already running"));
        return false;
    }
    if (!m_compiled && !Compile())
        return false;
    m_lastError.clear();
    m_haltCode.reset();
    m_running = true;
    const bool ok = m_interpreter->run();
    m_running = false;
    m_haltCode = m_interpreter->haltCode();
    if (!ok)
        reportError(m_interpreter->lastError() ? m_interpreter->lastError()->text() : QString());
    return ok;
}

bool TatCustomScripter::callRoutine(const QString& name, QList<Script::Value>& args, Script::Value* result)
{
    const BusyScope busy(m_busy);
    if (!m_interpreter) {
        reportError(QStringLiteral("The script is not compiled"));
        return false;
    }
    if (m_haltCode)
        return true; // Halt ended this script's run: its handlers stay quiet
    if (m_interpreter->call(name, args, result)) {
        m_haltCode = m_interpreter->haltCode();
        return true;
    }
    reportError(m_interpreter->lastError() ? m_interpreter->lastError()->text() : QString());
    return false;
}

void TatCustomScripter::Stop()
{
    if (m_interpreter)
        m_interpreter->requestStop();
}

bool TatCustomScripter::bindEvent(QObject* object, const QMetaProperty& property, const QString& handler)
{
    // A binding made again replaces the earlier one of that event.
    for (qsizetype i = 0; i < m_bindings.size(); ++i) {
        ScriptEventSink* sink = m_bindings[i];
        if (sink->target() == object && sink->property().propertyIndex() == property.propertyIndex()) {
            sink->unbind();
            delete sink;
            m_bindings.removeAt(i);
            break;
        }
    }
    if (handler.isEmpty())
        return true;
    if (!m_interpreter || !m_interpreter->hasRoutine(handler))
        return false;
    const auto order = m_eventSetMode == esAddEventOnBottom ? ScriptEventSink::Order::ScriptLast
                       : m_eventSetMode == esAddEventOnTop  ? ScriptEventSink::Order::ScriptFirst
                                                            : ScriptEventSink::Order::ScriptOnly;
    const auto callRoutine = [this](const QString& name, QList<Script::Value>& args) {
        return this->callRoutine(name, args);
    };
    m_bindings.append(new ScriptEventSink(this, callRoutine, object, property, handler, order));
    return true;
}

void TatCustomScripter::clearEventBindings()
{
    for (ScriptEventSink* sink : std::as_const(m_bindings)) {
        sink->unbind();
        delete sink;
    }
    m_bindings.clear();
}

int TatCustomScripter::eventBindingCount() const
{
    return int(m_bindings.size());
}
