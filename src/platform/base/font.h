/*
 * Holds a font as streamed properties: Charset, Color, Height, Name, Pitch and Style. Size is
 * computed from Height and marked STORED false, so streams keep only the height. The setters and
 * Assign emit Changed when a stored value changes.
 */
#pragma once

#include "platform/base/color.h"
#include "platform/base/persistent.h"

#include <QFont>

// A font as reports store it: Height in pixels at 96 dots per inch (negative: character height
// without internal leading, the usual form), Size in points derived from it.
class TFont : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(qint32 Charset READ Charset WRITE SetCharset)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(qint32 Height READ Height WRITE SetHeight)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TFontPitch Pitch READ Pitch WRITE SetPitch)
    Q_PROPERTY(qint32 Size READ Size WRITE SetSize STORED false)
    Q_PROPERTY(TFontStyles Style READ Style WRITE SetStyle)

public:
    // Bit values, so styles combine in TFontStyles, for example fsBold | fsItalic = 0x3.
    enum TFontStyle {
        fsBold = 0x1,
        fsItalic = 0x2,
        fsUnderline = 0x4,
        fsStrikeOut = 0x8
    };
    Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
    Q_FLAG(TFontStyles)
    enum TFontPitch {
        fpDefault,
        fpVariable,
        fpFixed
    };
    Q_ENUM(TFontPitch)

    static constexpr int kPixelsPerInch = 96;
    static constexpr qint32 kDefaultCharset = 1;

    Q_INVOKABLE explicit TFont(QObject* parent = nullptr);

    qint32 Charset() const { return m_charset; }
    void SetCharset(qint32 v);
    TColor Color() const { return m_color; }
    void SetColor(TColor v);
    qint32 Height() const { return m_height; }
    void SetHeight(qint32 v);
    QString Name() const { return m_name; }
    void SetName(const QString& v);
    TFontPitch Pitch() const { return m_pitch; }
    void SetPitch(TFontPitch v);
    qint32 Size() const;
    void SetSize(qint32 points);
    TFontStyles Style() const { return m_style; }
    void SetStyle(TFontStyles v);

    QFont toQFont() const;
    void Assign(const TPersistent* source) override;
    bool operator==(const TFont& other) const;

Q_SIGNALS:
    // Emitted by every setter and by Assign when a stored value actually changes.
    void Changed();

private:
    qint32 m_charset = kDefaultCharset;
    TColor m_color = Colors::clWindowText;
    // -11 pixels, which Size reads as 8 points.
    qint32 m_height = -11;
    QString m_name = QStringLiteral("MS Sans Serif");
    TFontPitch m_pitch = fpDefault;
    TFontStyles m_style;
};

// Defines operator| for TFontStyle values outside the class, so combinations yield TFontStyles.
Q_DECLARE_OPERATORS_FOR_FLAGS(TFont::TFontStyles)
