/*
 * Provides the container controls panel, group box and scroll box. TPanel paints itself through
 * PanelWidget in this order: an optional black single border, the outer bevel, a gap of
 * BorderWidth, the inner bevel, then the caption. alignRect shrinks the child area by the same
 * insets, so each setter that changes one repaints and realigns. The group box shows its caption
 * as the QGroupBox title. The scroll box keeps children in a client widget inside a QScrollArea,
 * grown to cover the viewport and every unaligned child.
 */
#include "platform/controls/panel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

using namespace Controls;

namespace {
class PanelWidget : public QWidget
{
public:
    // Set by the TPanel constructor; while null, paint events draw nothing.
    TPanel* panel = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (panel)
            panel->paint(this);
    }
};

// A one-pixel 3D frame, light on the top and left, dark on the bottom and right (or the reverse).
void frame3D(QPainter& p, QRect& r, const QColor& topLeft, const QColor& bottomRight, int width)
{
    // Each pass draws one ring and then shrinks r by a pixel, so the caller continues inside the
    // frame.
    for (int i = 0; i < width; ++i) {
        p.setPen(topLeft);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        r.adjust(1, 1, -1, -1);
    }
}

void bevel(QPainter& p, QRect& r, TBevelCut cut, int width)
{
    // bvSpace only reserves the width; any other cut leaves r unchanged.
    const QColor light(0xFF, 0xFF, 0xFF), dark(0x80, 0x80, 0x80);
    if (cut == bvLowered)
        frame3D(p, r, dark, light, width);
    else if (cut == bvRaised)
        frame3D(p, r, light, dark, width);
    else if (cut == bvSpace)
        r.adjust(width, width, -width, -width);
}
}

TPanel::TPanel(TComponent* AOwner) : TCustomControl(AOwner, new PanelWidget)
{
    static_cast<PanelWidget*>(widget())->panel = this;
    SetControlStyle(ControlStyle() | csAcceptsControls | csOpaque);
    SetBounds(0, 0, 185, 41);
    widget()->setAutoFillBackground(true);
}

void TPanel::paint(QWidget* w)
{
    QPainter p(w);
    // A one-pixel stroke covers the rectangle's size plus one, so the rect is shrunk on the right
    // and bottom to keep the border inside the widget.
    QRect r = w->rect().adjusted(0, 0, -1, -1);
    if (m_borderStyle == bsSingle) {
        p.setPen(Qt::black);
        p.drawRect(r);
        r.adjust(1, 1, -1, -1);
    }
    bevel(p, r, m_bevelOuter, m_bevelWidth);
    // The border width lies between the two bevels, matching the order of insets in alignRect.
    r.adjust(m_borderWidth, m_borderWidth, -m_borderWidth, -m_borderWidth);
    bevel(p, r, m_bevelInner, m_bevelWidth);
    if (!Caption().isEmpty()) {
        p.setFont(Font()->toQFont());
        p.setPen(Font()->Color().toQColor());
        // The caption sits 2 pixels in from each side, aligned by Alignment and centred
        // vertically.
        p.drawText(r.adjusted(2, 0, -2, 0), int(toQtAlignment(m_alignment, tlCenter)), Caption());
    }
}

QRect TPanel::alignRect() const
{
    // Example: a single border, a raised outer bevel, no inner bevel, BevelWidth 1 and BorderWidth
    // 0 give an inset of 2.
    int inset = m_borderWidth;
    if (m_borderStyle == bsSingle)
        ++inset;
    if (m_bevelOuter != bvNone)
        inset += m_bevelWidth;
    if (m_bevelInner != bvNone)
        inset += m_bevelWidth;
    return TCustomControl::alignRect().adjusted(inset, inset, -inset, -inset);
}

void TPanel::captionChanged()
{
    Repaint();
}

void TPanel::SetAlignment(TAlignment a)
{
    m_alignment = a;
    Repaint();
}

void TPanel::SetBevelInner(TBevelCut b)
{
    m_bevelInner = b;
    Repaint();
    AlignControls();
}

void TPanel::SetBevelOuter(TBevelCut b)
{
    m_bevelOuter = b;
    Repaint();
    AlignControls();
}

void TPanel::SetBevelWidth(qint32 w)
{
    // A bevel is at least one pixel wide.
    m_bevelWidth = std::max(1, w);
    Repaint();
    AlignControls();
}

