#pragma once

#include <QCache>
#include <QImage>
#include <QList>
#include <QListView>

class PagePainter;
class TRLGraphicStorage;

// The preview window's side strip of page miniatures. A miniature is drawn only when its page
// comes into view, and at most kCacheSize of them are kept, so a report of thousands of pages
// costs the strip no more than the screenful it shows: the strip never reads a page that is not
// in view. A click on a miniature asks for its page; the preview's current page is marked and
// kept in view.
class PreviewThumbnails : public QListView
{
    Q_OBJECT

public:
    // Miniatures kept drawn: a few screenfuls of the strip, about 70 KB each on a plain screen.
    static constexpr int kCacheSize = 40;
    // The box a page's miniature is fitted into, in screen pixels.
    static constexpr int kBoxWidth = 112;
    static constexpr int kBoxHeight = 158;

    PreviewThumbnails(const TRLGraphicStorage& pages, const PagePainter& painter, QWidget* parent = nullptr);
    ~PreviewThumbnails() override;

    // Marks `page` (1-based; 0 for none) as the current page and scrolls it into view.
    void setCurrentPage(int page);
    int currentPage() const;

    // While the report is still being prepared: the strip shows the pages there are so far
    // (`pagesArrived` adds the new ones) and the miniatures show no number for the last page;
    // `preparationEnded` draws them again with it.
    void preparationStarted();
    void pagesArrived();
    void preparationEnded();

    // The miniature of `page`, from the cache or drawn now. A page that cannot be read gives a
    // null image (shown as an empty frame).
    QImage thumbnail(int page);
    // Pages whose miniature was drawn, in the order drawn; and how many are kept now.
    const QList<int>& pagesDrawn() const { return m_drawn; }
    int cachedCount() const { return m_cache.count(); }

Q_SIGNALS:
    // The user chose a miniature.
    void pageChosen(int page);

private:
    const TRLGraphicStorage& m_pages;
    const PagePainter& m_painter;
    bool m_preparing = false;
    QCache<int, QImage> m_cache;
    QList<int> m_drawn;
};
