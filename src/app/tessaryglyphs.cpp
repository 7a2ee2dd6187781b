// Draws the pictures the main window shows first, the component palette's (paletteGlyph, for the
// class of each entry of each page) and the toolbar's standard icons, and writes their pixels into
// a C++ source that defines predrawnPaletteGlyph and predrawnStandardGlyph, so the designer shows
// them without drawing them at start-up.
//
//   tessary-glyphs OUTPUT.cpp

#include "designer/paletteentry.h"
#include "designer/paletteicons.h"
#include "designer/predrawnglyphs.h"
#include "platform/base/wholefile.h"
#include "platform/controls/standardicons.h"

#include <QApplication>
#include <QIcon>
#include <QImage>

#include <cstdio>

namespace {

// Appends the image's pixels as the array `name`: words of the image's own layout, in this
// machine's byte order, as the program reads them.
void appendPixels(QByteArray& out, const QByteArray& name, const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QByteArray pixels(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    out += "alignas(4) const unsigned char " + name + "[] = {";
    for (qsizetype i = 0; i < pixels.size(); ++i)
        out += (i % 32 ? "" : "\n    ") + QByteArray::number(quint8(pixels[i])) + ',';
    out += "\n};\n";
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessary-glyphs OUTPUT.cpp\n");
        return 2;
    }
    // Painting into images needs no window system; the pictures are the same as on a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The standard icons as a desktop without an icon theme of its own shows them.
    QApplication::setStyle(QStringLiteral("fusion"));
    QIcon::setThemeName(QStringLiteral("hicolor"));
    if (!standardIconsAreBuiltIn()) {
        std::fprintf(stderr, "tessary-glyphs: the standard icons are not the style's built-in pictures\n");
        return 1;
    }

    QByteArray data;
    QByteArray palette;
    int count = 0;
    for (int tab = 0; tab < 9; ++tab) {
        for (const PaletteEntry& entry : paletteEntries(tab)) {
            const QString className = paletteGlyphClass(entry);
            const QByteArray name = "glyph" + QByteArray::number(count++);
            const QImage image = paletteGlyph(className, tab, kPredrawnGlyphSize);
            appendPixels(data, name, image);
            palette += "    {" + QByteArray::number(tab) + ", \"" + className.toLatin1() + "\", " + name + "},\n";
        }
    }
    QByteArray toolbar;
    for (QStyle::StandardPixmap which : kPredrawnStandardIcons) {
        const QByteArray name = "glyph" + QByteArray::number(count++);
        const QImage image = standardIcon(which).pixmap(kPredrawnToolbarGlyphSize, kPredrawnToolbarGlyphSize).toImage();
        if (image.size() != QSize(kPredrawnToolbarGlyphSize, kPredrawnToolbarGlyphSize)) {
            std::fprintf(stderr, "tessary-glyphs: standard icon %d has no picture\n", int(which));
            return 1;
        }
        appendPixels(data, name, image);
        toolbar += "    {QStyle::StandardPixmap(" + QByteArray::number(int(which)) + "), " + name + "},\n";
    }

    QByteArray out = "// Written by tessary-glyphs at build time; do not edit.\n"
                     "#include \"designer/predrawnglyphs.h\"\n\n"
                     "namespace {\n\n";
    out += data;
    out += "\nstruct PaletteGlyph {\n    int tab;\n    const char* className;\n"
           "    const unsigned char* pixels;\n};\n\nconst PaletteGlyph kPaletteGlyphs[] = {\n";
    out += palette;
    out += "};\n\nstruct StandardGlyph {\n    QStyle::StandardPixmap which;\n"
           "    const unsigned char* pixels;\n};\n\nconst StandardGlyph kStandardGlyphs[] = {\n";
    out += toolbar;
    out += "};\n\n} // namespace\n\n"
           "QImage predrawnPaletteGlyph(int tab, const QString& className)\n{\n"
           "    for (const PaletteGlyph& g : kPaletteGlyphs) {\n"
           "        if (g.tab == tab && className == QLatin1String(g.className))\n"
           "            return QImage(g.pixels, kPredrawnGlyphSize, kPredrawnGlyphSize,\n"
           "                          QImage::Format_ARGB32_Premultiplied);\n"
           "    }\n    return QImage();\n}\n\n"
           "QImage predrawnStandardGlyph(QStyle::StandardPixmap which)\n{\n"
           "    for (const StandardGlyph& g : kStandardGlyphs) {\n"
           "        if (g.which == which)\n"
           "            return QImage(g.pixels, kPredrawnToolbarGlyphSize, kPredrawnToolbarGlyphSize,\n"
           "                          QImage::Format_ARGB32_Premultiplied);\n"
           "    }\n    return QImage();\n}\n";

    QString error;
    if (!writeWholeFile(QString::fromLocal8Bit(argv[1]), out, &error)) {
        std::fprintf(stderr, "tessary-glyphs: cannot write %s: %s\n", argv[1], qPrintable(error));
        return 1;
    }
    return 0;
}
