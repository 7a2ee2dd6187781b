#include "surfacefixture.h"

#include "platform/controls/menus.h"
#include "platform/controls/userservices.h"

#include <QDialog>
#include <QScrollArea>
#include <QScrollBar>

#include <QThread>
#include <QtTest/qtestspontaneevent.h>

namespace {

// Records the form's own clicks and keys, to see what the designer lets through.
class Receiver : public QObject
{
    Q_OBJECT

public:
    QStringList log;

public Q_SLOTS:
    void ButtonClick(QObject*) { log << QStringLiteral("click"); }
    void FormKeyDown(QObject*, quint16& Key, TShiftState) { log << QStringLiteral("key %1").arg(Key); }
};

class MouseTest : public SurfaceTest
{
protected:
    void SetUp() override
    {
        SurfaceTest::SetUp();
        button1->SetOnClick({&receiver, QStringLiteral("ButtonClick")});
        form->SetOnKeyDown({&receiver, QStringLiteral("FormKeyDown")});
        designer->OnMouseDown = [this](TRTDesigner*, TControl* c, Input::TMouseButton b, TShiftState, int x, int y) {
            events << QStringLiteral("down %1 %2 %3,%4").arg(c->Name()).arg(int(b)).arg(x).arg(y);
        };
        designer->OnMouseUp = [this](TRTDesigner*, TControl* c, Input::TMouseButton, TShiftState, int, int) {
            events << QStringLiteral("up %1").arg(c->Name());
        };
        designer->OnSelectionChanged = [this](TRTDesigner*) { events << QStringLiteral("selection"); };
        designer->AfterMove = [this](TRTDesigner*) { events << QStringLiteral("moved"); };
        designer->AfterSized = [this](TRTDesigner*) { events << QStringLiteral("sized"); };
    }

    Receiver receiver;
    QStringList events;
};

TEST_F(MouseTest, ClickSelectsWithoutTheControlsOwnClick)
{
    click(at(button1, QPoint(5, 6)));
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("Button1")});
    EXPECT_TRUE(receiver.log.isEmpty());
    // The main window's handler sees the press before the selection changes (cleared, then set).
    EXPECT_EQ(events, (QStringList{QStringLiteral("down Button1 0 5,6"), QStringLiteral("selection"),
                                   QStringLiteral("selection"), QStringLiteral("up Button1")}));
    EXPECT_TRUE(designer->grabHandlesVisible());
    EXPECT_FALSE(designer->isDragging());
}

TEST_F(MouseTest, ARefusedControlWorksNormallyAndTheSelectionIsCleared)
{
    designer->AddToSelection(edit1);
    int asked = 0;
    designer->OnCheckIfDesigning = [&](TRTDesigner*, QObject* object, int, int, bool& isDesigning) {
        if (object == button1) {
            ++asked;
            isDesigning = false;
        }
    };
    click(at(button1, QPoint(5, 6)));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(designer->SelectedCount(), 0);
    EXPECT_EQ(receiver.log, QStringList{QStringLiteral("click")});
    EXPECT_FALSE(designer->acceptedClick());
}

// A mouse event as the window system delivers it: spontaneous, stamped with its own clock.
void fromWindowSystem(QWidget* receiver, QEvent::Type type, const QPoint& global, Qt::MouseButtons buttons,
                      quint64 time)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, receiver->mapFromGlobal(QPointF(global)), QPointF(global), button, buttons, Qt::NoModifier);
    event.setTimestamp(time);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(receiver, &event);
}

