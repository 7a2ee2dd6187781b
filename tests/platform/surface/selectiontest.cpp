/*
 * Tests of the designer's selection on the fixture's form: which controls may join it, the
 * BeforeSelectControl veto, grab handles for one selected control versus corner marks for several,
 * SelectAll with DropNestedSelection, and what follows when selected controls are freed, edit mode
 * ends or the base control changes. Each test starts from the fixture's designer in edit mode with
 * nothing selected.
 */
#include "surfacefixture.h"

#include "platform/surface/designgeometry.h"

namespace {

using SelectionTest = SurfaceTest;

TEST_F(SelectionTest, OnlyDesignableControlsJoinAndEachJoinsOnce)
{
    int changes = 0, asked = 0;
    designer->OnSelectionChanged = [&](TRTDesigner*) { ++changes; };
    designer->BeforeSelectControl = [&](TRTDesigner*, TControl*, bool&) { ++asked; };

    TForm other;
    auto* foreign = new TButton(&other);
    foreign->SetParent(form);         // on the designed form, but owned by another form
    auto* orphan = new TButton(form); // owned by the form, without a parent

    designer->AddToSelection(form);
    designer->AddToSelection(foreign);
    designer->AddToSelection(orphan);
    // The form itself, a control owned by another form and an owned control without a parent are
    // all refused before either callback runs, so both counters stay at zero.
    EXPECT_EQ(designer->SelectedCount(), 0);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(asked, 0);

    designer->AddToSelection(button1);
    // Adding Button1 a second time leaves it in the list once and runs neither callback again, so
    // both counters stay at one.
    designer->AddToSelection(button1);
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("Button1")});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(asked, 1);
    delete foreign;
    delete orphan;
}

TEST_F(SelectionTest, VetoKeepsTheControlOutAndTheHandlesWhereTheyWere)
{
    designer->AddToSelection(button1);
    const QRect handleBefore = designer->grabHandle(0)->geometry();
    // The veto clears doSelect only for Edit1; the selection, the handles' place around Button1
    // and their visibility are left as they were.
    designer->BeforeSelectControl = [&](TRTDesigner*, TControl* c, bool& doSelect) { doSelect = c != edit1; };
    designer->AddToSelection(edit1);
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("Button1")});
    EXPECT_EQ(designer->grabHandle(0)->geometry(), handleBefore);
    EXPECT_TRUE(designer->grabHandlesVisible());
}

TEST_F(SelectionTest, OneControlHasHandlesSeveralHaveCornerMarks)
{
    designer->AddToSelection(label1);
    ASSERT_TRUE(designer->grabHandlesExist());
    EXPECT_TRUE(designer->grabHandlesVisible());
    // Eight handles, indexes 0 to 7, each checked against grabHandleRect for the same index and
    // the label's BoundsRect, which is in the panel's coordinates, matching the handles' parent.
    for (int i = 0; i < 8; ++i) {
        TGrabHandle* h = designer->grabHandle(i);
        // Handles sit in the control's parent, centred on its corners and edge midpoints.
        EXPECT_EQ(h->parentWidget(), panel1->clientWidget());
        EXPECT_EQ(h->geometry(), DesignGeometry::grabHandleRect(i, label1->BoundsRect())) << i;
    }
    EXPECT_TRUE(designer->feedback().marks.isEmpty());

    // With two controls selected the handles hide and 5 x 5 marks in screen coordinates take their
    // place, eight for these two. The label's come first: mark 0 at its top-left, mark 2 at its
    // bottom-right, which for a 40 x 13 label is offset (35, 8).
    designer->AddToSelection(button1);
    EXPECT_FALSE(designer->grabHandlesVisible());
    const QList<QRect> marks = designer->feedback().marks;
    ASSERT_EQ(marks.size(), 8);
    const QPoint labelOrigin = label1->ClientToScreen({0, 0});
    EXPECT_EQ(marks.first(), QRect(labelOrigin, QSize(5, 5)));
    EXPECT_EQ(marks.at(2), QRect(labelOrigin + QPoint(label1->Width() - 5, label1->Height() - 5), QSize(5, 5)));
    // The overlay above the form paints them.
    ASSERT_TRUE(designer->overlay());
    EXPECT_EQ(designer->overlay()->feedback().marks, marks);

    // Back to one selected control, the handles show again around Button1 and the marks are
    // cleared.
    designer->RemoveFromSelection(label1);
    EXPECT_TRUE(designer->grabHandlesVisible());
    EXPECT_EQ(designer->grabHandle(4)->geometry(), DesignGeometry::grabHandleRect(4, button1->BoundsRect()));
    EXPECT_TRUE(designer->feedback().marks.isEmpty());
}

