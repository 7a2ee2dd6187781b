#pragma once

#include <QCache>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>

#include "platform/pages/pageitem.h"

class QPainter;
class TRLGraphicStorage;

// Replays prepared pages onto any painter: the preview's widget, a printer, a PDF writer, an
// image. One painter for every output, so they all show the same drawing. Keeps the fonts and
// decoded pictures of the storage it replays, so a long report does not rebuild them per page.
class PagePainter
{
public:
    explicit PagePainter(const TRLGraphicStorage& storage);

    // Draws page `index` (0-based) in page pixels (96 per inch); the caller scales the painter
    // for its device. `lastPage` is the number printed for the last page ("page 3 of 12").
    void paint(QPainter& painter, int index, int lastPage) const;
    // Draws page `index` with the storage's own page count as the last page number.
    void paint(QPainter& painter, int index) const;
    // Draws a page already read from the storage (exports that need its size first).
    void paintPage(QPainter& painter, const Pages::Page& page, int lastPage) const;

    // The Qt font of an entry of the storage's font table.
    const QFont& font(int index) const;

private:
    // Null when the picture cannot be decoded.
    const QImage* image(quint32 index) const;

    const TRLGraphicStorage& m_storage;
    mutable QHash<int, QFont> m_fonts;
    // Decoded pictures kept between pages, by index, up to a byte budget (cost in KiB).
    mutable QCache<quint32, QImage> m_images;
    mutable QImage m_noImage; // the last picture too large to keep
};
