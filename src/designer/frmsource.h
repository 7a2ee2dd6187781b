#pragma once

#include "designer/sourcefinddialog.h"
#include "platform/controls/form.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class TOpenDialog;
class TPanel;
class TPrinterSetupDialog;
class TSaveDialog;
class TSourceMemo;
class TSpeedButton;
class TatPascalFormScripter;
class SourceFindDialog;

// The script source window ("Código Fonte"): edits the Pascal script of a report form in a
// highlighting editor, with files, clipboard, undo, find, replace, print and HTML export on a row
// of buttons. Closing it writes the text into every form script of the report form it was opened
// for; there is no cancel. Each opening makes a new window.
class TfrmSource : public TForm
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TfrmSource(TComponent* AOwner = nullptr);
    ~TfrmSource() override;

    TPanel* Panel1 = nullptr;
    TSpeedButton* spbNew = nullptr;
    TSpeedButton* spbOpen = nullptr;
    TSpeedButton* spbSave = nullptr;
    TSpeedButton* spbCut = nullptr;
    TSpeedButton* spbCopy = nullptr;
    TSpeedButton* spbPaste = nullptr;
    TSpeedButton* spbUndo = nullptr;
    TSpeedButton* spbRedo = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TSpeedButton* SpeedButton2 = nullptr;
    TSpeedButton* SpeedButton3 = nullptr;
    TSpeedButton* SpeedButton4 = nullptr;
    TSpeedButton* SpeedButton5 = nullptr;
    TSourceMemo* AdvMemo1 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;
    TSaveDialog* SaveDialog2 = nullptr;
    TPrinterSetupDialog* PrinterSetupDialog1 = nullptr;

    // Found and selected when the window is shown; empty: the caret stays where it is.
    QString TextoLocalizar;

    // The report form whose form scripts the close writes. A form freed meanwhile gets nothing.
    void setReportForm(TComponent* form);
    TComponent* reportForm() const { return m_reportForm.data(); }
    // A window shown without waiting frees itself when closed.
    void setFreeOnClose(bool on) { m_freeOnClose = on; }

    // The find and find-and-replace windows (shown without waiting; null until first used).
    SourceFindDialog* findDialog() const;

    Q_INVOKABLE void FormShow(QObject* Sender);
    Q_INVOKABLE void FormClose(QObject* Sender, TCloseAction& Action);
    Q_INVOKABLE void spbNewClick(QObject* Sender);
    Q_INVOKABLE void spbOpenClick(QObject* Sender);
    Q_INVOKABLE void spbSaveClick(QObject* Sender);
    Q_INVOKABLE void spbCutClick(QObject* Sender);
    Q_INVOKABLE void spbCopyClick(QObject* Sender);
    Q_INVOKABLE void spbPasteClick(QObject* Sender);
    Q_INVOKABLE void spbUndoClick(QObject* Sender);
    Q_INVOKABLE void spbRedoClick(QObject* Sender);
    Q_INVOKABLE void SpeedButton1Click(QObject* Sender);
    Q_INVOKABLE void SpeedButton2Click(QObject* Sender);
    Q_INVOKABLE void SpeedButton3Click(QObject* Sender);
    Q_INVOKABLE void SpeedButton4Click(QObject* Sender);
    Q_INVOKABLE void SpeedButton5Click(QObject* Sender);

    // The not-found message of the find windows.
    static QString notFoundText() { return SourceFindDialog::notFoundText(); }

private:
    TSpeedButton* addButton(const char* name, const QString& hint, const char* handler, int icon);
    void showFind(bool replace);

    QPointer<TComponent> m_reportForm;
    QPointer<SourceFindDialog> m_findDialog;
    bool m_freeOnClose = false;
};

// Opens a source window on `lines` of `reportForm`'s script: modally, or without waiting (the
// window then frees itself on close). `find` is TextoLocalizar. Answers the window shown without
// waiting, null after a modal one.
TfrmSource* openScriptSource(TComponent* reportForm, const QStringList& lines, const QString& find, bool modal);

// The form scripts of a report form in component order; the last one's text is the one shown.
QList<TatPascalFormScripter*> formScripts(TComponent* reportForm);
