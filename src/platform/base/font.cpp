/*
 * Implements TFont's setters, its conversion between pixel height and point size, its mapping to a
 * QFont, and copying from another font. Each setter stores a value and emits Changed only when the
 * value differs, and SetSize goes through SetHeight, so observers see one Changed per effective
 * change.
 */
#include "platform/base/font.h"

#include <cmath>

TFont::TFont(QObject* parent) : TPersistent(parent) {}

void TFont::SetCharset(qint32 v)
{
    if (m_charset != v) {
        m_charset = v;
        Q_EMIT Changed();
    }
}

void TFont::SetColor(TColor v)
{
    if (m_color != v) {
        m_color = v;
        Q_EMIT Changed();
    }
}

void TFont::SetHeight(qint32 v)
{
    if (m_height != v) {
        m_height = v;
        Q_EMIT Changed();
    }
}

void TFont::SetName(const QString& v)
{
    if (m_name != v) {
        m_name = v;
        Q_EMIT Changed();
    }
}

void TFont::SetPitch(TFontPitch v)
{
    if (m_pitch != v) {
        m_pitch = v;
        Q_EMIT Changed();
    }
}

qint32 TFont::Size() const
{
    // Points from pixels, rounded half away from zero as MulDiv does.
    const double points = -double(m_height) * 72.0 / kPixelsPerInch;
    return qint32(std::lround(points));
}

void TFont::SetSize(qint32 points)
{
    // Example: 8 points gives 8 * 96 / 72 = 10.67, rounded to 11 and stored negated as Height -11.
    SetHeight(-qint32(std::lround(double(points) * kPixelsPerInch / 72.0)));
}

void TFont::SetStyle(TFontStyles v)
{
    if (m_style != v) {
        m_style = v;
        Q_EMIT Changed();
    }
}

QFont TFont::toQFont() const
{
    QFont font(m_name);
    // Fonts that do not exist here fall back to a sans face of the same height.
    font.setStyleHint(m_pitch == fpFixed ? QFont::Monospace : QFont::SansSerif);
    // Pixel size uses the magnitude of Height, so positive and negative heights give the same
    // size, and Height 0 gives 1 pixel; Charset and Color are not carried into the QFont.
    font.setPixelSize(std::max(1, std::abs(m_height)));
    font.setBold(m_style.testFlag(fsBold));
    font.setItalic(m_style.testFlag(fsItalic));
    font.setUnderline(m_style.testFlag(fsUnderline));
    font.setStrikeOut(m_style.testFlag(fsStrikeOut));
    return font;
}

void TFont::Assign(const TPersistent* source)
{
    if (auto* other = qobject_cast<const TFont*>(source)) {
        // An equal font returns without a signal; otherwise all six fields are copied and Changed
        // fires once rather than once per field as the setters would.
        if (*this == *other)
            return;
        m_charset = other->m_charset;
        m_color = other->m_color;
        m_height = other->m_height;
        m_name = other->m_name;
        m_pitch = other->m_pitch;
        m_style = other->m_style;
        Q_EMIT Changed();
        return;
    }
    // Sources that are not fonts, nullptr included, are left to the base class.
    TPersistent::Assign(source);
}

bool TFont::operator==(const TFont& other) const
{
    return m_charset == other.m_charset && m_color == other.m_color && m_height == other.m_height
           && m_name == other.m_name && m_pitch == other.m_pitch && m_style == other.m_style;
}
