#include "data/frmexport.h"

#include "data/gridexport.h"
#include "platform/base/stringlist.h"
#include "platform/controls/buttons.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/label.h"
#include "platform/controls/panel.h"
#include "platform/controls/radiogroup.h"
#include "platform/controls/userservices.h"
#include "platform/db/databaseerror.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/dbcontrols/dbgrid.h"
#include "platform/dbcontrols/dbnavigator.h"

#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

#include <optional>

namespace {
struct FormatItem {
    const char* text;
    std::optional<GridExport::Format> format;
    const char* extension;
};

// The format list; an item with no format has no writer here and is refused when run.
const FormatItem kFormats[] = {
    {"Wizard", std::nullopt, ""},
    {"Export To XLS", GridExport::Format::Xls, "xls"},
    {"Export To Excel", GridExport::Format::Xls, "xls"},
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
constexpr int kFormatCount = int(std::size(kFormats));
constexpr int kWizardItem = 0;
constexpr int kClipboardItem = 15;
// How often the status window is drawn while records are written.
constexpr int kStatusIntervalMs = 100;

// The wizard's own window: the formats that can be written, and the file; the file's extension
// follows the format chosen.
bool showWizard(TfrmExport::WizardChoice& choice)
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Export Wizard"));
    dialog.resize(460, 420);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Export component/File format:"), &dialog));
    auto* formats = new QListWidget(&dialog);
    const QList<int> items = TfrmExport::writableItems();
    for (int item : items)
        formats->addItem(QLatin1String(kFormats[item].text));
    layout->addWidget(formats);
    layout->addWidget(new QLabel(QStringLiteral("File:"), &dialog));
    auto* fileRow = new QHBoxLayout;
    auto* file = new QLineEdit(choice.fileName, &dialog);
    auto* browse = new QPushButton(QStringLiteral("..."), &dialog);
    fileRow->addWidget(file);
    fileRow->addWidget(browse);
    layout->addLayout(fileRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(formats, &QListWidget::currentRowChanged, &dialog, [&](int row) {
        const int item = items.value(row, -1);
        const bool toFile = item != kClipboardItem;
        file->setEnabled(toFile);
        browse->setEnabled(toFile);
        if (!toFile || item < 0)
            return;
        const QFileInfo info(file->text().isEmpty() ? TfrmExport::exportFileName(item) : file->text());
        file->setText(
            info.dir().filePath(info.completeBaseName() + QLatin1Char('.') + QLatin1String(kFormats[item].extension)));
    });
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
        TSaveDialog save;
        save.SetFileName(file->text());
        if (save.Execute())
            file->setText(save.FileName());
    });
    formats->setCurrentRow(std::max(0, int(items.indexOf(choice.item))));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choice.item = items.value(formats->currentRow(), -1);
    choice.fileName = file->text().trimmed();
    return true;
}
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
    btnExport = button("btnExport", QStringLiteral("Run"), "btnExportDSClick", 352);
    btnAbout = button("btnAbout", QStringLiteral("Close"), "btnAboutClick", 452);

    SetOnCreate(TMethod{this, QStringLiteral("FormCreate")});
    SetVisible(false);
}

void TfrmExport::FormCreate(QObject*) {}

QString TfrmExport::exportFileName(int item)
{
    if (item < 0 || item >= kFormatCount || !kFormats[item].format)
        return {};
    return QDir::current().filePath(QStringLiteral("SMExport.") + QLatin1String(kFormats[item].extension));
}

QList<int> TfrmExport::writableItems()
{
    QList<int> items;
    for (int i = 0; i < kFormatCount; ++i) {
        if (i == kClipboardItem || (kFormats[i].format && *kFormats[i].format != GridExport::Format::Mdb))
            items << i;
    }
    return items;
}

std::function<bool(TfrmExport::WizardChoice&)>& TfrmExport::WizardProc()
{
    static std::function<bool(WizardChoice&)> proc = showWizard;
    return proc;
}

