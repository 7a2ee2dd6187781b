/*
 * Declares TCustomLabel, which holds a label's settings and keeps a QLabel in step with them, and
 * TLabel, which publishes those settings and inherited ones as stored properties. Subclasses
 * change what is shown by overriding displayText and call updateText when that text changes.
 */
#pragma once

#include "platform/controls/control.h"
#include "platform/controls/controltypes.h"

class QLabel;

// A text painted on its parent: the behaviour shared by TLabel and the data-aware TDBText, which
// publish different properties. With AutoSize the control takes the size of its text.
class TCustomLabel : public TGraphicControl
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCustomLabel(TComponent* AOwner = nullptr);

    Controls::TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(Controls::TAlignment a);
    Controls::TTextLayout Layout() const { return m_layout; }
    void SetLayout(Controls::TTextLayout l);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool on);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool on);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool on);
    bool ShowAccelChar() const { return m_showAccelChar; }
    void SetShowAccelChar(bool on);
    TWinControl* FocusControl() const { return m_focusControl; }
    void SetFocusControl(TWinControl* control);

    // Forwards to TGraphicControl; AutoSize resizing calls the base directly and does not pass
    // through here.
    void SetBounds(qint32 left, qint32 top, qint32 width, qint32 height) override;
    // Calls updateText after the base class, which also sizes the label once loading is over.
    void Loaded() override;

protected:
    // The text shown; a label shows its caption, a data-aware label its field.
    virtual QString displayText() const { return Caption(); }
    // Recomputes the shown text from displayText and resizes when AutoSize is on.
    void updateText();
    void captionChanged() override;
    void fontChanged() override;
    void colorChanged() override;
    // The control's widget as a QLabel; null when there is none.
    QLabel* label() const;

private:
    void adjustSize();
    void applyLook();

    Controls::TAlignment m_alignment = Controls::taLeftJustify;
    Controls::TTextLayout m_layout = Controls::tlTop;
    // On by default, so a new label fits its caption.
    bool m_autoSize = true;
    bool m_wordWrap = false;
    bool m_transparent = false;
    // On by default: an "&" in the text is taken as an accelerator mark and not shown.
    bool m_showAccelChar = true;
    // True only inside adjustSize, so a nested call returns at once.
    bool m_adjusting = false;
    // A QPointer, so it reads null once the control is destroyed.
    QPointer<TWinControl> m_focusControl;
};

// A static text on a form.
class TLabel : public TCustomLabel
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(Controls::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TWinControl* FocusControl READ FocusControl WRITE SetFocusControl)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(Controls::TTextLayout Layout READ Layout WRITE SetLayout)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ShowAccelChar READ ShowAccelChar WRITE SetShowAccelChar)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnDblClick READ OnDblClick WRITE SetOnDblClick)

public:
    // Adds nothing to TCustomLabel but its published properties.
    Q_INVOKABLE explicit TLabel(TComponent* AOwner = nullptr);
};
