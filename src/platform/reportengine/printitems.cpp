/*
 * Turns each report control into a print item that is fetched, measured, possibly split, painted
 * and finished for each time it prints. makePrintItem walks the control's class chain to the first
 * matching factory. fetch reads the item's data through the PrintContext and fires BeforePrint,
 * answering whether it prints. measure gives its box, grown for text or panel content, and splitAt
 * cuts wrapped text at a height and returns the rest. paint draws background, content and borders
 * onto a PageRecorder, and printed fires AfterPrint. Fetched text, picture bytes and bars are kept
 * in the item until paint, so each paint uses the data of the last fetch.
 */
#include "platform/reportengine/printitems.h"

#include "platform/base/formatsettings.h"

#include "platform/base/eventdispatch.h"
#include "platform/base/font.h"
#include "platform/report/rlbarcode.h"
#include "platform/report/rldbtext.h"
#include "platform/report/rldraw.h"
#include "platform/report/rlimage.h"
#include "platform/report/rllabel.h"
#include "platform/report/rlmemo.h"
#include "platform/report/rlpanel.h"
#include "platform/report/rlrichtext.h"
#include "platform/report/rlsysteminfo.h"
#include "platform/reportengine/barcode.h"
#include "platform/reportengine/pagerecorder.h"
#include "platform/reportengine/printcontext.h"
#include "platform/reportengine/reporterror.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QPen>
#include <QTextLayout>
#include <QtMath>

#include <functional>

namespace {

// The name used in error messages; a control with an empty Name is called by its class name
// instead.
QString controlName(const TRLCustomControl& c)
{
    return c.Name().isEmpty() ? QString::fromLatin1(c.metaObject()->className()) : c.Name();
}

// ----- text controls -----------------------------------------------------------------------

class TextItem : public PrintItem
{
public:
    using PrintItem::PrintItem;

    // Unlike the base fetch, the BeforePrint handler gets the text as well as the flag by
    // reference, so it can change what prints or suppress the control.
    bool fetch(PrintContext& context) override
    {
        // The text is rebuilt on every fetch, so a handler's change lasts for one printing only.
        m_text = currentText(context);
        bool printIt = true;
        const TMethod handler = control().BeforePrint();
        if (handler.isAssigned())
            fireEvent(handler, &control(), byRef(m_text), byRef(printIt));
        return printIt;
    }

    // A box that is neither AutoSize nor wrapping keeps its designed size even when the text
    // overflows it.
    QRectF measure() const override
    {
        const TRLCustomControl& c = control();
        QRectF box(c.Left(), c.Top(), c.Width(), c.Height());
        if (!c.AutoSize() && !wraps())
            return box;
        const QFontMetricsF fm(PageRecorder::qfont(*c.Font()));
        if (wraps()) {
            // The height is measured against the control's width (at least 1) with an almost
            // unbounded height, so the bounding box reports every wrapped line.
            const QRectF need = fm.boundingRect(QRectF(0, 0, std::max(1.0, box.width()), 1e6), flags(), m_text);
            // AutoSize takes the measured height exactly, growing or shrinking; otherwise the box
            // only grows. For example, a 20-high box needing 48 becomes 48, but one needing 12
            // stays 20.
            if (c.AutoSize() || need.height() > box.height())
                box.setHeight(std::max(need.height(), c.AutoSize() ? 0.0 : box.height()));
        } else {
            // A single-line text is measured unbounded and left-aligned to get its natural width.
            const QRectF need = fm.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop, m_text);
            // The width is rounded up so the last glyph is not clipped. With right alignment the
            // right edge stays put: left 10, width 100 and a text 40.3 wide give width 41 and left
            // 69.
            const qreal width = std::ceil(need.width());
            if (c.Alignment() == RL::taRightJustify)
                box.setLeft(box.right() - width);
            else if (c.Alignment() == RL::taCenter)
                box = QRectF(box.center().x() - width / 2, box.top(), width, box.height());
            else
                box.setWidth(width);
            // The height is never less than 1, so an empty text still has a box.
            box.setHeight(std::max<qreal>(need.height(), 1));
        }
        return box;
    }

