// Form scripts on real forms: components by name, published properties of every kind, methods,
// event binding and dispatch, library loading, dialogs answered by tests, native errors caught.

#include "platform/base/classregistry.h"
#include "platform/base/font.h"
#include "platform/controls/buttons.h"
#include "platform/controls/edit.h"
#include "platform/base/formatsettings.h"
#include "platform/controls/form.h"
#include "platform/controls/grids.h"
#include "platform/controls/label.h"
#include "platform/controls/memo.h"
#include "platform/controls/panel.h"
#include "platform/controls/systemcontrols.h"
#include "platform/db/clientdataset.h"
#include "platform/db/field.h"
#include "platform/db/fielddefs.h"
#include "platform/db/fields.h"
#include "platform/controls/showexception.h"
#include "platform/script/componentbridge.h"
#include "platform/script/lang/interpreter.h"
#include "platform/script/pascalscripter.h"
#include "platform/script/scriptdialogs.h"
#include "platform/script/scriptlibraries.h"
#include "platform/script/standardlibraries.h"

#include "formscripttest.h"

#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

class FormScript : public FormScriptTest
{
protected:
    void SetUp() override
    {
        RegisterClasses({&TForm::staticMetaObject, &TButton::staticMetaObject, &TEdit::staticMetaObject,
                         &TMemo::staticMetaObject, &TatPascalFormScripter::staticMetaObject, &TPanel::staticMetaObject,
                         &TLabel::staticMetaObject, &TStringGrid::staticMetaObject, &TPaintBox::staticMetaObject});
        form.SetName(QStringLiteral("FormForma"));
        button = new TButton(&form);
        button->SetName(QStringLiteral("Button1"));
        button->SetParent(&form);
        memo = new TMemo(&form);
        memo->SetName(QStringLiteral("Memo1"));
        memo->SetParent(&form);
        startScript();
    }

    TButton* button = nullptr;
    TMemo* memo = nullptr;
};

// The shape the designer writes: handlers first, binding lines at the end; a click runs the
// handler with the button as Sender.
TEST_F(FormScript, ButtonClickRunsItsHandler)
{
    ASSERT_EQ(run(QStringLiteral("Procedure Button1Click(Sender);\r\n"
                                 "begin\r\n"
                                 "  Form.Caption := 'clicked ' + TButton(Sender).Name;\r\n"
                                 "  Memo1.Lines.Add(Sender.Caption);\r\n"
                                 "end;\r\n"
                                 "\r\n"
                                 "{**** aqui fica a referencia dos objetos com eventos \r\n"
                                 "       devem sempre ficar no final do arquivo# no remove   ****}\r\n"
                                 "Button1.OnClick:='Button1Click';\r\n")),
              QString());
    button->SetCaption(QStringLiteral("OK"));
    button->Click();
    EXPECT_EQ(form.Caption(), QStringLiteral("clicked Button1"));
    EXPECT_EQ(memo->Lines()->Text(), QStringLiteral("OK\n"));

    // Cleared bindings leave the button as it was before the run.
    scripter->clearEventBindings();
    form.SetCaption(QString());
    button->Click();
    EXPECT_EQ(form.Caption(), QString());
    EXPECT_FALSE(button->OnClick().isAssigned());
}

// An event with an enumeration by reference (OnClose's Action): the script's value goes back to
// the form, which then stays open; reading the event gives the routine's name.
TEST_F(FormScript, EventArgumentsOfAnyKindGoBackToTheEvent)
{
    ASSERT_EQ(run(QStringLiteral("procedure FormClose(Sender; var Action);\n"
                                 "begin WriteLn('closing ', Action = caHide); Action := caNone; end;\n"
                                 "Form.OnClose := 'FormClose';\n"
                                 "WriteLn(Form.OnClose);")),
              QString());
    form.Show();
    form.Close();
    EXPECT_TRUE(form.Visible());
    EXPECT_EQ(output, QStringLiteral("FormClose\nclosing TRUE\n"));
}

