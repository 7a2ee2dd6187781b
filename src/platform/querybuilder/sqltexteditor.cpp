/*
 * A plain-text SQL editor control that wraps a QPlainTextEdit and adds keyword colouring,
 * caret-line shading and caret access. The constructor routes text changes to the change event and
 * caret moves to highlightCaretLine. The other methods reach the widget through editor().
 */
#include "platform/querybuilder/sqltexteditor.h"

#include "platform/base/eventdispatch.h"
#include "platform/controls/showexception.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextBlock>

namespace {
class SqlHighlighter : public QSyntaxHighlighter
{
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    // Runs per block with no state carried between blocks, so keywords are coloured even inside
    // strings and comments.
    void highlightBlock(const QString& text) override
    {
        static const QRegularExpression words(QStringLiteral("\\b(select|distinct|from|where|and|or|not|inner|left|"
                                                             "right|full|outer|cross|join|on|group|by|having|order|"
                                                             "asc|desc|as|like|is|null|in|between|union|count|sum|avg|"
                                                             "min|max|insert|update|delete|into|values|set)\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
        QTextCharFormat keyword;
        keyword.setForeground(QColor(0x00, 0x00, 0xFF));
        keyword.setFontWeight(QFont::Normal);
        for (auto it = words.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), keyword);
        }
    }
};
}

TSqlTextEditor::TSqlTextEditor(TComponent* AOwner) : TWinControl(AOwner, new QPlainTextEdit)
{
    QPlainTextEdit* e = editor();
    e->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    e->setFont(mono);
    new SqlHighlighter(e->document());
    QObject::connect(e, &QPlainTextEdit::textChanged, this, guarded([this] { fireEvent(m_onChange, this); }));
    QObject::connect(e, &QPlainTextEdit::cursorPositionChanged, this, [this] { highlightCaretLine(); });
    SetTabStop(true);
    highlightCaretLine();
}

QPlainTextEdit* TSqlTextEditor::editor() const
{
    return static_cast<QPlainTextEdit*>(widget());
}

QString TSqlTextEditor::Text() const
{
    return editor()->toPlainText();
}

void TSqlTextEditor::SetText(const QString& text)
{
    // The same text is not set again, so no textChanged fires and the caret keeps its place.
    if (text != Text())
        editor()->setPlainText(text);
}

void TSqlTextEditor::SetCaretPosition(int position)
{
    QTextCursor c = editor()->textCursor();
    // Clamped to the text: on a 20-character text, 50 becomes 20 and -3 becomes 0.
    c.setPosition(qBound(0, position, int(Text().size())));
    editor()->setTextCursor(c);
    editor()->ensureCursorVisible();
}

int TSqlTextEditor::CaretPosition() const
{
    return editor()->textCursor().position();
}

void TSqlTextEditor::highlightCaretLine()
{
    QTextEdit::ExtraSelection line;
    line.format.setBackground(QColor(0xF0, 0xFB, 0xFF));
    line.format.setProperty(QTextFormat::FullWidthSelection, true);
    line.cursor = editor()->textCursor();
    // The selection is cleared so the full-width band marks only the caret's line.
    // setExtraSelections replaces the previous band rather than adding a second one.
    line.cursor.clearSelection();
    editor()->setExtraSelections({line});
}
