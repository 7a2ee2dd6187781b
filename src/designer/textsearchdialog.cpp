/*
 * Builds the find dialog in code and moves its state to and from one TextSearchSettings shared for
 * the whole run. A caller loads the dialog with loadFrom, shows it, and reads it back with
 * storeInto. Closing with OK, by the button or by Enter in the text, first moves the typed text to
 * the top of the combo's list. The history travels between the list and the settings as one text
 * joined with CR LF, cut to kMaxHistory entries when it is read out.
 */
#include "designer/textsearchdialog.h"

#include "platform/base/stringlist.h"
#include "platform/controls/buttons.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/combobox.h"
#include "platform/controls/label.h"
#include "platform/controls/panel.h"
#include "platform/controls/radiogroup.h"
#include "platform/controls/showexception.h"
#include "platform/translations/languagecontroller.h"

#include <QComboBox>
#include <QLineEdit>

// Created on first use and kept until the program ends; every caller gets the same object.
TextSearchSettings& TextSearchSettings::current()
{
    static TextSearchSettings settings;
    return settings;
}

namespace {
// Both joins and splits the history text.
const QString kLineBreak = QStringLiteral("\r\n");
}

TTextSearchDialog::TTextSearchDialog(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("TextSearchDialog"));
    SetCaption(QStringLiteral("Localizar Texto"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 352, 214);

    Label1 = new TLabel(this);
    Label1->SetName(QStringLiteral("Label1"));
    Label1->SetParent(this);
    Label1->SetCaption(QStringLiteral("&Localizar :"));
    Label1->SetBounds(8, 12, 70, 16);
    cbSearchText = new TComboBox(this);
    cbSearchText->SetName(QStringLiteral("cbSearchText"));
    cbSearchText->SetParent(this);
    cbSearchText->SetBounds(80, 8, 264, 24);

    gbSearchOptions = new TGroupBox(this);
    gbSearchOptions->SetName(QStringLiteral("gbSearchOptions"));
    gbSearchOptions->SetParent(this);
    gbSearchOptions->SetCaption(QStringLiteral("Opções"));
    gbSearchOptions->SetBounds(8, 40, 200, 132);
    int top = 18;
    // Each option box goes 22 below the previous one, starting at 18, so the five boxes land at
    // 18, 40, 62, 84 and 106 in the group.
    auto option = [this, &top](const char* name, const char* caption) {
        auto* box = new TCheckBox(this);
        box->SetName(QString::fromLatin1(name));
        box->SetParent(gbSearchOptions);
        box->SetCaption(QString::fromUtf8(caption));
        box->SetBounds(8, top, 186, 20);
        top += 22;
        return box;
    };
    cbSearchCaseSensitive = option("cbSearchCaseSensitive", "D&iferenciar cx.alta e bx");
    cbSearchWholeWords = option("cbSearchWholeWords", "&Palavras inteiras");
    cbSearchFromCursor = option("cbSearchFromCursor", "Usar &caracter coringa");
    cbSearchSelectedOnly = option("cbSearchSelectedOnly", "&Somente texto selecionad");
    cbRegularExpression = option("cbRegularExpression", "&Expressão Regular");

    rgSearchDirection = new TRadioGroup(this);
    rgSearchDirection->SetName(QStringLiteral("rgSearchDirection"));
    rgSearchDirection->SetParent(this);
    rgSearchDirection->SetCaption(QStringLiteral("Direcão"));
    rgSearchDirection->SetBounds(216, 40, 128, 72);
    rgSearchDirection->Items()->Add(QStringLiteral("Para &Frente"));
    rgSearchDirection->Items()->Add(QStringLiteral("&Para Traz"));
    // Item 0 is forward and item 1 is backward, as SearchBackwards reads them.
    rgSearchDirection->SetItemIndex(0);

    btnOK = new TButton(this);
    btnOK->SetName(QStringLiteral("btnOK"));
    btnOK->SetParent(this);
    btnOK->SetCaption(QStringLiteral("OK"));
    btnOK->SetDefault(true);
    // OK closes the dialog with mrOk, which FormCloseQuery looks for; as the default button it
    // also takes Enter outside the text.
    btnOK->SetModalResult(ModalResults::mrOk);
    btnOK->SetBounds(184, 180, 75, 25);
    btnCancel = new TButton(this);
    btnCancel->SetName(QStringLiteral("btnCancel"));
    btnCancel->SetParent(this);
    btnCancel->SetCaption(QStringLiteral("Cancelar"));
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(ModalResults::mrCancel);
    btnCancel->SetBounds(268, 180, 75, 25);

    // Enter in the text confirms, as OK does: the combo's edit would otherwise keep the key.
    if (QLineEdit* edit = cbSearchText->comboBox()->lineEdit())
        QObject::connect(edit, &QLineEdit::returnPressed, this, [this] { runGuarded([this] { btnOK->Click(); }); });

    // Runs on every close, and FormCloseQuery never refuses it.
    SetOnCloseQuery(TMethod{this, QStringLiteral("FormCloseQuery")});
    auto* translation = new TLanguageController(this, QStringLiteral("TextSearchDialog"));
    translation->SetName(QStringLiteral("DKLanguageController1"));
}