    // Only wrapping text with something in it can be cut; the part that fits stays in this item
    // and the returned item holds the rest.
    std::unique_ptr<PrintItem> splitAt(qreal height) override
    {
        if (!wraps() || m_text.isEmpty())
            return nullptr;
        const TRLCustomControl& c = control();
        // Line separators, not line feeds, end lines in a text layout; the length stays the same.
        QTextLayout layout(QString(m_text).replace(u'\n', QChar::LineSeparator), PageRecorder::qfont(*c.Font()));
        QTextOption option;
        // The same wrap mode as Qt::TextWordWrap in paint, so the lines counted here match the
        // ones drawn.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal y = 0;
        int cut = -1;
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(std::max<qreal>(1, c.Width()));
            if (y + line.height() > height) {
                cut = line.textStart();
                break;
            }
            y += line.height();
        }
        layout.endLayout();
        // A cut of -1 means everything fits and 0 means not even the first line fits; neither
        // gives a split.
        if (cut <= 0)
            return nullptr;
        // The rest is a plain TextItem, whose currentText gives back m_text, so a later fetch
        // keeps the leftover text instead of reading the control again.
        auto rest = std::make_unique<TextItem>(const_cast<TRLCustomControl&>(c));
        rest->m_text = m_text.mid(cut);
        rest->m_wrap = true;
        // A continuation is always placed at the top of its box, whatever the control's Layout,
        // and always wraps.
        rest->m_continuation = true;
        m_text.truncate(cut);
        // Spaces and line feeds that ended the cut line are dropped so they take no room at the
        // bottom of the first part.
        while (m_text.endsWith(u'\n') || m_text.endsWith(u' '))
            m_text.chop(1);
        return rest;
    }

protected:
    // The default keeps whatever text the item already holds; subclasses read it from the control
    // or the context.
    virtual QString currentText(PrintContext&) { return m_text; }
    virtual bool wordWrap() const { return control().WordWrap(); }
    bool wraps() const { return m_wrap || wordWrap(); }

    // Maps the control's alignment and layout to Qt flags. For example, right justify with centre
    // layout and word wrap gives AlignRight, AlignVCenter and TextWordWrap.
    int flags() const
    {
        const TRLCustomControl& c = control();
        int f = 0;
        switch (c.Alignment()) {
        case RL::taLeftJustify:
            f |= Qt::AlignLeft;
            break;
        case RL::taJustify:
            f |= Qt::AlignJustify;
            break;
        case RL::taRightJustify:
            f |= Qt::AlignRight;
            break;
        case RL::taCenter:
            f |= Qt::AlignHCenter;
            break;
        }
        // tlJustify has no vertical counterpart in Qt and is drawn as top.
        switch (m_continuation ? RL::tlTop : c.Layout()) {
        case RL::tlTop:
        case RL::tlJustify:
            f |= Qt::AlignTop;
            break;
        case RL::tlCenter:
            f |= Qt::AlignVCenter;
            break;
        case RL::tlBottom:
            f |= Qt::AlignBottom;
            break;
        }
        if (wraps())
            f |= Qt::TextWordWrap;
        return f;
    }

    // The same flags as measure, so the text is drawn in the box it was measured for.
    void paintContent(PageRecorder& recorder, const QRectF& box) override
    {
        recorder.text(box, *control().Font(), flags(), m_text);
    }

    QString m_text;
    bool m_wrap = false;
    bool m_continuation = false;
};

class LabelItem : public TextItem
{
public:
    using TextItem::TextItem;

protected:
    QString currentText(PrintContext&) override { return control().Caption(); }
};

class AngleLabelItem : public LabelItem
{
public:
    using LabelItem::LabelItem;

protected:
    // An angled label is always centred in its box and ignores wrap and alignment; the recorder
    // turns it by Angle degrees.
    void paintContent(PageRecorder& recorder, const QRectF& box) override
    {
        const auto& label = static_cast<const TRLAngleLabel&>(control());
        recorder.text(box, *label.Font(), Qt::AlignCenter, m_text, float(label.Angle()));
    }
};

