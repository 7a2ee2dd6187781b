/*
 * Converts TColor values to and from QColor and registers the named colour constants so they can
 * be stored by name. A plain colour keeps red in the low byte, green in the next and blue in the
 * third. A system colour looks up an RGB value in kSystemRgb by its low byte. clNone becomes
 * transparent and clDefault an invalid QColor.
 */
#include "platform/base/color.h"

#include "platform/base/integerconsts.h"

#include <array>

namespace {
using namespace Colors;

constexpr std::array<IntegerIdent, 52> kColorNames{{
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"},
    {0xF0CAA6, "clSkyBlue"},
    {0xF0FBFF, "clCream"},
    {0xA4A0A0, "clMedGray"},
    {clSystemColor | 0, "clScrollBar"},
    {clSystemColor | 1, "clBackground"},
    {clSystemColor | 2, "clActiveCaption"},
    {clSystemColor | 3, "clInactiveCaption"},
    {clSystemColor | 4, "clMenu"},
    {clSystemColor | 5, "clWindow"},
    {clSystemColor | 6, "clWindowFrame"},
    {clSystemColor | 7, "clMenuText"},
    {clSystemColor | 8, "clWindowText"},
    {clSystemColor | 9, "clCaptionText"},
    {clSystemColor | 10, "clActiveBorder"},
    {clSystemColor | 11, "clInactiveBorder"},
    {clSystemColor | 12, "clAppWorkSpace"},
    {clSystemColor | 13, "clHighlight"},
    {clSystemColor | 14, "clHighlightText"},
    {clSystemColor | 15, "clBtnFace"},
    {clSystemColor | 16, "clBtnShadow"},
    {clSystemColor | 17, "clGrayText"},
    {clSystemColor | 18, "clBtnText"},
    {clSystemColor | 19, "clInactiveCaptionText"},
    {clSystemColor | 20, "clBtnHighlight"},
    {clSystemColor | 21, "cl3DDkShadow"},
    {clSystemColor | 22, "cl3DLight"},
    {clSystemColor | 23, "clInfoText"},
    {clSystemColor | 24, "clInfoBk"},
    {clSystemColor | 26, "clHotLight"},
    {clSystemColor | 27, "clGradientActiveCaption"},
    {clSystemColor | 28, "clGradientInactiveCaption"},
    {clSystemColor | 29, "clMenuHighlight"},
    {clSystemColor | 30, "clMenuBar"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
}};

// The classic desktop scheme, 0x00RRGGBB, indexed by system colour number.
constexpr std::array<quint32, 31> kSystemRgb{{
    0xC8C8C8, 0x3A6EA5, 0x0A246A, 0x808080, 0xD4D0C8, 0xFFFFFF, 0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xD4D0C8,
    0xD4D0C8, 0x808080, 0x0A246A, 0xFFFFFF, 0xD4D0C8, 0x808080, 0x808080, 0x000000, 0xD4D0C8, 0xFFFFFF, 0x404040,
    0xD4D0C8, 0x000000, 0xFFFFE1, 0xB5B5B5, 0x0000FF, 0xA6CAF0, 0xC0C0C0, 0x316AC5, 0xECE9D8,
}};
}

QColor TColor::toQColor() const
{
    if (value == clNone)
        return QColor(Qt::transparent);
    if (value == clDefault)
        return QColor();
    if (isSystemColor()) {
        // An index past the 31 entries of the table gives 0, which is black.
        const quint32 index = quint32(value) & 0xFFu;
        const quint32 rgb = index < kSystemRgb.size() ? kSystemRgb[index] : 0;
        // kSystemRgb uses 0x00RRGGBB, the layout QRgb expects, not the byte order of a plain
        // TColor.
        return QColor(QRgb(rgb));
    }
    const quint32 v = quint32(value);
    // For example 0x0080FF gives red 0xFF, green 0x80 and blue 0x00.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

TColor TColor::fromQColor(const QColor& color)
{
    // An invalid QColor maps back to clDefault to match toQColor, but transparent does not come
    // back as clNone, since only validity and the RGB channels are read.
    if (!color.isValid())
        return TColor(clDefault);
    return TColor(qint32(color.red() | (color.green() << 8) | (color.blue() << 16)));
}

void registerColorIdents()
{
    // Hands the 52 value and name pairs to the integer-constant registry under TColor's metatype.
    registerIntegerConsts(QMetaType::fromType<TColor>(), kColorNames);
}
