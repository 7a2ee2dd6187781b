#pragma once

#include "platform/report/rldatalink.h"
#include "platform/report/rllabel.h"

// The value of a field of the current record, after the prefix Text, formatted with
// DisplayMask when one is given. The design view shows the prefix and the field name in
// brackets.
class TRLDBText : public TRLCustomControl
{
    Q_OBJECT
    Q_PROPERTY(RL::TRLControlAlign Align READ ControlAlign WRITE SetControlAlign)
    Q_PROPERTY(RL::TRLTextAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DisplayMask READ DisplayMask WRITE SetDisplayMask)
    Q_PROPERTY(RL::TRLTextLayout Layout READ Layout WRITE SetLayout)
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    Q_INVOKABLE explicit TRLDBText(TComponent* AOwner = nullptr);

    TDataSource* DataSource() const { return m_dataLink.dataSource(); }
    void SetDataSource(TDataSource* source);
    QString DataField() const { return m_dataLink.dataField(); }
    void SetDataField(const QString& field);
    QString DisplayMask() const { return m_displayMask; }
    void SetDisplayMask(const QString& mask) { m_displayMask = mask; }

    QString designText() const override;

protected:
    void adjustSize() override;
    // What the brackets hold: the field name, or the name of the control when it has none.
    virtual QString designSource() const;

private:
    RLDataLink m_dataLink;
    QString m_displayMask;
};

// A value computed over the records the report prints: the sum, count, average, first, last,
// largest or smallest value of DataField (or of the expression DataFormula), or simply its
// current value. Reset after each print when ResetAfterPrint is on (group totals).
class TRLDBResult : public TRLDBText
{
    Q_OBJECT
    Q_PROPERTY(bool ComputeNulls READ ComputeNulls WRITE SetComputeNulls)
    Q_PROPERTY(QString DataFormula READ DataFormula WRITE SetDataFormula)
    Q_PROPERTY(RL::TRLResultInfo Info READ Info WRITE SetInfo)
    Q_PROPERTY(bool ResetAfterPrint READ ResetAfterPrint WRITE SetResetAfterPrint)
    Q_PROPERTY(TMethod OnCompute READ OnCompute WRITE SetOnCompute)

public:
    Q_INVOKABLE explicit TRLDBResult(TComponent* AOwner = nullptr);

    bool ComputeNulls() const { return m_computeNulls; }
    void SetComputeNulls(bool on) { m_computeNulls = on; }
    QString DataFormula() const { return m_dataFormula; }
    void SetDataFormula(const QString& formula);
    RL::TRLResultInfo Info() const { return m_info; }
    void SetInfo(RL::TRLResultInfo info);
    bool ResetAfterPrint() const { return m_resetAfterPrint; }
    void SetResetAfterPrint(bool on) { m_resetAfterPrint = on; }
    TMethod OnCompute() const { return m_onCompute; }
    void SetOnCompute(const TMethod& m) { m_onCompute = m; }

protected:
    // "riSum(VALOR)"; the formula stands for the field when one is given.
    QString designSource() const override;

private:
    QString m_dataFormula;
    RL::TRLResultInfo m_info = RL::riSimple;
    bool m_computeNulls = true;
    bool m_resetAfterPrint = false;
    TMethod m_onCompute;
};
