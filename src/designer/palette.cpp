/*
 * Builds the designer's component palette on the shell's tab sheets and turns a chosen button plus
 * a click on the report form into a new component. The constructor lays out a Cursor button and
 * one button per PaletteEntry on each page, and records every component button with its entry and
 * tab in m_buttons. Pictures are drawn one tab at a time by drawGlyphs, guarded by m_glyphsDrawn.
 * CriaComponente takes the active page's down button and hands it to create, which climbs to a
 * container, snaps the point, builds and names the component inside one designer edit, and then
 * applies class defaults through applyExtras. Non-visual components get an icon button tagged
 * kIconTag on the form, and addMissingIcons, raiseIcons and MostraIcones find those icons again by
 * that tag.
 */
#include "designer/palette.h"

#include "components/xursearchdialogzeos.h"
#include "data/formdados.h"
#include "designer/designerhub.h"
#include "designer/formforma.h"
#include "designer/designshell.h"
#include "designer/paletteicons.h"
#include "designer/predrawnglyphs.h"
#include "designer/reportsession.h"
#include "platform/base/classregistry.h"
#include "platform/base/color.h"
#include "platform/controls/buttons.h"
#include "platform/controls/graphics.h"
#include "platform/controls/pagecontrol.h"
#include "platform/db/datasource.h"
#include "platform/db/zabstractrodataset.h"
#include "platform/db/zconnection.h"
#include "platform/report/rldbtext.h"
#include "platform/report/rlmemo.h"

#include <QImage>
#include <QPainter>
#include <QEvent>

#include <algorithm>
#include <memory>

namespace {

// Names of the Cursor buttons, indexed by tab; the order must match the tab indices paletteEntries
// switches on, since the constructor pairs kCursorNames[tab] with entries(tab).
const char* const kCursorNames[ComponentPalette::kTabCount] = {
    "BPadraoCursor", "BAdicionalCursor",    "BWin32Cursor",  "BDadosAcessoCursor", "BDadosControleCursor",
    "BRulmekCursor", "BFortesReportCursor", "BPythonCursor", "BDialogosCursor",
};

// Buttons sit side by side 28 pixels apart: button i of a page gets left 2 + 28 * i, so the Cursor
// is at 2 and the third entry (index 3) at 86.
constexpr int kButtonSize = 28;
// Pictures are 24 pixels square, 4 less than the button; buttonGlyph checks at compile time that
// this equals the predrawn size.
constexpr int kGlyphSize = 24;
// Every palette button shares this group index, which, together with SetAllowAllUp, lets pressing
// one button release the others of its page.
constexpr qint32 kPaletteGroup = 1;

// An entry without a baseName uses its class name minus the first character: "TLabel" gives
// "Label", which NomeUnico then numbers.
QString baseName(const PaletteEntry& e)
{
    return e.baseName ? QString::fromLatin1(e.baseName) : QString::fromLatin1(e.className).mid(1);
}

// Falls back to the base name, so an ENTRY row such as "TEdit" shows the hint "Edit".
QString hintOf(const PaletteEntry& e)
{
    return e.hint ? QString::fromLatin1(e.hint) : baseName(e);
}

// Every palette button is owned by the palette pages' owner and parented to its tab sheet; press
// relies on that parent being the TTabSheet it activates.
TSpeedButton* newPaletteButton(TComponent* owner, TTabSheet* sheet, const QString& name, int index)
{
    auto* b = new TSpeedButton(owner);
    b->SetName(name);
    b->SetParent(sheet);
    b->SetBounds(2 + index * kButtonSize, 2, kButtonSize, kButtonSize);
    b->SetFlat(true);
    b->SetGroupIndex(kPaletteGroup);
    b->SetAllowAllUp(true);
    b->SetShowHint(true);
    return b;
}

// The picture of a palette button: the one drawn when the program was built, else drawn now.
QImage buttonGlyph(const QString& className, int tab)
{
    static_assert(kGlyphSize == kPredrawnGlyphSize);
    const QImage predrawn = predrawnPaletteGlyph(tab, className);
    // The copy gives the bitmap its own pixels instead of the compiled-in data that
    // predrawnPaletteGlyph reads in place.
    return predrawn.isNull() ? paletteGlyph(className, tab, kGlyphSize) : predrawn.copy();
}

QImage cursorGlyph()
{
    // Only the size and format of paletteGlyph's image are used; the fill clears whatever it drew
    // before the arrow is painted.
    QImage image = paletteGlyph(QString(), 0, kGlyphSize);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    // Seven points outline an arrow pointer with its tip at (7, 3) in the 24-pixel square.
    p.drawPolygon(QPolygonF({QPointF(7, 3), QPointF(7, 19), QPointF(11, 15), QPointF(14, 21), QPointF(16, 20),
                             QPointF(13, 14), QPointF(18, 14)}));
    return image;
}

// The open report's form; null while none is open.
TFormForma* openReportForm()
{
    return reportSession().form();
}

// The point (x, y) of `control`'s client area in `form`'s coordinates.
QPoint inForm(TControl* control, const TControl* form, int x, int y)
{
    QPoint p(x, y);
    // Each ancestor's Left and Top are added until the form is reached, so the form's own position
    // is never added. A click at (5, 5) in a control at (10, 20) inside a panel at (100, 50)
    // becomes (115, 75). A chain ending at a parentless control stops without adding that
    // control's offset.
    for (TControl* c = control; c && c != form && c->Parent(); c = c->Parent())
        p += QPoint(c->Left(), c->Top());
    return p;
}

} // namespace

