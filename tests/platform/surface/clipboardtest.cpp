/*
 * These tests cover the run-time designer's clipboard and undo on the form the SurfaceTest fixture
 * builds. Copies become object text with one block per top-level control, and pastes come back
 * with fresh names, an 8-pixel offset and the right parent. Clipboard text that fails is refused
 * whole, leaving the components and the undo list as they were. Deletes and moves are recorded as
 * undo records that bring back names, parents, bounds and properties, within an undo limit.
 */
#include "surfacefixture.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

using ClipboardTest = SurfaceTest;

// Blocks at the left margin: one per copied control.
int topLevelBlocks(const QString& text)
{
    // Only lines that start with "object " at the left margin count; nested blocks are indented
    // two spaces, so a panel holding a label counts 1.
    int count = 0;
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QLatin1String("object ")))
            ++count;
    }
    return count;
}

TEST_F(ClipboardTest, CopyingAPanelWithItsLabelGivesOneBlock)
{
    // The label is selected together with its own panel; the copy carries it inside the panel's
    // block only, and the label drops out of the selection.
    designer->AddToSelection(panel1);
    designer->AddToSelection(label1);
    designer->CopyToClipboard();
    const QString text = QGuiApplication::clipboard()->text();
    EXPECT_EQ(topLevelBlocks(text), 1);
    EXPECT_TRUE(text.startsWith(QLatin1String("object Panel1: TPanel\r\n")));
    EXPECT_TRUE(text.contains(QLatin1String("\r\n  object Label1: TLabel\r\n")));
    // The label, inside the copied panel, left the selection.
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("Panel1")});
}

// Both pastes start from the copied block's stored place, so each lands at 16+8, 16+8 = (24, 24)
// rather than stepping further; the names take the next free numbers, 2 and then 3.
TEST_F(ClipboardTest, PastingTwiceNamesButton2ThenButton3AGridStepOff)
{
    designer->AddToSelection(button1);
    designer->CopyToClipboard();
    designer->ClearSelection();
    designer->PasteFromClipboard();
    designer->ClearSelection();
    designer->PasteFromClipboard();
    auto* button2 = qobject_cast<TButton*>(form->FindComponent(QStringLiteral("Button2")));
    auto* button3 = qobject_cast<TButton*>(form->FindComponent(QStringLiteral("Button3")));
    ASSERT_TRUE(button2 && button3);
    for (TButton* b : {button2, button3}) {
        EXPECT_EQ(b->BoundsRect(), QRect(16 + 8, 16 + 8, 75, 25)) << b->Name().toStdString();
        EXPECT_EQ(b->Parent(), form.data());
    }
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("Button3")});
    // After a paste only the newest control is selected, with its grab handles shown.
    EXPECT_TRUE(designer->grabHandlesVisible());
    EXPECT_TRUE(designer->acceptedClick());
}

TEST_F(ClipboardTest, PastedContainersKeepTheirChildrenInPlace)
{
    designer->AddToSelection(panel1);
    designer->CopyToClipboard();
    // Into a selected container.
    auto* box = make<TGroupBox>(QStringLiteral("GroupBox1"), form, {16, 190, 300, 100});
    designer->ClearSelection();
    designer->AddToSelection(box);
    designer->PasteFromClipboard();
    auto* panel2 = qobject_cast<TPanel*>(form->FindComponent(QStringLiteral("Panel2")));
    auto* label2 = qobject_cast<TLabel*>(form->FindComponent(QStringLiteral("Label2")));
    ASSERT_TRUE(panel2 && label2);
    EXPECT_EQ(panel2->Parent(), box);
    // The panel's stored Left and Top, (120, 16), are offset by 8 inside the box, while the label
    // keeps its (8, 8) within the pasted panel.
    EXPECT_EQ(panel2->BoundsRect().topLeft(), QPoint(120 + 8, 16 + 8));
    EXPECT_EQ(label2->Parent(), panel2);
    EXPECT_EQ(label2->BoundsRect().topLeft(), QPoint(8, 8));
    // With two controls selected the paste goes to the form.
    designer->AddToSelection(button1);
    designer->PasteFromClipboard();
    EXPECT_EQ(qobject_cast<TControl*>(form->FindComponent(QStringLiteral("Panel3")))->Parent(), form.data());
}

TEST_F(ClipboardTest, PasteRefusesWhatIsNotAWholeReportStream)
{
    designer->AddToSelection(button1);
    const int components = form->ComponentCount();
    const QString good = QStringLiteral("object Button7: TButton\r\n  Left = 200\r\nend\r\n");
    // The last case is the good block plus 0xA00000 = 10485760 spaces, which passes the stated cap
    // of 10485759. The unknown class follows a good block, so the block already read must not stay
    // either.
    const struct {
        const char* what;
        QString text;
        const char* message;
    } cases[] = {
        {"plain text", QStringLiteral("Dear user,\nhello"), "does not hold components"},
        {"a broken block", QStringLiteral("object Button7: TButton\r\n  Left = \r\n"), "does not hold components"},
        {"a good block, then an unknown class", good + QStringLiteral("object X1: TNoSuchClass\r\nend\r\n"),
         "cannot be pasted"},
        {"over the size cap", good + QString(0xA00000, QLatin1Char(' ')), "at most 10485759"},
    };
    for (const auto& c : cases) {
        try {
            designer->pasteText(c.text);
            ADD_FAILURE() << c.what << " was pasted";
        } catch (const EDesignerError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.message))) << c.what << ": " << e.message().toStdString();
        }
        // Every refusal leaves the component count and the undo list exactly as they were.
        EXPECT_EQ(form->ComponentCount(), components) << c.what;
        EXPECT_EQ(designer->UndoCount(), 0) << c.what;
    }
    // Text that failed before anything was read leaves the selection alone.
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("Button1")});
    // The same good block on its own pastes normally.
    designer->pasteText(good);
    EXPECT_TRUE(form->FindComponent(QStringLiteral("Button7")));
}

