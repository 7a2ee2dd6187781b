#include "platform/pages/shapedtext.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <limits>

namespace {

// Characters laid out alike alone and in a text: printable ASCII and the Latin-1 and Latin
// Extended-A letters. Scripts whose shaping joins or reorders characters are not among them.
constexpr char16_t kPlainEnd = 0x180;
bool isPlainLatin(char16_t c)
{
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c < kPlainEnd);
}

// `text` laid out by Qt on one line of unbounded width, as drawText lays out a line.
struct LineLayout {
    QTextLayout layout;
    QTextLine line;

    LineLayout(const QString& text, const QFont& font, QPaintDevice* device) : layout(text, font, device)
    {
        layout.setCacheEnabled(true);
        layout.beginLayout();
        line = layout.createLine();
        line.setLineWidth(0x01000000);
        layout.endLayout();
    }

    // The one glyph run, or an empty one when the text took several (a fallback font).
    QGlyphRun onlyRun() const
    {
        const QList<QGlyphRun> runs = layout.glyphRuns();
        return runs.size() == 1 ? runs.first() : QGlyphRun();
    }
};

// A pair's step not looked at yet, and one that cannot be put together from its characters.
constexpr float kUnknownStep = std::numeric_limits<float>::infinity();
constexpr float kNotComposable = std::numeric_limits<float>::quiet_NaN();

} // namespace

// One font as the painter's device draws it: its glyph for each character, each character's
// advance, and the step from one character to the next of each pair seen (advance and kerning),
// in tables indexed by the characters, filled as texts need them.
struct ShapedText::Face {
    enum class State : quint8 {
        Unknown,
        Usable,
        Refused
    };
    struct Char {
        quint32 glyph = 0;
        float advance = 0;
        State state = State::Unknown;
    };

    bool usable = false;
    QRawFont raw;
    qreal ascent = 0;
    qreal height = 0;
    QFont font;
    QPaintDevice* device = nullptr;
    std::vector<Char> chars = std::vector<Char>(kPlainEnd);
    // steps[a][b]: from character a to character b; a row is made when a first leads a pair.
    std::vector<std::unique_ptr<float[]>> steps = std::vector<std::unique_ptr<float[]>>(kPlainEnd);

    bool usableChar(char16_t c)
    {
        Char& ch = chars[c];
        if (ch.state != State::Unknown)
            return ch.state == State::Usable;
        ch.state = State::Refused;
        if (c == u' ') {
            ch.state = State::Usable; // a blank's glyph comes with its pairs; no text ends in one
        } else {
            const LineLayout one(QString(QChar(c)), font, device);
            const QGlyphRun run = one.onlyRun();
            if (run.glyphIndexes().size() == 1 && run.rawFont() == raw && run.glyphIndexes().first() != 0) {
                ch.glyph = run.glyphIndexes().first();
                ch.advance = float(one.line.naturalTextWidth());
                ch.state = State::Usable;
            }
        }
        return ch.state == State::Usable;
    }

    // The step from `a` to `b` in a text; NaN when the two are not drawn as two glyphs of this
    // font (a ligature, a fallback font).
    float step(char16_t a, char16_t b)
    {
        std::unique_ptr<float[]>& row = steps[a];
        if (!row) {
            row = std::make_unique<float[]>(kPlainEnd);
            std::fill_n(row.get(), kPlainEnd, kUnknownStep);
        }
        float& found = row[b];
        if (found == kUnknownStep) {
            const QChar pair[2] = {QChar(a), QChar(b)};
            const LineLayout two(QString(pair, 2), font, device);
            const QGlyphRun run = two.onlyRun();
            found = kNotComposable;
            if (run.rawFont() == raw && run.glyphIndexes().size() == 2 && run.positions().size() == 2) {
                found = float(run.positions()[1].x() - run.positions()[0].x());
                // The blank's glyph is learnt from a pair it stands in.
                if (b == u' ')
                    chars[b].glyph = run.glyphIndexes()[1];
                if (a == u' ')
                    chars[a].glyph = run.glyphIndexes()[0];
            }
        }
        return found;
    }
};

ShapedText::ShapedText() = default;
ShapedText::~ShapedText() = default;

