// Every way the event loop reaches an event handler is guarded: a handler that raises ends in the
// error box, and the event loop goes on.

#include "sqlitefixture.h"

#include "platform/base/errors.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combobox.h"
#include "platform/controls/datetimepicker.h"
#include "platform/controls/edit.h"
#include "platform/controls/form.h"
#include "platform/controls/grids.h"
#include "platform/controls/legacycontrols.h"
#include "platform/controls/listbox.h"
#include "platform/controls/memo.h"
#include "platform/controls/menus.h"
#include "platform/controls/scrollbar.h"
#include "platform/controls/shape.h"
#include "platform/controls/showexception.h"
#include "platform/controls/systemcontrols.h"
#include "platform/controls/userservices.h"
#include "platform/controls/updown.h"
#include "platform/dbcontrols/dbgrid.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEventLoop>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// Handlers of every shape the sources call; each raises, naming itself.
class Raiser : public QObject
{
    Q_OBJECT

public:
    // Value that RefuseSelectCell writes into its out-parameter; the grid test sets it to false to
    // veto a move, then to true to allow one.
    bool allowSelect = true;
    // Builds a TMethod from this object and a method name. The tests pass names of the Q_INVOKABLE
    // methods below, whose parameter lists match the event each source raises.
    TMethod bind(const char* name) { return TMethod{this, QString::fromLatin1(name)}; }

    // Handler for events that carry only the sender; its message "boom" is what each check
    // compares against.
    Q_INVOKABLE void Fail(QObject*) { throw EInvalidOperation(QStringLiteral("boom")); }
    // Raises before it writes the out-parameter, so the grid gets neither a yes nor a no; the
    // second test checks that the current cell stays where it was.
    Q_INVOKABLE void FailSelectCell(QObject*, qint32, qint32, bool&)
    {
        throw EInvalidOperation(QStringLiteral("boom"));
    }
    // Does not raise; it only answers allowSelect through the out-parameter.
    Q_INVOKABLE void RefuseSelectCell(QObject*, qint32, qint32, bool& can) { can = allowSelect; }
    Q_INVOKABLE void FailSetEditText(QObject*, qint32, qint32, QString)
    {
        throw EInvalidOperation(QStringLiteral("boom"));
    }
    Q_INVOKABLE void FailMediaButton(QObject*, TMediaPlayer::TMPBtnType)
    {
        throw EInvalidOperation(QStringLiteral("boom"));
    }
    Q_INVOKABLE void FailUpDown(QObject*, Controls::TUDBtnType) { throw EInvalidOperation(QStringLiteral("boom")); }
    Q_INVOKABLE void FailMouseDown(QObject*, Input::TMouseButton, TShiftState, qint32, qint32)
    {
        throw EInvalidOperation(QStringLiteral("boom"));
    }
};

// Adds to the SQLite fixture a shown form and a record of every error-box message, so a test reads
// `shown` instead of seeing a dialog.
class EventSourceTest : public SqliteFixture
{
public:
    void SetUp() override
    {
        SqliteFixture::SetUp();
        // Replaces the error box with an append to `shown`, so no modal dialog blocks the test and
        // each message can be compared.
        services->showException = [this](const QString& message) { shown << message; };
        form = new TForm(&owner);
        // Gives the form a size and shows it, so that repaint, click, key and resize triggers act
        // on visible widgets.
        form->SetBounds(0, 0, 500, 400);
        form->Show();
    }

    // Creates a control with the form as owner and as parent. The TTimer and TMenuItem sources
    // skip this and take the form only as owner, because they are not placed on it.
    template <class T> T* place()
    {
        auto* c = new T(form);
        c->SetParent(form);
        return c;
    }

    // Runs `trigger` from the event loop and waits, at most two seconds, for the error box; then
    // checks that the loop still runs what is queued after it.
    bool runFromEventLoop(const std::function<void()>& trigger)
    {
        QEventLoop loop;
        bool alive = false;
        // The trigger is queued instead of called here, so it runs inside loop.exec(), the way a
        // real event reaches its handler.
        QTimer::singleShot(0, &loop, trigger);
        QTimer poll;
        // Checks every 5 ms whether an error box was captured. Once one was, it queues one more
        // call; that call running is the proof that the loop went on after the raise.
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!shown.isEmpty())
                QTimer::singleShot(0, &loop, [&] {
                    alive = true;
                    loop.quit();
                });
        });
        poll.start(5);
        // If no error box appears within 2000 ms, the loop quits with `alive` still false, and the
        // caller reports that.
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        return alive;
    }

    TScopedUserServices services;
    // Messages of the error boxes shown so far; the loop test clears it before each source.
    QStringList shown;
    TForm* form = nullptr;
    // Target of every bound handler; one instance is shared by all sources of a test.
    Raiser raiser;
};