// On X the window manager activates a clicked window before the press arrives: that press only
// activates. A window that comes back active on its own (a menu or a dialog closed) and is clicked
// at once takes the click as a click: the press was made after the activation.
TEST_F(MouseTest, OnlyThePressThatActivatedTheWindowOnlyActivatesIt)
{
    const QPoint point = at(button1, QPoint(5, 6));
    QWidget* target = widgetAt(point);
    QWindow* window = form->widget()->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    // The window system's clock, far from the program's; one event teaches the server the gap.
    quint64 serverTime = 50000000;
    QElapsedTimer clock;
    clock.start();
    const auto now = [&] { return serverTime + quint64(clock.elapsed()); };

    fromWindowSystem(target, QEvent::MouseMove, point, Qt::NoButton, now());
    const quint64 pressed = now(); // the press the window manager acted on
    Q_EMIT qGuiApp->focusWindowChanged(window);
    fromWindowSystem(target, QEvent::MouseButtonPress, point, Qt::LeftButton, pressed);
    fromWindowSystem(target, QEvent::MouseButtonRelease, point, Qt::NoButton, pressed + 1);
    EXPECT_TRUE(selectedNames().isEmpty()) << "the activating press only activates";

    // Elsewhere on the button, so that the two clicks make no double click.
    const QPoint other = at(button1, QPoint(50, 15));
    fromWindowSystem(target, QEvent::MouseMove, other, Qt::NoButton, now());
    Q_EMIT qGuiApp->focusWindowChanged(window); // back from a closed menu
    QThread::msleep(100);                       // a click made a moment after that
    const quint64 later = now();
    fromWindowSystem(target, QEvent::MouseButtonPress, other, Qt::LeftButton, later);
    fromWindowSystem(target, QEvent::MouseButtonRelease, other, Qt::NoButton, later + 1);
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("Button1")});
}

TEST_F(MouseTest, AnEventHandedOnToParentWidgetsReachesTheDesignerOnce)
{
    // The label leaves the press to its panel; the designer must not see it twice.
    int asked = 0;
    designer->OnCheckIfDesigning = [&](TRTDesigner*, QObject*, int, int, bool& isDesigning) {
        ++asked;
        isDesigning = false;
    };
    press(at(label1));
    EXPECT_EQ(asked, 1);
    release(at(label1));
}

TEST_F(MouseTest, MoveDragSnapsToTheGridAndCanBeTakenBack)
{
    designer->SetGridX(4);
    designer->SetGridY(4);
    const struct {
        int dx;
        int moved;
    } cases[] = {{7, 8}, {6, 8}, {10, 8}, {2, 0}};
    for (const auto& c : cases) {
        const int left = button1->Left(), undo = designer->UndoCount();
        events.clear();
        drag(at(button1), at(button1) + QPoint(c.dx, 0));
        EXPECT_EQ(button1->Left(), left + c.moved) << c.dx;
        EXPECT_EQ(button1->Top(), 16);
        // A zero delta records nothing and tells nobody.
        EXPECT_EQ(designer->UndoCount(), undo + (c.moved ? 1 : 0)) << c.dx;
        EXPECT_EQ(events.contains(QStringLiteral("moved")), c.moved != 0) << c.dx;
    }
    designer->Undo();
    designer->Undo();
    designer->Undo();
    EXPECT_EQ(button1->Left(), 16);
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("Button1")});
}

TEST_F(MouseTest, TheDragFramesFollowTheMouseAndTheDragPointStaysInTheParent)
{
    designer->AddToSelection(button1);
    designer->AddToSelection(edit1);
    press(at(button1));
    ASSERT_EQ(designer->dragState(), RTD::DragState::Move);
    EXPECT_FALSE(designer->grabHandlesVisible());
    moveTo(at(button1) + QPoint(16, 8));
    const QList<QRect> frames = designer->feedback().frames;
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames.first(), QRect(button1->ClientToScreen({16, 8}), button1->BoundsRect().size()));
    EXPECT_TRUE(designer->feedback().marks.isEmpty());
    // Far outside the form: the point is held at the form's edge.
    moveTo(at(button1) + QPoint(-1000, 0));
    release(at(button1) + QPoint(-1000, 0));
    // The button's centre (16 + 37) can go 53 pixels left: -56 on the grid of 8.
    EXPECT_EQ(button1->Left(), 16 - 56);
    EXPECT_EQ(edit1->Left(), 16 - 56);
    EXPECT_EQ(designer->feedback().marks.size(), 8);
}

