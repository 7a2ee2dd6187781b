/*
 * Declares the container controls: a bevelled panel, a caption-topped group box and its published
 * form, and a scroll box. Each control publishes its form-visible properties through Q_PROPERTY,
 * so they can be read and written by name. Each keeps its own settings in fields, with the
 * defaults given here. TCustomGroupBox exposes its Qt group box through groupBox(), which the
 * radio groups use as the parent of their buttons and as the source of their font and palette. The
 * alignRect overrides give the area that aligned children are laid out in.
 */
#pragma once

#include "platform/controls/controltypes.h"
#include "platform/controls/control.h"

// Forward declarations are enough because this header names these Qt types only through pointers.
class QGroupBox;
class QScrollArea;

// A raised area that holds other controls, with an optional caption in its middle.
class TPanel : public TCustomControl
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(Controls::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(Controls::TBevelCut BevelInner READ BevelInner WRITE SetBevelInner)
    Q_PROPERTY(Controls::TBevelCut BevelOuter READ BevelOuter WRITE SetBevelOuter)
    Q_PROPERTY(qint32 BevelWidth READ BevelWidth WRITE SetBevelWidth)
    Q_PROPERTY(Controls::TBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(qint32 BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(qint32 TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnDblClick READ OnDblClick WRITE SetOnDblClick)
    Q_PROPERTY(TMethod OnEnter READ OnEnter WRITE SetOnEnter)
    Q_PROPERTY(TMethod OnExit READ OnExit WRITE SetOnExit)

public:
    // Q_INVOKABLE makes the constructor reachable through the meta-object, so an instance can be
    // made from the class alone. The owner defaults to none.
    Q_INVOKABLE explicit TPanel(TComponent* AOwner = nullptr);

    // The getters read the fields directly; the setters are defined out of line.
    Controls::TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(Controls::TAlignment a);
    Controls::TBevelCut BevelInner() const { return m_bevelInner; }
    void SetBevelInner(Controls::TBevelCut b);
    Controls::TBevelCut BevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(Controls::TBevelCut b);
    qint32 BevelWidth() const { return m_bevelWidth; }
    void SetBevelWidth(qint32 w);
    Controls::TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(Controls::TBorderStyle s);
    qint32 BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(qint32 w);

    // Paints the panel's frame and caption; the widget calls it.
    void paint(QWidget* widget);

    // Inside the border, the bevels and the border width, so aligned children leave the frame
    // visible.
    QRect alignRect() const override;

protected:
    // Overrides the base class hook named for caption changes, so the panel can react to a new
    // Caption.
    void captionChanged() override;

private:
    // Defaults: a centred caption, no inner bevel, a raised outer bevel one pixel wide, and no
    // border.
    Controls::TAlignment m_alignment = Controls::taCenter;
    Controls::TBevelCut m_bevelInner = Controls::bvNone;
    Controls::TBevelCut m_bevelOuter = Controls::bvRaised;
    qint32 m_bevelWidth = 1;
    qint32 m_borderWidth = 0;
    Controls::TBorderStyle m_borderStyle = Controls::bsNone;
};

// A framed box with a caption on its top edge: the behaviour shared by TGroupBox and the radio
// groups, which publish different properties.
class TCustomGroupBox : public TCustomControl
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCustomGroupBox(TComponent* AOwner = nullptr);

    // The Qt box this control draws with. The radio groups parent their buttons to it and copy its
    // font and palette onto them.
    QGroupBox* groupBox() const;

    // Below the caption's line of text and inside the frame, so aligned children leave both
    // visible.
    QRect alignRect() const override;

protected:
    void captionChanged() override;
    // TCustomRadioGroup::fontChanged calls this first and only then copies groupBox()'s font onto
    // its buttons, so this must run before that copy.
    void fontChanged() override;
};

// A framed box with a caption on its top edge that holds other controls.
class TGroupBox : public TCustomGroupBox
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(qint32 TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnDblClick READ OnDblClick WRITE SetOnDblClick)
    Q_PROPERTY(TMethod OnEnter READ OnEnter WRITE SetOnEnter)
    Q_PROPERTY(TMethod OnExit READ OnExit WRITE SetOnExit)

public:
    // Adds nothing to TCustomGroupBox but the published properties listed above.
    Q_INVOKABLE explicit TGroupBox(TComponent* AOwner = nullptr);
};

// A scrolling area that holds other controls; scroll bars appear when they reach past its edge.
class TScrollBox : public TCustomControl
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool AutoScroll READ AutoScroll WRITE SetAutoScroll)
    Q_PROPERTY(Controls::TBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(qint32 TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnDblClick READ OnDblClick WRITE SetOnDblClick)
    Q_PROPERTY(TMethod OnEnter READ OnEnter WRITE SetOnEnter)
    Q_PROPERTY(TMethod OnExit READ OnExit WRITE SetOnExit)

public:
    Q_INVOKABLE explicit TScrollBox(TComponent* AOwner = nullptr);
    ~TScrollBox() override;

    bool AutoScroll() const { return m_autoScroll; }
    void SetAutoScroll(bool on);
    Controls::TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(Controls::TBorderStyle s);

    // These three overrides let the scroll box report a client widget and a client size of its
    // own, rather than the base control's.
    QWidget* clientWidget() const override;
    qint32 ClientWidth() const override;
    qint32 ClientHeight() const override;
    // Grows the scrolled area to hold every child.
    void updateScrollRange();

protected:
    // Overridden so the scroll box decides where a new child's widget is placed.
    void insertChildWidget(TControl* child) override;
    void boundsChanged() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Private access to the QScrollArea that is forward-declared above.
    QScrollArea* scrollArea() const;

    // This field has no default initializer, so the constructor must set it before any member
    // reads it.
    QWidget* m_client;
    // By default auto scroll is on and the border is a single line.
    bool m_autoScroll = true;
    Controls::TBorderStyle m_borderStyle = Controls::bsSingle;
};
