/*
 * Tests the export window over a real SQLite query. A grid on a data source feeds the chosen
 * format, and each run writes an SMExport file with that format's extension into the current
 * folder, or fills the clipboard, or writes the file picked in the wizard. The fixture moves the
 * current folder to a scratch one, answers the wizard with cancel, and replaces the progress
 * window with a counter. The counter records each done/total step and returns false once done
 * reaches cancelAfter. Tests pick an item of rbExportFormat, set option boxes, call
 * btnExportDSClick and compare the exact bytes written; freshWindow gives a window with its
 * starting options.
 */
#include "data/frmexport.h"
#include "platform/base/abort.h"
#include "zipentry.h"
#include "platform/base/stringlist.h"
#include "platform/controls/buttons.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/edit.h"
#include "platform/controls/listbox.h"
#include "platform/controls/radiogroup.h"
#include "platform/controls/userservices.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/fields.h"
#include "platform/db/zconnection.h"
#include "platform/db/zreadonlyquery.h"
#include "platform/dbcontrols/dbgrid.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMap>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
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
        // SMExport files are written relative to the current folder, so it is moved here and put
        // back in TearDown once the window is gone.
        QDir::setCurrent(dir.path());
        owner = std::make_unique<TComponent>();
        auto* c = connection = new TZConnection(owner.get());
        c->SetProtocol(QStringLiteral("sqlite-3"));
        c->SetDatabase(dir.filePath(QStringLiteral("pedidos.db")));
        c->Properties()->Add(QStringLiteral("CreateNewDatabase=True"));
        c->Connect();
        c->ExecuteDirect(QStringLiteral("CREATE TABLE pedidos (id INTEGER, AmountPaid DOUBLE)"));
        // 7500.5 and 120: only the first record's amount is coloured by the custom drawing.
        c->ExecuteDirect(QStringLiteral("INSERT INTO pedidos VALUES (1, 7500.5), (2, 120)"));
        query = new TZReadOnlyQuery(owner.get());
        query->SetConnection(c);
        query->SQL()->SetText(QStringLiteral("SELECT id, AmountPaid FROM pedidos ORDER BY id"));
        query->Open();
        source = new TDataSource(owner.get());
        source->SetDataSet(query);
        freshWindow();
        // Item 0 goes through the wizard. Answering cancel by default means a run on item 0 in any
        // test that never opens the wizard on purpose writes nothing.
        answerModal<TExportWizard>([](TExportWizard&) { return int(ModalResults::mrCancel); });
        // The status window counts what it is told and cancels when asked to.
        services->progressWindow = [this](const QString&, const QString&) {
            ++statusWindows;
            // Each step records done/total and carries on while done is below cancelAfter; with
            // the default of 1000 a two-record run never cancels.
            return TUserServices::TProgressStep([this](int done, int total) {
                statusTold << QStringLiteral("%1/%2").arg(done).arg(total);
                return done < cancelAfter;
            });
        };
    }
    void TearDown() override
    {
        window.reset();
        QDir::setCurrent(previous);
    }

    QByteArray read(const QString& name) const
    {
        QFile file(dir.filePath(name));
        // A missing file reads as the bytes (missing). No expected output equals them, so an
        // absent file can never pass as an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    void put(const QString& name, const QByteArray& bytes) const
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Clears any earlier selection, then selects whole rows by model row index in the grid's view.
    void selectRows(std::initializer_list<int> rows) const
    {
        QTableView* view = window->DBGrid->tableView();
        view->clearSelection();
        for (int row : rows)
            view->selectionModel()->select(view->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // A new window on the query, with the options it starts with.
    void freshWindow()
    {
        // A new window starts with its default options; only the data source is attached again.
        window = std::make_unique<TfrmExport>();
        window->DBGrid->SetDataSource(source);
    }

    TScopedUserServices services;
    QTemporaryDir dir;
    QString previous;
    std::unique_ptr<TComponent> owner;
    TZConnection* connection = nullptr;
    TZReadOnlyQuery* query = nullptr;
    TDataSource* source = nullptr;
    std::unique_ptr<TfrmExport> window;
    int statusWindows = 0;
    QStringList statusTold;
    int cancelAfter = 1000;
};

TEST_F(ExportOptionsTest, RunWritesTheGridRowsInTheChosenFormat)
{
    window->rbExportFormat->SetItemIndex(5); // "Export To Text (CSV)"
    window->cbCustomDrawing->SetChecked(true);
    window->btnExportDSClick(window.get());
    QFile file(dir.filePath(QStringLiteral("SMExport.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Header names are quoted, fields are separated by semicolons, the decimal is written with a
    // comma (7500,5), and each line ends in CRLF.
    EXPECT_TRUE(text.startsWith(QStringLiteral("\"id\";\"AmountPaid\"\r\n1;7500,5\r\n2;120\r\n")))
        << text.toStdString();
    // The colouring, once chosen, stays when the box is cleared.
    window->cbCustomDrawing->SetChecked(false);
    // The second run has the box cleared, yet the option stays on once a run has chosen it.
    window->btnExportDSClick(window.get());
    EXPECT_TRUE(window->options().amountInRed);
}

TEST_F(ExportOptionsTest, TextFormatsWriteExactBytesAndApplyTheOptions)
{
    // The first row's text holds <, ; and a double quote, and the second row holds é, so each
    // format's escaping is exercised; ORDER BY qtd puts the zero row first.
    connection->ExecuteDirect(QStringLiteral("CREATE TABLE itens (nome TEXT, qtd INTEGER)"));
    connection->ExecuteDirect(QStringLiteral("INSERT INTO itens VALUES ('a<b;\"c', 0), ('Z\u00e9', 12)"));
    query->Close();
    query->SQL()->SetText(QStringLiteral("SELECT nome, qtd FROM itens ORDER BY qtd"));
    query->Open();
    TField* qtd = query->FieldByName(QStringLiteral("qtd"));
    // These shared pieces of the expected output are reused by the merge cases, which build their
    // expectations from them.
    const QByteArray html =
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Tessary</title>\n</head>\n<body>\n"
        "<table border=\"1\">\n<tr><th>nome</th><th>qtd</th></tr>\n";
    const QByteArray htmlRows = "<tr><td>a&lt;b;&quot;c</td><td align=\"right\">0</td></tr>\n"
                                "<tr><td>Z\xc3\xa9</td><td align=\"right\">12</td></tr>\n";
    const QByteArray htmlEnd = "</table>\n</body>\n</html>\n";
    // SYLK doubles the ; inside the text and writes é as a single byte, where the HTML uses its
    // two UTF-8 bytes.
    const QByteArray sylk =
        "ID;PTessary\r\nC;Y1;X1;K\"nome\"\r\nC;Y1;X2;K\"qtd\"\r\nC;Y2;X1;K\"a<b;;\"c\"\r\nC;Y2;X2;K0\r\n"
        "C;Y3;X1;K\"Z\xe9\"\r\nC;Y3;X2;K12\r\nE\r\n";
    // The DIF head's TUPLES count is 3, the heading plus two rows; merging two more rows raises it
    // to 5 in the dif merged case.
    const QByteArray dif =
        "TABLE\r\n0,1\r\n\"Tessary\"\r\nVECTORS\r\n0,2\r\n\"\"\r\nTUPLES\r\n0,3\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n"
        "-1,0\r\nBOT\r\n1,0\r\n\"nome\"\r\n1,0\r\n\"qtd\"\r\n";
    const QByteArray difRows = "-1,0\r\nBOT\r\n1,0\r\n\"a<b;\"\"c\"\r\n0,0\r\nV\r\n"
                               "-1,0\r\nBOT\r\n1,0\r\n\"Z\xe9\"\r\n0,12\r\nV\r\n";
    struct Case {
        const char* what;
        int item;
        const char* file;
        std::function<void()> set; // the options beyond the defaults
        QByteArray existing;       // the file before the run, when there is one
        QByteArray expected;
    };
    // Fixed width pads every line to the same length, and blank if zero replaces the 0 with spaces
    // of the same width. In CSV a blank zero leaves nothing after the separator. Merge cases start
    // from an existing file: CSV appends rows without the title after a CRLF, HTML inserts rows
    // before the closing tags and drops the trailing blank lines, and SYLK adds rows in place of
    // its final E line.
    const Case cases[] = {
        {"fixed", 4, "SMExport.txt", [] {}, {}, "nome   qtd\r\na<b;\"c   0\r\nZ\xc3\xa9      12\r\n"},
        {"fixed, blank if zero",
         4,
         "SMExport.txt",
         [&] { window->cbBlankIfZero->SetChecked(true); },
         {},
         "nome   qtd\r\na<b;\"c    \r\nZ\xc3\xa9      12\r\n"},
        {"csv, blank if zero",
         5,
         "SMExport.txt",
         [&] { window->cbBlankIfZero->SetChecked(true); },
         {},
         "\"nome\";\"qtd\"\r\n\"a<b;\"\"c\";\r\n\"Z\xc3\xa9\";12\r\n"},
        {"html", 6, "SMExport.htm", [] {}, {}, html + htmlRows + htmlEnd},
        {"xml",
         13,
         "SMExport.xml",
         [] {},
         {},
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<table name=\"Tessary\">\n  <fields>\n"
         "    <field name=\"nome\" label=\"nome\"/>\n    <field name=\"qtd\" label=\"qtd\"/>\n  </fields>\n"
         "  <record>\n    <value name=\"nome\">a&lt;b;&quot;c</value>\n    <value name=\"qtd\">0</value>\n  </record>\n"
         "  <record>\n    <value name=\"nome\">Z\xc3\xa9</value>\n    <value name=\"qtd\">12</value>\n  "
         "</record>\n</table>\n"},
        {"sylk", 7, "SMExport.slk", [] {}, {}, sylk},
        {"dif", 8, "SMExport.dif", [] {}, {}, dif + difRows + "-1,0\r\nEOD\r\n"},
        // A field's display format is written with "Use a field masks of fields", and only then.
        {"csv, field mask",
         5,
         "SMExport.txt",
         [&] { qtd->setProperty("DisplayFormat", QStringLiteral("000")); },
         {},
         "\"nome\";\"qtd\"\r\n\"a<b;\"\"c\";000\r\n\"Z\xc3\xa9\";012\r\n"},
        {"csv, no field mask",
         5,
         "SMExport.txt",
         [&] {
             qtd->setProperty("DisplayFormat", QStringLiteral("000"));
             // With cbFieldMask cleared, the raw 0 and 12 are written even though a display format
             // is set.
             window->cbFieldMask->SetChecked(false);
         },
         {},
         "\"nome\";\"qtd\"\r\n\"a<b;\"\"c\";0\r\n\"Z\xc3\xa9\";12\r\n"},
        // The rows selected in the grid, with "export a selected records only".
        {"csv, selected records",
         5,
         "SMExport.txt",
         [&] {
             window->cbSelectedRecords->SetChecked(true);
             // Grid row 1 is Zé (qtd 12), the second record under ORDER BY qtd.
             selectRows({1});
         },
         {},
         "\"nome\";\"qtd\"\r\n\"Z\xc3\xa9\";12\r\n"},
        // The grid's own columns and headings.
        {"csv, grid columns",
         5,
         "SMExport.txt",
         [&] {
             // Once a column is added, the grid's columns decide what is written instead of the
             // query's fields: here only qtd, under its caption.
             TColumn* column = window->DBGrid->Columns()->Add();
             column->SetFieldName(QStringLiteral("qtd"));
             column->Title()->SetCaption(QStringLiteral("Quantidade"));
         },
         {},
         "\"Quantidade\"\r\n0\r\n12\r\n"},
        // Merging adds the rows, without the title, to what the file holds.
        {"csv, merged", 5, "SMExport.txt", [&] { window->cbMerge->SetChecked(true); }, "\"x\";1",
         "\"x\";1\r\n\"a<b;\"\"c\";0\r\n\"Z\xc3\xa9\";12\r\n"},
        {"csv, merge into no file",
         5,
         "SMExport.txt",
         [&] { window->cbMerge->SetChecked(true); },
         {},
         "\"nome\";\"qtd\"\r\n\"a<b;\"\"c\";0\r\n\"Z\xc3\xa9\";12\r\n"},
        {"html, merged", 6, "SMExport.htm", [&] { window->cbMerge->SetChecked(true); },
         html + htmlRows + htmlEnd + "\n\n", html + htmlRows + htmlRows + htmlEnd},
        {"sylk, merged", 7, "SMExport.slk", [&] { window->cbMerge->SetChecked(true); }, sylk,
         sylk.chopped(3) + "C;Y4;X1;K\"a<b;;\"c\"\r\nC;Y4;X2;K0\r\nC;Y5;X1;K\"Z\xe9\"\r\nC;Y5;X2;K12\r\nE\r\n"},
        {"dif, merged", 8, "SMExport.dif", [&] { window->cbMerge->SetChecked(true); },
         dif + difRows + "-1,0\r\nEOD\r\n",
         QByteArray(dif).replace("TUPLES\r\n0,3", "TUPLES\r\n0,5") + difRows + difRows + "-1,0\r\nEOD\r\n"},
    };
    for (const Case& c : cases) {
        // Every case starts from a new window and a cleared display format, because the field
        // belongs to the shared query and would keep its format from case to case.
        freshWindow();
        qtd->setProperty("DisplayFormat", QString());
        QFile::remove(dir.filePath(QLatin1String(c.file)));
        // existing is null for cases with no prior file, which is not the same as an empty file;
        // those cases start with the file removed.
        if (!c.existing.isNull())
            put(QLatin1String(c.file), c.existing);
        // The options are set before the format item is chosen and the run starts.
        c.set();
        window->rbExportFormat->SetItemIndex(c.item);
        window->btnExportDSClick(window.get());
        EXPECT_EQ(read(QLatin1String(c.file)), c.expected) << c.what;
    }
    qtd->setProperty("DisplayFormat", QString());
    freshWindow();

    // Quattro's WQ1 is the WKS worksheet under Quattro's version in the opening record.
    for (int item : {10, 11})
        window->rbExportFormat->SetItemIndex(item), window->btnExportDSClick(window.get());
    // Items 10 and 11 have both just run, writing SMExport.wks and SMExport.wq1 from the same
    // data.
    QByteArray expected = read(QStringLiteral("SMExport.wks"));
    ASSERT_EQ(expected.left(6), QByteArray("\x00\x00\x02\x00\x04\x04", 6));
    // Only the bytes at offsets 4 and 5 may differ; everything else must match the WKS file byte
    // for byte.
    expected[4] = 0x20;
    expected[5] = 0x51;
    EXPECT_EQ(read(QStringLiteral("SMExport.wq1")), expected);

    window->rbExportFormat->SetItemIndex(15); // "Export To Clipboard"
    // The clipboard gets tab-separated lines ended by LF only, with the zero left blank there too.
    window->cbBlankIfZero->SetChecked(true);
    window->btnExportDSClick(window.get());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("nome\tqtd\na<b;\"c\t\nZ\u00e9\t12\n"));
}

TEST_F(ExportOptionsTest, MergingAddsRecordsToWorksheetsAndTablesAndRefusesWhatItCannotRead)
{
    // The merge box stays checked for every run in this test.
    window->cbMerge->SetChecked(true);
    // A worksheet gets its rows below the last one, before its end record.
    window->rbExportFormat->SetItemIndex(10);
    window->btnExportDSClick(window.get());
    const QByteArray once = read(QStringLiteral("SMExport.wks"));
    window->btnExportDSClick(window.get());
    const QByteArray twice = read(QStringLiteral("SMExport.wks"));
    // The second file keeps the first one minus its last four bytes, its end record, and ends with
    // a four-byte end record again.
    ASSERT_TRUE(twice.startsWith(once.chopped(4)) && twice.endsWith(QByteArray("\x01\x00\x00\x00", 4)));
    // The added cells: id and AmountPaid of two records, on rows 3 and 4.
    QList<int> rows;
    // Walks the records added after the old end. Each has a 2-byte type, a 2-byte size and then
    // size bytes of body; the row is read at offset 7, and the loop stops before the final end
    // record. The first run's records sit on rows 1 and 2 below the heading row, so the added ones
    // land on 3 and 4.
    for (qsizetype at = once.size() - 4; at + 4 < twice.size();) {
        const quint16 size = qFromLittleEndian<quint16>(twice.constData() + at + 2);
        rows << qFromLittleEndian<quint16>(twice.constData() + at + 7);
        at += 4 + size;
    }
    EXPECT_EQ(rows, QList<int>({3, 3, 4, 4}));

    // A dBase table gets the records after its own, and its count grows.
    window->rbExportFormat->SetItemIndex(9);
    window->btnExportDSClick(window.get());
    const QByteArray table = read(QStringLiteral("SMExport.dbf"));
    window->btnExportDSClick(window.get());
    const QByteArray merged = read(QStringLiteral("SMExport.dbf"));
    // The dBase header gives its own size at offset 8, the record length at offset 10 and the
    // record count at offset 4, which after the merge is 2 + 2 = 4.
    const int header = qFromLittleEndian<quint16>(table.constData() + 8),
              record = qFromLittleEndian<quint16>(table.constData() + 10);
    EXPECT_EQ(qFromLittleEndian<quint32>(merged.constData() + 4), 4u);
    // The file holds four records plus one more byte, and the second run's records are exact
    // copies of the first run's.
    EXPECT_EQ(merged.size(), header + 4 * record + 1);
    EXPECT_EQ(merged.mid(header + 2 * record, 2 * record), table.mid(header, 2 * record));

    // What does not end as the format does, a table of other fields, and a spreadsheet are
    // refused and left as they were.
    struct Refused {
        int item;
        const char* file;
        QByteArray bytes;
    };
    // Each of these files must make the run throw and must stay byte for byte as it was put. They
    // are foreign HTML, non-SYLK text, a DIF unlike the one the export writes, a table with a
    // renamed field, a count above the records present, three broken worksheets and any XLSX.
    const Refused refused[] = {
        {6, "SMExport.htm", "<html><body>notes</body></html>"},
        {7, "SMExport.slk", "not sylk"},
        {8, "SMExport.dif",
         "TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,9\r\n\"\"\r\nTUPLES\r\n0,0\r\n\"\"\r\n-1,0\r\nEOD\r\n"},
        {9, "SMExport.dbf", QByteArray(table).replace("AMOUNTPAID", "OTHERFIELD")},
        {9, "SMExport.dbf", QByteArray(table).replace(4, 1, "\x09")}, // more records than it holds
        {10, "SMExport.wks", QByteArray("\x00\x00\x02\x00\x06\x04\x01\x00\x00\x00", 10)},
        {10, "SMExport.wks", once.left(once.size() - 4) + QByteArray("\x0F\x00\xFF\x7F", 4)}, // a record past the end
        {10, "SMExport.wks", once.chopped(4)},                                                // no end record
        {1, "SMExport.xlsx", "a spreadsheet"},
    };
    for (const Refused& r : refused) {
        put(QLatin1String(r.file), r.bytes);
        window->rbExportFormat->SetItemIndex(r.item);
        EXPECT_THROW(window->btnExportDSClick(window.get()), std::exception) << r.file;
        EXPECT_EQ(read(QLatin1String(r.file)), r.bytes) << r.file;
    }
}

TEST_F(ExportOptionsTest, TheStatusWindowFollowsTheRunAndItsCancelWritesNothing)
{
    window->rbExportFormat->SetItemIndex(5);
    window->btnExportDSClick(window.get());
    EXPECT_EQ(statusWindows, 1);
    // One step comes before any record and one after each of the two, all within a single status
    // window.
    EXPECT_EQ(statusTold, QStringList({"0/2", "1/2", "2/2"}));

    // With the animated status off, no further status window opens.
    window->cbAnimatedStatus->SetChecked(false);
    window->btnExportDSClick(window.get());
    EXPECT_EQ(statusWindows, 1);

    window->cbAnimatedStatus->SetChecked(true);
    // With cancelAfter at 1, the step at 1/2 returns false: the run throws EAbort, no file is
    // left, and the query is back on its first record.
    cancelAfter = 1;
    QFile::remove(dir.filePath(QStringLiteral("SMExport.txt")));
    EXPECT_THROW(window->btnExportDSClick(window.get()), EAbort);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("SMExport.txt"))));
    EXPECT_EQ(query->RecNo(), 1);
}

// "Zero values Exports As Blank" leaves the zero out of every format, and the spreadsheets hold
// days as date values (a day before March 1900, which their calendars lack, as text).
TEST_F(ExportOptionsTest, ZeroAsBlankReachesEveryFormatAndSpreadsheetsHoldDates)
{
    // a has qtd 0 and a 2024 day, b has 12 and a day in 1890; ORDER BY nome puts a first.
    connection->ExecuteDirect(QStringLiteral("CREATE TABLE vendas (nome VARCHAR(10), qtd INTEGER, dia DATE)"));
    connection->ExecuteDirect(
        QStringLiteral("INSERT INTO vendas VALUES ('a', 0, '2024-02-29'), ('b', 12, '1890-01-02')"));
    query->Close();
    query->SQL()->SetText(QStringLiteral("SELECT nome, qtd, dia FROM vendas ORDER BY nome"));
    query->Open();
    // Each item runs in a new window with blank if zero on; between them these items write every
    // file read below.
    auto run = [&](int item) {
        freshWindow();
        window->cbBlankIfZero->SetChecked(true);
        window->rbExportFormat->SetItemIndex(item);
        window->btnExportDSClick(window.get());
    };
    for (int item : {1, 9, 10, 12, 13, 16})
        run(item);

    // The SQL export writes NULL for the blank zero.
    EXPECT_TRUE(
        read(QStringLiteral("SMExport.sql"))
            .startsWith("INSERT INTO \"Tessary\" (\"nome\", \"qtd\", \"dia\") VALUES ('a', NULL, '2024-02-29');\r\n"));
    const QByteArray xml = read(QStringLiteral("SMExport.xml"));
    EXPECT_TRUE(xml.contains("<value name=\"qtd\"></value>")) << xml.toStdString();
    EXPECT_TRUE(read(QStringLiteral("SMExport.rtf")).contains("\\pard\\intbl a\\cell\\pard\\intbl \\cell"));

    // dBase: the number field of the first record blank, its day as YYYYMMDD.
    const QByteArray dbf = read(QStringLiteral("SMExport.dbf"));
    const int header = qFromLittleEndian<quint16>(dbf.constData() + 8);
    // Each 32-byte field descriptor follows the 32-byte file header and holds its width at offset
    // 16. The expected record is its leading space, a padded to the name width, a number field of
    // spaces only, then 20240229.
    const int nameWidth = quint8(dbf.at(32 + 16)), numberWidth = quint8(dbf.at(64 + 16));
    EXPECT_EQ(dbf.mid(header, 1 + nameWidth + numberWidth + 8),
              QByteArray(" a") + QByteArray(nameWidth - 1 + numberWidth, ' ') + "20240229");

    // The worksheet: no cell for the zero; the day a number (days since 30 December 1899) with
    // the day-month-year format; the day of 1890 a label.
    const QByteArray wks = read(QStringLiteral("SMExport.wks"));
    QMap<std::pair<int, int>, std::pair<quint16, QByteArray>> cells; // (row, column) -> record
    // Each record is a 2-byte type, a 2-byte size and its body. Types 0x0C to 0x10 are kept as
    // cells, keyed by the row at offset 7 and the column at offset 5.
    for (qsizetype at = 0; at + 4 <= wks.size();) {
        const quint16 type = qFromLittleEndian<quint16>(wks.constData() + at);
        const quint16 size = qFromLittleEndian<quint16>(wks.constData() + at + 2);
        if (type >= 0x0C && type <= 0x10)
            cells.insert({qFromLittleEndian<quint16>(wks.constData() + at + 7),
                          qFromLittleEndian<quint16>(wks.constData() + at + 5)},
                         {type, wks.mid(at + 4, size)});
        at += 4 + size;
    }
    // Row 1 is the first record. Column 1, qtd, has no cell at all rather than a cell holding
    // zero.
    EXPECT_FALSE(cells.contains({1, 1}));
    ASSERT_TRUE(cells.contains({1, 2}));
    EXPECT_EQ(cells.value({1, 2}).first, 0x0E);
    EXPECT_EQ(quint8(cells.value({1, 2}).second.at(0)), 0xF2);
    // 45351 is 2024-02-29 counted from 30 December 1899: 45292 for 1 January 2024, plus 31 days
    // for January and 28 for February.
    EXPECT_EQ(qFromLittleEndian<double>(cells.value({1, 2}).second.constData() + 5), 45351.0);
    EXPECT_EQ(cells.value({2, 2}).first, 0x0F);
    // The 1890 day is a text cell written as day, month, year.
    EXPECT_TRUE(cells.value({2, 2}).second.contains("02/01/1890"));

    // The workbook: no B2, C2 the day's number in a date style, C3 a text.
    const QString xlsx = dir.filePath(QStringLiteral("SMExport.xlsx"));
    const QString sheet = QString::fromUtf8(zipEntry(xlsx, "xl/worksheets/sheet1.xml"));
    EXPECT_FALSE(sheet.contains(QStringLiteral("r=\"B2\""))) << sheet.toStdString();
    // The day in C2 carries a non-zero style whose number format is listed as dd/mm/yyyy, while C3
    // is a shared string.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("<c r=\"C2\" s=\"[1-9]\"><v>45351</v></c>")).match(sheet).hasMatch())
        << sheet.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("<c r=\"C3\" t=\"s\">")).match(sheet).hasMatch());
    EXPECT_TRUE(zipEntry(xlsx, "xl/styles.xml").contains("formatCode=\"dd/mm/yyyy\""));
}

