// The standard controls work as live widgets: clicks, typing and choices reach their properties
// and events, and properties reach the widgets.

#include "platform/controls/buttons.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/combobox.h"
#include "platform/controls/controltypes.h"
#include "platform/controls/datetimepicker.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/edit.h"
#include "platform/controls/form.h"
#include "platform/controls/graphics.h"
#include "platform/controls/label.h"
#include "platform/controls/listbox.h"
#include "platform/controls/listview.h"
#include "platform/controls/memo.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/panel.h"
#include "platform/controls/radiogroup.h"
#include "platform/controls/shortcut.h"
#include "platform/controls/scrollbar.h"
#include "platform/controls/showexception.h"
#include "platform/controls/statusbar.h"
#include "platform/controls/updown.h"
#include "platform/base/classregistry.h"
#include "platform/base/errors.h"

#include <gtest/gtest.h>
#include <utility>

#include "streamhelpers.h"

#include <QBuffer>
#include <QHeaderView>
#include <QTreeWidget>
#include <QApplication>
#include <QCheckBox>
#include <QAbstractFileIconProvider>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QDateTimeEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

using namespace Controls;

namespace {

// Counts the events it receives, by handler name.
class Recorder : public QObject
{
    Q_OBJECT

public:
    // Handler names in the order they ran; tests compare either the whole list or only its size.
    QStringList calls;
    // Pairs this recorder with a handler name; the handlers below are Q_INVOKABLE so the
    // meta-object knows them under exactly those names.
    TMethod bind(const char* name) { return TMethod{this, QString::fromLatin1(name)}; }

    Q_INVOKABLE void Clicked(QObject*) { calls << QStringLiteral("Clicked"); }
    Q_INVOKABLE void Changed(QObject*) { calls << QStringLiteral("Changed"); }
    Q_INVOKABLE void Selected(QObject*) { calls << QStringLiteral("Selected"); }
    Q_INVOKABLE void Entered(QObject*) { calls << QStringLiteral("Entered"); }
    Q_INVOKABLE void Left(QObject*) { calls << QStringLiteral("Left"); }
    // Throws from inside a handler so a test can see how the control reports the error and keeps
    // it inside the event.
    Q_INVOKABLE void Throwing(QObject*) { throw EInvalidOperation(QStringLiteral("boom")); }
    // Takes the allow flag by reference and clears it, which is how a handler such as OnChanging
    // refuses a change.
    Q_INVOKABLE void Refuse(QObject*, bool& allow)
    {
        calls << QStringLiteral("Refuse");
        allow = false;
    }
};

class StandardControlsTest : public ::testing::Test
{
protected:
    // The form is sized and shown before each test so placed controls are visible and can take
    // clicks, keys and focus; the visibility checks rely on this.
    void SetUp() override
    {
        form.SetBounds(0, 0, 400, 300);
        form.Show();
    }
    void TearDown() override { form.Hide(); }

    // Makes a control owned by the form and puts it into the form's window, so it shows inside the
    // form that SetUp showed.
    template <class T> T* place()
    {
        auto* c = new T(&form);
        c->SetParent(&form);
        return c;
    }

