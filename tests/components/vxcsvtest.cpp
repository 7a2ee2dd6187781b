/*
 * Exercises TVxCSV, which exports a dataset to a CSV file and imports one back, against in-memory
 * client datasets, a full disk and a SQLite connection. The VxCSVFile fixture owns a temporary
 * folder and gives each test a table with CODE, NAME, PRICE and BORN fields, a component wired to
 * that table with AutoOpen off, and helpers to write a file, read it and list a column. CsvEvents
 * receives the component's progress, record and error events through TMethod values that name its
 * slots, records what it saw, and answers with a stop or an error response. The tests cover
 * quoting and separators, what a failed export does to the file, type conversion on import, empty
 * lines, malformed input and the event handlers.
 */
#include "components/vxcsv.h"
#include "platform/base/stringlist.h"
#include "platform/db/clientdataset.h"
#include "platform/db/databaseerror.h"
#include "platform/db/field.h"
#include "platform/db/fielddefs.h"
#include "platform/base/formatsettings.h"
#include "platform/db/zconnection.h"
#include "platform/db/zquery.h"

#include "fulldisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Records the events a run fires and answers its progress and error events.
class CsvEvents : public QObject
{
    Q_OBJECT
public:
    // Holds "event" for each note, or the progress count passed in, in the order they arrive.
    QStringList calls;
    QStringList errors;
    // The progress count at which progress sets *stop. The default of -1 matches no count these
    // tests produce.
    int stopAt = -1;
    // Written into *response by failed. vxcsvIgnore lets the run go on past the line, and
    // vxcsvAbort ends the run.
    TVxCSV::TVxCSVErrorResponse answer = TVxCSV::vxcsvIgnore;

public Q_SLOTS:
    void note(QObject*) { calls << QStringLiteral("event"); }
    void progress(QObject*, qint32 done, bool* stop)
    {
        calls << QString::number(done);
        if (done == stopAt)
            *stop = true;
    }
    // Records "recNo:message" so that a test can check both the record number and the file and
    // line named in the text.
    void failed(QObject*, QString message, qint32 recNo, TVxCSV::TVxCSVErrorResponse* response)
    {
        errors << QStringLiteral("%1:%2").arg(recNo).arg(message);
        *response = answer;
    }
};

// Packs an object and a slot name into a TMethod, the form the component's event properties take
// through QVariant.
TMethod handler(QObject* target, const char* name)
{
    return TMethod{target, QString::fromLatin1(name)};
}

class VxCSVFile : public ::testing::Test
{
protected:
    QString path(const char* name = "data.csv") const { return m_dir.filePath(QString::fromLatin1(name)); }