TEST_F(ExportOptionsTest, CustomDrawingColoursLargeAmountsInTheHtmlAndTheSpreadsheet)
{
    window->cbCustomDrawing->SetChecked(true);
    window->rbExportFormat->SetItemIndex(6);
    window->btnExportDSClick(window.get());
    const QByteArray html = read(QStringLiteral("SMExport.htm"));
    // Only 7500,5 gets the bgcolor; 120 on the second row keeps plain right alignment.
    EXPECT_TRUE(html.contains("<tr><td align=\"right\">1</td><td align=\"right\" bgcolor=\"#ff0000\">7500,5</td></tr>\n"
                              "<tr><td align=\"right\">2</td><td align=\"right\">120</td></tr>\n"))
        << html.toStdString();
    // In the spreadsheet, the large amount (B2) has a style of its own, with a solid red fill.
    window->rbExportFormat->SetItemIndex(1);
    window->btnExportDSClick(window.get());
    const QString xlsx = dir.filePath(QStringLiteral("SMExport.xlsx"));
    const QByteArray sheet = zipEntry(xlsx, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("<c r=\"B2\" s=\"[1-9]")).match(QString::fromUtf8(sheet)).hasMatch())
        << sheet.toStdString();
    // B3 has no style attribute, at most an explicit numeric type.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("<c r=\"B3\"( t=\"n\")?>")).match(QString::fromUtf8(sheet)).hasMatch())
        << sheet.toStdString();
    EXPECT_TRUE(zipEntry(xlsx, "xl/styles.xml").contains("<fgColor rgb=\"FFFF0000\"/>"));
}

