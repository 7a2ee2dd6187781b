#include "data/frmexport.h"
#include "platform/base/stringlist.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/radiogroup.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/fields.h"
#include "platform/db/zconnection.h"
#include "platform/db/zreadonlyquery.h"
#include "platform/dbcontrols/dbgrid.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The export window's grid on a query of a real SQLite file; files go to a scratch current folder.
class ExportOptionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        owner = std::make_unique<TComponent>();
        auto* c = new TZConnection(owner.get());
        c->SetProtocol(QStringLiteral("sqlite-3"));
        c->SetDatabase(dir.filePath(QStringLiteral("pedidos.db")));
        c->Properties()->Add(QStringLiteral("CreateNewDatabase=True"));
        c->Connect();
        c->ExecuteDirect(QStringLiteral("CREATE TABLE pedidos (id INTEGER, AmountPaid DOUBLE)"));
        c->ExecuteDirect(QStringLiteral("INSERT INTO pedidos VALUES (1, 7500.5), (2, 120)"));
        query = new TZReadOnlyQuery(owner.get());
        query->SetConnection(c);
        query->SQL()->SetText(QStringLiteral("SELECT id, AmountPaid FROM pedidos ORDER BY id"));
        query->Open();
        source = new TDataSource(owner.get());
        source->SetDataSet(query);
        window = std::make_unique<TfrmExport>();
        window->DBGrid->SetDataSource(source);
    }
    void TearDown() override
    {
        window.reset();
        QDir::setCurrent(previous);
    }

    QTemporaryDir dir;
    QString previous;
    std::unique_ptr<TComponent> owner;
    TZReadOnlyQuery* query = nullptr;
    TDataSource* source = nullptr;
    std::unique_ptr<TfrmExport> window;
};

TEST_F(ExportOptionsTest, RunWritesTheGridRowsInTheChosenFormat)
{
    window->rbExportFormat->SetItemIndex(5); // "Export To Text (CSV)"
    window->cbCustomDrawing->SetChecked(true);
    window->btnExportDSClick(window.get());
    QFile file(dir.filePath(QStringLiteral("SMExport.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("\"id\";\"AmountPaid\"\r\n1;7500,5\r\n2;120\r\n"))) << text.toStdString();
    // The colouring, once chosen, stays when the box is cleared.
    window->cbCustomDrawing->SetChecked(false);
    window->btnExportDSClick(window.get());
    EXPECT_TRUE(window->options().amountInRed);
}

TEST_F(ExportOptionsTest, FormatsWithoutAWriterAreRefusedAndWriteNothing)
{
    for (int item : {0, 6, 14, 15}) {
        window->rbExportFormat->SetItemIndex(item);
        EXPECT_THROW(window->btnExportDSClick(window.get()), std::exception) << item;
    }
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("SMExport*")}).isEmpty());
}

TEST_F(ExportOptionsTest, AmountInRedColoursOnlyLargeAmountsPaid)
{
    TField* amount = query->FieldByName(QStringLiteral("AmountPaid"));
    TField* id = query->FieldByName(QStringLiteral("id"));
    TColor colour(0xFFFFFF);
    TfrmExport::AmountInRed(id, colour);
    EXPECT_EQ(colour, TColor(0xFFFFFF));
    TfrmExport::AmountInRed(amount, colour);
    EXPECT_EQ(colour, TColor(0x0000FF));
    query->Next();
    colour = TColor(0xFFFFFF);
    TfrmExport::AmountInRed(amount, colour);
    EXPECT_EQ(colour, TColor(0xFFFFFF));
}

TEST_F(ExportOptionsTest, SelectedRecordsIsOfferedOnlyForTheGrid)
{
    window->cbExportFromDataset->SetChecked(true);
    window->rbExportFromGridClick(window.get());
    EXPECT_FALSE(window->cbSelectedRecords->Enabled());
    window->rbExportFromGrid->SetChecked(true);
    window->rbExportFromGridClick(window.get());
    EXPECT_TRUE(window->cbSelectedRecords->Enabled());
}

} // namespace
