/*
 * Keeps a QTextEdit and a string list of lines in step both ways, with m_syncing stopping each
 * side's change signal from echoing back into the other. Setting Lines or text replaces the
 * widget's plain text; typing rewrites Lines after MaxLength is enforced. Each path ends in
 * Change, which runs OnChange unless the form is loading.
 */
#include "platform/controls/memo.h"

#include "platform/controls/showexception.h"

#include <QTextEdit>

using namespace Controls;

TCustomMemo::TCustomMemo(TComponent* AOwner) : TWinControl(AOwner, new QTextEdit)
{
    m_lines = new TStringList(this);
    textEdit()->setAcceptRichText(false);
    textEdit()->setTabChangesFocus(true);
    SetColor(Colors::clWindow);
    SetParentColor(false);
    SetTabStop(true);
    // Applies the ssNone policy to the widget, so both scroll bars start switched off.
    SetScrollBars(ssNone);
    SetBounds(0, 0, 185, 89);
    connect(m_lines, &TStrings::Changed, this, &TCustomMemo::linesChanged);
    connect(textEdit(), &QTextEdit::textChanged, this, guarded([this] { widgetTextChanged(); }));
}

QTextEdit* TCustomMemo::textEdit() const
{
    return static_cast<QTextEdit*>(m_widget.data());
}

void TCustomMemo::SetLines(TStrings* lines)
{
    if (lines != m_lines)
        m_lines->Assign(lines);
}

QString TCustomMemo::text() const
{
    return m_lines->toStringList().join(QLatin1Char('\n'));
}

void TCustomMemo::setText(const QString& text)
{
    m_lines->SetText(text);
}

void TCustomMemo::linesChanged()
{
    if (m_syncing)
        return;
    m_syncing = true;
    // setPlainText resets the block formats, so the alignment is applied again after it.
    textEdit()->setPlainText(text());
    applyAlignment();
    m_syncing = false;
    Change();
}

void TCustomMemo::widgetTextChanged()
{
    if (m_syncing)
        return;
    m_syncing = true;
    QString t = textEdit()->toPlainText();
    // Example: MaxLength 5 and "abcdefg" typed leave "abcde", with the cursor at the end. A
    // MaxLength of 0 means no limit.
    if (m_maxLength > 0 && t.size() > m_maxLength) {
        t.truncate(m_maxLength);
        textEdit()->setPlainText(t);
        textEdit()->moveCursor(QTextCursor::End);
    }
    // Splitting an empty text yields one empty line, so an empty box clears Lines instead.
    if (t.isEmpty())
        m_lines->Clear();
    else
        m_lines->setStringList(t.split(QLatin1Char('\n')));
    m_syncing = false;
    Change();
}

void TCustomMemo::Change()
{
    if (!isLoading())
        fire(m_onChange);
}

void TCustomMemo::applyAlignment()
{
    // Restores the earlier value, because linesChanged calls this with m_syncing already set.
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    QTextCursor cursor(textEdit()->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    // Only the horizontal bits apply to a paragraph.
    format.setAlignment(toQtAlignment(m_alignment) & Qt::AlignHorizontal_Mask);
    cursor.mergeBlockFormat(format);
    m_syncing = wasSyncing;
}

void TCustomMemo::SetAlignment(TAlignment a)
{
    m_alignment = a;
    applyAlignment();
}

void TCustomMemo::SetScrollBars(TScrollStyle s)
{
    m_scrollBars = s;
    const bool h = s == ssHorizontal || s == ssBoth;
    const bool v = s == ssVertical || s == ssBoth;
    textEdit()->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    textEdit()->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TCustomMemo::SetWordWrap(bool on)
{
    m_wordWrap = on;
    textEdit()->setLineWrapMode(on ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

void TCustomMemo::SetReadOnly(bool on)
{
    m_readOnly = on;
    textEdit()->setReadOnly(on);
}

void TCustomMemo::SetMaxLength(qint32 length)
{
    m_maxLength = std::max(0, length);
}

void TCustomMemo::SetWantTabs(bool on)
{
    m_wantTabs = on;
    textEdit()->setTabChangesFocus(!on);
}

void TCustomMemo::SetBorderStyle(TBorderStyle style)
{
    m_borderStyle = style;
    textEdit()->setFrameShape(style == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
}

TMemo::TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}
