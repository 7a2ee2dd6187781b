/*
 * Tests EditChannel, through which report edits are submitted. Each submission runs the edit and
 * reports whether it changed anything. Only edits that changed something count toward the modified
 * state, which is measured against a saved revision. A removal can also leave text for one
 * restore. The last test sends a geometry edit through a form's own channel.
 */
#include "document/editchannel.h"
#include "document/reportform.h"
#include "platform/controls/label.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Builds a removal edit whose removed text is the given string, so each test chooses what the
// removal leaves behind.
std::unique_ptr<ReportEdit> removal(const QString& removed)
{
    return std::make_unique<RemovalEdit>([removed] { return removed; });
}

} // namespace

TEST(EditChannel, ModifiedIsWhatWasRecordedSinceTheLastSave)
{
    EditChannel edits;
    EXPECT_FALSE(edits.modified());
    // An edit that returns false was submitted but changed nothing, so submit passes that false
    // on.
    EXPECT_FALSE(edits.submit(ReportEdit::Kind::Property, [] { return false; })) << "a cancelled dialog";
    EXPECT_THROW(edits.submit(ReportEdit::Kind::Property, []() -> bool { throw std::runtime_error("refused"); }),
                 std::runtime_error);
    EXPECT_FALSE(edits.modified()) << "neither a change that changed nothing nor a failed one counts";

    EXPECT_TRUE(edits.submit(ReportEdit::Kind::Property, [] { return true; }));
    EXPECT_TRUE(edits.modified());
    const quint64 written = edits.revision();
    edits.submit(ReportEdit::Kind::Placement, [] { return true; });
    // The revision read before the later edit is the one the written stream matched. Marking that
    // revision saved still leaves the later edit unsaved.
    edits.markSaved(written);
    EXPECT_TRUE(edits.modified()) << "an edit made after the stream was written is not saved";
    edits.markSaved();
    EXPECT_FALSE(edits.modified());
    edits.forgetSaved();
    EXPECT_TRUE(edits.modified()) << "a save that failed half-way";
}

TEST(EditChannel, KeepsWhatTheLastRemovalTookAwayForOneRestore)
{
    EditChannel edits;
    EXPECT_TRUE(edits.submit(removal(QStringLiteral("object Label1: TLabel\nend\n"))));
    // A removal of what cannot come back (a non-visual component) keeps the earlier record.
    EXPECT_TRUE(edits.submit(removal(QString())));
    EXPECT_TRUE(edits.modified());
    EXPECT_EQ(edits.removedText(), QStringLiteral("object Label1: TLabel\nend\n"));
    EXPECT_TRUE(edits.submit(removal(QStringLiteral("object Label2: TLabel\nend\n"))));
    // takeRemovedText hands the text over once and empties the record, so a second restore finds
    // nothing.
    EXPECT_EQ(edits.takeRemovedText(), QStringLiteral("object Label2: TLabel\nend\n"));
    EXPECT_TRUE(edits.removedText().isEmpty());
}

TEST(EditChannel, AGeometryEditCommitsTheBoundsOfControlsStillThere)
{
    TReportForm form;
    auto* kept = new TLabel(&form);
    auto* gone = new TLabel(&form);
    QList<GeometryEdit::Placed> placed{{kept, QRect(8, 12, 40, 16)}, {gone, QRect(1, 1, 1, 1)}};
    // The second label is deleted after its placement was listed. The edit must skip it and still
    // place the one that is left.
    delete gone;
    EXPECT_TRUE(form.edits().submit(std::make_unique<GeometryEdit>(placed)));
    EXPECT_EQ(kept->BoundsRect(), QRect(8, 12, 40, 16));
    EXPECT_TRUE(form.Modificado());
    EXPECT_FALSE(form.edits().submit(std::make_unique<GeometryEdit>(QList<GeometryEdit::Placed>{{nullptr, QRect()}})))
        << "nothing left to place";
}