// Static wrapper over paletteEntries, so a page's entries can be listed without a palette
// instance.
QList<PaletteEntry> ComponentPalette::entries(int tab)
{
    return paletteEntries(tab);
}

ComponentPalette::ComponentPalette(DesignShell& shell, QObject* parent) : QObject(parent), m_shell(shell)
{
    TTabSheet* sheets[kTabCount];
    for (int tab = 0; tab < kTabCount; ++tab)
        sheets[tab] = shell.palettePage(tab);
    TComponent* owner = shell.palettePages().Owner();
    // One arrow bitmap is drawn before the loop and serves all nine Cursor buttons.
    TBitmap arrow;
    arrow.setImage(cursorGlyph());
    for (int tab = 0; tab < kTabCount; ++tab) {
        TSpeedButton* cursor = newPaletteButton(owner, sheets[tab], QString::fromLatin1(kCursorNames[tab]), 0);
        cursor->SetGlyph(&arrow);
        cursor->SetHint(QStringLiteral("Cursor"));
        // Every page starts on its Cursor, so onlyCursorsDown is true until a component button is
        // pressed.
        cursor->SetDown(true);
        m_cursors << cursor;
        // Component buttons start at index 1 because slot 0 is the Cursor.
        int index = 1;
        for (const PaletteEntry& e : entries(tab)) {
            TSpeedButton* b = newPaletteButton(owner, sheets[tab], QString::fromLatin1(e.button), index++);
            b->SetHint(hintOf(e));
            m_buttons << Button{b, e, tab};
        }
    }
    // Sized to kTabCount before any drawing: drawGlyphs rejects tabs outside this list.
    m_glyphsDrawn = QList<bool>(kTabCount, false);
    for (int tab = 0; tab < kTabCount; ++tab) {
        QWidget* page = sheets[tab]->widget();
        m_pages << page;
        // A page without a widget gets no filter, so its pictures appear only when a button of
        // that tab is asked for, pressed or placed.
        if (page)
            page->installEventFilter(this);
    }
    // Only the page visible at start is drawn now; a negative active index (no active page) falls
    // back to tab 0.
    drawGlyphs(std::max(0, int(shell.palettePages().ActivePageIndex())));
}

bool ComponentPalette::eventFilter(QObject* watched, QEvent* event)
{
    // Each page's first Show draws its tab; later shows stop at the m_glyphsDrawn guard and cost
    // only the loop over m_pages.
    if (event->type() == QEvent::Show) {
        for (int tab = 0; tab < m_pages.size(); ++tab) {
            if (m_pages.at(tab) == watched)
                drawGlyphs(tab);
        }
    }
    // The event is not consumed here: it goes on to the base filter and the page shows normally.
    return QObject::eventFilter(watched, event);
}

void ComponentPalette::drawGlyphs(int tab)
{
    // Out-of-range tabs and tabs already drawn return at once, which keeps the repeated calls from
    // button, press, create and the Show filter cheap.
    if (tab < 0 || tab >= m_glyphsDrawn.size() || m_glyphsDrawn.at(tab))
        return;
    // Marked before drawing, so each tab is attempted once even if some of its buttons are gone.
    m_glyphsDrawn[tab] = true;
    for (const Button& b : std::as_const(m_buttons)) {
        // Buttons destroyed since construction read as null through QPointer and are skipped.
        if (b.tab != tab || !b.button)
            continue;
        TBitmap glyph;
        glyph.setImage(buttonGlyph(paletteGlyphClass(b.entry), tab));
        b.button->SetGlyph(&glyph);
    }
}

