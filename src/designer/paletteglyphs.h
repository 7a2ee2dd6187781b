#pragma once

#include <QByteArray>
#include <QString>

// The palette's button pictures as paletteGlyph draws them at kPredrawnGlyphSize, drawn once when
// the program is built (the generator tessary-palette-glyphs) and compiled in: drawing them at
// start-up costs a font lookup for every text size a pictogram uses, more than the rest of the
// main window's build. Each picture is a PNG file holding the image's premultiplied pixels as
// they are (read it back with reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied)).
inline constexpr int kPredrawnGlyphSize = 24;

// The PNG of the picture of `className` on palette page `tab`; empty when none was drawn.
QByteArray predrawnPaletteGlyph(int tab, const QString& className);
