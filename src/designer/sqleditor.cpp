/*
 * Wraps QScintilla as an SQL editor control whose lexer adds one server's words to the standard
 * SQL keywords. sqlDialectForProtocol maps a connection protocol to a dialect, and setDialect
 * hands it to the lexer and reattaches the lexer so the keywords are read again. find takes its
 * start point from the caret, the text's start or the text's end, and on a miss leaves the caret
 * at one edge of the old selection. Outside design mode, a plain Esc is passed on to the editor's
 * window.
 */
#include "designer/sqleditor.h"

#include "designer/qsci.h"

#include <QApplication>
#include <QColor>
#include <QKeyEvent>
#include <QFontDatabase>

namespace {
// Words each server adds to standard SQL; the lexer's own list covers the standard ones.
const char* dialectWords(SqlDialect dialect)
{
    switch (dialect) {
    case SqlDialect::InterBase6:
        return "active blob computed containing dialect domain entry_point exception external filter first "
               "gen_id generator inactive plan post_event rows segment shadow skip starting suspend "
               "timestamp variable";
    case SqlDialect::Oracle:
        return "connect decode minus nocopy number nvl prior raw rowid rownum sequence start synonym sysdate "
               "varchar2 nvarchar2 clob";
    case SqlDialect::MySql:
        return "auto_increment engine ifnull ignore limit lock mediumint mediumtext regexp replace rlike "
               "straight_join tinyint tinytext unsigned zerofill";
    case SqlDialect::MsSql7:
        return "clustered getdate go holdlock identity isnull nocount nolock nonclustered ntext nvarchar "
               "output print raiserror readtext tinyint top tran uniqueidentifier";
    case SqlDialect::Sybase:
        return "clustered getdate go holdlock identity isnull nonclustered numeric print raiserror readtext "
               "tinyint top tran univarchar";
    case SqlDialect::Standard:
        break;
    }
    // Reached for Standard, whose keyword list then gains only a trailing space.
    return "";
}
}

// The SQL lexer with one server's words added to its keywords.
class SqlDialectLexer : public QsciLexerSQL
{
public:
    using QsciLexerSQL::QsciLexerSQL;
    SqlDialect dialect = SqlDialect::Standard;

    // Only set 1 is extended; every other set comes unchanged from the SQL lexer.
    const char* keywords(int set) const override
    {
        if (set != 1)
            return QsciLexerSQL::keywords(set);
        // Rebuilt on each call into a member, so the returned pointer stays valid after the call
        // returns. For example, Oracle yields the base list, a space, then "connect decode …
        // clob".
        m_words = QByteArray(QsciLexerSQL::keywords(set)) + ' ' + dialectWords(dialect);
        return m_words.constData();
    }

private:
    mutable QByteArray m_words;
};

SqlDialect sqlDialectForProtocol(const QString& protocol)
{
    // Only the first four letters count, upper-cased: "firebird-2.5" gives "FIRE" and so
    // InterBase6, and "postgresql" gives "POST" and so Standard. A shorter name such as "ora"
    // gives "ORA", which matches nothing.
    const QString prefix = protocol.left(4).toUpper();
    if (prefix == QLatin1String("FIRE") || prefix == QLatin1String("INTE"))
        return SqlDialect::InterBase6;
    if (prefix == QLatin1String("ORAC"))
        return SqlDialect::Oracle;
    if (prefix == QLatin1String("MYSQ"))
        return SqlDialect::MySql;
    if (prefix == QLatin1String("MSSQ"))
        return SqlDialect::MsSql7;
    if (prefix == QLatin1String("SYBA"))
        return SqlDialect::Sybase;
    return SqlDialect::Standard;
}

TSqlEditor::TSqlEditor(TComponent* AOwner) : TWinControl(AOwner, new QsciScintilla)
{
    QsciScintilla* e = editor();
    m_lexer = new SqlDialectLexer(e);
    // The system fixed-pitch font serves every style; keywords get a bold copy of it.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_lexer->setDefaultFont(fixed);
    m_lexer->setFont(fixed);
    // Keywords in bold navy, so the statement's shape stands out from names and values.
    QFont bold = fixed;
    bold.setBold(true);
    m_lexer->setFont(bold, QsciLexerSQL::Keyword);
    m_lexer->setColor(QColor(0x00, 0x00, 0x80), QsciLexerSQL::Keyword);
    e->setLexer(m_lexer);
    e->setUtf8(true);
    e->setCaretLineVisible(true);
    // "Money green", the classic light green of the active line.
    e->setCaretLineBackgroundColor(QColor(0xC0, 0xDC, 0xC0));
    e->setMarginType(0, QsciScintilla::NumberMargin);
    // The number margin is as wide as the four-digit string "0000".
    e->setMarginWidth(0, QStringLiteral("0000"));
    e->setMarginLineNumbers(0, true);
    e->setAutoIndent(true);
    e->setTabWidth(4);
}

