#include "capturehost.h"

#include "platform/script/lang/parser.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

using namespace Script;

namespace {
QStringList diagnosticsOf(const QString& source)
{
    Interpreter in;
    loadCoreLibraries(in);
    in.compile(source);
    QStringList out;
    for (const Diagnostic& d : in.diagnostics())
        out.append(d.text());
    return out;
}
}

// The parser reports every broken statement, not only the first, and goes on after each.
TEST(ScriptParser, CollectsErrorsAndResynchronises)
{
    const QStringList errors = diagnosticsOf(QStringLiteral("var x;\n"
                                                            "begin\n"
                                                            "  x := ;\n"
                                                            "  x := 1;\n"
                                                            "  if x then x := 2 else;\n"
                                                            "  x := (1 + 2;\n"
                                                            "  WriteLn(x);\n"
                                                            "end."));
    ASSERT_EQ(errors.size(), 2) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors[0].startsWith(QLatin1String("3:8: Expression expected"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].startsWith(QLatin1String("6:14: ')' expected"))) << errors[1].toStdString();
}

TEST(ScriptParser, LexicalErrorsHavePositions)
{
    EXPECT_EQ(diagnosticsOf(QStringLiteral("begin\n  WriteLn('open);\nend.")).value(0),
              QStringLiteral("2:11: Unterminated string"));
    EXPECT_EQ(diagnosticsOf(QStringLiteral("{ never closed\nbegin end.")).value(0),
              QStringLiteral("1:1: Unterminated comment"));
    EXPECT_TRUE(
        diagnosticsOf(QStringLiteral("begin\n  x := 1 ? 2;\nend.")).value(0).startsWith(QLatin1String("2:10:")));
}

// Nesting far past any real script is an error at a place, never a stack overflow; so is a
// very long chain of operators.
TEST(ScriptParser, DeepNestingIsAnErrorNotACrash)
{
    const QStringList sources = {
        QStringLiteral("begin x := ") + QString(100000, u'(') + QStringLiteral("1;"),
        QString(QString(100000, u'b')).replace(u'b', QLatin1String("begin ")),
        QStringLiteral("var x; begin x := 1") + QString(QString(50000, u'+')).replace(u'+', QLatin1String("+1"))
            + QStringLiteral("; end."),
        QStringLiteral("begin x := a") + QString(QString(50000, u'.')).replace(u'.', QLatin1String(".b"))
            + QStringLiteral("; end."),
        QStringLiteral("begin x := ") + QString(100000, u'-') + QStringLiteral("1; end."),
    };
    for (const QString& source : sources) {
        const QStringList errors = diagnosticsOf(source);
        ASSERT_FALSE(errors.isEmpty());
        EXPECT_TRUE(errors.join(u' ').contains(QLatin1String("Nesting too deep"))) << errors.first().toStdString();
    }
}

// Identifiers are compared without regard to case, keywords too.
TEST(ScriptInterpreter, IdentifiersIgnoreCase)
{
    CaptureHost host;
    Interpreter in(&host);
    loadCoreLibraries(in);
    ASSERT_TRUE(in.compile(QStringLiteral("VAR Total: INTEGER;\nPROCEDURE Add(N); BEGIN total := TOTAL + n END;\nbegin "
                                          "add(2); ADD(3); writeln(ToTaL) END.")));
    ASSERT_TRUE(in.run());
    EXPECT_EQ(host.output, QStringLiteral("5\n"));
}

// A routine called from outside (an event handler) hands back what it wrote into var
// parameters, and sees the globals the main block set.
TEST(ScriptInterpreter, CallWritesBackVarParameters)
{
    CaptureHost host;
    Interpreter in(&host);
    loadCoreLibraries(in);
    ASSERT_TRUE(in.compile(QStringLiteral("var Factor;\n"
                                          "procedure Scale(var Value: Integer; Note: string; var Done);\n"
                                          "begin Value := Value * Factor; Note := 'ignored'; Done := True; end;\n"
                                          "function Sum(a, b): Integer; begin Result := a + b; end;\n"
                                          "Factor := 3;")));
    ASSERT_TRUE(in.run());
    QList<Value> args{Value(qint64(7)), Value(QStringLiteral("note")), Value(false)};
    ASSERT_TRUE(in.call(QStringLiteral("scale"), args));
    EXPECT_EQ(args[0].toInteger(), 21);
    EXPECT_EQ(args[1].toString(), QStringLiteral("note"));
    EXPECT_TRUE(args[2].toBoolean());
    QList<Value> sumArgs{Value(qint64(2)), Value(qint64(40))};
    Value result;
    ASSERT_TRUE(in.call(QStringLiteral("Sum"), sumArgs, &result));
    EXPECT_EQ(result.toInteger(), 42);
    QList<Value> none;
    EXPECT_FALSE(in.call(QStringLiteral("Missing"), none));
    EXPECT_EQ(in.routineParameterCount(QStringLiteral("SCALE")), 3);
}

