/*
 * Builds a message box in the style of the classic desktop, at a fixed pixel layout. The layout
 * has a coloured disc with a symbol on it, and a bevel framing a read-only, centred memo that
 * holds the message. The Design argument supplies the colours, width, disc geometry and symbol.
 * Callers add buttons with addButton, naming at most one default and optionally a cancel button
 * through setCancelButton. They then call setMessage, translate with a language section, show the
 * box, and finally pass it to finish, which deletes it and processes pending messages. Keyboard
 * handling lives in widgetEvent: Enter, Esc, and unmodified letters that match a button's
 * underlined letter.
 */
#include "components/messageboxform.h"

#include "platform/controls/application.h"
#include "platform/controls/userservices.h"
#include "platform/translations/languagemanager.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QKeySequence>
#include <QPushButton>
#include <QKeyEvent>
#include <QStyle>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

// The name is a reference bound to the beep member of userServices(). Assigning through
// MessageBeepProc replaces that service's function itself.
std::function<void(unsigned type)>& MessageBeepProc = userServices().beep;

namespace {
// Message boxes are drawn at a fixed pixel layout.
constexpr int kButtonTop = 116;
constexpr int kButtonWidth = 89;
constexpr int kButtonHeight = 25;
// The memo sits 8 pixels inside the bevel on every side: 80 + 8 = 88, 457 - 16 = 441 and 101 - 16
// = 85.
constexpr QRect kBevelRect(80, 8, 457, 101);
constexpr QRect kMemoRect(88, 16, 441, 85);
constexpr int kClientHeight = 145;

// The coloured disc behind the symbol.
class Disc : public QWidget
{
public:
    Disc(QWidget* parent, const QColor& color) : QWidget(parent), m_color(color) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(m_color);
        // Shrinking the rectangle by one pixel keeps the one-pixel outline inside the widget on
        // the right and bottom.
        p.drawEllipse(rect().adjusted(0, 0, -1, -1));
    }

private:
    QColor m_color;
};