TEST_F(MouseTest, ShiftAtReleaseAppliesNothing)
{
    designer->AddToSelection(button1);
    drag(at(button1), at(button1) + QPoint(40, 40), Qt::NoModifier, Qt::ShiftModifier);
    EXPECT_EQ(button1->BoundsRect(), QRect(16, 16, 75, 25));
    EXPECT_EQ(designer->UndoCount(), 0);

    const QPoint corner = designer->grabHandle(4)->mapToGlobal(QPoint(2, 2));
    drag(corner, corner + QPoint(40, 40), Qt::NoModifier, Qt::ShiftModifier);
    EXPECT_EQ(button1->BoundsRect(), QRect(16, 16, 75, 25));

    drag(form->ClientToScreen({5, 200}), form->ClientToScreen({390, 290}), Qt::NoModifier, Qt::ShiftModifier);
    EXPECT_EQ(designer->SelectedCount(), 0);
    EXPECT_FALSE(designer->isDragging());
}

TEST_F(MouseTest, SizeDragOnAHandle)
{
    designer->SetOptions(RTD::rtdProportionalSizing); // no snapping: the example's own numbers
    button1->SetBounds(16, 16, 100, 50);
    designer->AddToSelection(button1);
    QRect proposed;
    designer->OnApplySize = [&](TRTDesigner*, TControl*, const QRect&, const QRect& newBounds, bool&) {
        proposed = newBounds;
    };
    const QPoint corner = designer->grabHandle(4)->mapToGlobal(QPoint(2, 2));
    drag(corner, corner + QPoint(10, 2));
    EXPECT_EQ(proposed, QRect(16, 16, 110, 55));
    EXPECT_EQ(button1->BoundsRect(), QRect(16, 16, 110, 55));
    EXPECT_TRUE(events.contains(QStringLiteral("sized")));
    EXPECT_TRUE(designer->grabHandlesVisible());

    // A refused size changes nothing.
    designer->OnApplySize = [](TRTDesigner*, TControl*, const QRect&, const QRect&, bool& apply) { apply = false; };
    const QPoint right = designer->grabHandle(3)->mapToGlobal(QPoint(2, 2));
    drag(right, right + QPoint(30, 0));
    EXPECT_EQ(button1->BoundsRect(), QRect(16, 16, 110, 55));

    designer->Undo();
    EXPECT_EQ(button1->BoundsRect(), QRect(16, 16, 100, 50));
}

TEST_F(MouseTest, BandSelectsChildrenOfTheBaseAndWithCtrlTheirChildren)
{
    // A band from the form's corner over the button and the panel (and the label in it).
    const QPoint from = form->ClientToScreen({2, 2}), to = form->ClientToScreen({200, 60});
    drag(from, to);
    EXPECT_EQ(selectedNames(), (QStringList{QStringLiteral("Button1"), QStringLiteral("Panel1")}));
    drag(from, to, Qt::NoModifier, Qt::ControlModifier);
    EXPECT_EQ(selectedNames(),
              (QStringList{QStringLiteral("Button1"), QStringLiteral("Panel1"), QStringLiteral("Label1")}));
    // A click on the form alone clears the selection.
    click(form->ClientToScreen({390, 290}));
    EXPECT_EQ(designer->SelectedCount(), 0);
}

TEST_F(MouseTest, ShiftClickTogglesButKeepsOne)
{
    click(at(button1));
    click(at(edit1), Qt::ShiftModifier);
    EXPECT_EQ(selectedNames(), (QStringList{QStringLiteral("Button1"), QStringLiteral("Edit1")}));
    click(at(button1), Qt::ShiftModifier);
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("Edit1")});
    click(at(edit1), Qt::ShiftModifier);
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("Edit1")});
    EXPECT_TRUE(designer->grabHandlesVisible());
}