// A runaway loop stops when asked from another thread; finally blocks still run and the
// script's own except does not swallow the stop.
TEST(ScriptInterpreter, StopEndsARunawayScript)
{
    CaptureHost host;
    Interpreter in(&host);
    loadCoreLibraries(in);
    ASSERT_TRUE(in.compile(QStringLiteral("procedure Spin; begin while True do ; end;\n"
                                          "try\n"
                                          "  try Spin; except WriteLn('swallowed'); end;\n"
                                          "finally\n"
                                          "  WriteLn('cleaned up');\n"
                                          "end;")));
    QThread* stopper = QThread::create([&in] {
        QThread::msleep(50);
        in.requestStop();
    });
    stopper->start();
    EXPECT_FALSE(in.run());
    stopper->wait();
    delete stopper;
    EXPECT_EQ(host.output, QStringLiteral("cleaned up\n"));
    ASSERT_TRUE(in.lastError());
    EXPECT_EQ(in.lastError()->pos.line, 1);
    EXPECT_TRUE(in.lastError()->message.contains(QLatin1String("stopped")));
    // The next run starts afresh.
    ASSERT_TRUE(in.compile(QStringLiteral("WriteLn('again');")));
    EXPECT_TRUE(in.run());
}

// A stop reaches a script whose turns are slow (a Sleep in each, or one long Sleep) within a
// fraction of a second, and the poll hook (the window's repaint) keeps going meanwhile.
TEST(ScriptInterpreter, StopAndPollGoByTimeNotByTurns)
{
    const char* const scripts[] = {
        "while True do Sleep(50);",
        "while True do Sleep(10);",
        "Sleep(10000);",
    };
    for (const char* source : scripts) {
        SCOPED_TRACE(source);
        CaptureHost host;
        Interpreter in(&host);
        loadCoreLibraries(in);
        int polls = 0;
        in.setPollHook([&polls] { ++polls; }, 100);
        ASSERT_TRUE(in.compile(QString::fromLatin1(source)));
        QElapsedTimer sinceStop;
        QThread* stopper = QThread::create([&] {
            QThread::msleep(400);
            sinceStop.start();
            in.requestStop();
        });
        stopper->start();
        EXPECT_FALSE(in.run());
        const qint64 stoppedAfter = sinceStop.elapsed();
        stopper->wait();
        delete stopper;
        EXPECT_LT(stoppedAfter, 500);
        EXPECT_GE(polls, 2);
        ASSERT_TRUE(in.lastError());
        EXPECT_EQ(in.lastError()->className, QStringLiteral("EAbort"));
        EXPECT_EQ(in.lastError()->pos.line, 1);
    }
}