    TForm form;
    Recorder recorder;
};

TEST_F(StandardControlsTest, ButtonClickRunsOnClickAndGivesItsModalResultToTheForm)
{
    auto* button = place<TButton>();
    button->SetOnClick(recorder.bind("Clicked"));
    button->SetModalResult(ModalResults::mrOk);
    // A mouse click here and a Space key on the focused button below each run OnClick once, giving
    // two calls in all.
    QTest::mouseClick(button->pushButton(), Qt::LeftButton);
    EXPECT_EQ(recorder.calls, QStringList{"Clicked"}); // once, not once per event path
    EXPECT_EQ(form.ModalResult(), ModalResults::mrOk);
    button->SetFocus();
    QTest::keyClick(button->pushButton(), Qt::Key_Space);
    EXPECT_EQ(recorder.calls.size(), 2);
}

TEST_F(StandardControlsTest, HandlerErrorOfAClickIsShownAndStaysInsideTheEvent)
{
    QStringList shown;
    // The global exception display is swapped for a collector and restored after the click, so the
    // message is captured instead of shown.
    const auto saved = ShowExceptionProc;
    ShowExceptionProc = [&shown](const QString& message) { shown << message; };
    auto* button = place<TButton>();
    button->SetOnClick(recorder.bind("Throwing"));
    QTest::mouseClick(button->pushButton(), Qt::LeftButton);
    ShowExceptionProc = saved;
    // The handler's message reaches the display once, and the click returns normally instead of
    // letting the throw escape the event.
    EXPECT_EQ(shown, QStringList{"boom"});
}

// An edit for numbers takes digits only from the keyboard; the program's own text stays as set.
TEST_F(StandardControlsTest, NumbersOnlyEditRefusesTypedLetters)
{
    TForm form;
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->SetNumbersOnly(true);
    // Typed through the keyboard, x and y are refused and only the digits 1 and 2 land.
    QTest::keyClicks(edit->lineEdit(), QStringLiteral("x1y2"));
    EXPECT_EQ(edit->Text(), QStringLiteral("12"));
    // Text set by the program is not filtered, even with NumbersOnly on.
    edit->SetText(QStringLiteral("abc"));
    EXPECT_EQ(edit->Text(), QStringLiteral("abc"));
    // Once NumbersOnly is off, the same typed letter is kept.
    edit->SetNumbersOnly(false);
    edit->SetText(QString());
    QTest::keyClicks(edit->lineEdit(), QStringLiteral("x1"));
    EXPECT_EQ(edit->Text(), QStringLiteral("x1"));
}

TEST_F(StandardControlsTest, EditTypingAndProgramBothReachTextAndOnChange)
{
    auto* edit = place<TEdit>();
    edit->SetOnChange(recorder.bind("Changed"));
    QTest::keyClicks(edit->lineEdit(), QStringLiteral("abc"));
    EXPECT_EQ(edit->Text(), QStringLiteral("abc"));
    // Each of the three typed characters fires OnChange once; the SetText below adds a fourth
    // call.
    EXPECT_EQ(recorder.calls.size(), 3);
    edit->SetText(QStringLiteral("xyz"));
    EXPECT_EQ(edit->lineEdit()->text(), QStringLiteral("xyz"));
    EXPECT_EQ(recorder.calls.size(), 4);

    edit->SetMaxLength(2);
    // With MaxLength 2 the five-character text is cut to its first two characters, and Text reads
    // back the cut value.
    edit->SetText(QStringLiteral("12345"));
    EXPECT_EQ(edit->Text(), QStringLiteral("12")); // Text follows what the box can hold
    edit->SetPasswordChar(QStringLiteral("*"));
    EXPECT_EQ(edit->lineEdit()->echoMode(), QLineEdit::Password);
    // An empty password character turns the echo mode back to normal.
    edit->SetPasswordChar(QString());
    EXPECT_EQ(edit->lineEdit()->echoMode(), QLineEdit::Normal);
    edit->SetReadOnly(true);
    EXPECT_TRUE(edit->lineEdit()->isReadOnly());
}

TEST_F(StandardControlsTest, MemoLinesAndWidgetFollowEachOther)
{
    auto* memo = place<TMemo>();
    memo->Lines()->Add(QStringLiteral("one"));
    memo->Lines()->Add(QStringLiteral("two"));
    // Lines are joined with a newline into the widget's plain text; text set in the widget splits
    // back into lines, and clearing it leaves zero lines.
    EXPECT_EQ(memo->textEdit()->toPlainText(), QStringLiteral("one\ntwo"));
    memo->textEdit()->setPlainText(QStringLiteral("a\nb\nc"));
    EXPECT_EQ(memo->Lines()->toStringList(), QStringList({"a", "b", "c"}));
    memo->textEdit()->clear();
    EXPECT_EQ(memo->Lines()->Count(), 0);
}

// A list view's columns are made at least as wide as their titles; a short title keeps the
// default width.
TEST_F(StandardControlsTest, ListViewColumnsShowTheirWholeTitles)
{
    TListView list;
    const QStringList titles{QStringLiteral("Nome"), QStringLiteral("Proxima Execução muito longa")};
    list.SetColumns(titles);
    QHeaderView* header = list.treeWidget()->header();
    const QFontMetrics metrics(header->font());
    // The four-letter title fits the default width, so section 0 keeps it; the long title's
    // section must exceed the pixel width of its text in the header font.
    EXPECT_EQ(header->sectionSize(0), header->defaultSectionSize());
    EXPECT_GT(header->sectionSize(1), metrics.horizontalAdvance(titles[1]));
}

TEST_F(StandardControlsTest, ListBoxItemsRebuildTheRowsAndChoosingARowSetsItemIndex)
{
    auto* list = place<TListBox>();
    list->SetOnClick(recorder.bind("Clicked"));
    list->Items()->setStringList({"beta", "alpha", "gamma"});
    EXPECT_EQ(list->listWidget()->count(), 3);
    // No row is chosen just after the list is filled.
    EXPECT_EQ(list->ItemIndex(), -1);
    // Choosing row 2 in the widget sets ItemIndex and runs OnClick once.
    list->listWidget()->setCurrentRow(2);
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_EQ(recorder.calls, QStringList{"Clicked"});
    // The chosen line stays chosen when sorting moves it.
    list->SetSorted(true);
    // Sorting reorders the strings; gamma, chosen at row 2, is still at index 2 after the sort.
    EXPECT_EQ(list->Items()->toStringList(), QStringList({"alpha", "beta", "gamma"}));
    EXPECT_EQ(list->ItemIndex(), 2);
    // Deleting the chosen line leaves nothing chosen, and an index of 7, past the two remaining
    // lines, is not taken.
    list->Items()->Delete(2);
    EXPECT_EQ(list->ItemIndex(), -1);
    list->SetItemIndex(7);
    EXPECT_EQ(list->ItemIndex(), -1);
}

TEST_F(StandardControlsTest, ComboBoxChoosingALineSetsTextAndRunsTheEvents)
{
    auto* combo = place<TComboBox>();
    combo->SetOnChange(recorder.bind("Changed"));
    combo->SetOnClick(recorder.bind("Clicked"));
    combo->Items()->setStringList({"red", "green"});
    combo->comboBox()->setCurrentIndex(1);
    // In Qt, setting the current index alone does not emit activated, so the test emits it as a
    // user's choice would; that runs both OnClick and OnChange.
    Q_EMIT combo->comboBox()->activated(1);
    EXPECT_EQ(combo->Text(), QStringLiteral("green"));
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_TRUE(recorder.calls.contains("Clicked"));
    EXPECT_TRUE(recorder.calls.contains("Changed"));
    // In drop-down-list style, setting Text to a line's string selects that line: red is at index
    // 0.
    combo->SetStyle(csDropDownList);
    combo->SetText(QStringLiteral("red"));
    EXPECT_EQ(combo->ItemIndex(), 0);
}

// The drop-down list's popup takes the focus and gives it back: that is no entering or leaving of
// the control (a list refilled on entering would lose the line being chosen).
TEST_F(StandardControlsTest, ComboBoxPopupFocusRunsNeitherOnEnterNorOnExit)
{
    auto* combo = place<TComboBox>();
    combo->SetOnEnter(recorder.bind("Entered"));
    combo->SetOnExit(recorder.bind("Left"));
    const auto send = [combo](QEvent::Type type, Qt::FocusReason reason) {
        QFocusEvent event(type, reason);
        QCoreApplication::sendEvent(combo->comboBox(), &event);
    };
    // Mouse focus in runs OnEnter, the popup's focus out and back in are both ignored, and tabbing
    // away runs OnExit, so exactly two calls are recorded.
    send(QEvent::FocusIn, Qt::MouseFocusReason);
    send(QEvent::FocusOut, Qt::PopupFocusReason);
    send(QEvent::FocusIn, Qt::PopupFocusReason);
    send(QEvent::FocusOut, Qt::TabFocusReason);
    EXPECT_EQ(recorder.calls, QStringList({"Entered", "Left"}));
}

TEST_F(StandardControlsTest, CheckBoxAndRadioButtons)
{
    auto* check = place<TCheckBox>();
    check->SetOnClick(recorder.bind("Clicked"));
    // The click lands 5 pixels from the left at half height, on the indicator, so the box toggles.
    QTest::mouseClick(check->checkBox(), Qt::LeftButton, {}, QPoint(5, check->checkBox()->height() / 2));
    EXPECT_TRUE(check->Checked());
    EXPECT_EQ(recorder.calls, QStringList{"Clicked"});
    // Asking for grayed while AllowGrayed is off leaves the box unchecked, not in its earlier
    // checked state.
    check->SetState(cbGrayed); // not allowed without AllowGrayed
    EXPECT_EQ(check->State(), cbUnchecked);
    check->SetAllowGrayed(true);
    check->SetState(cbGrayed);
    EXPECT_EQ(check->checkBox()->checkState(), Qt::PartiallyChecked);

    auto* a = place<TRadioButton>();
    auto* b = place<TRadioButton>();
    // Both buttons sit in the same form, so checking b unchecks a, in the control and in its
    // widget alike.
    a->SetChecked(true);
    b->SetChecked(true);
    EXPECT_FALSE(a->Checked());
    EXPECT_FALSE(a->radioButton()->isChecked());
    QTest::mouseClick(b->radioButton(), Qt::LeftButton, {}, QPoint(5, b->radioButton()->height() / 2));
    EXPECT_TRUE(b->Checked()); // a click on the checked button leaves it checked
}

TEST_F(StandardControlsTest, RadioGroupShowsOneButtonPerItemAndChoosingOneSetsItemIndex)
{
    auto* group = place<TRadioGroup>();
    group->SetOnClick(recorder.bind("Clicked"));
    // Three strings give three buttons, each captioned by its string.
    group->Items()->setStringList({"A", "B", "C"});
    ASSERT_NE(group->button(2), nullptr);
    EXPECT_EQ(group->button(1)->text(), QStringLiteral("B"));
    // A click on button B sets ItemIndex to 1 and runs OnClick once.
    group->button(1)->click();
    EXPECT_EQ(group->ItemIndex(), 1);
    EXPECT_EQ(recorder.calls, QStringList{"Clicked"});
    // Setting ItemIndex from the program checks that button and clears the one checked before.
    group->SetItemIndex(2);
    EXPECT_TRUE(group->button(2)->isChecked());
    EXPECT_FALSE(group->button(1)->isChecked());
    // Deleting the checked third item leaves nothing chosen.
    group->Items()->Delete(2);
    EXPECT_EQ(group->ItemIndex(), -1);
    // With two columns the second button sits to the right of the first.
    group->SetColumns(2);
    EXPECT_LT(group->button(0)->x(), group->button(1)->x()); // second column
}

TEST_F(StandardControlsTest, PageControlSwitchesPagesByTabAndByActivePage)
{
    auto* pages = place<TPageControl>();
    pages->SetOnChange(recorder.bind("Changed"));
    auto* first = new TTabSheet(&form);
    first->SetCaption(QStringLiteral("First"));
    first->SetPageControl(pages);
    auto* second = new TTabSheet(&form);
    second->SetCaption(QStringLiteral("Second"));
    second->SetPageControl(pages);
    // Pages join the control through SetPageControl; the first page to join becomes active and its
    // widget is visible.
    EXPECT_EQ(pages->PageCount(), 2);
    EXPECT_EQ(pages->ActivePage(), first);
    EXPECT_EQ(pages->tabBar()->tabText(1), QStringLiteral("Second"));
    EXPECT_TRUE(first->widget()->isVisible());

    // A tab chosen in the tab bar switches the active page, swaps which page is visible and runs
    // OnChange once.
    pages->tabBar()->setCurrentIndex(1);
    EXPECT_EQ(pages->ActivePage(), second);
    EXPECT_TRUE(second->widget()->isVisible());
    EXPECT_FALSE(first->widget()->isVisible());
    EXPECT_EQ(recorder.calls, QStringList{"Changed"});

    // Clearing the active page hides every page and gives a TabIndex of -1.
    pages->SetActivePage(nullptr);
    EXPECT_EQ(pages->ActivePage(), nullptr);
    EXPECT_EQ(pages->TabIndex(), -1);
    EXPECT_FALSE(second->widget()->isVisible());

    // OnChanging can refuse the change.
    pages->SetActivePage(first);
    pages->SetOnChanging(recorder.bind("Refuse"));
    // The Refuse handler clears allow, so the switch is undone: the first page stays active and
    // the tab bar returns to index 0.
    pages->tabBar()->setCurrentIndex(1);
    EXPECT_EQ(pages->ActivePage(), first);
    EXPECT_EQ(pages->tabBar()->currentIndex(), 0);

    // A page of another page control is not taken; a freed page leaves for the next one.
    auto* other = place<TPageControl>();
    auto* foreign = new TTabSheet(&form);
    foreign->SetPageControl(other);
    // A page that belongs to another page control is ignored, so the first page stays active.
    pages->SetActivePage(foreign);
    EXPECT_EQ(pages->ActivePage(), first);
    // Deleting the active page drops it from the count and makes the remaining page active.
    delete first;
    EXPECT_EQ(pages->PageCount(), 1);
    EXPECT_EQ(pages->ActivePage(), second);
}

// A stored ordinal past the enumeration's values is refused by name before any setter sees it
// (tab positions index a table).
TEST(StandardControlsStream, AnEnumerationOrdinalOutsideItsValuesIsRefused)
{
    // Both classes are registered so the stream reader can make the form and its page control by
    // class name.
    RegisterClasses({&TForm::staticMetaObject, &TPageControl::staticMetaObject});
    // Each of 4, -1 and 255 is expected to fall outside the enumeration's ordinals, covering a
    // value past the end, a negative one and one far past.
    for (const char* ordinal : {"4", "-1", "255"}) {
        SCOPED_TRACE(ordinal);
        const QString stream = QStringLiteral("object Form1: TForm\r\n"
                                              "  object PageControl1: TPageControl\r\n"
                                              "    TabPosition = %1\r\n"
                                              "  end\r\n"
                                              "end\r\n")
                                   .arg(QLatin1String(ordinal));
        TForm form;
        QString message;
        try {
            // readRoot is expected to throw EReadError; the message is caught so the test can
            // check which property it names.
            readRoot(toBinary(stream), &form);
        } catch (const EReadError& e) {
            message = e.message();
        }
        // The error names the component and property as PageControl1.TabPosition, and the refused
        // component is not left in the form.
        EXPECT_TRUE(message.contains(QStringLiteral("PageControl1.TabPosition"))) << message.toStdString();
        EXPECT_EQ(form.FindComponent(QStringLiteral("PageControl1")), nullptr);
    }
}

// The tab order is a control's place among its parent's windowed children: shown as it is,
// moved by a new value, kept by a stream and followed by the Tab key.
TEST(StandardControlsTabOrder, PlacesAmongWindowedSiblingsMoveAndFollowTheFocusChain)
{
    TForm form;
    // Sets a parent and returns the control, so each line below both places a control and keeps a
    // pointer to it.
    auto add = [&](TControl* c, TWinControl* parent) {
        c->SetParent(parent);
        return c;
    };
    auto* edit1 = static_cast<TEdit*>(add(new TEdit(&form), &form));
    add(new TLabel(&form), &form); // not windowed: it has no place
    auto* edit2 = static_cast<TEdit*>(add(new TEdit(&form), &form));
    auto* panel = static_cast<TPanel*>(add(new TPanel(&form), &form));
    auto* inner = static_cast<TEdit*>(add(new TEdit(&form), panel));
    const auto orders = [&] {
        return QList<int>{edit1->TabOrder(), edit2->TabOrder(), panel->TabOrder(), inner->TabOrder()};
    };
    // Edit1, Edit2 and Panel1 take places 0, 1 and 2 among the form's windowed children, and the
    // label is skipped. The edit inside the panel starts again at 0 in its own parent, and the
    // form, having no parent, reads -1.
    EXPECT_EQ(orders(), (QList<int>{0, 1, 2, 0}));
    EXPECT_EQ(form.TabOrder(), -1);

    struct Case {
        TWinControl* control;
        int order;
        QList<int> expected;
    };
    // Traced from 0, 1, 2: Panel1 to 0 gives Panel1 0, Edit1 1 and Edit2 2; 99 puts Panel1 last
    // again; -5 puts Edit2 first, ahead of Edit1; 1 puts it back. The inner edit stays at 0
    // throughout.
    const Case cases[] = {
        {panel, 0, {1, 2, 0, 0}},
        {panel, 99, {0, 1, 2, 0}}, // past the end: the last
        {edit2, -5, {1, 0, 2, 0}}, // below zero: the first
        {edit2, 1, {0, 1, 2, 0}},
    };
    for (const Case& c : cases) {
        c.control->SetTabOrder(c.order);
        EXPECT_EQ(orders(), c.expected) << c.control->Name().toStdString() << " to " << c.order;
    }
    // With Edit2 at 0 and Edit1 at 1, the focus chain runs from Edit2 to Edit1.
    edit2->SetTabOrder(0);
    EXPECT_EQ(edit2->widget()->nextInFocusChain(), edit1->widget()) << "Tab goes from Edit2 to Edit1";
    // The window gives its first focus to the first control in the tab order, also when that
    // control was made last.
    QWidget* first = form.widget()->window()->nextInFocusChain();
    // Widgets that take no focus are skipped to reach the first widget the window would focus.
    while (first->focusPolicy() == Qt::NoFocus)
        first = first->nextInFocusChain();
    EXPECT_EQ(first, edit2->widget());
    // A control created after all the others and then set to 0 still heads the chain, so the chain
    // follows TabOrder rather than the order of creation.
    auto* lastMade = new TEdit(&form);
    lastMade->SetParent(&form);
    lastMade->SetTabOrder(0);
    first = form.widget()->window()->nextInFocusChain();
    while (first->focusPolicy() == Qt::NoFocus)
        first = first->nextInFocusChain();
    EXPECT_EQ(first, lastMade->widget()) << "the control made last and placed first takes the first focus";
    // Moved to the end again so it does not disturb the places checked next.
    lastMade->SetTabOrder(99);

    // An order given before the parent is taken when the control arrives.
    auto* late = new TEdit(&form);
    // TabOrder is set before the control has a parent; on SetParent it takes place 0 and Edit2
    // moves to 1.
    late->SetTabOrder(0);
    late->SetParent(&form);
    EXPECT_EQ(late->TabOrder(), 0);
    EXPECT_EQ(edit2->TabOrder(), 1);
}

TEST(StandardControlsTabOrder, ReadOrdersTakeTheirPlacesAndAreWrittenBack)
{
    RegisterClasses({&TForm::staticMetaObject, &TEdit::staticMetaObject, &TPanel::staticMetaObject});
    const QString stream = QStringLiteral("object Form1: TForm\r\n"
                                          "  object Edit1: TEdit\r\n    TabOrder = 2\r\n  end\r\n"
                                          "  object Edit2: TEdit\r\n    TabOrder = 0\r\n  end\r\n"
                                          "  object Panel1: TPanel\r\n    TabOrder = 1\r\n"
                                          "    object Edit3: TEdit\r\n      TabOrder = 0\r\n    end\r\n"
                                          "  end\r\n"
                                          "end\r\n");
    TForm form;
    // Orders are taken as stored, not as the children arrive: Edit1 is read first yet gets 2.
    readRoot(toBinary(stream), &form);
    const auto order = [&](const char* name) {
        return qobject_cast<TWinControl*>(form.FindComponent(QLatin1String(name)))->TabOrder();
    };
    EXPECT_EQ(order("Edit1"), 2);
    EXPECT_EQ(order("Edit2"), 0);
    EXPECT_EQ(order("Panel1"), 1);
    EXPECT_EQ(order("Edit3"), 0);
    // Written back, each control keeps its number, in the order the children were read.
    TForm copy;
    // The writeRoot output is read into a second form, and every control must come back with the
    // same TabOrder.
    readRoot(writeRoot(&form), &copy);
    for (const char* name : {"Edit1", "Edit2", "Panel1", "Edit3"})
        EXPECT_EQ(qobject_cast<TWinControl*>(copy.FindComponent(QLatin1String(name)))->TabOrder(), order(name)) << name;
}

TEST_F(StandardControlsTest, SpeedButtonGroupKeepsOneButtonDown)
{
    auto* a = place<TSpeedButton>();
    auto* b = place<TSpeedButton>();
    for (TSpeedButton* s : {a, b}) {
        // Both buttons share group index 1, so at most one of them can be down.
        s->SetGroupIndex(1);
        s->SetFlat(true);
    }
    a->SetDown(true);
    // Clicking b puts it down and releases a.
    b->Click();
    EXPECT_TRUE(b->Down());
    EXPECT_FALSE(a->Down());
    b->Click(); // without AllowAllUp the down button stays down
    EXPECT_TRUE(b->Down());
    // AllowAllUp set on one button is read back from the other button in the same group.
    a->SetAllowAllUp(true);
    EXPECT_TRUE(b->AllowAllUp()); // the group shares it
    // Now a click on the down button releases it, in Down and in the tool button's checked state
    // alike.
    QTest::mouseClick(b->toolButton(), Qt::LeftButton);
    EXPECT_FALSE(b->Down());
    EXPECT_FALSE(b->toolButton()->isChecked());
    auto* loose = place<TSpeedButton>();
    loose->SetDown(true); // no group: never down
    EXPECT_FALSE(loose->Down());
}

TEST_F(StandardControlsTest, ScrollBarUpDownAndStatusBar)
{
    auto* bar = place<TScrollBar>();
    bar->SetOnChange(recorder.bind("Changed"));
    // Position is clamped, so 150 reads back as 100; the program's set and the widget's set to 40
    // then give two OnChange calls.
    bar->SetPosition(150);
    EXPECT_EQ(bar->Position(), 100);
    bar->scrollBar()->setValue(40);
    EXPECT_EQ(bar->Position(), 40);
    EXPECT_EQ(recorder.calls.size(), 2);

    auto* edit = place<TEdit>();
    auto* updown = place<TUpDown>();
    updown->SetMax(3);
    // The associated edit shows the position as text; two up clicks give 2.
    updown->SetAssociate(edit);
    updown->upButton()->click();
    updown->upButton()->click();
    EXPECT_EQ(updown->Position(), 2);
    EXPECT_EQ(edit->Text(), QStringLiteral("2"));
    updown->SetWrap(true);
    // With wrapping on, two steps forward go from 2 to 3, then past Max 3 back to 0.
    updown->Step(btNext);
    updown->Step(btNext);
    EXPECT_EQ(updown->Position(), 0);
    // Deleting the associated edit clears Associate instead of leaving it pointing at the freed
    // control.
    delete edit;
    EXPECT_EQ(updown->Associate(), nullptr);

    auto* status = place<TStatusBar>();
    // A status bar aligns to the bottom without being told, so its bottom edge meets the form's
    // client height.
    EXPECT_EQ(status->Align(), TControl::alBottom);
    status->addPanel()->SetText(QStringLiteral("Ready"));
    EXPECT_EQ(status->Panels()->Count(), 1);
    EXPECT_EQ(status->Top() + status->Height(), form.ClientHeight());
}

TEST_F(StandardControlsTest, DateTimeValuesCountDaysFromEighteenNinetyNine)
{
    // Day 0 is 30 December 1899 at midnight; 1 January 1900 at noon is two days on plus half a
    // day, 2.5.
    EXPECT_DOUBLE_EQ(toDateTimeValue(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    EXPECT_DOUBLE_EQ(toDateTimeValue(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
    // 45000 days from day 0 is 15 March 2023, and the fraction .25 is 6:00.
    EXPECT_EQ(fromDateTimeValue(45000.25), QDateTime(QDate(2023, 3, 15), QTime(6, 0)));
    // For -1.25 the whole part counts one day back, to 29 December, while the fraction still adds
    // 6 hours instead of taking them away.
    EXPECT_EQ(fromDateTimeValue(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));

    auto* picker = place<TDateTimePicker>();
    picker->SetDateTime(45000.25);
    // SetDate takes only the day, 45010, from 45010.9 and keeps the .25 time already held, giving
    // 45010.25.
    picker->SetDate(45010.9);
    EXPECT_DOUBLE_EQ(picker->Date(), 45010.25); // the day changes, the time stays
    // SetTime takes only the fraction 0.5 and keeps the day 45010, which is 25 March 2023, so the
    // widget shows 12:00 on that day.
    picker->SetTime(0.5);
    EXPECT_DOUBLE_EQ(picker->Time(), 45010.5);
    EXPECT_EQ(picker->dateTimeEdit()->dateTime(), QDateTime(QDate(2023, 3, 25), QTime(12, 0)));
}

// A time box shows the seconds it holds; a click in a field chooses that field, so digits typed
// next replace it (Qt's own box would put a cursor into the full field and refuse them).
TEST_F(StandardControlsTest, ATimeBoxShowsSecondsAndTypedDigitsReplaceTheClickedField)
{
    auto* picker = place<TDateTimePicker>();
    // The checks below look only at the time part, 06:18:51.
    picker->SetKind(Controls::dtkTime);
    picker->SetDateTime(toDateTimeValue(QDateTime(QDate(2026, 12, 14), QTime(6, 18, 51))));
    QDateTimeEdit* edit = picker->dateTimeEdit();
    EXPECT_TRUE(edit->displayFormat().contains(QLatin1String("ss"))) << edit->displayFormat().toStdString();
    EXPECT_FALSE(edit->displayFormat().contains(QLatin1Char('t'))) << "no time zone";
    auto* line = edit->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    // Finds where the minutes, 18, start in the shown text so the click can land on them.
    const int minutes = edit->text().indexOf(QStringLiteral("18"));
    ASSERT_GE(minutes, 0) << edit->text().toStdString();
    // Within the minutes' first digit: the frame and margin, then the text before it.
    const QPoint at(line->contentsRect().left() + 2 + line->fontMetrics().horizontalAdvance(edit->text().left(minutes))
                        + line->fontMetrics().horizontalAdvance(QLatin1Char('1')) / 2,
                    line->height() / 2);
    // The click chooses the minutes field, so the 45 typed next replaces 18 and leaves the hours
    // and seconds as they were.
    QTest::mouseClick(line, Qt::LeftButton, {}, at);
    QTest::keyClicks(edit, QStringLiteral("45"));
    EXPECT_EQ(fromDateTimeValue(picker->DateTime()).time(), QTime(6, 45, 51)) << edit->text().toStdString();

    // A whole time typed from the hours on, with or without its separators.
    for (const auto& [typed, expected] :
         {std::pair{"07:05:09", QTime(7, 5, 9)}, std::pair{"081510", QTime(8, 15, 10)}}) {
        // Each round clicks 3 pixels inside the left edge of the text, on the hours, then types a
        // full time; both 07:05:09 and 081510 must fill the hours, minutes and seconds.
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->contentsRect().left() + 3, line->height() / 2));
        // As a keyboard types ":", with Shift pressed first.
        for (const char c : std::string(typed)) {
            if (c == ':')
                QTest::keyPress(edit, Qt::Key_Shift);
            QTest::keyClick(edit, c, c == ':' ? Qt::ShiftModifier : Qt::NoModifier);
            if (c == ':')
                QTest::keyRelease(edit, Qt::Key_Shift);
        }
        EXPECT_EQ(fromDateTimeValue(picker->DateTime()).time(), expected)
            << typed << " shows " << edit->text().toStdString();
    }
}

TEST_F(StandardControlsTest, MaskEditTurnsTheClassicMaskIntoQtsInputMask)
{
    // As the two masks show, classic 9 becomes Qt 0, classic 0 becomes Qt 9 and L becomes A; the
    // leading ! and the middle ;1 or ;0 field are dropped and the blank character stays last. An
    // empty mask stays empty.
    EXPECT_EQ(TMaskEdit::toQtInputMask(QStringLiteral("!99/99/0000;1;_")), QStringLiteral("00/00/9999;_"));
    EXPECT_EQ(TMaskEdit::toQtInputMask(QStringLiteral(">LL-000;0; ")), QStringLiteral(">AA-999; "));
    EXPECT_EQ(TMaskEdit::toQtInputMask(QString()), QString());
    auto* edit = place<TMaskEdit>();
    edit->SetEditMask(QStringLiteral("00-00;1;_"));
    // The digit mask refuses the letter a, so 1234 fill the four places and Text includes the
    // literal dash: 12-34.
    QTest::keyClicks(edit->lineEdit(), QStringLiteral("1a234"));
    EXPECT_EQ(edit->Text(), QStringLiteral("12-34"));
}

TEST_F(StandardControlsTest, PictureKeepsJpegBytesAndRefusesUnknownClasses)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    TPicture picture;
    // Encoding as JPEG makes the graphic class TJPEGImage, and the encoded bytes are kept for the
    // comparison after loading.
    picture.setImage(image, "JPEG");
    EXPECT_EQ(picture.graphicClass(), QStringLiteral("TJPEGImage"));
    const QByteArray jpeg = picture.encoded();

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.jpg"));
    picture.SaveToFile(file);
    TPicture loaded;
    loaded.LoadFromFile(file);
    EXPECT_EQ(loaded.graphicClass(), QStringLiteral("TJPEGImage"));
    EXPECT_EQ(loaded.encoded(), jpeg); // the file's bytes, not a re-encoding
    EXPECT_EQ(loaded.Width(), 8);

    QFile junk(dir.filePath(QStringLiteral("junk.jpg")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    // Bytes that are no picture make LoadFromFile throw EFilerError, and the picture keeps the
    // JPEG it held before.
    EXPECT_THROW(loaded.LoadFromFile(junk.fileName()), EFilerError);
    EXPECT_EQ(loaded.encoded(), jpeg); // a failed load changes nothing
}

TEST_F(StandardControlsTest, DialogsGoThroughTheReplaceableRunner)
{
    TOpenDialog open(&form);
    // A filter alternates descriptions and patterns, separated by '|', with ';' between patterns.
    // As the two cases show, a description that already ends with exactly its patterns in
    // parentheses is kept, and otherwise the patterns are appended.
    open.SetFilter(QStringLiteral("Text files (*.txt)|*.txt;*.log|All files|*.*"));
    EXPECT_EQ(TOpenDialog::toQtFilters(open.Filter()),
              QStringList({"Text files (*.txt) (*.txt *.log)", "All files (*.*)"}));
    EXPECT_EQ(TOpenDialog::toQtFilters(QStringLiteral("Relatorio (*.qvx)|*.qvx|Modelos Tessary (*.rqz)|*.rqz")),
              QStringList({"Relatorio (*.qvx)", "Modelos Tessary (*.rqz)"}));
    // The runner replaces the real dialog: this one sets a file name and reports acceptance, so
    // Execute returns true with that name.
    TCommonDialog::setRunner([](TCommonDialog& dialog) {
        static_cast<TOpenDialog&>(dialog).SetFileName(QStringLiteral("/tmp/chosen.txt"));
        return true;
    });
    EXPECT_TRUE(open.Execute());
    EXPECT_EQ(open.FileName(), QStringLiteral("/tmp/chosen.txt"));
    // A runner that returns false makes Execute report that the dialog was cancelled.
    TCommonDialog::setRunner([](TCommonDialog&) { return false; });
    TSaveDialog save(&form);
    EXPECT_FALSE(save.Execute());
    // An empty runner brings back the real dialog.
    TCommonDialog::setRunner({});
    save.SetDefaultExt(QStringLiteral("rtm"));
    // DefaultExt is added only to a name without an extension; report.txt keeps .txt.
    EXPECT_EQ(save.withDefaultExt(QStringLiteral("/tmp/report")), QStringLiteral("/tmp/report.rtm"));
    EXPECT_EQ(save.withDefaultExt(QStringLiteral("/tmp/report.txt")), QStringLiteral("/tmp/report.txt"));
}

// The real file dialog: a name typed without an extension takes the chosen type's extension, not
// DefaultExt, so a report saved as "PDF" is a .pdf file.
TEST_F(StandardControlsTest, SaveDialogGivesATypedNameTheChosenTypesExtension)
{
    struct Case {
        const char* type;
        const char* typed;
        const char* saved;
    };
    // The filter offers rpf, pdf and all files, with DefaultExt rpf. A bare name takes the chosen
    // type's extension and a name with its own extension keeps it; with All files, whose pattern
    // names no single extension, DefaultExt rpf applies.
    const Case cases[] = {
        {"PDF document (*.pdf)", "pedidos", "pedidos.pdf"},
        {"Relatório preparado (*.rpf)", "pedidos", "pedidos.rpf"},
        {"PDF document (*.pdf)", "pedidos.htm", "pedidos.htm"},
        {"All files (*.*)", "pedidos", "pedidos.rpf"},
    };
    QTemporaryDir dir;
    TCommonDialog::setRunner({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TSaveDialog save(&form);
        save.SetFilter(QStringLiteral("Relatório preparado (*.rpf)|*.rpf|PDF document (*.pdf)|*.pdf|All files|*.*"));
        save.SetDefaultExt(QStringLiteral("rpf"));
        save.SetInitialDir(dir.path());
        // Runs once Execute's modal dialog is up: it picks the filter that starts with the case's
        // description before '(', types the name and accepts.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            const QString type = QString::fromUtf8(c.type);
            for (const QString& filter : dialog->nameFilters()) {
                if (filter.startsWith(type.left(type.indexOf(QLatin1Char('(')))))
                    dialog->selectNameFilter(filter);
            }
            dialog->filterSelected(dialog->selectedNameFilter()); // as the user's choice signals it
            dialog->selectFile(QString::fromUtf8(c.typed));
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        });
        ASSERT_TRUE(save.Execute());
        EXPECT_EQ(QFileInfo(save.FileName()).fileName(), QString::fromUtf8(c.saved));
    }
    // A filter with two patterns has no single extension, so the result is an empty string.
    EXPECT_EQ(TOpenDialog::singleExtensionOf(QStringLiteral("Text (*.txt *.log)")), QString());
}

// The real file dialog names a file of a type its filter or the program names by that type, not by
// what its first bytes resemble: a report begins with its resource marker, which the desktop's
// guess takes for a JPEG picture.
TEST_F(StandardControlsTest, FileDialogsNameTheirOwnFileTypes)
{
    // Each extension is mapped, lower-cased, to its description, so RQZ becomes rqz and both it
    // and lqe map to the second description; *.* and an empty pattern give no entry.
    EXPECT_EQ(TOpenDialog::fileTypesOf(QStringLiteral("Relatorio (*.qvx)|*.qvx|Modelos Tessary (*.rqz)|*.RQZ;*.lqe|"
                                                      "All files|*.*|Nothing|")),
              (QHash<QString, QString>{{"qvx", "Relatorio"}, {"rqz", "Modelos Tessary"}, {"lqe", "Modelos Tessary"}}));
    // A type registered by the program, here given in upper case, names the files that have that
    // extension.
    TOpenDialog::registerFileType(QStringLiteral("RPF"), QStringLiteral("Relatório preparado"));
    QTemporaryDir dir;
    const QByteArray reportStart("\xFF\x0A\x00NOVORELATORIO\x00\x30\x10\x00\x00\x00\x00TPF0", 27);
    // The .qvx and .rpf files get the same report bytes and the .jpg file gets the other bytes, so
    // the names and not the contents decide the types.
    for (const char* name : {"caso.qvx", "caso.rpf", "caso.jpg"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(qstrcmp(name, "caso.jpg") == 0 ? QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) : reportStart);
    }
    TCommonDialog::setRunner({});
    TOpenDialog open(&form);
    open.SetFilter(QStringLiteral("Relatorio (*.qvx)|*.qvx|All files|*.*"));
    open.SetInitialDir(dir.path());
    QStringList types;
    // While the dialog is open, its icon provider is asked for the type of each file; the dialog
    // is then rejected, so Execute returns false.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        for (const char* name : {"caso.qvx", "caso.rpf", "caso.jpg"})
            types << dialog->iconProvider()->type(QFileInfo(dir.filePath(QString::fromLatin1(name))));
        QMetaObject::invokeMethod(dialog, "reject", Qt::DirectConnection);
    });
    EXPECT_FALSE(open.Execute());
    ASSERT_EQ(types.size(), 3);
    // The filter names qvx and the registration names rpf, each by its description; the .jpg file
    // falls back to the desktop's own type.
    EXPECT_EQ(types.at(0), QStringLiteral("Relatorio"));
    EXPECT_EQ(types.at(1), QStringLiteral("Relatório preparado"));
    EXPECT_NE(types.at(2), QStringLiteral("Relatorio")) << "a file of no named type keeps the desktop's type";
}

// Shortcuts stored as Windows key values read as the keys they name, and go back unchanged.
TEST(ShortCutValues, WindowsKeyValuesAndKeySequencesMapBothWays)
{
    struct Case {
        int stored;
        QKeySequence keys;
    };
    const Case cases[] = {
        {16449, QKeySequence(Qt::CTRL | Qt::Key_A)},
        {16571, QKeySequence(Qt::CTRL | Qt::Key_Equal)},
        {16573, QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        {113, QKeySequence(Qt::Key_F2)},
        {0x2000 | 0x8000 | 0x2E, QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_Delete)},
        {0x4000 | '5', QKeySequence(Qt::CTRL | Qt::Key_5)},
    };
    // Each stored value must read as its key sequence and write back to the same number.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(ShortCut::toKeys(c.stored), c.keys);
        EXPECT_EQ(ShortCut::fromKeys(c.keys), c.stored);
    }
    // Zero, and a value whose key part names no key, read as no shortcut; an empty sequence, or a
    // key that has no stored form, writes 0.
    EXPECT_TRUE(ShortCut::toKeys(0).isEmpty());
    EXPECT_TRUE(ShortCut::toKeys(0x4000 | 0xFF).isEmpty()); // no such key
    EXPECT_EQ(ShortCut::fromKeys(QKeySequence()), 0);
    EXPECT_EQ(ShortCut::fromKeys(QKeySequence(Qt::CTRL | Qt::Key_Eacute)), 0);
    // Checked one way only: the value reads as Qt's plus key, and writing that key back is not
    // tested.
    EXPECT_EQ(ShortCut::toKeys(0x6B), QKeySequence(Qt::Key_Plus)); // the keypad's plus
}

