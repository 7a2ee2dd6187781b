#pragma once

#include <QImage>
#include <QString>

// The picture of a palette button, drawn in code at start-up so that every button of the palette
// shares one style: a pictogram of what the class is (text, box, list, grid, bars, pages, a
// database cylinder, a magnifier for queries, stacked strips for bands), tinted by its palette
// page, with a small cylinder in the corner for data-aware classes. `className` is the placed
// class; `tab` the palette page's index (0 to 8); `size` the square's side in pixels.
QImage paletteGlyph(const QString& className, int tab, int size = 24);
