// Draws every picture of the component palette (paletteGlyph, for the class of each entry of each
// page) and writes their pixels into a C++ source that defines predrawnPaletteGlyph, so the
// designer shows them without drawing them at start-up.
//
//   tessary-palette-glyphs OUTPUT.cpp

#include "designer/paletteentry.h"
#include "designer/paletteglyphs.h"
#include "designer/paletteicons.h"
#include "platform/base/wholefile.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessary-palette-glyphs OUTPUT.cpp\n");
        return 2;
    }
    // Painting into images needs no window system; the pictures are the same as on a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QByteArray data;
    QByteArray table;
    int count = 0;
    for (int tab = 0; tab < 9; ++tab) {
        for (const PaletteEntry& entry : paletteEntries(tab)) {
            const QString className = paletteGlyphClass(entry);
            const QImage image = paletteGlyph(className, tab, kPredrawnGlyphSize)
                                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const QByteArray pixels(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
            // Words of the image's own layout: this machine's byte order, as the program reads them.
            data += "alignas(4) const unsigned char glyph" + QByteArray::number(count) + "[] = {";
            for (qsizetype i = 0; i < pixels.size(); ++i)
                data += (i % 32 ? "" : "\n    ") + QByteArray::number(quint8(pixels[i])) + ',';
            data += "\n};\n";
            table += "    {" + QByteArray::number(tab) + ", \"" + className.toLatin1() + "\", glyph" +
                     QByteArray::number(count) + "},\n";
            ++count;
        }
    }

    QByteArray out = "// Written by tessary-palette-glyphs at build time; do not edit.\n"
                     "#include \"designer/paletteglyphs.h\"\n\n"
                     "namespace {\n\n";
    out += data;
    out += "\nstruct Glyph {\n    int tab;\n    const char* className;\n"
           "    const unsigned char* pixels;\n};\n\nconst Glyph kGlyphs[] = {\n";
    out += table;
    out += "};\n\n} // namespace\n\n"
           "QImage predrawnPaletteGlyph(int tab, const QString& className)\n{\n"
           "    for (const Glyph& g : kGlyphs) {\n"
           "        if (g.tab == tab && className == QLatin1String(g.className))\n"
           "            return QImage(g.pixels, kPredrawnGlyphSize, kPredrawnGlyphSize,\n"
           "                          QImage::Format_ARGB32_Premultiplied);\n"
           "    }\n    return QImage();\n}\n";

    QString error;
    if (!writeWholeFile(QString::fromLocal8Bit(argv[1]), out, &error)) {
        std::fprintf(stderr, "tessary-palette-glyphs: cannot write %s: %s\n", argv[1], qPrintable(error));
        return 1;
    }
    return 0;
}
