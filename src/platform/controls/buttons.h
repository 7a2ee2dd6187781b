#pragma once

#include "platform/controls/controltypes.h"
#include "platform/controls/dialogkeycontrol.h"
#include "platform/controls/graphics.h"
#include "platform/controls/control.h"

class QAbstractButton;
class QPushButton;
class QToolButton;

// A push button. A click (mouse, Space, Enter while focused, the accelerator) runs OnClick and
// gives the button's ModalResult to its form, which closes a modal form.
class TButton : public TWinControl, public TDialogKeyControl
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool Cancel READ Cancel WRITE SetCancel)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Default READ Default WRITE SetDefault)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(qint32 ModalResult READ ModalResult WRITE SetModalResult)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(qint32 TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnEnter READ OnEnter WRITE SetOnEnter)
    Q_PROPERTY(TMethod OnExit READ OnExit WRITE SetOnExit)
    Q_PROPERTY(TMethod OnKeyDown READ OnKeyDown WRITE SetOnKeyDown)
    Q_PROPERTY(TMethod OnKeyPress READ OnKeyPress WRITE SetOnKeyPress)

public:
    Q_INVOKABLE explicit TButton(TComponent* AOwner = nullptr);

    bool Cancel() const override { return m_cancel; }
    void SetCancel(bool on) { m_cancel = on; }
    bool Default() const { return m_default; }
    void SetDefault(bool on);
    qint32 ModalResult() const { return m_modalResult; }
    void SetModalResult(qint32 result) { m_modalResult = result; }

    void Click() override;
    QPushButton* pushButton() const;

protected:
    TButton(TComponent* AOwner, QPushButton* widget);
    void captionChanged() override;

private:
    bool m_cancel = false;
    bool m_default = false;
    qint32 m_modalResult = 0;
};

// A push button with a picture. Kind gives the standard buttons (OK, Cancel, ...) their caption,
// picture and modal result.
class TBitBtn : public TButton
{
    Q_OBJECT
    Q_PROPERTY(TBitmap* Glyph READ Glyph WRITE SetGlyph)
    Q_PROPERTY(Controls::TBitBtnKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(Controls::TButtonLayout Layout READ Layout WRITE SetLayout)
    Q_PROPERTY(qint32 Margin READ Margin WRITE SetMargin)
    Q_PROPERTY(qint32 NumGlyphs READ NumGlyphs WRITE SetNumGlyphs)
    Q_PROPERTY(qint32 Spacing READ Spacing WRITE SetSpacing)

public:
    Q_INVOKABLE explicit TBitBtn(TComponent* AOwner = nullptr);

    TBitmap* Glyph() const { return m_glyph; }
    void SetGlyph(TBitmap* glyph);
    Controls::TBitBtnKind Kind() const { return m_kind; }
    void SetKind(Controls::TBitBtnKind kind);
    Controls::TButtonLayout Layout() const { return m_layout; }
    void SetLayout(Controls::TButtonLayout layout);
    qint32 Margin() const { return m_margin; }
    void SetMargin(qint32 m) { m_margin = m; }
    qint32 NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(qint32 n);
    qint32 Spacing() const { return m_spacing; }
    void SetSpacing(qint32 s) { m_spacing = s; }

private:
    void updateIcon();

    TBitmap* m_glyph;
    Controls::TBitBtnKind m_kind = Controls::bkCustom;
    Controls::TButtonLayout m_layout = Controls::blGlyphLeft;
    qint32 m_margin = -1;
    qint32 m_numGlyphs = 1;
    qint32 m_spacing = 4;
};

// A flat tool button drawn on its parent. Buttons of one parent with the same GroupIndex (above
// 0) act as a group: pressing one releases the others; with AllowAllUp, pressing the down button
// releases it, else it stays down.
class TSpeedButton : public TGraphicControl
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool AllowAllUp READ AllowAllUp WRITE SetAllowAllUp)
    Q_PROPERTY(qint32 GroupIndex READ GroupIndex WRITE SetGroupIndex)
    Q_PROPERTY(bool Down READ Down WRITE SetDown)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(TBitmap* Glyph READ Glyph WRITE SetGlyph)
    Q_PROPERTY(Controls::TButtonLayout Layout READ Layout WRITE SetLayout)
    Q_PROPERTY(qint32 Margin READ Margin WRITE SetMargin)
    Q_PROPERTY(qint32 NumGlyphs READ NumGlyphs WRITE SetNumGlyphs)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(qint32 Spacing READ Spacing WRITE SetSpacing)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnDblClick READ OnDblClick WRITE SetOnDblClick)

public:
    Q_INVOKABLE explicit TSpeedButton(TComponent* AOwner = nullptr);

    bool AllowAllUp() const { return m_allowAllUp; }
    void SetAllowAllUp(bool on);
    bool Down() const { return m_down; }
    void SetDown(bool down);
    bool Flat() const { return m_flat; }
    void SetFlat(bool on);
    TBitmap* Glyph() const { return m_glyph; }
    void SetGlyph(TBitmap* glyph);
    qint32 GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(qint32 index);
    Controls::TButtonLayout Layout() const { return m_layout; }
    void SetLayout(Controls::TButtonLayout layout);
    qint32 Margin() const { return m_margin; }
    void SetMargin(qint32 m) { m_margin = m; }
    qint32 NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(qint32 n);
    qint32 Spacing() const { return m_spacing; }
    void SetSpacing(qint32 s) { m_spacing = s; }
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool on) { m_transparent = on; }

    // A press by the user or the program: applies the group rules, then runs OnClick.
    void Click() override;
    QToolButton* toolButton() const;

protected:
    void captionChanged() override;

private:
    void updateLook();
    // The other buttons of the same parent and group.
    QList<TSpeedButton*> groupSiblings() const;

    TBitmap* m_glyph;
    bool m_allowAllUp = false;
    bool m_down = false;
    bool m_flat = false;
    bool m_transparent = true;
    qint32 m_groupIndex = 0;
    Controls::TButtonLayout m_layout = Controls::blGlyphLeft;
    qint32 m_margin = -1;
    qint32 m_numGlyphs = 1;
    qint32 m_spacing = 4;
};

// The picture of one glyph out of a strip of NumGlyphs pictures (the first, the "up" state).
QPixmap glyphPixmap(const TBitmap* glyph, int numGlyphs);

// A flat tool button owned by `owner`, named `name`, placed on `bar` after the controls already
// there, with its caption, its hint (shown when not empty) and its click handler, a method of
// `owner` by name (none when null).
TSpeedButton* NewToolButton(TComponent* owner, TWinControl* bar, const char* name, const QString& caption,
                            const QString& hint, int width, const char* handler);
