#include "platform/report/rlcustomcontrol.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPaintEvent>

RLDesignWidget::RLDesignWidget(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(false);
}

void RLDesignWidget::paintEvent(QPaintEvent*)
{
    if (!m_control)
        return;
    QPainter painter(this);
    m_control->paintDesign(painter);
}

namespace {
// The standard alignment that lays a report control out like its own alignment does.
TControl::TAlign standardAlign(RL::TRLControlAlign align)
{
    switch (align) {
    case RL::faTop:
    case RL::faTopOnly:
    case RL::faClientTop:
        return TControl::alTop;
    case RL::faBottom:
    case RL::faBottomOnly:
    case RL::faClientBottom:
        return TControl::alBottom;
    case RL::faLeft:
    case RL::faLeftMost:
    case RL::faLeftOnly:
    case RL::faClientLeft:
    case RL::faLeftTop:
    case RL::faLeftBottom:
        return TControl::alLeft;
    case RL::faRight:
    case RL::faRightMost:
    case RL::faRightOnly:
    case RL::faClientRight:
    case RL::faRightTop:
    case RL::faRightBottom:
        return TControl::alRight;
    case RL::faClient:
        return TControl::alClient;
    default:
        return TControl::alNone;
    }
}
}

TRLCustomControl::TRLCustomControl(TComponent* AOwner) : TRLCustomControl(AOwner, false) {}

TRLCustomControl::TRLCustomControl(TComponent* AOwner, bool acceptsControls)
    : TCustomControl(AOwner, new RLDesignWidget), m_borders(new TRLBorders(this))
{
    static_cast<RLDesignWidget*>(widget())->setControl(this);
    TControlStyle style = ControlStyle();
    style.setFlag(csAcceptsControls, acceptsControls);
    style.setFlag(csSetCaption, false);
    SetControlStyle(style);
    connect(m_borders, &TRLBorders::Changed, this, &TRLCustomControl::contentChanged);
}

void TRLCustomControl::SetTransparent(bool on)
{
    m_transparent = on;
    contentChanged();
}

void TRLCustomControl::SetControlAlign(RL::TRLControlAlign align)
{
    m_controlAlign = align;
    SetAlign(standardAlign(align));
}

void TRLCustomControl::SetAlignment(RL::TRLTextAlignment alignment)
{
    m_alignment = alignment;
    contentChanged();
}

void TRLCustomControl::SetLayout(RL::TRLTextLayout layout)
{
    m_layout = layout;
    contentChanged();
}

void TRLCustomControl::SetAutoSize(bool on)
{
    m_autoSize = on;
    contentChanged();
}

void TRLCustomControl::SetWordWrap(bool on)
{
    m_wordWrap = on;
    contentChanged();
}

void TRLCustomControl::Loaded()
{
    TCustomControl::Loaded();
    AlignControls();
    if (widget())
        widget()->update();
}

void TRLCustomControl::SetParent(TWinControl* parent)
{
    TCustomControl::SetParent(parent);
    // Inside a report, group or sub-detail a band is laid out below the bands above it; inside
    // another band it lies along that band's top, as wide as it; anywhere else (a band dropped on
    // a plain form) it stays where it is put.
    if (isStackedInSite()) {
        const auto* site = qobject_cast<TRLCustomControl*>(parent);
        SetAlign(site && (site->stacksChildren() || site->isStackedInSite()) ? alTop : alNone);
    }
}

void TRLCustomControl::paintDesignFrame(QPainter& painter, const QRect& rect, const QString& title,
                                        const QColor& color) const
{
    // The nearest report among the parents decides.
    for (TWinControl* p = Parent(); p; p = p->Parent()) {
        const auto* control = qobject_cast<const TRLCustomControl*>(p);
        if (const std::optional<bool> shown = control ? control->designersShown() : std::nullopt) {
            if (!*shown)
                return;
            break;
        }
    }
    painter.save();
    QPen pen(color);
    pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    const QRect frame = rect.adjusted(0, 0, -1, -1);
    painter.drawLine(frame.topLeft(), frame.bottomLeft());
    painter.drawLine(frame.topRight(), frame.bottomRight());
    painter.drawLine(frame.bottomLeft(), frame.bottomRight());
    // Stacked bands share an edge: the band above has drawn it already.
    bool sharesTop = false;
    if (Parent() && Align() == alTop) {
        for (const TControl* c : Parent()->controls())
            sharesTop =
                sharesTop || (c != this && c->Align() == alTop && c->Visible() && c->Top() + c->Height() == Top());
    }
    if (!sharesTop)
        painter.drawLine(frame.topLeft(), frame.topRight());
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(9);
    painter.setFont(font);
    const QString caption = Name().isEmpty() ? title : Name() + QStringLiteral(": ") + title;
    painter.drawText(rect.adjusted(3, 0, -3, -1), Qt::AlignLeft | Qt::AlignBottom, caption);
    painter.restore();
}

void TRLCustomControl::paintDesign(QPainter& painter)
{
    const QRect all(0, 0, Width(), Height());
    if (!m_transparent)
        painter.fillRect(all, Color().toQColor());
    paintContent(painter, all);
    m_borders->paint(painter, all);
}

void TRLCustomControl::paintContent(QPainter& painter, const QRect& rect)
{
    paintText(painter, rect, designText());
}

void TRLCustomControl::paintText(QPainter& painter, const QRect& rect, const QString& text) const
{
    if (text.isEmpty())
        return;
    int flags = 0;
    switch (m_alignment) {
    case RL::taLeftJustify:
    case RL::taJustify:
        flags |= Qt::AlignLeft;
        break;
    case RL::taRightJustify:
        flags |= Qt::AlignRight;
        break;
    case RL::taCenter:
        flags |= Qt::AlignHCenter;
        break;
    }
    switch (m_layout) {
    case RL::tlTop:
    case RL::tlJustify:
        flags |= Qt::AlignTop;
        break;
    case RL::tlCenter:
        flags |= Qt::AlignVCenter;
        break;
    case RL::tlBottom:
        flags |= Qt::AlignBottom;
        break;
    }
    if (m_wordWrap)
        flags |= Qt::TextWordWrap;
    painter.save();
    painter.setFont(Font()->toQFont());
    painter.setPen(Font()->Color().toQColor());
    painter.setClipRect(rect);
    painter.drawText(rect, flags, text);
    painter.restore();
}

QSize TRLCustomControl::textExtent(const QString& text, int width) const
{
    const QFontMetrics fm(Font()->toQFont());
    if (m_wordWrap && width > 0)
        return fm.boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap, text).size();
    return fm.boundingRect(QRect(), 0, text.isEmpty() ? QStringLiteral(" ") : text).size();
}

void TRLCustomControl::adjustSize() {}

void TRLCustomControl::contentChanged()
{
    if (m_autoSize && !isLoading())
        adjustSize();
    if (widget())
        widget()->update();
}

void TRLCustomControl::colorChanged()
{
    // A colour given to the control itself (in the property editor, by a script while the report
    // prints) is meant to be seen: the control stops being transparent. A colour read from a
    // report file or taken from the parent leaves the file's Transparent as it is.
    if (!isLoading() && !ParentColor())
        m_transparent = false;
    TCustomControl::colorChanged();
    // The design view paints its own background, and none when transparent.
    if (widget()) {
        widget()->setAutoFillBackground(false);
        widget()->update();
    }
}

void TRLCustomControl::fontChanged()
{
    TCustomControl::fontChanged();
    contentChanged();
}

void TRLCustomControl::captionChanged()
{
    TCustomControl::captionChanged();
    contentChanged();
}
