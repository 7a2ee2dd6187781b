/*
 * Declares the status bar and its panels as published components. Their Q_PROPERTY lists are what
 * the meta-object system reads and writes. Panels live in a TCollection owned by the bar. Every
 * panel setter reports the change back through that collection so the bar repaints. The bar draws
 * itself through paint(), with either SimpleText or the panels laid out left to right.
 */
#pragma once

#include "platform/base/collection.h"
#include "platform/controls/controltypes.h"
#include "platform/controls/control.h"

// One panel of a status bar: a text in a sunken box of a fixed width (the last panel takes
// what is left).
class TStatusPanel : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(Controls::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(Controls::TStatusPanelBevel Bevel READ Bevel WRITE SetBevel)
    Q_PROPERTY(Controls::TStatusPanelStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(qint32 Width READ Width WRITE SetWidth)

public:
    // The constructor is invokable and takes a default null collection, so a panel can be created
    // through the meta-object the bar hands to its collection.
    Q_INVOKABLE explicit TStatusPanel(TCollection* collection = nullptr);

    Controls::TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(Controls::TAlignment a);
    Controls::TStatusPanelBevel Bevel() const { return m_bevel; }
    void SetBevel(Controls::TStatusPanelBevel b);
    Controls::TStatusPanelStyle Style() const { return m_style; }
    void SetStyle(Controls::TStatusPanelStyle s);
    QString Text() const { return m_text; }
    void SetText(const QString& t);
    qint32 Width() const { return m_width; }
    void SetWidth(qint32 w);
    // A panel is listed under its text.
    QString DisplayName() const override { return m_text; }

private:
    Controls::TAlignment m_alignment = Controls::taLeftJustify;
    // New panels are sunken, left-aligned text boxes 50 px wide.
    Controls::TStatusPanelBevel m_bevel = Controls::pbLowered;
    Controls::TStatusPanelStyle m_style = Controls::psText;
    QString m_text;
    // The stored width is ignored for the last panel, which takes the rest of the bar.
    qint32 m_width = 50;
};

// A bar of text panels, usually along the bottom of a form. With SimplePanel it shows
// SimpleText across its whole width instead of the panels.
class TStatusBar : public TWinControl
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(TCollection* Panels READ Panels WRITE SetPanels)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool SimplePanel READ SimplePanel WRITE SetSimplePanel)
    Q_PROPERTY(QString SimpleText READ SimpleText WRITE SetSimpleText)
    Q_PROPERTY(bool SizeGrip READ SizeGrip WRITE SetSizeGrip)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnDblClick READ OnDblClick WRITE SetOnDblClick)

public:
    // The default size is 200×19, aligned to the bottom of its parent.
    Q_INVOKABLE explicit TStatusBar(TComponent* AOwner = nullptr);

    // The bar owns this collection; callers must not free it.
    TCollection* Panels() const { return m_panels; }
    // Copies the items of `panels` into the bar's own collection; the pointer itself is not kept.
    void SetPanels(TCollection* panels);
    // Returns nullptr for an index outside the collection.
    TStatusPanel* panel(int index) const;
    // Appends a panel with the default settings and returns it; the bar repaints through the
    // collection's signal.
    TStatusPanel* addPanel();
    bool SimplePanel() const { return m_simplePanel; }
    // When on, the panels are hidden and only SimpleText is drawn, without a bevel.
    void SetSimplePanel(bool on);
    QString SimpleText() const { return m_simpleText; }
    void SetSimpleText(const QString& t);
    bool SizeGrip() const { return m_sizeGrip; }
    void SetSizeGrip(bool on);

    // Called by the bar's widget for each paint event; it paints onto `widget`.
    void paint(QWidget* widget);

private:
    // Created in the constructor and never null afterwards.
    TCollection* m_panels;
    bool m_simplePanel = false;
    // The size grip is drawn by default.
    bool m_sizeGrip = true;
    QString m_simpleText;
};