TEST_F(StandardControlsTest, LabelAutoSizesToItsCaption)
{
    auto* label = place<TLabel>();
    // With no AutoSize setting given, a shorter caption narrows the label.
    label->SetCaption(QStringLiteral("A much longer caption than before"));
    const int wide = label->Width();
    label->SetCaption(QStringLiteral("Hi"));
    EXPECT_LT(label->Width(), wide);
    // With AutoSize off, the width set by hand stays at 200 whatever the caption.
    label->SetAutoSize(false);
    label->SetWidth(200);
    label->SetCaption(QStringLiteral("&Save"));
    EXPECT_EQ(label->Width(), 200);
}

} // namespace

#include "standardcontrolstest.moc"

TEST_F(StandardControlsTest, EscInAnEditPressesTheFormsShownCancelButton)
{
    struct Case {
        const char* what;
        bool cancelShown; // the Cancel button inside the panel is visible
        bool otherCancel; // a second, hidden button marked Cancel comes first
        int expected;
    };
    const Case cases[] = {
        {"the Cancel button in a panel answers", true, false, ModalResults::mrCancel},
        {"a hidden Cancel button is passed over", true, true, ModalResults::mrCancel},
        {"no shown Cancel button: Esc leaves the form open", false, false, ModalResults::mrOk},
    };
    // Each case builds its own form and runs it modally; the timer fires inside ShowModal, presses
    // Esc in the edit and closes the form with OK when Esc set no result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TForm form;
        auto* edit = new TEdit(&form);
        edit->SetParent(&form);
        // The hidden button is made before the shown one and carries mrAbort, so a wrong pick
        // would end the form with mrAbort.
        if (c.otherCancel) {
            auto* hidden = new TButton(&form);
            hidden->SetParent(&form);
            hidden->SetCancel(true);
            hidden->SetModalResult(ModalResults::mrAbort);
            hidden->SetVisible(false);
        }
        auto* bottom = new TPanel(&form);
        bottom->SetParent(&form);
        auto* cancel = new TButton(&form);
        cancel->SetParent(bottom);
        cancel->SetCancel(true);
        cancel->SetModalResult(ModalResults::mrCancel);
        // When the panel's Cancel button is hidden, no button answers Esc and the timer's OK
        // result ends the form.
        cancel->SetVisible(c.cancelShown);
        QTimer::singleShot(0, &form, [&] {
            QTest::keyClick(edit->widget(), Qt::Key_Escape);
            // When Esc closed nothing, the form closes with OK.
            if (form.ModalResult() == ModalResults::mrNone)
                form.SetModalResult(ModalResults::mrOk);
        });
        EXPECT_EQ(form.ShowModal(), c.expected);
    }
}

