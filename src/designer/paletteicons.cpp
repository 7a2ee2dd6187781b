/*
 * Draws palette-button pictures in code, mapping each component class name to a routine that
 * paints a pictogram on a 24-unit grid in the colour of its palette page. paletteGlyph creates a
 * transparent square image and scales the painter so the grid fills it. It then clamps the page
 * index into the colour table and runs the class's routine, or draws two letters of the name when
 * the class has none. The routines share small drawing helpers (boxes, cylinders, magnifiers,
 * ruled lines, grids, bars, pages, a barcode), and data-aware classes reuse a plain pictogram with
 * a cylinder badge laid over it. Helpers leave pen, brush and transform set on the painter, and
 * later strokes of the same pictogram rely on them; each image gets its own painter, so nothing
 * carries over between pictograms.
 */
#include "designer/paletteicons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>
#include <map>

namespace {

// One colour per palette page, so the family of a button shows before its pictogram is read.
const QColor kTabColours[] = {
    QColor(0x2f, 0x6f, 0xb5), // standard controls
    QColor(0x3f, 0x8f, 0x5f), // additional controls
    QColor(0x7a, 0x55, 0xa8), // system controls
    QColor(0xb8, 0x6b, 0x12), // data access
    QColor(0xa8, 0x3a, 0x3a), // data controls
    QColor(0x1f, 0x8a, 0x8a), // search dialogs and helpers
    QColor(0x55, 0x5f, 0x6d), // report
    QColor(0x8a, 0x6d, 0x1f), // scripts
    QColor(0x5a, 0x6a, 0x2a), // dialogs
};

// Pictograms are drawn on a 24 x 24 grid and scaled to the button's size.
using Draw = std::function<void(QPainter&, const QColor&)>;

// Writes t centred in r with the painter's current pen, so callers set the colour first. The font
// is the Sans family at a pixel size given in grid units, bold unless asked otherwise, and the
// painter's scale enlarges it like every other coordinate.
void text(QPainter& p, const QRectF& r, const QString& t, int pixel, bool bold = true)
{
    QFont f(QStringLiteral("Sans"));
    f.setPixelSize(pixel);
    f.setBold(bold);
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, t);
}

// Outlines r with a 1.2-wide pen in c over a white fill by default. The pen and brush stay set
// afterwards, and several pictograms draw their next shapes with them.
void box(QPainter& p, const QColor& c, const QRectF& r, const QColor& fill = Qt::white)
{
    p.setPen(QPen(c, 1.2));
    p.setBrush(fill);
    p.drawRect(r);
}

void cylinder(QPainter& p, const QColor& c, const QRectF& r)
{
    // Each cap ellipse is a quarter of the height: for r 16 units tall the caps are 4 units, and
    // the straight sides run from 2 below the top to 2 above the bottom.
    const qreal cap = r.height() / 4;
    QPainterPath body;
    body.moveTo(r.left(), r.top() + cap / 2);
    body.lineTo(r.left(), r.bottom() - cap / 2);
    // Sweeps 180 degrees from the left end through the bottom of the lower cap to its right end,
    // where the next line climbs back towards the top.
    body.arcTo(QRectF(r.left(), r.bottom() - cap, r.width(), cap), 180, 180);
    body.lineTo(r.right(), r.top() + cap / 2);
    p.setPen(QPen(c.darker(130), 1));
    p.setBrush(c.lighter(150));
    // The path is left open at the top, so only its sides and bottom are stroked; filling closes
    // it along the middle of the top cap, which the cap drawn next covers.
    p.drawPath(body);
    p.setBrush(c.lighter(175));
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), cap));
}

// Draws a lens filled with mostly opaque white, so shapes behind it show faintly, and a handle
// leaving it towards the lower right. For radius 5 the offset d is 3.5, and the handle runs from
// centre plus (3.5, 3.5) to centre plus (7.35, 7.35) in the same 2-wide pen as the lens.
void magnifier(QPainter& p, const QColor& c, const QPointF& centre, qreal radius)
{
    p.setPen(QPen(c.darker(140), 2));
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(centre, radius, radius);
    const qreal d = radius * 0.7;
    p.drawLine(centre + QPointF(d, d), centre + QPointF(d * 2.1, d * 2.1));
}

