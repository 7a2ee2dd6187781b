#pragma once

#include "designer/paletteentry.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class DesignShell;
class QImage;
class TBitmap;
class TComponent;
class TFormForma;
class TPageControl;
class TSpeedButton;
class TTabSheet;
class TControl;
class TWinControl;

// The component palette on the shell's palette pages (the main window's TelaComponentes): one page
// per family with a Cursor button and one flat button per component, all in one group per page, so
// at most one button of a page is down. Pressing a button and clicking on the report places that
// component there (CriaComponente), after which every page is back on its Cursor button.
class ComponentPalette : public QObject
{
    Q_OBJECT

public:
    // Fills the nine pages of `shell`'s palette with their buttons; `parent` owns the palette and
    // `shell` outlives it.
    ComponentPalette(DesignShell& shell, QObject* parent);

    // The entries of the page with that index (0 to 8), in button order.
    static QList<PaletteEntry> entries(int tab);
    static constexpr int kTabCount = 9;
    // The page of the data-access components (connections, queries, tables).
    static constexpr int kDataAccessTab = 3;

    // True when the page with that index is the one the palette shows.
    bool showsPage(int tab) const;

    // A palette button by name, its tab's pictures drawn.
    TSpeedButton* button(const QString& name);
    TSpeedButton* cursorButton(int tab) const;
    // True when every page's Cursor button is down: nothing is chosen.
    bool onlyCursorsDown() const;
    // Sets all nine Cursor buttons down.
    void resetToCursor();
    // Makes `tab` the active page and presses the button of that name (the pending binding).
    void press(const QString& buttonName);

    // Creates the chosen component on the report form at (x, y) of `parent` (the report form when
    // null); nullptr when nothing is chosen, or when the component could not be named (it is then
    // freed). The palette is back on its Cursor buttons afterwards in every case.
    TComponent* CriaComponente(int x, int y, TControl* parent);
    // The icon button the last placement of a non-visual component made.
    TSpeedButton* lastIcon() const;
    // The icon button that stands for a non-visual component on the report form.
    TSpeedButton* CriaIconeInvisivel(const QString& hint, const TBitmap* glyph, int left, int top);
    // Gives every non-visual component of the report form that no icon button stands for (a
    // report or model written without them) an icon, in a column at the form's left edge. The
    // report is not marked modified: the icons are the designer's, not the user's, change.
    void addMissingIcons();
    // The snapped placement of a click: (v - 3) div 4 * 4, truncating toward zero.
    static int snap(int v) { return (v - 3) / 4 * 4; }

private:
    // A palette button and the component it places.
    struct Button {
        QPointer<TSpeedButton> button;
        PaletteEntry entry;
        int tab;
    };
    TComponent* create(const Button& chosen, int x, int y, TControl* parent);
    void applyExtras(TComponent* component, TComponent* form);
    // Draws the pictures of a tab's buttons unless they are drawn. Drawing them all costs a
    // noticeable part of the start, so a tab's are drawn when its page is first shown, or earlier
    // when a button of it is asked for or chosen.
    void drawGlyphs(int tab);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The open report's form; null while none is open.
    TFormForma* reportForm() const;

    DesignShell& m_shell;
    QList<Button> m_buttons;
    QList<bool> m_glyphsDrawn;
    // The tabs' page widgets, whose first showing draws their pictures.
    QList<QPointer<QWidget>> m_pages;
    QList<QPointer<TSpeedButton>> m_cursors;
    QPointer<TSpeedButton> m_lastIcon;
};

// The first name Base1 .. Base1000 that no component of the report form holds; empty when all
// are taken (or no report form exists).
QString NomeUnico(const QString& base);
QString NomeUnico(const QString& base, const TComponent* owner);
// Shows (true) or hides every icon button of the report form, last to first.
void MostraIcones(bool value);
// Lifts the icon buttons above the report form's other controls, so that an icon placed over a
// report stays in sight and can be clicked (a button is otherwise stacked below windowed controls).
void raiseIcons();