ShapedText::Face* ShapedText::faceFor(QPainter& painter, int fontKey, const QFont& font)
{
    auto it = m_faces.find(fontKey);
    if (it != m_faces.end())
        return it->get();
    auto face = std::make_shared<Face>();
    face->font = font;
    face->device = painter.device();
    // Underlined and struck-out texts are drawn with their lines by drawText.
    if (!font.underline() && !font.strikeOut() && !font.overline()) {
        const LineLayout probe(QStringLiteral("x"), font, face->device);
        const QGlyphRun run = probe.onlyRun();
        if (run.glyphIndexes().size() == 1) {
            face->raw = run.rawFont();
            face->ascent = probe.line.ascent();
            // The line's own height, as drawText aligns by it (QTextLine::height() rounds it up).
            face->height = probe.line.ascent() + probe.line.descent();
            face->usable = face->raw.isValid();
        }
    }
    return m_faces.insert(fontKey, face)->get();
}

bool ShapedText::add(QPainter& painter, int fontKey, const QFont& font, const QColor& color, const QRectF& rect,
                     int flags, const QString& text)
{
    const qsizetype n = text.size();
    if (n == 0 || text.front() == u' ' || text.back() == u' ')
        return false;
    if (!m_face || fontKey != m_faceKey) {
        m_face = faceFor(painter, fontKey, font);
        m_faceKey = fontKey;
    }
    Face* face = m_face;
    if (!face->usable || face->height > rect.height())
        return false; // a box lower than a line: drawText clips the text to it

    // The glyphs' places along the line, from the start of the first.
    m_glyphs.resize(size_t(n));
    m_xs.resize(size_t(n));
    qreal x = 0;
    char16_t previous = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (!isPlainLatin(c) || !face->usableChar(c))
            return false;
        if (i > 0) {
            const float step = face->step(previous, c);
            if (std::isnan(step))
                return false;
            x += step;
        }
        m_glyphs[size_t(i)] = face->chars[c].glyph;
        m_xs[size_t(i)] = x;
        previous = c;
    }
    const qreal width = x + face->chars[previous].advance;
    if (width > rect.width())
        return false; // wrapped or clipped by drawText

    // Where drawText puts the line in its box.
    qreal xoff = 0, yoff = 0;
    if (flags & Qt::AlignRight)
        xoff = rect.width() - width;
    else if (flags & Qt::AlignHCenter)
        xoff = (rect.width() - width) / 2;
    if (flags & Qt::AlignBottom)
        yoff = rect.height() - face->height;
    else if (flags & Qt::AlignVCenter)
        yoff = (rect.height() - face->height) / 2;
    const qreal left = rect.x() + xoff, top = rect.y() + yoff, baseline = top + face->ascent;

    const QRgb rgba = color.rgba();
    if (m_batch >= m_batches.size() || m_batches[m_batch].face != face || m_batches[m_batch].rgba != rgba) {
        m_batch = 0;
        while (m_batch < m_batches.size() && (m_batches[m_batch].face != face || m_batches[m_batch].rgba != rgba))
            ++m_batch;
        if (m_batch == m_batches.size())
            m_batches.push_back(Batch{face, rgba, {}, {}});
    }
    Batch& batch = m_batches[m_batch];
    batch.glyphs.insert(batch.glyphs.end(), m_glyphs.begin(), m_glyphs.end());
    for (qreal at : m_xs)
        batch.positions.emplace_back(left + at, baseline);
    if (m_pending.isNull())
        m_pending = QRectF(left, top, width, face->height);
    else
        m_pending = m_pending.united(QRectF(left, top, width, face->height));
    return true;
}

void ShapedText::flush(QPainter& painter)
{
    for (const Batch& batch : m_batches) {
        QGlyphRun run;
        run.setRawFont(batch.face->raw);
        run.setGlyphIndexes(QList<quint32>(batch.glyphs.begin(), batch.glyphs.end()));
        run.setPositions(QList<QPointF>(batch.positions.begin(), batch.positions.end()));
        painter.setPen(QPen(QColor::fromRgba(batch.rgba)));
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    m_batches.clear();
    m_batch = 0;
    m_pending = QRectF();
}