QFont pixelFont(const QString& family, int pixels, bool bold)
{
    QFont f;
    // Fonts of the classic desktop that this machine may lack fall back to narrow fonts of the
    // same kind, so the symbols keep to their discs.
    const bool serif = family.contains(QLatin1String("Times"));
    // The requested family comes first, and the fallbacks are used only when it is missing.
    f.setFamilies(
        serif ? QStringList{family, QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif Condensed")}
              : QStringList{family, QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    f.setStyleHint(serif ? QFont::Serif : QFont::SansSerif);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}
}

// With no owner, the application owns the box.
TMessageBoxForm::TMessageBoxForm(TComponent* owner, const Design& design) : TForm(owner ? owner : Application())
{
    SetBorderStyle(bsToolWindow);
    SetBorderIcons(TBorderIcons(biSystemMenu));
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    SetColor(TColor::fromQColor(design.formColor));
    SetBounds(0, 0, design.clientWidth, kClientHeight);
    QWidget* w = widget();
    w->setFixedSize(design.clientWidth, kClientHeight);

    m_disc = new Disc(w, design.discColor);
    m_disc->setObjectName(QStringLiteral("Shape1"));
    m_disc->setGeometry(design.disc);

    m_symbol = new QLabel(design.symbol, w);
    m_symbol->setObjectName(QStringLiteral("Label2"));
    m_symbol->setAlignment(Qt::AlignCenter);
    m_symbol->setFont(pixelFont(design.symbolFont, design.symbolPixelHeight, true));
    QPalette sp = m_symbol->palette();
    sp.setColor(QPalette::WindowText, design.symbolColor);
    if (design.symbolBackground.isValid()) {
        sp.setColor(QPalette::Window, design.symbolBackground);
        m_symbol->setAutoFillBackground(true);
    }
    m_symbol->setPalette(sp);
    const QSize symbolSize = m_symbol->sizeHint();
    // The label is centred on the disc, then nudged by 1 pixel. Example: for a disc centred at x
    // 40 and a symbol 20 wide, the left edge is 40 - 10 + 1 = 31.
    m_symbol->setGeometry(QRect(QPoint(design.disc.center().x() - symbolSize.width() / 2 + 1,
                                       design.disc.center().y() - symbolSize.height() / 2 + 1),
                                symbolSize));

    m_bevel = new QFrame(w);
    m_bevel->setObjectName(QStringLiteral("Bevel1"));
    m_bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    m_bevel->setGeometry(kBevelRect);

    m_memo = new QTextEdit(w);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setGeometry(kMemoRect);
    m_memo->setReadOnly(true);
    m_memo->setFocusPolicy(Qt::NoFocus);
    m_memo->setFrameShape(QFrame::NoFrame);
    m_memo->setLineWrapMode(QTextEdit::WidgetWidth);
    m_memo->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 13, true));
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette mp = m_memo->palette();
    mp.setColor(QPalette::Base, design.formColor);
    mp.setColor(QPalette::Text, design.memoTextColor);
    m_memo->setPalette(mp);
    QTextOption option = m_memo->document()->defaultTextOption();
    option.setAlignment(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_memo->document()->setDefaultTextOption(option);
}

void TMessageBoxForm::translate(const QString& section)
{
    const TLanguageManager& manager = LangManager();
    // Each lookup falls back to the current text, so a section without an entry leaves the box as
    // it is.
    const QString symbol =
        m_symbol ? manager.text(section, QStringLiteral("Label2.Caption"), m_symbol->text()) : QString();
    if (m_symbol && symbol != m_symbol->text()) {
        // The symbol stays centred on the disc whatever its new text.
        const QPoint centre = m_symbol->geometry().center();
        m_symbol->setText(symbol);
        const QSize size = m_symbol->sizeHint();
        m_symbol->setGeometry(QRect(centre - QPoint(size.width() / 2, size.height() / 2), size));
    }
    // Keys are built from each button's object name, such as "BOk.Caption" and "BOk.Hint", so the
    // names given to addButton must match the language files.
    for (QPushButton* button : widget()->findChildren<QPushButton*>()) {
        const QString name = button->objectName();
        button->setText(manager.text(section, name + QStringLiteral(".Caption"), button->text()));
        button->setToolTip(manager.text(section, name + QStringLiteral(".Hint"), button->toolTip()));
    }
}

QPushButton* TMessageBoxForm::addButton(const QString& name, const QString& caption, const QString& hint, int left,
                                        int modalResult, bool isDefault)
{
    auto* b = new QPushButton(caption, widget());
    b->setObjectName(name);
    b->setGeometry(left, kButtonTop, kButtonWidth, kButtonHeight);
    b->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11, false));
    b->setToolTip(hint);
    // With autoDefault off, a button does not become the default merely by taking the focus. Enter
    // is handled in widgetEvent instead.
    b->setAutoDefault(false);
    b->setDefault(isDefault);
    b->setFocusPolicy(Qt::StrongFocus);
    // The application palette for buttons replaces the palette inherited from the form, so buttons
    // keep standard colours rather than the form colour.
    QPalette bp = QApplication::palette(b);
    b->setPalette(bp);
    b->setAutoFillBackground(false);
    // Yes and No get their own icons. Every other result, Cancel included, gets the OK icon.
    QStyle::StandardPixmap glyph = modalResult == ModalResults::mrYes  ? QStyle::SP_DialogYesButton
                                   : modalResult == ModalResults::mrNo ? QStyle::SP_DialogNoButton
                                                                       : QStyle::SP_DialogOkButton;
    b->setIcon(b->style()->standardIcon(glyph));
    connect(b, &QPushButton::clicked, this, [this, modalResult] { SetModalResult(modalResult); });
    if (isDefault) {
        m_defaultButton = b;
        // The default button is the active control when the box is shown.
        b->setFocus();
    }
    return b;
}