class MemoItem : public TextItem
{
public:
    using TextItem::TextItem;

protected:
    // Carriage returns are removed and one trailing line feed is dropped, so the memo does not
    // print an empty last line.
    QString currentText(PrintContext&) override
    {
        QString text = static_cast<const TRLMemo&>(control()).Lines()->Text().remove(u'\r');
        if (text.endsWith(u'\n'))
            text.chop(1);
        return text;
    }
};

class DBMemoItem : public TextItem
{
public:
    using TextItem::TextItem;

protected:
    // Memo fields are read without a display mask, and their carriage returns are removed as for
    // memos.
    QString currentText(PrintContext& context) override
    {
        const auto& memo = static_cast<const TRLDBMemo&>(control());
        return context.fieldText(memo, memo.DataSource(), memo.DataField(), QString()).remove(u'\r');
    }
};

class DBTextItem : public TextItem
{
public:
    using TextItem::TextItem;

protected:
    // The control's own Text is printed before the field value, formatted with DisplayMask.
    QString currentText(PrintContext& context) override
    {
        const auto& text = static_cast<const TRLDBText&>(control());
        return text.Text() + context.fieldText(text, text.DataSource(), text.DataField(), text.DisplayMask());
    }
};

class DBResultItem : public TextItem
{
public:
    using TextItem::TextItem;

protected:
    QString currentText(PrintContext& context) override
    {
        const auto& result = static_cast<const TRLDBResult&>(control());
        return result.Text() + context.resultText(result);
    }
};

class SystemInfoItem : public TextItem
{
public:
    using TextItem::TextItem;

protected:
    // Every kind prints the control's Text followed by its value; the junction and mend kinds
    // print the Text alone.
    QString currentText(PrintContext& context) override
    {
        const auto& info = static_cast<const TRLSystemInfo&>(control());
        // The last page number is written as Pages::kLastPageMark rather than as a number, both
        // alone and after the page number.
        const QString last(QChar(Pages::kLastPageMark));
        const QDateTime now = context.now();
        QString value;
        switch (info.Info()) {
        // Dates follow the format settings, as every other date of a report does, and not the
        // language of the desktop: a Portuguese report says "domingo, 13 de dezembro de 2026".
        case RL::itDate:
            value = DateToStr(now.date());
            break;
        case RL::itFullDate:
            value = FormatSettings().locale.toString(now.date(), QLocale::LongFormat);
            break;
        case RL::itHour:
            value = TimeToStr(now.time());
            break;
        case RL::itNow:
            value = DateToStr(now.date()) + u' ' + TimeToStr(now.time());
            break;
        case RL::itPageNumber:
            value = QString::number(context.pageNumber());
            break;
        case RL::itLastPageNumber:
            value = last;
            break;
        case RL::itPagePreview:
            value = QString::number(context.pageNumber()) + u'/' + last;
            break;
        case RL::itTitle:
            value = context.title();
            break;
        case RL::itRecNo:
            value = QString::number(context.recordNumber());
            break;
        case RL::itDetailCount:
            value = QString::number(context.detailCount());
            break;
        case RL::itCarbonCopy:
        case RL::itCopyNo:
            value = QString::number(context.copyNumber());
            break;
        case RL::itJunction:
        case RL::itMend:
            break;
        }
        return info.Text() + value;
    }
};

class RichTextItem : public TextItem
{
public:
    using TextItem::TextItem;

protected:
    // Rich text always wraps, whatever WordWrap says, and prints only its plain text.
    bool wordWrap() const override { return true; }
    QString currentText(PrintContext& context) override
    {
        // The data-aware kind reads the rich text from its field; the other reads its Lines.
        if (auto* db = qobject_cast<const TRLDBRichText*>(&control()))
            return TRLRichText::plainTextOf(context.fieldText(*db, db->DataSource(), db->DataField(), QString()));
        return TRLRichText::plainTextOf(static_cast<const TRLRichText&>(control()).Lines()->Text());
    }
};

// ----- pictures --------------------------------------------------------------------------

class ImageItem : public PrintItem
{
public:
    using PrintItem::PrintItem;

