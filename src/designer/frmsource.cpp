/*
 * Builds the script editor window: a top panel of flat speed buttons, a TSourceMemo filling the
 * rest, and open, save, HTML-export and printer dialogs. openScriptSource creates each window. A
 * modal one is owned by a unique_ptr and deleted when ShowModal returns, while one shown without
 * waiting is set to free itself on close. The caller fills the lines and TextoLocalizar before
 * showing. FormShow searches TextoLocalizar from the top, and FormClose hides the find window and
 * copies the editor's lines into every TatPascalFormScripter of the report form. The find window
 * is made on first use by showFind and remade when switching between find and replace.
 */
#include "designer/frmsource.h"
#include "platform/controls/standardicons.h"

#include "designer/qsci.h"
#include "designer/sourcefinddialog.h"
#include "designer/sourcememo.h"
#include "platform/base/errors.h"
#include "platform/base/stringlist.h"
#include "platform/base/wholefile.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/graphics.h"
#include "platform/controls/panel.h"
#include "platform/script/pascalscripter.h"
#include "platform/translations/languagecontroller.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QStyle>

#include <memory>

namespace {
// Side of each square button; the panel is 4 taller (32), so a button placed at top 2 leaves 2
// below it.
constexpr int kButtonSize = 28;
}

TfrmSource::TfrmSource(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("frmSource"));
    SetCaption(QStringLiteral("Código Fonte"));
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 760, 560);
    SetKeyPreview(true);

    Panel1 = new TPanel(this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetParent(this);
    Panel1->SetAlign(alTop);
    Panel1->SetHeight(kButtonSize + 4);
    Panel1->SetCaption(QString());

    using SP = QStyle::StandardPixmap;
    spbNew = addButton("spbNew", QStringLiteral("Limpa Tudo"), "spbNewClick", SP::SP_FileIcon);
    spbOpen = addButton("spbOpen", QStringLiteral("Abrir"), "spbOpenClick", SP::SP_DialogOpenButton);
    spbSave = addButton("spbSave", QStringLiteral("Salvar"), "spbSaveClick", SP::SP_DialogSaveButton);
    // A negative icon tells addButton to set no glyph.
    spbCut = addButton("spbCut", QStringLiteral("Cortar"), "spbCutClick", -1);
    spbCopy = addButton("spbCopy", QStringLiteral("Copiar"), "spbCopyClick", -1);
    spbPaste = addButton("spbPaste", QStringLiteral("Colar"), "spbPasteClick", -1);
    spbUndo = addButton("spbUndo", QStringLiteral("Desafazer"), "spbUndoClick", SP::SP_ArrowBack);
    spbRedo = addButton("spbRedo", QStringLiteral("Refazer"), "spbRedoClick", SP::SP_ArrowForward);
    SpeedButton1 =
        addButton("SpeedButton1", QStringLiteral("Procurar"), "SpeedButton1Click", SP::SP_FileDialogContentsView);
    SpeedButton2 = addButton("SpeedButton2", QStringLiteral("Substituir"), "SpeedButton2Click", SP::SP_BrowserReload);
    SpeedButton3 = addButton("SpeedButton3", QStringLiteral("Imprimir"), "SpeedButton3Click", SP::SP_DriveFDIcon);
    SpeedButton4 =
        addButton("SpeedButton4", QStringLiteral("Exportar  para HTML"), "SpeedButton4Click", SP::SP_DriveNetIcon);
    SpeedButton5 = addButton("SpeedButton5", QStringLiteral("Fechar"), "SpeedButton5Click", -1);
    // addButton cleared the caption, so the text and a wider size are set afterwards.
    SpeedButton5->SetCaption(QStringLiteral("&Fechar"));
    SpeedButton5->SetWidth(64);
    // The buttons without a standard picture show their text.
    for (auto [b, text] : {std::pair{spbCut, "Cortar"}, {spbCopy, "Copiar"}, {spbPaste, "Colar"}}) {
        b->SetCaption(QString::fromLatin1(text));
        b->SetWidth(52);
    }
    // Lays the children out in Panel1's control order, 1 pixel apart: at 2, then 2+28+1=31, then
    // 60, with the 52-wide text buttons and the 64-wide close button pushing later ones further
    // right.
    int left = 2;
    for (int i = 0; i < Panel1->ControlCount(); ++i) {
        TControl* c = Panel1->Controls(i);
        c->SetLeft(left);
        left += c->Width() + 1;
    }

    AdvMemo1 = new TSourceMemo(this);
    AdvMemo1->SetName(QStringLiteral("AdvMemo1"));
    AdvMemo1->SetParent(this);
    AdvMemo1->SetAlign(alClient);
    // A new editor holds one empty line.
    AdvMemo1->setLines({QString()});

    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->SetName(QStringLiteral("OpenDialog1"));
    OpenDialog1->SetDefaultExt(QStringLiteral("pas"));
    // Pairs of description and pattern, separated by "|".
    OpenDialog1->SetFilter(QStringLiteral("Pascal files (*.pas)|*.pas|All files (*.*)|*.*"));
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->SetName(QStringLiteral("SaveDialog1"));
    SaveDialog2 = new TSaveDialog(this);
    SaveDialog2->SetName(QStringLiteral("SaveDialog2"));
    SaveDialog2->SetFilter(QStringLiteral("HTML files|*.htm|All files|*.*"));
    PrinterSetupDialog1 = new TPrinterSetupDialog(this);
    PrinterSetupDialog1->SetName(QStringLiteral("PrinterSetupDialog1"));

    SetOnShow(TMethod{this, QStringLiteral("FormShow")});
    SetOnClose(TMethod{this, QStringLiteral("FormClose")});
    // The editor's text is never translated: the section names no property of it.
    auto* translation = new TLanguageController(this, QStringLiteral("frmSource"));
    translation->SetName(QStringLiteral("DKLanguageController1"));
}

