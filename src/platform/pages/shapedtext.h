#pragma once

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QRawFont>
#include <QRectF>

#include <memory>
#include <vector>

class QPainter;

// Draws the texts of prepared pages as glyph runs instead of laying each one out again: a long
// report repeats the same words and numbers thousands of times, and laying out a text (shaping)
// is most of what drawing it costs. Each font's characters and each pair of them are laid out
// once; a one-line text of them is then put together from those steps, where the glyphs stand
// exactly where a layout of the whole text puts them (kerning comes with the pairs). Texts of one
// font and colour are queued and drawn as one glyph run, so a page writer gets a few long runs
// instead of a run per text.
//
// Only what is laid out the same way piece by piece is taken: one line that fits its box, of
// characters the font itself has in the Latin ranges, without leading or trailing blanks or
// decorations. Anything else is refused and drawn as before by the caller.
class ShapedText
{
public:
    ShapedText();
    ~ShapedText();

    // Queues `text` where QPainter::drawText(rect, flags, text) would draw it with `font` (the
    // painter's device decides the font's metrics). `fontKey` names the font for the cache.
    // False, with nothing queued, for a text this cannot draw so.
    bool add(QPainter& painter, int fontKey, const QFont& font, const QColor& color, const QRectF& rect, int flags,
             const QString& text);
    // Whether something drawn in `rect` could cover queued text, which must then be drawn first.
    bool covers(const QRectF& rect) const { return !m_pending.isEmpty() && m_pending.intersects(rect); }
    // Draws the queued texts.
    void flush(QPainter& painter);

private:
    struct Face;
    // Queued glyphs of one font and colour, in page pixels.
    struct Batch {
        const Face* face;
        QRgb rgba;
        std::vector<quint32> glyphs;
        std::vector<QPointF> positions;
    };

    Face* faceFor(QPainter& painter, int fontKey, const QFont& font);

    QHash<int, std::shared_ptr<Face>> m_faces;
    // The face of the last text (a band's texts mostly share one).
    Face* m_face = nullptr;
    int m_faceKey = 0;
    std::vector<Batch> m_batches;
    size_t m_batch = 0; // the batch the last text went to
    QRectF m_pending;   // where the queued texts stand
    // The text being added: its glyphs and their places along the line.
    std::vector<quint32> m_glyphs;
    std::vector<qreal> m_xs;
};
