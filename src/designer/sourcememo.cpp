#include "designer/qsci.h"
#include "designer/sourcememo.h"

#include <QFont>
#include <QKeyEvent>

namespace {
constexpr int kTabWidth = 4;
// The gutter is wide enough for line numbers of four digits.
const QString kGutterDigits = QStringLiteral("00000");
constexpr int kRightMargin = 80;
const QColor kNavy(0, 0, 128);
const QColor kFuchsia(255, 0, 255);

QString htmlColor(const QColor& c)
{
    return c.name(QColor::HexRgb);
}

// The completion entries and parameter hints of the script editor. Answered at once: the
// editor's prepared-list class builds its list on a thread that outlives a quickly closed editor.
class ScriptApis : public QsciAbstractAPIs
{
public:
    explicit ScriptApis(QsciLexer* lexer) : QsciAbstractAPIs(lexer) {}

    void updateAutoCompletionList(const QStringList& context, QStringList& list) override
    {
        const QString typed = context.isEmpty() ? QString() : context.last();
        for (const char* entry : {"ShowMessage", "MessageDlg", "RLReport"}) {
            const QString name = QString::fromLatin1(entry);
            if (name.startsWith(typed, Qt::CaseInsensitive) && !list.contains(name))
                list << name;
        }
    }

    QStringList callTips(const QStringList& context, int, QsciScintilla::CallTipsStyle, QList<int>&) override
    {
        const QString routine = context.size() >= 2 ? context.at(context.size() - 2) : QString();
        if (routine.compare(QLatin1String("ShowMessage"), Qt::CaseInsensitive) == 0)
            return {QStringLiteral("ShowMessage(const Msg: string);")};
        if (routine.compare(QLatin1String("MessageDlg"), Qt::CaseInsensitive) == 0)
            return {QStringLiteral("MessageDlg(const Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; "
                                   "HelpCtx: Longint): Integer);")};
        return {};
    }
};

// Return in the completion list: the list opens by itself on the third letter of a known word,
// so Return ends the line as typed unless the user moved into the list (arrows, page keys) to an
// entry that differs from the word typed; only then does it take that entry.
class CompletionReturn : public QObject
{
public:
    explicit CompletionReturn(QsciScintilla* editor) : QObject(editor), m_editor(editor)
    {
        editor->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        if (!m_editor->isListActive()) {
            m_moved = false;
            return false;
        }
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            m_moved = true;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!m_moved || chosenEntry() == typedWord())
                m_editor->cancelList(); // the editor then ends the line
            m_moved = false;
            break;
        default:
            // A letter typed narrows the list and picks its first entry anew.
            m_moved = false;
            break;
        }
        return false;
    }

private:
    QString chosenEntry() const
    {
        const int length =
            int(m_editor->SendScintilla(QsciScintilla::SCI_AUTOCGETCURRENTTEXT, 0UL, static_cast<void*>(nullptr)));
        QByteArray text(length + 1, '\0');
        m_editor->SendScintilla(QsciScintilla::SCI_AUTOCGETCURRENTTEXT, 0UL, static_cast<void*>(text.data()));
        return QString::fromUtf8(text.constData());
    }

    QString typedWord() const
    {
        const long caret = m_editor->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
        const long start = m_editor->SendScintilla(QsciScintilla::SCI_WORDSTARTPOSITION, caret, true);
        QByteArray text(int(caret - start) + 1, '\0');
        m_editor->SendScintilla(QsciScintilla::SCI_GETTEXTRANGE, start, caret, text.data());
        return QString::fromUtf8(text.constData());
    }

    QsciScintilla* m_editor;
    bool m_moved = false;
};
}

TSourceMemo::TSourceMemo(TComponent* AOwner) : TWinControl(AOwner, new QsciScintilla)
{
    QsciScintilla* e = editor();
    m_styler = new QsciLexerPascal(e);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(10);
    m_styler->setDefaultFont(font);
    m_styler->setFont(font);
    for (int style : {QsciLexerPascal::Comment, QsciLexerPascal::CommentParenthesis, QsciLexerPascal::CommentLine}) {
        QFont italic = font;
        italic.setItalic(true);
        m_styler->setColor(kNavy, style);
        m_styler->setFont(italic, style);
    }
    QFont bold = font;
    bold.setBold(true);
    m_styler->setColor(kFuchsia, QsciLexerPascal::Number);
    m_styler->setFont(bold, QsciLexerPascal::Number);
    m_styler->setFont(bold, QsciLexerPascal::Keyword);

    new ScriptApis(m_styler);
    e->setLexer(m_styler);
    e->setAutoCompletionSource(QsciScintilla::AcsAll);
    e->setAutoCompletionThreshold(3);
    new CompletionReturn(e);
    e->setCallTipsStyle(QsciScintilla::CallTipsNoContext);

    e->setEolMode(QsciScintilla::EolUnix);
    e->setUtf8(true);
    e->setTabWidth(kTabWidth);
    e->setIndentationsUseTabs(false);
    e->setWrapMode(QsciScintilla::WrapNone);
    e->setMarginType(0, QsciScintilla::NumberMargin);
    e->setMarginLineNumbers(0, true);
    e->setMarginWidth(0, kGutterDigits);
    e->setEdgeMode(QsciScintilla::EdgeLine);
    e->setEdgeColumn(kRightMargin);
    e->setSelectionForegroundColor(Qt::white);
    e->setSelectionBackgroundColor(kNavy);
    e->setBraceMatching(QsciScintilla::SloppyBraceMatch);
}

