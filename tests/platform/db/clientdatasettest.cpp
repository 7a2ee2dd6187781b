// Client datasets and their data packet files: both file names round-trip every field kind, a
// file opens and closes as the parameter dialogs use it, and bad files give clear errors without
// touching what is on disk.
#include "platform/base/errorsink.h"
#include "platform/db/clientdataset.h"
#include "platform/db/databaseerror.h"
#include "platform/db/field.h"
#include "platform/db/datapacket.h"
#include "platform/db/fielddefs.h"
#include "platform/db/fields.h"
#include "platform/db/stringfield.h"

#include "fulldisk.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// A file that cannot be opened reads as an empty array. Callers compare that like any other
// content.
QByteArray readFile(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly truncates any old contents. The ASSERT inside this void helper only leaves the helper,
// not the calling test.
void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The parameter definitions of a report: five fields, one of them a memo.
void makeDefinitions(TClientDataSet& ds)
{
    // CreateDataSet leaves the dataset open and empty, ready for Append, as the callers use it.
    ds.FieldDefs()->Add(QStringLiteral("Nome"), Db::ftString, 30);
    ds.FieldDefs()->Add(QStringLiteral("Descricao"), Db::ftString, 50);
    ds.FieldDefs()->Add(QStringLiteral("Tipo"), Db::ftString, 20);
    ds.FieldDefs()->Add(QStringLiteral("Tamanho"), Db::ftSmallint);
    ds.FieldDefs()->Add(QStringLiteral("Itens"), Db::ftMemo);
    ds.CreateDataSet();
}

// Each test gets its own temporary directory, which is removed with the fixture.
class ClientDataSetTest : public ::testing::Test
{
protected:
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private:
    QTemporaryDir m_dir;
};

TEST_F(ClientDataSetTest, BothFileNamesRoundTripEveryFieldKind)
{
    const QByteArray binary("\x00\x01\x02\xFE\xFF<&>\"", 9);
    const struct {
        const char* name;
        Db::TFieldType type;
        int size;
        QVariant value;
    } columns[] = {
        {"S", Db::ftString, 60, QStringLiteral("aspas \" e <tags> & 'apóstrofos'\r\nsegunda linha")},
        {"WS", Db::ftWideString, 10, QStringLiteral("日本語")},
        {"SI", Db::ftSmallint, 0, -12},
        {"I", Db::ftInteger, 0, 2147483647},
        {"W", Db::ftWord, 0, 65535},
        {"AI", Db::ftAutoInc, 0, 17},
        {"L", Db::ftLargeint, 0, qlonglong(-9007199254740993LL)},
        {"B", Db::ftBoolean, 0, true},
        {"F", Db::ftFloat, 0, 0.1},
        {"C", Db::ftCurrency, 0, 1234.56},
        {"BCD", Db::ftBCD, 2, 99.5},
        {"D", Db::ftDate, 0, QDate(1999, 12, 31)},
        {"T", Db::ftTime, 0, QTime(23, 59, 58, 123)},
        {"DT", Db::ftDateTime, 0, QDateTime(QDate(2024, 2, 29), QTime(6, 7, 8, 9))},
        {"BY", Db::ftBytes, 16, QByteArray("\x01\x02", 2)},
        {"VB", Db::ftVarBytes, 16, QByteArray("\x03", 1)},
        {"BL", Db::ftBlob, 0, binary},
        {"M", Db::ftMemo, 0, QStringLiteral("memo\nwith\ttab")},
        {"G", Db::ftGraphic, 0, QByteArray("\x89PNG", 4)},
        {"FM", Db::ftFmtMemo, 0, QStringLiteral("{\\rtf1}")},
        {"NUL", Db::ftInteger, 0, QVariant()},
    };
    TClientDataSet source;
    for (const auto& c : columns)
        source.FieldDefs()->Add(QString::fromLatin1(c.name), c.type, c.size);
    source.CreateDataSet();
    // Two identical rows, each appended and posted.
    for (int row = 0; row < 2; ++row) {
        source.Append();
        for (const auto& c : columns)
            source.FieldByName(QString::fromLatin1(c.name))->SetValue(c.value);
        source.Post();
    }

    for (const char* file : {"data.xml", "data.cds"}) {
        SCOPED_TRACE(file);
        source.SaveToFile(path(file));
        // Report files carry the XML packet as text lines; its layout is the historic one.
        const QByteArray text = readFile(path(file));
        // Fixed markers of the XML layout: the packet version, a string field with its WIDTH, a
        // memo stored as bin.hex with SUBTYPE Text, and dates written as yyyymmdd.
        EXPECT_TRUE(text.contains("<DATAPACKET Version=\"2.0\">"));
        EXPECT_TRUE(text.contains("<FIELD attrname=\"S\" fieldtype=\"string\" WIDTH=\"60\"/>"));
        EXPECT_TRUE(text.contains("<FIELD attrname=\"M\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"));
        EXPECT_TRUE(text.contains("D=\"19991231\""));

        TClientDataSet copy;
        copy.LoadFromFile(path(file));
        ASSERT_EQ(copy.RecordCount(), 2);
        // One field per row of the columns table, 21 in all.
        ASSERT_EQ(copy.FieldCount(), int(std::size(columns)));
        for (const auto& c : columns) {
            SCOPED_TRACE(c.name);
            TField* f = copy.FieldByName(QString::fromLatin1(c.name));
            EXPECT_EQ(f->DataType(), c.type);
            // The loaded size must equal what the source dataset reports for that field.
            EXPECT_EQ(f->Size(), source.FieldByName(QString::fromLatin1(c.name))->Size());
            // The null column must come back null, not as 0.
            if (c.value.isNull())
                EXPECT_TRUE(f->IsNull());
            else
                EXPECT_EQ(f->Value(), c.value) << f->AsString().toStdString();
        }
    }
    EXPECT_EQ(readFile(path("data.xml")), readFile(path("data.cds")));

    // Without a file, a close keeps every record for the next open.
    const QString xml = source.XMLData();
    source.Close();
    EXPECT_EQ(source.XMLData(), xml);
    source.Open();
    EXPECT_EQ(source.RecordCount(), 2);
    EXPECT_EQ(source.XMLData(), xml);
}

TEST_F(ClientDataSetTest, FileNameOpensAndClosingWritesOnlyWhatChanged)
{
    const QString file = path("tessary.xml");
    TClientDataSet ds;
    // No packet on disk and no field definitions, so Open has nothing to build from and throws.
    ds.SetFileName(file);
    try {
        ds.Open();
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("Missing data provider or data packet")));
    }
    // Creating the definitions in memory gives Close something to write to the file name.
    makeDefinitions(ds);
    ds.Append();
    ds.FieldByName(QStringLiteral("Nome"))->SetAsString(QStringLiteral("DTINI"));
    ds.FieldByName(QStringLiteral("Tipo"))->SetAsString(QStringLiteral("DATA"));
    ds.FieldByName(QStringLiteral("Itens"))->SetAsString(QStringLiteral("SIM\r\nNAO\r\n"));
    // Closing while a new record is being inserted drops it; post it first to keep it.
    ds.Post();
    // With a file name set, Close saves the posted record to it.
    ds.Close();
    ASSERT_TRUE(QFile::exists(file));
    const QByteArray written = readFile(file);

    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 1);
    // The memo keeps its CRLF pairs. Tamanho, never set, reads back as null.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Itens"))->AsString(), QStringLiteral("SIM\r\nNAO\r\n"));
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("Tamanho"))->IsNull());
    writeFile(file, written + "<!-- untouched -->"); // a close without changes leaves the file alone
    ds.Close();
    EXPECT_TRUE(readFile(file).endsWith("<!-- untouched -->"));

    ds.Open();
    ds.Edit();
    ds.FieldByName(QStringLiteral("Descricao"))->SetAsString(QStringLiteral("DATA INICIAL"));
    ds.Post();
    // One edit makes one change, so this Close must rewrite the file.
    EXPECT_EQ(ds.ChangeCount(), 1);
    ds.Close();
    TClientDataSet again;
    again.LoadFromFile(file);
    EXPECT_EQ(again.FieldByName(QStringLiteral("Descricao"))->AsString(), QStringLiteral("DATA INICIAL"));

    // A filter hides records from the cursor, not from the file.
    again.SetFilter(QStringLiteral("Nome = 'nobody'"));
    again.SetFiltered(true);
    EXPECT_EQ(again.RecordCount(), 0);
    // Saving writes every record, including the one the filter hides, so the copy holds 1.
    again.SaveToFile(path("copy.xml"));
    TClientDataSet copy;
    copy.LoadFromFile(path("copy.xml"));
    EXPECT_EQ(copy.RecordCount(), 1);
}

