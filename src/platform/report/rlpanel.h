/*
 * Declares the panel, which owns one TRLMargins object for its inside spacing, created with the
 * panel as parent, and keeps an AutoExpand flag.
 */
#pragma once

#include "platform/report/rlcustomcontrol.h"
#include "platform/report/rlmargins.h"

// A container inside a band: groups print controls so they move, align and frame together.
class TRLPanel : public TRLCustomControl
{
    Q_OBJECT
    Q_PROPERTY(RL::TRLControlAlign Align READ ControlAlign WRITE SetControlAlign)
    Q_PROPERTY(bool AutoExpand READ AutoExpand WRITE SetAutoExpand)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(TRLMargins* InsideMargins READ InsideMargins WRITE SetInsideMargins)

public:
    Q_INVOKABLE explicit TRLPanel(TComponent* AOwner = nullptr);

    bool AutoExpand() const { return m_autoExpand; }
    void SetAutoExpand(bool on) { m_autoExpand = on; }
    TRLMargins* InsideMargins() const { return m_insideMargins; }
    // Copies values into the owned margins instead of taking the pointer, so the caller keeps
    // ownership of the argument.
    void SetInsideMargins(TRLMargins* margins) { m_insideMargins->Assign(margins); }

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;

private:
    TRLMargins* m_insideMargins;
    bool m_autoExpand = false;
};