TEST_F(StandardControlsTest, EnterPressesTheFocusedButtonOrElseTheFormsShownDefaultButton)
{
    struct Case {
        const char* what;
        bool focusOnCancel; // Enter is typed on the focused Cancel button, not in the edit
        bool defaultShown;  // the default button inside the panel is visible
        int expected;
    };
    const Case cases[] = {
        {"Enter in an edit presses the default button in a panel", false, true, ModalResults::mrOk},
        {"Enter on a focused button presses that button", true, true, ModalResults::mrCancel},
        {"no shown default button: Enter leaves the form open", false, false, ModalResults::mrAbort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TForm form;
        auto* edit = new TEdit(&form);
        edit->SetParent(&form);
        auto* bottom = new TPanel(&form);
        bottom->SetParent(&form);
        auto* ok = new TButton(&form);
        ok->SetParent(bottom);
        ok->SetDefault(true);
        ok->SetModalResult(ModalResults::mrOk);
        ok->SetVisible(c.defaultShown);
        auto* cancel = new TButton(&form);
        cancel->SetParent(bottom);
        cancel->SetCancel(true);
        cancel->SetModalResult(ModalResults::mrCancel);
        // Runs once ShowModal's loop is up; focus is set on the target before Return so the key
        // goes where a user's key would.
        QTimer::singleShot(0, &form, [&] {
            QWidget* target = c.focusOnCancel ? cancel->widget() : edit->widget();
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Return);
            // mrAbort marks that Return pressed nothing, which the third case expects.
            if (form.ModalResult() == ModalResults::mrNone)
                form.SetModalResult(ModalResults::mrAbort);
        });
        EXPECT_EQ(form.ShowModal(), c.expected);
    }
}