TEST_F(SelectionTest, SelectAllAndDropNested)
{
    // SelectAll takes every control under the base control, Label1 inside Panel1 as well;
    // DropNestedSelection then removes Label1 because its parent is also selected.
    designer->SelectAll();
    EXPECT_EQ(selectedNames(), (QStringList{QStringLiteral("Button1"), QStringLiteral("Panel1"),
                                            QStringLiteral("Label1"), QStringLiteral("Edit1")}));
    designer->DropNestedSelection();
    EXPECT_EQ(selectedNames(),
              (QStringList{QStringLiteral("Button1"), QStringLiteral("Panel1"), QStringLiteral("Edit1")}));
}

TEST_F(SelectionTest, FreedControlsLeaveTheSelectionAndFreedHandlesAreNotKept)
{
    designer->AddToSelection(label1);
    ASSERT_EQ(designer->grabHandle(0)->parentWidget(), panel1->clientWidget());
    // The panel holds the label and, in its widget, the handles.
    delete panel1;
    // Freeing the panel frees the label and the handles in its client widget; the selection
    // empties and the designer reports no handles rather than holding freed ones.
    EXPECT_EQ(designer->SelectedCount(), 0);
    EXPECT_FALSE(designer->grabHandlesExist());
    // With nothing selected and the old handles gone, this must not reach the freed widgets.
    designer->UpdateGrabHandles();
    designer->AddToSelection(button1);
    ASSERT_TRUE(designer->grabHandlesExist());
    EXPECT_TRUE(designer->grabHandlesVisible());
    // New handles are made in Button1's parent, the form's client widget.
    EXPECT_EQ(designer->grabHandle(0)->parentWidget(), form->clientWidget());
}

TEST_F(SelectionTest, UpdateGrabHandlesBeforeAnySelectionDoesNothing)
{
    designer->UpdateGrabHandles();
    EXPECT_FALSE(designer->grabHandlesExist());
}

TEST_F(SelectionTest, EditModeOffClearsTheSelection)
{
    QStringList events;
    designer->OnSelectionChanged = [&](TRTDesigner*) { events << QStringLiteral("selection"); };
    designer->OnEditModeChange = [&](TRTDesigner*) { events << QStringLiteral("mode"); };
    designer->AddToSelection(button1);
    events.clear();
    // Ending edit mode clears the selection first, so OnSelectionChanged fires before
    // OnEditModeChange.
    designer->SetEditMode(false);
    EXPECT_EQ(designer->SelectedCount(), 0);
    EXPECT_EQ(events, (QStringList{QStringLiteral("selection"), QStringLiteral("mode")}));
}

TEST_F(SelectionTest, AnotherBaseControlFreesTheUndoRecords)
{
    designer->AddToSelection(button1);
    designer->PushUndo(RTD::UndoKind::Move);
    // The form is already the base control from SetUp, so setting it again keeps the undo record;
    // moving to Panel1 frees it.
    designer->SetBaseControl(form);
    EXPECT_EQ(designer->UndoCount(), 1);
    designer->ClearSelection();
    designer->SetBaseControl(panel1);
    EXPECT_EQ(designer->UndoCount(), 0);
}

TEST_F(SelectionTest, PropertiesAndNames)
{
    // SetVersion leaves Version unchanged; the lines after check the designer's starting values.
    designer->SetVersion(QStringLiteral("9.9"));
    EXPECT_EQ(designer->Version(), QStringLiteral("2.1.11.31"));
    EXPECT_EQ(designer->GridX(), 8);
    EXPECT_EQ(designer->Options(), RTD::TRTDOptions(RTD::rtdProportionalSizing | RTD::rtdSnapToGrid));
    EXPECT_EQ(designer->KeySupportOptions()->Del, RTD::ksoActive);
    EXPECT_EQ(designer->KeySupportOptions()->Z, RTD::ksoCtrl);
    EXPECT_EQ(designer->UndoLimit(), 255);
    EXPECT_EQ(designer->DesignRoot(), form.data());
    // Button1 already exists, so the next button name is Button2; no group box exists yet, so
    // GroupBox1.
    EXPECT_EQ(designer->UniqueControlName(&TButton::staticMetaObject), QStringLiteral("Button2"));
    EXPECT_EQ(designer->UniqueControlName(&TGroupBox::staticMetaObject), QStringLiteral("GroupBox1"));
}

} // namespace