TTextSearchDialog::~TTextSearchDialog() = default;

void TTextSearchDialog::DoShow()
{
    TForm::DoShow();
    if (QLineEdit* edit = cbSearchText->comboBox()->lineEdit()) {
        edit->setFocus();
        edit->selectAll();
    }
}

bool TTextSearchDialog::SearchBackwards() const
{
    return rgSearchDirection->ItemIndex() == 1;
}

void TTextSearchDialog::SetSearchBackwards(bool on)
{
    rgSearchDirection->SetItemIndex(on ? 1 : 0);
}

QString TTextSearchDialog::SearchText() const
{
    return cbSearchText->Text();
}

void TTextSearchDialog::SetSearchText(const QString& text)
{
    cbSearchText->SetText(text);
}

QString TTextSearchDialog::SearchTextHistory() const
{
    const TStrings* items = cbSearchText->Items();
    QStringList texts;
    // Only the first kMaxHistory items are kept, so 12 items give 10 lines.
    for (int i = 0; i < items->Count() && i < TextSearchSettings::kMaxHistory; ++i)
        texts << items->Strings(i);
    return texts.join(kLineBreak);
}

void TTextSearchDialog::SetSearchTextHistory(const QString& text)
{
    // Setting the items must not change the typed text.
    const QString typed = cbSearchText->Text();
    cbSearchText->Items()->SetText(text);
    cbSearchText->SetText(typed);
}

void TTextSearchDialog::loadFrom(const TextSearchSettings& settings)
{
    SetSearchBackwards(settings.backwards);
    cbSearchCaseSensitive->SetChecked(settings.caseSensitive);
    cbSearchFromCursor->SetChecked(settings.fromCaret);
    cbSearchSelectedOnly->SetChecked(settings.selectedOnly);
    cbSearchWholeWords->SetChecked(settings.wholeWords);
    cbRegularExpression->SetChecked(false);
    // The list is set before the text so that settings.text is what stays in the edit.
    SetSearchTextHistory(settings.history.join(kLineBreak));
    SetSearchText(settings.text);
}

void TTextSearchDialog::storeInto(TextSearchSettings& settings) const
{
    settings.backwards = SearchBackwards();
    settings.caseSensitive = cbSearchCaseSensitive->Checked();
    settings.fromCaret = cbSearchFromCursor->Checked();
    settings.selectedOnly = cbSearchSelectedOnly->Checked();
    settings.wholeWords = cbSearchWholeWords->Checked();
    settings.regularExpression = cbRegularExpression->Checked();
    settings.text = SearchText();
    const QString history = SearchTextHistory();
    // An empty history has to become an empty list, because splitting an empty string gives one
    // empty entry.
    settings.history = history.isEmpty() ? QStringList() : history.split(kLineBreak);
}

void TTextSearchDialog::keepTypedText()
{
    const QString typed = SearchText();
    // An empty text never joins the history.
    if (typed.isEmpty())
        return;
    TStrings* items = cbSearchText->Items();
    const int at = items->IndexOf(typed);
    // The text is already on top, so the list stays as it is.
    if (at == 0)
        return;
    // A text that is lower in the list is moved rather than duplicated: [b, a, c] with "a" typed
    // becomes [a, b, c]. The list is not trimmed here; SearchTextHistory cuts it to kMaxHistory.
    if (at > 0)
        items->Delete(at);
    items->Insert(0, typed);
    // Puts the typed text back in the edit after the list has changed.
    SetSearchText(typed);
}

void TTextSearchDialog::FormCloseQuery(QObject*, bool& CanClose)
{
    // Cancel, or any other way of closing, leaves the history as it was.
    if (ModalResult() == ModalResults::mrOk)
        keepTypedText();
    CanClose = true;
}
