/*
 * Implements a timer, a paint box and a media-player button row on top of Qt widgets. Each runs
 * user handlers from Qt events and sends their errors to HandleException. TTimer calls apply()
 * after every change to decide whether its QTimer runs. TPaintBox exposes the active painter only
 * while OnPaint runs. TMediaPlayer builds its buttons once and spreads them across its width on
 * each resize.
 */
#include "platform/controls/systemcontrols.h"
#include "platform/controls/standardicons.h"

#include "platform/base/eventdispatch.h"
#include "platform/controls/shape.h"
#include "platform/controls/showexception.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

// ---- TTimer ------------------------------------------------------------------------------

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner)
{
    // The QTimer is a child of the component and is deleted with it.
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Ticks that come while the handler, or the error box it raised, still runs are dropped,
        // so a failing handler shows one box and not a box per tick.
        if (m_ticking)
            return;
        m_ticking = true;
        runGuarded([this] { fireEvent(m_onTimer, this); });
        // runGuarded catches every error, so the flag is always reset.
        m_ticking = false;
    });
    // A new timer does not run until OnTimer is assigned.
    apply();
}

void TTimer::apply()
{
    // A negative interval is stored but given to QTimer as 0; the run condition below still keeps
    // the timer stopped.
    m_timer->setInterval(std::max(0, m_interval));
    // The timer runs only when every condition holds. While loading or designing it stays stopped,
    // and Loaded and SetDesigning call apply() again.
    const bool run = m_enabled && m_interval > 0 && m_onTimer.isAssigned() && !isLoading() && !isDesigning();
    // An active timer is not started a second time.
    if (run && !m_timer->isActive())
        m_timer->start();
    else if (!run)
        m_timer->stop();
}

void TTimer::SetEnabled(bool on)
{
    m_enabled = on;
    apply();
}

void TTimer::SetInterval(qint32 ms)
{
    m_interval = ms;
    apply();
}

void TTimer::SetOnTimer(const TMethod& m)
{
    m_onTimer = m;
    apply();
}

void TTimer::Loaded()
{
    TComponent::Loaded();
    apply();
}

void TTimer::SetDesigning(bool designing)
{
    TComponent::SetDesigning(designing);
    apply();
}

// ---- TPaintBox ---------------------------------------------------------------------------

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner, new PaintedWidget)
{
    static_cast<PaintedWidget*>(widget())->painter = [this](QWidget* w) { paint(w); };
    SetBounds(0, 0, 105, 105);
}

void TPaintBox::paint(QWidget* w)
{
    QPainter p(w);
    // In design mode only a dashed outline is drawn, and OnPaint is not run.
    if (isDesigning()) {
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.drawRect(w->rect().adjusted(0, 0, -1, -1));
        return;
    }
    // An error box shown from a paint makes the box repaint again; while one is open the handler
    // is not run once more.
    if (m_failing)
        return;
    // This is what currentPainter() returns to the handler during the paint.
    m_painter = &p;
    try {
        fire(m_onPaint);
    } catch (...) {
        // The painter is cleared before the error box opens, so nothing can draw through it while
        // the box is shown.
        m_painter = nullptr;
        m_failing = true;
        HandleException(std::current_exception());
        m_failing = false;
    }
    m_painter = nullptr;
}

// ---- TMediaPlayer ------------------------------------------------------------------------

TMediaPlayer::TMediaPlayer(TComponent* AOwner) : TCustomControl(AOwner)
{
    // Clicks come from the buttons themselves, so the control's own click events are turned off.
    SetControlStyle(ControlStyle() & ~csClickEvents);
    // The order follows TMPBtnType, so index i is passed as TMPBtnType(i). Record uses the Yes
    // icon and Eject uses the up arrow.
    const QStyle::StandardPixmap icons[] = {
        QStyle::SP_MediaPlay,         QStyle::SP_MediaPause,        QStyle::SP_MediaStop,
        QStyle::SP_MediaSkipForward,  QStyle::SP_MediaSkipBackward, QStyle::SP_MediaSeekForward,
        QStyle::SP_MediaSeekBackward, QStyle::SP_DialogYesButton,   QStyle::SP_ArrowUp};
    for (int i = 0; i < 9; ++i) {
        auto* b = new QToolButton(widget());
        b->setIcon(standardIcon(icons[i]));
        b->setFocusPolicy(Qt::NoFocus);
        b->show();
        // In design mode, presses are ignored.
        connect(b, &QToolButton::clicked, this, guarded([this, i] {
                    if (!isDesigning())
                        fire(m_onButton, TMPBtnType(i));
                }));
        m_buttons.append(b);
    }
    SetBounds(0, 0, 253, 30);
}

void TMediaPlayer::boundsChanged()
{
    // Integer division: at the default width of 253, each of the nine buttons gets 28 px, covering
    // 252 and leaving 1 px at the right.
    const int width = Width() / int(m_buttons.size());
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setGeometry(i * width, 0, width, Height());
    TCustomControl::boundsChanged();
}
