/*
 * Base dialogs for the input boxes, built at a fixed layout 305 pixels wide. TInputBoxForm creates
 * the bevel, the prompt and the OK and Cancel buttons, which carry their modal results. A subclass
 * then places its edit with setEditControl and calls translate. The OnShow handler is bound by
 * name to FormShow, which clears and focuses the edit. TValidatingInputBox binds the button clicks
 * and the close query by name as well. The PodeFechar flag, set by BOkClick or BCancelaClick and
 * read by FormCloseQuery, decides whether any close actually happens.
 */
#include "components/inputboxform.h"

#include "components/boxinformacao.h"
#include "platform/controls/buttons.h"
#include "platform/controls/edit.h"
#include "platform/controls/label.h"
#include "platform/controls/shape.h"
#include "platform/translations/languagecontroller.h"
#include "platform/translations/languagemanager.h"

#include <QKeyEvent>

namespace {
// Widths derive from this value: bevel 305 - 16 = 289, and prompt and edit 305 - 32 = 273.
constexpr int kClientWidth = 305;
constexpr int kEditTop = 40;
}

TInputBoxForm::TInputBoxForm(TComponent* owner, const QString& name, const QString& caption, const QString& prompt)
    : TForm(owner)
{
    SetName(name);
    SetCaption(caption);
    SetBorderStyle(bsDialog);
    SetBorderIcons(TBorderIcons(biSystemMenu));
    SetPosition(poScreenCenter);
    SetBounds(0, 0, kClientWidth, 130);

    Bevel1 = new TBevel(this);
    Bevel1->SetName(QStringLiteral("Bevel1"));
    Bevel1->SetParent(this);
    Bevel1->SetBounds(8, 8, kClientWidth - 16, 72);
    Label1 = new TLabel(this);
    Label1->SetName(QStringLiteral("Label1"));
    Label1->SetParent(this);
    Label1->SetBounds(16, 18, kClientWidth - 32, 16);
    Label1->SetCaption(prompt);

    auto button = [this](const char* buttonName, const char* text, const char* hint, int left, int result) {
        auto* b = new TBitBtn(this);
        b->SetName(QString::fromLatin1(buttonName));
        b->SetParent(this);
        b->SetBounds(left, 90, 89, 25);
        b->SetCaption(QString::fromUtf8(text));
        b->SetHint(QString::fromUtf8(hint));
        b->SetShowHint(true);
        b->SetModalResult(result);
        return b;
    };
    // The buttons are centred on 305 / 2 = 152. OK starts at 57 and Cancel at 158, each 89 wide,
    // with a gap of 12 between them.
    BOk = button("BOk", "&Ok", "Confirma\r\nesta Operação", kClientWidth / 2 - 95, ModalResults::mrOk);
    BOk->SetDefault(true);
    BCancela = button("BCancela", "&Cancela", "Cancela\r\nesta Operação", kClientWidth / 2 + 6, ModalResults::mrCancel);
    BCancela->SetCancel(true);
    // The handler is named by a string, so FormShow must keep that name and stay Q_INVOKABLE.
    SetOnShow(TMethod{this, QStringLiteral("FormShow")});
}

void TInputBoxForm::setEditControl(TCustomEdit* edit, const QString& hint)
{
    // m_edit must be set before the box is shown. focusEdit and FormShow use it without a null
    // check.
    m_edit = edit;
    edit->SetParent(this);
    edit->SetBounds(16, kEditTop, kClientWidth - 32, 21);
    edit->SetHint(hint);
    edit->SetShowHint(true);
    // Tab order 0 makes the edit the first control to take the focus.
    edit->SetTabOrder(0);
}

void TInputBoxForm::translate()
{
    // The controller uses the form's name as its language section, so the box must be named before
    // this call.
    auto* translation = new TLanguageController(this, Name());
    translation->SetName(QStringLiteral("DKLanguageController1"));
}

void TInputBoxForm::focusEdit()
{
    // SelectAll runs even when the edit cannot take the focus.
    if (m_edit->CanFocus())
        m_edit->SetFocus();
    m_edit->SelectAll();
}

void TInputBoxForm::FormShow(QObject*)
{
    // Clearing happens before focusing, so every showing starts with an empty entry.
    m_edit->SetText(QString());
    focusEdit();
}

bool TInputBoxForm::widgetEvent(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // The edit leaves Enter and Esc to the box: Enter is OK, Esc is Cancel.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BOk->Click();
            return true;
        }
        if (key == Qt::Key_Escape) {
            BCancela->Click();
            return true;
        }
    }
    return TForm::widgetEvent(event);
}

TValidatingInputBox::TValidatingInputBox(TComponent* owner, const QString& name, const QString& caption,
                                         const QString& prompt, const QString& invalidMessage)
    : TInputBoxForm(owner, name, caption, prompt), m_invalidMessage(invalidMessage)
{
    BOk->SetOnClick(TMethod{this, QStringLiteral("BOkClick")});
    BCancela->SetOnClick(TMethod{this, QStringLiteral("BCancelaClick")});
    SetOnCloseQuery(TMethod{this, QStringLiteral("FormCloseQuery")});
}

// PodeFechar is reset on each showing, so an OK accepted in an earlier showing does not let the
// close button leave this one.
void TValidatingInputBox::FormShow(QObject*)
{
    PodeFechar = false;
    showEdit();
}

void TValidatingInputBox::showEdit()
{
    TInputBoxForm::FormShow(this);
}

bool TValidatingInputBox::isValid() const
{
    // Any character counts, so an entry of blanks alone is valid.
    return !editControl()->Text().isEmpty();
}

void TValidatingInputBox::BOkClick(QObject*)
{
    if (isValid()) {
        PodeFechar = true;
        return;
    }
    // The caption and message are looked up in the box's own language section, falling back to
    // "ERRO" and the box's message.
    MsgInformacaoProc(LangManager().text(Name(), QStringLiteral("#TituloErro"), QStringLiteral("ERRO")),
                      LangManager().text(Name(), QStringLiteral("#MsgInvalido"), m_invalidMessage), true);
    // PodeFechar stays false here, so the close that the button's modal result attempts is refused
    // and the user can type again.
    focusEdit();
}

void TValidatingInputBox::FormCloseQuery(QObject*, bool& CanClose)
{
    // This handler only vetoes. It never sets CanClose to true.
    if (!PodeFechar)
        CanClose = false;
}

void TValidatingInputBox::BCancelaClick(QObject*)
{
    PodeFechar = true;
}
