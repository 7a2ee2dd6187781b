/*
 * Paints images into a control's rectangle: TRLCustomImage holds the Center, Scaled and Stretch
 * flags and the painting shared by both subclasses. TRLImage owns a picture of its own, and
 * TRLDBImage owns a picture plus a data link to a source and field. Setters and picture changes
 * call contentChanged so the view repaints.
 */
#include "platform/report/rlimage.h"

#include <QPainter>

namespace {
constexpr int kDefaultSize = 105;
}

TRLCustomImage::TRLCustomImage(TComponent* AOwner) : TRLCustomControl(AOwner, false)
{
    SetBounds(0, 0, kDefaultSize, kDefaultSize);
}

void TRLCustomImage::SetCenter(bool on)
{
    m_center = on;
    contentChanged();
}

void TRLCustomImage::SetScaled(bool on)
{
    m_scaled = on;
    contentChanged();
}

void TRLCustomImage::SetStretch(bool on)
{
    m_stretch = on;
    contentChanged();
}

// A null image draws a dashed box with crossed diagonals and the placeholder label in a white box
// at its centre. Otherwise, Stretch fills the rectangle and wins over Scaled. Scaled fits within
// the rectangle keeping the aspect ratio, and without either flag the image keeps its natural size
// at the top-left. Center moves the result to the middle unless stretching.
void TRLCustomImage::paintImage(QPainter& painter, const QRect& rect, const QImage& image,
                                const QString& placeholder) const
{
    if (image.isNull()) {
        painter.save();
        QPen pen(QColor(128, 128, 128));
        pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        painter.drawLine(rect.topLeft(), rect.bottomRight());
        painter.drawLine(rect.bottomLeft(), rect.topRight());
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(9);
        painter.setFont(font);
        painter.setPen(QColor(80, 80, 80));
        const QRect textRect = painter.fontMetrics().boundingRect(placeholder).adjusted(-2, -1, 2, 1);
        // Subtracting the text box's centre from the rectangle's centre places the label box
        // centred in the control.
        QRect box(rect.center() - textRect.center(), textRect.size());
        painter.fillRect(box, Qt::white);
        painter.drawText(box, Qt::AlignCenter, placeholder);
        painter.restore();
        return;
    }
    QRect target(rect.topLeft(), image.size());
    if (m_stretch) {
        target = rect;
    } else if (m_scaled) {
        // A 200x100 image in a 100x100 rectangle scales to 100x50. Centred, it then sits 25 pixels
        // down.
        target.setSize(image.size().scaled(rect.size(), Qt::KeepAspectRatio));
    }
    if (m_center && !m_stretch)
        target.moveCenter(rect.center());
    painter.save();
    // The clip keeps an image larger than the control from painting outside it.
    painter.setClipRect(rect);
    painter.drawImage(target, image);
    painter.restore();
}

TRLImage::TRLImage(TComponent* AOwner) : TRLCustomImage(AOwner), m_picture(new TPicture(this))
{
    connect(m_picture, &TPicture::Changed, this, &TRLImage::contentChanged);
}

void TRLImage::paintContent(QPainter& painter, const QRect& rect)
{
    paintImage(painter, rect, m_picture->image(), Name().isEmpty() ? QStringLiteral("Image") : Name());
}

void TRLImage::adjustSize()
{
    // An empty picture leaves the bounds as they are. Otherwise the control takes the picture's
    // size and keeps its position.
    if (!m_picture->isEmpty())
        SetBounds(Left(), Top(), m_picture->Width(), m_picture->Height());
}

TRLDBImage::TRLDBImage(TComponent* AOwner) : TRLCustomImage(AOwner), m_picture(new TPicture(this))
{
    connect(m_picture, &TPicture::Changed, this, &TRLDBImage::contentChanged);
}

void TRLDBImage::SetDataSource(TDataSource* source)
{
    m_dataLink.setDataSource(source);
    contentChanged();
}

void TRLDBImage::SetDataField(const QString& field)
{
    m_dataLink.setDataField(field);
    contentChanged();
}

void TRLDBImage::paintContent(QPainter& painter, const QRect& rect)
{
    // The placeholder shows the bound field in brackets, or the control's name when no field is
    // set.
    const QString source = DataField().isEmpty() ? Name() : DataField();
    paintImage(painter, rect, m_picture->image(), QLatin1Char('[') + source + QLatin1Char(']'));
}
