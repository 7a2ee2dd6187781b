#include "platform/base/classregistry.h"
#include "platform/base/errors.h"
#include "platform/base/reader.h"
#include "platform/base/writer.h"
#include "platform/controls/application.h"
#include "platform/controls/edit.h"
#include "platform/controls/form.h"
#include "platform/controls/label.h"
#include "platform/controls/listbox.h"
#include "platform/controls/showexception.h"

#include <QBuffer>

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A form whose handlers record what the base classes fire.
class RecordingForm : public TForm
{
    Q_OBJECT

public:
    explicit RecordingForm(TComponent* owner = nullptr) : TForm(owner)
    {
        SetOnShow({this, QStringLiteral("FormShow")});
        SetOnClose({this, QStringLiteral("FormClose")});
        SetOnCloseQuery({this, QStringLiteral("FormCloseQuery")});
        SetOnKeyDown({this, QStringLiteral("FormKeyDown")});
    }

    QStringList log;
    TCloseAction closeAction = caHide;
    bool allowClose = true;
    quint16 swallowKey = 0;
    quint16 failKey = 0;
    bool failClose = false;

public Q_SLOTS:
    void FormShow(QObject*) { log << QStringLiteral("show"); }
    void FormClose(QObject*, TCloseAction& Action)
    {
        log << QStringLiteral("close");
        if (failClose)
            throw EInvalidOperation(QStringLiteral("close failed"));
        Action = closeAction;
    }
    void FormCloseQuery(QObject*, bool& CanClose) { CanClose = allowClose; }
    void FormKeyDown(QObject*, quint16& Key, TShiftState Shift)
    {
        log << QStringLiteral("key %1%2")
                   .arg(Key)
                   .arg(Shift.testFlag(Input::ssCtrl) ? QStringLiteral(" ctrl") : QString());
        if (Key == swallowKey)
            Key = 0;
        if (failKey && Key == failKey)
            throw EInvalidOperation(QStringLiteral("key failed"));
    }
};

// A form whose show handler fills a list taller than the form.
class ListFillingForm : public TForm
{
    Q_OBJECT

public:
    ListFillingForm()
    {
        SetBounds(0, 0, 200, 120);
        list = new TListBox(this);
        list->SetParent(this);
        list->SetAlign(TControl::alClient);
        SetOnShow({this, QStringLiteral("FormShow")});
    }
    TListBox* list;

public Q_SLOTS:
    void FormShow(QObject*)
    {
        for (int i = 0; i < 100; ++i)
            list->Items()->Add(QString::number(i));
    }
};

// A plain child with a widget of its own.
class Box : public TWinControl
{
    Q_OBJECT

public:
    explicit Box(TComponent* owner = nullptr) : TWinControl(owner)
    {
        SetControlStyle(ControlStyle() | csAcceptsControls);
    }
};

class Mark : public TGraphicControl
{
    Q_OBJECT

public:
    using TGraphicControl::TGraphicControl;
};

TEST(Controls, ChildrenListGraphicBeforeWindowedAndFollowZOrder)
{
    TForm form;
    auto* box1 = new Box(&form);
    auto* mark = new Mark(&form);
    auto* box2 = new Box(&form);
    box1->SetParent(&form);
    mark->SetParent(&form);
    box2->SetParent(&form);
    ASSERT_EQ(form.ControlCount(), 3);
    EXPECT_EQ(form.Controls(0), mark);
    EXPECT_EQ(form.Controls(1), box1);
    EXPECT_EQ(form.Controls(2), box2);
    box1->BringToFront();
    EXPECT_EQ(form.Controls(2), box1);
    box1->SendToBack();
    EXPECT_EQ(form.Controls(1), box1);
    EXPECT_EQ(box1->widget()->parentWidget(), form.widget());
}