TEST_F(MouseTest, KeysWithEveryDesignerKeyInactive)
{
    designer->KeySupportOptions()->setAll(RTD::ksoNotActive);
    click(at(button1));
    receiver.log.clear();
    events.clear();
    key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(button1->Left(), 15);
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(button1->Width(), 76);
    EXPECT_EQ(events, (QStringList{QStringLiteral("moved"), QStringLiteral("sized")}));
    EXPECT_EQ(designer->grabHandle(4)->geometry().topLeft(), QPoint(15 + 76 - 3, 16 + 25 - 3));
    EXPECT_EQ(designer->UndoCount(), 0);
    // Del does nothing and reaches the form.
    receiver.log.clear();
    key(Qt::Key_Delete);
    EXPECT_TRUE(form->FindComponent(QStringLiteral("Button1")));
    EXPECT_EQ(receiver.log, QStringList{QStringLiteral("key 46")});
}

TEST_F(MouseTest, DesignerKeysActWhenActiveAndStopAfterADelete)
{
    click(at(edit1));
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(designer->SelectedCount(), 4);
    key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(designer->SelectedCount(), 0);
    click(at(edit1));
    int afterDelete = 0;
    designer->OnAfterDeleteControl = [&](TRTDesigner*) { ++afterDelete; };
    key(Qt::Key_Delete);
    EXPECT_FALSE(form->FindComponent(QStringLiteral("Edit1")));
    EXPECT_EQ(afterDelete, 1);
    // Until the next accepted click the designer takes no keys.
    EXPECT_FALSE(designer->acceptedClick());
    receiver.log.clear();
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(designer->SelectedCount(), 0);
    // Escape climbs from a control to its container.
    click(at(label1));
    key(Qt::Key_Escape);
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("Panel1")});
    key(Qt::Key_Escape);
    EXPECT_EQ(designer->SelectedCount(), 0);
}

TEST_F(MouseTest, DesignerKeysWithTheirDefaultGates)
{
    int afterDelete = 0;
    designer->OnAfterDeleteControl = [&](TRTDesigner*) { ++afterDelete; };
    click(at(button1));
    key(Qt::Key_A); // a letter acts only with Ctrl
    EXPECT_EQ(designer->SelectedCount(), 1);

    // Ctrl+X cuts: the clipboard has the button, which is gone, without the Del key's notice.
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_FALSE(form->FindComponent(QStringLiteral("Button1")));
    EXPECT_EQ(afterDelete, 0);
    // After the delete the keys wait for a click; then F7 acts as V and pastes the button back.
    key(Qt::Key_F7, Qt::ControlModifier);
    EXPECT_FALSE(form->FindComponent(QStringLiteral("Button1")));
    click(form->ClientToScreen({390, 290}));
    key(Qt::Key_F7, Qt::ControlModifier);
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("Button1")});
    // Ins inserts at the single selected control's top left, in its container (the button holds none).
    designer->OnInsertQuery = [](TRTDesigner*, TControl*, const QMetaObject*& cls) { cls = &TEdit::staticMetaObject; };
    key(Qt::Key_Insert);
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("Edit2")});
    EXPECT_EQ(qobject_cast<TControl*>(form->FindComponent(QStringLiteral("Edit2")))->BoundsRect().topLeft(),
              QPoint(16, 16));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(form->FindComponent(QStringLiteral("Edit2")));
    key(Qt::Key_Delete);
    EXPECT_EQ(afterDelete, 1);
}