TEST_F(ClientDataSetTest, CorruptAndTruncatedPacketsGiveClearErrors)
{
    TClientDataSet good;
    makeDefinitions(good);
    good.Append();
    good.FieldByName(QStringLiteral("Nome"))->SetAsString(QStringLiteral("X"));
    good.FieldByName(QStringLiteral("Tamanho"))->SetAsInteger(5);
    good.Post();
    good.SaveToFile(path("good.xml"));
    // The good packet's bytes are the base from which most bad cases are cut or edited.
    const QByteArray bytes = readFile(path("good.xml"));

    // Each case is file content plus a fragment the error message must contain. The message must
    // also name the file.
    const struct {
        const char* what;
        QByteArray content;
        const char* message;
    } cases[] = {
        {"empty", QByteArray(), "is empty"},
        {"truncated", bytes.left(bytes.size() / 2), "line"},
        {"cut before the end tag", bytes.left(bytes.indexOf("</ROWDATA>")), "line"},
        {"not a packet", QByteArray("hello"), "is not a data packet"},
        {"other root", QByteArray("<?xml version=\"1.0\"?><HTML/>"), "root element is HTML"},
        {"historic binary", QByteArray("\x96\x19\xE0\xBD\x01\x00\x00\x00", 8), "historic binary layout"},
        {"bad value", QByteArray(bytes).replace("Tamanho=\"5\"", "Tamanho=\"cinco\""),
         "\"cinco\" is no ftSmallint value for field Tamanho"},
        {"unknown type", QByteArray(bytes).replace("fieldtype=\"i2\"", "fieldtype=\"mystery\""),
         "unknown type \"mystery\""},
        // Nome is 30 wide: the dataset would refuse the value, so the packet is refused too.
        {"value wider than its field",
         QByteArray(bytes).replace("Nome=\"X\"", QByteArray("Nome=\"" + QByteArray(1000, 'x') + "\"")),
         "is 1000 characters long; field 'Nome' holds at most 30"},
        {"two fields of one name", QByteArray(bytes).replace("attrname=\"Descricao\"", "attrname=\"NOME\""),
         "Duplicate field name 'NOME'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path("bad.xml");
        // Every case reuses the same file name, overwritten each time.
        writeFile(file, c.content);
        TClientDataSet ds;
        ds.SetFileName(file);
        try {
            ds.Open();
            ADD_FAILURE() << "opened";
        } catch (const EDataPacketError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
        }
        EXPECT_FALSE(ds.Active());
        EXPECT_EQ(readFile(file), c.content); // nothing written back
        // LoadFromFile keeps an open dataset as it was.
        EXPECT_THROW(good.LoadFromFile(file), EDataPacketError);
        // After the failed load, the good dataset is still open with its one record.
        EXPECT_TRUE(good.Active());
        EXPECT_EQ(good.RecordCount(), 1);
    }
}

TEST_F(ClientDataSetTest, AFailedSaveLeavesTheOldFileWhole)
{
    const QString file = path("keep.cds");
    writeFile(file, "old contents");
    TClientDataSet ds;
    // A field name with a space, which the save below refuses.
    ds.FieldDefs()->Add(QStringLiteral("bad name"), Db::ftInteger);
    ds.CreateDataSet();
    EXPECT_THROW(ds.SaveToFile(file), EDataPacketError);
    // The refused save leaves the existing file byte for byte as it was.
    EXPECT_EQ(readFile(file), QByteArray("old contents"));
    ds.SetFileName(file);
    EXPECT_THROW(ds.Close(), EDataPacketError); // the data is not lost either: the dataset stays open
    EXPECT_TRUE(ds.Active());
    TClientDataSet fine;
    fine.FieldDefs()->Add(QStringLiteral("A"), Db::ftInteger);
    fine.CreateDataSet();
    try {
        // The error for a missing folder names the path it tried.
        fine.SaveToFile(path("no/such/folder/x.xml"));
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no/such/folder/x.xml"))) << e.message().toStdString();
    }
    // Freed while open with a write that fails: nobody can catch it, so the error sink hears it.
    QStringList reported;
    // Captures reports for the rest of the test, collecting each message.
    ScopedErrorSink sink([&reported](const QString& message) { reported.append(message); });
    {
        TClientDataSet lost;
        lost.SetName(QStringLiteral("Usuarios"));
        lost.FieldDefs()->Add(QStringLiteral("A"), Db::ftInteger);
        lost.CreateDataSet();
        // Leaving the block destroys the open dataset. Its save on destruction fails in the
        // missing folder, and that failure reaches the sink as one message prefixed with the
        // dataset's name.
        lost.SetFileName(path("no/such/folder/usuarios.cds"));
    }
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported.first().startsWith(QStringLiteral("Usuarios: the changes could not be saved")))
        << reported.first().toStdString();
    EXPECT_TRUE(reported.first().contains(QStringLiteral("usuarios.cds"))) << reported.first().toStdString();
    ds.SetFileName(QString()); // the test's own dataset with the bad field name is not written
}

