#pragma once

#include "platform/controls/form.h"

class TBevel;
class TBitBtn;
class TCustomEdit;
class TLabel;

// What the six input boxes share: a dialog with a bevel, the prompt `Label1`, one edit control and
// the buttons `BOk` ("&Ok", modal result 1, the default button) and `BCancela` ("&Cancela", modal
// result 2, clicked by Esc). A subclass adds its edit and says what showing the box does.
class TInputBoxForm : public TForm
{
    Q_OBJECT

public:
    TBevel* Bevel1 = nullptr;
    TLabel* Label1 = nullptr;
    TBitBtn* BOk = nullptr;
    TBitBtn* BCancela = nullptr;

    // The box's one edit control.
    TCustomEdit* editControl() const { return m_edit; }

    // Empties the edit, gives it the focus and selects its text.
    Q_INVOKABLE virtual void FormShow(QObject* Sender);

protected:
    TInputBoxForm(TComponent* owner, const QString& name, const QString& caption, const QString& prompt);
    // Places `edit` under the prompt, with its hint, as the box's edit control.
    void setEditControl(TCustomEdit* edit, const QString& hint);
    // Gives the edit the focus and selects its whole text.
    void focusEdit();
    // Translates the box from the language files, its name being its section; called last in a
    // box's constructor, when its controls exist.
    void translate();
    bool widgetEvent(QEvent* event) override;

private:
    TCustomEdit* m_edit = nullptr;
};

// An input box that checks its entry on OK: `PodeFechar` (may close) is false while the box waits
// for a valid entry, and the box refuses to close while it is false. A valid OK or Cancel sets it;
// an invalid OK tells the box's message in the information box (caption "ERRO", with a beep) and
// puts the focus back into the edit. So the close button alone never leaves the box.
class TValidatingInputBox : public TInputBoxForm
{
    Q_OBJECT

public:
    bool PodeFechar = false;

    // Clears PodeFechar, then the box's own showing.
    Q_INVOKABLE void FormShow(QObject* Sender) override;
    Q_INVOKABLE void BOkClick(QObject* Sender);
    Q_INVOKABLE void FormCloseQuery(QObject* Sender, bool& CanClose);
    Q_INVOKABLE void BCancelaClick(QObject* Sender);

protected:
    TValidatingInputBox(TComponent* owner, const QString& name, const QString& caption, const QString& prompt,
                        const QString& invalidMessage);
    // Whether the edit holds an acceptable entry: by default any text that is not empty (blanks
    // alone are accepted).
    virtual bool isValid() const;
    // What showing does to the edit besides clearing PodeFechar (the date box keeps its text).
    virtual void showEdit();

private:
    QString m_invalidMessage;
};