TEST_F(MouseTest, RightClickKeepsOrReplacesTheSelection)
{
    designer->AddToSelection(button1);
    designer->AddToSelection(edit1);
    // The press gives the control the focus (the window system's way); the designer takes it
    // back, or the keys after the menu would go to the designed control and not to the form.
    edit1->widget()->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(edit1->widget()->hasFocus());
    press(at(edit1), Qt::NoModifier, Qt::RightButton);
    release(at(edit1), Qt::NoModifier, Qt::RightButton);
    EXPECT_FALSE(edit1->widget()->hasFocus());
    EXPECT_EQ(selectedNames(), (QStringList{QStringLiteral("Button1"), QStringLiteral("Edit1")}));
    ASSERT_EQ(poppedUp, designer->popupMenu());
    ASSERT_EQ(poppedUp->Items()->Count(), 3);
    EXPECT_EQ(poppedUp->Items()->Items(0)->Caption(), QStringLiteral("&Align to grid"));
    // The right button's release reaches the main window's handler as a mouse down.
    EXPECT_TRUE(events.contains(QStringLiteral("down Edit1 1 50,10")));

    press(at(panel1), Qt::NoModifier, Qt::RightButton);
    release(at(panel1), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("Panel1")});

    // On the form: nothing is selected and the menu has nothing to offer.
    press(form->ClientToScreen({390, 290}), Qt::NoModifier, Qt::RightButton);
    release(form->ClientToScreen({390, 290}), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(designer->SelectedCount(), 0);
    EXPECT_EQ(poppedUp->Items()->Count(), 0);

    // A menu of the caller's replaces the designer's.
    TPopupMenu own;
    designer->OnGetPopupMenu = [&](TRTDesigner*, TPopupMenu*& menu) { menu = &own; };
    press(at(button1), Qt::NoModifier, Qt::RightButton);
    release(at(button1), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(poppedUp, &own);
}

TEST_F(MouseTest, AlignToGridFromTheMenu)
{
    button1->SetBounds(13, 21, 75, 25);
    designer->AddToSelection(button1);
    designer->PopulateMenu();
    designer->popupMenu()->Items()->Items(0)->Click();
    EXPECT_EQ(button1->BoundsRect().topLeft(), QPoint(16, 24));
    designer->Undo();
    EXPECT_EQ(button1->BoundsRect().topLeft(), QPoint(13, 21));
}

TEST_F(MouseTest, InsertAtTheClickAndTakeItBack)
{
    designer->OnInsertQuery = [](TRTDesigner*, TControl* container, const QMetaObject*& cls) {
        if (container->Name() == QLatin1String("Panel1"))
            cls = &TButton::staticMetaObject;
    };
    TControl* inserted = nullptr;
    designer->AfterInsert = [&](TRTDesigner*, TControl* c) { inserted = c; };
    // A click on the label inserts into its container, the panel, at the click.
    click(at(label1, QPoint(3, 4)));
    ASSERT_TRUE(inserted);
    EXPECT_EQ(inserted->Name(), QStringLiteral("Button2"));
    EXPECT_EQ(inserted->Parent(), panel1);
    EXPECT_EQ(inserted->BoundsRect().topLeft(), QPoint(8 + 3, 8 + 4));
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("Button2")});
    EXPECT_EQ(designer->undoRecord(0)->Kind, RTD::UndoKind::Insert);
    designer->Undo();
    EXPECT_FALSE(form->FindComponent(QStringLiteral("Button2")));
    EXPECT_EQ(designer->SelectedCount(), 0);
}

TEST_F(MouseTest, DoubleClickOnADesignedControl)
{
    QStringList clicked;
    designer->OnDblClick = [&](TRTDesigner*, TControl* c) { clicked << c->Name(); };
    mouse(QEvent::MouseButtonDblClick, at(edit1), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, at(edit1), Qt::LeftButton);
    mouse(QEvent::MouseButtonDblClick, form->ClientToScreen({390, 290}), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, form->ClientToScreen({390, 290}), Qt::LeftButton);
    EXPECT_EQ(clicked, QStringList{QStringLiteral("Edit1")});
}

TEST_F(MouseTest, AnInactiveFormIsOnlyActivatedByTheFirstClick)
{
    TForm other;
    other.SetBounds(700, 100, 200, 200);
    other.Show();
    other.widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(other.widget()));
    ASSERT_FALSE(designer->IsFormActive());
    // The window system activates the form after the click; the click itself selects nothing.
    click(at(button1));
    EXPECT_EQ(designer->SelectedCount(), 0);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->widget()));
    click(at(button1));
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("Button1")});
}