TEST_F(ClipboardTest, DeleteAndUndoBringTheControlsBack)
{
    label1->SetCaption(QStringLiteral("Total"));
    edit1->SetText(QStringLiteral("abc"));
    QStringList removed;
    // Removals are reported with Label1 before Edit1, although Edit1 was selected first.
    designer->OnRemoveControl = [&](TRTDesigner*, TControl* c) { removed << c->Name(); };
    designer->AddToSelection(edit1);
    designer->AddToSelection(label1);
    designer->DeleteSelectedControls();
    EXPECT_EQ(removed, (QStringList{QStringLiteral("Label1"), QStringLiteral("Edit1")}));
    EXPECT_FALSE(form->FindComponent(QStringLiteral("Edit1")));
    EXPECT_FALSE(designer->acceptedClick());

    // A single undo restores both deleted controls with their parents, bounds, text and caption,
    // reselects them and uses up the only record.
    designer->Undo();
    auto* edit = qobject_cast<TEdit*>(form->FindComponent(QStringLiteral("Edit1")));
    auto* label = qobject_cast<TLabel*>(form->FindComponent(QStringLiteral("Label1")));
    ASSERT_TRUE(edit && label);
    EXPECT_EQ(edit->Parent(), form.data());
    EXPECT_EQ(label->Parent(), panel1);
    EXPECT_EQ(edit->BoundsRect(), QRect(16, 150, 100, 21));
    EXPECT_EQ(label->BoundsRect().topLeft(), QPoint(8, 8));
    EXPECT_EQ(edit->Text(), QStringLiteral("abc"));
    EXPECT_EQ(label->Caption(), QStringLiteral("Total"));
    EXPECT_EQ(selectedNames(), (QStringList{QStringLiteral("Edit1"), QStringLiteral("Label1")}));
    EXPECT_EQ(designer->UndoCount(), 0);
}

TEST_F(ClipboardTest, ARefusedDeleteDeletesNothingAndRecordsNothing)
{
    // The handler answers no, so the delete must neither remove the button nor push an undo
    // record.
    designer->OnDeleteQuery = [](TRTDesigner*, bool& doDelete) { doDelete = false; };
    designer->AddToSelection(button1);
    designer->DeleteSelectedControls();
    EXPECT_TRUE(form->FindComponent(QStringLiteral("Button1")));
    EXPECT_EQ(designer->UndoCount(), 0);
}

TEST_F(ClipboardTest, UndoOfAMoveToAndFromTheOrigin)
{
    // Left 0 is the class's default and not in the stream; the undo must still restore it.
    button1->SetBounds(0, 0, 75, 25);
    designer->AddToSelection(button1);
    // The record takes the selection's bounds as they are now, before the move.
    designer->PushUndo(RTD::UndoKind::Move);
    button1->SetBounds(40, 30, 75, 25);
    designer->Undo();
    EXPECT_EQ(button1->BoundsRect(), QRect(0, 0, 75, 25));
}

TEST_F(ClipboardTest, UndoOfAMoveDoesNotMakeAControlThatIsGone)
{
    designer->AddToSelection(button1);
    designer->AddToSelection(edit1);
    designer->PushUndo(RTD::UndoKind::Move);
    // Renaming leaves the record's Button1 with no component to match, so undo skips it instead of
    // creating it again, restores Edit1 to Left 16 and selects Edit1 alone.
    button1->SetName(QStringLiteral("Ok"));
    edit1->SetLeft(60);
    const int components = form->ComponentCount();
    designer->Undo();
    EXPECT_EQ(form->ComponentCount(), components);
    EXPECT_FALSE(form->FindComponent(QStringLiteral("Button1")));
    EXPECT_EQ(edit1->Left(), 16);
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("Edit1")});
}

TEST_F(ClipboardTest, UndoLimitKeepsTheNewestRecords)
{
    // Ten pushes with a limit of 3 leave 4 records, those taken at Left 10, 9, 8 and 7, and they
    // undo newest first. With a limit of 0, two pushes still leave one record.
    designer->SetUndoLimit(3);
    designer->AddToSelection(button1);
    for (int i = 1; i <= 10; ++i) {
        button1->SetLeft(i);
        designer->PushUndo(RTD::UndoKind::Move);
    }
    EXPECT_EQ(designer->UndoCount(), 4);
    for (int expected : {10, 9, 8, 7}) {
        button1->SetLeft(99);
        designer->Undo();
        EXPECT_EQ(button1->Left(), expected);
    }
    EXPECT_EQ(designer->UndoCount(), 0);
    designer->SetUndoLimit(0);
    designer->PushUndo(RTD::UndoKind::Move);
    designer->PushUndo(RTD::UndoKind::Move);
    EXPECT_EQ(designer->UndoCount(), 1);
}

TEST_F(ClipboardTest, AnUndoThatCannotBeReadStaysOnTheList)
{
    auto* box = make<TGroupBox>(QStringLiteral("GroupBox1"), form, {16, 190, 100, 50});
    designer->AddToSelection(box);
    designer->DeleteSelectedControls();
    // Without the class registered, reading the deleted box fails with EClassNotFound and the
    // record stays, so a later undo after registering again brings the box back.
    UnRegisterClass(&TGroupBox::staticMetaObject);
    EXPECT_THROW(designer->Undo(), EClassNotFound);
    EXPECT_EQ(designer->UndoCount(), 1);
    RegisterClass(&TGroupBox::staticMetaObject);
    designer->Undo();
    EXPECT_TRUE(form->FindComponent(QStringLiteral("GroupBox1")));
}

} // namespace