QsciScintilla* TSourceMemo::editor() const
{
    return static_cast<QsciScintilla*>(widget());
}

QStringList TSourceMemo::lines() const
{
    QString text = editor()->text();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // The editor's last line after a final line end is empty: it is no line of the script.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'));
}

void TSourceMemo::setLines(const QStringList& lines)
{
    editor()->setText(lines.join(QLatin1Char('\n')));
    editor()->setCursorPosition(0, 0);
}

void TSourceMemo::clear()
{
    editor()->clear();
}

QString TSourceMemo::selectedText() const
{
    return editor()->selectedText();
}

bool TSourceMemo::findText(const QString& text, bool caseSensitive, bool wholeWord)
{
    if (text.isEmpty())
        return false;
    return editor()->findFirst(text, false, caseSensitive, wholeWord, true, true);
}

bool TSourceMemo::replaceText(const QString& text, const QString& replacement, bool caseSensitive, bool wholeWord)
{
    QsciScintilla* e = editor();
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (e->hasSelectedText() && e->selectedText().compare(text, cs) == 0)
        e->replaceSelectedText(replacement);
    return findText(text, caseSensitive, wholeWord);
}

int TSourceMemo::replaceAll(const QString& text, const QString& replacement, bool caseSensitive, bool wholeWord)
{
    if (text.isEmpty())
        return 0;
    QsciScintilla* e = editor();
    int count = 0;
    e->beginUndoAction();
    e->setCursorPosition(0, 0);
    // No wrapping: a replacement that holds the text itself is not found again.
    bool found = e->findFirst(text, false, caseSensitive, wholeWord, false, true, 0, 0);
    while (found) {
        e->replace(replacement);
        ++count;
        found = e->findNext();
    }
    e->endUndoAction();
    return count;
}

QString TSourceMemo::toHtml() const
{
    QsciScintilla* e = editor();
    const int length = int(e->SendScintilla(QsciScintilla::SCI_GETLENGTH));
    QByteArray bytes(length, '\0');
    // The editor styles only what it has shown: the whole text is styled first.
    e->SendScintilla(QsciScintilla::SCI_COLOURISE, 0, -1);
    // Byte runs of one style: a style changes only between characters, so each run is whole UTF-8.
    e->SendScintilla(QsciScintilla::SCI_GETTEXT, length + 1, bytes.data());
    auto styleAt = [e](int pos) { return int(e->SendScintilla(QsciScintilla::SCI_GETSTYLEAT, pos)); };
    const QFont base = m_styler->font(QsciLexerPascal::Default);
    QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Pascal</title>\n"
                                  "</head>\n<body>\n<pre style=\"font-family: '%1', monospace; color: %2;\">")
                       .arg(base.family(), htmlColor(m_styler->color(QsciLexerPascal::Default)));
    int start = 0;
    while (start < length) {
        const int style = styleAt(start);
        int end = start + 1;
        while (end < length && styleAt(end) == style)
            ++end;
        const QString text = QString::fromUtf8(bytes.mid(start, end - start)).toHtmlEscaped();
        const QFont font = m_styler->font(style);
        QString css = QStringLiteral("color: %1;").arg(htmlColor(m_styler->color(style)));
        if (font.bold())
            css += QStringLiteral(" font-weight: bold;");
        if (font.italic())
            css += QStringLiteral(" font-style: italic;");
        html += QStringLiteral("<span style=\"%1\">%2</span>").arg(css, text);
        start = end;
    }
    html += QStringLiteral("</pre>\n</body>\n</html>\n");
    return html;
}

void TSourceMemo::print(QsciPrinter& printer)
{
    printer.printRange(editor());
}
