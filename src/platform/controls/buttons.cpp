/*
 * Push, picture and tool buttons that wrap a Qt button widget and turn its clicked signal into
 * Click, run under runGuarded so a handler's error is shown instead of crossing the event loop.
 * TButton hands its ModalResult to the nearest enclosing form. TBitBtn takes caption, modal
 * result, default and cancel flags and a standard icon from its Kind, unless a glyph is set.
 * TSpeedButton keeps its own down state and applies group rules across the buttons of one parent,
 * overriding Qt's own toggling. Both picture buttons cut their glyph strip to the first picture
 * and key out its background through glyphPixmap.
 */
#include "platform/controls/buttons.h"
#include "platform/controls/standardicons.h"

#include "platform/controls/form.h"
#include "platform/controls/showexception.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

using namespace Controls;

namespace {
// The search starts at the parent, so a control is never its own form; the result is null when no
// ancestor is a form.
TCustomForm* formOf(const TControl* control)
{
    for (TControl* c = control->Parent(); c; c = c->Parent()) {
        if (auto* form = qobject_cast<TCustomForm*>(c))
            return form;
    }
    return nullptr;
}

// Qt shows "&&" as one ampersand and "&x" as an accelerator, as the classic controls do.
QString buttonText(const QString& caption)
{
    return caption;
}
}

QPixmap glyphPixmap(const TBitmap* glyph, int numGlyphs)
{
    if (!glyph || glyph->isEmpty())
        return {};
    QImage image = glyph->image();
    // The first slice of the strip is kept: a 64×16 bitmap with numGlyphs 4 gives a 16×16 picture.
    // A strip narrower than the glyph count is left whole.
    if (numGlyphs > 1 && image.width() >= numGlyphs)
        image = image.copy(0, 0, image.width() / numGlyphs, image.height());
    // The classic glyph takes the colour of its bottom-left pixel as transparent.
    if (!image.hasAlphaChannel() && image.width() > 0 && image.height() > 0) {
        const QRgb key = image.pixel(0, image.height() - 1);
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // Only RGB is compared, so the alpha byte added by the conversion does not matter;
                // a matching pixel becomes fully transparent (zero).
                if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF))
                    line[x] = 0;
            }
        }
    }
    return QPixmap::fromImage(image);
}

// ---- TButton -----------------------------------------------------------------------------

TButton::TButton(TComponent* AOwner) : TButton(AOwner, new QPushButton) {}

// The default size is 75×25, with a tab stop.
TButton::TButton(TComponent* AOwner, QPushButton* widget) : TWinControl(AOwner, widget)
{
    // The widget's clicked signal covers mouse, keyboard and accelerator; the generic mouse
    // click of TControl would fire a second time.
    SetControlStyle(ControlStyle() & ~csClickEvents);
    SetTabStop(true);
    SetBounds(0, 0, 75, 25);
    // A handler's error is shown, never carried across the event loop.
    QObject::connect(widget, &QPushButton::clicked, this, [this] {
        // While designing, a click runs no handler and sets no modal result.
        if (!isDesigning())
            runGuarded([this] { Click(); });
    });
}

QPushButton* TButton::pushButton() const
{
    return static_cast<QPushButton*>(m_widget.data());
}

void TButton::captionChanged()
{
    pushButton()->setText(buttonText(Caption()));
}

void TButton::SetDefault(bool on)
{
    m_default = on;
    pushButton()->setDefault(on);
}

void TButton::Click()
{
    // A zero ModalResult leaves the form alone. Otherwise the form's modal result is set before
    // the inherited Click runs, so whatever that Click runs already sees it.
    if (m_modalResult != 0) {
        if (TCustomForm* form = formOf(this))
            form->SetModalResult(m_modalResult);
    }
    TWinControl::Click();
}

// ---- TBitBtn -----------------------------------------------------------------------------