// Rules count evenly spaced lines across r, inset 2 units at each side, with none on r's top or
// bottom edge. For r from y 3 to 21 and count 4 the lines fall at 6.6, 10.2, 13.8 and 17.4. A
// count of zero or less draws nothing.
void rows(QPainter& p, const QColor& c, const QRectF& r, int count)
{
    p.setPen(QPen(c, 1));
    for (int i = 0; i < count; ++i) {
        const qreal y = r.top() + (i + 1) * r.height() / (count + 1);
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
    }
}

// Draws a boxed table of cols by lines cells and tints its first row as a header. For the 20 by 18
// box at (2, 3) with 3 columns and 4 lines, the dividers sit near x 8.7 and 15.3 and at y 7.5, 12
// and 16.5, and the header band spans y 3 to 7.5.
void grid(QPainter& p, const QColor& c, const QRectF& r, int cols, int lines)
{
    box(p, c, r);
    p.setPen(QPen(c, 0.8));
    for (int i = 1; i < cols; ++i)
        p.drawLine(QPointF(r.left() + i * r.width() / cols, r.top()),
                   QPointF(r.left() + i * r.width() / cols, r.bottom()));
    for (int i = 1; i < lines; ++i)
        p.drawLine(QPointF(r.left(), r.top() + i * r.height() / lines),
                   QPointF(r.right(), r.top() + i * r.height() / lines));
    // Filled last, so within the first row the header band paints over the column dividers and the
    // inner half of the top border.
    p.fillRect(QRectF(r.left(), r.top(), r.width(), r.height() / lines), c.lighter(160));
}

void bars(QPainter& p, const QColor& c)
{
    p.setPen(Qt::NoPen);
    const qreal heights[] = {8, 14, 10, 17};
    for (int i = 0; i < 4; ++i)
        p.fillRect(QRectF(4 + i * 4.5, 21 - heights[i], 3.5, heights[i]), i % 2 ? c : c.lighter(140));
    p.setPen(QPen(c.darker(150), 1));
    p.drawLine(QPointF(3, 21), QPointF(21, 21));
}

// A page with `strips` full-width bands; `highlight` is drawn in the page's colour.
void page(QPainter& p, const QColor& c, int strips, int highlight, bool indentHighlight = false)
{
    // The page outline spans x 4 to 20 and y 2 to 22. Strip i starts at y 4 + 4.5 i and is 3 units
    // tall, so four strips end at 20.5, inside the bottom edge. A highlight of -1 matches no
    // strip.
    box(p, c, QRectF(4, 2, 16, 20));
    for (int i = 0; i < strips; ++i) {
        // An indented highlighted strip starts 2 units further right and is 2 units narrower, so
        // its right end stays at 18 with the others.
        const QRectF s(indentHighlight && i == highlight ? 8 : 6, 4 + i * 4.5,
                       indentHighlight && i == highlight ? 10 : 12, 3);
        p.fillRect(s, i == highlight ? c : c.lighter(170));
    }
}

// Walks the widths table from x 4. Entries at even positions are drawn as bars 15 units tall and
// odd ones are gaps, and every entry also adds a 0.6 gap, so the last bar ends at x 21.8.
void barcode(QPainter& p, const QColor& c)
{
    const int widths[] = {1, 2, 1, 1, 3, 1, 2, 1, 1, 2};
    qreal x = 4;
    for (int i = 0; i < 10; ++i) {
        if (i % 2 == 0)
            p.fillRect(QRectF(x, 4, widths[i], 15), c.darker(150));
        x += widths[i] + 0.6;
    }
}

