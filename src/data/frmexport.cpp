/*
 * Builds an export-options window over a grid and the dataset behind it, plus a wizard dialog for
 * picking a format and a file. The fixed table kFormats gives each radio-group item its text, its
 * GridExport format and its file extension; writableItems filters that table down to the items run
 * accepts. btnExportDSClick copies the check boxes into m_options and then either runs the chosen
 * item with a default file name or, for the "Wizard" item, lets TExportWizard pick the item and
 * file first. run turns the options into GridExport::Options, then writes a file or puts text on
 * the clipboard.
 */
#include "data/frmexport.h"

#include "data/gridexport.h"
#include "data/placecontrol.h"
#include "platform/base/stringlist.h"
#include "platform/controls/buttons.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/edit.h"
#include "platform/controls/label.h"
#include "platform/controls/listbox.h"
#include "platform/controls/panel.h"
#include "platform/controls/radiogroup.h"
#include "platform/controls/userservices.h"
#include "platform/db/databaseerror.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/dbcontrols/dbgrid.h"
#include "platform/dbcontrols/dbnavigator.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <memory>

#include <optional>

namespace {
struct FormatItem {
    const char* text;
    // Empty for the items with no file writer here: "Wizard", which only opens the dialog, and
    // "Export To Clipboard", which run handles itself.
    std::optional<GridExport::Format> format;
    const char* extension;
};

// The format list; an item with no format has no writer here and is refused when run.
const FormatItem kFormats[] = {
    {"Wizard", std::nullopt, ""},
    {"Export To XLS", GridExport::Format::Xls, "xlsx"},
    {"Export To Excel", GridExport::Format::Xls, "xlsx"},
    {"Export To Word", GridExport::Format::Doc, "doc"},
    {"Export To Text (fixed)", GridExport::Format::FixedTxt, "txt"},
    {"Export To Text (CSV)", GridExport::Format::Txt, "txt"},
    {"Export To Html", GridExport::Format::Html, "htm"},
    {"Export To SYLK", GridExport::Format::Sylk, "slk"},
    {"Export To DIF", GridExport::Format::Dif, "dif"},
    {"Export To BDE", GridExport::Format::Dbf, "dbf"},
    {"Export To WKS", GridExport::Format::Wks, "wks"},
    {"Export To Quattro", GridExport::Format::Quattro, "wq1"},
    {"Export To SQL", GridExport::Format::Sql, "sql"},
    {"Export To XML", GridExport::Format::Xml, "xml"},
    {"Export To Access", GridExport::Format::Mdb, "mdb"},
    {"Export To Clipboard", std::nullopt, ""},
    {"Export To RTF", GridExport::Format::Rtf, "rtf"},
};
// The table has 17 items, indexed both by the radio group's ItemIndex and by the wizard's chosen
// item.
constexpr int kFormatCount = int(std::size(kFormats));
constexpr int kWizardItem = 0;
// The position of "Export To Clipboard" in kFormats; this constant and kWizardItem must change
// with any change to the table's order.
constexpr int kClipboardItem = 15;

}