TEST_F(EventSourceTest, ARaisingHandlerOfEverySourceEndsInTheErrorBox)
{
    // One event source: its name for failure messages, and a setup that returns the trigger.
    struct Source {
        const char* name;
        // Binds the raising handler and answers what makes the event loop call it.
        std::function<std::function<void()>(EventSourceTest&)> arrange;
    };
    const Source sources[] = {
        {"TTimer.OnTimer",
         [](EventSourceTest& t) {
             // The handler is bound only inside the trigger, so no tick can reach it before
             // runFromEventLoop has started its loop.
             auto* timer = new TTimer(t.form);
             timer->SetInterval(1);
             return std::function<void()>([timer, &t] { timer->SetOnTimer(t.raiser.bind("Fail")); });
         }},
        {"TPaintBox.OnPaint",
         [](EventSourceTest& t) {
             auto* box = t.place<TPaintBox>();
             box->SetOnPaint(t.raiser.bind("Fail"));
             // repaint() paints at once, so OnPaint runs inside the trigger itself.
             return std::function<void()>([box] { box->widget()->repaint(); });
         }},
        {"TMediaPlayer.OnClick",
         [](EventSourceTest& t) {
             auto* player = t.place<TMediaPlayer>();
             player->SetOnClick(t.raiser.bind("FailMediaButton"));
             // Clicks the first QToolButton found among the player's child widgets.
             return std::function<void()>([player] { player->widget()->findChild<QToolButton*>()->click(); });
         }},
        {"TStringGrid.OnSelectCell",
         [](EventSourceTest& t) {
             auto* grid = t.place<TStringGrid>();
             grid->SetOnSelectCell(t.raiser.bind("FailSelectCell"));
             // Moving to cell (2, 2) makes the grid consult OnSelectCell.
             return std::function<void()>([grid] { grid->table()->setCurrentCell(2, 2); });
         }},
        {"TStringGrid.OnSetEditText",
         [](EventSourceTest& t) {
             auto* grid = t.place<TStringGrid>();
             grid->SetOnSetEditText(t.raiser.bind("FailSetEditText"));
             // Changes the text of item (1, 1), which reaches OnSetEditText.
             return std::function<void()>([grid] { grid->table()->item(1, 1)->setText(QStringLiteral("x")); });
         }},
        {"TTabSet.OnChange",
         [](EventSourceTest& t) {
             auto* tabs = t.place<TTabSet>();
             // Two tabs, so index 1 exists and moving to it is a change.
             tabs->Tabs()->setStringList({QStringLiteral("a"), QStringLiteral("b")});
             tabs->SetOnChange(t.raiser.bind("Fail"));
             return std::function<void()>([tabs] { tabs->widget()->findChild<QTabBar*>()->setCurrentIndex(1); });
         }},
        {"TDateTimePicker.OnChange",
         [](EventSourceTest& t) {
             auto* picker = t.place<TDateTimePicker>();
             picker->SetOnChange(t.raiser.bind("Fail"));
             return std::function<void()>([picker] {
                 auto* edit = static_cast<QDateTimeEdit*>(picker->widget());
                 // Adds a day so the new value differs from the current one and the editor reports
                 // a change.
                 edit->setDateTime(edit->dateTime().addDays(1));
             });
         }},
        {"TMonthCalendar.OnClick",
         [](EventSourceTest& t) {
             auto* calendar = t.place<TMonthCalendar>();
             calendar->SetOnClick(t.raiser.bind("Fail"));
             // Emits the calendar's clicked signal directly with a fixed date, without a mouse
             // click.
             return std::function<void()>(
                 [calendar] { Q_EMIT static_cast<QCalendarWidget*>(calendar->widget())->clicked(QDate(2024, 5, 6)); });
         }},
        {"TMemo.OnChange",
         [](EventSourceTest& t) {
             auto* memo = t.place<TMemo>();
             memo->SetOnChange(t.raiser.bind("Fail"));
             return std::function<void()>(
                 [memo] { static_cast<QTextEdit*>(memo->widget())->setPlainText(QStringLiteral("x")); });
         }},
        {"TCheckListBox.OnClickCheck",
         [](EventSourceTest& t) {
             auto* list = t.place<TCheckListBox>();
             // One item, so item(0) exists when the trigger checks it.
             list->Items()->setStringList({QStringLiteral("a")});
             list->SetOnClickCheck(t.raiser.bind("Fail"));
             return std::function<void()>(
                 [list] { static_cast<QListWidget*>(list->widget())->item(0)->setCheckState(Qt::Checked); });
         }},
        {"TUpDown.OnClick",
         [](EventSourceTest& t) {
             auto* updown = t.place<TUpDown>();
             updown->SetOnClick(t.raiser.bind("FailUpDown"));
             return std::function<void()>([updown] { updown->widget()->findChild<QToolButton*>()->click(); });
         }},
        {"TScrollBar.OnChange",
         [](EventSourceTest& t) {
             auto* bar = t.place<TScrollBar>();
             bar->SetOnChange(t.raiser.bind("Fail"));
             return std::function<void()>([bar] { static_cast<QScrollBar*>(bar->widget())->setValue(10); });
         }},
        {"TComboBox.OnDropDown",
         [](EventSourceTest& t) {
             auto* combo = t.place<TComboBox>();
             combo->SetOnDropDown(t.raiser.bind("Fail"));
             return std::function<void()>([combo] {
                 auto* box = static_cast<QComboBox*>(combo->widget());
                 // Opens the popup and closes it again at once, so no popup is left open for the
                 // sources that follow.
                 box->showPopup();
                 box->hidePopup();
             });
         }},
        {"TEdit.OnChange",
         [](EventSourceTest& t) {
             auto* edit = t.place<TEdit>();
             edit->SetOnChange(t.raiser.bind("Fail"));
             // Types the letter a into the edit, the same path a real key press takes.
             return std::function<void()>([edit] { QTest::keyClick(edit->widget(), Qt::Key_A); });
         }},
        {"TButton.OnClick",
         [](EventSourceTest& t) {
             auto* button = t.place<TButton>();
             button->SetOnClick(t.raiser.bind("Fail"));
             return std::function<void()>([button] { static_cast<QPushButton*>(button->widget())->click(); });
         }},
        {"TShape.OnMouseDown",
         [](EventSourceTest& t) {
             auto* shape = t.place<TShape>();
             shape->SetOnMouseDown(t.raiser.bind("FailMouseDown"));
             // QTest presses at the widget's centre when no position is given.
             return std::function<void()>([shape] { QTest::mousePress(shape->widget(), Qt::LeftButton); });
         }},
        {"TForm.OnResize",
         [](EventSourceTest& t) {
             // Uses the fixture's form itself; 420 by 333 differs from the 500 by 400 set in
             // SetUp, so the resize is a real change.
             t.form->SetOnResize(t.raiser.bind("Fail"));
             return std::function<void()>([&t] { t.form->widget()->resize(420, 333); });
         }},
        {"TMenuItem.OnClick",
         [](EventSourceTest& t) {
             auto* item = new TMenuItem(t.form);
             item->SetOnClick(t.raiser.bind("Fail"));
             // The menu item is in no menu; triggering its action is what reaches OnClick.
             return std::function<void()>([item] { item->action()->trigger(); });
         }},
        {"TDBGrid.OnCellClick",
         [](EventSourceTest& t) {
             auto* grid = t.place<TDBGrid>();
             grid->SetOnCellClick(t.raiser.bind("Fail"));
             // The click is emitted with an invalid index, so the grid needs no data, rows or
             // columns.
             return std::function<void()>([grid] { Q_EMIT grid->tableView()->clicked(QModelIndex()); });
         }},
        {"TDBGrid.OnTitleClick",
         [](EventSourceTest& t) {
             auto* grid = t.place<TDBGrid>();
             grid->SetOnTitleClick(t.raiser.bind("Fail"));
             // A click on header section 0 is what reaches OnTitleClick.
             return std::function<void()>([grid] { Q_EMIT grid->tableView()->horizontalHeader()->sectionClicked(0); });
         }},
    };
    // Sources run one after another on the same form, so controls from earlier sources stay placed
    // while later ones are triggered.
    for (const Source& source : sources) {
        // Cleared per source, so a message left over from an earlier source cannot satisfy the
        // checks.
        shown.clear();
        const std::function<void()> trigger = source.arrange(*this);
        EXPECT_TRUE(runFromEventLoop(trigger)) << source.name << ": the event loop did not go on";
        // ASSERT stops the test here, before shown.first() would be read on an empty list.
        ASSERT_FALSE(shown.isEmpty()) << source.name << ": no error box";
        EXPECT_EQ(shown.first(), QStringLiteral("boom")) << source.name;
    }
}