TEST_F(ExportOptionsTest, TheWizardRunsTheFormatAndFileChosen)
{
    QList<int> offered = TfrmExport::writableItems();
    // Items 0 and 14 are left out of the offered list; item 0 runs this wizard, and item 14 is
    // refused when chosen.
    EXPECT_EQ(offered, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16}));
    const QString chosen = dir.filePath(QStringLiteral("pedidos.dif"));
    TfrmExport::WizardChoice proposed;
    answerModal<TExportWizard>([&](TExportWizard& wizard) {
        // These are the wizard's first proposal, the first offered item 1 and SMExport.xlsx in the
        // current folder, recorded before the choice is changed to item 8 at chosen.
        proposed = {TfrmExport::writableItems().value(wizard.lbFormats->ItemIndex()), wizard.edtFile->Text()};
        wizard.lbFormats->SetItemIndex(TfrmExport::writableItems().indexOf(8));
        wizard.edtFile->SetText(chosen);
        wizard.btnOk->Click();
        return wizard.ModalResult();
    });
    window->rbExportFormat->SetItemIndex(0);
    window->btnExportDSClick(window.get());
    EXPECT_EQ(proposed.item, 1);
    EXPECT_EQ(proposed.fileName, dir.filePath(QStringLiteral("SMExport.xlsx")));
    // The DIF is written at the chosen path, not under the SMExport name.
    EXPECT_TRUE(read(QStringLiteral("pedidos.dif")).startsWith("TABLE\r\n0,1\r\n"));

    // Cancelled, nothing is written; a choice of a format that cannot be written is refused.
    QFile::remove(chosen);
    answerModal<TExportWizard>([](TExportWizard& wizard) {
        wizard.btnCancel->Click();
        return wizard.ModalResult();
    });
    window->btnExportDSClick(window.get());
    answerModal<TExportWizard>([&](TExportWizard& wizard) {
        // Setting Choice directly skips the list, so item 14, which writableItems leaves out,
        // reaches the run and is refused before any file is written.
        wizard.Choice = {14, chosen};
        return int(ModalResults::mrOk);
    });
    EXPECT_THROW(window->btnExportDSClick(window.get()), std::exception);
    EXPECT_FALSE(QFile::exists(chosen));
}

