/*
 * Wraps a QLineEdit as a one-line edit control and keeps the widget's text and the control's
 * Caption equal in both directions, with m_pushing stopping each side from echoing the other's
 * change back. Typed text is cased by CharCase, marks the edit modified and reaches OnChange
 * through Change. Text set by the program goes through captionChanged, which then adopts whatever
 * the widget actually shows. TMaskEdit turns a classic edit mask into a Qt input mask for the same
 * widget.
 */
#include "platform/controls/edit.h"
#include "platform/controls/showexception.h"

#include <QEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>

using namespace Controls;

TCustomEdit::TCustomEdit(TComponent* AOwner) : TCustomEdit(AOwner, new QLineEdit) {}

TCustomEdit::TCustomEdit(TComponent* AOwner, QLineEdit* widget) : TWinControl(AOwner, widget)
{
    SetColor(Colors::clWindow);
    SetParentColor(false);
    SetTabStop(true);
    SetBounds(0, 0, 121, 21);
    // textChanged fires for our own setText calls too; m_pushing marks those, and they are ignored
    // here.
    QObject::connect(widget, &QLineEdit::textChanged, this, [this, widget](const QString& typed) {
        if (m_pushing)
            return;
        // Typed letters take the edit's case at once, so the text the program reads is what it shows.
        QString text = typed;
        if (m_charCase == ecUpperCase)
            text = typed.toUpper();
        else if (m_charCase == ecLowerCase)
            text = typed.toLower();
        m_modified = true;
        m_pushing = true;
        // Replacing the text would move the cursor, so the position typing left is put back after
        // setText.
        if (text != typed) {
            const int cursor = widget->cursorPosition();
            widget->setText(text);
            widget->setCursorPosition(cursor);
        }
        SetCaption(text);
        m_pushing = false;
        // Change runs after m_pushing is cleared, so a handler that sets Text goes through
        // captionChanged in full.
        runGuarded([this] { Change(); });
    });
}

QLineEdit* TCustomEdit::lineEdit() const
{
    return static_cast<QLineEdit*>(m_widget.data());
}

void TCustomEdit::captionChanged()
{
    if (!lineEdit() || m_pushing)
        return;
    QString text = Caption();
    if (m_charCase == ecUpperCase)
        text = text.toUpper();
    else if (m_charCase == ecLowerCase)
        text = text.toLower();
    m_pushing = true;
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
    // The widget may have cut or changed the text (MaxLength, a mask); Text follows what it shows.
    const QString shown = lineEdit()->text();
    m_pushing = false;
    // Any captionChanged run started by this SetCaption returns at once, because m_pushing is set.
    if (shown != Caption()) {
        m_pushing = true;
        SetCaption(shown);
        m_pushing = false;
    }
    // Change runs on every call that passes the guards, including SetCharCase when the text stays
    // the same.
    Change();
}

void TCustomEdit::Change()
{
    // No OnChange while the control is being read from a stream.
    if (!isLoading())
        fire(m_onChange);
}

void TCustomEdit::SetReadOnly(bool on)
{
    m_readOnly = on;
    lineEdit()->setReadOnly(on);
}

void TCustomEdit::SetNumbersOnly(bool on)
{
    // NumbersOnly is true only while m_digitsOnly is alive; the QPointer reads null once the
    // validator is deleted.
    if (on == NumbersOnly())
        return;
    if (!on) {
        lineEdit()->setValidator(nullptr);
        delete m_digitsOnly;
        return;
    }
    // The validator is parented to the widget, so it does not outlive it.
    m_digitsOnly = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), lineEdit());
    lineEdit()->setValidator(m_digitsOnly);
}

void TCustomEdit::SetMaxLength(qint32 length)
{
    // A negative length counts as 0, and 0 means no limit, passed to the widget as 32767.
    m_maxLength = std::max(0, length);
    // The widget's limit applies to typing; a longer text set by the program is cut, as the classic edit does.
    lineEdit()->setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
}

void TCustomEdit::SetPasswordChar(const QString& c)
{
    // Only the first character is kept: "**" gives '*'.
    m_passwordChar = c.isEmpty() ? QChar() : c.at(0);
    lineEdit()->setEchoMode(m_passwordChar.isNull() ? QLineEdit::Normal : QLineEdit::Password);
}