    QByteArray read(const char* name = "data.csv") const
    {
        QFile f(path(name));
        // A missing file reads as "<missing>", so a comparison fails with a visible value instead
        // of matching an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    void write(const QByteArray& bytes, const char* name = "data.csv") const
    {
        QFile f(path(name));
        // An ASSERT in a void helper only returns from the helper. The test goes on, and its next
        // read() shows the problem.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // An open client dataset CODE (integer), NAME (string), PRICE (float), BORN (date).
    std::unique_ptr<TClientDataSet> table(const QList<std::pair<int, QString>>& rows = {}) const
    {
        auto ds = std::make_unique<TClientDataSet>();
        ds->FieldDefs()->Add(QStringLiteral("CODE"), Db::ftInteger);
        ds->FieldDefs()->Add(QStringLiteral("NAME"), Db::ftString, 40);
        ds->FieldDefs()->Add(QStringLiteral("PRICE"), Db::ftFloat);
        ds->FieldDefs()->Add(QStringLiteral("BORN"), Db::ftDate);
        ds->CreateDataSet();
        // Only CODE and NAME are set. PRICE and BORN stay empty, which is why exports write them
        // as "".
        for (const auto& [code, name] : rows) {
            ds->Append();
            ds->FieldByName(QStringLiteral("CODE"))->SetAsInteger(code);
            ds->FieldByName(QStringLiteral("NAME"))->SetAsString(name);
            ds->Post();
        }
        return ds;
    }

    // A component on `ds` that leaves opening and closing to the test.
    std::unique_ptr<TVxCSV> csv(TDataSet* ds, const QString& map = QString()) const
    {
        auto c = std::make_unique<TVxCSV>();
        c->SetDataset(ds);
        c->setProperty("CSVFile", path());
        c->setProperty("CSVMap", map);
        // With AutoOpen off the dataset stays as the test left it. The SQLite test leaves AutoOpen
        // unset and lets the component open and close its query.
        c->setProperty("AutoOpen", false);
        return c;
    }

    static QStringList column(TDataSet* ds, const char* field)
    {
        QStringList out;
        // Walks from First to Eof, so the cursor ends past the last record. A caller that needs a
        // particular row must move to it again.
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName(QString::fromLatin1(field))->AsString();
        return out;
    }

    // Every path the fixture hands out lies in this folder, and the folder is removed with the
    // fixture.
    QTemporaryDir m_dir;
};

TEST_F(VxCSVFile, ExportWritesTheDefaultMapAndReadsBackWhatever)
{
    // Holds a quote, a comma and a line break, the three things a delimited value must carry
    // intact.
    const QString awkward = QStringLiteral("say \"hi\", then\nleave");
    auto source = table({{1, QStringLiteral("Ana")}, {2, awkward}});
    auto out = csv(source.get());
    out->setProperty("EmptyTable", true);
    // A blank map is expected to be replaced by one $ entry per field, in field order, and written
    // back to the CSVMap property.
    out->setProperty("CSVMap", QStringLiteral("  "));
    out->DatasetToCSV();
    EXPECT_EQ(out->property("CSVMap").toString(), QStringLiteral("$CODE,$NAME,$PRICE,$BORN"));
    // Empty PRICE and BORN export as "". Quotes inside a value are doubled, the embedded newline
    // stays inside the quotes, and each record ends with CRLF.
    EXPECT_EQ(read(), QByteArray("\"1\",\"Ana\",\"\",\"\"\r\n"
                                 "\"2\",\"say \"\"hi\"\", then\nleave\",\"\",\"\"\r\n"));
    auto back = table();
    // (ignore) columns are skipped on import whatever their case, so only CODE and NAME are read.
    auto reader = csv(back.get(), QStringLiteral("$CODE,$NAME,(ignore),(Ignore)"));
    reader->CSVToDataset();
    EXPECT_EQ(column(back.get(), "NAME"), (QStringList{QStringLiteral("Ana"), awkward}));

    // Separators and the undelimited form, each read back by a second component.
    struct Case {
        const char* sep;
        bool delimited;
        QByteArray first;
    };
    // The first field of each case is the expected start of the file, its first record only. In
    // the undelimited case, row 2 holds a semicolon and quotes but no comma, so it can still read
    // back.
    for (const Case& c : {Case{";", true, "\"1\";\"Ana\"\r\n"}, Case{"\t", true, "\"1\"\t\"Ana\"\r\n"},
                          Case{",", false, "1,Ana\r\n"}}) {
        SCOPED_TRACE(c.sep);
        auto rows = table({{1, QStringLiteral("Ana")}, {2, QStringLiteral("B;o \"x\"")}});
        // The map is rebuilt with the case's separator between the two columns.
        auto exporter = csv(rows.get(), QStringLiteral("$CODE%1$NAME").arg(QLatin1String(c.sep)));
        exporter->SetSeprator(QString::fromLatin1(c.sep));
        exporter->setProperty("UseDelimiter", c.delimited);
        exporter->setProperty("EmptyTable", true);
        exporter->DatasetToCSV();
        EXPECT_TRUE(read().startsWith(c.first)) << read().constData();

        auto target = table();
        // The importer takes the exporter's map, so both sides agree on the columns.
        auto importer = csv(target.get(), exporter->property("CSVMap").toString());
        importer->SetSeprator(QString::fromLatin1(c.sep));
        importer->setProperty("UseDelimiter", c.delimited);
        importer->CSVToDataset();
        EXPECT_EQ(column(target.get(), "NAME"), column(rows.get(), "NAME"));
        EXPECT_EQ(column(target.get(), "CODE"), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    }
}

TEST_F(VxCSVFile, ExportWritesLiteralsAndSingleColumns)
{
    auto source = table({{1, QStringLiteral(" Ana ")}, {2, QStringLiteral("Bo")}});
    // ";" without a $ is a literal column: every row gets the text ; between CODE and NAME.
    auto out = csv(source.get(), QStringLiteral("$CODE,;,$NAME"));
    out->setProperty("EmptyTable", true);
    out->setProperty("UseDelimiter", false);
    // TrimData turns " Ana " into "Ana" on export as well.
    out->setProperty("TrimData", true);
    out->DatasetToCSV();
    EXPECT_EQ(read(), QByteArray("1,;,Ana\r\n2,;,Bo\r\n"));

    auto one = std::make_unique<TClientDataSet>();
    one->FieldDefs()->Add(QStringLiteral("NAME"), Db::ftString, 20);
    one->CreateDataSet();
    for (const char* name : {"a,b", "c"})
        one->Append(), one->FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromLatin1(name)), one->Post();
    auto single = csv(one.get());
    single->setProperty("EmptyTable", true);
    // With one field and the default delimiting, "a,b" keeps its comma inside quotes.
    single->DatasetToCSV();
    EXPECT_EQ(read(), QByteArray("\"a,b\"\r\n\"c\"\r\n"));
}

TEST_F(VxCSVFile, FailedExportsLeaveTheOldFileWhole)
{
    auto source = table({{1, QStringLiteral("a,b")}});
    auto out = csv(source.get(), QStringLiteral("$CODE,$NAME"));
    // EmptyTable is not set here, and in that mode an export to a file that is not there throws
    // EInOutError without creating the file.
    EXPECT_THROW(out->DatasetToCSV(), EInOutError); // appending needs the file
    EXPECT_FALSE(QFile::exists(path()));

    write("\"0\",\"old\"\r\n");
    // With the file present, the record is appended after the old line.
    out->DatasetToCSV();
    EXPECT_EQ(read(), QByteArray("\"0\",\"old\"\r\n\"1\",\"a,b\"\r\n"));

    const QByteArray before = read();
    out->setProperty("UseDelimiter", false); // "a,b" would become two columns
    // Without delimiters the comma in "a,b" cannot be written as one value, so the export throws
    // EVxCSVError.
    EXPECT_THROW(out->DatasetToCSV(), EVxCSVError);
    out->setProperty("UseDelimiter", true);
    out->setProperty("CSVMap", QStringLiteral("$CODE,$NOPE"));
    out->setProperty("EmptyTable", true);
    // $NOPE names no field, so the export fails with a database error for the unknown field.
    EXPECT_THROW(out->DatasetToCSV(), EDatabaseError);
    // Neither failed export may touch the file, not even the one with EmptyTable set.
    EXPECT_EQ(read(), before);
    // No temporary or partial file is left beside data.csv.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("data.csv")});
}

TEST_F(VxCSVFile, ExportOnAFullDiskFailsAndKeepsTheOldFile)
{
    FullDisk disk;
    TESSARY_NEED_FULL_DISK(disk);
    const QString file = disk.path(QStringLiteral("out.csv"));
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("\"0\",\"old\"\r\n");
    old.close();
    // The disk is filled only after the old file is written, so the file exists but no more bytes
    // fit.
    disk.fill();
    auto source = table({{1, QStringLiteral("Ana")}});
    // Both modes are tried: replacing the file (EmptyTable true) and appending to it.
    for (const bool emptyTable : {true, false}) {
        auto out = csv(source.get(), QStringLiteral("$CODE,$NAME"));
        out->setProperty("CSVFile", file);
        out->setProperty("EmptyTable", emptyTable);
        try {
            out->DatasetToCSV();
            ADD_FAILURE() << "exported";
        } catch (const EInOutError& e) {
            // The system's error text is expected at the end of the message.
            EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith(QLatin1String("No space left on device"))) << e.what();
        }
        QFile after(file);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        // The old content must survive byte for byte, whichever mode failed.
        EXPECT_EQ(after.readAll(), QByteArray("\"0\",\"old\"\r\n"));
    }
    // No partial or temporary file is left on the full disk.
    EXPECT_EQ(disk.files(), QStringList{QStringLiteral("out.csv")});
}

TEST_F(VxCSVFile, ImportConvertsColumnsByFieldType)
{
    // FormatSettings is shared by the whole process. It is saved here and restored before the
    // Latin-1 part, so the comma separator does not reach later code.
    TFormatSettings saved = FormatSettings();
    FormatSettings().decimalSeparator = QLatin1Char(',');
    // Row 1 has an empty CODE, a padded NAME, the price "1,5" written with the comma separator,
    // and a month-first date. Row 2 ends in a bare LF and has a blank PRICE.
    write("\"\",\" Ana \",\"1,5\",\"12/31/2024\"\r\n\" 4 \",\"Bo\",\" \",\"01/02/2000\"\n");
    auto target = table();
    // NAME is written without $, yet the test expects it to fill the NAME field on import.
    auto in = csv(target.get(), QStringLiteral("$CODE,NAME,$PRICE,$BORN"));
    // DefaultInt stands in for number values that do not convert: the empty CODE becomes 7 and the
    // blank PRICE becomes 7.0.
    in->setProperty("DefaultInt", 7);
    // DateFormat uses MM/DD/YYYY letters, so "12/31/2024" is read as 31 December 2024.
    in->setProperty("DateFormat", QStringLiteral("MM/DD/YYYY"));
    in->setProperty("TrimData", true);
    in->CSVToDataset();
    EXPECT_EQ(column(target.get(), "CODE"), (QStringList{QStringLiteral("7"), QStringLiteral("4")}));
    EXPECT_EQ(column(target.get(), "NAME"), (QStringList{QStringLiteral("Ana"), QStringLiteral("Bo")}));
    target->First();
    EXPECT_DOUBLE_EQ(target->FieldByName(QStringLiteral("PRICE"))->AsFloat(), 1.5);
    EXPECT_EQ(target->FieldByName(QStringLiteral("BORN"))->Value().toDate(), QDate(2024, 12, 31));
    target->Last();
    EXPECT_DOUBLE_EQ(target->FieldByName(QStringLiteral("PRICE"))->AsFloat(), 7.0);
    // The DateFormat property must not leak into the shared short date format.
    EXPECT_EQ(FormatSettings().shortDateFormat, saved.shortDateFormat);

    // A number column that does not convert stores DefaultInt and the import goes on ("N/A" in a
    // number column is common in files from elsewhere).
    struct Odd {
        QByteArray line;
        qint64 code;
        double price;
    };
    // Each odd line sits between two good rows, and code and price give what the middle record
    // must hold. "1,5" is refused as an integer even with the comma separator, and "nan" and
    // "-inf" are refused as prices.
    const Odd defaulted[] = {
        {"\"abc\",\"1\"", 7, 1.0}, {"\"1,5\",\"1\"", 7, 1.0}, {"\"1\",\"1.5.5\"", 1, 7.0},
        {"\"1\",\"N/A\"", 1, 7.0}, {"\"1\",\"nan\"", 1, 7.0}, {"\"1\",\"-inf\"", 1, 7.0},
    };
    for (const Odd& odd : defaulted) {
        SCOPED_TRACE(odd.line.constData());
        write("\"1\",\"2\"\r\n" + odd.line + "\r\n\"3\",\"4\"\r\n");
        auto into = table();
        auto reader = csv(into.get(), QStringLiteral("$CODE,$PRICE"));
        reader->setProperty("DefaultInt", 7);
        reader->CSVToDataset();
        // A bad value must not drop or split its record: all three rows are kept.
        ASSERT_EQ(into->RecordCount(), 3);
        into->First();
        into->Next();
        EXPECT_EQ(into->FieldByName(QStringLiteral("CODE"))->AsInteger(), odd.code);
        EXPECT_DOUBLE_EQ(into->FieldByName(QStringLiteral("PRICE"))->AsFloat(), odd.price);
    }

    FormatSettings() = saved;

    // Older files: quotes inside a value not doubled, and Latin-1 text.
    write("\"1\",\"say \"hi\" now\"\r\n\"2\",\"Jos\xe9\"\r\n");
    auto old = table();
    // The unpaired quotes in "say "hi" now" are expected to stay as text, and the lone byte E9 to
    // arrive as é.
    csv(old.get(), QStringLiteral("$CODE,$NAME"))->CSVToDataset();
    EXPECT_EQ(column(old.get(), "NAME"), (QStringList{QStringLiteral("say \"hi\" now"), QStringLiteral("Jos\u00e9")}));
}

TEST_F(VxCSVFile, ColumnsAreTakenByPositionAndAnEmptyFileAddsNothing)
{
    // Row 2 has fewer columns than the map and row 3 has more. The file ends with an empty CRLF
    // line.
    write("\"1\",\"Ana\"\r\n\"2\"\r\n\"3\",\"Bo\",\"\",\"extra\",\"more\"\r\n\r\n");
    auto target = table();
    csv(target.get(), QStringLiteral("$CODE,$NAME,$PRICE"))->CSVToDataset();
    EXPECT_EQ(column(target.get(), "CODE"),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    // A missing column leaves its field empty, which column() lists as an empty string.
    EXPECT_EQ(column(target.get(), "NAME"), (QStringList{QStringLiteral("Ana"), QString(), QStringLiteral("Bo")}));
    // PRICE is expected to read "0" in all three rows: the first two have no such column and the
    // third has an empty one.
    EXPECT_EQ(column(target.get(), "PRICE"),
              (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));

    // An empty dataset exports an empty file, which reads back as no records.
    auto none = table();
    auto out = csv(none.get(), QStringLiteral("$CODE,$NAME"));
    out->setProperty("EmptyTable", true);
    out->DatasetToCSV();
    // An empty dataset gives a zero-byte file, not a lone line break.
    EXPECT_EQ(read(), QByteArray());
    for (const QByteArray& empty : {QByteArray(), QByteArray("\r\n\r\n")}) {
        write(empty);
        // Each table already holds a record, so the test can see that importing nothing leaves it
        // alone. The second case holds only empty lines.
        auto back = table({{9, QStringLiteral("kept")}});
        csv(back.get(), QStringLiteral("$CODE,$NAME"))->CSVToDataset();
        EXPECT_EQ(column(back.get(), "NAME"), QStringList{QStringLiteral("kept")});
    }
}

TEST_F(VxCSVFile, EmptyLinesInsideAFileAreNoRecords)
{
    // A file edited by hand: empty lines between records, CRLF and LF, and at the end.
    write("\"1\",\"Ana\"\r\n\r\n\"2\",\"Bo\"\n\n\n\"3\",\"Cy\"\r\n\r\n");
    auto target = table();
    auto in = csv(target.get(), QStringLiteral("$CODE,$NAME"));
    // A negative DefaultInt would show up in CODE if any empty line were taken as a record.
    in->setProperty("DefaultInt", -7);
    in->CSVToDataset();
    EXPECT_EQ(column(target.get(), "CODE"),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    // Without delimiters a one-column export writes an empty value as an empty line: it reads back.
    write("a\r\n\r\nb\r\n");
    auto single = table();
    auto one = csv(single.get(), QStringLiteral("$NAME"));
    one->setProperty("UseDelimiter", false);
    // Unlike the delimited file above, this empty middle line is a record with an empty NAME.
    one->CSVToDataset();
    EXPECT_EQ(column(single.get(), "NAME"), (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
}

TEST_F(VxCSVFile, MalformedFilesAreRefusedNamingFileAndLine)
{
    struct Case {
        QByteArray text;
        const char* where;
    };
    // Each case pairs a file with the end of the expected message. The message must also contain
    // the file's path.
    const Case cases[] = {
        {"\"1\",\"Ana\"\r\n\"2\",\"Bo\r\n", "line 2: a quoted value is not closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        write(c.text);
        // The table already holds a record, to show that the failed import added nothing.
        auto target = table({{9, QStringLiteral("kept")}});
        auto in = csv(target.get(), QStringLiteral("$CODE,$NAME"));
        try {
            in->CSVToDataset();
            ADD_FAILURE() << "no error";
        } catch (const EVxCSVError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(path())) << e.what();
            EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith(QLatin1String(c.where))) << e.what();
        }
        EXPECT_EQ(column(target.get(), "NAME"), QStringList{QStringLiteral("kept")}); // nothing added
        // The import must enable the dataset's controls again even when it throws.
        EXPECT_FALSE(target->ControlsDisabled());
    }

    // A value the field refuses ends the run at its line, with no record left half inserted.
    write("\"1\",\"01/01/2000\"\r\n\"2\",\"31/31/2000\"\r\n");
    auto target = table();
    auto in = csv(target.get(), QStringLiteral("$CODE,$BORN"));
    try {
        in->CSVToDataset();
        ADD_FAILURE() << "no error";
    } catch (const EVxCSVError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(path() + QStringLiteral(", line 2: "))) << e.what();
    }
    EXPECT_EQ(target->State(), Db::dsBrowse);
    EXPECT_EQ(target->RecordCount(), 1);

    auto missing = csv(target.get(), QStringLiteral("$CODE"));
    missing->setProperty("CSVFile", path("nowhere.csv"));
    // A file that is not there raises an input/output error, not a CSV error.
    EXPECT_THROW(missing->CSVToDataset(), EInOutError);
    // mkfifo makes a named pipe. Opening one for reading blocks until a writer appears, so the
    // component is expected to throw at once instead.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.csv")).constData(), 0600), 0);
    missing->setProperty("CSVFile", path("fifo.csv"));
    EXPECT_THROW(missing->CSVToDataset(), EInOutError); // refused, not waited on
    EXPECT_THROW(TVxCSV::Register(), EComponentError);
}

TEST_F(VxCSVFile, SilentImportPassesOverBadLinesAsTheHandlerSays)
{
    // Lines 2 and 4 hold dates the field refuses (a number would take DefaultInt instead).
    write("\"1\",\"a\",\"\"\r\n\"2\",\"b\",\"31/31/2000\"\r\n\"3\",\"c\",\"\"\r\n\"4\",\"d\",\"xx\"\r\n"
          "\"5\",\"e\",\"\"\r\n");
    auto quiet = table();
    auto in = csv(quiet.get(), QStringLiteral("$CODE,$NAME,$BORN"));
    in->setProperty("SilentExport", true);
    in->CSVToDataset();
    EXPECT_EQ(column(quiet.get(), "CODE"),
              (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("5")}));

    CsvEvents events;
    // ExportError receives each refused line. answer is still vxcsvIgnore, so the lines are passed
    // over as in the silent run.
    in->setProperty("ExportError", QVariant::fromValue(handler(&events, "failed")));
    in->setProperty("OnAddRecord", QVariant::fromValue(handler(&events, "note")));
    auto ignoring = table();
    // The same component is pointed at a fresh table, so the counts start from zero.
    in->SetDataset(ignoring.get());
    in->CSVToDataset();
    EXPECT_EQ(ignoring->RecordCount(), 3);
    ASSERT_EQ(events.errors.size(), 2);
    EXPECT_TRUE(events.errors.at(0).startsWith(QStringLiteral("1:") + path() + QStringLiteral(", line 2:")));
    // Five calls: three records added plus the two ignored lines.
    EXPECT_EQ(events.calls.size(), 5); // every line that did not end the run

    events.answer = TVxCSV::vxcsvAbort;
    auto aborting = table();
    in->SetDataset(aborting.get());
    in->CSVToDataset();
    EXPECT_EQ(column(aborting.get(), "CODE"), QStringList{QStringLiteral("1")});
}

TEST_F(VxCSVFile, ProgressHandlerStopsOneRunOnly)
{
    auto source = table({{1, QStringLiteral("a")}, {2, QStringLiteral("b")}, {3, QStringLiteral("c")}});
    CsvEvents events;
    // The first run stops at its first progress report, 0, and the file then holds one record.
    events.stopAt = 0;
    auto out = csv(source.get(), QStringLiteral("$CODE"));
    out->setProperty("EmptyTable", true);
    out->setProperty("ImportProgress", QVariant::fromValue(handler(&events, "progress")));
    out->DatasetToCSV();
    EXPECT_EQ(read(), QByteArray("\"1\"\r\n"));
    events.stopAt = -1;
    out->DatasetToCSV(); // a stop asked for in one run does not stop the next
    EXPECT_EQ(read(), QByteArray("\"1\"\r\n\"2\"\r\n\"3\"\r\n"));
    // The calls show "0" from the stopped run, then 0, 1 and 2 from the full one.
    EXPECT_EQ(events.calls,
              (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
}

TEST_F(VxCSVFile, SqliteTablesRoundTripWithAutoOpen)
{
    TZConnection connection;
    connection.SetProtocol(QStringLiteral("sqlite-3"));
    connection.SetDatabase(path("t.db"));
    // CreateNewDatabase=1 lets the connection create t.db in the temporary folder.
    connection.Properties()->Add(QStringLiteral("CreateNewDatabase=1"));
    connection.ExecuteDirect(QStringLiteral("CREATE TABLE src (code INTEGER, name VARCHAR(20))"));
    connection.ExecuteDirect(QStringLiteral("CREATE TABLE dst (code INTEGER, name VARCHAR(20))"));
    // A quote in a name checks that quoting also works when the data comes from a query.
    connection.ExecuteDirect(QStringLiteral("INSERT INTO src VALUES (1, 'Ana'), (2, 'B\"o')"));

    TZQuery src;
    src.SetConnection(&connection);
    src.SQL()->SetText(QStringLiteral("SELECT * FROM src ORDER BY code"));
    CsvEvents events;
    TVxCSV out;
    out.SetDataset(&src);
    out.setProperty("CSVFile", path());
    out.setProperty("EmptyTable", true);
    // All eight open, import, close and empty events point at note, so the count shows that each
    // one fired once.
    for (const char* name : {"BeforeOpenTable", "AfterOpenTable", "BeforeImport", "AfterImport", "BeforeCloseTable",
                             "AfterCloseTable", "BeforeEmptyTable", "AfterEmptyTable"})
        out.setProperty(name, QVariant::fromValue(handler(&events, "note")));
    out.DatasetToCSV();
    EXPECT_EQ(events.calls.size(), 8);
    // The component opened the query itself and closes it again.
    EXPECT_FALSE(src.Active());
    EXPECT_EQ(read(), QByteArray("\"1\",\"Ana\"\r\n\"2\",\"B\"\"o\"\r\n"));

    TZQuery dst;
    dst.SetConnection(&connection);
    dst.SQL()->SetText(QStringLiteral("SELECT * FROM dst ORDER BY code"));
    TVxCSV in;
    in.SetDataset(&dst);
    in.setProperty("CSVFile", path());
    // The lower-case names match the SQLite columns as they were declared.
    in.setProperty("CSVMap", QStringLiteral("$code,$name"));
    in.CSVToDataset();
    // The import leaves dst closed too, so the test opens it to read what was inserted.
    EXPECT_FALSE(dst.Active());
    dst.Open();
    EXPECT_EQ(column(&dst, "name"), (QStringList{QStringLiteral("Ana"), QStringLiteral("B\"o")}));
}

} // namespace

#include "vxcsvtest.moc"
