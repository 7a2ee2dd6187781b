#pragma once

#include "platform/base/color.h"
#include "platform/base/component.h"
#include "platform/base/font.h"
#include "platform/base/method.h"
#include "platform/base/stringlist.h"
#include "platform/controls/controltypes.h"

#include <QHash>

#include <functional>

class QPrinter;

// A non-visual component that shows a modal system dialog when Execute is called and answers
// whether the user accepted it. The modal part goes through one replaceable runner, so that
// tests (and scripted runs) can answer dialogs without a window.
class TCommonDialog : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_PROPERTY(qint32 HelpContext READ HelpContext WRITE SetHelpContext)
    Q_PROPERTY(TMethod OnClose READ OnClose WRITE SetOnClose)
    Q_PROPERTY(TMethod OnShow READ OnShow WRITE SetOnShow)

public:
    Q_INVOKABLE explicit TCommonDialog(TComponent* AOwner = nullptr);

    // Shows the dialog (OnShow before, OnClose after) and answers true when the user accepted.
    bool Execute();

    bool Ctl3D() const { return m_ctl3D; }
    void SetCtl3D(bool on) { m_ctl3D = on; }
    qint32 HelpContext() const { return m_helpContext; }
    void SetHelpContext(qint32 c) { m_helpContext = c; }
    TMethod OnClose() const { return m_onClose; }
    void SetOnClose(const TMethod& m) { m_onClose = m; }
    TMethod OnShow() const { return m_onShow; }
    void SetOnShow(const TMethod& m) { m_onShow = m; }

    // Shows the real Qt dialog; what the default runner calls.
    virtual bool runModal();

    // The runner every Execute goes through (userServices().commonDialog); an empty function
    // restores the real dialogs.
    using Runner = std::function<bool(TCommonDialog& dialog)>;
    static void setRunner(Runner runner);

private:
    bool m_ctl3D = true;
    qint32 m_helpContext = 0;
    TMethod m_onClose;
    TMethod m_onShow;
};

// Asks for a file to open. Filter is the classic "Text files|*.txt|All files|*.*" list;
// FilterIndex counts from 1. With ofAllowMultiSelect, Files holds every chosen file.
class TOpenDialog : public TCommonDialog
{
    Q_OBJECT
    Q_PROPERTY(QString DefaultExt READ DefaultExt WRITE SetDefaultExt)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(qint32 FilterIndex READ FilterIndex WRITE SetFilterIndex)
    Q_PROPERTY(QString InitialDir READ InitialDir WRITE SetInitialDir)
    Q_PROPERTY(Controls::TOpenOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(TMethod OnCanClose READ OnCanClose WRITE SetOnCanClose)

public:
    Q_INVOKABLE explicit TOpenDialog(TComponent* AOwner = nullptr);

    QString DefaultExt() const { return m_defaultExt; }
    void SetDefaultExt(const QString& v) { m_defaultExt = v; }
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString& v) { m_fileName = v; }
    QString Filter() const { return m_filter; }
    void SetFilter(const QString& v) { m_filter = v; }
    qint32 FilterIndex() const { return m_filterIndex; }
    void SetFilterIndex(qint32 v) { m_filterIndex = v; }
    QString InitialDir() const { return m_initialDir; }
    void SetInitialDir(const QString& v) { m_initialDir = v; }
    Controls::TOpenOptions Options() const { return m_options; }
    void SetOptions(Controls::TOpenOptions v) { m_options = v; }
    QString Title() const { return m_title; }
    void SetTitle(const QString& v) { m_title = v; }
    TStrings* Files() const { return m_files; }
    TMethod OnCanClose() const { return m_onCanClose; }
    void SetOnCanClose(const TMethod& m) { m_onCanClose = m; }

    // Qt's name filters for the classic filter text ("Text files (*.txt)").
    static QStringList toQtFilters(const QString& filter);
    // The extension of a file type that names exactly one ("PDF (*.pdf)" gives "pdf"); empty for
    // "*.*", several patterns or none.
    static QString singleExtensionOf(const QString& nameFilter);
    // The file name with DefaultExt added when it has no extension.
    QString withDefaultExt(const QString& fileName) const;
    // The type each extension named by the filter text is shown as: the file type's description
    // ("Relatorio (*.qvx)|*.qvx" gives "qvx" -> "Relatorio"); "*" and "*.*" name none.
    static QHash<QString, QString> fileTypesOf(const QString& filter);
    // Names a kind of file the program writes, shown by every file dialog as that type instead of
    // what the desktop guesses from the file's first bytes (a report reads as a JPEG picture).
    static void registerFileType(const QString& extension, const QString& description);
    // The types a file dialog with this filter shows, by lower-case extension: the filter's own,
    // then the program's.
    QHash<QString, QString> fileTypes() const;

    bool runModal() override;

protected:
    virtual bool isSaveDialog() const { return false; }

private:
    QString m_defaultExt;
    QString m_fileName;
    QString m_filter;
    qint32 m_filterIndex = 1;
    QString m_initialDir;
    Controls::TOpenOptions m_options = Controls::TOpenOptions(Controls::ofHideReadOnly | Controls::ofEnableSizing);
    QString m_title;
    TStringList* m_files;
    TMethod m_onCanClose;
};

