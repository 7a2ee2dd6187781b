/*
 * Wraps a Qt scroll bar. Kind, the range, the steps and Position are kept in fields, and apply
 * pushes all of them to the widget.
 */
#include "platform/controls/scrollbar.h"

#include "platform/controls/showexception.h"

#include <QScrollBar>

using namespace Controls;

TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner, new QScrollBar(Qt::Horizontal))
{
    SetControlStyle(ControlStyle() & ~csClickEvents);
    SetTabStop(true);
    SetBounds(0, 0, 121, 17);
    apply();
    // m_pushing stops apply's own setValue from re-entering SetPosition.
    connect(scrollBar(), &QScrollBar::valueChanged, this, guarded([this](int v) {
                if (!m_pushing)
                    SetPosition(v);
            }));
}

QScrollBar* TScrollBar::scrollBar() const
{
    return static_cast<QScrollBar*>(m_widget.data());
}

void TScrollBar::apply()
{
    m_pushing = true;
    scrollBar()->setOrientation(m_kind == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
    // The classic bar reaches Max - PageSize + 1 with its thumb; Qt's range excludes the page.
    scrollBar()->setRange(m_min, std::max(m_min, m_max - std::max(0, m_pageSize - 1)));
    scrollBar()->setPageStep(std::max(m_pageSize, m_largeChange));
    scrollBar()->setSingleStep(m_smallChange);
    scrollBar()->setValue(m_position);
    m_pushing = false;
}

void TScrollBar::SetKind(TScrollBarKind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    if (!isLoading())
        SetBounds(Left(), Top(), Height(), Width());
    apply();
}

void TScrollBar::SetMin(qint32 v)
{
    m_min = v;
    // Loading may set Min above Max for a while; only outside loading is Max pushed up to match.
    if (!isLoading())
        m_max = std::max(m_max, v);
    apply();
}

void TScrollBar::SetMax(qint32 v)
{
    m_max = v;
    if (!isLoading())
        m_min = std::min(m_min, v);
    apply();
}

void TScrollBar::SetPosition(qint32 v)
{
    if (!isLoading())
        v = std::clamp(v, m_min, std::max(m_min, m_max));
    if (v == m_position)
        return;
    m_position = v;
    apply();
    // OnChange fires only for a real change, and only outside loading and design.
    if (!isLoading() && !isDesigning())
        fire(m_onChange);
}

void TScrollBar::SetSmallChange(qint32 v)
{
    m_smallChange = std::max(1, v);
    apply();
}

void TScrollBar::SetLargeChange(qint32 v)
{
    m_largeChange = std::max(1, v);
    apply();
}

void TScrollBar::SetPageSize(qint32 v)
{
    m_pageSize = std::max(0, v);
    apply();
}
