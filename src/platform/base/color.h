#pragma once

#include <QColor>
#include <QMetaType>

// A colour as reports store it: 0x00BBGGRR for plain colours, 0xFF0000nn for the system colour nn,
// clNone and clDefault for "no colour" and "the control's own colour".
struct TColor {
    qint32 value = 0;

    constexpr TColor() = default;
    constexpr TColor(qint32 v) : value(v) {}
    constexpr operator qint32() const { return value; }
    friend constexpr bool operator==(TColor a, TColor b) { return a.value == b.value; }

    bool isSystemColor() const { return quint32(value) >= 0xFF000000u; }
    // The screen colour; system colours take the classic desktop scheme.
    QColor toQColor() const;
    static TColor fromQColor(const QColor& color);
};
Q_DECLARE_METATYPE(TColor)

namespace Colors {
inline constexpr qint32 clSystemColor = qint32(0xFF000000u);
inline constexpr qint32 clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                        clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                        clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                        clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF,
                        clNone = 0x1FFFFFFF, clDefault = 0x20000000;
inline constexpr qint32 clBtnFace = clSystemColor | 15, clWindow = clSystemColor | 5, clWindowText = clSystemColor | 8,
                        clBtnText = clSystemColor | 18, clHighlight = clSystemColor | 13,
                        clHighlightText = clSystemColor | 14, clInfoBk = clSystemColor | 24,
                        clInfoText = clSystemColor | 23, clGrayText = clSystemColor | 17,
                        clAppWorkSpace = clSystemColor | 12;
}

// Registers the colour names with the stream layer; called once by registerBaseTypes().
void registerColorIdents();