// The report run's sequence, twice: clear the bindings, add at the bottom, not running, execute.
// Each run binds once, so a click runs the handler once, and globals start afresh.
TEST_F(FormScript, EachRunBindsItsEventsOnce)
{
    scripter->SourceCode()->SetText(
        QStringLiteral("var Clicks;\n"
                       "procedure Button1Click(Sender); begin Clicks := Clicks + 1; WriteLn('click ', Clicks); end;\n"
                       "Clicks := 0;\n"
                       "Button1.OnClick := 'Button1Click';"));
    for (int run = 0; run < 2; ++run) {
        scripter->clearEventBindings();
        scripter->SetEventSetMode(TatCustomScripter::esAddEventOnBottom);
        scripter->SetRunning(false);
        ASSERT_TRUE(scripter->Execute()) << scripter->lastErrorText().toStdString();
        button->Click();
    }
    EXPECT_EQ(output, QStringLiteral("click 1\nclick 1\n"));
    EXPECT_EQ(scripter->eventBindingCount(), 1);
    EXPECT_EQ(scripter->executeCount(), 2);
}

// With esAddEventOnBottom the event's own handler runs first, then the script's; a var argument
// set by the script (CanClose) reaches the form.
TEST_F(FormScript, BoundEventsChainAndWriteBackVarArguments)
{
    scripter->SetEventSetMode(TatCustomScripter::esAddEventOnBottom);
    ASSERT_EQ(run(QStringLiteral("procedure FormCloseQuery(Sender; var CanClose);\n"
                                 "begin WriteLn('asked'); CanClose := False; end;\n"
                                 "procedure Unknown(Sender); begin end;\n"
                                 "Form.OnCloseQuery := 'FormCloseQuery';")),
              QString());
    EXPECT_FALSE(form.CloseQuery());
    EXPECT_EQ(output, QStringLiteral("asked\n"));
    EXPECT_EQ(scripter->eventBindingCount(), 1);

    // Binding a routine that does not exist is an error at the binding line.
    EXPECT_EQ(run(QStringLiteral("procedure A(Sender); begin end;\n\nButton1.OnClick := 'Missing';")),
              QStringLiteral("3:1: Routine not found: 'Missing'"));
}

// Methods the Controls and Forms libraries declare; a handler that clicks its own button recurses
// through native code and ends in a stack overflow error, not a crash.
TEST_F(FormScript, DeclaredMethodsAndRecursionThroughEvents)
{
    ASSERT_EQ(run(QStringLiteral("var n;\n"
                                 "procedure Button1Click(Sender); begin n := n + 1; end;\n"
                                 "n := 0;\n"
                                 "Button1.OnClick := 'Button1Click';\n"
                                 "Button1.Click; Button1.Click;\n"
                                 "Button1.Hide; Button1.SetBounds(1, 2, 30, 40);\n"
                                 "WriteLn(n, ' ', Button1.Visible, ' ', Button1.Width, ' ', Form.CloseQuery);")),
              QString());
    EXPECT_EQ(output, QStringLiteral("2 FALSE 30 TRUE\n"));

    output.clear();
    scripter->clearEventBindings();
    ASSERT_EQ(run(QStringLiteral("procedure Button1Click(Sender); begin Button1.Click; end;\n"
                                 "Button1.OnClick := 'Button1Click';\n"
                                 "try Button1.Click; except on E: EStackOverflow do WriteLn('deep'); end;")),
              QString());
    EXPECT_EQ(output, QStringLiteral("deep\n"));
}

// A runaway script keeps the window's events going, so a stop asked from the window (a timer
// here, the stop button in the designer) ends it at its line.
TEST_F(FormScript, TheUserStopsARunawayScript)
{
    QTimer::singleShot(50, scripter, [this] { scripter->Stop(); });
    EXPECT_EQ(run(QStringLiteral("var n: Integer;\nwhile True do\n  n := n + 1;")),
              QStringLiteral("2:1: Script stopped by the user"));
    EXPECT_FALSE(scripter->Running());
}