namespace {
struct KindLook {
    const char* caption;
    QStyle::StandardPixmap icon;
    int modalResult;
};
// bkCustom gets a null caption, which SetKind reads as "change nothing but the icon".
// SP_CustomBase is never drawn, because updateIcon does not call lookOf for bkCustom.
KindLook lookOf(TBitBtnKind kind)
{
    using namespace ModalResults;
    switch (kind) {
    case bkOK:
        return {"OK", QStyle::SP_DialogOkButton, mrOk};
    case bkCancel:
        return {"Cancel", QStyle::SP_DialogCancelButton, mrCancel};
    case bkHelp:
        return {"&Help", QStyle::SP_DialogHelpButton, mrNone};
    case bkYes:
        return {"&Yes", QStyle::SP_DialogYesButton, mrYes};
    case bkNo:
        return {"&No", QStyle::SP_DialogNoButton, mrNo};
    case bkClose:
        return {"&Close", QStyle::SP_DialogCloseButton, mrNone};
    case bkAbort:
        return {"Abort", QStyle::SP_BrowserStop, mrAbort};
    case bkRetry:
        return {"&Retry", QStyle::SP_BrowserReload, mrRetry};
    case bkIgnore:
        return {"&Ignore", QStyle::SP_DialogIgnoreButton, mrIgnore};
    case bkAll:
        return {"&All", QStyle::SP_DialogYesToAllButton, mrAll};
    case bkCustom:
        break;
    }
    return {nullptr, QStyle::SP_CustomBase, mrNone};
}
}

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner)
{
    m_glyph = new TBitmap(this);
    connect(m_glyph, &TBitmap::Changed, this, &TBitBtn::updateIcon);
}

void TBitBtn::SetGlyph(TBitmap* glyph)
{
    // The picture is copied into the bitmap the button owns, not adopted; that bitmap's Changed
    // signal then refreshes the icon.
    if (glyph != m_glyph)
        m_glyph->Assign(glyph);
}

void TBitBtn::SetKind(TBitBtnKind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    const KindLook look = lookOf(kind);
    // While loading, or for bkCustom, the caption, the modal result and the default and cancel
    // flags are left as they are; only the icon follows the kind. Setting bkCancel at run time
    // gives caption "Cancel", mrCancel and Cancel true.
    if (look.caption && !isLoading()) {
        SetCaption(QString::fromLatin1(look.caption));
        SetModalResult(look.modalResult);
        if (kind == bkOK || kind == bkYes)
            SetDefault(true);
        if (kind == bkCancel || kind == bkNo)
            SetCancel(true);
    }
    updateIcon();
}

void TBitBtn::SetLayout(TButtonLayout layout)
{
    m_layout = layout;
    // blGlyphRight mirrors the button so the icon sits right of the text; every other layout keeps
    // the normal order.
    pushButton()->setLayoutDirection(layout == blGlyphRight ? Qt::RightToLeft : Qt::LeftToRight);
}

void TBitBtn::SetNumGlyphs(qint32 n)
{
    // The count is clamped to 1..4: 0 gives 1, and 7 gives 4.
    m_numGlyphs = std::clamp(n, 1, 4);
    updateIcon();
}

void TBitBtn::updateIcon()
{
    QIcon icon;
    // A set glyph wins over the Kind's standard icon; with neither, the icon is cleared.
    if (!m_glyph->isEmpty())
        icon = QIcon(glyphPixmap(m_glyph, m_numGlyphs));
    else if (m_kind != bkCustom)
        icon = standardIcon(lookOf(m_kind).icon);
    pushButton()->setIcon(icon);
}

// ---- TSpeedButton ------------------------------------------------------------------------

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner, new QToolButton)
{
    m_glyph = new TBitmap(this);
    // Clicks come only from the tool button's clicked signal, as in TButton.
    SetControlStyle(ControlStyle() & ~csClickEvents);
    toolButton()->setFocusPolicy(Qt::NoFocus);
    // The button is checkable so that Qt can draw the down state, but the state itself lives in
    // m_down, which updateLook writes back.
    toolButton()->setCheckable(true);
    toolButton()->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SetBounds(0, 0, 23, 22);
    connect(m_glyph, &TBitmap::Changed, this, &TSpeedButton::updateLook);
    connect(toolButton(), &QToolButton::clicked, this, [this] {
        // Qt toggled the check state on its own; the group rules decide instead.
        toolButton()->setChecked(m_down);
        if (!isDesigning())
            runGuarded([this] { Click(); });
    });
    updateLook();
}

QToolButton* TSpeedButton::toolButton() const
{
    return static_cast<QToolButton*>(m_widget.data());
}

void TSpeedButton::Click()
{
    // Outside a group (index 0) a press changes no state. In a group, an up button goes down, and
    // a down button comes up only with AllowAllUp.
    if (m_groupIndex > 0) {
        if (!m_down)
            SetDown(true);
        else if (m_allowAllUp)
            SetDown(false);
    }
    TGraphicControl::Click();
}