TFormForma* ComponentPalette::reportForm() const
{
    // Reads the form through the shell's own session, while the free functions below go through
    // reportSession().
    return m_shell.session().form();
}

TSpeedButton* ComponentPalette::button(const QString& name)
{
    // Component buttons are searched first and draw their tab's pictures; Cursor buttons already
    // carry the arrow and are returned as they are.
    for (const Button& b : m_buttons)
        if (b.button && b.button->Name() == name) {
            drawGlyphs(b.tab);
            return b.button;
        }
    for (const auto& c : m_cursors)
        if (c && c->Name() == name)
            return c;
    return nullptr;
}

TSpeedButton* ComponentPalette::lastIcon() const
{
    return m_lastIcon;
}

TSpeedButton* ComponentPalette::cursorButton(int tab) const
{
    // QList::value returns nullptr for a tab outside 0..8.
    return m_cursors.value(tab);
}

bool ComponentPalette::onlyCursorsDown() const
{
    // A destroyed Cursor counts as up, so the result is then false even with nothing chosen.
    return std::all_of(m_cursors.cbegin(), m_cursors.cend(), [](const auto& c) { return c && c->Down(); });
}

void ComponentPalette::resetToCursor()
{
    // Pressing each page's Cursor releases whatever component button of that page was down,
    // through the shared group.
    for (const auto& c : m_cursors)
        if (c)
            c->SetDown(true);
}

bool ComponentPalette::showsPage(int tab) const
{
    TTabSheet* page = m_shell.palettePage(tab);
    return page && m_shell.palettePages().ActivePage() == page;
}

void ComponentPalette::press(const QString& buttonName)
{
    // Only component buttons are searched; an unknown name or a Cursor's name leaves the palette
    // unchanged.
    for (const Button& b : m_buttons) {
        if (b.button && b.button->Name() == buttonName) {
            drawGlyphs(b.tab);
            // The page comes from the button's parent, the tab sheet that newPaletteButton set.
            m_shell.palettePages().SetActivePage(static_cast<TTabSheet*>(b.button->Parent()));
            b.button->SetDown(true);
            return;
        }
    }
}

TComponent* ComponentPalette::CriaComponente(int x, int y, TControl* parent)
{
    TFormForma* form = reportForm();
    // With every Cursor down, or no report open, the click places nothing and the palette is left
    // as it is.
    if (onlyCursorsDown() || !form)
        return nullptr;
    // One press of a palette button is one placement, made or failed: a placement that fails
    // (a name already taken) does not leave the button down for every later click to fail again.
    struct BackToCursor {
        ComponentPalette* palette;
        ~BackToCursor() { palette->resetToCursor(); }
    } backToCursor{this};
    // Only the active page's down button counts; a button left down on a hidden page is ignored
    // and then released by the reset.
    const int activeTab = m_shell.palettePages().ActivePageIndex();
    for (const Button& b : m_buttons) {
        if (b.tab == activeTab && b.button && b.button->Down())
            return create(b, x, y, parent ? parent : form);
    }
    return nullptr;
}

