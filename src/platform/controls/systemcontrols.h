#pragma once

#include "platform/base/component.h"
#include "platform/base/method.h"
#include "platform/controls/control.h"

class QTimer;
class QToolButton;

// Runs OnTimer every Interval milliseconds while Enabled (and not while the form is designed).
class TTimer : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(qint32 Interval READ Interval WRITE SetInterval)
    Q_PROPERTY(TMethod OnTimer READ OnTimer WRITE SetOnTimer)

public:
    Q_INVOKABLE explicit TTimer(TComponent* AOwner = nullptr);

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool on);
    qint32 Interval() const { return m_interval; }
    void SetInterval(qint32 ms);
    TMethod OnTimer() const { return m_onTimer; }
    void SetOnTimer(const TMethod& m);

    void Loaded() override;
    void SetDesigning(bool designing) override;

private:
    void apply();

    QTimer* m_timer;
    bool m_enabled = true;
    qint32 m_interval = 1000;
    TMethod m_onTimer;
    bool m_ticking = false;
};

// An empty area the program paints from OnPaint (the handler receives the painter through
// currentPainter()).
class TPaintBox : public TGraphicControl
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnPaint READ OnPaint WRITE SetOnPaint)

public:
    Q_INVOKABLE explicit TPaintBox(TComponent* AOwner = nullptr);

    TMethod OnPaint() const { return m_onPaint; }
    void SetOnPaint(const TMethod& m) { m_onPaint = m; }
    // The painter of the paint in progress; nullptr outside OnPaint.
    QPainter* currentPainter() const { return m_painter; }

private:
    void paint(QWidget* widget);

    TMethod m_onPaint;
    QPainter* m_painter = nullptr;
    bool m_failing = false;
};

// The buttons of a media player (play, pause, stop, ...). No media framework is linked: the
// buttons run OnClick with the button pressed and the stored settings are kept.
class TMediaPlayer : public TCustomControl
{
    Q_OBJECT
    Q_PROPERTY(bool AutoOpen READ AutoOpen WRITE SetAutoOpen)
    Q_PROPERTY(bool AutoRewind READ AutoRewind WRITE SetAutoRewind)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)

public:
    enum TMPBtnType {
        btPlay,
        btPause,
        btStop,
        btNext,
        btPrev,
        btStep,
        btBack,
        btRecord,
        btEject
    };
    Q_ENUM(TMPBtnType)

    Q_INVOKABLE explicit TMediaPlayer(TComponent* AOwner = nullptr);

    bool AutoOpen() const { return m_autoOpen; }
    void SetAutoOpen(bool on) { m_autoOpen = on; }
    bool AutoRewind() const { return m_autoRewind; }
    void SetAutoRewind(bool on) { m_autoRewind = on; }
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString& f) { m_fileName = f; }
    TMethod OnClick() const { return m_onButton; }
    void SetOnClick(const TMethod& m) { m_onButton = m; }

protected:
    void boundsChanged() override;

private:
    QList<QToolButton*> m_buttons;
    bool m_autoOpen = false;
    bool m_autoRewind = true;
    QString m_fileName;
    TMethod m_onButton;
};