// The widgets' stacking follows the lists: graphic controls below windowed ones, each group in
// the order the controls joined it, however they were added.
TEST(Controls, WidgetsStackGraphicBelowWindowedInTheOrderTheyCame)
{
    TForm form;
    auto* box1 = new Box(&form);
    auto* mark1 = new Mark(&form);
    auto* box2 = new Box(&form);
    auto* mark2 = new Mark(&form);
    for (TControl* c : std::initializer_list<TControl*>{box1, mark1, box2, mark2})
        c->SetParent(&form);
    QList<QWidget*> stacking;
    for (QObject* child : form.widget()->children()) {
        if (auto* w = qobject_cast<QWidget*>(child);
            w && (w == box1->widget() || w == box2->widget() || w == mark1->widget() || w == mark2->widget()))
            stacking.append(w);
    }
    EXPECT_EQ(stacking, (QList<QWidget*>{mark1->widget(), mark2->widget(), box1->widget(), box2->widget()}));
}

TEST(Controls, OwnerAndParentAreIndependentAndFreeingAParentFreesItsChildren)
{
    TForm form;
    auto* panel = new Box(&form);
    panel->SetParent(&form);
    QPointer<Mark> inner = new Mark(&form);
    inner->SetParent(panel);
    EXPECT_EQ(inner->Owner(), &form);
    EXPECT_EQ(inner->Parent(), panel);
    EXPECT_EQ(form.ComponentCount(), 2);
    delete panel;
    EXPECT_TRUE(inner.isNull());
    EXPECT_EQ(form.ComponentCount(), 0);
}

// A component that refers to another and is told when it goes; it counts every notice it gets
// and, when freed itself, says whether its reference was still good.
class Watcher : public TComponent
{
public:
    Watcher(TComponent* owner, TComponent* target) : TComponent(owner), m_target(target) { FreeNotification(target); }
    ~Watcher() override
    {
        if (m_target && !s_alive.contains(m_target))
            ++s_dangling;
    }
    static inline int s_notices = 0;
    static inline int s_dangling = 0;
    static inline QSet<const TComponent*> s_alive;

protected:
    void Notification(TComponent* component, Operation operation) override
    {
        ++s_notices;
        if (operation == Operation::Remove && component == m_target)
            m_target = nullptr;
        TComponent::Notification(component, operation);
    }

private:
    TComponent* m_target;
};

// Freeing a form is linear in what it holds: a control that goes is not announced to the others
// that go with it (which made closing a large report quadratic), yet a component that refers to
// another is still told when that one goes first, so no reference dangles meanwhile.
TEST(Controls, FreeingAFormTellsOnlyWhoReferToWhatGoes)
{
    struct Tracked : Mark {
        explicit Tracked(TComponent* owner) : Mark(owner) { Watcher::s_alive.insert(this); }
        ~Tracked() override { Watcher::s_alive.remove(this); }
    };
    for (const int count : {1000, 4000}) {
        SCOPED_TRACE(count);
        auto form = std::make_unique<TForm>();
        Box* band = nullptr;
        QList<Tracked*> marks;
        for (int i = 0; i < count; ++i) {
            if (i % 100 == 0) {
                band = new Box(form.get());
                band->SetParent(form.get());
            }
            auto* mark = new Tracked(form.get());
            mark->SetParent(i % 3 == 0 ? static_cast<TWinControl*>(form.get()) : band);
            marks << mark;
        }
        // Watchers owned by the form, made after what they watch, so they are freed in any order.
        for (int i = 0; i < count / 10; ++i)
            new Watcher(form.get(), marks[(i * 37) % count]);
        Watcher::s_notices = 0;
        Watcher::s_dangling = 0;
        form.reset();
        EXPECT_EQ(Watcher::s_dangling, 0);
        EXPECT_LE(Watcher::s_notices, count / 10) << "only the watched ones are announced, once each";
        EXPECT_TRUE(Watcher::s_alive.isEmpty());
    }
}

