// Draws every picture of the component palette (paletteGlyph, for the class of each entry of each
// page) and writes them as a C++ source that defines predrawnPaletteGlyph, so the designer shows
// them without drawing them at start-up.
//
//   tessary-palette-glyphs OUTPUT.cpp

#include "designer/paletteentry.h"
#include "designer/paletteglyphs.h"
#include "designer/paletteicons.h"
#include "platform/base/wholefile.h"

#include <QBuffer>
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
            QImage image = paletteGlyph(className, tab, kPredrawnGlyphSize);
            // The premultiplied pixels are stored unchanged: a conversion would round faint edges.
            image.reinterpretAsFormat(QImage::Format_ARGB32);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (!image.save(&buffer, "PNG")) {
                std::fprintf(stderr, "tessary-palette-glyphs: cannot encode %s\n", qPrintable(className));
                return 1;
            }
            data += "const unsigned char glyph" + QByteArray::number(count) + "[] = {";
            for (qsizetype i = 0; i < png.size(); ++i)
                data += (i % 24 ? "" : "\n    ") + QByteArray::number(quint8(png[i])) + ',';
            data += "\n};\n";
            table += "    {" + QByteArray::number(tab) + ", \"" + className.toLatin1() + "\", glyph" +
                     QByteArray::number(count) + ", sizeof(glyph" + QByteArray::number(count) + ")},\n";
            ++count;
        }
    }

    QByteArray out = "// Written by tessary-palette-glyphs at build time; do not edit.\n"
                     "#include \"designer/paletteglyphs.h\"\n\n"
                     "#include <iterator>\n\nnamespace {\n\n";
    out += data;
    out += "\nstruct Glyph {\n    int tab;\n    const char* className;\n    const unsigned char* png;\n"
           "    int size;\n};\n\nconst Glyph kGlyphs[] = {\n";
    out += table;
    out += "};\n\n} // namespace\n\n"
           "QByteArray predrawnPaletteGlyph(int tab, const QString& className)\n{\n"
           "    for (const Glyph& g : kGlyphs) {\n"
           "        if (g.tab == tab && className == QLatin1String(g.className))\n"
           "            return QByteArray::fromRawData(reinterpret_cast<const char*>(g.png), g.size);\n"
           "    }\n    return QByteArray();\n}\n";

    QString error;
    if (!writeWholeFile(QString::fromLocal8Bit(argv[1]), out, &error)) {
        std::fprintf(stderr, "tessary-palette-glyphs: cannot write %s: %s\n", argv[1], qPrintable(error));
        return 1;
    }
    return 0;
}