std::function<TfrmExport::StatusWindow()>& TfrmExport::StatusWindowProc()
{
    static std::function<StatusWindow()> proc = [] {
        auto window = std::make_shared<QProgressDialog>();
        window->setWindowTitle(QStringLiteral("Export Options"));
        window->setWindowModality(Qt::ApplicationModal);
        window->setMinimumDuration(0);
        window->setAutoClose(false);
        window->setAutoReset(false);
        auto sinceShown = std::make_shared<QElapsedTimer>();
        return StatusWindow([window, sinceShown](int done, int total) {
            // Drawn a few times a second, not on every record: drawing costs far more than writing.
            if (done > 0 && done < total && sinceShown->isValid() && sinceShown->elapsed() < kStatusIntervalMs)
                return !window->wasCanceled();
            sinceShown->start();
            window->setMaximum(qMax(total, 1));
            window->setLabelText(QStringLiteral("Exporting record %1 of %2").arg(done).arg(total));
            // A modal progress dialog lets pending events (the Cancel button) run here.
            window->setValue(qMin(done, window->maximum()));
            return !window->wasCanceled();
        });
    };
    return proc;
}

void TfrmExport::btnExportDSClick(QObject*)
{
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
    if (item < 0 || item >= kFormatCount)
        return;
    if (item != kWizardItem) {
        run(item, exportFileName(item));
        return;
    }
    WizardChoice choice{1, exportFileName(1)};
    if (!WizardProc()(choice))
        return;
    run(choice.item, choice.fileName);
}

void TfrmExport::run(int item, const QString& fileName)
{
    if (!writableItems().contains(item))
        throw EDatabaseError(
            QStringLiteral("A exportação \"%1\" não está disponível nesta versão.")
                .arg(item >= 0 && item < kFormatCount ? QLatin1String(kFormats[item].text) : QLatin1String("?")));
    TDataSource* source = DBGrid->DataSource();
    TDataSet* dataSet = source ? source->DataSet() : nullptr;
    GridExport::Options o;
    o.blankIfZero = m_options.blankIfZero;
    o.fieldMask = m_options.fieldMask;
    o.merge = m_options.merge;
    if (m_options.fromGrid) {
        const QStringList titles = DBGrid->columnTitles();
        for (int c = 0; c < titles.size(); ++c) {
            if (TField* field = DBGrid->fieldOfColumn(c))
                o.columns << GridExport::Column{field, titles.at(c)};
        }
        if (m_options.selectedOnly) {
            o.records = DBGrid->SelectedRecords();
            if (o.records.isEmpty())
                throw EDatabaseError(QStringLiteral("No record is selected in the grid"));
        }
    }
    if (m_options.amountInRed)
        o.cellColour = AmountInRed;
    // Opened here so that it closes when the run ends, written or not.
    StatusWindow status;
    if (m_options.animatedStatus && StatusWindowProc())
        status = StatusWindowProc()();
    o.status = status;
    if (item == kClipboardItem) {
        QGuiApplication::clipboard()->setText(GridExport::clipboardText(dataSet, o));
        return;
    }
    if (fileName.isEmpty())
        throw EDatabaseError(QStringLiteral("No file was given for the export"));
    GridExport::write(dataSet, *kFormats[item].format, fileName, o);
}

void TfrmExport::rbExportFromGridClick(QObject*)
{
    cbSelectedRecords->SetEnabled(rbExportFromGrid->Checked());
}

void TfrmExport::btnAboutClick(QObject*)
{
    Close();
}

void TfrmExport::AmountInRed(const TField* field, TColor& background)
{
    if (!field || field->FieldName() != QLatin1String("AmountPaid") || field->IsNull())
        return;
    try {
        if (field->AsFloat() > 5000)
            background = TColor(0x0000FF);
    } catch (const std::exception&) {
        // A value that is no number keeps its colour.
    }
}