TEST_F(MouseTest, LeavingTheApplicationEndsADragWithoutApplyingIt)
{
    designer->AddToSelection(button1);
    press(at(button1));
    moveTo(at(button1) + QPoint(40, 0));
    ASSERT_TRUE(designer->isDragging());
    DesignServer()->AppDeactivate();
    EXPECT_FALSE(designer->isDragging());
    EXPECT_TRUE(designer->grabHandlesVisible());
    release(at(button1) + QPoint(40, 0));
    EXPECT_EQ(button1->Left(), 16);
    EXPECT_EQ(designer->UndoCount(), 0);
}

TEST_F(MouseTest, TheServerSeesMessagesFirstAndAHandledOneGoesNoFurther)
{
    int seen = 0;
    DesignServer()->OnMessage = [&](TDesignMessage& msg, bool& handled) {
        ++seen;
        handled = msg.kind == TDesignMessage::Kind::LButtonDown;
    };
    click(at(button1));
    DesignServer()->OnMessage = nullptr;
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(designer->SelectedCount(), 0);
}

TEST_F(MouseTest, AFreedServerUnhooksTheApplication)
{
    auto* server = new TDesignServer;
    int seen = 0;
    server->OnMessage = [&](TDesignMessage&, bool&) { ++seen; };
    // Mouse moves pass the designer untouched, so every hook sees them.
    mouse(QEvent::MouseMove, at(edit1), Qt::NoButton);
    EXPECT_EQ(seen, 1);
    delete server;
    mouse(QEvent::MouseMove, at(button1), Qt::NoButton);
    EXPECT_EQ(seen, 1);
    // The one server keeps its hook and the designer works on.
    EXPECT_TRUE(DesignServer()->isHooked());
    click(at(edit1));
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("Edit1")});
}

} // namespace

#include "mousetest.moc"

TEST_F(MouseTest, AControlMadeByTheClickHandlerIsSelectedAndTheClickedPanelDoesNotMove)
{
    QPointer<TLabel> made;
    int count = 0;
    designer->OnMouseDown = [&](TRTDesigner* d, TControl* control, Input::TMouseButton, TShiftState, int x, int y) {
        made = make<TLabel>(QStringLiteral("Made%1").arg(++count), static_cast<TWinControl*>(control), {x, y, 30, 13});
        d->ClickMadeControl(made);
    };
    const QRect panelBefore = panel1->BoundsRect();
    press(at(panel1, QPoint(100, 60)));
    moveTo(at(panel1, QPoint(140, 80)));
    release(at(panel1, QPoint(140, 80)));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Parent(), panel1);
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("Made1")});
    EXPECT_EQ(panel1->BoundsRect(), panelBefore);
    EXPECT_FALSE(designer->isDragging());

    // On the base control the click draws no selection band either.
    press(at(form, QPoint(300, 250)));
    moveTo(at(form, QPoint(350, 280)));
    EXPECT_FALSE(designer->isDragging());
    release(at(form, QPoint(350, 280)));
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("Made2")});
}

// A modal window opened by a handler of the press (a message box) takes the release: the press
// starts no drag afterwards, and the surface holds no mouse the window or a later one would need.
TEST_F(MouseTest, AModalWindowOpenedByThePressEndsIt)
{
    TScopedUserServices services;
    services->runModal = [](TCustomForm&) { return int(ModalResults::mrOk); };
    designer->OnMouseDown = [](TRTDesigner*, TControl*, Input::TMouseButton, TShiftState, int, int) {
        TForm box;
        box.ShowModal();
    };
    const struct {
        const char* where;
        QPoint point;
    } presses[] = {{"a designed control", at(button1)}, {"the form", form->ClientToScreen({390, 290})}};
    for (const auto& p : presses) {
        SCOPED_TRACE(p.where);
        press(p.point);
        EXPECT_FALSE(designer->isDragging());
        EXPECT_FALSE(designer->holdsMouse());
        moveTo(p.point + QPoint(40, 20));
        release(p.point + QPoint(40, 20));
        EXPECT_EQ(button1->BoundsRect(), QRect(16, 16, 75, 25));
        EXPECT_EQ(designer->UndoCount(), 0);
        EXPECT_TRUE(designer->feedback().frames.isEmpty());
        EXPECT_FALSE(designer->feedback().bandVisible);
    }
}

