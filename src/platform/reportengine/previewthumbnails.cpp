#include "platform/reportengine/previewthumbnails.h"

#include "platform/pages/graphicstorage.h"
#include "platform/pages/pagepainter.h"

#include <QAbstractListModel>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

constexpr int kMargin = 8;       // around each miniature, inside its cell
constexpr int kLabelHeight = 18; // the page number under the miniature

// One row per page; the rows carry only the page number, the miniatures come from the strip.
// The rows are the pages the storage had when last told (`update`), so the view hears of every
// page that arrives while the report is prepared.
class PageListModel : public QAbstractListModel
{
public:
    PageListModel(const TRLGraphicStorage& pages, QObject* parent)
        : QAbstractListModel(parent), m_pages(pages), m_rows(pages.pageCount())
    {
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_rows; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return QString::number(index.row() + 1);
        return QVariant();
    }

    void update()
    {
        const int rows = m_pages.pageCount();
        if (rows > m_rows) {
            beginInsertRows(QModelIndex(), m_rows, rows - 1);
            m_rows = rows;
            endInsertRows();
        } else if (rows < m_rows) {
            beginResetModel();
            m_rows = rows;
            endResetModel();
        }
    }

private:
    const TRLGraphicStorage& m_pages;
    int m_rows;
};

// Paints a cell: the miniature centred with a shadow, the page number below it, and a highlight
// around the current page. It asks the strip for the miniature, so only painted cells draw one.
class ThumbnailDelegate : public QStyledItemDelegate
{
public:
    explicit ThumbnailDelegate(PreviewThumbnails& strip) : QStyledItemDelegate(&strip), m_strip(strip) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {PreviewThumbnails::kBoxWidth + 2 * kMargin, PreviewThumbnails::kBoxHeight + 2 * kMargin + kLabelHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect cell = option.rect;
        painter->save();
        if (option.state & QStyle::State_Selected)
            painter->fillRect(cell.adjusted(2, 2, -2, -2), option.palette.highlight());
        const QImage image = m_strip.thumbnail(index.row() + 1);
        const QSize size = image.isNull() ? QSize(PreviewThumbnails::kBoxWidth * 3 / 4, PreviewThumbnails::kBoxHeight)
                                          : image.deviceIndependentSize().toSize();
        const QRect sheet(cell.left() + (cell.width() - size.width()) / 2,
                          cell.top() + kMargin + (PreviewThumbnails::kBoxHeight - size.height()) / 2, size.width(),
                          size.height());
        painter->fillRect(sheet.translated(2, 2), QColor(64, 64, 64));
        if (image.isNull())
            painter->fillRect(sheet, Qt::white);
        else
            painter->drawImage(sheet.topLeft(), image);
        painter->setPen(QColor(96, 96, 96));
        painter->drawRect(sheet.adjusted(0, 0, -1, -1));
        const QRect label(cell.left(), cell.bottom() - kMargin / 2 - kLabelHeight, cell.width(), kLabelHeight);
        painter->setPen(option.state & QStyle::State_Selected ? option.palette.highlightedText().color()
                                                              : option.palette.windowText().color());
        painter->drawText(label, Qt::AlignCenter, index.data().toString());
        painter->restore();
    }

private:
    PreviewThumbnails& m_strip;
};

} // namespace

PreviewThumbnails::PreviewThumbnails(const TRLGraphicStorage& pages, const PagePainter& painter, QWidget* parent)
    : QListView(parent), m_pages(pages), m_painter(painter), m_cache(kCacheSize)
{
    setModel(new PageListModel(pages, this));
    setItemDelegate(new ThumbnailDelegate(*this));
    // Every cell has one size, so the view lays out thousands of rows without asking each one.
    setUniformItemSizes(true);
    setViewMode(QListView::ListMode);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(40);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The keys stay with the page view, where they turn pages.
    setFocusPolicy(Qt::NoFocus);
    const int cellWidth = kBoxWidth + 2 * kMargin;
    setFixedWidth(cellWidth + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * frameWidth() + 2);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Q_EMIT pageChosen(index.row() + 1);
    });
}

PreviewThumbnails::~PreviewThumbnails() = default;

void PreviewThumbnails::setCurrentPage(int page)
{
    const QModelIndex index = model()->index(page - 1, 0);
    if (!index.isValid()) {
        clearSelection();
        return;
    }
    if (currentIndex() != index)
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index, QAbstractItemView::EnsureVisible);
}

void PreviewThumbnails::preparationStarted()
{
    m_preparing = true;
    pagesArrived();
}

void PreviewThumbnails::pagesArrived()
{
    static_cast<PageListModel*>(model())->update();
    // Laid out now, not when the view's own timer comes: pages arrive at every turn of the event
    // loop, and a strip whose layout is always pending shows no miniature at all.
    doItemsLayout();
}

void PreviewThumbnails::preparationEnded()
{
    m_preparing = false;
    pagesArrived();
    m_cache.clear();
    viewport()->update();
}

int PreviewThumbnails::currentPage() const
{
    return currentIndex().isValid() ? currentIndex().row() + 1 : 0;
}

QImage PreviewThumbnails::thumbnail(int page)
{
    if (const QImage* kept = m_cache.object(page))
        return *kept;
    QImage image;
    try {
        const Pages::Page read = m_pages.page(page - 1);
        if (!read.size.isEmpty()) {
            const double scale = std::min(kBoxWidth / read.size.width(), kBoxHeight / read.size.height());
            // Drawn at the screen's pixel density, so miniatures stay sharp on a dense screen.
            const double ratio = devicePixelRatioF();
            image = QImage((read.size * scale * ratio).toSize().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.scale(scale, scale);
            painter.setClipRect(QRectF(QPointF(0, 0), read.size));
            m_painter.paintPage(painter, read, m_preparing ? PagePainter::kLastPageUnknown : m_pages.pageCount());
        }
    } catch (const std::exception&) {
        // Called while painting, where nothing may raise: a page that cannot be read (its spill
        // file damaged) shows as an empty frame; the page view reports the error when shown.
        image = QImage();
    }
    m_drawn.append(page);
    m_cache.insert(page, new QImage(image));
    return image;
}
