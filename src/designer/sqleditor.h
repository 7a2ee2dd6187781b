#pragma once

#include "platform/controls/control.h"

#include <QString>

class QsciScintilla;
class SqlDialectLexer;

// The SQL dialects the editor highlights: the keywords of standard SQL plus those of one server.
enum class SqlDialect {
    Standard,
    InterBase6,
    Oracle,
    MySql,
    MsSql7,
    Sybase
};

// The dialect for a connection protocol ("firebird-2.5", "oracle", "mysql-5"), by its first four
// letters; standard SQL for any other protocol (PostgreSQL and SQLite included).
SqlDialect sqlDialectForProtocol(const QString& protocol);

// A code editor for SQL text on a form: QScintilla with its SQL lexer, the keywords of the chosen
// dialect highlighted, the line of the caret coloured. The search works on the text as the
// editor shows it.
class TSqlEditor : public TWinControl
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSqlEditor(TComponent* AOwner = nullptr);
    ~TSqlEditor() override;

    QString text() const;
    void setText(const QString& text);
    // Adds lines after the last one.
    void appendLines(const QStringList& lines);
    SqlDialect dialect() const { return m_dialect; }
    void setDialect(SqlDialect dialect);

    // One search for `text`. From the caret when `fromCaret`, else over the whole text (from the
    // start, or from the end going backwards); `selectedOnly` limits it to the selection. A match
    // becomes the selection. When nothing is found the selection collapses to its start
    // (backwards) or its end (forwards), with the caret there, and the answer is false.
    struct Search {
        QString text;
        bool backwards = false;
        bool caseSensitive = false;
        bool wholeWords = false;
        bool selectedOnly = false;
        bool fromCaret = false;
        bool regularExpression = false;
    };
    bool find(const Search& search);
    QString selectedText() const;
    // The line where the selection starts (the caret's line when nothing is selected).
    int selectionLine() const;

    QsciScintilla* editor() const;

protected:
    // Esc is the dialog's (its Cancel button's) unless a completion list or call tip is open:
    // the editor would take it and do nothing with it.
    bool widgetEvent(QEvent* event) override;

private:
    SqlDialectLexer* m_lexer;
    SqlDialect m_dialect = SqlDialect::Standard;
};
