/*
 * Draws barcode controls in the report designer: the code text is centred along the bottom, and
 * bars are drawn above it whose widths follow the bits of the text's UTF-8 bytes. The whole
 * drawing is turned 90 degrees for the vertical orientations. The data-aware subclass shows its
 * field name, or its own name, in brackets as the text.
 */
#include "platform/report/rlbarcode.h"

#include "platform/base/errors.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace {
constexpr int kDefaultWidth = 150;
constexpr int kDefaultHeight = 40;
}

TRLBarcode::TRLBarcode(TComponent* AOwner) : TRLCustomControl(AOwner, false)
{
    SetBounds(0, 0, kDefaultWidth, kDefaultHeight);
}

void TRLBarcode::SetBarColor(TColor color)
{
    m_barColor = color;
    contentChanged();
}

void TRLBarcode::SetBarcodeType(RL::TRLBarcodeType type)
{
    m_barcodeType = type;
    contentChanged();
}

void TRLBarcode::SetOrientation(RL::TRLBarcodeOrientation orientation)
{
    m_orientation = orientation;
    contentChanged();
}

void TRLBarcode::SetRatio(double ratio)
{
    // NaN, infinities and values outside the kMinRatio to kMaxRatio range throw without changing
    // the ratio.
    if (!std::isfinite(ratio) || ratio < kMinRatio || ratio > kMaxRatio)
        throw EConvertError(
            QStringLiteral("Ratio must be between %1 and %2, not %3").arg(kMinRatio).arg(kMaxRatio).arg(ratio));
    m_ratio = ratio;
    contentChanged();
}

void TRLBarcode::paintContent(QPainter& painter, const QRect& rect)
{
    const QString code = codeText();
    painter.save();
    painter.setFont(Font()->toQFont());
    const int textHeight = QFontMetrics(Font()->toQFont()).height();
    // Leaves a 2-pixel border and reserves one font line at the bottom for the text.
    QRect bars = rect.adjusted(2, 2, -2, -2 - textHeight);
    if (m_orientation != RL::boLeftToRight) {
        // Bars run along the height: draw in a turned frame.
        painter.translate(rect.center());
        painter.rotate(m_orientation == RL::boBottomToTop ? -90 : 90);
        // Width and height are swapped and centred on the origin, so the rotated frame fills the
        // control.
        const QRect turned(-rect.height() / 2, -rect.width() / 2, rect.height(), rect.width());
        bars = turned.adjusted(2, 2, -2, -2 - textHeight);
        painter.setPen(Font()->Color().toQColor());
        painter.drawText(turned, Qt::AlignHCenter | Qt::AlignBottom, code);
    } else {
        painter.setPen(Font()->Color().toQColor());
        painter.drawText(rect, Qt::AlignHCenter | Qt::AlignBottom, code);
    }
    // Narrow and wide bars from the bits of the text: a stand-in that changes with the code.
    const QColor barColor = m_barColor.toQColor();
    const int narrow = 1;
    // The ratio rounded, never below 2, so wide bars always differ from narrow ones.
    const int wide = std::max(2, int(std::lround(m_ratio)));
    int x = bars.left();
    const QByteArray bytes = code.toUtf8();
    for (int i = 0; x < bars.right() && !bytes.isEmpty(); ++i) {
        // Bit i is taken from byte i/8, lowest bit first, cycling through the bytes: byte 0x05
        // gives wide, narrow, wide, then narrow five times.
        const int bit = (bytes.at((i / 8) % bytes.size()) >> (i % 8)) & 1;
        const int w = bit ? wide : narrow;
        // Even steps draw a bar and odd steps leave a gap of the same width; the last bar is cut
        // at the right edge.
        if (i % 2 == 0)
            painter.fillRect(QRect(x, bars.top(), std::min(w, bars.right() - x), bars.height()), barColor);
        x += w;
    }
    painter.restore();
}

TRLDBBarcode::TRLDBBarcode(TComponent* AOwner) : TRLBarcode(AOwner) {}

void TRLDBBarcode::SetDataSource(TDataSource* source)
{
    m_dataLink.setDataSource(source);
    contentChanged();
}

void TRLDBBarcode::SetDataField(const QString& field)
{
    m_dataLink.setDataField(field);
    contentChanged();
}

QString TRLDBBarcode::codeText() const
{
    // Returns "[Price]" for the field Price, or the control's name in brackets when no field is
    // set.
    return QLatin1Char('[') + (DataField().isEmpty() ? Name() : DataField()) + QLatin1Char(']');
}
