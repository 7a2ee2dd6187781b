#pragma once

#include "platform/report/rlcustomsite.h"

// A group of bands that the engine prints again whenever the value of the DataFields (field
// names separated by ";") or of DataFormula changes between records: its header and footer bands
// frame each run of equal values. Holds bands, stacked like the report's.
class TRLGroup : public TRLCustomSite
{
    Q_OBJECT
    Q_PROPERTY(QString DataFields READ DataFields WRITE SetDataFields)
    Q_PROPERTY(QString DataFormula READ DataFormula WRITE SetDataFormula)
    Q_PROPERTY(bool ForceMinBands READ ForceMinBands WRITE SetForceMinBands)
    Q_PROPERTY(qint32 MinBands READ MinBands WRITE SetMinBands)
    Q_PROPERTY(RL::TRLPageBreaking PageBreaking READ PageBreaking WRITE SetPageBreaking)
    Q_PROPERTY(TMethod OnGetBreak READ OnGetBreak WRITE SetOnGetBreak)

public:
    Q_INVOKABLE explicit TRLGroup(TComponent* AOwner = nullptr);

    QString DataFields() const { return m_dataFields; }
    void SetDataFields(const QString& fields);
    // The field names of DataFields, trimmed, empty entries left out.
    QStringList dataFieldList() const;
    QString DataFormula() const { return m_dataFormula; }
    void SetDataFormula(const QString& formula);
    bool ForceMinBands() const { return m_forceMinBands; }
    void SetForceMinBands(bool on) { m_forceMinBands = on; }
    qint32 MinBands() const { return m_minBands; }
    void SetMinBands(qint32 count) { m_minBands = std::max(0, count); }
    RL::TRLPageBreaking PageBreaking() const { return m_pageBreaking; }
    void SetPageBreaking(RL::TRLPageBreaking breaking) { m_pageBreaking = breaking; }
    TMethod OnGetBreak() const { return m_onGetBreak; }
    void SetOnGetBreak(const TMethod& m) { m_onGetBreak = m; }

    bool isStackedInSite() const override { return true; }

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;

private:
    QString m_dataFields;
    QString m_dataFormula;
    bool m_forceMinBands = false;
    qint32 m_minBands = 0;
    RL::TRLPageBreaking m_pageBreaking = RL::pbNone;
    TMethod m_onGetBreak;
};