TEST(Controls, ParentCyclesAreRefused)
{
    TForm form;
    auto* outer = new Box(&form);
    auto* inner = new Box(&form);
    outer->SetParent(&form);
    inner->SetParent(outer);
    EXPECT_THROW(outer->SetParent(inner), EInvalidOperation);
    EXPECT_EQ(outer->Parent(), &form);
}

TEST(Controls, AlignLaysOutTopBottomLeftRightThenClient)
{
    TForm form;
    form.SetBounds(0, 0, 400, 300);
    auto make = [&](TControl::TAlign align, int size) {
        auto* b = new Box(&form);
        b->SetBounds(0, 0, size, size);
        b->SetParent(&form);
        b->SetAlign(align);
        return b;
    };
    Box* top = make(TControl::alTop, 20);
    Box* bottom = make(TControl::alBottom, 30);
    Box* left = make(TControl::alLeft, 40);
    Box* client = make(TControl::alClient, 10);
    EXPECT_EQ(top->BoundsRect(), QRect(0, 0, 400, 20));
    EXPECT_EQ(bottom->BoundsRect(), QRect(0, 270, 400, 30));
    EXPECT_EQ(left->BoundsRect(), QRect(0, 20, 40, 250));
    EXPECT_EQ(client->BoundsRect(), QRect(40, 20, 360, 250));
    form.SetBounds(0, 0, 500, 300);
    EXPECT_EQ(client->BoundsRect(), QRect(40, 20, 460, 250));
}

TEST(Controls, ParentFontFollowsUntilTheControlGetsItsOwn)
{
    TForm form;
    auto* box = new Box(&form);
    box->SetParent(&form);
    form.Font()->SetName(QStringLiteral("Arial"));
    EXPECT_EQ(box->Font()->Name(), QStringLiteral("Arial"));
    EXPECT_TRUE(box->ParentFont());
    box->Font()->SetHeight(-20);
    EXPECT_FALSE(box->ParentFont());
    form.Font()->SetName(QStringLiteral("Courier New"));
    EXPECT_EQ(box->Font()->Name(), QStringLiteral("Arial"));
}

TEST(Forms, ShowFiresOnShowOnceAndCloseActionsDecideTheOutcome)
{
    struct Case {
        TCloseAction action;
        bool allow;
        bool visibleAfter;
        bool freed;
    };
    const Case cases[] = {
        {TCustomForm::caHide, true, false, false},
        {TCustomForm::caNone, true, true, false},
        {TCustomForm::caFree, true, false, true},
        {TCustomForm::caHide, false, true, false}, // OnCloseQuery refuses
    };
    for (const Case& c : cases) {
        QPointer<RecordingForm> form = new RecordingForm;
        form->closeAction = c.action;
        form->allowClose = c.allow;
        form->Show();
        form->Show();
        EXPECT_EQ(form->log.count(QStringLiteral("show")), 1);
        form->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (c.freed) {
            EXPECT_TRUE(form.isNull());
            continue;
        }
        ASSERT_FALSE(form.isNull());
        EXPECT_EQ(form->widget()->isVisible(), c.visibleAfter) << int(c.action);
        EXPECT_EQ(form->log.contains(QStringLiteral("close")), c.allow);
        delete form.data();
    }
}

// A list its window's show handler fills has its rows laid out and its scroll bar decided when
// the show returns, so the first paint is the one that stays.
TEST(Forms, AFirstShowLaysOutTheListsItsShowHandlerFilled)
{
    ListFillingForm form;
    form.Show();
    EXPECT_TRUE(static_cast<QAbstractItemView*>(form.list->widget())->verticalScrollBar()->isVisible());
    form.Hide();
}

