#pragma once

#include "platform/controls/form.h"

#include <QColor>
#include <QPointer>
#include <QString>

#include <functional>

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

// The sound made before a message box is shown; MessageBeep(0) (MB_OK) on the classic system.
// The service userServices().beep: tests replace it to count beeps; it rings the desktop's bell.
inline constexpr unsigned kMessageBeepOk = 0;
extern std::function<void(unsigned type)>& MessageBeepProc;

// What the information, question and error boxes share: a coloured disc with a large symbol in
// the top left corner, a framed read-only memo with the message, and one or two buttons along the
// bottom. The box is a tool window that stays on top, centred on the screen. Subclasses set the
// colours, the symbol and the buttons; run() carries out the steps common to the three routines.
class TMessageBoxForm : public TForm
{
    Q_OBJECT

public:
    // The caption is a short string in the classic boxes: longer captions are cut.
    static constexpr int kMaxCaptionLength = 255;
    // From this many memo lines on, the memo gets a vertical scroll bar.
    static constexpr int kScrollBarLines = 6;

    // Sets the caption (cut to kMaxCaptionLength) and the message (its line breaks start new
    // lines), and switches the memo's scroll bar by the number of lines the memo shows.
    void setMessage(const QString& caption, const QString& message);
    // The lines the memo shows with word wrap at its width; a final empty line is not counted.
    int memoLineCount() const;
    bool memoHasScrollBar() const;

    QTextEdit* memo() const { return m_memo; }
    QLabel* symbol() const { return m_symbol; }

    // Creates a box of class T owned by the application, fills it, beeps when asked, shows it
    // modally and frees it again, whatever happens, then lets pending events run once. `after`
    // runs between the modal loop and the free (the question box reads its answer there).
    template <class T, class After>
    static void run(const QString& caption, const QString& message, bool beep, After after);

protected:
    // How one kind of box looks: its colours and the symbol on its disc.
    struct Design {
        QColor formColor;
        QColor discColor;
        QColor memoTextColor;
        QString symbol;
        QColor symbolColor;
        QColor symbolBackground; // invalid: transparent over the disc
        QString symbolFont;
        int symbolPixelHeight = 48;
        QRect disc = {8, 8, 65, 65};
        int clientWidth = 541;
    };
    TMessageBoxForm(TComponent* owner, const Design& design);

    // Names the box `base`, or `base` + "_1", "_2" ... while another box of the owner has that name
    // (a box may open while another of its kind is still shown).
    void setUniqueName(const QString& base);

    // A button of the box: 89 x 25 at top 116, with a glyph and a hint shown as a tool tip.
    QPushButton* addButton(const QString& name, const QString& caption, const QString& hint, int left, int modalResult,
                           bool isDefault);
    // Esc clicks this button (the classic cancel button).
    void setCancelButton(QPushButton* button);
    // Puts the texts of the active language's section `section` on the symbol ("Label2.Caption")
    // and the buttons ("BOk.Caption", "BOk.Hint", ...); texts the language leaves out stay.
    void translate(const QString& section);
    bool widgetEvent(QEvent* event) override;

private:
    static void finish(TMessageBoxForm* form);

    QPointer<QWidget> m_disc;
    QPointer<QLabel> m_symbol;
    QPointer<QFrame> m_bevel;
    QPointer<QTextEdit> m_memo;
    QPointer<QPushButton> m_defaultButton;
    QPointer<QPushButton> m_cancelButton;
};

template <class T, class After>
void TMessageBoxForm::run(const QString& caption, const QString& message, bool beep, After after)
{
    T* form = nullptr;
    try {
        form = new T(nullptr);
        form->setMessage(caption, message);
        if (beep && MessageBeepProc)
            MessageBeepProc(kMessageBeepOk);
        form->ShowModal();
        after(*form);
    } catch (...) {
        finish(form);
        throw;
    }
    finish(form);
}