TfrmSource::~TfrmSource()
{
    // Through the QPointer, data() is null once the dialog is already gone, and deleting null does
    // nothing.
    delete m_findDialog.data();
}

TSpeedButton* TfrmSource::addButton(const char* name, const QString& hint, const char* handler, int icon)
{
    auto* b = new TSpeedButton(this);
    b->SetName(QString::fromLatin1(name));
    b->SetParent(Panel1);
    b->SetBounds(0, 2, kButtonSize, kButtonSize);
    b->SetFlat(true);
    b->SetHint(hint);
    b->SetShowHint(true);
    b->SetCaption(QString());
    if (icon >= 0)
        b->Glyph()->setImage(standardIcon(QStyle::StandardPixmap(icon)).pixmap(16, 16).toImage());
    // As in the constructor, the handler string must name a Q_INVOKABLE member.
    b->SetOnClick(TMethod{this, QString::fromLatin1(handler)});
    return b;
}

SourceFindDialog* TfrmSource::findDialog() const
{
    return m_findDialog.data();
}

void TfrmSource::setReportForm(TComponent* form)
{
    m_reportForm = form;
}

void TfrmSource::FormShow(QObject*)
{
    if (!TextoLocalizar.isEmpty()) {
        // Before any find window exists, both options are off: the search ignores case and matches
        // inside words.
        const bool caseSensitive = m_findDialog && m_findDialog->caseBox()->isChecked();
        const bool wholeWord = m_findDialog && m_findDialog->wordBox()->isChecked();
        // Moving the caret to the start makes the search find the first occurrence in the text.
        AdvMemo1->editor()->setCursorPosition(0, 0);
        AdvMemo1->findText(TextoLocalizar, caseSensitive, wholeWord);
    }
    AdvMemo1->editor()->setCaretLineVisible(true);
    AdvMemo1->editor()->setCaretLineBackgroundColor(QColor(0xE8, 0xF0, 0xFF));
    AdvMemo1->editor()->setFocus();
}

void TfrmSource::FormClose(QObject*, TCloseAction& Action)
{
    // Only windows shown without waiting ask to be freed; a modal one is deleted by the unique_ptr
    // in openScriptSource.
    if (m_freeOnClose)
        Action = caFree;
    if (m_findDialog)
        m_findDialog->hide();
    // Every close writes back, unchanged text too, into every form script of the report form the
    // window was opened for; the report open now may be another one.
    const QStringList lines = AdvMemo1->lines();
    // A null or already freed report form yields an empty list, so nothing is written.
    for (TatPascalFormScripter* script : formScripts(m_reportForm.data()))
        script->SourceCode()->setStringList(lines);
}

void TfrmSource::spbNewClick(QObject*)
{
    AdvMemo1->clear();
}

void TfrmSource::spbOpenClick(QObject*)
{
    if (!OpenDialog1->Execute())
        return;
    TStringList file;
    file.LoadFromFile(OpenDialog1->FileName());
    AdvMemo1->setLines(file.toStringList());
}

