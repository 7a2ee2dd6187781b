#pragma once

#include "platform/controls/control.h"
#include "platform/controls/graphics.h"

// A picture on a form. Stretch fills the control (Proportional keeps the picture's shape),
// Center centres an unstretched picture, AutoSize makes the control the picture's size.
class TImage : public TGraphicControl
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TPicture* Picture READ Picture WRITE SetPicture)
    Q_PROPERTY(bool Proportional READ Proportional WRITE SetProportional)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnDblClick READ OnDblClick WRITE SetOnDblClick)

public:
    Q_INVOKABLE explicit TImage(TComponent* AOwner = nullptr);

    TPicture* Picture() const { return m_picture; }
    void SetPicture(TPicture* picture);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool on);
    bool Center() const { return m_center; }
    void SetCenter(bool on);
    bool Proportional() const { return m_proportional; }
    void SetProportional(bool on);
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool on);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool on);

    void Loaded() override;
    // Draws `image` into `target` the way an image control with these settings does.
    static void drawPicture(QPainter& p, const QRect& target, const QImage& image, bool stretch, bool proportional,
                            bool center);

private:
    void pictureChanged();
    void paint(QWidget* widget);

    TPicture* m_picture;
    bool m_autoSize = false;
    bool m_center = false;
    bool m_proportional = false;
    bool m_stretch = false;
    bool m_transparent = false;
};