    // A data-aware picture is read again on each fetch, because the record changes. A stored
    // picture is converted once and then kept, since m_bytes is no longer empty.
    bool fetch(PrintContext& context) override
    {
        if (auto* db = qobject_cast<const TRLDBImage*>(&control())) {
            m_bytes = context.fieldBytes(*db, db->DataSource(), db->DataField());
            m_size = QSize();
            // An empty field prints nothing, while bytes that are not a readable picture raise
            // EReportError naming the control and field.
            if (!m_bytes.isEmpty()) {
                QBuffer buffer(&m_bytes);
                QImageReader reader(&buffer);
                m_size = reader.size();
                if (!reader.canRead() || m_size.isEmpty())
                    throw EReportError(QStringLiteral("%1: the picture in field %2 cannot be decoded")
                                           .arg(controlName(*db), db->DataField()));
            }
        } else if (m_bytes.isEmpty()) {
            // The decoded picture is re-encoded as PNG in m_bytes, and its size is kept for
            // placing it in paint.
            const auto& image = static_cast<const TRLImage&>(control());
            // Stored pictures may be BMP or another format a PDF cannot take as is: keep PNG.
            if (!image.Picture()->isEmpty()) {
                const QImage decoded = image.Picture()->image();
                if (decoded.isNull())
                    throw EReportError(QStringLiteral("%1: the picture cannot be decoded").arg(controlName(image)));
                m_size = decoded.size();
                QBuffer buffer(&m_bytes);
                buffer.open(QIODevice::WriteOnly);
                decoded.save(&buffer, "PNG");
            }
        }
        return PrintItem::fetch(context);
    }

protected:
    // Nothing is drawn for an empty field or picture, but the background and borders still are.
    void paintContent(PageRecorder& recorder, const QRectF& box) override
    {
        if (m_bytes.isEmpty() || m_size.isEmpty())
            return;
        const auto& image = static_cast<const TRLCustomImage&>(control());
        // Without Stretch, Scaled or Center the picture keeps its natural size at the box's
        // top-left. Scaled fits it keeping its proportions and centres it: 200 by 100 in a 100 by
        // 100 box becomes 100 by 50, 25 down from the top.
        QRectF target(box.topLeft(), QSizeF(m_size));
        if (image.Stretch()) {
            target = box;
        } else if (image.Scaled()) {
            target.setSize(QSizeF(m_size).scaled(box.size(), Qt::KeepAspectRatio));
            target.moveCenter(box.center());
        } else if (image.Center()) {
            target.moveCenter(box.center());
        }
        // A picture larger than its control shrinks to fit rather than spill over its neighbours.
        if (!image.Stretch() && (target.width() > box.width() + 0.5 || target.height() > box.height() + 0.5)) {
            // The half-pixel tolerance keeps rounding from shrinking a picture that already fits.
            // A shrunk picture is centred for Center or Scaled, otherwise placed at the top-left.
            target.setSize(QSizeF(m_size).scaled(box.size(), Qt::KeepAspectRatio));
            if (image.Center() || image.Scaled())
                target.moveCenter(box.center());
            else
                target.moveTopLeft(box.topLeft());
        }
        recorder.image(target, m_bytes);
    }

private:
    // The picture as encoded bytes, passed to the recorder as they are; m_size is its size in
    // pixels.
    QByteArray m_bytes;
    QSize m_size;
};

// ----- figures ---------------------------------------------------------------------------