TfrmExport::TfrmExport(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("frmExport"));
    SetCaption(QStringLiteral("Export Options"));
    SetBounds(0, 0, 620, 520);
    SetPosition(poScreenCenter);

    Panel = new TPanel(this);
    Panel->SetName(QStringLiteral("Panel"));
    Panel->SetParent(this);
    Panel->SetAlign(alBottom);
    Panel->SetHeight(200);
    Panel->SetCaption(QString());
    DBNavigator = new TDBNavigator(this);
    DBNavigator->SetName(QStringLiteral("DBNavigator"));
    DBNavigator->SetParent(Panel);
    DBNavigator->SetAlign(alTop);
    DBNavigator->SetVisibleButtons(TDBNavigator::TNavButtonSet(TDBNavigator::nbFirstButton)
                                   | TDBNavigator::nbPriorButton | TDBNavigator::nbNextButton
                                   | TDBNavigator::nbLastButton | TDBNavigator::nbInsertButton
                                   | TDBNavigator::nbEditButton | TDBNavigator::nbPostButton);
    DBGrid = new TDBGrid(this);
    DBGrid->SetName(QStringLiteral("DBGrid"));
    DBGrid->SetParent(Panel);
    DBGrid->SetAlign(alClient);
    // Read-only but multi-select: the rows picked here are what SelectedRecords returns when
    // "selected records only" is checked.
    DBGrid->SetReadOnly(true);
    DBGrid->SetOptions(DBGrid->Options() | TDBGrid::dgMultiSelect);

    gbOptions = new TGroupBox(this);
    gbOptions->SetName(QStringLiteral("gbOptions"));
    gbOptions->SetParent(this);
    gbOptions->SetAlign(alClient);
    gbOptions->SetCaption(QStringLiteral(" Export options "));

    auto radio = [this](const char* name, const QString& caption, int top) {
        auto* r = new TRadioButton(this);
        r->SetName(QLatin1String(name));
        r->SetParent(gbOptions);
        r->SetCaption(caption);
        r->SetBounds(12, top, 260, 20);
        return r;
    };
    rbExportFromGrid = radio("rbExportFromGrid", QStringLiteral("Export a data from DBGrid"), 20);
    rbExportFromGrid->SetChecked(true);
    cbExportFromDataset = radio("cbExportFromDataset", QStringLiteral("Export a data from Dataset"), 40);
    cbExportFromDataset->SetVisible(false);

    rbExportFormat = new TRadioGroup(this);
    rbExportFormat->SetName(QStringLiteral("rbExportFormat"));
    rbExportFormat->SetParent(gbOptions);
    rbExportFormat->SetCaption(QStringLiteral(" Export component/File format "));
    rbExportFormat->SetBounds(12, 64, 330, 220);
    rbExportFormat->SetColumns(2);
    QStringList texts;
    for (const FormatItem& f : kFormats)
        texts << QLatin1String(f.text);
    rbExportFormat->Items()->setStringList(texts);
    // The window starts with "Wizard" selected.
    rbExportFormat->SetItemIndex(0);

    auto check = [this](const char* name, const QString& caption, int top, bool checked) {
        auto* c = new TCheckBox(this);
        c->SetName(QLatin1String(name));
        c->SetParent(gbOptions);
        c->SetCaption(caption);
        c->SetBounds(352, top, 250, 20);
        c->SetChecked(checked);
        return c;
    };
    cbAnimatedStatus = check("cbAnimatedStatus", QStringLiteral("Show the animated status dialog"), 64, true);
    cbBlankIfZero = check("cbBlankIfZero", QStringLiteral("Zero values Exports As Blank"), 88, false);
    cbSelectedRecords = check("cbSelectedRecords", QStringLiteral("export a selected records only"), 112, false);
    cbFieldMask = check("cbFieldMask", QStringLiteral("Use a field masks of fields"), 136, true);
    cbCustomDrawing = check("cbCustomDrawing", QStringLiteral("Use a custom drawing"), 160, false);
    cbMerge = check("cbMerge", QStringLiteral("Merge data in existing file/table"), 184, false);
    // Set once the box it enables exists, as checking a radio button runs its handler.
    rbExportFromGrid->SetOnClick(TMethod{this, QStringLiteral("rbExportFromGridClick")});
    cbExportFromDataset->SetOnClick(TMethod{this, QStringLiteral("rbExportFromGridClick")});
    lblCustomDrawing = new TLabel(this);
    lblCustomDrawing->SetName(QStringLiteral("lblCustomDrawing"));
    lblCustomDrawing->SetParent(gbOptions);
    lblCustomDrawing->SetCaption(QStringLiteral(
        "(export the Order's Amount in red color for amount greater than $5000) Click on Orders table."));
    lblCustomDrawing->SetWordWrap(true);
    lblCustomDrawing->SetBounds(12, 290, 590, 30);

    auto button = [this](const char* name, const QString& caption, const char* handler, int left) {
        auto* b = new TButton(this);
        b->SetName(QLatin1String(name));
        b->SetParent(gbOptions);
        b->SetCaption(caption);
        b->SetBounds(left, 210, 90, 25);
        b->SetOnClick(TMethod{this, QLatin1String(handler)});
        return b;
    };
    // "Run" calls btnExportDSClick; "Close" calls btnAboutClick, which only closes the window.
    btnExport = button("btnExport", QStringLiteral("Run"), "btnExportDSClick", 352);
    btnAbout = button("btnAbout", QStringLiteral("Close"), "btnAboutClick", 452);

    SetOnCreate(TMethod{this, QStringLiteral("FormCreate")});
    SetVisible(false);
}

void TfrmExport::FormCreate(QObject*) {}

QString TfrmExport::exportFileName(int item)
{
    // For example, item 1 gives "SMExport.xlsx" in the current working folder, while items 0 and
    // 15 and any index outside 0..16 give an empty name.
    if (item < 0 || item >= kFormatCount || !kFormats[item].format)
        return {};
    return QDir::current().filePath(QStringLiteral("SMExport.") + QLatin1String(kFormats[item].extension));
}