// A run that holds more than its memory budget gets an error at the line that asked, whatever
// grows (a string that doubles, an array of large strings); one that makes and drops as much
// many times over is not stopped, and the interpreter runs again afterwards.
TEST(ScriptInterpreter, MemoryBudget)
{
    struct Case {
        const char* source;
        int firstLine, lastLine; // the lines of the loop that grows (the loop's turn checks too);
                                 // 0: runs to its end
    };
    const Case cases[] = {
        {"var s: string;\ns := 'x';\nwhile True do\n  s := s + s;", 3, 4},
        {"var a: array of string; i: Integer;\nSetLength(a, 1000);\nfor i := 0 to 999 do\n"
         "  a[i] := StringOfChar('x', 1000000);",
         3, 4},
        {"var a: array of string; i: Integer;\nfor i := 0 to 999 do begin\n  SetLength(a, i + 1);\n"
         "  a[i] := DupeString('ab', 500000);\nend;",
         2, 4},
        {"var s: string; i: Integer;\nfor i := 1 to 300 do\n  s := StringOfChar('x', 1000000) + 'y';", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        CaptureHost host;
        Interpreter in(&host);
        loadCoreLibraries(in);
        in.setMemoryBudget(128 * 1024 * 1024);
        ASSERT_TRUE(in.compile(QString::fromLatin1(c.source)));
        if (c.firstLine == 0) {
            EXPECT_TRUE(in.run());
            continue;
        }
        EXPECT_FALSE(in.run());
        ASSERT_TRUE(in.lastError());
        EXPECT_EQ(in.lastError()->className, QStringLiteral("EOutOfMemory"));
        EXPECT_GE(in.lastError()->pos.line, c.firstLine);
        EXPECT_LE(in.lastError()->pos.line, c.lastLine);
        EXPECT_GT(in.lastError()->pos.column, 0);
        EXPECT_TRUE(in.lastError()->message.contains(QLatin1String("128 MB")));
        ASSERT_TRUE(in.compile(QStringLiteral("WriteLn('again');")));
        EXPECT_TRUE(in.run());
    }
}

// Run-time errors carry the routines that were active.
TEST(ScriptInterpreter, RunTimeErrorCarriesCallStack)
{
    CaptureHost host;
    Interpreter in(&host);
    loadCoreLibraries(in);
    ASSERT_TRUE(in.compile(QStringLiteral("procedure Inner; begin raise Exception.Create('deep'); end;\n"
                                          "procedure Outer; begin Inner; end;\n"
                                          "Outer;")));
    EXPECT_FALSE(in.run());
    ASSERT_EQ(host.errors.size(), 1);
    EXPECT_EQ(host.errors[0].text(), QStringLiteral("1:24: deep"));
    EXPECT_EQ(host.errors[0].callStack,
              (QStringList{QStringLiteral("Inner (called at line 2)"), QStringLiteral("Outer (called at line 3)")}));
}

// An error raised deep in calls whose frames hold only numbers unwinds them all: the call stack of
// a later error lists only what is active then.
TEST(ScriptInterpreter, CaughtErrorsLeaveTheCallStackAsItWas)
{
    CaptureHost host;
    Interpreter in(&host);
    loadCoreLibraries(in);
    ASSERT_TRUE(in.compile(
        QStringLiteral("function Deep(n: Integer): Integer;\n"
                       "begin if n = 0 then raise Exception.Create('bottom'); Result := Deep(n - 1) + 1; end;\n"
                       "procedure Fail; begin raise Exception.Create('later'); end;\n"
                       "try Deep(3) except WriteLn(ExceptionMessage) end;\n"
                       "Fail;")));
    EXPECT_FALSE(in.run());
    EXPECT_EQ(host.output, QStringLiteral("bottom\n"));
    ASSERT_EQ(host.errors.size(), 1);
    EXPECT_EQ(host.errors[0].callStack, QStringList{QStringLiteral("Fail (called at line 5)")});
}

// A value keeps a text or heap part it is assigned from a part of itself (an element of its own
// array), and a moved-from value is left unassigned.
TEST(ScriptValue, AssignmentsFromPartsOfThemselves)
{
    Value v = Value::array(QList<Value>{Value(QStringLiteral("first")), Value(qint64(2))});
    v = v.arrayData()->items[0];
    EXPECT_EQ(v.toString(), QStringLiteral("first"));

    Value rows = Value::array(QList<Value>{Value::array(QList<Value>{Value(qint64(7))})});
    rows = rows.arrayData()->items[0];
    ASSERT_NE(rows.arrayData(), nullptr);
    EXPECT_EQ(rows.arrayData()->items[0].rawInt(), 7);

    Value text(QStringLiteral("text"));
    Value moved = std::move(text);
    EXPECT_TRUE(text.isUnassigned());
    EXPECT_EQ(moved.rawString(), QStringLiteral("text"));
    moved.setInteger(5);
    EXPECT_EQ(moved.rawInt(), 5);
    EXPECT_TRUE(moved.rawString().isEmpty());
}

// A value names its class through the class table: a class reference reads as the class's name,
// an object (a QObject or one the language makes) has its class's name as its type, also in the
// message of a failed conversion; a freed QObject has no class left.
TEST(ScriptValue, NamesItsClass)
{
    const ClassInfo* sample = defineClass(QStringLiteral("TSampleClass"), nullptr);
    EXPECT_EQ(Value::classRef(sample).toString(), QStringLiteral("TSampleClass"));
    EXPECT_EQ(Value::object(std::make_shared<ExceptionData>(sample, QString())).typeName(),
              QStringLiteral("TSampleClass"));

    auto* object = new QObject;
    const Value held = objectValue(object);
    EXPECT_EQ(held.typeName(), QStringLiteral("QObject"));
    EXPECT_EQ(held.classInfo(), classOf(&QObject::staticMetaObject));
    try {
        held.toInteger();
        ADD_FAILURE() << "an object converted to an integer";
    } catch (const ConversionError& e) {
        EXPECT_EQ(e.message, QStringLiteral("Could not convert QObject to Integer"));
    }
    delete object;
    EXPECT_EQ(held.typeName(), QStringLiteral("freed object"));
    EXPECT_EQ(objectValue(nullptr).typeName(), QStringLiteral("nil"));
}

TEST(ScriptInterpreter, UnknownUnitIsACompileError)
{
    EXPECT_EQ(diagnosticsOf(QStringLiteral("uses SysUtils, NoSuchUnit;\nbegin end.")).value(0),
              QStringLiteral("1:16: Unit not found: 'NoSuchUnit'"));
    // A library loads by uses without regard to case.
    Interpreter in;
    Script::registerCoreLibraries();
    ASSERT_TRUE(in.compile(QStringLiteral("uses sysutils; begin IntToStr(1); end.")));
    EXPECT_TRUE(in.isLoaded(QStringLiteral("SysUtils")));
}
