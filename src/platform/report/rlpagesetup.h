#pragma once

#include "platform/base/persistent.h"
#include "platform/report/rltypes.h"

#include <QSizeF>

// The paper a report prints on: a standard size or a custom one in millimetres, portrait or
// landscape. The report takes its design size from it.
class TRLPageSetup : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(RL::TRLPaperSize PaperSize READ PaperSize WRITE SetPaperSize)
    Q_PROPERTY(RL::TRLPageOrientation Orientation READ Orientation WRITE SetOrientation)
    // Follow PaperSize; only a custom size stores them.
    Q_PROPERTY(double PaperWidth READ PaperWidth WRITE SetPaperWidth)
    Q_PROPERTY(double PaperHeight READ PaperHeight WRITE SetPaperHeight)
    Q_PROPERTY(bool ForceEmulation READ ForceEmulation WRITE SetForceEmulation)

public:
    // Paper sizes must stay within what a printer can take: at most 5 metres on a side.
    static constexpr double kMaxPaperMM = 5000;

    Q_INVOKABLE explicit TRLPageSetup(QObject* parent = nullptr);

    RL::TRLPaperSize PaperSize() const { return m_paperSize; }
    void SetPaperSize(RL::TRLPaperSize size);
    RL::TRLPageOrientation Orientation() const { return m_orientation; }
    void SetOrientation(RL::TRLPageOrientation orientation);
    // Portrait width and height in millimetres.
    double PaperWidth() const { return m_paperWidth; }
    void SetPaperWidth(double mm);
    double PaperHeight() const { return m_paperHeight; }
    void SetPaperHeight(double mm);
    bool ForceEmulation() const { return m_forceEmulation; }
    void SetForceEmulation(bool on) { m_forceEmulation = on; }

    bool isCustom() const { return m_paperSize == RL::fpCustom; }
    // The page as oriented, in millimetres.
    QSizeF orientedSizeMM() const;

    void Assign(const TPersistent* source) override;
    TPersistent* GetOwner() const override;
    bool IsPropertyStored(const char* name) const override;

Q_SIGNALS:
    void Changed();

private:
    static double checkedLength(double mm);

    RL::TRLPaperSize m_paperSize = RL::fpA4;
    RL::TRLPageOrientation m_orientation = RL::poPortrait;
    double m_paperWidth = 210;
    double m_paperHeight = 297;
    bool m_forceEmulation = false;
};
