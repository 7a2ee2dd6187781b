/*
 * Implements the report page, a white Arial-10 site sized from its page setup. Margin changes
 * re-align children and repaint, page-setup changes resize the report except while loading, and
 * background changes repaint. Prepare, preview, print and save call handlers kept in process-wide
 * static slots, each throwing EInvalidOperation when empty; prepared pages go to a storage object
 * created on first use.
 */
#include "platform/report/rlreport.h"

#include "platform/base/errors.h"
#include "platform/pages/graphicstorage.h"

#include <QPainter>

TRLReport::~TRLReport() = default;

TRLReport::TRLReport(TComponent* AOwner)
    : TRLCustomSite(AOwner, true), m_background(new TRLBackground(this)),
      m_margins(new TRLMargins(kDefaultMarginMM, this)), m_pageSetup(new TRLPageSetup(this))
{
    // A white page in Arial 10 whatever the form around it uses.
    SetParentColor(false);
    SetColor(Colors::clWhite);
    SetTransparent(false);
    SetParentFont(false);
    Font()->SetName(QStringLiteral("Arial"));
    Font()->SetHeight(-13);
    Font()->SetColor(Colors::clBlack);
    // A new report starts at the page setup's default, A4 portrait, converted to pixels.
    const QSize page = pageSizePixels();
    SetBounds(0, 0, page.width(), page.height());
    connect(m_margins, &TRLMargins::Changed, this, [this] {
        AlignControls();
        designChanged();
    });
    connect(m_pageSetup, &TRLPageSetup::Changed, this, &TRLReport::pageSetupChanged);
    connect(m_background, &TRLBackground::Changed, this, &TRLReport::designChanged);
}

void TRLReport::SetShowDesigners(bool on)
{
    m_showDesigners = on;
    designChanged();
    for (TControl* c : controls()) {
        if (c->widget())
            c->widget()->update();
    }
}

void TRLReport::SetShowTracks(bool on)
{
    m_showTracks = on;
    designChanged();
}

QRect TRLReport::contentRect() const
{
    // Margins come off the report's current bounds, not the page size, so a report resized by hand
    // measures them from its actual edges.
    return QRect(0, 0, Width(), Height()).marginsRemoved(m_margins->toPixels());
}

QSize TRLReport::pageSizePixels() const
{
    const QSizeF mm = m_pageSetup->orientedSizeMM();
    return QSize(RL::mmToPixels(mm.width()), RL::mmToPixels(mm.height()));
}

void TRLReport::pageSetupChanged()
{
    // A stream stores the size it was designed with next to the page setup; keep it as read.
    if (isLoading())
        return;
    const QSize page = pageSizePixels();
    SetBounds(Left(), Top(), page.width(), page.height());
    designChanged();
}

void TRLReport::designChanged()
{
    if (widget())
        widget()->update();
}

void TRLReport::paintContent(QPainter& painter, const QRect& rect)
{
    const TPicture* picture = m_background->Picture();
    if (!picture->isEmpty()) {
        const QImage image = picture->image();
        if (m_background->Stretch())
            painter.drawImage(rect, image);
        else
            painter.drawImage(rect.topLeft(), image);
    }
    // The sheet's edge, so the white page stands out on a light form.
    painter.setPen(QColor(128, 128, 128));
    // Shrinking by one pixel keeps the right and bottom edges inside rect, since drawRect with a
    // one-pixel pen extends one pixel past them.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    if (m_showTracks) {
        QPen pen(QColor(160, 160, 160));
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        const QRect inner = contentRect();
        // Guides run across the whole page one pixel outside the content rectangle, so they do not
        // overdraw its edge pixels.
        painter.drawLine(inner.left() - 1, rect.top(), inner.left() - 1, rect.bottom());
        painter.drawLine(inner.right() + 1, rect.top(), inner.right() + 1, rect.bottom());
        painter.drawLine(rect.left(), inner.top() - 1, rect.right(), inner.top() - 1);
        painter.drawLine(rect.left(), inner.bottom() + 1, rect.right(), inner.bottom() + 1);
    }
}

// Each handler slot is a function-local static, one per process and shared by every report; it
// stays empty until an engine assigns it.
TRLReport::PrepareHandler& TRLReport::PrepareProc()
{
    static PrepareHandler handler;
    return handler;
}

TRLReport::SaveHandler& TRLReport::SaveProc()
{
    static SaveHandler handler;
    return handler;
}

TRLGraphicStorage& TRLReport::pageStorage()
{
    if (!m_pages)
        m_pages = std::make_unique<TRLGraphicStorage>();
    return *m_pages;
}

void TRLReport::Prepare()
{
    if (!PrepareProc())
        throw EInvalidOperation(QStringLiteral("%1: no report engine is registered").arg(Name()));
    // Creates the storage before the handler runs, so m_pages is set after a successful Prepare
    // even if the engine adds no pages.
    pageStorage();
    PrepareProc()(*this);
}

TRLReport::PrepareHandler& TRLReport::PreviewProc()
{
    static PrepareHandler handler;
    return handler;
}

// PreviewProc and PrintProc share PrepareHandler's signature but are separate slots.
TRLReport::PrepareHandler& TRLReport::PrintProc()
{
    static PrepareHandler handler;
    return handler;
}

void TRLReport::PreviewModal()
{
    if (!PreviewProc())
        throw EInvalidOperation(QStringLiteral("%1: no report engine is registered").arg(Name()));
    PreviewProc()(*this);
}

void TRLReport::Print()
{
    if (!PrintProc())
        throw EInvalidOperation(QStringLiteral("%1: no report engine is registered").arg(Name()));
    PrintProc()(*this);
}

void TRLReport::SaveToFile(const QString& fileName)
{
    // Prepares only when no pages exist, so pages already prepared are saved without re-running
    // the engine; a missing prepare engine throws here before SaveProc is checked.
    if (!m_pages || m_pages->pageCount() == 0)
        Prepare();
    if (!SaveProc())
        throw EInvalidOperation(QStringLiteral("%1: no report engine is registered").arg(Name()));
    SaveProc()(*this, fileName);
}