TEST_F(ClientDataSetTest, FullDiskFailsTheCloseAndKeepsFileAndRecords)
{
    FullDisk disk;
    TESSARY_NEED_FULL_DISK(disk);
    const QString file = disk.path(QStringLiteral("usuarios.cds"));
    TClientDataSet users;
    users.FieldDefs()->Add(QStringLiteral("Nome"), Db::ftString, 30);
    users.CreateDataSet();
    // The file first gets known contents, so the failed close below can be shown not to have
    // truncated it.
    users.SaveToFile(file);
    const QByteArray saved = readFile(file);
    users.SetFileName(file);
    users.Append();
    users.FieldByName(QStringLiteral("Nome"))->SetAsString(QStringLiteral("ana"));
    users.Post();
    disk.fill();
    try {
        users.Close();
        ADD_FAILURE() << "closed";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("No space left on device"))) << e.message().toStdString();
    }
    // The out-of-space close left the saved file unchanged.
    EXPECT_EQ(readFile(file), saved);
    EXPECT_TRUE(users.Active()); // the record is still there to be saved once there is room
    // Once space is freed, the same Close succeeds and the record is on disk.
    disk.makeRoom();
    users.Close();
    users.Open();
    EXPECT_EQ(users.RecordCount(), 1);
}

TEST_F(ClientDataSetTest, OnlyRegularFilesAreRead)
{
    // A FIFO would block a plain open, and /dev/zero never ends. Both must be refused before
    // reading.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.cds")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path("zero.cds")));
    for (const char* name : {"fifo.cds", "zero.cds"}) {
        TClientDataSet ds;
        ds.SetFileName(path(name));
        try {
            ds.Open(); // neither blocks nor reads for ever
            ADD_FAILURE() << name;
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().endsWith(QStringLiteral("it is not a regular file"))) << e.message().toStdString();
        }
    }
}

