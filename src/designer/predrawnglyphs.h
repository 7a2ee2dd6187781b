#pragma once

#include <QImage>
#include <QString>
#include <QStyle>

// The pictures the main window shows first, drawn once when the program is built (the generator
// tessary-glyphs) and compiled in as pixels, nothing to decode: drawing the palette's pictures at
// start-up costs a font lookup for every text size a pictogram uses, and the toolbar's standard
// icons a read of every size of their picture files, together more than the rest of the main
// window's build. Images are premultiplied ARGB reading the compiled-in pixels in place: copy one
// to keep it.

// The palette buttons' pictures as paletteGlyph draws them, at this size.
inline constexpr int kPredrawnGlyphSize = 24;

// The picture of `className` on palette page `tab`; null when none was drawn.
QImage predrawnPaletteGlyph(int tab, const QString& className);

// The toolbar's standard icons, as standardIcon(which).pixmap(size, size) gives them where the
// standard icons are the style's built-in pictures (standardIconsAreBuiltIn), at this size.
inline constexpr int kPredrawnToolbarGlyphSize = 20;
inline constexpr QStyle::StandardPixmap kPredrawnStandardIcons[] = {
    QStyle::SP_FileIcon,  QStyle::SP_DialogCloseButton, QStyle::SP_DialogSaveButton, QStyle::SP_FileDialogDetailedView,
    QStyle::SP_MediaPlay, QStyle::SP_MediaStop,
};

// The standard icon `which` drawn at kPredrawnToolbarGlyphSize; null when it is not one of them.
QImage predrawnStandardGlyph(QStyle::StandardPixmap which);