QList<int> TfrmExport::writableItems()
{
    QList<int> items;
    // Keeps the clipboard item and every item with a format except Access, in table order: items 1
    // to 13, 15 and 16, fifteen in all. The wizard uses positions in this list as its rows, so row
    // 0 is item 1.
    for (int i = 0; i < kFormatCount; ++i) {
        if (i == kClipboardItem || (kFormats[i].format && *kFormats[i].format != GridExport::Format::Mdb))
            items << i;
    }
    return items;
}

void TfrmExport::btnExportDSClick(QObject*)
{
    // The options are read afresh on each run, so changes made between runs take effect.
    m_options.fromGrid = rbExportFromGrid->Checked();
    m_options.animatedStatus = cbAnimatedStatus->Checked();
    m_options.selectedOnly = cbSelectedRecords->Checked();
    m_options.blankIfZero = cbBlankIfZero->Checked();
    m_options.fieldMask = cbFieldMask->Checked();
    m_options.merge = cbMerge->Checked();
    // Once set, the colouring stays for later runs.
    if (cbCustomDrawing->Checked())
        m_options.amountInRed = true;

    const int item = rbExportFormat->ItemIndex();
    // ItemIndex is -1 when nothing is selected, and then nothing happens.
    if (item < 0 || item >= kFormatCount)
        return;
    if (item != kWizardItem) {
        // The clipboard item gets an empty name here, which run does not use.
        run(item, exportFileName(item));
        return;
    }
    TExportWizard wizard;
    // The proposal is item 1 ("Export To XLS") with its default file; cancelling the wizard
    // exports nothing.
    wizard.propose({1, exportFileName(1)});
    if (wizard.ShowModal() != ModalResults::mrOk)
        return;
    // A wizard closed with OK but no row selected yields item -1, which run refuses, putting "?"
    // in place of the format name.
    run(wizard.Choice.item, wizard.Choice.fileName);
}

void TfrmExport::run(int item, const QString& fileName)
{
    // The wizard item, the Access item and out-of-range items are refused with a database error
    // that names the item.
    if (!writableItems().contains(item))
        throw EDatabaseError(
            QStringLiteral("A exportação \"%1\" não está disponível nesta versão.")
                .arg(item >= 0 && item < kFormatCount ? QLatin1String(kFormats[item].text) : QLatin1String("?")));
    TDataSource* source = DBGrid->DataSource();
    // With no data source on the grid, the dataset passed on is null.
    TDataSet* dataSet = source ? source->DataSet() : nullptr;
    GridExport::Options o;
    o.blankIfZero = m_options.blankIfZero;
    o.fieldMask = m_options.fieldMask;
    o.merge = m_options.merge;
    // Columns and the selection come from the grid only for a grid export; otherwise o.columns and
    // o.records stay empty.
    if (m_options.fromGrid) {
        const QStringList titles = DBGrid->columnTitles();
        // Pairs each grid column's title with its field, using c to index both; a column with no
        // field is skipped.
        for (int c = 0; c < titles.size(); ++c) {
            if (TField* field = DBGrid->fieldOfColumn(c))
                o.columns << GridExport::Column{field, titles.at(c)};
        }
        // An empty selection throws rather than falling back to all records.
        if (m_options.selectedOnly) {
            o.records = DBGrid->SelectedRecords();
            if (o.records.isEmpty())
                throw EDatabaseError(QStringLiteral("No record is selected in the grid"));
        }
    }
    if (m_options.amountInRed)
        o.cellColour = AmountInRed;
    // Opened here so that it closes when the run ends, written or not.
    if (m_options.animatedStatus && userServices().progressWindow)
        o.status = userServices().progressWindow(QStringLiteral("Export Options"),
                                                 QStringLiteral("Exporting record %1 of %2"));
    // The clipboard item returns before the file-name check, so it needs no name.
    if (item == kClipboardItem) {
        QGuiApplication::clipboard()->setText(GridExport::clipboardText(dataSet, o));
        return;
    }
    if (fileName.isEmpty())
        throw EDatabaseError(QStringLiteral("No file was given for the export"));
    // Every item that reaches this line is in writableItems and is not the clipboard item, so it
    // has a format to dereference.
    GridExport::write(dataSet, *kFormats[item].format, fileName, o);
}

void TfrmExport::rbExportFromGridClick(QObject*)
{
    // The selected-records box only applies to grid exports, so it is disabled when the dataset
    // choice is checked; both radio buttons call this handler.
    cbSelectedRecords->SetEnabled(rbExportFromGrid->Checked());
}

void TfrmExport::btnAboutClick(QObject*)
{
    Close();
}