void TfrmSource::spbSaveClick(QObject*)
{
    // Name and filter are set again on every click, so each save starts from ".pas".
    SaveDialog1->SetFileName(QStringLiteral(".pas"));
    SaveDialog1->SetFilter(QStringLiteral("Pascal file (*.pas)"));
    if (!SaveDialog1->Execute())
        return;
    TStringList file;
    file.setStringList(AdvMemo1->lines());
    file.SaveToFile(SaveDialog1->FileName());
}

void TfrmSource::spbCutClick(QObject*)
{
    AdvMemo1->editor()->cut();
}

void TfrmSource::spbCopyClick(QObject*)
{
    AdvMemo1->editor()->copy();
}

void TfrmSource::spbPasteClick(QObject*)
{
    AdvMemo1->editor()->paste();
}

void TfrmSource::spbUndoClick(QObject*)
{
    AdvMemo1->editor()->undo();
}

void TfrmSource::spbRedoClick(QObject*)
{
    AdvMemo1->editor()->redo();
}

void TfrmSource::showFind(bool replace)
{
    // A window of the other mode is deleted; the QPointer then reads null, so the next check
    // builds one in the requested mode.
    if (m_findDialog && m_findDialog->isReplace() != replace)
        delete m_findDialog.data();
    if (!m_findDialog)
        m_findDialog = new SourceFindDialog(AdvMemo1, replace, widget());
    // A selection seeds the search text; otherwise the text from the last search stays.
    if (AdvMemo1->editor()->hasSelectedText())
        m_findDialog->findEdit()->setText(AdvMemo1->editor()->selectedText());
    // The text to find stands selected, so what the user types takes its place.
    m_findDialog->findEdit()->selectAll();
    m_findDialog->findEdit()->setFocus();
    m_findDialog->show();
    m_findDialog->raise();
    m_findDialog->activateWindow();
}

void TfrmSource::SpeedButton1Click(QObject*)
{
    showFind(false);
}

void TfrmSource::SpeedButton2Click(QObject*)
{
    showFind(true);
}

void TfrmSource::SpeedButton3Click(QObject*)
{
    // The printer lives only for this call, so the dialog is detached again before the function
    // returns.
    QsciPrinter printer;
    PrinterSetupDialog1->setPrinter(&printer);
    const bool accepted = PrinterSetupDialog1->Execute();
    PrinterSetupDialog1->setPrinter(nullptr);
    if (accepted)
        AdvMemo1->print(printer);
}

void TfrmSource::SpeedButton4Click(QObject*)
{
    if (!SaveDialog2->Execute())
        return;
    QString error;
    // The HTML is written as UTF-8; a failure throws with the path and the reason.
    if (!writeWholeFile(SaveDialog2->FileName(), AdvMemo1->toHtml().toUtf8(), &error))
        throw EFilerError(QStringLiteral("Cannot create file \"%1\". %2").arg(SaveDialog2->FileName(), error));
}

void TfrmSource::SpeedButton5Click(QObject*)
{
    Close();
}

QList<TatPascalFormScripter*> formScripts(TComponent* reportForm)
{
    QList<TatPascalFormScripter*> scripts;
    // A null report form skips the loop and gives an empty list.
    for (int i = 0; reportForm && i < reportForm->ComponentCount(); ++i)
        if (auto* s = qobject_cast<TatPascalFormScripter*>(reportForm->Components(i)))
            scripts << s;
    return scripts;
}

TfrmSource* openScriptSource(TComponent* reportForm, const QStringList& lines, const QString& find, bool modal)
{
    if (modal) {
        // The window is deleted when ShowModal returns or throws.
        std::unique_ptr<TfrmSource> window(new TfrmSource(nullptr));
        window->setReportForm(reportForm);
        window->AdvMemo1->setLines(lines);
        window->TextoLocalizar = find;
        window->ShowModal();
        // The modal window no longer exists by now, so there is nothing to return.
        return nullptr;
    }
    // Owned by nobody: it frees itself once closed.
    auto* window = new TfrmSource(nullptr);
    window->setReportForm(reportForm);
    window->AdvMemo1->setLines(lines);
    window->TextoLocalizar = find;
    // Must be set before closing, since FormClose reads it to request caFree.
    window->setFreeOnClose(true);
    window->Show();
    return window;
}
