#pragma once

#include <QImage>
#include <QString>

// The palette's button pictures as paletteGlyph draws them at kPredrawnGlyphSize, drawn once when
// the program is built (the generator tessary-palette-glyphs) and compiled in: drawing them at
// start-up costs a font lookup for every text size a pictogram uses, more than the rest of the
// main window's build. The pixels are compiled in as they are, nothing to decode.
inline constexpr int kPredrawnGlyphSize = 24;

// The picture of `className` on palette page `tab` (premultiplied ARGB, reading the compiled-in
// pixels in place: copy it to keep it); null when none was drawn.
QImage predrawnPaletteGlyph(int tab, const QString& className);