void TSpeedButton::SetAllowAllUp(bool on)
{
    m_allowAllUp = on;
    // The value is written straight into the siblings' fields, so their setters do not spread it
    // again. While loading, each button keeps the value read for it.
    if (m_groupIndex > 0 && !isLoading()) {
        for (TSpeedButton* b : groupSiblings())
            b->m_allowAllUp = on;
    }
}

void TSpeedButton::SetDown(bool down)
{
    // A button outside any group can never be down.
    if (m_groupIndex == 0)
        down = false;
    if (m_down == down)
        return;
    // The last down button of a group without AllowAllUp stays down.
    if (!down && !m_allowAllUp && m_groupIndex > 0 && !isLoading())
        return;
    m_down = down;
    if (down) {
        // Siblings are released through their fields, which bypasses SetDown's refusal to release
        // the last down button.
        for (TSpeedButton* b : groupSiblings()) {
            if (b->m_down) {
                b->m_down = false;
                b->updateLook();
            }
        }
    }
    updateLook();
}

void TSpeedButton::SetFlat(bool on)
{
    m_flat = on;
    updateLook();
}

void TSpeedButton::SetGlyph(TBitmap* glyph)
{
    if (glyph != m_glyph)
        m_glyph->Assign(glyph);
}

void TSpeedButton::SetGroupIndex(qint32 index)
{
    // A negative index becomes 0, which also releases a down button.
    m_groupIndex = std::max(0, index);
    if (m_groupIndex == 0 && m_down) {
        m_down = false;
        updateLook();
    }
}

void TSpeedButton::SetLayout(TButtonLayout layout)
{
    m_layout = layout;
    updateLook();
}

void TSpeedButton::SetNumGlyphs(qint32 n)
{
    m_numGlyphs = std::clamp(n, 1, 4);
    updateLook();
}

void TSpeedButton::captionChanged()
{
    updateLook();
}

void TSpeedButton::updateLook()
{
    QToolButton* b = toolButton();
    // This returns when the widget is already gone.
    if (!b)
        return;
    b->setAutoRaise(m_flat);
    b->setChecked(m_down);
    b->setText(Caption());
    const QPixmap pixmap = glyphPixmap(m_glyph, m_numGlyphs);
    b->setIcon(pixmap.isNull() ? QIcon() : QIcon(pixmap));
    if (!pixmap.isNull())
        b->setIconSize(pixmap.size());
    // An empty caption shows the icon alone, and no picture shows the text alone. With both,
    // blGlyphTop and blGlyphBottom put the text under the icon; the other layouts put it beside.
    if (Caption().isEmpty())
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    else if (pixmap.isNull())
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    else
        b->setToolButtonStyle(m_layout == blGlyphTop || m_layout == blGlyphBottom ? Qt::ToolButtonTextUnderIcon
                                                                                  : Qt::ToolButtonTextBesideIcon);
}

QList<TSpeedButton*> TSpeedButton::groupSiblings() const
{
    QList<TSpeedButton*> list;
    // The list is empty without a parent or outside a group; only direct children of the same
    // parent count.
    if (!Parent() || m_groupIndex == 0)
        return list;
    for (TControl* c : Parent()->controls()) {
        auto* b = qobject_cast<TSpeedButton*>(c);
        if (b && b != this && b->m_groupIndex == m_groupIndex)
            list.append(b);
    }
    return list;
}

TSpeedButton* NewToolButton(TComponent* owner, TWinControl* bar, const char* name, const QString& caption,
                            const QString& hint, int width, const char* handler)
{
    // The button starts after the rightmost edge already on the bar, and at 2 at least: controls
    // ending at 25 and 50 give a left of 50.
    int left = 2;
    for (TControl* control : bar->controls())
        left = qMax(left, control->Left() + control->Width());
    auto* button = new TSpeedButton(owner);
    button->SetName(QString::fromLatin1(name));
    button->SetParent(bar);
    button->SetBounds(left, 1, width, 28);
    button->SetCaption(caption);
    button->SetHint(hint);
    button->SetShowHint(!hint.isEmpty());
    button->SetFlat(true);
    // The handler is bound by owner and method name.
    if (handler)
        button->SetOnClick(TMethod{owner, QString::fromLatin1(handler)});
    return button;
}
