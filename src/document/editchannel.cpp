#include "document/editchannel.h"

#include "platform/controls/control.h"

bool GeometryEdit::apply()
{
    bool any = false;
    for (const Placed& p : std::as_const(m_placed)) {
        if (!p.control)
            continue;
        if (p.control->BoundsRect() != p.bounds)
            p.control->SetBounds(p.bounds.x(), p.bounds.y(), p.bounds.width(), p.bounds.height());
        any = true;
    }
    return any;
}

bool RemovalEdit::apply()
{
    m_removed = m_remove();
    return true;
}

bool EditChannel::submit(std::unique_ptr<ReportEdit> edit)
{
    if (!edit->apply())
        return false;
    ++m_revision;
    // A removal of what a restore cannot bring back (non-visual components) leaves the earlier
    // removal's record in place.
    if (edit->kind() == ReportEdit::Kind::Removal && !edit->removedText().isEmpty())
        m_removed = edit->removedText();
    return true;
}