TEST_F(FormScript, PropertiesOfEveryKind)
{
    const QString error = run(QStringLiteral(
        "Button1.Caption := 'Go';\n"
        "Button1.Left := 12; Button1.Width := Button1.Left * 10;\n"
        "Button1.Font.Name := 'Serif';\n"
        "Button1.Font.Style := [fsBold, fsItalic];\n"
        "if fsBold in Button1.Font.Style then WriteLn('bold');\n"
        "WriteLn(Button1.Align = alNone, ' ', Button1.Visible, ' ', Form.Button1.Name);\n"
        "Memo1.Lines.Text := 'a' + #10 + 'b';\n"
        "Memo1.Lines.Add('c');\n"
        "Memo1.Lines[0] := 'A';\n"
        "WriteLn(Memo1.Lines.Count, ' ', Memo1.Lines[0], Memo1.Lines.Strings[2]);\n"
        "with Button1 do begin Hint := 'tip'; Tag := Width + 1; end;\n"
        "WriteLn(Button1.Hint, ' ', Button1.Tag, ' ', Button1.ClassName, ' ', Button1 is TButton);\n"
        "WriteLn(Form.ComponentCount, ' ', Form.Components[0].Name, ' ', Form.FindComponent('memo1').Name);\n"
        "Button1.Align := alTop;\n"));
    ASSERT_EQ(error, QString());
    EXPECT_EQ(button->Caption(), QStringLiteral("Go"));
    EXPECT_EQ(button->Align(), TControl::alTop);
    EXPECT_EQ(button->Font()->Name(), QStringLiteral("Serif"));
    EXPECT_EQ(button->Font()->Style(), TFont::TFontStyles(TFont::fsBold | TFont::fsItalic));
    EXPECT_EQ(memo->Lines()->Text(), QStringLiteral("A\nb\nc\n"));
    EXPECT_EQ(output, QStringLiteral("bold\nTRUE TRUE Button1\n3 Ac\ntip 121 TButton TRUE\n3 Button1 Memo1\n"));
}

// A character property takes a one-character string, a #code or the property's own '#59'
// text, and reads as a Char (#0 when it holds none); a longer text is an error at the line.
TEST_F(FormScript, CharacterPropertiesTakeCharsAndCodes)
{
    auto* edit = new TEdit(&form);
    edit->SetName(QStringLiteral("Edit1"));
    const struct {
        const char* assigned;
        const char* stored;
    } cases[] = {{"'*'", "*"},           {"#59", ";"}, {"'#35'", "#"}, {"'#'", "#"},
                 {"Chr(233)", "\u00e9"}, {"#0", ""},   {"''", ""}};
    for (const auto& c : cases) {
        edit->SetPasswordChar(QStringLiteral("x"));
        output.clear();
        ASSERT_EQ(run(QStringLiteral("Edit1.PasswordChar := %1;\n"
                                     "WriteLn(Ord(Edit1.PasswordChar), ' ', Length(Edit1.PasswordChar));\n")
                          .arg(QLatin1String(c.assigned))),
                  QString())
            << c.assigned;
        const QString stored = QString::fromUtf8(c.stored);
        EXPECT_EQ(edit->PasswordChar(), stored) << c.assigned;
        EXPECT_EQ(output, QStringLiteral("%1 1\n").arg(stored.isEmpty() ? 0 : stored.at(0).unicode())) << c.assigned;
    }
    edit->SetPasswordChar(QStringLiteral("*"));
    EXPECT_EQ(run(QStringLiteral("\nEdit1.PasswordChar := ';;';")),
              QStringLiteral("2:1: ';;' is not a character: property 'PasswordChar' takes one"));
    EXPECT_EQ(run(QStringLiteral("Edit1.PasswordChar := '#x';")),
              QStringLiteral("1:1: 'x' is not a valid integer value"));
    EXPECT_EQ(edit->PasswordChar(), QStringLiteral("*"));
    ASSERT_EQ(run(QStringLiteral("if Edit1.PasswordChar = '*' then WriteLn('star');")), QString());
    EXPECT_TRUE(output.endsWith(QStringLiteral("star\n")));
}