TEST(Forms, AFailingCloseHandlerLeavesTheFormAbleToCloseLater)
{
    RecordingForm form;
    form.Show();
    form.failClose = true;
    EXPECT_THROW(form.Close(), EInvalidOperation);
    EXPECT_TRUE(form.widget()->isVisible());
    form.failClose = false;
    form.Close();
    EXPECT_FALSE(form.widget()->isVisible());

    // From the window system the error ends in the error box instead of the event loop.
    QStringList shown;
    const auto saved = ShowExceptionProc;
    ShowExceptionProc = [&](const QString& message) { shown << message; };
    form.Show();
    form.failClose = true;
    form.widget()->close();
    ShowExceptionProc = saved;
    EXPECT_EQ(shown, QStringList{QStringLiteral("close failed")});
    EXPECT_TRUE(form.widget()->isVisible());
}

TEST(Forms, ShowModalReturnsTheModalResultAndRefusesAVisibleForm)
{
    RecordingForm form;
    QTimer::singleShot(0, &form, [&] { form.SetModalResult(ModalResults::mrOk); });
    EXPECT_EQ(form.ShowModal(), ModalResults::mrOk);
    EXPECT_FALSE(form.widget()->isVisible());
    EXPECT_TRUE(form.log.contains(QStringLiteral("close")));

    QTimer::singleShot(0, &form, [&] { form.Close(); });
    EXPECT_EQ(form.ShowModal(), ModalResults::mrCancel);

    form.Show();
    EXPECT_THROW(form.ShowModal(), EInvalidOperation);
}

