#pragma once

#include "platform/base/component.h"
#include "platform/base/method.h"
#include "platform/controls/form.h"

// How the report preview window shows itself: its caption, whether it runs modally, where it
// opens and in which window state. A report's preview window reads the one preview setup of the
// program when it opens. OnSend is the preview's send action: the handler gets the preview window
// as its sender and hands the pages shown there on (to an e-mail sender, say); without a handler
// the preview offers no send action.
class TRLPreviewSetup : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool ShowModal READ ShowModal WRITE SetShowModal)
    Q_PROPERTY(TCustomForm::TPosition Position READ Position WRITE SetPosition)
    Q_PROPERTY(TCustomForm::TWindowState WindowState READ WindowState WRITE SetWindowState)
    Q_PROPERTY(qint32 ZoomFactor READ ZoomFactor WRITE SetZoomFactor)
    Q_PROPERTY(TMethod OnSend READ OnSend WRITE SetOnSend)

public:
    // Zoom in per cent, as the preview area takes it.
    static constexpr qint32 kMinZoom = 10;
    static constexpr qint32 kMaxZoom = 800;

    Q_INVOKABLE explicit TRLPreviewSetup(TComponent* AOwner = nullptr);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption) { m_caption = caption; }
    bool ShowModal() const { return m_showModal; }
    void SetShowModal(bool on) { m_showModal = on; }
    TCustomForm::TPosition Position() const { return m_position; }
    void SetPosition(TCustomForm::TPosition position) { m_position = position; }
    TCustomForm::TWindowState WindowState() const { return m_windowState; }
    void SetWindowState(TCustomForm::TWindowState state) { m_windowState = state; }
    qint32 ZoomFactor() const { return m_zoomFactor; }
    void SetZoomFactor(qint32 percent);
    TMethod OnSend() const { return m_onSend; }
    void SetOnSend(const TMethod& handler) { m_onSend = handler; }

    // Whether the preview shows a send action: only when a handler is bound.
    bool canSend() const { return m_onSend.isAssigned(); }
    // The preview's send action: calls OnSend with the preview window as sender; false when no
    // handler is bound. A bound handler that cannot be called raises EEventError.
    bool Send(QObject* previewWindow);

private:
    QString m_caption;
    bool m_showModal = false;
    TCustomForm::TPosition m_position = TCustomForm::poScreenCenter;
    TCustomForm::TWindowState m_windowState = TCustomForm::wsMaximized;
    qint32 m_zoomFactor = 100;
    TMethod m_onSend;
};
