#pragma once

#include "platform/base/color.h"
#include "platform/controls/form.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class TButton;
class TCheckBox;
class TDBGrid;
class TDBNavigator;
class TEdit;
class TField;
class TGroupBox;
class TLabel;
class TListBox;
class TPanel;
class TRadioButton;
class TRadioGroup;

// The export options window: the rows of the query builder's result grid written to a file in
// the format chosen from a list, or to the clipboard; "Wizard" asks for the format and the file.
// Only the query builder's hidden export button opens it.
class TfrmExport : public TForm
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TfrmExport(TComponent* AOwner = nullptr);

    TPanel* Panel = nullptr;
    TDBNavigator* DBNavigator = nullptr;
    TDBGrid* DBGrid = nullptr;
    TGroupBox* gbOptions = nullptr;
    TRadioButton* rbExportFromGrid = nullptr;
    TRadioButton* cbExportFromDataset = nullptr;
    TRadioGroup* rbExportFormat = nullptr;
    TCheckBox* cbAnimatedStatus = nullptr;
    TCheckBox* cbBlankIfZero = nullptr;
    TCheckBox* cbSelectedRecords = nullptr;
    TCheckBox* cbFieldMask = nullptr;
    TCheckBox* cbCustomDrawing = nullptr;
    TCheckBox* cbMerge = nullptr;
    TLabel* lblCustomDrawing = nullptr;
    TButton* btnExport = nullptr;
    TButton* btnAbout = nullptr;

    // The options the last run applied, in the order they are applied.
    struct Options {
        bool fromGrid = true;
        bool animatedStatus = true;
        bool selectedOnly = false;
        bool blankIfZero = false;
        bool fieldMask = true;
        bool merge = false;
        bool amountInRed = false;
    };
    Options options() const { return m_options; }

    // The file a format item writes, in the current folder; empty for an item no writer here has.
    static QString exportFileName(int item);
    // The format items that can be run: every one but the wizard itself and Access.
    static QList<int> writableItems();

    // What the wizard chose: a format item that can be run and its file (unused by the clipboard).
    struct WizardChoice {
        int item = -1;
        QString fileName;
    };

    Q_INVOKABLE void FormCreate(QObject* Sender);
    Q_INVOKABLE void btnExportDSClick(QObject* Sender);
    Q_INVOKABLE void rbExportFromGridClick(QObject* Sender);
    Q_INVOKABLE void btnAboutClick(QObject* Sender);

    // The custom colouring: an "AmountPaid" cell above 5000 gets a red background.
    static void AmountInRed(const TField* field, TColor& background);

private:
    // Runs one format item into `fileName` with the options of the last run.
    void run(int item, const QString& fileName);

    Options m_options;
};

// The export wizard ("Wizard" of the export window), shown modally: the formats that can be
// written in a list and the file to write, whose extension follows the format chosen. It opens on
// the proposal given to propose(); OK leaves the user's choice in Choice.
class TExportWizard : public TForm
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TExportWizard(TComponent* AOwner = nullptr);

    TLabel* lblFormats = nullptr;
    TListBox* lbFormats = nullptr; // the writable items, in item order
    TLabel* lblFile = nullptr;
    TEdit* edtFile = nullptr;
    TButton* btnBrowse = nullptr;
    TButton* btnOk = nullptr;
    TButton* btnCancel = nullptr;

    // The proposal when shown, the user's choice once OK was pressed.
    TfrmExport::WizardChoice Choice;
    // Shows `proposal` (its format chosen in the list, its file in the file box).
    void propose(const TfrmExport::WizardChoice& proposal);

    Q_INVOKABLE void lbFormatsClick(QObject* Sender);
    Q_INVOKABLE void btnBrowseClick(QObject* Sender);
    Q_INVOKABLE void btnOkClick(QObject* Sender);
};
