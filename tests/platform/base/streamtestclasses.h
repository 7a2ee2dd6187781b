/*
 * Declares the component classes the stream tests write and read, each exposing its streamed state
 * as Qt properties with plain getters and setters. Controls form a tree through TTestWinControl,
 * whose child list TTestControl edits directly, while TTestForm and TTestLabel create their TFont,
 * TTestGrid its column collection and TTestQuery its string list in their constructors. Public
 * fields such as events, loadedCalls, masterAtLoaded and picture let tests read what a stream did
 * to an object. registerStreamTestClasses() adds six of these classes to the class registry.
 */
#pragma once

// Small component classes for the stream tests: a form-like root, a panel that holds children,
// a label, a grid with a collection, an image with a binary block and a non-visual query with a
// string list, a set, floats, a large integer, a date, a component reference and an event.

#include "platform/base/collection.h"
#include "platform/base/color.h"
#include "platform/base/component.h"
#include "platform/base/font.h"
#include "platform/base/method.h"
#include "platform/base/stringlist.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPointer>

class TTestWinControl;

// Base of the visual classes; its six properties start at Left 0, Top 0, Width 65, Height 17,
// visible and an empty hint.
class TTestControl : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(qint32 Left READ Left WRITE SetLeft)
    Q_PROPERTY(qint32 Top READ Top WRITE SetTop)
    Q_PROPERTY(qint32 Width READ Width WRITE SetWidth)
    Q_PROPERTY(qint32 Height READ Height WRITE SetHeight)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)

public:
    Q_INVOKABLE explicit TTestControl(TComponent* owner = nullptr);
    ~TTestControl() override;

    qint32 Left() const { return m_left; }
    void SetLeft(qint32 v) { m_left = v; }
    qint32 Top() const { return m_top; }
    void SetTop(qint32 v) { m_top = v; }
    qint32 Width() const { return m_width; }
    void SetWidth(qint32 v) { m_width = v; }
    qint32 Height() const { return m_height; }
    void SetHeight(qint32 v) { m_height = v; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool v) { m_visible = v; }
    QString Hint() const { return m_hint; }
    void SetHint(const QString& v) { m_hint = v; }

    TTestWinControl* Parent() const { return m_parent; }
    // Moves this control into parent's child list, or detaches it when parent is nullptr.
    void SetParent(TTestWinControl* parent);

    // Every control claims a parent, which keeps controls out of TTestForm's pass over non-visual
    // components.
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    // Records an event with the current Left, then attaches only to a TTestWinControl parent.
    void SetParentComponent(TComponent* parent) override;

    // Order of calls the reader made, for the "parent before properties" check.
    QStringList events;

private:
    qint32 m_left = 0;
    qint32 m_top = 0;
    qint32 m_width = 65;
    qint32 m_height = 17;
    bool m_visible = true;
    QString m_hint;
    // QPointer, so a destroyed parent reads as null.
    QPointer<TTestWinControl> m_parent;
};

// A control that accepts children; its record holds the children whose owner is the root.
class TTestWinControl : public TTestControl
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TTestWinControl(TComponent* owner = nullptr);
    ~TTestWinControl() override;

    // Live children only, in the order m_children holds them.
    QList<TTestControl*> children() const;
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const override;
    void SetChildOrder(TComponent* child, int order) override;

private:
    // Lets TTestControl::SetParent edit m_children directly.
    friend class TTestControl;
    // The order here is the order GetChildren reports and SetChildOrder rearranges.
    QList<QPointer<TTestControl>> m_children;
};

class TTestForm : public TTestWinControl
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(TFont* Font READ Font)
    Q_PROPERTY(TMethod OnShow READ OnShow WRITE SetOnShow)
    Q_PROPERTY(TMethod OnClose READ OnClose WRITE SetOnClose)

public:
    Q_INVOKABLE explicit TTestForm(TComponent* owner = nullptr);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& v) { m_caption = v; }
    TColor Color() const { return m_color; }
    void SetColor(TColor v) { m_color = v; }
    // No setter, so the font streamed is always the one made in the constructor; the test text
    // sets Font.Style on it.
    TFont* Font() const { return m_font; }
    TMethod OnShow() const { return m_onShow; }
    void SetOnShow(const TMethod& m) { m_onShow = m; }
    TMethod OnClose() const { return m_onClose; }
    void SetOnClose(const TMethod& m) { m_onClose = m; }

    // Controls by parent (z-order), then the non-visual components the root owns.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const override;
    void Loaded() override;

    // Counts Loaded() calls.
    int loadedCalls = 0;

public Q_SLOTS:
    // Declared as slots so the meta-object lists them; the test text's OnShow = FormShow names
    // one.
    void FormShow() {}
    void FormClose() {}

private:
    QString m_caption;
    // clBtnFace until a stream sets Color.
    TColor m_color = Colors::clBtnFace;
    // Created in the constructor with the form as its argument and never replaced.
    TFont* m_font;
    TMethod m_onShow;
    TMethod m_onClose;
};

// A container control with a caption; children attach through TTestWinControl.
class TTestPanel : public TTestWinControl
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

public:
    Q_INVOKABLE explicit TTestPanel(TComponent* owner = nullptr);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& v) { m_caption = v; }

private:
    QString m_caption;
};

