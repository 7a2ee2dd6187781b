/*
 * Holds the status bar's panels and paints the bar itself. Each panel setter stores its value and
 * calls Changed(). The bar repaints on its collection's Changed signal, and its own setters call
 * Repaint directly. paint() draws either one box for SimpleText or one box per panel, then the
 * size grip.
 */
#include "platform/controls/statusbar.h"

#include "platform/controls/shape.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

using namespace Controls;

TStatusPanel::TStatusPanel(TCollection* collection) : TCollectionItem(collection) {}

void TStatusPanel::SetAlignment(TAlignment a)
{
    m_alignment = a;
    Changed();
}

void TStatusPanel::SetBevel(TStatusPanelBevel b)
{
    m_bevel = b;
    Changed();
}

void TStatusPanel::SetStyle(TStatusPanelStyle s)
{
    m_style = s;
    Changed();
}

void TStatusPanel::SetText(const QString& t)
{
    m_text = t;
    Changed();
}

void TStatusPanel::SetWidth(qint32 w)
{
    // A negative width is stored as 0.
    m_width = std::max(0, w);
    Changed();
}

// ---- TStatusBar --------------------------------------------------------------------------

TStatusBar::TStatusBar(TComponent* AOwner) : TWinControl(AOwner, new PaintedWidget)
{
    // The widget calls back into paint() on each paint event.
    static_cast<PaintedWidget*>(widget())->painter = [this](QWidget* w) { paint(w); };
    // The collection is given the item class's meta-object, and the bar is its parent.
    m_panels = new TCollection(&TStatusPanel::staticMetaObject, this);
    // Any change to a panel, or to the list of panels, redraws the bar.
    connect(m_panels, &TCollection::Changed, this, [this] { Repaint(); });
    SetBounds(0, 0, 200, 19);
    SetAlign(alBottom);
}

void TStatusBar::SetPanels(TCollection* panels)
{
    // Assigning the bar's own collection would copy it onto itself, so that case is skipped.
    // Otherwise the items are copied and the bar keeps its own collection object.
    if (panels != m_panels)
        m_panels->Assign(panels);
}

TStatusPanel* TStatusBar::panel(int index) const
{
    // An index out of range gives nullptr rather than failing.
    return index >= 0 && index < m_panels->Count() ? static_cast<TStatusPanel*>(m_panels->Items(index)) : nullptr;
}

TStatusPanel* TStatusBar::addPanel()
{
    return static_cast<TStatusPanel*>(m_panels->Add());
}

void TStatusBar::SetSimplePanel(bool on)
{
    m_simplePanel = on;
    Repaint();
}

void TStatusBar::SetSimpleText(const QString& t)
{
    m_simpleText = t;
    Repaint();
}

void TStatusBar::SetSizeGrip(bool on)
{
    m_sizeGrip = on;
    Repaint();
}

void TStatusBar::paint(QWidget* w)
{
    QPainter p(w);
    const QColor light(0xFF, 0xFF, 0xFF), dark(0x80, 0x80, 0x80);
    p.setFont(Font()->toQFont());
    auto box = [&](QRect r, TStatusPanelBevel bevel, const QString& text, TAlignment alignment) {
        if (bevel != pbNone) {
            // A lowered bevel is dark at the top and left and light at the bottom and right; a
            // raised one is the reverse.
            const QColor tl = bevel == pbLowered ? dark : light, br = bevel == pbLowered ? light : dark;
            p.setPen(tl);
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(br);
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
        }
        p.setPen(Font()->Color().toQColor());
        // The text is inset 3 px at the sides and 1 px at the top and bottom, and centred
        // vertically.
        p.drawText(r.adjusted(3, 1, -3, -1), int(toQtAlignment(alignment, tlCenter)), text);
    };
    // This leaves 2 px above. The right and bottom edges are pulled in by 1 because the bevel
    // lines include their end points.
    const QRect all = w->rect().adjusted(0, 2, -1, -1);
    // With no panels, SimpleText is still shown, in a lowered box. In SimplePanel mode it has no
    // bevel.
    if (m_simplePanel || m_panels->Count() == 0) {
        box(all, m_simplePanel ? pbNone : pbLowered, m_simpleText, taLeftJustify);
    } else {
        int x = 0;
        for (int i = 0; i < m_panels->Count(); ++i) {
            TStatusPanel* panel = this->panel(i);
            const bool last = i == m_panels->Count() - 1;
            // The last panel fills what is left. On a 200 px bar, all.width() is 199, so after
            // panels of 50 and 50 the last gets 99.
            const int width = last ? std::max(0, all.width() - x) : panel->Width();
            // Each box is 2 px narrower than its slot, which leaves a gap between panels.
            box(QRect(x, all.top(), width - 2, all.height()), panel->Bevel(), panel->Text(), panel->Alignment());
            x += width;
        }
    }
    if (m_sizeGrip) {
        QStyleOption opt;
        opt.initFrom(w);
        // The grip is a 13×13 square in the widget's bottom-right corner, drawn over any panel.
        opt.rect = QRect(w->width() - 13, w->height() - 13, 13, 13);
        w->style()->drawControl(QStyle::CE_SizeGrip, &opt, &p, w);
    }
}
