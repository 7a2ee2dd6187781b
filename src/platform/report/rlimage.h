#pragma once

#include "platform/controls/graphics.h"
#include "platform/report/rldatalink.h"
#include "platform/report/rlcustomcontrol.h"

// Shared by the two image controls: how a picture fills the control (stretched, scaled keeping
// its proportions, centred, or at its own size in the top left corner).
class TRLCustomImage : public TRLCustomControl
{
    Q_OBJECT
    Q_PROPERTY(RL::TRLControlAlign Align READ ControlAlign WRITE SetControlAlign)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(bool Scaled READ Scaled WRITE SetScaled)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)

public:
    Q_INVOKABLE explicit TRLCustomImage(TComponent* AOwner = nullptr);

    bool Center() const { return m_center; }
    void SetCenter(bool on);
    bool Scaled() const { return m_scaled; }
    void SetScaled(bool on);
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool on);

protected:
    // Draws `image`, or a placeholder frame with `placeholder` when there is none.
    void paintImage(QPainter& painter, const QRect& rect, const QImage& image, const QString& placeholder) const;

private:
    bool m_center = false;
    bool m_scaled = false;
    bool m_stretch = false;
};

// A fixed picture on the page (a logo). With AutoSize on, the control takes the picture's size.
class TRLImage : public TRLCustomImage
{
    Q_OBJECT
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(TPicture* Picture READ Picture WRITE SetPicture)

public:
    Q_INVOKABLE explicit TRLImage(TComponent* AOwner = nullptr);

    TPicture* Picture() const { return m_picture; }
    void SetPicture(TPicture* picture) { m_picture->Assign(picture); }

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;
    void adjustSize() override;

private:
    TPicture* m_picture;
};

// A picture held in a field of the current record.
class TRLDBImage : public TRLCustomImage
{
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)

public:
    Q_INVOKABLE explicit TRLDBImage(TComponent* AOwner = nullptr);

    TDataSource* DataSource() const { return m_dataLink.dataSource(); }
    void SetDataSource(TDataSource* source);
    QString DataField() const { return m_dataLink.dataField(); }
    void SetDataField(const QString& field);

    // The picture that stands for the field's content while designing (empty until the engine
    // or the designer gives one).
    TPicture* Picture() const { return m_picture; }

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;

private:
    RLDataLink m_dataLink;
    TPicture* m_picture;
};
