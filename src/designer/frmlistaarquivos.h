#pragma once

#include "designer/designerhub.h"
#include "platform/controls/form.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class TFileListBox;
class TFromGerados;
class TMenuItem;
class TOpenDialog;
class TPanel;
class TPopupMenu;
class TShellTreeView;
class TSpeedButton;

// The report-file browser: an MDI child of the main window with a folder tree and the report
// files (".lqe", ".qvx") of the chosen folder. From it a report is opened for design, run to
// preview or print, scheduled for the report agent, or its generated reports are listed. It loads
// and runs nothing itself: it makes the report form and hands it to the main window's open, run
// and stop steps. Created at start-up when reports live in files.
class TFrmListaArquivos : public TForm, public ReportBrowserPort
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFrmListaArquivos(TComponent* AOwner = nullptr);
    ~TFrmListaArquivos() override;

    TFileListBox* FileListBox1 = nullptr;
    TShellTreeView* ShellTreeView1 = nullptr;
    TPanel* ToolBar1 = nullptr;
    TSpeedButton *btnUpOneLevel = nullptr, *btnOpenReport = nullptr, *btnNewFolder = nullptr, *btnNewReport = nullptr,
                 *btnPrint = nullptr, *btnPrintPreview = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem *EditarRelatrio1 = nullptr, *ExecutarRelatrio1 = nullptr, *Arquivados1 = nullptr, *Gerados1 = nullptr;
    TPopupMenu* PopupMenu2 = nullptr;
    TMenuItem* AlterarDiretorio1 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    // The base name of the report whose generated reports were listed last.
    QString RelatorioSelecionado;

    // The chosen report file as a full path; empty when none is chosen.
    QString selectedFile() const;

    Q_INVOKABLE void FormCreate(QObject* Sender);
    Q_INVOKABLE void FormShow(QObject* Sender);
    Q_INVOKABLE void FormActivate(QObject* Sender);
    Q_INVOKABLE void FileListBox1KeyDown(QObject* Sender, quint16& Key, TShiftState Shift);
    Q_INVOKABLE void ShellTreeView1Change(QObject* Sender);
    Q_INVOKABLE void btnNewFolderClick(QObject* Sender);
    Q_INVOKABLE void AlterarDiretorio1Click(QObject* Sender);
    Q_INVOKABLE void EditarRelatrio1Click(QObject* Sender);
    // Opens the report file `path` for design (what "Editar Relatório" does with the chosen file).
    void openForEditing(const QString& path) override;
    void closeBrowser() override;
    // The folder the file list shows.
    QString browserFolder() const override;
    Q_INVOKABLE void btnOpenReportClick(QObject* Sender);
    Q_INVOKABLE void btnNewReportClick(QObject* Sender);
    Q_INVOKABLE void ExecutarRelatrio1Click(QObject* Sender);
    Q_INVOKABLE void FileListBox1DblClick(QObject* Sender);
    Q_INVOKABLE void btnPrintPreviewClick(QObject* Sender);
    Q_INVOKABLE void btnPrintClick(QObject* Sender);
    Q_INVOKABLE void Arquivados1Click(QObject* Sender);
    Q_INVOKABLE void Gerados1Click(QObject* Sender);

    // The generated-reports list "Gerados" shows (start-up hands it over).
    void setGeneratedList(TFromGerados* list);

private:
    // Shows the close-first box and answers true while a report form exists.
    bool reportOpen() const;
    // The reports folder of the settings, or the user's default folder when the users table
    // names one.
    QString rootFolder() const;
    void applyRoot(const QString& folder);
    // Creates the run-only report form and reads the file into it; null, after telling the
    // user, when the file cannot be read (no report form is left behind then).
    TFormForma* loadForRun(const QString& path, bool minimized);
    // A new report form, handed to the open report's session.
    TFormForma* createReportForm();
    void runSelected();
    void schedule();
    void popupAt(TPopupMenu* menu, QWidget* widget, const QPoint& pos);

    QPointer<TFromGerados> m_generatedList;
};