// A modal window of any kind opening during a drag (Qt blocks the form's window for it) ends the
// drag unapplied and lets the mouse go before the window takes input; so does a release the
// surface never saw.
TEST_F(MouseTest, ADragEndsWithAModalWindowOrALostRelease)
{
    press(at(button1));
    moveTo(at(button1) + QPoint(40, 0));
    ASSERT_TRUE(designer->isDragging());
    ASSERT_TRUE(designer->holdsMouse());
    // The next move comes with no button held: the release went elsewhere.
    QWidget* target = QWidget::mouseGrabber() ? QWidget::mouseGrabber() : form->widget();
    const QPoint there = at(button1) + QPoint(60, 0);
    QMouseEvent move(QEvent::MouseMove, target->mapFromGlobal(QPointF(there)), QPointF(there), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    EXPECT_FALSE(designer->isDragging());
    EXPECT_FALSE(designer->holdsMouse());
    release(there);
    EXPECT_EQ(button1->Left(), 16);

    press(at(button1, QPoint(30, 12)));
    moveTo(at(button1) + QPoint(40, 0));
    ASSERT_TRUE(designer->isDragging());
    {
        QDialog dialog(form->widget());
        dialog.setModal(true);
        dialog.show();
        EXPECT_FALSE(designer->isDragging());
        EXPECT_FALSE(designer->holdsMouse());
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    }
    release(at(button1) + QPoint(40, 0));
    EXPECT_EQ(button1->Left(), 16);
    EXPECT_EQ(designer->UndoCount(), 0);
}

// A form larger than its window scrolls; the surface works on what is in view: clicks select,
// handles sit on the control, drags and inserts use the form's own coordinates, and the scroll bar
// scrolls instead of starting a selection band.
TEST_F(MouseTest, AScrolledFormIsDesignedWhereItShows)
{
    form->enableScrolling();
    TButton* low = make<TButton>(QStringLiteral("Button9"), form, {40, 1000, 75, 25});
    // The area takes its size, then shows its bars (each a turn of the event loop).
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    // Scrolled to its end: the part from 1025 less the window's height down is in view.
    const int end = 1025 - form->ClientHeight();
    form->setScrollPosition(QPoint(0, 1000));
    ASSERT_EQ(form->scrollPosition(), QPoint(0, end));

    moveTo(at(low)); // input after the window's new layout: the click is no activating one
    click(at(low));
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("Button9")});
    EXPECT_EQ(designer->grabHandle(4)->mapToGlobal(QPoint(0, 0)), form->ClientToScreen({40 + 75 - 3, 1000 + 25 - 3}));
    drag(at(low), at(low) + QPoint(8, -16));
    EXPECT_EQ(low->BoundsRect().topLeft(), QPoint(48, 984));

    QScrollBar* bar = form->scrollArea()->verticalScrollBar();
    press(bar->mapToGlobal(QPoint(bar->width() / 2, bar->height() / 2)));
    EXPECT_FALSE(designer->isDragging()) << "no selection band";
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("Button9")});
    release(bar->mapToGlobal(QPoint(bar->width() / 2, bar->height() / 2)));

    form->setScrollPosition(QPoint(0, 1000)); // its end again: the area is smaller now
    designer->OnInsertQuery = [](TRTDesigner*, TControl*, const QMetaObject*& cls) {
        cls = &TButton::staticMetaObject;
    };
    TControl* inserted = nullptr;
    designer->AfterInsert = [&](TRTDesigner*, TControl* c) { inserted = c; };
    click(form->ClientToScreen({200, 990}));
    ASSERT_TRUE(inserted);
    EXPECT_EQ(inserted->BoundsRect().topLeft(), QPoint(200, 990));
}
