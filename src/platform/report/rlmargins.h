#pragma once

#include "platform/base/persistent.h"

#include <QMargins>

// Four margins in millimetres: the report's page margins, or the space a band keeps free inside
// its frame. Changing one tells the owner to lay its children out again.
class TRLMargins : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(double LeftMargin READ LeftMargin WRITE SetLeftMargin)
    Q_PROPERTY(double TopMargin READ TopMargin WRITE SetTopMargin)
    Q_PROPERTY(double RightMargin READ RightMargin WRITE SetRightMargin)
    Q_PROPERTY(double BottomMargin READ BottomMargin WRITE SetBottomMargin)

public:
    Q_INVOKABLE explicit TRLMargins(QObject* parent = nullptr);
    // Margins of `mm` millimetres on every side.
    TRLMargins(double mm, QObject* parent);

    double LeftMargin() const { return m_left; }
    void SetLeftMargin(double mm) { set(m_left, mm); }
    double TopMargin() const { return m_top; }
    void SetTopMargin(double mm) { set(m_top, mm); }
    double RightMargin() const { return m_right; }
    void SetRightMargin(double mm) { set(m_right, mm); }
    double BottomMargin() const { return m_bottom; }
    void SetBottomMargin(double mm) { set(m_bottom, mm); }

    // The margins in screen pixels.
    QMargins toPixels() const;

    void Assign(const TPersistent* source) override;
    TPersistent* GetOwner() const override;

Q_SIGNALS:
    void Changed();

private:
    void set(double& field, double mm);

    double m_left = 0;
    double m_top = 0;
    double m_right = 0;
    double m_bottom = 0;
};