// A scrolling form larger than its window: the scroll bars reach every control, the wheel moves
// the area, and a control's Left and Top stay its place in the area whatever is in view.
TEST(Forms, AScrollingFormReachesEveryControlAndKeepsTheirPlaces)
{
    TForm form;
    form.SetBounds(50, 50, 400, 300);
    auto* near = new Box(&form);
    near->SetBounds(10, 10, 50, 20);
    near->SetParent(&form);
    form.enableScrolling();
    auto* far = new Box(&form);
    far->SetBounds(600, 1200, 75, 25);
    far->SetParent(&form);
    EXPECT_EQ(near->widget()->parentWidget(), form.clientWidget()) << "a control placed before moves in";
    form.Show();
    QCoreApplication::processEvents();
    QScrollArea* area = form.scrollArea();
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
    EXPECT_EQ(area->verticalScrollBar()->maximum(), 1225 - form.ClientHeight());
    EXPECT_LT(form.ClientHeight(), 300) << "the client area is what the window shows";

    // Client coordinates are the area's, scrolled or not.
    form.setScrollPosition(QPoint(0, 900));
    EXPECT_EQ(form.scrollPosition(), QPoint(0, 900));
    EXPECT_EQ(far->widget()->mapToGlobal(QPoint(0, 0)), form.ClientToScreen(QPoint(600, 1200)));
    EXPECT_EQ(form.ScreenToClient(far->widget()->mapToGlobal(QPoint(3, 4))), QPoint(603, 1204));
    EXPECT_EQ(QPoint(far->Left(), far->Top()), QPoint(600, 1200));

    // The wheel over the form scrolls it.
    const QPoint at = form.ClientToScreen(QPoint(200, 100));
    form.setScrollPosition(QPoint(0, 0));
    QWheelEvent wheel(QPointF(200, 100), QPointF(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::sendEvent(area->viewport(), &wheel);
    EXPECT_GT(form.scrollPosition().y(), 0);

    // A control moved further grows the area; without AutoScroll the form does not scroll.
    far->SetTop(1500);
    QCoreApplication::processEvents();
    EXPECT_EQ(area->verticalScrollBar()->maximum(), 1525 - form.ClientHeight());
    form.SetAutoScroll(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);
}

TEST(Forms, MdiChildLivesInsideTheMainFormAndStyleSwitchesAtRunTime)
{
    TForm mainForm;
    mainForm.SetFormStyle(TCustomForm::fsMDIForm);
    Application()->SetMainForm(&mainForm);
    mainForm.Show();
    {
        TForm child;
        child.SetCaption(QStringLiteral("Forma"));
        child.SetFormStyle(TCustomForm::fsMDIChild);
        child.SetWindowState(TCustomForm::wsMaximized);
        child.Show();
        ASSERT_NE(child.mdiSubWindow(), nullptr);
        EXPECT_EQ(mainForm.mdiArea()->subWindowList().size(), 1);
        EXPECT_EQ(child.mdiSubWindow()->windowTitle(), QStringLiteral("Forma"));
        child.SetFormStyle(TCustomForm::fsNormal);
        EXPECT_EQ(child.mdiSubWindow(), nullptr);
        EXPECT_TRUE(child.widget()->isWindow());
        EXPECT_TRUE(child.widget()->isVisible());
        child.SetFormStyle(TCustomForm::fsMDIChild);
        EXPECT_NE(child.mdiSubWindow(), nullptr);
    }
    EXPECT_TRUE(mainForm.mdiArea()->subWindowList().isEmpty());
    Application()->SetMainForm(nullptr);
}

// A report read onto the report form on screen (a maximized MDI child) is shown whole when the
// reading ends, with its controls where the stream puts them; the control that had the focus
// keeps it, also when the stream is broken.
TEST(Forms, AStreamReadOntoAShownMdiChildShowsItsControlsAtOnce)
{
    RegisterClasses({&TForm::staticMetaObject, &TLabel::staticMetaObject});
    QByteArray stream;
    {
        TForm source;
        source.SetName(QStringLiteral("Forma"));
        for (int i = 0; i < 3; ++i) {
            auto* label = new TLabel(&source);
            label->SetName(QStringLiteral("Label%1").arg(i));
            label->SetParent(&source);
            label->SetBounds(10, 20 * i, 40, 13);
        }
        QBuffer out(&stream);
        out.open(QIODevice::WriteOnly);
        TWriter(out).WriteRootComponent(&source);
    }
    const auto read = [](TForm& form, const QByteArray& bytes) {
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        TReader(in).ReadRootComponent(&form);
    };

    TForm mainForm;
    mainForm.SetFormStyle(TCustomForm::fsMDIForm);
    Application()->SetMainForm(&mainForm);
    mainForm.Show();
    {
        TForm child;
        child.SetFormStyle(TCustomForm::fsMDIChild);
        child.SetWindowState(TCustomForm::wsMaximized);
        auto* edit = new TEdit(&child);
        edit->SetName(QStringLiteral("Edit1"));
        edit->SetParent(&child);
        child.Show();
        QApplication::setActiveWindow(mainForm.widget());
        edit->SetFocus();
        QCoreApplication::processEvents();
        const bool hadFocus = edit->widget()->hasFocus();

        read(child, stream);
        EXPECT_TRUE(child.widget()->isVisible());
        for (int i = 0; i < 3; ++i) {
            const auto* label = qobject_cast<TLabel*>(child.FindComponent(QStringLiteral("Label%1").arg(i)));
            ASSERT_NE(label, nullptr);
            EXPECT_TRUE(label->widget()->isVisible()) << i;
            EXPECT_EQ(label->widget()->pos(), QPoint(10, 20 * i)) << i;
        }
        EXPECT_EQ(edit->widget()->hasFocus(), hadFocus);

        child.DestroyComponents();
        EXPECT_THROW(read(child, stream.left(stream.size() / 2)), EComponentModelError);
        EXPECT_TRUE(child.widget()->isVisible());
    }
    Application()->SetMainForm(nullptr);
}

// The application is the program the forms and the plain boxes reach: its main form's close ends
// the program, its title heads the boxes, and once it is gone no form reaches the dead object.
TEST(Forms, TheApplicationEndsWithItsMainFormAndTitlesThePlainBoxes)
{
    RecordingForm mainForm;
    RecordingForm other;
    Application()->SetMainForm(&mainForm);
    Application()->SetTitle(QStringLiteral("Relatórios"));
    other.Show();
    other.Close();
    EXPECT_FALSE(other.widget()->isVisible());
    EXPECT_FALSE(Application()->Terminated());
    mainForm.Show();
    mainForm.Close();
    EXPECT_TRUE(Application()->Terminated());

    QString title;
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            title = box->windowTitle();
            box->close();
        }
    });
    ShowMessage(QStringLiteral("Pronto"));
    EXPECT_EQ(title, QStringLiteral("Relatórios"));

    delete Application();
    mainForm.Close();
    EXPECT_FALSE(mainForm.widget()->isVisible()) << "without an application the form only hides";
}