void TPanel::SetBorderStyle(TBorderStyle s)
{
    m_borderStyle = s;
    Repaint();
    AlignControls();
}

void TPanel::SetBorderWidth(qint32 w)
{
    m_borderWidth = std::max(0, w);
    Repaint();
    AlignControls();
}

// ---- TGroupBox ---------------------------------------------------------------------------

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner, new QGroupBox)
{
    SetControlStyle(ControlStyle() | csAcceptsControls);
    SetBounds(0, 0, 185, 105);
}

QGroupBox* TCustomGroupBox::groupBox() const
{
    // The cast holds because the constructor passed a QGroupBox as the widget.
    return static_cast<QGroupBox*>(m_widget.data());
}

void TCustomGroupBox::captionChanged()
{
    groupBox()->setTitle(Caption());
}

QRect TCustomGroupBox::alignRect() const
{
    // The caption's height counts even when the caption is empty, so children keep their place
    // when it is typed; the frame is two pixels on each side.
    constexpr int kFrame = 2;
    QRect area = TCustomControl::alignRect();
    area.setTop(area.top() + QFontMetrics(groupBox()->font()).height());
    return area.adjusted(kFrame, kFrame, -kFrame, -kFrame);
}

void TCustomGroupBox::fontChanged()
{
    TCustomControl::fontChanged();
    // A new font changes the caption height that alignRect reserves, so the children are
    // realigned.
    AlignControls();
}

TGroupBox::TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {}

// ---- TScrollBox --------------------------------------------------------------------------

TScrollBox::TScrollBox(TComponent* AOwner) : TCustomControl(AOwner, new QScrollArea)
{
    // The client is not resized with the area; updateScrollRange sets its size, and scroll bars
    // appear when it is larger than the viewport.
    m_client = new QWidget;
    m_client->setAutoFillBackground(false);
    scrollArea()->setWidget(m_client);
    scrollArea()->setWidgetResizable(false);
    // The viewport takes its size after the box's own resize (and again when a scroll bar comes or
    // goes): the scrolled area follows it, or an area sized for a larger box keeps both bars.
    scrollArea()->viewport()->installEventFilter(this);
    SetControlStyle(ControlStyle() | csAcceptsControls);
    SetBounds(0, 0, 185, 41);
}

TScrollBox::~TScrollBox()
{
    // Children go while the client widget still holds theirs (the base destructor frees them).
}

QScrollArea* TScrollBox::scrollArea() const
{
    return static_cast<QScrollArea*>(m_widget.data());
}

QWidget* TScrollBox::clientWidget() const
{
    return m_client;
}

qint32 TScrollBox::ClientWidth() const
{
    // The client size is the viewport, without the frame and any scroll bars.
    return scrollArea()->viewport()->width();
}

qint32 TScrollBox::ClientHeight() const
{
    return scrollArea()->viewport()->height();
}

void TScrollBox::insertChildWidget(TControl* child)
{
    TCustomControl::insertChildWidget(child);
    updateScrollRange();
}

void TScrollBox::boundsChanged()
{
    TCustomControl::boundsChanged();
    updateScrollRange();
}

void TScrollBox::updateScrollRange()
{
    // Starting from the viewport keeps the client at least that large. With a 200 by 100 viewport
    // and a child at (150, 80, 100, 40), the client becomes 250 by 120. Aligned children are left
    // out.
    QRect extent(0, 0, scrollArea()->viewport()->width(), scrollArea()->viewport()->height());
    for (TControl* c : controls()) {
        if (c->Align() == alNone)
            extent |= c->BoundsRect();
    }
    m_client->resize(extent.size());
}

bool TScrollBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scrollArea()->viewport() && event->type() == QEvent::Resize)
        updateScrollRange();
    return TCustomControl::eventFilter(watched, event);
}

void TScrollBox::SetAutoScroll(bool on)
{
    m_autoScroll = on;
    // With AutoScroll off, both bars stay hidden even when the client is larger than the viewport.
    const auto policy = on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    scrollArea()->setHorizontalScrollBarPolicy(policy);
    scrollArea()->setVerticalScrollBarPolicy(policy);
}

void TScrollBox::SetBorderStyle(TBorderStyle s)
{
    m_borderStyle = s;
    scrollArea()->setFrameShape(s == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
}
