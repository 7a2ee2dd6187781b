#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

class TControl;

// One change the designer makes to a report, as a small command object that the report's edit
// channel carries out and records.
class ReportEdit
{
public:
    enum class Kind {
        Property,  // a property written, or a change an editor window makes to a component
        Placement, // a component placed (from the palette, a new page)
        Geometry,  // controls moved or sized with the mouse or the keys
        Paste,     // components pasted
        Removal,   // components removed
        Restore,   // the components removed last brought back
    };

    explicit ReportEdit(Kind kind) : m_kind(kind) {}
    virtual ~ReportEdit() = default;
    ReportEdit(const ReportEdit&) = delete;
    ReportEdit& operator=(const ReportEdit&) = delete;

    Kind kind() const { return m_kind; }
    // Carries the change out; false when it changed nothing, and nothing is recorded then. An
    // error propagates, and nothing is recorded either.
    virtual bool apply() = 0;
    // What a removal took away, as the text form of the removed components' streams; empty for
    // other edits, and for a removal of components that are not kept (non-visual ones).
    virtual QString removedText() const { return {}; }

private:
    Kind m_kind;
};

// An edit whose change is a routine of the window that makes it: an editor dialog writing into
// its component, the palette placing one, a paste. The routine answers whether it changed
// anything (a cancelled dialog changes nothing).
class RoutineEdit : public ReportEdit
{
public:
    RoutineEdit(Kind kind, std::function<bool()> change) : ReportEdit(kind), m_change(std::move(change)) {}
    bool apply() override { return m_change(); }

private:
    std::function<bool()> m_change;
};

// Controls moved or sized, with the bounds they end with. The design surface shows a drag (or a
// step of the arrow keys) as it goes; the edit gives each control that is still there its final
// bounds. Controls are held by pointer: an icon or a control being named has no name to find it by.
class GeometryEdit : public ReportEdit
{
public:
    // A control and the bounds it ends with.
    struct Placed {
        QPointer<TControl> control;
        QRect bounds;
    };
    explicit GeometryEdit(QList<Placed> placed) : ReportEdit(Kind::Geometry), m_placed(std::move(placed)) {}
    bool apply() override;

private:
    QList<Placed> m_placed;
};

// Components removed: the routine removes them and answers the text form of the ones a restore
// may bring back (empty when there are none).
class RemovalEdit : public ReportEdit
{
public:
    explicit RemovalEdit(std::function<QString()> remove) : ReportEdit(Kind::Removal), m_remove(std::move(remove)) {}
    bool apply() override;
    QString removedText() const override { return m_removed; }

private:
    std::function<QString()> m_remove;
    QString m_removed;
};

// The one way the designer changes a report: every edit is submitted here, carried out and
// recorded. Whether the report is modified is read from the record: it is when an edit was
// recorded since the report was created, read or saved. The channel keeps what the last removal
// took away, so a restore brings it back from here and not from the desktop clipboard, which
// other programs share. It keeps no history beyond that: nothing here undoes edits.
class EditChannel
{
public:
    // Carries `edit` out and records it; true when it changed the report.
    bool submit(std::unique_ptr<ReportEdit> edit);
    bool submit(ReportEdit::Kind kind, std::function<bool()> change)
    {
        return submit(std::make_unique<RoutineEdit>(kind, std::move(change)));
    }

    // An edit was recorded since the report was last as a file or a stream holds it.
    bool modified() const { return m_revision != m_savedRevision; }
    // The number of edits recorded so far.
    quint64 revision() const { return m_revision; }
    // The report is as a stream written at `revision` holds it (a save notes the revision it
    // wrote, so an edit made while it wrote still counts).
    void markSaved(quint64 revision) { m_savedRevision = revision; }
    void markSaved() { markSaved(m_revision); }
    // The revision the report was last saved at.
    quint64 savedRevision() const { return m_savedRevision; }
    // No file holds the report any more (a save failed half-way, after the stream was written):
    // it counts as modified until it is saved.
    void forgetSaved() { m_savedRevision = kNeverSaved; }

    // What the last removal took away and no restore has brought back; empty when nothing is kept.
    const QString& removedText() const { return m_removed; }
    // Takes it: a second restore finds nothing.
    QString takeRemovedText() { return std::exchange(m_removed, QString()); }

private:
    // A revision no count of edits reaches.
    static constexpr quint64 kNeverSaved = ~quint64(0);

    quint64 m_revision = 0;
    quint64 m_savedRevision = 0;
    QString m_removed;
};