void TMessageBoxForm::setUniqueName(const QString& base)
{
    QString name = base;
    // Example: base "MsgBox", with the owner already holding "MsgBox" and "MsgBox_1", gives
    // "MsgBox_2". Without an owner, the base name is used as it is.
    for (int n = 1; Owner() && Owner()->FindComponent(name); ++n)
        name = base + QStringLiteral("_%1").arg(n);
    SetName(name);
}

void TMessageBoxForm::setCancelButton(QPushButton* button)
{
    // A null button is allowed. Esc then goes on to the base form's handling.
    m_cancelButton = button;
}

bool TMessageBoxForm::widgetEvent(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // Keys the buttons leave alone reach the form: Enter clicks the focused button, else the
        // default one; Esc clicks the cancel button, as on the classic dialogs.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
            // A focused button in another window is ignored, so Enter here never clicks a control
            // outside this box.
            if (focused && focused->window() == widget()->window())
                focused->click();
            else if (m_defaultButton)
                m_defaultButton->click();
            // Enter is consumed even when there is neither a focused button nor a default one.
            return true;
        }
        if (key == Qt::Key_Escape && m_cancelButton) {
            m_cancelButton->click();
            return true;
        }
        // A letter clicks the button that underlines it ("&Não": N), as Alt with the letter does.
        const auto modifiers = static_cast<QKeyEvent*>(event)->modifiers();
        // Shift is allowed, so a capital letter still matches. Among the visible and enabled
        // buttons, the first one found whose mnemonic matches is clicked.
        if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && key >= Qt::Key_A
            && key <= Qt::Key_Z)
            for (QPushButton* button : widget()->findChildren<QPushButton*>())
                if (button->isVisible() && button->isEnabled()
                    && QKeySequence::mnemonic(button->text()) == QKeySequence(Qt::ALT | Qt::Key(key))) {
                    button->click();
                    return true;
                }
    }
    return TForm::widgetEvent(event);
}

void TMessageBoxForm::setMessage(const QString& caption, const QString& message)
{
    // The caption is clipped to kMaxCaptionLength characters.
    SetCaption(caption.left(kMaxCaptionLength));
    QString text = message;
    // CR-LF pairs are replaced first, so they become one line break rather than two. Lone CRs are
    // replaced after that.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_memo->setPlainText(text);
    // The scroll bar appears only from kScrollBarLines wrapped lines upwards. Below that it stays
    // off, and the memo shows the text without one.
    m_memo->setVerticalScrollBarPolicy(memoLineCount() < kScrollBarLines ? Qt::ScrollBarAlwaysOff
                                                                         : Qt::ScrollBarAlwaysOn);
}

int TMessageBoxForm::memoLineCount() const
{
    QTextDocument* doc = m_memo->document();
    // Lines are counted at the width the memo shows text in without a scroll bar.
    const int width = kMemoRect.width() - 2 * m_memo->frameWidth();
    doc->setTextWidth(width);
    // Asking for the size forces a layout, so each block's lineCount is current when read below.
    doc->documentLayout()->documentSize(); // lays the document out
    int lines = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const bool last = !block.next().isValid();
        // A message ending in a line break leaves an empty last block, which is not counted.
        // Example: "a\n" counts 1 line.
        if (last && block.text().isEmpty())
            break;
        // An empty block in the middle still counts as one line, since its layout reports at least
        // 1.
        lines += block.layout() ? std::max(1, block.layout()->lineCount()) : 1;
    }
    return lines;
}

bool TMessageBoxForm::memoHasScrollBar() const
{
    return m_memo->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}

void TMessageBoxForm::finish(TMessageBoxForm* form)
{
    // The form is deleted first, and pending events then run once it is gone.
    delete form;
    Application()->ProcessMessages();
}