class DrawItem : public PrintItem
{
public:
    using PrintItem::PrintItem;

protected:
    void paintContent(PageRecorder& recorder, const QRectF& rect) override
    {
        const auto& draw = static_cast<const TRLDraw&>(control());
        const QPen pen = draw.Pen()->toQPen();
        const QBrush brush = draw.Brush()->toQBrush();
        // The shape is inset by half the pen width (at least 1) so the stroke stays inside the
        // box: a 3-wide pen insets by 1.5.
        const qreal inset = std::max(1, draw.Pen()->Width()) / 2.0;
        QRectF box = rect.adjusted(inset, inset, -inset, -inset);
        // A circle takes the smaller side of the box, centred when Center is set, otherwise at the
        // top-left.
        if (draw.DrawKind() == RL::dkCircle) {
            const qreal side = std::min(box.width(), box.height());
            QRectF square(0, 0, side, side);
            square.moveCenter(draw.Center() ? box.center() : box.topLeft() + QPointF(side / 2, side / 2));
            box = square;
        }
        const QPointF centre = box.center();
        // The angle is negated because y grows downward, so a positive Angle turns the shape
        // counter-clockwise on the page; turn rotates a point about the box centre.
        const double a = qDegreesToRadians(-draw.Angle());
        auto turn = [&](QPointF p) {
            p -= centre;
            return centre
                   + QPointF(p.x() * std::cos(a) - p.y() * std::sin(a), p.x() * std::sin(a) + p.y() * std::cos(a));
        };
        switch (draw.DrawKind()) {
        case RL::dkRectangle:
            if (draw.Angle() == 0)
                recorder.rect(box, pen, brush);
            else
                recorder.polygon(
                    {turn(box.topLeft()), turn(box.topRight()), turn(box.bottomRight()), turn(box.bottomLeft())}, pen,
                    brush);
            break;
        case RL::dkLine:
            // A line runs horizontally through the box centre and is then turned, so Angle 90
            // gives a vertical line.
            recorder.line(turn(QPointF(box.left(), centre.y())), turn(QPointF(box.right(), centre.y())), pen.color(),
                          pen.widthF(), pen.style());
            break;
        case RL::dkTriangle:
            // The triangle's apex is at the top centre and its base along the bottom edge.
            recorder.polygon({turn(QPointF(centre.x(), box.top())), turn(box.bottomRight()), turn(box.bottomLeft())},
                             pen, brush);
            break;
        case RL::dkElipse:
        case RL::dkCircle:
            // A circle looks the same at any angle. A turned ellipse is drawn as a 72-point
            // polygon, one point every 5 degrees, since the recorder's ellipse cannot be turned.
            if (draw.Angle() == 0 || draw.DrawKind() == RL::dkCircle) {
                recorder.ellipse(box, pen, brush);
            } else {
                QList<QPointF> points;
                for (int i = 0; i < 72; ++i) {
                    const double t = i * 2 * M_PI / 72;
                    points << turn(centre + QPointF(std::cos(t) * box.width() / 2, std::sin(t) * box.height() / 2));
                }
                recorder.polygon(points, pen, brush);
            }
            break;
        case RL::dkPolygon: {
            QList<QPointF> points;
            for (int i = 0; i < 5; ++i) {
                // Five points start at the top (-90 degrees) and step 72 degrees, giving a
                // pentagon inscribed in the box's ellipse.
                const double t = -M_PI / 2 + i * 2 * M_PI / 5;
                points << turn(centre + QPointF(std::cos(t) * box.width() / 2, std::sin(t) * box.height() / 2));
            }
            recorder.polygon(points, pen, brush);
            break;
        }
        }
    }
};

// ----- bar codes -------------------------------------------------------------------------

class BarcodeItem : public PrintItem
{
public:
    using PrintItem::PrintItem;

    // The code comes from the field or the Caption; an empty code gives empty bars, and paint then
    // draws only background and borders.
    bool fetch(PrintContext& context) override
    {
        const auto& barcode = static_cast<const TRLBarcode&>(control());
        if (auto* db = qobject_cast<const TRLDBBarcode*>(&barcode))
            m_code = context.fieldText(*db, db->DataSource(), db->DataField(), QString());
        else
            m_code = barcode.Caption();
        m_bars = m_code.isEmpty() ? BarcodeBars() : encodeBarcode(barcode, m_code);
        return PrintItem::fetch(context);
    }

protected:
    void paintContent(PageRecorder& recorder, const QRectF& box) override
    {
        const auto& barcode = static_cast<const TRLBarcode&>(control());
        if (m_bars.modules <= 0)
            return;
        const QFontMetricsF fm(PageRecorder::qfont(*barcode.Font()));
        const qreal textHeight = fm.height();
        const bool vertical = barcode.Orientation() != RL::boLeftToRight;
        const qreal length = vertical ? box.height() : box.width();
        // The bars run along the length and take the cross size minus one text line; a thickness
        // below 1 is raised to 1.
        const qreal thickness = (vertical ? box.width() : box.height()) - textHeight;
        // Each module gets an equal share of the length. For example, a width of 190 and 95
        // modules make modules 2 wide, so a bar at start 3 and width 1 covers x from left+6 to
        // left+8.
        const qreal module = length / m_bars.modules;
        const QColor color = barcode.BarColor().toQColor();
        const QBrush brush(color);
        // Bottom to top, the third orientation, counts modules up from the bottom edge.
        for (const auto& [start, width] : m_bars.bars) {
            QRectF bar;
            if (!vertical)
                bar = QRectF(box.left() + start * module, box.top(), width * module, std::max<qreal>(1, thickness));
            else if (barcode.Orientation() == RL::boTopToBottom)
                bar = QRectF(box.left(), box.top() + start * module, std::max<qreal>(1, thickness), width * module);
            else
                bar = QRectF(box.left(), box.bottom() - (start + width) * module, std::max<qreal>(1, thickness),
                             width * module);
            recorder.rect(bar, Qt::NoPen, brush);
        }
        // The text line under the bars is drawn only for left-to-right codes.
        if (!vertical)
            recorder.text(QRectF(box.left(), box.bottom() - textHeight, box.width(), textHeight), *barcode.Font(),
                          Qt::AlignHCenter | Qt::AlignTop, m_bars.text);
    }

private:
    QString m_code;
    BarcodeBars m_bars;
};

