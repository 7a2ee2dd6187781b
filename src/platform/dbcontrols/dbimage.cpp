/*
 * Loads the linked field's bytes into a QImage and paints it inside an optional frame. Both
 * data-link callbacks lead to loadPicture, which first clears the image, so bytes that are no
 * picture paint as empty. paint then draws the image, or, with no field bound, a caption.
 */
#include "platform/dbcontrols/dbimage.h"

#include "platform/controls/image.h"
#include "platform/controls/shape.h"
#include "platform/db/field.h"

#include <QPainter>

TDBImage::TDBImage(TComponent* AOwner) : TCustomControl(AOwner, new PaintedWidget)
{
    // The widget calls back into paint on each repaint, so drawing always follows the state held
    // here.
    static_cast<PaintedWidget*>(widget())->painter = [this](QWidget* w) { paint(w); };
    m_link = new TFieldDataLink(this);
    m_link->onDataChange = [this] { loadPicture(); };
    m_link->onActiveChange = [this] { loadPicture(); };
    SetColor(Colors::clWindow);
    SetParentColor(false);
    SetTabStop(true);
    SetBounds(0, 0, 105, 105);
}

void TDBImage::loadPicture()
{
    m_image = QImage();
    if (TField* f = m_link->field()) {
        const QByteArray bytes = f->AsBytes();
        // A picture stored with its graphic class name first (as report pictures are) is read too.
        if (!m_image.loadFromData(bytes) && bytes.size() > 1) {
            // Byte 0 is the length of the name; the picture starts after the name and 4 more
            // bytes. A length of 6 puts it at offset 11, read only when the bytes run past it.
            const int nameLength = quint8(bytes.at(0));
            if (bytes.size() > 1 + nameLength + 4)
                m_image.loadFromData(bytes.mid(1 + nameLength + 4));
        }
    }
    Repaint();
}

void TDBImage::SetBorderStyle(Controls::TBorderStyle s)
{
    m_borderStyle = s;
    Repaint();
}

void TDBImage::SetCenter(bool on)
{
    m_center = on;
    Repaint();
}

void TDBImage::SetProportional(bool on)
{
    m_proportional = on;
    Repaint();
}

void TDBImage::SetStretch(bool on)
{
    m_stretch = on;
    Repaint();
}

void TDBImage::paint(QWidget* w)
{
    QPainter p(w);
    p.fillRect(w->rect(), Color().toQColor());
    QRect inner = w->rect();
    if (m_borderStyle == Controls::bsSingle) {
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawRect(inner.adjusted(0, 0, -1, -1));
        // Keeps the picture 2 pixels clear of the frame on each side.
        inner.adjust(2, 2, -2, -2);
    }
    if (!m_image.isNull()) {
        TImage::drawPicture(p, inner, m_image, m_stretch, m_proportional, m_center);
    } else if (!m_link->field()) {
        p.setPen(Qt::black);
        p.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, DataField().isEmpty() ? Name() : DataField());
    }
}
