/*
 * TImage draws its TPicture on a PaintedWidget through a painter lambda. The picture's Changed
 * signal calls pictureChanged, which resizes the control to the picture under AutoSize and
 * repaints, while the display flags only repaint. The placement rules live in the static
 * drawPicture so other code can draw a picture the same way.
 */
#include "platform/controls/image.h"

#include "platform/controls/shape.h"

#include <QPainter>

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner, new PaintedWidget)
{
    static_cast<PaintedWidget*>(widget())->painter = [this](QWidget* w) { paint(w); };
    // The picture is a child of the control and is never replaced, so this one connection serves
    // for its lifetime.
    m_picture = new TPicture(this);
    connect(m_picture, &TPicture::Changed, this, &TImage::pictureChanged);
    SetBounds(0, 0, 105, 105);
}

void TImage::SetPicture(TPicture* picture)
{
    // Copies the content into the own picture rather than taking the pointer; assigning the
    // picture to itself is skipped.
    if (picture != m_picture)
        m_picture->Assign(picture);
}

void TImage::SetAutoSize(bool on)
{
    m_autoSize = on;
    // Turning AutoSize on resizes the control at once.
    pictureChanged();
}

void TImage::SetCenter(bool on)
{
    m_center = on;
    Repaint();
}

void TImage::SetProportional(bool on)
{
    m_proportional = on;
    Repaint();
}

void TImage::SetStretch(bool on)
{
    m_stretch = on;
    Repaint();
}

void TImage::SetTransparent(bool on)
{
    m_transparent = on;
    Repaint();
}

void TImage::Loaded()
{
    TGraphicControl::Loaded();
    // The AutoSize resize skipped while loading happens here.
    pictureChanged();
}

void TImage::pictureChanged()
{
    // An empty picture leaves the size alone.
    if (m_autoSize && !isLoading() && !m_picture->isEmpty())
        SetBounds(Left(), Top(), m_picture->Width(), m_picture->Height());
    Repaint();
}

void TImage::drawPicture(QPainter& p, const QRect& target, const QImage& image, bool stretch, bool proportional,
                         bool center)
{
    if (image.isNull())
        return;
    // Unscaled, the picture sits at its natural size in the top-left corner.
    QRect r(target.topLeft(), image.size());
    // Proportional alone only shrinks: into 100×50, an image of 200×100 becomes 100×50, one of
    // 40×20 stays 40×20. Stretch with Proportional also enlarges: 40×20 into 100×100 becomes
    // 100×50.
    if (stretch || (proportional && (image.width() > target.width() || image.height() > target.height()))) {
        QSize size = target.size();
        if (proportional)
            size = image.size().scaled(target.size(), Qt::KeepAspectRatio);
        r = QRect(target.topLeft(), size);
    }
    // Centring applies to the scaled rectangle as well.
    if (center)
        r.moveCenter(target.center());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(r, image);
}

void TImage::paint(QWidget* w)
{
    QPainter p(w);
    if (m_picture->isEmpty()) {
        // An empty image shows its outline while the form is designed.
        if (isDesigning()) {
            p.setPen(QPen(Qt::black, 1, Qt::DashLine));
            // The one-pixel rectangle is drawn one pixel smaller so its right and bottom edges
            // stay inside the widget.
            p.drawRect(w->rect().adjusted(0, 0, -1, -1));
        }
        return;
    }
    drawPicture(p, w->rect(), m_picture->image(), m_stretch, m_proportional, m_center);
}