TEST_F(EventSourceTest, GridCellStaysWhereTheSelectCellHandlerSaysNoOrFails)
{
    auto* grid = place<TStringGrid>();
    // Set before any handler is bound, so this move to (1, 1) cannot be vetoed.
    grid->table()->setCurrentCell(1, 1);
    grid->SetOnSelectCell(raiser.bind("RefuseSelectCell"));
    raiser.allowSelect = false;
    // allowSelect is false, so the move to (3, 2) is refused and the cell stays at (1, 1).
    grid->table()->setCurrentCell(3, 2);
    EXPECT_EQ(grid->table()->currentRow(), 1);
    EXPECT_EQ(grid->table()->currentColumn(), 1);
    raiser.allowSelect = true;
    // With allowSelect true, the same move is now accepted, and the row becomes 3.
    grid->table()->setCurrentCell(3, 2);
    EXPECT_EQ(grid->table()->currentRow(), 3);

    grid->SetOnSelectCell(raiser.bind("FailSelectCell"));
    // A raising handler counts as a refusal: the row stays 3, and the message is shown once even
    // though this call comes straight from the test, not from the event loop.
    grid->table()->setCurrentCell(4, 4);
    EXPECT_EQ(grid->table()->currentRow(), 3);
    EXPECT_EQ(shown, QStringList{"boom"});
}

} // namespace

#include "eventsourcetest.moc"
