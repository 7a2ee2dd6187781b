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

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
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
        auto* c = connection = new TZConnection(owner.get());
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
    TZConnection* connection = nullptr;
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

TEST_F(ExportOptionsTest, TextFormatsWriteExactBytesAndHonourBlankIfZero)
{
    connection->ExecuteDirect(QStringLiteral("CREATE TABLE itens (nome TEXT, qtd INTEGER)"));
    connection->ExecuteDirect(QStringLiteral("INSERT INTO itens VALUES ('a<b;\"c', 0), ('Z\u00e9', 12)"));
    query->Close();
    query->SQL()->SetText(QStringLiteral("SELECT nome, qtd FROM itens ORDER BY qtd"));
    query->Open();
    struct Case {
        int item;
        const char* file;
        bool blankIfZero;
        bool latin1;
        const char* expected;
    };
    const Case cases[] = {
        {4, "SMExport.txt", false, false, "nome   qtd\r\na<b;\"c   0\r\nZ\u00e9      12\r\n"},
        {4, "SMExport.txt", true, false, "nome   qtd\r\na<b;\"c    \r\nZ\u00e9      12\r\n"},
        {5, "SMExport.txt", true, false, "\"nome\";\"qtd\"\r\n\"a<b;\"\"c\";\r\n\"Z\u00e9\";12\r\n"},
        {6, "SMExport.htm", false, false,
         "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Tessary</title>\n</head>\n<body>\n"
         "<table border=\"1\">\n<tr><th>nome</th><th>qtd</th></tr>\n"
         "<tr><td>a&lt;b;&quot;c</td><td align=\"right\">0</td></tr>\n"
         "<tr><td>Z\u00e9</td><td align=\"right\">12</td></tr>\n</table>\n</body>\n</html>\n"},
        {13, "SMExport.xml", false, false,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<table name=\"Tessary\">\n  <fields>\n"
         "    <field name=\"nome\" label=\"nome\"/>\n    <field name=\"qtd\" label=\"qtd\"/>\n  </fields>\n"
         "  <record>\n    <value name=\"nome\">a&lt;b;&quot;c</value>\n    <value name=\"qtd\">0</value>\n  </record>\n"
         "  <record>\n    <value name=\"nome\">Z\u00e9</value>\n    <value name=\"qtd\">12</value>\n  </record>\n</table>\n"},
        {7, "SMExport.slk", false, true,
         "ID;PTessary\r\nC;Y1;X1;K\"nome\"\r\nC;Y1;X2;K\"qtd\"\r\nC;Y2;X1;K\"a<b;;\"c\"\r\nC;Y2;X2;K0\r\n"
         "C;Y3;X1;K\"Z\u00e9\"\r\nC;Y3;X2;K12\r\nE\r\n"},
        {8, "SMExport.dif", false, true,
         "TABLE\r\n0,1\r\n\"Tessary\"\r\nVECTORS\r\n0,2\r\n\"\"\r\nTUPLES\r\n0,3\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n"
         "-1,0\r\nBOT\r\n1,0\r\n\"nome\"\r\n1,0\r\n\"qtd\"\r\n"
         "-1,0\r\nBOT\r\n1,0\r\n\"a<b;\"\"c\"\r\n0,0\r\nV\r\n"
         "-1,0\r\nBOT\r\n1,0\r\n\"Z\u00e9\"\r\n0,12\r\nV\r\n-1,0\r\nEOD\r\n"},
    };
    for (const Case& c : cases) {
        window->rbExportFormat->SetItemIndex(c.item);
        window->cbBlankIfZero->SetChecked(c.blankIfZero);
        window->btnExportDSClick(window.get());
        QFile file(dir.filePath(QLatin1String(c.file)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.item;
        const QString expected = QString::fromUtf8(c.expected);
        EXPECT_EQ(file.readAll(), c.latin1 ? expected.toLatin1() : expected.toUtf8()) << c.item << " blank " << c.blankIfZero;
    }
    window->rbExportFormat->SetItemIndex(15); // "Export To Clipboard"
    window->cbBlankIfZero->SetChecked(true);
    window->btnExportDSClick(window.get());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("nome\tqtd\na<b;\"c\t\nZ\u00e9\t12\n"));
}

TEST_F(ExportOptionsTest, FormatsWithoutAWriterAreRefusedAndWriteNothing)
{
    for (int item : {0, 11, 14}) {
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
