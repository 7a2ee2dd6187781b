#pragma once

#include "platform/report/rlcustomcontrol.h"
#include "platform/report/rlmargins.h"

// What every band has: a strip of the page, as wide as its site, whose height is its own, that
// holds print controls at fixed places and prints as its band type says.
class TRLCustomBand : public TRLCustomControl
{
    Q_OBJECT
    Q_PROPERTY(bool AutoExpand READ AutoExpand WRITE SetAutoExpand)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(qint32 CarbonCopies READ CarbonCopies WRITE SetCarbonCopies)
    Q_PROPERTY(bool Computable READ Computable WRITE SetComputable)
    Q_PROPERTY(qint32 GroupIndex READ GroupIndex WRITE SetGroupIndex)
    Q_PROPERTY(TRLMargins* InsideMargins READ InsideMargins WRITE SetInsideMargins)
    Q_PROPERTY(bool IntegralHeight READ IntegralHeight WRITE SetIntegralHeight)
    Q_PROPERTY(RL::TRLPageBreaking PageBreaking READ PageBreaking WRITE SetPageBreaking)

public:
    // Copies of a band printed one below the other, at most: more would never fit a page.
    static constexpr qint32 kMaxCarbonCopies = 255;

    Q_INVOKABLE explicit TRLCustomBand(TComponent* AOwner = nullptr);

    RL::TRLBandType BandType() const { return m_bandType; }
    void SetBandType(RL::TRLBandType type);
    bool AutoExpand() const { return m_autoExpand; }
    void SetAutoExpand(bool on) { m_autoExpand = on; }
    qint32 CarbonCopies() const { return m_carbonCopies; }
    void SetCarbonCopies(qint32 copies);
    bool Computable() const { return m_computable; }
    void SetComputable(bool on) { m_computable = on; }
    qint32 GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(qint32 index) { m_groupIndex = index; }
    TRLMargins* InsideMargins() const { return m_insideMargins; }
    void SetInsideMargins(TRLMargins* margins) { m_insideMargins->Assign(margins); }
    bool IntegralHeight() const { return m_integralHeight; }
    void SetIntegralHeight(bool on) { m_integralHeight = on; }
    RL::TRLPageBreaking PageBreaking() const { return m_pageBreaking; }
    void SetPageBreaking(RL::TRLPageBreaking breaking) { m_pageBreaking = breaking; }

    bool isStackedInSite() const override { return true; }
    // The caption the design view shows after the band's name.
    virtual QString designTitle() const { return RL::bandTypeTitle(m_bandType); }

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;

private:
    TRLMargins* m_insideMargins;
    RL::TRLBandType m_bandType = RL::btDetail;
    RL::TRLPageBreaking m_pageBreaking = RL::pbNone;
    qint32 m_carbonCopies = 1;
    qint32 m_groupIndex = 0;
    bool m_autoExpand = true;
    bool m_computable = true;
    bool m_integralHeight = true;
};

// A band of the type BandType: header, title, column header, detail (the default), column
// footer, summary or footer.
class TRLBand : public TRLCustomBand
{
    Q_OBJECT
    Q_PROPERTY(RL::TRLBandType BandType READ BandType WRITE SetBandType)

public:
    Q_INVOKABLE explicit TRLBand(TComponent* AOwner = nullptr);
};

// A detail band printed in several columns side by side (labels, cards): ColCount columns of
// ColWidth millimetres (0: the width shared out), ColSpacing apart, filled row by row or column
// by column.
class TRLDetailGrid : public TRLCustomBand
{
    Q_OBJECT
    Q_PROPERTY(qint32 ColCount READ ColCount WRITE SetColCount)
    Q_PROPERTY(double ColSpacing READ ColSpacing WRITE SetColSpacing)
    Q_PROPERTY(double ColWidth READ ColWidth WRITE SetColWidth)
    Q_PROPERTY(RL::TRLGridOrganization Organization READ Organization WRITE SetOrganization)

public:
    // More columns than this could not show a character each on the widest paper.
    static constexpr qint32 kMaxColumns = 100;

    Q_INVOKABLE explicit TRLDetailGrid(TComponent* AOwner = nullptr);

    qint32 ColCount() const { return m_colCount; }
    void SetColCount(qint32 count);
    double ColSpacing() const { return m_colSpacing; }
    void SetColSpacing(double mm);
    double ColWidth() const { return m_colWidth; }
    void SetColWidth(double mm);
    RL::TRLGridOrganization Organization() const { return m_organization; }
    void SetOrganization(RL::TRLGridOrganization organization) { m_organization = organization; }

    QString designTitle() const override;

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;

private:
    qint32 m_colCount = 1;
    double m_colSpacing = 0;
    double m_colWidth = 0;
    RL::TRLGridOrganization m_organization = RL::goInRows;
};
