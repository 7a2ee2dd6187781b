#pragma once

#include "platform/report/rlcustomsite.h"
#include "platform/report/rldatalink.h"

// A report inside the report: for each record of the enclosing report the engine prints this
// site's bands once per record of its own DataSource (the detail rows of an order). Positioning
// says where among the enclosing report's bands it prints. Holds bands, stacked.
class TRLSubDetail : public TRLCustomSite
{
    Q_OBJECT
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(RL::TRLBandType Positioning READ Positioning WRITE SetPositioning)
    Q_PROPERTY(bool PrintEmpty READ PrintEmpty WRITE SetPrintEmpty)
    Q_PROPERTY(TMethod OnDataCount READ OnDataCount WRITE SetOnDataCount)
    Q_PROPERTY(TMethod OnDataRecord READ OnDataRecord WRITE SetOnDataRecord)
    Q_PROPERTY(TMethod OnNeedData READ OnNeedData WRITE SetOnNeedData)

public:
    Q_INVOKABLE explicit TRLSubDetail(TComponent* AOwner = nullptr);

    TDataSource* DataSource() const { return m_dataLink.dataSource(); }
    void SetDataSource(TDataSource* source);
    RL::TRLBandType Positioning() const { return m_positioning; }
    void SetPositioning(RL::TRLBandType positioning);
    bool PrintEmpty() const { return m_printEmpty; }
    void SetPrintEmpty(bool on) { m_printEmpty = on; }
    TMethod OnDataCount() const { return m_onDataCount; }
    void SetOnDataCount(const TMethod& m) { m_onDataCount = m; }
    TMethod OnDataRecord() const { return m_onDataRecord; }
    void SetOnDataRecord(const TMethod& m) { m_onDataRecord = m; }
    TMethod OnNeedData() const { return m_onNeedData; }
    void SetOnNeedData(const TMethod& m) { m_onNeedData = m; }

    bool isStackedInSite() const override { return true; }

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;

private:
    RLDataLink m_dataLink;
    RL::TRLBandType m_positioning = RL::btDetail;
    bool m_printEmpty = true;
    TMethod m_onDataCount;
    TMethod m_onDataRecord;
    TMethod m_onNeedData;
};
