#pragma once

#include "platform/controls/control.h"

#include <QString>
#include <QStringList>

class QsciScintilla;
class QsciLexerPascal;
class QsciPrinter;

// The editor of a report's Pascal script: highlighting, a line-number gutter, tab size 4, a right
// margin, no word wrap, completion of the script routines most used and their parameter hints.
// The text is kept with "\n" line ends, as the script's lines are joined.
class TSourceMemo : public TWinControl
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSourceMemo(TComponent* AOwner = nullptr);

    QsciScintilla* editor() const;
    QsciLexerPascal* styler() const { return m_styler; }

    QStringList lines() const;
    void setLines(const QStringList& lines);
    void clear();
    QString selectedText() const;

    // Looks for `text` from the caret on (wrapping round at the end) and selects it; false when
    // the text is nowhere.
    bool findText(const QString& text, bool caseSensitive, bool wholeWord);
    // Replaces the selection when it is `text`, then finds the next one; false when none is left.
    bool replaceText(const QString& text, const QString& replacement, bool caseSensitive, bool wholeWord);
    // Replaces every occurrence; answers how many.
    int replaceAll(const QString& text, const QString& replacement, bool caseSensitive, bool wholeWord);

    // The text as an HTML page with the highlighting's colours and font styles.
    QString toHtml() const;
    void print(QsciPrinter& printer);

private:
    QsciLexerPascal* m_styler = nullptr;
};
