// The report's form script as the designer edits it: handler stubs written from the "Eventos"
// tab, and the script source window that writes its text back when it closes.

#include "data/formdados.h"
#include "document/classregistration.h"
#include "designer/designcommands.h"
#include "designer/designerhub.h"
#include "designer/editorseams.h"
#include "designer/eventstub.h"
#include "designer/formforma.h"
#include "designer/formpropriedades.h"
#include "designer/frmsource.h"
#include "designer/qsci.h"
#include "designer/sourcefinddialog.h"
#include "designer/sourcememo.h"
#include "platform/base/classregistry.h"
#include "platform/base/errors.h"
#include "platform/base/formatsettings.h"
#include "platform/base/stringlist.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/label.h"
#include "platform/controls/listbox.h"
#include "platform/controls/showexception.h"
#include "platform/controls/userservices.h"
#include "platform/script/pascalscripter.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "mainwindowfixture.h"

namespace {

// A fixed time, passed to writeEventStub, so the creation date in the header block is the same on
// every run.
const QDateTime kClock(QDate(2024, 3, 5), QTime(14, 7, 9));

// Lines expected after the new stub when the script was empty. The date is formatted here with
// DateTimeToStr under the current format settings, so it matches whatever the stub writer produces
// under those same settings.
QStringList headerBlock()
{
    return {QStringLiteral("{**************************************************"),
            QStringLiteral(" Criado em / Created in .........:") + DateTimeToStr(kClock),
            QStringLiteral(" Gerado por / Generated for......: "),
            QStringLiteral(" Modificado por / Modified for...: "),
            QStringLiteral(" Alterado em / Modified in.......: "),
            QStringLiteral("***************************************************}"),
            QStringLiteral(" "),
            QStringLiteral("{**** aqui fica a referencia dos objetos com eventos "),
            QStringLiteral("       devem sempre ficar no final do arquivo# no remove   ****}")};
}

// A stub is always five lines: heading, begin, blank, end;, blank. The double-click test relies on
// this count when it skips the first five lines to reach the old script.
QStringList stubOf(const QString& heading)
{
    return {heading, QStringLiteral("begin"), QString(), QStringLiteral("end;"), QString()};
}

TEST(EventStub, WritesTheHandlerAtTheTopAndTheBindingAtTheEnd)
{
    // A script that already has one handler and its binding. It shows that the new stub goes
    // before everything and the new binding after everything.
    const QStringList existing{QStringLiteral("Procedure Label1Click(Sender);"), QStringLiteral("begin"),
                               QStringLiteral("end;"), QStringLiteral("Label1.OnClick:='Label1Click';")};
    struct Case {
        const char* name;
        QStringList script;
        QString object, event;
        // True when the heading was already in the script. The case table expects the lines back
        // unchanged in that case.
        bool existed;
        QStringList expected;
    };
    const QString head = QStringLiteral("Procedure Button1Click(Sender);");
    const QString binding = QStringLiteral("Button1.OnClick:='Button1Click';");
    // Worked names: "OnDragOnce" loses both capital "On"s ("DragOnce", then "Dragce"), giving
    // "FormDragce". "OnonChange" loses only the capital one, giving "Edit1onChange". The binding
    // always keeps the full event name. Heading lookup ignores case but not surrounding blanks, so
    // " Procedure Button1Click(Sender);" does not count as the heading.
    const QList<Case> cases{
        {"empty script gets the header block",
         {},
         "Button1",
         "OnClick",
         false,
         stubOf(head) + headerBlock() + QStringList{binding}},
        {"other handlers: stub first, binding last", existing, "Button1", "OnClick", false,
         stubOf(head) + existing + QStringList{binding}},
        {"heading found whatever its case",
         {QStringLiteral("procedure BUTTON1CLICK(sender);")},
         "Button1",
         "OnClick",
         true,
         {QStringLiteral("procedure BUTTON1CLICK(sender);")}},
        {"a heading with blanks around is another line",
         {QStringLiteral(" Procedure Button1Click(Sender);")},
         "Button1",
         "OnClick",
         false,
         stubOf(head) + QStringList{QStringLiteral(" Procedure Button1Click(Sender);"), binding}},
        {"every On of the event goes",
         {QStringLiteral("x")},
         "Form",
         "OnDragOnce",
         false,
         stubOf(QStringLiteral("Procedure FormDragce(Sender);"))
             + QStringList{QStringLiteral("x"), QStringLiteral("Form.OnDragOnce:='FormDragce';")}},
        {"only a capital On is removed",
         {QStringLiteral("x")},
         "Edit1",
         "OnonChange",
         false,
         stubOf(QStringLiteral("Procedure Edit1onChange(Sender);"))
             + QStringList{QStringLiteral("x"), QStringLiteral("Edit1.OnonChange:='Edit1onChange';")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The result carries the new lines, whether the handler existed, and the heading line
        // itself.
        const EventStub stub = writeEventStub(c.script, c.object, c.event, kClock);
        EXPECT_EQ(stub.existed, c.existed);
        EXPECT_EQ(stub.lines, c.expected) << stub.lines.join(u'|').toStdString();
    }
    // The heading is the exact procedure line that goes at the top, the same text the script
    // window later searches for.
    EXPECT_EQ(writeEventStub({}, QStringLiteral("Button1"), QStringLiteral("OnClick"), kClock).heading, head);

    // Both the plain designer form name and its numbered variant map to "Form". A longer name that
    // merely starts with it stays as it is.
    EXPECT_EQ(scriptObjectName(QStringLiteral("FormForma")), QStringLiteral("Form"));
    EXPECT_EQ(scriptObjectName(QStringLiteral("FormForma_1")), QStringLiteral("Form"));
    EXPECT_EQ(scriptObjectName(QStringLiteral("FormFormaTitulo")), QStringLiteral("FormFormaTitulo"));
}

// A report form with a label and two form scripts, holding different texts.
class ScriptSourceTest : public ::testing::Test
{
protected:
    // Saves the editor seams and the message hook so TearDown can put them back. Messages are
    // collected in a list instead of shown, so tests can check their text.
    void SetUp() override
    {
        RegisterClasses({&TLabel::staticMetaObject, &TatPascalFormScripter::staticMetaObject});
        savedEditors = DesignerEditors::current();
        savedMessage = ShowMessageProc;
        ShowMessageProc = [this](const QString& m) { messages << m; };
        form = TFormForma::Create(nullptr);
        setFormForma(form);
        label = new TLabel(form);
        label->SetName(QStringLiteral("Label1"));
        label->SetParent(form);
        // The two scripts hold different text so each test can tell which one was read and which
        // ones were written.
        first = addScript(form, QStringLiteral("Scripter1"), {QStringLiteral("// primeiro")});
        second = addScript(form, QStringLiteral("Scripter2"), {QStringLiteral("// segundo")});
    }

    // Deletes the current report and then this fixture's form. If they are the same object, the
    // QPointer has gone null by the second delete, and deleting null does nothing.
    void TearDown() override
    {
        delete FormForma();
        delete form.data();
        DesignerEditors::current() = savedEditors;
        ShowMessageProc = savedMessage;
    }

    // The scripter is created with the report form as owner, so deleting the form also deletes its
    // scripts.
    static TatPascalFormScripter* addScript(TComponent* owner, const QString& name, const QStringList& lines)
    {
        auto* s = new TatPascalFormScripter(owner);
        s->SetName(name);
        s->SourceCode()->setStringList(lines);
        return s;
    }

    // Guarded pointer: tests that free the form mid-test see it go null instead of dangling.
    QPointer<TFormForma> form;
    TLabel* label = nullptr;
    TatPascalFormScripter* first = nullptr;
    TatPascalFormScripter* second = nullptr;
    QStringList messages;
    DesignerEditors savedEditors;
    std::function<void(const QString&)> savedMessage;
};

TEST_F(ScriptSourceTest, ClosingWritesIntoEveryScriptOfTheFormItWasOpenedFor)
{
    TfrmSource window;
    // The window keeps the form given here. Making another report current afterwards does not
    // redirect where it writes.
    window.setReportForm(form);
    // The memo starts as the second script's text plus one line, which makes the write-back on
    // close visible.
    window.AdvMemo1->setLines(second->SourceCode()->toStringList() + QStringList{QStringLiteral("ShowMessage('oi');")});
    // Another report is open by the time the window closes: its script is left alone.
    auto* other = TFormForma::Create(nullptr);
    TatPascalFormScripter* otherScript = addScript(other, QStringLiteral("Scripter1"), {QStringLiteral("// outro")});
    setFormForma(other);
    window.Show();
    window.Close();
    const QStringList expected{QStringLiteral("// segundo"), QStringLiteral("ShowMessage('oi');")};
    // The first script held different text before, yet ends with the memo's text too, so closing
    // writes every form script.
    EXPECT_EQ(first->SourceCode()->toStringList(), expected);
    EXPECT_EQ(second->SourceCode()->toStringList(), expected);
    EXPECT_EQ(otherScript->SourceCode()->toStringList(), QStringList{QStringLiteral("// outro")});
    delete other;

    // Closing without a change still writes, the same text.
    first->SourceCode()->setStringList({QStringLiteral("// só o primeiro")});
    TfrmSource again;
    again.setReportForm(form);
    again.AdvMemo1->setLines(expected);
    again.Show();
    again.Close();
    EXPECT_EQ(first->SourceCode()->toStringList(), expected);

    // The report freed while the window is open: nothing to write, nothing fails.
    TfrmSource orphan;
    orphan.setReportForm(form);
    orphan.Show();
    // The form is freed while the window is open. Close must then neither throw nor write, and the
    // window still ends hidden.
    delete form.data();
    orphan.Close();
    EXPECT_FALSE(orphan.Visible());
}

TEST_F(ScriptSourceTest, DoubleClickOnAnEventOpensTheWindowOnItsNewHandler)
{
    struct Opened {
        TComponent* form;
        QStringList lines;
        QString find;
        bool modal;
    };
    QList<Opened> opened;
    // The script window seam is replaced by a recorder, so the arguments of each opening can be
    // checked without a real window.
    DesignerEditors::current().scriptSource = [&](TComponent* f, const QStringList& l, const QString& find, bool m) {
        opened.append({f, l, find, m});
    };
    // The editor is created and shown, and the label is picked, before the form is re-chosen by
    // showing it again.
    TFormPropriedades editor(nullptr);
    editor.DoCreate();
    editor.FormShow(&editor);
    editor.MostraControle(label);
    // Showing the window again chooses the report form (nothing is selected on a design surface),
    // and its events are the form's; the label clicked again is chosen with its events.
    editor.FormShow(&editor);
    ASSERT_EQ(editor.ComponenteSelecionado(), form.data());
    EXPECT_EQ(editor.ComponentInspector2->Instance(), form.data());
    editor.MostraControle(label);
    ASSERT_EQ(editor.ComponenteSelecionado(), label);
    // IndexOf gives -1 for a name not in the list, which leaves no event chosen.
    auto chooseEvent = [&](const char* event) {
        editor.ListBox1->SetItemIndex(editor.ListBox1->Items()->IndexOf(QString::fromLatin1(event)));
    };

    // No event chosen: the report is marked modified, nothing else.
    editor.ListBox1->SetItemIndex(-1);
    // With index -1 the double click only marks the report as modified and opens nothing.
    editor.ListBox1DblClick(editor.ListBox1);
    EXPECT_TRUE(form->Modificado());
    EXPECT_TRUE(opened.isEmpty());

    chooseEvent("OnClick");
    editor.ListBox1DblClick(editor.ListBox1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].form, form.data());
    EXPECT_FALSE(opened[0].modal);
    // The text to find is the new heading, so the window can select the handler it opens on.
    EXPECT_EQ(opened[0].find, QStringLiteral("Procedure Label1Click(Sender);"));
    // The last form script in component order is the one written.
    EXPECT_EQ(opened[0].lines.mid(5),
              QStringList({QStringLiteral("// segundo"), QStringLiteral("Label1.OnClick:='Label1Click';")}));
    // The script itself changes only when the window closes.
    EXPECT_EQ(second->SourceCode()->toStringList(), QStringList{QStringLiteral("// segundo")});

    // The real window: it opens on the heading and writes the stub into both scripts on close.
    QPointer<TfrmSource> window;
    // Now the real window is opened. It is held by a QPointer so its deletion after closing can be
    // observed.
    DesignerEditors::current().scriptSource = [&](TComponent* f, const QStringList& l, const QString& find, bool m) {
        window = openScriptSource(f, l, find, m);
    };
    editor.ListBox1DblClick(editor.ListBox1);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Visible());
    // Opening selects the heading line in the memo.
    EXPECT_EQ(window->AdvMemo1->selectedText(), QStringLiteral("Procedure Label1Click(Sender);"));
    window->Close();
    // Closing schedules the window's deletion. Flushing deferred deletes makes the guarded pointer
    // go null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    // After the close, the stub heading is the first line of each form script, and both scripts
    // hold the same text.
    EXPECT_EQ(first->SourceCode()->Strings(0), QStringLiteral("Procedure Label1Click(Sender);"));
    EXPECT_EQ(second->SourceCode()->toStringList(), first->SourceCode()->toStringList());

    // Again on the same event: the handler exists, the script is shown as it is.
    opened.clear();
    DesignerEditors::current().scriptSource = [&](TComponent* f, const QStringList& l, const QString& find, bool m) {
        opened.append({f, l, find, m});
    };
    // The handler now exists, so the lines passed are the script unchanged, with no second stub.
    editor.ListBox1DblClick(editor.ListBox1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].lines, second->SourceCode()->toStringList());