TEST_F(ExportOptionsTest, SelectedRecordsOnlyWithNoRowSelectedIsRefused)
{
    window->cbSelectedRecords->SetChecked(true);
    window->rbExportFormat->SetItemIndex(5);
    window->DBGrid->tableView()->clearSelection();
    // With the option checked and no row selected, the run throws before any file is created.
    EXPECT_THROW(window->btnExportDSClick(window.get()), std::exception);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("SMExport.txt"))));
}

TEST_F(ExportOptionsTest, AccessIsRefusedAndWritesNothing)
{
    for (int item : {14}) {
        window->rbExportFormat->SetItemIndex(item);
        EXPECT_THROW(window->btnExportDSClick(window.get()), std::exception) << item;
    }
    // Not one SMExport file, of any extension, is left after the refusal.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("SMExport*")}).isEmpty());
}

TEST_F(ExportOptionsTest, AmountInRedColoursOnlyLargeAmountsPaid)
{
    TField* amount = query->FieldByName(QStringLiteral("AmountPaid"));
    TField* id = query->FieldByName(QStringLiteral("id"));
    TColor colour(0xFFFFFF);
    // AmountInRed changes the colour only for the AmountPaid field. The id field and the second
    // record's 120 leave the colour as given, while the first record's 7500.5 changes it.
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
    // The click handler reads the checked state: with the dataset chosen as source the
    // selected-records box is disabled, and with the grid chosen it is enabled again.
    window->rbExportFromGridClick(window.get());
    EXPECT_FALSE(window->cbSelectedRecords->Enabled());
    window->rbExportFromGrid->SetChecked(true);
    window->rbExportFromGridClick(window.get());
    EXPECT_TRUE(window->cbSelectedRecords->Enabled());
}

} // namespace