// Asks for a file name to save to; with ofOverwritePrompt an existing file is confirmed.
class TSaveDialog : public TOpenDialog
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSaveDialog(TComponent* AOwner = nullptr);

protected:
    bool isSaveDialog() const override { return true; }
};

// Asks for a font.
class TFontDialog : public TCommonDialog
{
    Q_OBJECT
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(qint32 MaxFontSize READ MaxFontSize WRITE SetMaxFontSize)
    Q_PROPERTY(qint32 MinFontSize READ MinFontSize WRITE SetMinFontSize)

public:
    Q_INVOKABLE explicit TFontDialog(TComponent* AOwner = nullptr);

    TFont* Font() const { return m_font; }
    void SetFont(TFont* font)
    {
        if (font != m_font)
            m_font->Assign(font);
    }
    qint32 MaxFontSize() const { return m_maxFontSize; }
    void SetMaxFontSize(qint32 v) { m_maxFontSize = v; }
    qint32 MinFontSize() const { return m_minFontSize; }
    void SetMinFontSize(qint32 v) { m_minFontSize = v; }

    bool runModal() override;

private:
    TFont* m_font;
    qint32 m_maxFontSize = 0;
    qint32 m_minFontSize = 0;
};

// Asks for a colour.
class TColorDialog : public TCommonDialog
{
    Q_OBJECT
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)

public:
    Q_INVOKABLE explicit TColorDialog(TComponent* AOwner = nullptr);

    TColor Color() const { return m_color; }
    void SetColor(TColor c) { m_color = c; }

    bool runModal() override;

private:
    TColor m_color = Colors::clBlack;
};

// Asks for the pages and copies to print.
class TPrintDialog : public TCommonDialog
{
    Q_OBJECT
    Q_PROPERTY(qint32 Copies READ Copies WRITE SetCopies)
    Q_PROPERTY(qint32 FromPage READ FromPage WRITE SetFromPage)
    Q_PROPERTY(qint32 MaxPage READ MaxPage WRITE SetMaxPage)
    Q_PROPERTY(qint32 MinPage READ MinPage WRITE SetMinPage)
    Q_PROPERTY(qint32 ToPage READ ToPage WRITE SetToPage)

public:
    Q_INVOKABLE explicit TPrintDialog(TComponent* AOwner = nullptr);

    qint32 Copies() const { return m_copies; }
    void SetCopies(qint32 v) { m_copies = v; }
    qint32 FromPage() const { return m_fromPage; }
    void SetFromPage(qint32 v) { m_fromPage = v; }
    qint32 ToPage() const { return m_toPage; }
    void SetToPage(qint32 v) { m_toPage = v; }
    qint32 MinPage() const { return m_minPage; }
    void SetMinPage(qint32 v) { m_minPage = v; }
    qint32 MaxPage() const { return m_maxPage; }
    void SetMaxPage(qint32 v) { m_maxPage = v; }

private:
    qint32 m_copies = 0;
    qint32 m_fromPage = 0;
    qint32 m_toPage = 0;
    qint32 m_minPage = 0;
    qint32 m_maxPage = 0;
};

// Asks for the printer and its paper settings, which go into the printer given by setPrinter
// (the caller prints on it after an accepted Execute).
class TPrinterSetupDialog : public TCommonDialog
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TPrinterSetupDialog(TComponent* AOwner = nullptr);

    QPrinter* printer() const { return m_printer; }
    void setPrinter(QPrinter* printer) { m_printer = printer; }

    bool runModal() override;

private:
    QPrinter* m_printer = nullptr;
};

// Asks for a text to find; OnFind runs for each search the user starts.
class TFindDialog : public TCommonDialog
{
    Q_OBJECT
    Q_PROPERTY(QString FindText READ FindText WRITE SetFindText)
    Q_PROPERTY(TMethod OnFind READ OnFind WRITE SetOnFind)

public:
    Q_INVOKABLE explicit TFindDialog(TComponent* AOwner = nullptr);

    QString FindText() const { return m_findText; }
    void SetFindText(const QString& t) { m_findText = t; }
    TMethod OnFind() const { return m_onFind; }
    void SetOnFind(const TMethod& m) { m_onFind = m; }

    bool runModal() override;

private:
    QString m_findText;
    TMethod m_onFind;
};

// Asks for a text to find and its replacement.
class TReplaceDialog : public TFindDialog
{
    Q_OBJECT
    Q_PROPERTY(QString ReplaceText READ ReplaceText WRITE SetReplaceText)
    Q_PROPERTY(TMethod OnReplace READ OnReplace WRITE SetOnReplace)

public:
    Q_INVOKABLE explicit TReplaceDialog(TComponent* AOwner = nullptr);

    QString ReplaceText() const { return m_replaceText; }
    void SetReplaceText(const QString& t) { m_replaceText = t; }
    TMethod OnReplace() const { return m_onReplace; }
    void SetOnReplace(const TMethod& m) { m_onReplace = m; }

private:
    QString m_replaceText;
    TMethod m_onReplace;
};