TSqlEditor::~TSqlEditor() = default;

bool TSqlEditor::widgetEvent(QEvent* event)
{
    // In design mode every key goes to the base handling.
    if (event->type() == QEvent::KeyPress && !isDesigning()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QsciScintilla* e = editor();
        // Only Esc with no modifier counts, ignoring the keypad flag. A top-level editor is its
        // own window, so there is nothing to forward to.
        if (key->key() == Qt::Key_Escape && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
            && !e->isListActive() && !e->isCallTipActive() && e->window() != e) {
            // A new event with the same key, modifiers and text goes to the window; returning true
            // keeps the editor from handling the key as well.
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
            QApplication::sendEvent(e->window(), &copy);
            return true;
        }
    }
    return TWinControl::widgetEvent(event);
}

QsciScintilla* TSqlEditor::editor() const
{
    return static_cast<QsciScintilla*>(widget());
}

QString TSqlEditor::text() const
{
    return editor()->text();
}

void TSqlEditor::setText(const QString& text)
{
    editor()->setText(text);
}

void TSqlEditor::appendLines(const QStringList& lines)
{
    QsciScintilla* e = editor();
    for (const QString& line : lines) {
        const QString current = e->text();
        // A break is added only when the text is non-empty and lacks a final line end, and each
        // line then ends with one. For example, "a" plus ["b","c"] gives "a\nb\nc\n".
        const bool needsBreak = !current.isEmpty() && !current.endsWith(QLatin1Char('\n'));
        e->append((needsBreak ? QStringLiteral("\n") : QString()) + line + QLatin1Char('\n'));
    }
}

void TSqlEditor::setDialect(SqlDialect dialect)
{
    m_dialect = dialect;
    m_lexer->dialect = dialect;
    // The lexer reads its keywords when it is attached: attach it again.
    editor()->setLexer(nullptr);
    editor()->setLexer(m_lexer);
}

bool TSqlEditor::find(const Search& search)
{
    QsciScintilla* e = editor();
    const bool forward = !search.backwards;
    bool found = false;
    // Without a selection, a selected-only search falls through to the ordinary search.
    if (search.selectedOnly && e->hasSelectedText()) {
        found = e->findFirstInSelection(search.text, search.regularExpression, search.caseSensitive, search.wholeWords,
                                        forward);
    } else {
        // -1 for both line and index makes findFirst start at the current position.
        int line = -1, index = -1;
        if (search.fromCaret) {
            int lineFrom, indexFrom, lineTo, indexTo;
            e->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
            // With a selection, a forward search starts after it and a backward one before it, so
            // the current match is not found again.
            if (lineFrom >= 0) {
                line = forward ? lineTo : lineFrom;
                index = forward ? indexTo : indexFrom;
            }
        } else if (forward) {
            line = 0;
            index = 0;
        } else {
            line = e->lines() - 1;
            index = e->text(line).size();
        }
        // Wrapping is off, so a search reaching the end or start of the text fails instead of
        // going round.
        found = e->findFirst(search.text, search.regularExpression, search.caseSensitive, search.wholeWords, false,
                             forward, line, index);
    }
    if (found)
        return true;
    int lineFrom, indexFrom, lineTo, indexTo;
    e->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    // With no selection, the collapse point is the caret itself.
    if (lineFrom < 0) {
        e->getCursorPosition(&lineFrom, &indexFrom);
        lineTo = lineFrom;
        indexTo = indexFrom;
    }
    const int line = forward ? lineTo : lineFrom;
    const int index = forward ? indexTo : indexFrom;
    // Moving the cursor removes the selection, leaving the caret at its end (forwards) or start
    // (backwards).
    e->setCursorPosition(line, index);
    return false;
}

QString TSqlEditor::selectedText() const
{
    return editor()->selectedText();
}

int TSqlEditor::selectionLine() const
{
    int lineFrom, indexFrom, lineTo, indexTo;
    editor()->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    // With no selection, the caret's line is answered instead.
    if (lineFrom < 0)
        editor()->getCursorPosition(&lineFrom, &indexFrom);
    return lineFrom;
}
