#pragma once

#include <QList>
#include <QString>

// One button of the component palette: the class it places, the name its components start from,
// its hint, and whether the component is non-visual (an icon button stands for it on the report).
struct PaletteEntry {
    const char* button;
    const char* className;
    const char* baseName; // "_Parametros" is a fixed name, not numbered
    const char* hint;
    bool nonVisual;
};

// The entries of the palette page with that index (0 to 8), in button order.
QList<PaletteEntry> paletteEntries(int tab);

// The name the entry's picture is drawn for: its class, or "_Parametros" for the parameters list.
QString paletteGlyphClass(const PaletteEntry& entry);
