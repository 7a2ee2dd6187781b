/*
 * Declares the standalone scroll bar. Its published properties map onto getters and setters over
 * fields that hold the classic values. Every setter in scrollbar.cpp ends in apply, which copies
 * those values onto the Qt bar.
 */
#pragma once

#include "platform/controls/controltypes.h"
#include "platform/controls/control.h"

// Only a pointer to this type is named here, so a forward declaration is enough.
class QScrollBar;

// A scroll bar standing on its own. Moving it, by the user or by Position, runs OnChange.
class TScrollBar : public TWinControl
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(Controls::TScrollBarKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(qint32 LargeChange READ LargeChange WRITE SetLargeChange)
    Q_PROPERTY(qint32 Max READ Max WRITE SetMax)
    Q_PROPERTY(qint32 Min READ Min WRITE SetMin)
    Q_PROPERTY(qint32 PageSize READ PageSize WRITE SetPageSize)
    Q_PROPERTY(qint32 Position READ Position WRITE SetPosition)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(qint32 SmallChange READ SmallChange WRITE SetSmallChange)
    Q_PROPERTY(qint32 TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnChange READ OnChange WRITE SetOnChange)
    Q_PROPERTY(TMethod OnEnter READ OnEnter WRITE SetOnEnter)
    Q_PROPERTY(TMethod OnExit READ OnExit WRITE SetOnExit)
    Q_PROPERTY(TMethod OnKeyDown READ OnKeyDown WRITE SetOnKeyDown)

public:
    // The constructor makes a horizontal QScrollBar the control's widget and gives the control a
    // size of 121 by 17.
    Q_INVOKABLE explicit TScrollBar(TComponent* AOwner = nullptr);

    Controls::TScrollBarKind Kind() const { return m_kind; }
    void SetKind(Controls::TScrollBarKind kind);
    qint32 Min() const { return m_min; }
    void SetMin(qint32 v);
    qint32 Max() const { return m_max; }
    void SetMax(qint32 v);
    qint32 Position() const { return m_position; }
    void SetPosition(qint32 v);
    qint32 SmallChange() const { return m_smallChange; }
    void SetSmallChange(qint32 v);
    qint32 LargeChange() const { return m_largeChange; }
    void SetLargeChange(qint32 v);
    qint32 PageSize() const { return m_pageSize; }
    void SetPageSize(qint32 v);

    TMethod OnChange() const { return m_onChange; }
    void SetOnChange(const TMethod& m) { m_onChange = m; }

    // The control's widget cast to QScrollBar, for direct access.
    QScrollBar* scrollBar() const;

private:
    // Pushes every field to the Qt bar while m_pushing is raised.
    void apply();

    Controls::TScrollBarKind m_kind = Controls::sbHorizontal;
    qint32 m_min = 0;
    qint32 m_max = 100;
    qint32 m_position = 0;
    qint32 m_smallChange = 1;
    // Through their setters, LargeChange and SmallChange never drop below 1, and PageSize never
    // drops below 0.
    qint32 m_largeChange = 1;
    qint32 m_pageSize = 0;
    // True only inside apply, so value changes that apply itself causes are not taken as moves of
    // the bar.
    bool m_pushing = false;
    TMethod m_onChange;
};
