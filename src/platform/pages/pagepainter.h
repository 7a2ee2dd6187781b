#pragma once

#include <QCache>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>

#include "platform/pages/pageitem.h"
#include "platform/pages/shapedtext.h"

#include <memory>

class QPainter;
class TRLGraphicStorage;

// Replays prepared pages onto any painter: the preview's widget, a printer, a PDF writer, an
// image. One painter for every output, so they all show the same drawing. Keeps the fonts and
// decoded pictures of the storage it replays, so a long report does not rebuild them per page.
//
// Pictures are decoded at the size they take on the device (never above their own): a page of
// many large photographs drawn small costs a few small images, which the cache keeps all, rather
// than a decode of every full-size picture on every repaint. A smaller size of a picture already
// decoded larger (the preview's page thumbnails) is scaled from it.
class PagePainter
{
public:
    explicit PagePainter(const TRLGraphicStorage& storage);

    // Pictures are decoded at no less than `dpi` pixels per inch of the page, whatever the
    // device's own resolution: a PDF, drawn in page pixels, keeps pictures fit to print.
    void setPictureResolution(int dpi) { m_pictureResolution = dpi; }

    // The last page's number while it is not known yet (the report is still being prepared):
    // the texts show kUnknownLastPageText in its place.
    static constexpr int kLastPageUnknown = 0;
    static constexpr char kUnknownLastPageText[] = "...";

    // Draws page `index` (0-based) in page pixels (96 per inch); the caller scales the painter
    // for its device. `lastPage` is the number printed for the last page ("page 3 of 12").
    void paint(QPainter& painter, int index, int lastPage) const;
    // Draws page `index` with the storage's own page count as the last page number.
    void paint(QPainter& painter, int index) const;
    // Draws a page already read from the storage (exports that need its size first).
    void paintPage(QPainter& painter, const Pages::Page& page, int lastPage) const;

    // The Qt font of an entry of the storage's font table.
    const QFont& font(int index) const;

    // Draws plain one-line texts as glyph runs put together from characters laid out once per
    // font (ShapedText), a page's texts of one font and colour as one run. For a painter on one
    // device (a page writer): the screen lays each text out at the zoom it shows.
    void setShapedText(bool on);

    // A decoded picture: its index in the storage and the size it was decoded at.
    struct PictureKey {
        quint32 index = 0;
        QSize size;
        bool operator==(const PictureKey&) const = default;
    };

private:
    // Picture `index` at `size` (device pixels); null when it cannot be decoded.
    const QImage* image(quint32 index, QSize size) const;
    const QImage* keep(const PictureKey& key, QImage decoded) const;

    const TRLGraphicStorage& m_storage;
    int m_pictureResolution = 0;
    mutable QHash<int, QFont> m_fonts;
    // Decoded pictures kept between pages, up to a byte budget (cost in KiB).
    mutable QCache<PictureKey, QImage> m_images;
    // The largest size each picture was decoded at, to scale smaller sizes from.
    mutable QHash<quint32, QSize> m_largest;
    mutable QImage m_noImage; // the last picture too large to keep
    std::unique_ptr<ShapedText> m_shaped;
};

size_t qHash(const PagePainter::PictureKey& key, size_t seed = 0) noexcept;