class TTestLabel : public TTestControl
{
    Q_OBJECT
    Q_PROPERTY(TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TFont* Font READ Font)
    Q_PROPERTY(TTestControl* FocusControl READ FocusControl WRITE SetFocusControl)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)

public:
    // Q_ENUM below gives these names to the meta-object, so the text can hold Alignment = taCenter
    // instead of a number.
    enum TAlignment {
        taLeftJustify,
        taRightJustify,
        taCenter
    };
    Q_ENUM(TAlignment)

    Q_INVOKABLE explicit TTestLabel(TComponent* owner = nullptr);

    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment v) { m_alignment = v; }
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& v) { m_caption = v; }
    TFont* Font() const { return m_font; }
    TTestControl* FocusControl() const { return m_focus; }
    // The value is a reference to another component, written by name, as FocusControl = Grid1 in
    // the test text.
    void SetFocusControl(TTestControl* c) { m_focus = c; }
    TMethod OnClick() const { return m_onClick; }
    void SetOnClick(const TMethod& m) { m_onClick = m; }

private:
    TAlignment m_alignment = taLeftJustify;
    QString m_caption;
    TFont* m_font;
    // QPointer, so a destroyed focus control reads as null.
    QPointer<TTestControl> m_focus;
    TMethod m_onClick;
};

// Item type of TTestGrid's collection; Title and Width are stored per item.
class TTestColumn : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(qint32 Width READ Width WRITE SetWidth)

public:
    Q_INVOKABLE explicit TTestColumn(TCollection* collection = nullptr);
    QString Title() const { return m_title; }
    void SetTitle(const QString& v) { m_title = v; }
    qint32 Width() const { return m_width; }
    void SetWidth(qint32 v) { m_width = v; }

private:
    QString m_title;
    // 64 until set; the test form's second column sets 200.
    qint32 m_width = 64;
};

class TTestGrid : public TTestControl
{
    Q_OBJECT
    Q_PROPERTY(TCollection* Columns READ Columns)

public:
    Q_INVOKABLE explicit TTestGrid(TComponent* owner = nullptr);
    TCollection* Columns() const { return m_columns; }

private:
    // Built in the constructor for TTestColumn items; with no setter, Columns is read-only.
    TCollection* m_columns;
};

// Stores its picture bytes through DefineBinaryProperty, as pictures do.
class TTestImage : public TTestControl
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TTestImage(TComponent* owner = nullptr);
    // Raw bytes read and written as the Data binary property; when empty, the flag passed to
    // DefineBinaryProperty is false.
    QByteArray picture;
    void DefineProperties(TFiler& filer) override;
};

class TTestQuery : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(TOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(double Ratio READ Ratio WRITE SetRatio)
    Q_PROPERTY(qint64 Big READ Big WRITE SetBig)
    Q_PROPERTY(QDateTime Stamp READ Stamp WRITE SetStamp)
    Q_PROPERTY(TStrings* SQL READ SQL)
    Q_PROPERTY(TTestQuery* MasterSource READ MasterSource WRITE SetMasterSource)
    Q_PROPERTY(TMethod AfterOpen READ AfterOpen WRITE SetAfterOpen)

public:
    // Single bits, so a TOptions set can hold any mix; doAll is all three, 0x7 = 0x1 | 0x2 | 0x4.
    enum TOption {
        doFirst = 0x1,
        doSecond = 0x2,
        doThird = 0x4,
        doAll = 0x7
    };
    // TOptions is the QFlags set type; Q_FLAG on the next line gives its member names to the
    // meta-object.
    Q_DECLARE_FLAGS(TOptions, TOption)
    Q_FLAG(TOptions)

    Q_INVOKABLE explicit TTestQuery(TComponent* owner = nullptr);

    bool Active() const { return m_active; }
    void SetActive(bool v) { m_active = v; }
    TOptions Options() const { return m_options; }
    void SetOptions(TOptions v) { m_options = v; }
    double Ratio() const { return m_ratio; }
    void SetRatio(double v) { m_ratio = v; }
    qint64 Big() const { return m_big; }
    void SetBig(qint64 v) { m_big = v; }
    QDateTime Stamp() const { return m_stamp; }
    void SetStamp(const QDateTime& v) { m_stamp = v; }
    TStrings* SQL() const { return m_sql; }
    TTestQuery* MasterSource() const { return m_master; }
    void SetMasterSource(TTestQuery* q) { m_master = q; }
    TMethod AfterOpen() const { return m_afterOpen; }
    void SetAfterOpen(const TMethod& m) { m_afterOpen = m; }
    void Loaded() override;

    // MasterSource as Loaded() saw it: references are resolved before any Loaded() call.
    QString masterAtLoaded = QStringLiteral("-");

private:
    bool m_active = false;
    // Starts holding doSecond only.
    TOptions m_options = doSecond;
    double m_ratio = 0;
    qint64 m_big = 0;
    QDateTime m_stamp;
    // Created in the constructor and exposed as TStrings* through SQL().
    TStringList* m_sql;
    // Reference to another query; QPointer drops it if that query is destroyed.
    QPointer<TTestQuery> m_master;
    TMethod m_afterOpen;
};

// Provides operator| on TOption values, so doFirst | doThird yields a TOptions.
Q_DECLARE_OPERATORS_FOR_FLAGS(TTestQuery::TOptions)

// Registers the classes above once.
void registerStreamTestClasses();