void TfrmExport::AmountInRed(const TField* field, TColor& background)
{
    // Only non-null values of a field named exactly "AmountPaid" are considered; every other field
    // keeps its background.
    if (!field || field->FieldName() != QLatin1String("AmountPaid") || field->IsNull())
        return;
    try {
        // The test is strictly greater than: 5000 keeps its colour, while 5000.01 gets the fixed
        // colour.
        if (field->AsFloat() > 5000)
            background = TColor(0x0000FF);
    } catch (const std::exception&) {
        // A value that is no number keeps its colour.
    }
}

TExportWizard::TExportWizard(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("ExportWizard"));
    SetCaption(QStringLiteral("Export Wizard"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 460, 420);

    lblFormats = placeControl<TLabel>(this, this, "lblFormats", 12, 12, 430, 16);
    lblFormats->SetCaption(QStringLiteral("Export component/File format:"));
    lbFormats = placeControl<TListBox>(this, this, "lbFormats", 12, 32, 430, 260);
    // The rows follow writableItems in order, so row i stands for writableItems()[i]; "Wizard" and
    // the Access item are not listed.
    for (int item : TfrmExport::writableItems())
        lbFormats->Items()->Add(QLatin1String(kFormats[item].text));
    lbFormats->SetOnClick(TMethod{this, QStringLiteral("lbFormatsClick")});
    lblFile = placeControl<TLabel>(this, this, "lblFile", 12, 302, 430, 16);
    lblFile->SetCaption(QStringLiteral("File:"));
    edtFile = placeControl<TEdit>(this, this, "edtFile", 12, 322, 396, 22);
    btnBrowse = placeControl<TButton>(this, this, "btnBrowse", 414, 321, 28, 24);
    btnBrowse->SetCaption(QStringLiteral("..."));
    btnBrowse->SetOnClick(TMethod{this, QStringLiteral("btnBrowseClick")});
    btnOk = placeControl<TButton>(this, this, "btnOk", 270, 360, 80, 26);
    btnOk->SetCaption(QStringLiteral("OK"));
    btnOk->SetDefault(true);
    // Both the modal result and btnOkClick are set: the click stores Choice, which the caller
    // reads once ShowModal returns mrOk.
    btnOk->SetModalResult(ModalResults::mrOk);
    btnOk->SetOnClick(TMethod{this, QStringLiteral("btnOkClick")});
    btnCancel = placeControl<TButton>(this, this, "btnCancel", 362, 360, 80, 26);
    btnCancel->SetCaption(QStringLiteral("Cancel"));
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(ModalResults::mrCancel);
    SetVisible(false);
}

void TExportWizard::propose(const TfrmExport::WizardChoice& proposal)
{
    Choice = proposal;
    edtFile->SetText(proposal.fileName);
    // indexOf gives -1 for an item that is not in the list, and std::max turns that into row 0,
    // which is item 1.
    lbFormats->SetItemIndex(std::max(0, int(TfrmExport::writableItems().indexOf(proposal.item))));
    // Called directly so the file box is enabled or disabled and given the item's extension at
    // once.
    lbFormatsClick(this);
}

void TExportWizard::lbFormatsClick(QObject*)
{
    // Maps the selected row back to its kFormats item; with no selection the result is -1.
    const int item = TfrmExport::writableItems().value(lbFormats->ItemIndex(), -1);
    const bool toFile = item != kClipboardItem;
    edtFile->SetEnabled(toFile);
    btnBrowse->SetEnabled(toFile);
    // The file box stays enabled for -1, since that is not the clipboard item, but the name is
    // left unchanged.
    if (!toFile || item < 0)
        return;
    // Keeps the folder and everything before the last dot, then swaps the extension:
    // "/tmp/sales.q1.txt" with item 16 becomes "/tmp/sales.q1.rtf". An empty box starts from the
    // item's default name.
    const QFileInfo info(edtFile->Text().isEmpty() ? TfrmExport::exportFileName(item) : edtFile->Text());
    edtFile->SetText(
        info.dir().filePath(info.completeBaseName() + QLatin1Char('.') + QLatin1String(kFormats[item].extension)));
}

void TExportWizard::btnBrowseClick(QObject*)
{
    TSaveDialog save;
    save.SetFileName(edtFile->Text());
    // Only an accepted dialog replaces the name.
    if (save.Execute())
        edtFile->SetText(save.FileName());
}

void TExportWizard::btnOkClick(QObject*)
{
    // The item is read from the row selected when OK is pressed, and trimming drops spaces around
    // the typed name.
    Choice.item = TfrmExport::writableItems().value(lbFormats->ItemIndex(), -1);
    Choice.fileName = edtFile->Text().trimmed();
}
