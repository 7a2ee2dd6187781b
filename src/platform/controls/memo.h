/*
 * Declares TCustomMemo, which holds a multi-line text box's lines in its own string list and
 * mirrors them into a QTextEdit, and TMemo, which publishes its settings as properties for forms.
 * Lines is the master copy: text() reads it, and the widget's text is rewritten from it whenever
 * it changes. Typing flows the other way, from the widget into Lines. The setters store each
 * setting and pass it to the widget where it has a counterpart.
 */
#pragma once

#include "platform/base/stringlist.h"
#include "platform/controls/controltypes.h"
#include "platform/controls/control.h"

class QTextEdit;

// A text box of several lines: the behaviour shared by TMemo and the data-aware TDBMemo. Lines
// and the widget follow each other both ways: typing changes Lines, changing Lines changes
// what is shown.
class TCustomMemo : public TWinControl
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCustomMemo(TComponent* AOwner = nullptr);

    // The list stays owned by the memo; SetLines copies into it and never replaces it.
    TStrings* Lines() const { return m_lines; }
    void SetLines(TStrings* lines);
    Controls::TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(Controls::TAlignment a);
    Controls::TScrollStyle ScrollBars() const { return m_scrollBars; }
    void SetScrollBars(Controls::TScrollStyle s);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool on);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on);
    qint32 MaxLength() const { return m_maxLength; }
    void SetMaxLength(qint32 length);
    bool WantReturns() const { return m_wantReturns; }
    void SetWantReturns(bool on) { m_wantReturns = on; }
    bool WantTabs() const { return m_wantTabs; }
    void SetWantTabs(bool on);
    Controls::TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(Controls::TBorderStyle style);

    // The whole text, lines joined by line breaks.
    QString text() const;
    // Goes through Lines, so the widget and OnChange follow.
    void setText(const QString& text);

    TMethod OnChange() const { return m_onChange; }
    void SetOnChange(const TMethod& m) { m_onChange = m; }

    // Text changed directly in the widget still flows into Lines through textChanged.
    QTextEdit* textEdit() const;

protected:
    // Runs OnChange unless loading, once after each sync in either direction; subclasses may
    // override it.
    virtual void Change();

private:
    // Lines to widget: rewrites the plain text and reapplies the alignment.
    void linesChanged();
    // Widget to Lines: truncates to MaxLength, then splits the text at line breaks.
    void widgetTextChanged();
    // Applies m_alignment to every paragraph of the document.
    void applyAlignment();

    TStringList* m_lines;
    Controls::TAlignment m_alignment = Controls::taLeftJustify;
    Controls::TScrollStyle m_scrollBars = Controls::ssNone;
    Controls::TBorderStyle m_borderStyle = Controls::bsSingle;
    bool m_wordWrap = true;
    bool m_readOnly = false;
    bool m_wantReturns = true;
    bool m_wantTabs = false;
    // True while one side writes the other; both handlers return early while it is set.
    bool m_syncing = false;
    // 0 means no limit; values below 0 are stored as 0.
    qint32 m_maxLength = 0;
    TMethod m_onChange;
};

// A text box of several lines on a form.
class TMemo : public TCustomMemo
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(Controls::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(Controls::TBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(TStrings* Lines READ Lines WRITE SetLines)
    Q_PROPERTY(qint32 MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(Controls::TScrollStyle ScrollBars READ ScrollBars WRITE SetScrollBars)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(qint32 TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool WantReturns READ WantReturns WRITE SetWantReturns)
    Q_PROPERTY(bool WantTabs READ WantTabs WRITE SetWantTabs)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(TMethod OnChange READ OnChange WRITE SetOnChange)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnDblClick READ OnDblClick WRITE SetOnDblClick)
    Q_PROPERTY(TMethod OnEnter READ OnEnter WRITE SetOnEnter)
    Q_PROPERTY(TMethod OnExit READ OnExit WRITE SetOnExit)
    Q_PROPERTY(TMethod OnKeyDown READ OnKeyDown WRITE SetOnKeyDown)
    Q_PROPERTY(TMethod OnKeyPress READ OnKeyPress WRITE SetOnKeyPress)

public:
    Q_INVOKABLE explicit TMemo(TComponent* AOwner = nullptr);
};
