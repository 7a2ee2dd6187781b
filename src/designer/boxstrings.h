#pragma once

#include "designer/sqleditor.h"
#include "platform/controls/form.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TButton;
class TOpenDialog;
class TPanel;
class TStatusBar;
class TStrings;

// The strings editor ("Strings"): the modal dialog in which the user edits a list of text lines
// of a report component, above all a query's SQL. The editor highlights SQL in the dialect of the
// shared connection, finds text, and imports SQL written for another database ("Importar SQL"),
// converting each line on the way in.
class TBoxStrings : public TForm
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TBoxStrings(TComponent* AOwner = nullptr);
    ~TBoxStrings() override;

    TSqlEditor* MStrings = nullptr;
    TPanel* tbMain = nullptr;
    TButton* btnSearch = nullptr;
    TButton* Button3 = nullptr;
    TButton* btnSearchNext = nullptr;
    TButton* btnSearchPrev = nullptr;
    TButton* btnReplace = nullptr;
    TButton* BOk = nullptr;
    TButton* BCancela = nullptr;
    TStatusBar* Statusbar = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;

    // The protocol of the shared connection; empty when there is none.
    static QString connectionProtocol();

    Q_INVOKABLE void FormShow(QObject* Sender);
    // "Importar SQL": appends the converted lines of a chosen text file.
    Q_INVOKABLE void Button3Click(QObject* Sender);
    Q_INVOKABLE void actSearchExecute(QObject* Sender);
    // Shows the find dialog, keeps its settings and searches once.
    void ProcuraTexto();
    // One search with the kept settings; false (with a beep and the status text) when not found.
    bool ExecutaProcura(bool backwards);
};

// Edits `Strings` in the strings editor; true when the user confirmed, and then the list holds
// the edited text. Cancel leaves the list exactly as it was.
bool EditaStrings(TStrings* Strings);

// One line of SQL written for another database as the import converts it: upper-cased (letters
// a-z only), then double quotes and "#" become "'", "&" becomes "||", FORMAT( becomes TO_CHAR(,
// DISTINCTROW goes, "=[" becomes "=:", brackets, braces and ";" go, and "!" becomes ".".
QString convertImportedSqlLine(const QString& line);

// The lines of a text file to import, decoded as UTF-8 (with or without a byte-order mark), as
// UTF-16 with its mark, or else as Windows-1252; a binary or unreadable file gives an error
// message naming the file and no lines.
struct ImportedSql {
    QStringList lines;
    QString error;
};
ImportedSql readImportedSql(const QString& fileName);