TEST(Forms, KeyPreviewLetsTheFormSeeKeysOfItsControlsFirst)
{
    RecordingForm form;
    auto* box = new Box(&form);
    box->SetParent(&form);
    box->widget()->setFocusPolicy(Qt::StrongFocus);
    Application(); // installs the key preview filter
    form.Show();
    QApplication::setActiveWindow(form.widget());
    box->SetFocus();
    form.log.clear();

    QTest::keyClick(box->widget(), Qt::Key_C);
    EXPECT_TRUE(form.log.isEmpty()) << "no preview without KeyPreview, and no key from a child";
    form.SetKeyPreview(true);
    QTest::keyClick(box->widget(), Qt::Key_C, Qt::ControlModifier);
    form.log.removeAll(QStringLiteral("key 17 ctrl")); // the Ctrl key itself
    EXPECT_EQ(form.log, QStringList{QStringLiteral("key 67 ctrl")});
    form.swallowKey = 67;
    form.log.clear();
    box->SetOnKeyDown({&form, QStringLiteral("FormKeyDown")});
    QTest::keyClick(box->widget(), Qt::Key_C);
    EXPECT_EQ(form.log, QStringList{QStringLiteral("key 67")}) << "a key the form clears never reaches the control";

    // A handler that raises (a refused entry) ends in the error box, not in the event loop, and
    // the key goes no further; an Abort is silent.
    QStringList shown;
    const auto saved = ShowExceptionProc;
    ShowExceptionProc = [&](const QString& message) { shown << message; };
    form.swallowKey = 0;
    form.failKey = 68;
    form.log.clear();
    QTest::keyClick(box->widget(), Qt::Key_D);
    ShowExceptionProc = saved;
    EXPECT_EQ(shown, QStringList{QStringLiteral("key failed")});
    EXPECT_EQ(form.log, QStringList{QStringLiteral("key 68")}) << "the failed key never reaches the control";
}

} // namespace

#include "formtest.moc"

// The caption buttons a form names are the ones its window asks the window manager for; the
// usual three are left to the window manager's own choice.
TEST(Controls, AFormAsksForOnlyTheCaptionButtonsItNames)
{
    struct Case {
        TCustomForm::TBorderIcons icons;
        TCustomForm::TFormStyle style;
        bool close, minimize, maximize;
    };
    const Case cases[] = {
        {TCustomForm::TBorderIcons(TCustomForm::biSystemMenu), TCustomForm::fsNormal, true, false, false},
        {TCustomForm::TBorderIcons(TCustomForm::biSystemMenu), TCustomForm::fsStayOnTop, true, false, false},
        {TCustomForm::TBorderIcons(TCustomForm::biSystemMenu | TCustomForm::biMaximize), TCustomForm::fsNormal, true,
         false, true},
        {TCustomForm::TBorderIcons(), TCustomForm::fsNormal, false, false, false},
    };
    for (const Case& c : cases) {
        TForm form;
        form.SetFormStyle(c.style);
        form.SetBorderIcons(c.icons);
        const Qt::WindowFlags flags = form.widget()->windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
        EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), c.close);
        EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), c.minimize);
        EXPECT_EQ(flags.testFlag(Qt::WindowMaximizeButtonHint), c.maximize);
    }
    TForm usual;
    EXPECT_FALSE(usual.widget()->windowFlags().testFlag(Qt::CustomizeWindowHint));
}
