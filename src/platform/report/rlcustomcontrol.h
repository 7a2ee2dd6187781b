#pragma once

#include "platform/controls/control.h"
#include "platform/report/rlborders.h"
#include "platform/report/rltypes.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QPainter;
class TRLCustomControl;

// The widget of a report control: paints the design view of its control and nothing else.
class RLDesignWidget : public QWidget
{
    Q_OBJECT

public:
    explicit RLDesignWidget(QWidget* parent = nullptr);
    void setControl(TRLCustomControl* control) { m_control = control; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<TRLCustomControl> m_control;
};

// Base of every report control: a windowed control that draws its design view (background
// unless transparent, content, frame) and keeps what the report engine reads from every
// control: borders, transparency, alignment inside the parent and the print events. Each class
// publishes the properties its kind stores; the accessors for text controls (Alignment, Layout,
// AutoSize, WordWrap) live here so that labels, memos and results share them.
class TRLCustomControl : public TCustomControl
{
    Q_OBJECT
    Q_PROPERTY(TRLBorders* Borders READ Borders WRITE SetBorders)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod BeforePrint READ BeforePrint WRITE SetBeforePrint)
    Q_PROPERTY(TMethod AfterPrint READ AfterPrint WRITE SetAfterPrint)

public:
    Q_INVOKABLE explicit TRLCustomControl(TComponent* AOwner = nullptr);

    TRLBorders* Borders() const { return m_borders; }
    void SetBorders(TRLBorders* borders) { m_borders->Assign(borders); }
    // Whether the background shows through; giving the control a colour of its own ends it.
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool on);

    // Placement inside the parent band or panel; the nearest standard alignment lays it out.
    RL::TRLControlAlign ControlAlign() const { return m_controlAlign; }
    void SetControlAlign(RL::TRLControlAlign align);

    RL::TRLTextAlignment Alignment() const { return m_alignment; }
    void SetAlignment(RL::TRLTextAlignment alignment);
    RL::TRLTextLayout Layout() const { return m_layout; }
    void SetLayout(RL::TRLTextLayout layout);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool on);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool on);

    TMethod BeforePrint() const { return m_beforePrint; }
    void SetBeforePrint(const TMethod& m) { m_beforePrint = m; }
    TMethod AfterPrint() const { return m_afterPrint; }
    void SetAfterPrint(const TMethod& m) { m_afterPrint = m; }

    // The text the design view shows; empty for controls that show no text.
    virtual QString designText() const { return QString(); }
    // Draws the design view into the control's own coordinates.
    void paintDesign(QPainter& painter);

    void Loaded() override;
    void SetParent(TWinControl* parent) override;

    // True for the controls a report, group or sub-detail stacks: bands, groups, sub-details.
    virtual bool isStackedInSite() const { return false; }
    // True for the controls that stack those: the report, groups and sub-details.
    virtual bool stacksChildren() const { return false; }

protected:
    TRLCustomControl(TComponent* AOwner, bool acceptsControls);

    // The content between background and frame; the default draws designText().
    virtual void paintContent(QPainter& painter, const QRect& rect);
    // Draws text with the control's font, alignment, layout and word wrap.
    void paintText(QPainter& painter, const QRect& rect, const QString& text) const;
    // The size the text needs: one line, or wrapped at `width` when word wrap is on.
    QSize textExtent(const QString& text, int width) const;
    // Resizes the control to its content when AutoSize is on; never while loading, so stored
    // sizes read back unchanged.
    virtual void adjustSize();
    // Draws the dashed design frame and the caption "Name: title" along the bottom edge, as bands
    // and groups show themselves while designing; nothing when the report hides its designers.
    void paintDesignFrame(QPainter& painter, const QRect& rect, const QString& title, const QColor& color) const;
    // A report's ShowDesigners, which decides for the bands inside it; no answer from other controls.
    virtual std::optional<bool> designersShown() const { return std::nullopt; }
    // Tells the control that what it shows changed.
    void contentChanged();

    void colorChanged() override;
    void fontChanged() override;
    void captionChanged() override;

private:
    TRLBorders* m_borders;
    bool m_transparent = true;
    bool m_autoSize = false;
    bool m_wordWrap = false;
    RL::TRLControlAlign m_controlAlign = RL::faNone;
    RL::TRLTextAlignment m_alignment = RL::taLeftJustify;
    RL::TRLTextLayout m_layout = RL::tlTop;
    TMethod m_beforePrint;
    TMethod m_afterPrint;
};