TEST_F(StandardControlsTest, GroupBoxKeepsItsCaptionAndFrameClearOfAlignedChildren)
{
    TForm form;
    auto* group = new TGroupBox(&form);
    group->SetParent(&form);
    group->SetCaption(QStringLiteral("Opções"));
    group->SetBounds(0, 0, 300, 200);
    auto* client = new TScrollBox(&form);
    client->SetParent(group);
    client->SetAlign(TControl::alClient);
    auto* bottom = new TButton(&form);
    bottom->SetParent(group);
    bottom->SetHeight(25);
    bottom->SetAlign(TControl::alBottom);
    const auto captionHeight = [&] { return QFontMetrics(group->groupBox()->font()).height(); };
    // Children are laid out inside a 2-pixel frame and below the caption: the bottom button spans
    // 296 = 300 - 2*2 and ends at 198, and the client fills from the caption height plus 2 down to
    // the button's top.
    const int top = captionHeight() + 2;
    EXPECT_EQ(bottom->BoundsRect(), QRect(2, 198 - 25, 296, 25));
    EXPECT_EQ(client->BoundsRect(), QRect(2, top, 296, 198 - 25 - top));
    // A larger font makes a taller caption: the children move down with it.
    group->Font()->SetHeight(-30);
    // The caption must really grow for the checks to mean anything; the client's top then follows
    // the new caption height, and its last row ends right above the button.
    ASSERT_GT(captionHeight() + 2, top);
    EXPECT_EQ(client->Top(), captionHeight() + 2);
    EXPECT_EQ(client->BoundsRect().bottom(), bottom->Top() - 1);
    // A panel has no caption line: its aligned children fill it inside its frame, which is its
    // border, its bevels and its border width, and follow the frame as it changes.
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(0, 0, 300, 200);
    auto* filler = new TScrollBox(&form);
    filler->SetParent(panel);
    filler->SetAlign(TControl::alClient);
    // With only the default raised outer bevel of one pixel, the filler is inset by 1 on every
    // side.
    EXPECT_EQ(filler->BoundsRect(), QRect(1, 1, 298, 198)); // the raised outer bevel
    panel->SetBevelInner(Controls::bvLowered);
    panel->SetBevelWidth(2);
    panel->SetBorderWidth(3);
    panel->SetBorderStyle(Controls::bsSingle);
    // With both bevels 2 wide, a border width of 3 and a single border, the inset is 8 on each
    // side: 300 - 16 = 284 and 200 - 16 = 184.
    EXPECT_EQ(filler->BoundsRect(), QRect(8, 8, 284, 184));
    panel->SetBevelInner(Controls::bvNone);
    panel->SetBevelOuter(Controls::bvNone);
    panel->SetBorderWidth(0);
    panel->SetBorderStyle(Controls::bsNone);
    // With every bevel and border removed, the filler covers the whole panel.
    EXPECT_EQ(filler->BoundsRect(), QRect(0, 0, 300, 200));
}