    // Without form scripts: the property editor's message, and the window stays shut.
    opened.clear();
    // Both scripts are freed, leaving the form without any form script.
    delete first;
    delete second;
    editor.ListBox1DblClick(editor.ListBox1);
    EXPECT_TRUE(opened.isEmpty());
    // The property editor's message comes through the message hook, and the window seam is never
    // called.
    EXPECT_EQ(messages, QStringList{editor.MsgSemScript});
    // Checks the message is not empty, so the equality above cannot pass just by two blank lists
    // matching.
    EXPECT_FALSE(editor.MsgSemScript.isEmpty());

    // Without an open report the double click does nothing at all.
    messages.clear();
    // With the report itself freed, the double click neither opens a window nor shows a message.
    delete form.data();
    editor.ListBox1DblClick(editor.ListBox1);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ScriptSourceTest, FilesFindReplaceAndHtmlExport)
{
    QTemporaryDir dir;
    TScopedUserServices services;
    QString answer;
    // File dialogs get the path in answer. Any dialog counts as cancelled when answer is empty.
    services->commonDialog = [&](TCommonDialog& dialog) {
        if (auto* file = qobject_cast<TOpenDialog*>(&dialog)) {
            file->SetFileName(answer);
            return !answer.isEmpty();
        }
        // The printer chosen is a PDF file.
        if (auto* setup = qobject_cast<TPrinterSetupDialog*>(&dialog); setup && setup->printer()) {
            // The printer dialog is steered to write a PDF file at answer, so printing can be
            // checked on disk.
            setup->printer()->setOutputFormat(QPrinter::PdfFormat);
            setup->printer()->setOutputFileName(answer);
            return !answer.isEmpty();
        }
        // Any other dialog is cancelled.
        return false;
    };
    TfrmSource window;
    const QStringList script{QStringLiteral("{ soma }"), QStringLiteral("var a: Integer;"),
                             QStringLiteral("a := 42; // a < b"), QStringLiteral("ShowMessage(IntToStr(a));")};
    window.AdvMemo1->setLines(script);

    // Save, clear, and reopen round-trip the four lines through a file.
    answer = dir.filePath(QStringLiteral("script.pas"));
    window.spbSaveClick(nullptr);
    window.spbNewClick(nullptr);
    EXPECT_TRUE(window.AdvMemo1->lines().isEmpty());
    window.spbOpenClick(nullptr);
    EXPECT_EQ(window.AdvMemo1->lines(), script);
    // A file that cannot be read: the error, and the text as it was.
    answer = dir.filePath(QStringLiteral("nada.pas"));
    // "nada.pas" is never created, so opening it throws EFilerError and the memo keeps its text.
    EXPECT_THROW(window.spbOpenClick(nullptr), EFilerError);
    EXPECT_EQ(window.AdvMemo1->lines(), script);

    answer = dir.filePath(QStringLiteral("script.htm"));
    // HTML export: the brace comment is navy italic, the number 42 is magenta bold, and the "<" in
    // the line comment is escaped.
    window.SpeedButton4Click(nullptr);
    QFile html(answer);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(html.readAll());
    EXPECT_TRUE(page.contains(QStringLiteral("<span style=\"color: #000080; font-style: italic;\">{ soma }</span>")))
        << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("<span style=\"color: #ff00ff; font-weight: bold;\">42</span>")));
    EXPECT_TRUE(page.contains(QStringLiteral("// a &lt; b")));

    answer = dir.filePath(QStringLiteral("script.pdf"));
    // Printing goes to the PDF path. A non-empty file shows pages were produced.
    window.SpeedButton3Click(nullptr);
    EXPECT_GT(QFileInfo(answer).size(), 0);

    // The selection is offered as the text to find, selected itself: typing replaces it.
    window.AdvMemo1->editor()->setSelection(3, 0, 3, 11);
    window.SpeedButton1Click(nullptr);
    ASSERT_NE(window.findDialog(), nullptr);
    EXPECT_EQ(window.findDialog()->findEdit()->text(), QStringLiteral("ShowMessage"));
    // Typing replaces the selected offer rather than appending to it.
    QTest::keyClicks(window.findDialog()->findEdit(), QStringLiteral("IntToStr"));
    EXPECT_EQ(window.findDialog()->findEdit()->text(), QStringLiteral("IntToStr"));

    // The replace button opens the same dialog in replace mode.
    window.SpeedButton2Click(nullptr);
    SourceFindDialog* find = window.findDialog();
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->isReplace());
    find->findEdit()->setText(QStringLiteral("A"));
    find->replaceEdit()->setText(QStringLiteral("total"));
    find->wordBox()->setChecked(true);
    // As a whole word and ignoring case, "A" matches the four standalone a's: in "var a", "a :=
    // 42", "// a < b" and "IntToStr(a)". The a's inside "soma", "var" and "ShowMessage" are not
    // whole words, giving 4.
    EXPECT_EQ(find->replaceAll(), 4);
    EXPECT_EQ(window.AdvMemo1->lines()[3], QStringLiteral("ShowMessage(IntToStr(total));"));
    find->caseBox()->setChecked(true);
    find->findEdit()->setText(QStringLiteral("TOTAL"));
    // With case matching on, "TOTAL" misses "total". findNext returns false and shows the
    // not-found text through the message hook.
    EXPECT_FALSE(find->findNext());
    EXPECT_EQ(messages, QStringList{TfrmSource::notFoundText()});
    // One undo brings back all four lines, so the replace-all is undone as one step.
    window.spbUndoClick(nullptr);
    EXPECT_EQ(window.AdvMemo1->lines(), script);
}