TComponent* ComponentPalette::create(const Button& chosen, int x, int y, TControl* clicked)
{
    TFormForma* form = reportForm();
    // A control that holds no controls (a label, an edit, an icon) cannot be the parent: the
    // component goes into that control's parent at the same spot.
    while (clicked != form && (!clicked->isWindowed() || !clicked->acceptsControls()) && clicked->Parent()) {
        // x and y are shifted into each parent's coordinates as the loop climbs: a click at (4, 6)
        // in a label at (40, 30) of a panel becomes (44, 36) in the panel.
        x += clicked->Left();
        y += clicked->Top();
        clicked = clicked->Parent();
    }
    auto* parent = static_cast<TWinControl*>(clicked);
    // snap turns the click into a grid position: x = 13 gives (13 - 3) / 4 * 4 = 8, and x = 2
    // gives 0.
    const int left = snap(x);
    const int top = snap(y);
    const PaletteEntry& e = chosen.entry;
    TComponent* made = nullptr;
    // Construction, naming, parenting and defaults all run inside one Placement edit of the
    // designer hub.
    designerHub()->edit(ReportEdit::Kind::Placement, [&] {
        // The unique_ptr frees the component if a later step throws before release.
        std::unique_ptr<TComponent> component(CreateComponent(QString::fromLatin1(e.className), form));
        // qstrcmp accepts the null baseName of ENTRY rows and reports it unequal, so only the
        // parameters entry takes the fixed name.
        const bool parameters = qstrcmp(e.baseName, "_Parametros") == 0;
        // A name that is taken ("_Parametros" a second time) fails here, and the component goes.
        component->SetName(parameters ? QStringLiteral("_Parametros") : NomeUnico(baseName(e), form));
        if (e.nonVisual) {
            // The icon copies the chosen button's picture, so that button's tab must be drawn
            // first.
            drawGlyphs(chosen.tab);
            // Icons are parented to the form, so a click inside a nested container is converted to
            // form coordinates before snapping.
            const QPoint at = inForm(parent, form, x, y);
            m_lastIcon = CriaIconeInvisivel(component->Name(), chosen.button->Glyph(), snap(at.x()), snap(at.y()));
        } else if (auto* control = qobject_cast<TControl*>(component.get())) {
            control->SetParent(parent);
            // The report engine places groups and detail grids itself.
            const QString cls = QString::fromLatin1(e.className);
            if (cls != QLatin1String("TRLDetailGrid") && cls != QLatin1String("TRLGroup")) {
                control->SetLeft(left);
                control->SetTop(top);
            }
        }
        applyExtras(component.get(), form);
        // Released only once all the steps above have run, so a failure before this line still
        // frees the component.
        made = component.release();
        return true;
    });
    PropertyEditorPort* list = designerHub()->componentList();
    // The new component is listed and selected in the component list under its final name.
    list->AdicionaComponente(made->Name(), QLatin1String(made->metaObject()->className()));
    list->SelecionaComponente(made->Name(), true);
    // A new page control gets its first page through the NewPage command.
    if (QLatin1String(made->metaObject()->className()) == QLatin1String("TPageControl"))
        designerHub()->request(DesignerCommand::NewPage);
    return made;
}

void ComponentPalette::applyExtras(TComponent* component, TComponent* form)
{
    const QString cls = QLatin1String(component->metaObject()->className());
    // Labels size themselves to their text and show their own name as caption, e.g. "Label1".
    if (cls == QLatin1String("TLabel")) {
        component->setProperty("AutoSize", true);
        component->setProperty("Caption", component->Name());
    } else if (cls == QLatin1String("TEdit")) {
        component->setProperty("AutoSize", true);
    } else if (cls == QLatin1String("TStatusBar")) {
        static_cast<TControl*>(component)->SetAlign(TControl::alNone);
    } else if (component->Name() == QLatin1String("_Parametros")) {
        static_cast<TControl*>(component)->SetColor(Colors::clYellow);
    } else if (cls == QLatin1String("TRLRichText") || cls == QLatin1String("TRLDBRichText")) {
        // Rich text starts 17 pixels high.
        static_cast<TControl*>(component)->SetHeight(17);
    } else if (cls == QLatin1String("TRLDBText") || cls == QLatin1String("TRLDBMemo")) {
        // The field chosen in the property editor binds this one placement.
        const PendingField pending = m_shell.session().takePendingField();
        if (auto* text = qobject_cast<TRLDBText*>(component)) {
            text->SetDataSource(nullptr);
            text->SetDataSource(pending.source);
            text->SetDataField(pending.field);
        } else if (auto* memo = qobject_cast<TRLDBMemo*>(component)) {
            memo->SetDataSource(nullptr);
            memo->SetDataSource(pending.source);
            memo->SetDataField(pending.field);
        }
        // The form's cursor returns to the default once the pending field has been used.
        static_cast<TControl*>(form)->SetCursor(Cursors::crDefault);
    }
    // Datasets and the database search dialog read through the program's shared connection.
    TZConnection* shared = FormDados() ? FormDados()->VConnection() : nullptr;
    if (auto* dataset = qobject_cast<TZAbstractRODataset*>(component); dataset && shared)
        dataset->SetConnection(shared);
    else if (auto* search = qobject_cast<TXurSearchDialogZeos*>(component); search && shared)
        search->SetConnection(shared);
}

TSpeedButton* ComponentPalette::CriaIconeInvisivel(const QString& hint, const TBitmap* glyph, int left, int top)
{
    TFormForma* form = reportForm();
    // The icon is owned and parented by the report form.
    auto* icon = new TSpeedButton(form);
    // The icon's own name is numbered like any component's; the component it stands for is kept in
    // the hint, which addMissingIcons compares case-insensitively.
    icon->SetName(NomeUnico(QStringLiteral("IIconeInvisibel"), form));
    icon->SetParent(form);
    // kIconTag is what addMissingIcons, raiseIcons and MostraIcones look for to tell icons apart
    // from the report's controls.
    icon->SetTag(kIconTag);
    icon->SetBounds(left, top, 28, 28);
    if (glyph)
        icon->SetGlyph(const_cast<TBitmap*>(glyph));
    icon->SetHint(hint);
    icon->SetShowHint(true);
    // Raises all icons, this one included, above the form's windowed controls.
    raiseIcons();
    return icon;
}

