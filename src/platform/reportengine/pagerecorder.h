#pragma once

#include "platform/pages/pageitem.h"

#include <QColor>
#include <QFont>

class TFont;
class TRLGraphicStorage;

// Records one page as display primitives while the bands print, turning fonts, pens and brushes
// into entries of the page storage's tables. Drawing happens in page pixels; `setOrigin` moves
// what follows (a band's top left corner).
class PageRecorder
{
public:
    PageRecorder(TRLGraphicStorage& storage, const QSizeF& pageSize);

    void setOrigin(const QPointF& origin) { m_origin = origin; }
    QPointF origin() const { return m_origin; }

    // `flags` are Qt alignment flags and Qt::TextWordWrap.
    void text(const QRectF& rect, const TFont& font, int flags, const QString& text, float angle = 0);
    void line(const QPointF& from, const QPointF& to, const QColor& color, qreal width,
              Qt::PenStyle style = Qt::SolidLine);
    // Outline `pen` (Qt::NoPen for none) and fill `brush` (Qt::NoBrush for none).
    void rect(const QRectF& rect, const QPen& pen, const QBrush& brush);
    void ellipse(const QRectF& rect, const QPen& pen, const QBrush& brush);
    void polygon(const QList<QPointF>& points, const QPen& pen, const QBrush& brush);
    // A picture given as encoded bytes, drawn into `rect`.
    void image(const QRectF& rect, const QByteArray& encoded);

    bool isEmpty() const { return m_page.items.empty(); }
    Pages::Page take();

    // The font a text of `font` is drawn with, for measuring.
    static QFont qfont(const TFont& font);

private:
    // A rectangle or ellipse drawn with a pen and filled with a brush.
    void filledShape(Pages::ItemKind kind, const QRectF& rect, const QPen& pen, const QBrush& brush);
    quint16 fontIndex(const TFont& font);
    quint16 penIndex(const QPen& pen);
    quint16 brushIndex(const QBrush& brush);

    TRLGraphicStorage& m_storage;
    Pages::Page m_page;
    QPointF m_origin;
    // The last font seen and its index: most texts of a band share one.
    const TFont* m_lastFont = nullptr;
    Pages::FontStyle m_lastStyle;
    quint16 m_lastFontIndex = 0;
};