// The main window's "Scripter Studio" command on a report holding two form scripts.
class ScriptCommandTest : public MainWindowFixture
{
protected:
    // Classes are registered once for the whole suite.
    static void SetUpTestSuite() { registerAllClasses(); }

    // A report is opened for design before the editor seams are saved, so TearDown restores them
    // after the test.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        openReportForDesign();
        savedEditors = DesignerEditors::current();
    }

    // Seams are restored first, then the report is freed, then the main window fixture is torn
    // down, and the data form last.
    void TearDown() override
    {
        DesignerEditors::current() = savedEditors;
        delete FormForma();
        MainWindowFixture::TearDown();
        delete FormDados();
    }

    // The name is added to the designer's component list under the scripter class and then
    // selected, as if picked there.
    void choose(const QString& name)
    {
        designerHub()->componentList()->AdicionaComponente(name, QStringLiteral("TatPascalFormScripter"));
        designerHub()->componentList()->SelecionaComponente(name, true);
    }

    DesignerEditors savedEditors;
};

TEST_F(ScriptCommandTest, OpensTheLastScriptModallyOnlyForAScriptComponent)
{
    struct Opened {
        TComponent* form;
        QStringList lines;
        bool modal;
    };
    QList<Opened> opened;
    DesignerEditors::current().scriptSource = [&](TComponent* f, const QStringList& l, const QString&, bool m) {
        opened.append({f, l, m});
    };
    // Marking the edits saved first makes the modified flag set by the command observable.
    FormForma()->edits().markSaved();
    // Not a script component chosen: the report is marked modified, nothing opens.
    FormProjeto()->Design->MWizardSql1Click(nullptr);
    // Without a script component chosen, the command only marks the report modified.
    EXPECT_TRUE(FormForma()->Modificado());
    EXPECT_TRUE(opened.isEmpty());

    auto* first = new TatPascalFormScripter(FormForma());
    first->SetName(QStringLiteral("Scripter1"));
    first->SourceCode()->setStringList({QStringLiteral("// primeiro")});
    auto* second = new TatPascalFormScripter(FormForma());
    second->SetName(QStringLiteral("Scripter2"));
    second->SourceCode()->setStringList({QStringLiteral("// segundo")});
    // Scripter1 is chosen, yet the lines passed are Scripter2's: the last form script is opened,
    // and it is opened modally.
    choose(QStringLiteral("Scripter1"));
    FormProjeto()->Design->MWizardSql1Click(nullptr);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].form, FormForma());
    EXPECT_EQ(opened[0].lines, QStringList{QStringLiteral("// segundo")});
    EXPECT_TRUE(opened[0].modal);
}

} // namespace
