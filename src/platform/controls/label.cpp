/*
 * Drives a QLabel from the label's properties. Each setter stores its value and then pushes it
 * through applyLook (alignment and wrapping), updateText (the caption with accelerator marks
 * resolved) or adjustSize (AutoSize). label() can be null, so every push checks it first. While a
 * form loads, sizing waits until Loaded refreshes the text.
 */
#include "platform/controls/label.h"

#include "platform/controls/control.h"

#include <QLabel>

using namespace Controls;

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner, new QLabel)
{
    // Plain text, so captions are never read as markup.
    label()->setTextFormat(Qt::PlainText);
    SetBounds(0, 0, 65, 17);
    applyLook();
}

QLabel* TCustomLabel::label() const
{
    return static_cast<QLabel*>(m_widget.data());
}

void TCustomLabel::SetAlignment(TAlignment a)
{
    m_alignment = a;
    applyLook();
}

void TCustomLabel::SetLayout(TTextLayout l)
{
    m_layout = l;
    applyLook();
}

void TCustomLabel::SetAutoSize(bool on)
{
    m_autoSize = on;
    adjustSize();
}

void TCustomLabel::SetWordWrap(bool on)
{
    m_wordWrap = on;
    applyLook();
    adjustSize();
}

void TCustomLabel::SetTransparent(bool on)
{
    m_transparent = on;
    // Runs the colour logic again, so a transparent label stops filling its background and the
    // parent shows through.
    colorChanged();
}

void TCustomLabel::SetShowAccelChar(bool on)
{
    m_showAccelChar = on;
    updateText();
}

void TCustomLabel::SetFocusControl(TWinControl* control)
{
    m_focusControl = control;
    // The buddy is the Qt widget of the chosen control, or none.
    if (label())
        label()->setBuddy(control ? control->widget() : nullptr);
}

void TCustomLabel::applyLook()
{
    if (!label())
        return;
    label()->setAlignment(toQtAlignment(m_alignment, m_layout));
    label()->setWordWrap(m_wordWrap);
}

void TCustomLabel::updateText()
{
    if (!label())
        return;
    QString text = displayText();
    if (m_showAccelChar) {
        // "&&" shows one ampersand; a single "&" marks the accelerator and is not shown.
        QString shown;
        for (int i = 0; i < text.size(); ++i) {
            // A single "&" passes the next character through as it is, and a trailing lone "&" is
            // dropped. Example: "Save && &Quit" shows "Save & Quit".
            if (text.at(i) == QLatin1Char('&') && i + 1 < text.size()) {
                ++i;
                shown.append(text.at(i));
            } else if (text.at(i) != QLatin1Char('&')) {
                shown.append(text.at(i));
            }
        }
        text = shown;
    }
    label()->setText(text);
    adjustSize();
}

void TCustomLabel::captionChanged()
{
    updateText();
}

void TCustomLabel::fontChanged()
{
    TGraphicControl::fontChanged();
    adjustSize();
}

void TCustomLabel::colorChanged()
{
    TGraphicControl::colorChanged();
    if (m_widget && m_transparent)
        m_widget->setAutoFillBackground(false);
}

void TCustomLabel::adjustSize()
{
    // m_adjusting stops the SetBounds call below from re-entering this sizing.
    if (!m_autoSize || m_adjusting || isLoading() || !label())
        return;
    m_adjusting = true;
    const QFontMetrics fm(label()->font());
    QSize size;
    if (m_wordWrap) {
        // Wrapped text keeps the current width (at least 1) and takes the height of the wrapped
        // lines.
        const QRect r = fm.boundingRect(QRect(0, 0, std::max(1, Width()), 100000), Qt::TextWordWrap, label()->text());
        size = QSize(Width(), r.height());
    } else {
        const QRect r = fm.boundingRect(QRect(0, 0, 100000, 100000), 0, label()->text());
        // Unwrapped text takes its own width and at least one line's height, so an empty caption
        // still keeps a line.
        size = QSize(std::max(r.width(), 1), std::max(r.height(), fm.height()));
    }
    // Right-aligned labels grow to the left, as the classic label does.
    qint32 left = Left();
    // Example: Left 100, Width 65 and a text 40 wide give a left of 125, so the right edge stays
    // at 165.
    if (m_alignment == taRightJustify && !m_wordWrap)
        left += Width() - size.width();
    TGraphicControl::SetBounds(left, Top(), size.width(), size.height());
    m_adjusting = false;
}

void TCustomLabel::SetBounds(qint32 left, qint32 top, qint32 width, qint32 height)
{
    TGraphicControl::SetBounds(left, top, width, height);
}

void TCustomLabel::Loaded()
{
    TGraphicControl::Loaded();
    // Text and size are set once all properties are read, since sizing is skipped while loading.
    updateText();
}

TLabel::TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
