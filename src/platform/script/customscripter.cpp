#include "platform/script/customscripter.h"

TatCustomScripter::TatCustomScripter(TComponent* AOwner)
    : TComponent(AOwner)
    , m_sourceCode(new TStringList(this))
    , m_libOptions(new TatLibOptions(this))
{
    connect(m_sourceCode, &TStrings::Changed, this, [this] { m_compiled = false; });
}

void TatCustomScripter::Compile()
{
    m_compiled = true;
}

void TatCustomScripter::Execute()
{
    if (!m_compiled)
        Compile();
    ++m_executeCount;
}

void TatCustomScripter::clearEventBindings()
{
    // No bindings exist while scripts do not run.
}