void ComponentPalette::addMissingIcons()
{
    TFormForma* form = reportForm();
    if (!form)
        return;
    constexpr int kIconColumnLeft = 8;
    constexpr int kIconStep = 32; // a 28-pixel icon and a gap
    QList<QRect> taken;
    QStringList represented;
    // First pass: each existing icon reserves its rectangle and marks the component named in its
    // hint as represented.
    for (int i = 0; i < form->ComponentCount(); ++i) {
        if (auto* icon = qobject_cast<TControl*>(form->Components(i)); icon && icon->Tag() == kIconTag) {
            taken << icon->BoundsRect();
            represented << icon->Hint().toUpper();
        }
    }
    int top = kIconColumnLeft;
    // A snapshot of QPointers, taken before any icon is added: each new icon joins the form's
    // components and would shift the indices of a live loop, and a component destroyed meanwhile
    // reads as null.
    const QList<QPointer<TComponent>> components = [form] {
        QList<QPointer<TComponent>> list;
        for (int i = 0; i < form->ComponentCount(); ++i)
            list << form->Components(i);
        return list;
    }();
    for (const QPointer<TComponent>& component : components) {
        // Unnamed and already represented components are skipped; the icons themselves drop out at
        // the search below, since no non-visual entry has their class.
        if (!component || component->Name().isEmpty() || represented.contains(component->Name().toUpper()))
            continue;
        const char* className = component->metaObject()->className();
        // The first non-visual entry of any page with a matching class supplies the picture;
        // components of other classes get no icon.
        const auto chosen = std::find_if(m_buttons.cbegin(), m_buttons.cend(), [&](const Button& b) {
            return b.entry.nonVisual && qstrcmp(b.entry.className, className) == 0;
        });
        if (chosen == m_buttons.cend())
            continue;
        QRect place(kIconColumnLeft, top, 28, 28);
        // The slot moves down in 32-pixel steps past any taken rectangle: with icons at tops 8 and
        // 40, a new one tries 8, then 40, and lands at 72.
        while (std::any_of(taken.cbegin(), taken.cend(), [&](const QRect& r) { return r.intersects(place); }))
            place.moveTop(place.top() + kIconStep);
        // A page's pictures are drawn when it is first shown: the icon takes its picture from a
        // button that may not have one yet (an icon without a picture shows its name).
        drawGlyphs(chosen->tab);
        CriaIconeInvisivel(component->Name(), chosen->button ? chosen->button->Glyph() : nullptr, place.left(),
                           place.top());
        taken << place;
        // This icon's rectangle now counts as taken, and the next component's search starts one
        // step below, at 104 in that example.
        top = place.top() + kIconStep;
    }
}

void raiseIcons()
{
    TFormForma* form = openReportForm();
    if (!form)
        return;
    // Icons without a widget cannot be raised and are skipped.
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (auto* icon = qobject_cast<TControl*>(form->Components(i));
            icon && icon->Tag() == kIconTag && icon->widget())
            icon->widget()->raise();
}

QString NomeUnico(const QString& base, const TComponent* owner)
{
    if (!owner)
        return QString();
    // Numbering starts at 1: base "Label" with Label1 and Label2 taken returns "Label3"; after
    // 1000 taken names the result is empty.
    for (int n = 1; n <= 1000; ++n) {
        const QString name = base + QString::number(n);
        if (!owner->FindComponent(name))
            return name;
    }
    return QString();
}

QString NomeUnico(const QString& base)
{
    // Same numbering against the open report's form; empty while no report is open.
    return NomeUnico(base, openReportForm());
}

void MostraIcones(bool value)
{
    TFormForma* form = openReportForm();
    if (!form)
        return;
    // Walks from the last component down and touches only components whose Tag marks them as
    // icons.
    for (int i = form->ComponentCount() - 1; i >= 0; --i) {
        TComponent* c = form->Components(i);
        if (c->Tag() != kIconTag)
            continue;
        if (auto* control = qobject_cast<TControl*>(c)) {
            // A hidden icon is also disabled, so it cannot be clicked while hidden.
            control->SetVisible(value);
            control->SetEnabled(value);
        }
    }
    // Showing raises the icons again above the windowed controls.
    if (value)
        raiseIcons();
}
