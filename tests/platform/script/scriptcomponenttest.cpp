// The script components a report form holds: their source and options through the component
// stream, the debugger's reference to its engine, and the run state.

#include "platform/base/classregistry.h"
#include "platform/base/errors.h"
#include "platform/base/objecttext.h"
#include "platform/base/reader.h"
#include "platform/base/writer.h"
#include "platform/controls/form.h"
#include "platform/script/basicformscripter.h"
#include "platform/script/pascalscripter.h"
#include "platform/script/scriptdebugger.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include "streamhelpers.h"

namespace {

// Each script class and the form are registered here so that reading a stream, and
// CreateComponent, can make them from the class names the stream holds.
class ScriptComponents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterClasses({&TForm::staticMetaObject, &TatPascalScripter::staticMetaObject,
                         &TatPascalFormScripter::staticMetaObject, &TatBasicFormScripter::staticMetaObject,
                         &TatScriptDebugger::staticMetaObject});
    }
};

// The script has an empty line and an accented character, so the round trip must keep both exactly
// for the string lists to compare equal.
const QStringList kScript = {
    QStringLiteral("procedure Button1Click(Sender: TObject);"),
    QStringLiteral("begin"),
    QStringLiteral("  ShowMessage('Olá');"),
    QStringLiteral("end;"),
    QString(),
    QStringLiteral("Button1.OnClick:='Button1Click';"),
};

TEST_F(ScriptComponents, FormScriptsAndTheDebuggerRoundTrip)
{
    TForm form;
    form.SetName(QStringLiteral("FormForma"));
    auto* pascal = new TatPascalFormScripter(&form);
    pascal->SetName(QStringLiteral("atPascalFormScripter1"));
    pascal->SourceCode()->setStringList(kScript);
    pascal->SetShortBooleanEval(false);
    pascal->LibOptions()->SearchPath()->Add(QStringLiteral("/opt/scripts"));
    auto* basic = new TatBasicFormScripter(&form);
    basic->SetName(QStringLiteral("atBasicFormScripter1"));
    basic->SourceCode()->Add(QStringLiteral("MsgBox \"oi\""));
    auto* plain = new TatPascalScripter(&form);
    plain->SetName(QStringLiteral("atPascalScripter1"));
    auto* debugger = new TatScriptDebugger(&form);
    debugger->SetName(QStringLiteral("atScriptDebugger1"));
    // The debugger is written with the engine's name ("Scripter = atPascalFormScripter1"), and on
    // reading that name must resolve to the engine inside the copy, not the original.
    debugger->SetScripter(pascal);
    // Run state is not stored.
    pascal->SetEventSetMode(TatCustomScripter::esAddEventOnBottom);
    // EventSetMode and Running are given values here so that their absence from the written text
    // shows they are skipped, not merely equal to something the writer leaves out.
    pascal->SetRunning(true);

    // writeRoot gives the binary stream; toText turns it into the readable object text so the
    // checks below can look for property lines.
    const QByteArray bytes = writeRoot(&form);
    const QString text = toText(bytes);
    EXPECT_FALSE(text.contains(QStringLiteral("EventSetMode")));
    EXPECT_FALSE(text.contains(QStringLiteral("Running")));
    EXPECT_TRUE(text.contains(QStringLiteral("SourceCode.Strings = (")));
    EXPECT_TRUE(text.contains(QStringLiteral("Scripter = atPascalFormScripter1")));

    TForm copy;
    readRoot(bytes, &copy);
    auto* pascalCopy =
        qobject_cast<TatPascalFormScripter*>(copy.FindComponent(QStringLiteral("atPascalFormScripter1")));
    ASSERT_NE(pascalCopy, nullptr);
    EXPECT_EQ(pascalCopy->SourceCode()->toStringList(), kScript);
    EXPECT_FALSE(pascalCopy->ShortBooleanEval());
    EXPECT_EQ(pascalCopy->LibOptions()->SearchPath()->toStringList().last(), QStringLiteral("/opt/scripts"));
    // With no EventSetMode in the stream, the read engine keeps esReplaceEvent and is not running.
    EXPECT_EQ(pascalCopy->EventSetMode(), TatCustomScripter::esReplaceEvent);
    EXPECT_FALSE(pascalCopy->Running());
    auto* basicCopy = qobject_cast<TatBasicFormScripter*>(copy.FindComponent(QStringLiteral("atBasicFormScripter1")));
    ASSERT_NE(basicCopy, nullptr);
    EXPECT_EQ(basicCopy->SourceCode()->Text(), QStringLiteral("MsgBox \"oi\"\n"));
    EXPECT_EQ(basicCopy->languageName(), QStringLiteral("Basic"));
    EXPECT_NE(qobject_cast<TatPascalScripter*>(copy.FindComponent(QStringLiteral("atPascalScripter1"))), nullptr);
    auto* debuggerCopy = qobject_cast<TatScriptDebugger*>(copy.FindComponent(QStringLiteral("atScriptDebugger1")));
    ASSERT_NE(debuggerCopy, nullptr);
    EXPECT_EQ(debuggerCopy->Scripter(), pascalCopy);
    // Writing the copy must give the same bytes as the original, so reading neither loses nor adds
    // a property, including the debugger's reference.
    EXPECT_EQ(writeRoot(&copy), bytes);
}

