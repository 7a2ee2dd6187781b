#pragma once

#include "platform/report/rldatalink.h"
#include "platform/report/rlcustomcontrol.h"

// A bar code of the text Caption in the symbology BarcodeType. The design view draws bars that
// stand for the code and the text below them; encoding the real symbols is the engine's work.
class TRLBarcode : public TRLCustomControl
{
    Q_OBJECT
    Q_PROPERTY(RL::TRLControlAlign Align READ ControlAlign WRITE SetControlAlign)
    Q_PROPERTY(RL::TRLTextAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(TColor BarColor READ BarColor WRITE SetBarColor)
    Q_PROPERTY(RL::TRLBarcodeType BarcodeType READ BarcodeType WRITE SetBarcodeType)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool CheckSum READ CheckSum WRITE SetCheckSum)
    Q_PROPERTY(RL::TRLBarcodeOrientation Orientation READ Orientation WRITE SetOrientation)
    Q_PROPERTY(double Ratio READ Ratio WRITE SetRatio)

public:
    // The width ratio of wide to narrow bars lies between these.
    static constexpr double kMinRatio = 1.0;
    static constexpr double kMaxRatio = 5.0;

    Q_INVOKABLE explicit TRLBarcode(TComponent* AOwner = nullptr);

    TColor BarColor() const { return m_barColor; }
    void SetBarColor(TColor color);
    RL::TRLBarcodeType BarcodeType() const { return m_barcodeType; }
    void SetBarcodeType(RL::TRLBarcodeType type);
    bool CheckSum() const { return m_checkSum; }
    void SetCheckSum(bool on) { m_checkSum = on; }
    RL::TRLBarcodeOrientation Orientation() const { return m_orientation; }
    void SetOrientation(RL::TRLBarcodeOrientation orientation);
    double Ratio() const { return m_ratio; }
    void SetRatio(double ratio);

    // The code the bars stand for.
    virtual QString codeText() const { return Caption().isEmpty() ? Name() : Caption(); }

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;

private:
    TColor m_barColor = Colors::clBlack;
    RL::TRLBarcodeType m_barcodeType = RL::bcCode2OF5Interleaved;
    RL::TRLBarcodeOrientation m_orientation = RL::boLeftToRight;
    double m_ratio = 2.0;
    bool m_checkSum = false;
};

// A bar code of a field of the current record.
class TRLDBBarcode : public TRLBarcode
{
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)

public:
    Q_INVOKABLE explicit TRLDBBarcode(TComponent* AOwner = nullptr);

    TDataSource* DataSource() const { return m_dataLink.dataSource(); }
    void SetDataSource(TDataSource* source);
    QString DataField() const { return m_dataLink.dataField(); }
    void SetDataField(const QString& field);

    QString codeText() const override;

private:
    RLDataLink m_dataLink;
};