void TCustomEdit::SetCharCase(TEditCharCase c)
{
    m_charCase = c;
    captionChanged();
}

void TCustomEdit::SetAutoSize(bool on)
{
    m_autoSize = on;
    applyAutoSize();
}

void TCustomEdit::SetBorderStyle(TBorderStyle style)
{
    m_borderStyle = style;
    lineEdit()->setFrame(style == bsSingle);
}

void TCustomEdit::fontChanged()
{
    TWinControl::fontChanged();
    applyAutoSize();
}

void TCustomEdit::applyAutoSize()
{
    if (!m_autoSize || isLoading() || !lineEdit())
        return;
    // The height is never below the font's line height plus 8: a 13-pixel font with a 20-pixel
    // hint gives 21.
    const int h = lineEdit()->sizeHint().height();
    if (h > 0 && h != Height())
        SetBounds(Left(), Top(), Width(), std::max(h, QFontMetrics(lineEdit()->font()).height() + 8));
}

void TCustomEdit::SelectAll()
{
    lineEdit()->selectAll();
}

bool TCustomEdit::widgetEvent(QEvent* event)
{
    if (event->type() == QEvent::FocusIn && m_autoSelect && !isDesigning()) {
        // After the click that focused the widget has placed the cursor.
        QTimer::singleShot(0, lineEdit(), &QLineEdit::selectAll);
    }
    return TWinControl::widgetEvent(event);
}

TEdit::TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

// ---- TMaskEdit ---------------------------------------------------------------------------

TMaskEdit::TMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

void TMaskEdit::SetEditMask(const QString& mask)
{
    m_editMask = mask;
    lineEdit()->setInputMask(toQtInputMask(mask));
    // The input mask can reshape the current text, so Text is read back from the widget.
    SetCaption(lineEdit()->text());
}

QString TMaskEdit::EditText() const
{
    return lineEdit()->displayText();
}

QString TMaskEdit::toQtInputMask(const QString& editMask)
{
    if (editMask.isEmpty())
        return {};
    // The classic mask is "mask;keep literals;blank"; Qt's is "mask;blank".
    const QStringList parts = editMask.split(QLatin1Char(';'));
    const QString mask = parts.value(0);
    // For "!99/99/0000;1;_" the parts are the mask, "1" and "_", so the blank is "_"; the middle
    // field is not used here.
    const QString blank = parts.size() > 2 && !parts.at(2).isEmpty() ? parts.at(2).left(1) : QStringLiteral("_");
    QString out;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        switch (c.unicode()) {
        // The two masks swap '0' and '9'.
        case '0':
            out += QLatin1Char('9');
            break; // digit required
        case '9':
            out += QLatin1Char('0');
            break; // digit optional
        case '#':
            out += QLatin1Char('#');
            break;
        case 'L':
            out += QLatin1Char('A');
            break; // letter required
        case 'l':
            out += QLatin1Char('a');
            break;
        case 'A':
            out += QLatin1Char('N');
            break; // letter or digit required
        case 'a':
            out += QLatin1Char('n');
            break;
        case 'C':
            out += QLatin1Char('X');
            break; // any character required
        case 'c':
            out += QLatin1Char('x');
            break;
        case '!':
            break; // blank trimming has no equivalent
        case '>':
            out += QLatin1Char('>');
            break;
        case '<':
            // "<>" turns case conversion off, which Qt writes as '!'.
            if (i + 1 < mask.size() && mask.at(i + 1) == QLatin1Char('>')) {
                out += QLatin1Char('!');
                ++i;
            } else {
                out += QLatin1Char('<');
            }
            break;
        // A trailing backslash with nothing after it is dropped.
        case '\\':
            if (i + 1 < mask.size()) {
                out += QLatin1Char('\\');
                out += mask.at(++i);
            }
            break;
        // '_' becomes a literal space in the Qt mask.
        case '_':
            out += QLatin1Char(' ');
            break;
        default:
            // Literal: escape the characters that mean something to Qt.
            if (QStringLiteral("AaNnXx90Dd#HhBb><!\\").contains(c))
                out += QLatin1Char('\\');
            out += c;
        }
    }
    // "!99/99/0000;1;_" gives "00/00/9999;_": '!' is dropped, each '9' becomes '0', and each '0'
    // becomes '9'.
    return out + QLatin1Char(';') + blank;
}