// This code never writes EventSetMode, but a stream from elsewhere that holds it still sets it on
// reading; the two quoted strings become a SourceCode of two lines.
TEST_F(ScriptComponents, RunStateWrittenByOthersIsRead)
{
    const QString text = QStringLiteral("object FormForma: TForm\r\n"
                                        "  object atPascalFormScripter1: TatPascalFormScripter\r\n"
                                        "    EventSetMode = esAddEventOnBottom\r\n"
                                        "    SourceCode.Strings = (\r\n"
                                        "      'begin'\r\n"
                                        "      'end.')\r\n"
                                        "  end\r\n"
                                        "end\r\n");
    TForm form;
    // The text is turned into the binary stream first, because readRoot reads that form.
    readRoot(toBinary(text), &form);
    auto* s = qobject_cast<TatPascalFormScripter*>(form.FindComponent(QStringLiteral("atPascalFormScripter1")));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->EventSetMode(), TatCustomScripter::esAddEventOnBottom);
    EXPECT_EQ(s->SourceCode()->Count(), 2);
}

// Deleting the engine clears the debugger's reference, so Scripter() gives null rather than a
// pointer to a freed object.
TEST_F(ScriptComponents, DebuggerForgetsAFreedEngine)
{
    TForm form;
    auto* engine = new TatPascalFormScripter(&form);
    TatScriptDebugger debugger(&form);
    debugger.SetScripter(engine);
    delete engine;
    EXPECT_EQ(debugger.Scripter(), nullptr);
}

// Execute compiles on its way, and any edit to SourceCode clears Compiled again, so the next run
// compiles anew; the bindings are cleared first, as a report run does.
TEST_F(ScriptComponents, ExecuteCompilesAndAnEditAsksForANewCompile)
{
    TatPascalFormScripter engine;
    engine.SourceCode()->Add(QStringLiteral("begin end."));
    EXPECT_FALSE(engine.Compiled());
    engine.clearEventBindings();
    engine.Execute();
    EXPECT_TRUE(engine.Compiled());
    EXPECT_EQ(engine.executeCount(), 1);
    engine.SourceCode()->Add(QStringLiteral("// changed"));
    EXPECT_FALSE(engine.Compiled());
    EXPECT_TRUE(qobject_cast<TatPascalScripter*>(&engine)); // the form engine is a Pascal engine
}

// CreateComponent must build each class from its name and give an object whose ClassName is that
// same name.
TEST_F(ScriptComponents, EveryScriptClassIsCreatedThroughTheRegistry)
{
    TForm form;
    for (const char* name :
         {"TatPascalScripter", "TatPascalFormScripter", "TatBasicFormScripter", "TatScriptDebugger"}) {
        SCOPED_TRACE(name);
        TComponent* c = CreateComponent(QString::fromLatin1(name), &form);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->ClassName(), QString::fromLatin1(name));
    }
}

}
