#pragma once

#include "platform/controls/control.h"
#include "platform/controls/form.h"

#include <QPointer>
#include <QSet>
#include <QString>

class TBitBtn;
class TListBox;
class TSpeedButton;
class TStrings;
class TStringList;

// The generated-reports list: the prepared reports the scheduler's agent wrote for one report,
// found anywhere below the generated-reports folder ("CAMINHO" of section "GERAR" of
// "tessary.ini"), each named after the report's base name, a "#" and more text, ".rpf". A double
// click previews one, Del deletes one. Created hidden at start-up; the report-file browser shows it
// modally for the report chosen there, and every showing searches the disk again.
class TFromGerados : public TForm
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFromGerados(TComponent* AOwner = nullptr);
    ~TFromGerados() override;

    // One line per file found: its full path, sorted.
    TListBox* ListBox1 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr; // "&Fechar"
    TBitBtn* BitBtn1 = nullptr;           // the search, hidden

    // The generated-reports folder, read at every showing.
    QString PastaGerados;
    // The base name of the report whose prepared reports are listed.
    QString RelatorioSelecionado;

    // What the report-file browser's "&Gerados" calls: lists the prepared reports of the report
    // with base name `baseName` and shows the list modally.
    int showForReport(const QString& baseName);

    // The settings file the folder is read from: "tessary.ini" beside the program, or the file
    // given here (tests give each their own).
    static QString settingsFile();
    static void setSettingsFile(const QString& file);

    // Adds to ArquivosGerados the entries of Folder matching Mask (with Folder before each name
    // when FullPath), then, with Recurse, those of every folder below, depth first. Folder ends
    // with '/'.
    void ProcuraArquivos(const QString& Folder, const QString& Mask, bool FullPath, bool Recurse);
    // Clears List and fills it with the names of the folders inside Folder.
    static void ListaPastas(const QString& Folder, TStrings* List);
    // Clears List and fills it with the names of the files of Folder matching Mask: "*" and "?" are
    // wildcards, compared without regard to case; hidden files included.
    static void ListaArquivosMascara(const QString& Folder, const QString& Mask, TStrings* List);
    // Appends every line of Source to Target.
    static void JuntaListas(TStrings* Source, TStrings* Target);

    Q_INVOKABLE void FormShow(QObject* Sender);
    Q_INVOKABLE void BitBtn1Click(QObject* Sender);
    Q_INVOKABLE void ListBox1DblClick(QObject* Sender);
    Q_INVOKABLE void ListBox1KeyDown(QObject* Sender, quint16& Key, TShiftState Shift);
    Q_INVOKABLE void SpeedButton1Click(QObject* Sender);

private:
    // The paths found by the search running now; null between searches.
    TStringList* ArquivosGerados = nullptr;
    // The folders the running search has entered, by their canonical path, so a link back up
    // the tree cannot make it go round for ever.
    QSet<QString> m_visited;
};

// The caption of the preview of a generated report.
QString generatedPreviewCaption();