TEST_F(FormScript, ErrorsNameTheLine)
{
    const struct {
        const char* source;
        const char* error;
    } cases[] = {
        {"Button1.Nothing := 1;", "1:1: 'TButton' has no property 'Nothing' that can be assigned"},
        {"WriteLn(Button1.Nothing);", "1:9: 'TButton' has no member 'Nothing'"},
        {"\nButton1.Left := 'wide';", "2:1: Could not convert 'wide' to Integer"},
        {"Button1.Align := 'alSideways';", "1:1: 'alSideways' is not a value of TAlign"},
        {"var b; begin b := nil; b.Caption := 'x'; end.", "1:24: Access violation: 'Caption' of a nil object"},
        {"begin\n  Buton1.Caption := 'x';\nend.", "2:3: Undeclared identifier: 'Buton1'"},
        {"Form.Free;", "1:1: The report form cannot be freed by its script"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(QString::fromLatin1(c.source)), QString::fromLatin1(c.error)) << c.source;
}

// A native exception (a bad component name) reaches the script's except part with its class.
TEST_F(FormScript, NativeExceptionsReachTryExcept)
{
    ASSERT_EQ(run(QStringLiteral("try\n"
                                 "  Button1.Name := '1bad';\n"
                                 "except\n"
                                 "  on E: EComponentError do WriteLn('caught ', E.ClassName);\n"
                                 "end;")),
              QString());
    EXPECT_EQ(output, QStringLiteral("caught EComponentError\n"));
}

TEST_F(FormScript, ScriptsCreateAndFreeObjects)
{
    ASSERT_EQ(run(QStringLiteral("var List, Extra;\n"
                                 "List := TStringList.Create;\n"
                                 "try\n"
                                 "  List.Add('b'); List.Add('a'); List.Sort;\n"
                                 "  WriteLn(List.CommaText, ' ', List.IndexOf('b'));\n"
                                 "finally\n"
                                 "  List.Free;\n"
                                 "end;\n"
                                 "Extra := TEdit.Create(Form);\n"
                                 "Extra.Name := 'Edit9';\n"
                                 "WriteLn(Form.FindComponent('Edit9') <> nil);")),
              QString());
    EXPECT_EQ(output, QStringLiteral("a,b 1\nTRUE\n"));
    EXPECT_TRUE(form.FindComponent(QStringLiteral("Edit9")));
}

// Dialogs go through procedure variables that tests answer.
TEST_F(FormScript, DialogsAreAnsweredThroughTheirServices)
{
    QStringList shown;
    const auto savedShow = ShowMessageProc;
    const auto savedDlg = MessageDlgProc;
    const auto savedInput = InputQueryProc;
    ShowMessageProc = [&](const QString& text) { shown << text; };
    MessageDlgProc = [&](const QString& text, int kind, quint32 buttons) {
        shown << QStringLiteral("%1/%2/%3").arg(text).arg(kind).arg(buttons);
        return 6; // Yes
    };
    InputQueryProc = [](const QString&, const QString& prompt, QString& value) {
        value = prompt + QStringLiteral("!");
        return true;
    };
    const QString error =
        run(QStringLiteral("var s;\n"
                           "ShowMessage('hello');\n"
                           "if MessageDlg('sure?', mtConfirmation, [mbYes, mbNo], 0) = mrYes then ShowMessage('yes');\n"
                           "ShowMessage(InputBox('T', 'name', 'x'));\n"
                           "s := 'old'; if InputQuery('T', 'p', s) then ShowMessage(s);"));
    ShowMessageProc = savedShow;
    MessageDlgProc = savedDlg;
    InputQueryProc = savedInput;
    ASSERT_EQ(error, QString());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("hello"), QStringLiteral("sure?/3/3"), QStringLiteral("yes"),
                                  QStringLiteral("name!"), QStringLiteral("p!")}));
}