// ----- panels ----------------------------------------------------------------------------

class PanelItem : public PrintItem
{
public:
    // Child items are built once, with the panel, for the child controls that have a print item.
    explicit PanelItem(TRLCustomControl& control) : PrintItem(control), m_children(makeChildItems(control)) {}

    bool fetch(PrintContext& context) override
    {
        // A panel whose BeforePrint suppresses it does not fetch its children, so their handlers
        // do not fire.
        if (!PrintItem::fetch(context))
            return false;
        m_printing.clear();
        // Only visible children that agree to print are kept for measuring and painting.
        for (auto& child : m_children)
            if (child->control().Visible() && child->fetch(context))
                m_printing.push_back(child.get());
        return true;
    }

    QRectF measure() const override
    {
        QRectF box = PrintItem::measure();
        const auto& panel = static_cast<const TRLPanel&>(control());
        // Child boxes are relative to the panel. For example, child bottoms 40 and 65 and a bottom
        // margin of 5 give 70. AutoSize sets the height to 70; AutoExpand only grows it, so 50
        // becomes 70 but 90 stays 90.
        if (panel.AutoExpand() || panel.AutoSize()) {
            qreal bottom = 0;
            for (PrintItem* child : m_printing)
                bottom = std::max(bottom, child->measure().bottom());
            bottom += panel.InsideMargins()->toPixels().bottom();
            if (panel.AutoSize() || bottom > box.height())
                box.setHeight(bottom);
        }
        return box;
    }

protected:
    void paintContent(PageRecorder& recorder, const QRectF& box) override
    {
        const QPointF saved = recorder.origin();
        // The origin is moved to the panel's top-left so that children paint at their own
        // coordinates; it is restored afterwards.
        recorder.setOrigin(saved + box.topLeft());
        for (PrintItem* child : m_printing) {
            // Each child is painted at its own measured box and gets its AfterPrint right after it
            // is painted. Children are never split.
            child->paint(recorder, child->measure());
            child->printed();
        }
        recorder.setOrigin(saved);
    }

private:
    std::vector<std::unique_ptr<PrintItem>> m_children;
    std::vector<PrintItem*> m_printing;
};

using Factory = std::function<std::unique_ptr<PrintItem>(TRLCustomControl&)>;

// Builds a factory that makes an `Item` for a control.
template <typename Item> Factory factory()
{
    return [](TRLCustomControl& c) { return std::make_unique<Item>(c); };
}