TEST_F(StandardControlsTest, ScrollBoxShowsBarsOnlyForChildrenPastItsEdge)
{
    TForm form;
    form.SetBounds(0, 0, 600, 400);
    auto* box = new TScrollBox(&form);
    box->SetParent(&form);
    box->SetAlign(TControl::alClient);
    auto* edit = new TEdit(&form);
    edit->SetParent(box);
    edit->SetBounds(250, 0, 25, 21);
    form.Show();
    // The scroll box's widget is checked to be a QScrollArea before its bars are read.
    QScrollArea* area = qobject_cast<QScrollArea*>(box->widget());
    ASSERT_TRUE(area);
    const auto bars = [&] {
        // Pending events are processed before the bars' visibility is read, so it reflects the
        // latest layout.
        QApplication::processEvents();
        return std::pair{area->horizontalScrollBar()->isVisible(), area->verticalScrollBar()->isVisible()};
    };
    // Made smaller after its children came, the box still holds them: no bar.
    form.SetBounds(0, 0, 500, 300);
    EXPECT_EQ(bars(), (std::pair{false, false}));
    // A child past the bottom edge brings the vertical bar alone.
    edit->SetBounds(250, 600, 25, 21);
    // The range is recalculated after the child moves to y 600, below the box's bottom, so only
    // the vertical bar appears; x 250 still fits across.
    box->updateScrollRange();
    EXPECT_EQ(bars(), (std::pair{false, true}));
}