// Libraries: the default ones load without a uses clause; a library registered for explicit
// loading only comes with uses, named in any case; a unit of the list with no implementation
// loads empty.
TEST_F(FormScript, LibrariesLoadByDefaultAndByUses)
{
    registerStandardScriptLibraries();
    Script::registerLibrary(QStringLiteral("UTest"), [](Script::Library& l) {
        l.addRoutine(QStringLiteral("TestAnswer"), 0, 0,
                     [](Script::CallContext&) { return Script::Value(qint64(42)); });
    });
    clearScriptLibraries();
    appendScriptLibrary(QStringLiteral("SysUtils"));
    appendScriptLibrary(QStringLiteral("Windows"));
    appendScriptLibrary(QStringLiteral("UTest"), true);
    EXPECT_EQ(run(QStringLiteral("WriteLn(TestAnswer);")), QStringLiteral("1:9: Undeclared identifier: 'TestAnswer'"));
    EXPECT_EQ(run(QStringLiteral("uses utest, windows;\nWriteLn(TestAnswer, ' ', IntToStr(1));")), QString());
    EXPECT_EQ(output, QStringLiteral("42 1\n"));
    EXPECT_EQ(run(QStringLiteral("uses Nowhere;")), QStringLiteral("1:6: Unit not found: 'Nowhere'"));
    clearScriptLibraries();
}

TEST_F(FormScript, IniFilesAndLocaleTexts)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.ini"));
    ASSERT_EQ(
        run(QStringLiteral(
                "var Ini;\n"
                "Ini := TIniFile.Create('%1');\n"
                "Ini.WriteInteger('S', 'N', 7);\n"
                "WriteLn(Ini.ReadInteger('S', 'N', 0) + 1, ' ', Ini.ReadString('S', 'X', 'none'));\n"
                "WriteLn(FormatFloat('#,##0.00', 1234.5), ' ', FormatDateTime('dd/mm/yyyy', EncodeDate(2024, 3, 9)));\n"
                "WriteLn(FloatToStr(2.5), ' ', StrToFloat('1,25') * 2);\n"
                "WriteLn(Format('%.2n|%.1f|%d', [1234567.5, 3.14159, -7]));")
                .arg(file)),
        QString());
    EXPECT_EQ(output, QStringLiteral("8 none\n1.234,50 09/03/2024\n2,5 2.5\n1.234.567,50|3,1|-7\n"));
}

// Scripts that build a form at run time reach the public members of controls, and indexed
// properties by their default or by name; an except part without a variable still reads the
// message.
TEST_F(FormScript, ScriptsBuildControlsAndIndexThem)
{
    auto* data = new TClientDataSet(&form);
    data->SetName(QStringLiteral("Q"));
    data->FieldDefs()->Add(QStringLiteral("NOME"), Db::ftString, 20);
    data->FieldDefs()->Add(QStringLiteral("N"), Db::ftInteger);
    data->CreateDataSet();
    data->Append();
    data->Fields()->Fields(0)->SetValue(QStringLiteral("Ana"));
    data->Fields()->Fields(1)->SetValue(7);
    data->Post();
    const QString error = run(QStringLiteral(
        "var P, L, G;\n"
        "P := TPanel.Create(Form); P.Name := 'Panel1'; P.Parent := Form;\n"
        "L := TLabel.Create(Form); L.Parent := Panel1; L.Caption := 'first';\n"
        "L.SetBounds(1, 2, 30, 40);\n"
        "WriteLn(Panel1.ControlCount, ' ', Panel1.Controls[0].Caption, ' ', L.Parent.Name, ' ', L.Width, ' ', L.Top);\n"
        "WriteLn(Form.Components[Form.ComponentCount - 1].Caption);\n"
        "G := TStringGrid.Create(Form); G.Parent := Form;\n"
        "G.Cells[1, 2] := 'c12';\n"
        "WriteLn(G.Cells[1, 2]);\n"
        "WriteLn(Q.Fields[0].AsString, ' ', Q.Fields[1].AsInteger + 1, ' ', Q.FieldValues['NOME'], ' ', Q['N']);\n"
        "Q.Edit; Q.FieldValues['NOME'] := 'Bia'; Q.Post;\n"
        "WriteLn(Q.FieldByName('NOME').AsString);\n"
        "try P.Parent := P; except WriteLn(ExceptionMessage); end;\n"
        "try P.Parent := L; except WriteLn(ExceptionMessage); end;\n"
        "try Q.FieldValues['NADA'] := 1; except WriteLn(ExceptionClassName <> ''); end;\n"));
    ASSERT_EQ(error, QString());
    EXPECT_EQ(output, QStringLiteral("1 first Panel1 30 2\nfirst\nc12\nAna 8 Ana 7\nBia\n"
                                     "A control cannot be its own parent\nTLabel cannot hold controls\nTRUE\n"));
}

