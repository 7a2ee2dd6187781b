#pragma once

#include "platform/controls/control.h"

class QPlainTextEdit;

// The SQL text editor under the query builder: plain text, SQL keywords in blue (not bold), the
// caret's line on a light background. OnChange follows every change of the text; OnExit and
// OnKeyPress are the control's own.
class TSqlTextEditor : public TWinControl
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSqlTextEditor(TComponent* AOwner = nullptr);

    QString Text() const;
    void SetText(const QString& text);
    // Puts the caret at a character position (0-based) and shows it.
    void SetCaretPosition(int position);
    int CaretPosition() const;
    QPlainTextEdit* editor() const;

    TMethod OnChange() const { return m_onChange; }
    void SetOnChange(const TMethod& m) { m_onChange = m; }

private:
    void highlightCaretLine();
    TMethod m_onChange;
};