// Returns the table from class name to pictogram. The lambda below builds it on the first call, it
// is kept for the rest of the program, and C++ makes that one-time initialisation of a
// function-local static thread-safe. Keys are exact, case-sensitive class names.
const std::map<QString, Draw>& pictograms()
{
    static const std::map<QString, Draw> map = [] {
        std::map<QString, Draw> m;
        // letter, field, button and query are makers that return a new routine holding their text.
        // memo, list, combo, check, radio, image, chart and table are routines themselves, reused
        // by several entries and by dbBadge.
        const auto letter = [](const QString& t, int px) {
            // Draws t over the whole grid square in a darker shade of the page colour.
            return [t, px](QPainter& p, const QColor& c) {
                p.setPen(c.darker(130));
                text(p, QRectF(0, 0, 24, 24), t, px);
            };
        };
        const auto field = [](const QString& t) {
            return [t](QPainter& p, const QColor& c) {
                box(p, c, QRectF(2, 6, 20, 12));
                p.setPen(c.darker(150));
                // Regular weight at 8 units, starting 1 unit inside the box's left edge.
                text(p, QRectF(3, 6, 18, 12), t, 8, false);
            };
        };
        const auto memo = [](QPainter& p, const QColor& c) {
            box(p, c, QRectF(3, 3, 18, 18));
            rows(p, c, QRectF(3, 3, 18, 18), 4);
        };
        const auto list = [](QPainter& p, const QColor& c) {
            box(p, c, QRectF(3, 3, 18, 18));
            p.fillRect(QRectF(4, 8, 16, 4), c.lighter(150));
            rows(p, c, QRectF(3, 3, 18, 18), 3);
        };
        const auto combo = [](QPainter& p, const QColor& c) {
            box(p, c, QRectF(2, 7, 20, 10));
            p.fillRect(QRectF(15, 8, 6, 8), c.lighter(150));
            p.setBrush(c.darker(130));
            // With the pen off, the arrow shows only its darker fill over the tinted zone.
            p.setPen(Qt::NoPen);
            p.drawPolygon(QPolygonF({QPointF(16, 11), QPointF(20, 11), QPointF(18, 14)}));
        };
        const auto check = [](QPainter& p, const QColor& c) {
            box(p, c, QRectF(5, 5, 14, 14));
            p.setPen(QPen(c.darker(130), 2.2));
            p.drawPolyline(QPolygonF({QPointF(8, 12), QPointF(11, 15), QPointF(16, 8)}));
        };
        const auto radio = [](QPainter& p, const QColor& c) {
            p.setPen(QPen(c, 1.4));
            p.setBrush(Qt::white);
            // An outer ring of radius 7 and a dot of radius 3, both centred on the grid's middle;
            // TRadioGroup relies on that centre when it shrinks and moves two copies.
            p.drawEllipse(QPointF(12, 12), 7, 7);
            p.setBrush(c.darker(130));
            p.drawEllipse(QPointF(12, 12), 3, 3);
        };
        const auto button = [](const QString& t) {
            return [t](QPainter& p, const QColor& c) {
                p.setPen(QPen(c.darker(130), 1));
                p.setBrush(c.lighter(170));
                p.drawRoundedRect(QRectF(2, 6, 20, 12), 3, 3);
                p.setPen(c.darker(160));
                text(p, QRectF(2, 6, 20, 12), t, 8);
            };
        };
        const auto image = [](QPainter& p, const QColor& c) {
            box(p, c, QRectF(3, 4, 18, 16));
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawPolygon(
                QPolygonF({QPointF(4, 19), QPointF(10, 10), QPointF(14, 15), QPointF(17, 12), QPointF(20, 19)}));
            // The sun keeps a fixed yellow whatever the page colour.
            p.setBrush(QColor(0xe8, 0xb0, 0x20));
            p.drawEllipse(QPointF(16, 8), 2, 2);
        };
        const auto chart = [](QPainter& p, const QColor& c) { bars(p, c); };
        const auto table = [](QPainter& p, const QColor& c) { grid(p, c, QRectF(2, 3, 20, 18), 3, 4); };
        const auto query = [](const QString& t) {
            return [t](QPainter& p, const QColor& c) {
                p.setPen(c.darker(140));
                text(p, QRectF(0, 1, 24, 10), t, 7);
                magnifier(p, c, QPointF(10, 15), 5);
            };
        };
        // Wraps a pictogram so that, once it is drawn, a cylinder sits over its lower right
        // corner. The cylinder takes the data access page's colour from kTabColours instead of c,
        // so the badge looks the same on every page.
        const auto dbBadge = [](Draw inner) {
            return [inner](QPainter& p, const QColor& c) {
                inner(p, c);
                // The cylinder's box runs from x 15 to 23 and y 14 to 23, just inside the 24-unit
                // square.
                cylinder(p, QColor(0xb8, 0x6b, 0x12), QRectF(15, 14, 8, 9));
            };
        };

        // Only the names entered below have a pictogram of their own; paletteGlyph draws letters
        // of any other name.
        m["TLabel"] = letter(QStringLiteral("A"), 17);
        m["TEdit"] = field(QStringLiteral("ab|"));
        m["TMemo"] = memo;
        m["TButton"] = button(QStringLiteral("OK"));
        m["TCheckBox"] = check;
        m["TRadioButton"] = radio;
        m["TListBox"] = list;
        m["TComboBox"] = combo;
        // The report's parameter definitions live in a yellow list box.
        m["_Parametros"] = [](QPainter& p, const QColor& c) {
            box(p, c, QRectF(3, 3, 18, 18), QColor(0xff, 0xf2, 0x80));
            rows(p, c, QRectF(3, 3, 18, 18), 3);
            p.setPen(c.darker(160));
            // The letter uses the darker pen set just before and is drawn over the ruled lines.
            text(p, QRectF(3, 3, 18, 18), QStringLiteral("P"), 12);
        };
        m["TScrollBar"] = [](QPainter& p, const QColor& c) {
            box(p, c, QRectF(2, 8, 20, 8), c.lighter(180));
            p.fillRect(QRectF(8, 9, 7, 6), c);
        };
        m["TGroupBox"] = [](QPainter& p, const QColor& c) {
            p.setPen(QPen(c, 1.2));
            p.drawRect(QRectF(3, 7, 18, 14));
            // Clears a white gap in the top border for the caption, which is then drawn with the
            // 1.2-wide page-colour pen set above.
            p.fillRect(QRectF(5, 4, 9, 6), Qt::white);
            text(p, QRectF(5, 3, 9, 7), QStringLiteral("Gb"), 6);
        };
        // The painter's scale and translation stay in place after drawing, which only holds
        // because paletteGlyph runs one pictogram per painter.
        m["TRadioGroup"] = [radio](QPainter& p, const QColor& c) {
            p.setPen(QPen(c, 1));
            p.drawRect(QRectF(2, 2, 20, 20));
            // Halving the scale and shifting by (12, 2) scaled units puts the first radio's centre
            // at (12, 7) on the grid. After the further shift of 20, the second sits at (12, 17),
            // each at half size.
            p.scale(0.5, 0.5);
            p.translate(12, 2);
            radio(p, c);
            p.translate(0, 20);
            radio(p, c);
        };
        m["TPanel"] = [](QPainter& p, const QColor& c) {
            // A light 2-wide outline, with darker bottom and right edges drawn over it, gives the
            // raised look of a panel.
            p.setPen(QPen(c.lighter(160), 2));
            p.setBrush(c.lighter(185));
            p.drawRect(QRectF(3, 5, 18, 14));
            p.setPen(QPen(c.darker(140), 2));
            p.drawLine(QPointF(3, 19), QPointF(21, 19));
            p.drawLine(QPointF(21, 5), QPointF(21, 19));
        };
        m["TBitBtn"] = button(QStringLiteral("✔"));
        m["TSpeedButton"] = [](QPainter& p, const QColor& c) {
            p.setPen(QPen(c, 1));
            p.setBrush(c.lighter(170));
            p.drawRect(QRectF(5, 5, 14, 14));
            p.setBrush(c.darker(120));
            p.setPen(Qt::NoPen);
            p.drawPolygon(QPolygonF({QPointF(10, 8), QPointF(16, 12), QPointF(10, 16)}));
        };
        m["TMaskEdit"] = field(QStringLiteral("##-#"));
        m["TStringGrid"] = table;
        m["TImage"] = image;
        m["TShape"] = [](QPainter& p, const QColor& c) {
            p.setPen(QPen(c.darker(130), 1));
            p.setBrush(c.lighter(150));
            p.drawRect(QRectF(3, 3, 11, 11));
            p.setBrush(c);
            p.drawEllipse(QRectF(10, 10, 11, 11));
        };
        m["TBevel"] = [](QPainter& p, const QColor& c) {
            p.setPen(QPen(c.darker(150), 1));
            // A dark frame with a white one 1 unit lower and to the right gives an etched line.
            p.drawRect(QRectF(3, 5, 17, 13));
            p.setPen(QPen(Qt::white, 1));
            p.drawRect(QRectF(4, 6, 17, 13));
        };
        m["TScrollBox"] = [](QPainter& p, const QColor& c) {
            box(p, c, QRectF(2, 2, 20, 20));
            p.fillRect(QRectF(17, 3, 4, 18), c.lighter(160));
            p.fillRect(QRectF(17, 6, 4, 6), c);
        };
        m["TCheckListBox"] = [check](QPainter& p, const QColor& c) {
            box(p, c, QRectF(2, 2, 20, 20));
            // As in TRadioGroup, the transform stays on the painter. At 0.45 scale with a shift of
            // (6, 4), each check box is about 6.3 units wide, the first with its corner near (5,
            // 4) and the second near (5, 13).
            p.scale(0.45, 0.45);
            p.translate(6, 4);
            check(p, c);
            p.translate(0, 20);
            check(p, c);
        };
        m["TChart"] = chart;
        m["TPageControl"] = [](QPainter& p, const QColor& c) {
            box(p, c, QRectF(2, 8, 20, 13));
            p.setBrush(c.lighter(150));
            // The tabs keep the outline pen left by box; the left tab is tinted and the right one
            // white.
            p.drawRect(QRectF(2, 4, 7, 4));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(9, 4, 7, 4));
        };
        m["TUpDown"] = [](QPainter& p, const QColor& c) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawPolygon(QPolygonF({QPointF(12, 3), QPointF(18, 10), QPointF(6, 10)}));
            p.drawPolygon(QPolygonF({QPointF(12, 21), QPointF(18, 14), QPointF(6, 14)}));
        };
        m["TStatusBar"] = [](QPainter& p, const QColor& c) {
            box(p, c, QRectF(2, 3, 20, 18));
            p.fillRect(QRectF(3, 16, 18, 4), c);
            p.fillRect(QRectF(10, 16, 1, 4), Qt::white);
        };
        m["TDateTimePicker"] = [](QPainter& p, const QColor& c) {
            box(p, c, QRectF(2, 6, 20, 12));
            p.setPen(c.darker(150));
            text(p, QRectF(2, 6, 14, 12), QStringLiteral("31"), 8);
            p.fillRect(QRectF(16, 7, 5, 10), c.lighter(150));
        };
        m["TMonthCalendar"] = [](QPainter& p, const QColor& c) {
            grid(p, c, QRectF(2, 3, 20, 18), 4, 4);
            p.fillRect(QRectF(12, 12, 5, 4), c);
        };
        m["TDataSource"] = [](QPainter& p, const QColor& c) {
            cylinder(p, c, QRectF(3, 3, 10, 13));
            p.setPen(QPen(c.darker(150), 2));
            p.drawLine(QPointF(13, 12), QPointF(18, 12));
            p.drawLine(QPointF(18, 12), QPointF(18, 20));
            p.fillRect(QRectF(15, 18, 7, 4), c.darker(120));
        };
        m["TZTable"] = [](QPainter& p, const QColor& c) {
            cylinder(p, c, QRectF(2, 2, 11, 14));
            grid(p, c.darker(120), QRectF(10, 11, 12, 11), 3, 3);
        };
        m["TZUpdateSQL"] = [](QPainter& p, const QColor& c) {
            cylinder(p, c, QRectF(2, 6, 12, 16));
            p.setPen(QPen(c.darker(170), 2.5));
            p.drawLine(QPointF(12, 14), QPointF(21, 3));
            p.setPen(c.darker(150));
            text(p, QRectF(0, 0, 12, 8), QStringLiteral("UPD"), 6);
        };
        m["TZReadOnlyQuery"] = [query](QPainter& p, const QColor& c) {
            query(QStringLiteral("SQL"))(p, c);
            p.setPen(QPen(c.darker(170), 1.4));
            p.setBrush(c.lighter(150));
            p.drawRect(QRectF(16, 16, 6, 5));
            p.setBrush(Qt::NoBrush);
            // drawArc takes angles in sixteenths of a degree, so 180 * 16 draws the upper half of
            // the shackle over the lock body.
            p.drawArc(QRectF(17, 12, 4, 7), 0, 180 * 16);
        };
        m["TZQuery"] = query(QStringLiteral("SQL"));
        m["TClientDataSet"] = [](QPainter& p, const QColor& c) {
            cylinder(p, c, QRectF(2, 2, 12, 16));
            p.setPen(QPen(c.darker(150), 1));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(11, 12, 11, 10));
            text(p, QRectF(11, 12, 11, 10), QStringLiteral("C"), 8);
        };
        m["TZStoredProc"] = [](QPainter& p, const QColor& c) {
            cylinder(p, c, QRectF(2, 2, 12, 16));
            p.setPen(QPen(c.darker(160), 2));
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(17, 17), 4, 4);
            // Eight teeth at 45-degree steps, each a radial stroke from radius 4 to 6 around the
            // hub at (17, 17).
            for (int i = 0; i < 8; ++i) {
                const double a = i * M_PI / 4;
                p.drawLine(QPointF(17 + 4 * std::cos(a), 17 + 4 * std::sin(a)),
                           QPointF(17 + 6 * std::cos(a), 17 + 6 * std::sin(a)));
            }
        };
        m["TZConnection"] = [](QPainter& p, const QColor& c) {
            cylinder(p, c, QRectF(2, 2, 12, 16));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xe8, 0xc0, 0x20));
            p.drawPolygon(QPolygonF({QPointF(18, 8), QPointF(13, 16), QPointF(17, 16), QPointF(15, 23), QPointF(22, 13),
                                     QPointF(18, 13), QPointF(21, 8)}));
        };
        // Data-aware entries reuse the pictogram of their plain counterpart and only add the
        // badge.
        m["TDBGrid"] = dbBadge(table);
        m["TDBNavigator"] = [](QPainter& p, const QColor& c) {
            box(p, c, QRectF(1, 7, 22, 10), c.lighter(175));
            p.setPen(Qt::NoPen);
            p.setBrush(c.darker(120));
            p.drawPolygon(QPolygonF({QPointF(4, 12), QPointF(9, 9), QPointF(9, 15)}));
            p.drawPolygon(QPolygonF({QPointF(20, 12), QPointF(15, 9), QPointF(15, 15)}));
        };
        m["TDBText"] = dbBadge(letter(QStringLiteral("A"), 15));
        m["TDBEdit"] = dbBadge(field(QStringLiteral("ab|")));
        m["TDBMemo"] = dbBadge(memo);
        m["TDBImage"] = dbBadge(image);
        m["TDBListBox"] = dbBadge(list);
        m["TDBComboBox"] = dbBadge(combo);
        m["TDBCheckBox"] = dbBadge(check);
        m["TDBRadioGroup"] = dbBadge(radio);
        // The lookup list and combo add a small magnifier to the plain pictogram before the badge
        // is laid over it.
        m["TDBLookupListBox"] = dbBadge([list](QPainter& p, const QColor& c) {
            list(p, c);
            magnifier(p, c, QPointF(9, 9), 3);
        });
        m["TDBLookupComboBox"] = dbBadge([combo](QPainter& p, const QColor& c) {
            combo(p, c);
            magnifier(p, c, QPointF(7, 12), 3);
        });
        m["TDBRichEdit"] = dbBadge(letter(QStringLiteral("¶"), 16));
        m["TDBChart"] = dbBadge(chart);
        m["TXurSearchDialogDefaults"] = [](QPainter& p, const QColor& c) {
            magnifier(p, c, QPointF(9, 9), 6);
            p.setPen(c.darker(150));
            text(p, QRectF(12, 13, 12, 11), QStringLiteral("D"), 9);
        };
        m["TXurSearchDialogInternational"] = [](QPainter& p, const QColor& c) {
            magnifier(p, c, QPointF(9, 9), 6);
            p.setPen(c.darker(150));
            text(p, QRectF(12, 13, 12, 11), QStringLiteral("Ab"), 7);
        };
        m["TXurSearchDialogZeos"] = [](QPainter& p, const QColor& c) {
            magnifier(p, c, QPointF(9, 9), 6);
            cylinder(p, c, QRectF(14, 13, 8, 10));
        };
        m["TBotaoActivePage"] = [](QPainter& p, const QColor& c) {
            box(p, c, QRectF(2, 9, 20, 12));
            p.setBrush(c.lighter(150));
            p.drawRect(QRectF(2, 5, 8, 4));
            p.setBrush(c);
            p.drawRoundedRect(QRectF(8, 12, 11, 6), 2, 2);
        };
        m["TVxCSV"] = [](QPainter& p, const QColor& c) {
            box(p, c, QRectF(3, 2, 18, 20));
            p.setPen(c.darker(150));
            text(p, QRectF(3, 2, 18, 20), QStringLiteral("CSV"), 7);
        };
        // Report bands show as a page of strips: the highlighted strip marks the band itself, and
        // the whole report highlights none.
        m["TRLReport"] = [](QPainter& p, const QColor& c) { page(p, c, 4, -1); };
        m["TRLBand"] = [](QPainter& p, const QColor& c) { page(p, c, 4, 1); };
        m["TRLDetailGrid"] = [](QPainter& p, const QColor& c) {
            page(p, c, 0, -1);
            for (int r = 0; r < 3; ++r)
                for (int col = 0; col < 2; ++col)
                    p.fillRect(QRectF(6 + col * 6.5, 5 + r * 5.5, 5.5, 4), c);
        };
        m["TRLGroup"] = [](QPainter& p, const QColor& c) {
            page(p, c, 4, -1);
            p.setPen(QPen(c.darker(130), 1.6));
            p.drawPolyline(QPolygonF({QPointF(5, 8), QPointF(3, 8), QPointF(3, 19), QPointF(5, 19)}));
            p.fillRect(QRectF(6, 8.5, 12, 3), c);
            p.fillRect(QRectF(6, 17.5, 12, 3), c);
        };
        m["TRLSubDetail"] = [](QPainter& p, const QColor& c) { page(p, c, 4, 2, true); };
        m["TRLLabel"] = letter(QStringLiteral("A"), 17);
        m["TRLAngleLabel"] = [](QPainter& p, const QColor& c) {
            // Rotating about the grid's centre tilts the letter 40 degrees counter-clockwise on
            // screen while keeping it centred.
            p.translate(12, 12);
            p.rotate(-40);
            p.setPen(c.darker(130));
            text(p, QRectF(-12, -12, 24, 24), QStringLiteral("A"), 17);
        };
        m["TRLMemo"] = memo;
        m["TRLDBMemo"] = dbBadge(memo);
        m["TRLRichText"] = letter(QStringLiteral("¶"), 17);
        m["TRLDBRichText"] = dbBadge(letter(QStringLiteral("¶"), 16));
        m["TRLImage"] = image;
        m["TRLDBImage"] = dbBadge(image);
        m["TRLSystemInfo"] = [](QPainter& p, const QColor& c) {
            p.setPen(QPen(c, 1.6));
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(12, 12), 9, 9);
            p.setPen(c.darker(140));
            text(p, QRectF(3, 3, 18, 18), QStringLiteral("#"), 11);
        };
        m["TRLDraw"] = [](QPainter& p, const QColor& c) {
            p.setPen(QPen(c.darker(130), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(3, 3, 12, 12));
            p.drawRect(QRectF(9, 9, 12, 12));
            p.drawLine(QPointF(3, 21), QPointF(21, 3));
        };
        // Copies the routine stored for TPanel, so this line must stay after that entry. Read
        // earlier, operator[] would insert and copy an empty routine, and calling that would throw
        // std::bad_function_call.
        m["TRLPanel"] = m["TPanel"];
        m["TRLDBResult"] = dbBadge(letter(QStringLiteral("Σ"), 16));
        m["TRLBarcode"] = [](QPainter& p, const QColor& c) { barcode(p, c); };
        m["TRLDBBarcode"] = dbBadge([](QPainter& p, const QColor& c) { barcode(p, c); });
        m["TRLPreview"] = [](QPainter& p, const QColor& c) {
            page(p, c, 3, -1);
            magnifier(p, c, QPointF(13, 13), 5);
        };
        m["TRLExpressionParser"] = letter(QStringLiteral("f(x)"), 9);
        m["TRLDBText"] = dbBadge(letter(QStringLiteral("A"), 15));
        m["TatPascalFormScripter"] = letter(QStringLiteral("{ }"), 11);
        m["TatScriptDebugger"] = [](QPainter& p, const QColor& c) {
            p.setPen(QPen(c.darker(140), 1.5));
            p.setBrush(c);
            p.drawEllipse(QRectF(7, 6, 10, 14));
            for (int i = 0; i < 3; ++i) {
                p.drawLine(QPointF(7, 9 + i * 4), QPointF(3, 8 + i * 5));
                p.drawLine(QPointF(17, 9 + i * 4), QPointF(21, 8 + i * 5));
            }
        };
        m["TOpenDialog"] = [](QPainter& p, const QColor& c) {
            p.setPen(QPen(c.darker(140), 1));
            p.setBrush(QColor(0xf0, 0xc8, 0x50));
            p.drawPolygon(QPolygonF(
                {QPointF(2, 6), QPointF(9, 6), QPointF(11, 8), QPointF(21, 8), QPointF(21, 19), QPointF(2, 19)}));
        };
        m["TSaveDialog"] = [](QPainter& p, const QColor& c) {
            p.setPen(QPen(c.darker(150), 1));
            p.setBrush(c);
            p.drawRect(QRectF(3, 3, 18, 18));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(7, 3, 10, 6));
            p.drawRect(QRectF(6, 13, 12, 8));
        };
        return m;
    }();
    return map;
}

} // namespace

QImage paletteGlyph(const QString& className, int tab, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new image's pixels are not initialised, so it is filled transparent; areas a pictogram
    // leaves alone then show the button behind.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Maps the 24-unit grid onto the image: size 48 doubles every coordinate, pen width and font
    // size, and size 16 takes two thirds of each.
    p.scale(size / 24.0, size / 24.0);
    // Clamps the page index into the nine-colour table, so a tab of -1 uses the first colour and a
    // tab of 12 the last.
    const QColor colour = kTabColours[qBound(0, tab, int(std::size(kTabColours)) - 1)];
    const auto& map = pictograms();
    // The lookup is exact, so a class name that differs only in case gets the fallback.
    if (auto it = map.find(className); it != map.end()) {
        it->second(p, colour);
    } else {
        // A class without a pictogram of its own shows its initials.
        p.setPen(colour.darker(130));
        // Skips the first character and takes the next two, so TFooBar shows Fo and a
        // one-character name shows nothing.
        text(p, QRectF(0, 0, 24, 24), className.mid(1, 2), 10);
    }
    return image;
}