// The number and date texts are variables a script reads and sets.
TEST_F(FormScript, ScriptsReadAndSetTheNumberTexts)
{
    const TFormatSettings saved = FormatSettings();
    const QString error = run(QStringLiteral(
        "WriteLn(DecimalSeparator, ThousandSeparator, ' ', ShortDateFormat);\n"
        "DecimalSeparator := '.'; ThousandSeparator := ',';\n"
        "WriteLn(FloatToStr(2.5), ' ', FormatFloat('#,##0.00', 1234.5), ' ', FloatToStrF(1234.5, ffNumber, 15, 1));\n"
        "WriteLn(FormatDateTime('hh:nn', StrToTime('13:45:00')));\n"
        "try DecimalSeparator := 'ab'; except WriteLn('one character'); end;\n"));
    FormatSettings() = saved;
    ASSERT_EQ(error, QString());
    EXPECT_EQ(output, QStringLiteral(",. dd/mm/yyyy\n2.5 1,234.50 1,234.5\n13:45\none character\n"));
}

// A paint box's Canvas draws in its OnPaint with the pen, brush and font colours the script
// sets; outside a paint it is an error at the script's line.
TEST_F(FormScript, APaintBoxCanvasDrawsInOnPaint)
{
    auto* box = new TPaintBox(&form);
    box->SetName(QStringLiteral("PaintBox1"));
    box->SetParent(&form);
    box->SetBounds(0, 0, 40, 40);
    const QString error =
        run(QStringLiteral("procedure PaintBox1Paint(Sender);\n"
                           "begin\n"
                           "  with PaintBox1.Canvas do begin\n"
                           "    Brush.Color := clRed; Pen.Color := clBlue; Pen.Width := 1;\n"
                           "    Rectangle(0, 0, 20, 20);\n"
                           "    Font.Color := clGreen;\n"
                           "    WriteLn(Brush.Color = clRed, ' ', TextWidth('abc') > 0);\n"
                           "  end;\n"
                           "end;\n"
                           "PaintBox1.OnPaint := 'PaintBox1Paint';\n"
                           "try PaintBox1.Canvas.LineTo(5, 5); except WriteLn(ExceptionMessage); end;\n"));
    ASSERT_EQ(error, QString());
    const QImage image = box->widget()->grab().toImage();
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::red)); // the brush inside
    EXPECT_EQ(image.pixelColor(0, 10), QColor(Qt::blue)); // the pen's outline
    EXPECT_NE(image.pixelColor(30, 30), QColor(Qt::red)); // outside the rectangle
    EXPECT_EQ(output, QStringLiteral("A paint box's Canvas is drawn on only in its OnPaint\nTRUE TRUE\n"));
}

}
