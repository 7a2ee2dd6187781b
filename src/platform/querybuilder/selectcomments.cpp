// The comments typed inside a statement: each belongs to a piece of the main SELECT (a select
// item, a table, a condition, a sort key, a clause), so the model writes it back beside that
// piece.
#include "platform/querybuilder/selectreader.h"

#include <algorithm>

namespace Qb {

// The index of the first token after a comment.
int SelectReader::gapOf(const SqlComment& c) const
{
    const auto it =
        std::lower_bound(m_t.begin(), m_t.end(), c.end, [](const SqlToken& t, int at) { return t.pos < at; });
    return int(it - m_t.begin());
}

bool SelectReader::sameLine(int from, int to) const
{
    for (int i = from; i < to; ++i)
        if (m_sql.at(i) == QLatin1Char('\n') || m_sql.at(i) == QLatin1Char('\r'))
            return false;
    return true;
}

// The pieces of the main SELECT that comments can belong to.
QList<SelectReader::Span> SelectReader::pieces() const
{
    QList<Span> out{m_cap.with, m_cap.prefix, m_cap.compound, m_cap.tail};
    for (const SelectItem& i : m_cap.items)
        out << Span{i.expr.begin, i.end};
    for (const FromItem& f : m_cap.from)
        out << f.whole;
    out << m_cap.where << m_cap.groupBy << m_cap.having;
    for (const OrderItem& o : m_cap.order)
        out << Span{o.expr.begin, o.end};
    out.removeIf([](const Span& p) { return p.isEmpty(); });
    return out;
}

// Gives each comment inside the statement (tokens before `end`, or before the semicolon) to
// a piece: the one it stands in; else the piece before it when it follows on that piece's line;
// else the piece after it. Comments after the statement on its last line belong to its last
// piece. Returns where the comments after the statement begin.
int SelectReader::placeComments(int end, bool semicolon, int trailFrom)
{
    const QList<Span> all = pieces();
    if (all.isEmpty())
        return trailFrom;
    int lastGap = -1;
    int lineFrom = 0; // where the line of a comment that follows a piece is looked for
    for (const SqlComment& c : std::as_const(m_comments)) {
        const int g = gapOf(c);
        // A comment after another on the line of the same token follows it there.
        if (g != lastGap)
            lineFrom = g > 0 ? m_t.at(g - 1).end : 0;
        lastGap = g;
        if (g == 0 || (g > end && semicolon))
            continue; // before the statement, or after its semicolon
        if (g >= end && !semicolon) {
            // After the last token: on its line, it belongs to the last piece.
            if (!sameLine(trailFrom, c.pos))
                continue;
            trailFrom = c.end;
        }
        const Span* in = nullptr;
        const Span* before = nullptr;
        const Span* after = nullptr;
        for (const Span& p : all) {
            if (p.begin < g && g < p.end)
                in = &p;
            if (p.end <= g && (!before || p.end > before->end))
                before = &p;
            if (p.begin >= g && (!after || p.begin < after->begin))
                after = &p;
        }
        const bool follows = before && sameLine(lineFrom, c.pos);
        if (follows)
            lineFrom = c.end;
        const Span* owner = in ? in : (follows || !after) ? before : after;
        if (owner)
            m_pieceComments[owner->begin] << std::pair<int, QString>{g, m_sql.mid(c.pos, c.end - c.pos)};
    }
    return trailFrom;
}

// The comments of a piece, less those inside the spans written back as typed (which keep them).
QString SelectReader::attached(const Span& piece, const QList<Span>& kept) const
{
    if (piece.isEmpty())
        return {}; // no such piece (it would share its first token with the next one)
    QString out;
    for (const auto& [g, comment] : m_pieceComments.value(piece.begin)) {
        const bool inKept =
            std::any_of(kept.begin(), kept.end(), [g = g](const Span& k) { return k.begin < g && g < k.end; });
        if (!inKept)
            out = joinComments(out, comment);
    }
    return out;
}

} // namespace Qb