TEST_F(ClientDataSetTest, DefinitionsThatCannotMakeADataSetAreRefused)
{
    TClientDataSet noFields;
    // A dataset with no field definitions cannot be created.
    EXPECT_THROW(noFields.CreateDataSet(), EDatabaseError);
    TClientDataSet unknownType;
    unknownType.FieldDefs()->Add(QStringLiteral("X"), Db::ftUnknown);
    try {
        unknownType.CreateDataSet();
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ftUnknown")));
    }
    EXPECT_FALSE(unknownType.Active());
    TClientDataSet twice;
    twice.FieldDefs()->Add(QStringLiteral("A"), Db::ftInteger);
    // "a" clashes with "A": field names are compared ignoring case.
    EXPECT_THROW(twice.FieldDefs()->Add(QStringLiteral("a"), Db::ftString, 5), EDatabaseError);
}

TEST_F(ClientDataSetTest, PacketsWithoutDeclaredEncodingAreReadAsEightBitText)
{
    // The declaration names no encoding. The name bytes above 0x7F must be taken as 8-bit text,
    // not UTF-8, as the expected string shows. The second row's RowState 2 must not appear among
    // the rows.
    const QByteArray latin1 =
        "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"Nome\" fieldtype=\"string\" WIDTH=\"30\"/></FIELDS><PARAMS/></METADATA>"
        "<ROWDATA><ROW RowState=\"4\" Nome=\"Descri\xE7\xE3o\"/><ROW RowState=\"2\" Nome=\"gone\"/>"
        "</ROWDATA></DATAPACKET>";
    const TDataPacket packet = TDataPacket::read(latin1, QStringLiteral("test"));
    ASSERT_EQ(packet.rows.size(), 1);
    EXPECT_EQ(packet.rows.first().first().toString(), QStringLiteral("Descrição"));
    TClientDataSet ds;
    // The packet written back is read as UTF-8, so the text survives a second round through the
    // dataset.
    ds.SetXMLData(QString::fromUtf8(packet.toXml()));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Nome"))->AsString(), QStringLiteral("Descrição"));
    EXPECT_TRUE(ds.XMLData().contains(QStringLiteral("Nome=\"Descrição\"")));
}

} // namespace
