#pragma once

#include "platform/base/color.h"
#include "platform/controls/form.h"

#include <QPointer>
#include <QString>

class TButton;
class TCheckBox;
class TDBGrid;
class TDBNavigator;
class TField;
class TGroupBox;
class TLabel;
class TPanel;
class TRadioButton;
class TRadioGroup;

// The export options window: the rows of the query builder's result grid written to a file in
// the format chosen from a list. Only the query builder's hidden export button opens it.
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

    Q_INVOKABLE void FormCreate(QObject* Sender);
    Q_INVOKABLE void btnExportDSClick(QObject* Sender);
    Q_INVOKABLE void rbExportFromGridClick(QObject* Sender);
    Q_INVOKABLE void btnAboutClick(QObject* Sender);

    // The custom colouring: an "AmountPaid" cell above 5000 gets a red background.
    static void AmountInRed(const TField* field, TColor& background);

private:
    Options m_options;
};

extern QPointer<TfrmExport> frmExport;