// Most derived classes first is not needed: the lookup walks the control's class chain upward
// and takes the first class listed here.
const QList<QPair<const QMetaObject*, Factory>>& factories()
{
    // Built once, on the first call. The rich-text item serves both rich-text classes, and the
    // image item serves every custom image.
    static const QList<QPair<const QMetaObject*, Factory>> table = {
        {&TRLAngleLabel::staticMetaObject, factory<AngleLabelItem>()},
        {&TRLLabel::staticMetaObject, factory<LabelItem>()},
        {&TRLMemo::staticMetaObject, factory<MemoItem>()},
        {&TRLDBMemo::staticMetaObject, factory<DBMemoItem>()},
        {&TRLDBResult::staticMetaObject, factory<DBResultItem>()},
        {&TRLDBText::staticMetaObject, factory<DBTextItem>()},
        {&TRLSystemInfo::staticMetaObject, factory<SystemInfoItem>()},
        {&TRLRichText::staticMetaObject, factory<RichTextItem>()},
        {&TRLDBRichText::staticMetaObject, factory<RichTextItem>()},
        {&TRLCustomImage::staticMetaObject, factory<ImageItem>()},
        {&TRLDraw::staticMetaObject, factory<DrawItem>()},
        {&TRLBarcode::staticMetaObject, factory<BarcodeItem>()},
        {&TRLPanel::staticMetaObject, factory<PanelItem>()},
    };
    return table;
}

} // namespace

// Fires BeforePrint with the print flag by reference and answers that flag; true when no handler
// is set.
bool PrintItem::fetch(PrintContext&)
{
    bool printIt = true;
    const TMethod handler = m_control.BeforePrint();
    if (handler.isAssigned())
        fireEvent(handler, &m_control, byRef(printIt));
    return printIt;
}

QRectF PrintItem::measure() const
{
    return QRectF(m_control.Left(), m_control.Top(), m_control.Width(), m_control.Height());
}

std::unique_ptr<PrintItem> PrintItem::splitAt(qreal)
{
    return nullptr;
}

// The background is filled first, the content drawn over it and the borders last, on top.
void PrintItem::paint(PageRecorder& recorder, const QRectF& box)
{
    if (!m_control.Transparent())
        recorder.rect(box, Qt::NoPen, QBrush(m_control.Color().toQColor()));
    paintContent(recorder, box);
    const TRLBorders& b = *m_control.Borders();
    if (b.isVisible()) {
        const QColor color = b.Color().toQColor();
        const qreal w = b.Width();
        // Each border line is drawn half its width inside the edge, so the whole stroke lies
        // inside the box: a width of 2 draws the top line at top+1, covering top to top+2.
        const qreal h = w / 2;
        if (b.DrawTop())
            recorder.line(QPointF(box.left(), box.top() + h), QPointF(box.right(), box.top() + h), color, w);
        if (b.DrawBottom())
            recorder.line(QPointF(box.left(), box.bottom() - h), QPointF(box.right(), box.bottom() - h), color, w);
        if (b.DrawLeft())
            recorder.line(QPointF(box.left() + h, box.top()), QPointF(box.left() + h, box.bottom()), color, w);
        if (b.DrawRight())
            recorder.line(QPointF(box.right() - h, box.top()), QPointF(box.right() - h, box.bottom()), color, w);
    }
}

// Fires AfterPrint, when it is set, once the item has been painted.
void PrintItem::printed()
{
    const TMethod handler = m_control.AfterPrint();
    if (handler.isAssigned())
        fireEvent(handler, &m_control);
}

// Walks from the control's own class up through its bases and, for each, scans the table. The most
// derived listed class therefore wins: a class and its listed base both match, but the class's own
// entry is found first.
std::unique_ptr<PrintItem> makePrintItem(TRLCustomControl& control)
{
    for (const QMetaObject* mo = control.metaObject(); mo; mo = mo->superClass())
        for (const auto& [cls, make] : factories())
            if (cls == mo)
                return make(control);
    // Controls with no listed class get no print item.
    return nullptr;
}

// Items for the direct children of `container`, in control order; children that have no print item
// are left out.
std::vector<std::unique_ptr<PrintItem>> makeChildItems(TRLCustomControl& container)
{
    std::vector<std::unique_ptr<PrintItem>> items;
    for (int i = 0; i < container.ControlCount(); ++i) {
        auto* child = qobject_cast<TRLCustomControl*>(container.Controls(i));
        // Children that are not report controls, or are stacked in their site, are skipped.
        if (!child || child->isStackedInSite())
            continue;
        if (auto item = makePrintItem(*child))
            items.push_back(std::move(item));
    }
    return items;
}
