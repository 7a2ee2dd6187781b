#pragma once

// A test fixture with a form and its Pascal form script: output collected, errors kept quiet
// and returned by run(). Tests that use it link tessary_script.

#include "platform/controls/form.h"
#include "platform/script/pascalscripter.h"

#include <gtest/gtest.h>

class FormScriptTest : public ::testing::Test
{
protected:
    // Adds the script engine to the form (after the fixture's own components, so they keep
    // their order) and collects what scripts write.
    void startScript()
    {
        scripter = new TatPascalFormScripter(&form);
        scripter->SetName(QStringLiteral("Script"));
        scripter->setQuietErrors(true);
        m_savedOutput = TatCustomScripter::OutputProc();
        TatCustomScripter::OutputProc() = [this](const QString& text) { output += text; };
    }
    void TearDown() override
    {
        if (scripter)
            TatCustomScripter::OutputProc() = m_savedOutput;
    }

    // Runs the lines as the form's script; the error text, or empty.
    QString run(const QString& source)
    {
        scripter->SourceCode()->SetText(source);
        scripter->Execute();
        return scripter->lastErrorText();
    }

    TForm form;
    TatPascalFormScripter* scripter = nullptr;
    QString output;

private:
    std::function<void(const QString&)> m_savedOutput;
};
