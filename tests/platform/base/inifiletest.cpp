#include "platform/base/inifile.h"
#include "platform/base/stringlist.h"
#include "platform/base/strtoint.h"

#include "fulldisk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    QString path(const QString& name = QStringLiteral("settings.ini")) const { return m_dir.filePath(name); }

    void writeBytes(const QByteArray& bytes, const QString& name = QStringLiteral("settings.ini")) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray readBytes(const QString& name = QStringLiteral("settings.ini")) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

// A file as people and older programs leave it: comments, blank lines, odd spacing and case,
// quotes, repeated names, lines that mean nothing, CR LF line ends.
const QByteArray kMessyFile = "; settings\r\n"
                              "orphan=before any section\r\n"
                              "[Banco]\r\n"
                              "  Caminho =  /srv/dados  \r\n"
                              "Relatorios=\"  /srv/rel  \"\r\n"
                              "Aut='S'\r\n"
                              "Empty=\r\n"
                              "no equals sign here\r\n"
                              "# Hash=comment\r\n"
                              "=no name\r\n"
                              "caminho=second one is ignored\r\n"
                              "Expr=a=b\r\n"
                              "\r\n"
                              "[ Agendador ]\r\n"
                              "Ativo=SIM\r\n"
                              "[BANCO]\r\n"
                              "Extra=in a repeated section\r\n";

TEST_F(IniFileTest, readsValuesLikeWindows)
{
    writeBytes(kMessyFile);
    const TIniFile ini(path());

    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"BANCO", "CAMINHO", "/srv/dados"},      // names without regard to case, blanks trimmed
        {"banco", "Relatorios", "  /srv/rel  "}, // quotes keep the blanks inside
        {"Banco", "Aut", "S"},                   // single quotes too
        {"Banco", "Empty", ""},
        {"Banco", "Expr", "a=b"},      // only the first '=' separates
        {"Agendador", "ativo", "SIM"}, // blanks inside the brackets trimmed
        {" Agendador ", " Ativo ", "SIM"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini.ReadString(c.section, c.key, "default").toStdString(), c.expected) << c.section << "/" << c.key;
    }

    struct Missing {
        const char* section;
        const char* key;
    };
    const Missing missing[] = {
        {"Banco", "Extra"}, // the first of two same-named sections counts
        {"Banco", "no equals sign here"},
        {"Banco", "# Hash"},
        {"Banco", ""},
        {"", "orphan"}, // lines before the first section belong to none
        {"Nowhere", "Caminho"},
    };
    for (const Missing& m : missing) {
        EXPECT_EQ(ini.ReadString(m.section, m.key, "default"), "default") << m.section << "/" << m.key;
        EXPECT_FALSE(ini.ValueExists(m.section, m.key)) << m.section << "/" << m.key;
    }

    EXPECT_EQ(ini.ReadSections(), QStringList({"Banco", "Agendador"}));
    EXPECT_EQ(ini.ReadSection("banco"), QStringList({"Caminho", "Relatorios", "Aut", "Empty", "Expr"}));
    EXPECT_EQ(ini.ReadSectionValues("BANCO"),
              QStringList({"Caminho=/srv/dados", "Relatorios=  /srv/rel  ", "Aut=S", "Empty=", "Expr=a=b"}));
    EXPECT_TRUE(ini.ValueExists("banco", "empty"));
}

TEST_F(IniFileTest, missingFileReadsAsEmptyAndIsNotCreatedByReadsOrRemovals)
{
    TIniFile ini(path());
    EXPECT_EQ(ini.ReadString("A", "B", "x"), "x");
    EXPECT_EQ(ini.ReadInteger("A", "B", 7), 7);
    EXPECT_TRUE(ini.ReadBool("A", "B", true));
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    EXPECT_FALSE(ini.SectionExists("A"));
    ini.EraseSection("A");
    ini.DeleteKey("A", "B");
    EXPECT_FALSE(QFile::exists(path()));
}

TEST(StrToInt, acceptsTheUsualIntegerForms)
{
    struct Case {
        const char* text;
        std::optional<qint32> expected;
    };
    const Case cases[] = {
        {"12", 12},
        {"+5", 5},
        {"-7", -7},
        {"  42", 42},
        {"007", 7},
        {"$1F", 31},
        {"$1f", 31},
        {"0x1F", 31},
        {"0X1f", 31},
        {"x1F", 31},
        {"X10", 16},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"$80000000", qint32(0x80000000u)},
        {"$100000000", std::nullopt},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"-2147483648", qint32(-2147483647 - 1)},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"12 ", std::nullopt},
        {"1 2", std::nullopt},
        {"1.5", std::nullopt},
        {"abc", std::nullopt},
        {"$G1", std::nullopt},
        {"--1", std::nullopt},
        {"\xd9\xa3", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(strToInt(QString::fromUtf8(c.text)), c.expected) << '"' << c.text << '"';
}

TEST_F(IniFileTest, readIntegerAndReadBoolFallBackOnTextThatIsNoInteger)
{
    writeBytes("[S]\nHex=$1F\nC=0x10\nPadded=  12  \nBad=12abc\nOne=1\nZero=0\nTwo=2\nWord=True\n");
    const TIniFile ini(path());
    EXPECT_EQ(ini.ReadInteger("S", "Hex", -1), 31);
    EXPECT_EQ(ini.ReadInteger("S", "C", -1), 16);
    EXPECT_EQ(ini.ReadInteger("S", "Padded", -1), 12);
    EXPECT_EQ(ini.ReadInteger("S", "Bad", -1), -1);
    EXPECT_EQ(ini.ReadInteger("S", "Missing", -1), -1);
    EXPECT_TRUE(ini.ReadBool("S", "One", false));
    EXPECT_FALSE(ini.ReadBool("S", "Zero", true));
    EXPECT_TRUE(ini.ReadBool("S", "Two", false));
    EXPECT_FALSE(ini.ReadBool("S", "Word", false)); // not an integer: the default
    EXPECT_TRUE(ini.ReadBool("S", "Word", true));
}

TEST_F(IniFileTest, writesKeepEveryOtherLineByteForByte)
{
    // BOM, CR LF, a comment, a line of binary junk and a Latin-1 line must survive a write untouched.
    const QByteArray original = QByteArray("\xEF\xBB\xBF; keep me\r\n[Banco]\r\nCAMINHO=/old\r\n")
                                + QByteArray("\x00\xFF\xFE junk\r\n", 10)
                                + QByteArray("Pasta=Relat\xF3rios\r\n\r\n[Other]\r\nA=1");
    writeBytes(original);
    TIniFile ini(path());
    EXPECT_EQ(ini.ReadString("Banco", "Pasta", ""), QStringLiteral("Relatórios"));

    ini.WriteString("banco", "caminho", "/new");   // existing key: its spelling stays
    ini.WriteString("BANCO", "Novo", "valor ção"); // new key: after the section's last line
    ini.WriteInteger("Other", "B", -3);            // after a last line without line break
    ini.WriteBool("Fresh", "On", true);            // new section at the end

    const QByteArray expected = QByteArray("\xEF\xBB\xBF; keep me\r\n[Banco]\r\nCAMINHO=/new\r\n")
                                + QByteArray("\x00\xFF\xFE junk\r\n", 10)
                                + QByteArray("Pasta=Relat\xF3rios\r\nNovo=valor \xC3\xA7\xC3\xA3o\r\n\r\n[Other]\r\n"
                                             "A=1\r\nB=-3\r\n\r\n[Fresh]\r\nOn=1\r\n");
    EXPECT_EQ(readBytes(), expected);
    EXPECT_EQ(ini.ReadString("BANCO", "CAMINHO", ""), "/new");
    EXPECT_EQ(ini.ReadInteger("other", "b", 0), -3);
    EXPECT_TRUE(ini.ReadBool("fresh", "on", false));
}

TEST_F(IniFileTest, valuesReadBackAsWritten)
{
    TIniFile ini(path());
    const QString values[] = {
        "",      "plain",           "  padded  ",          "\"quoted\"",  "'single'",   "\"",
        "a=b;c", "[not a section]", "Relatórios ção 日本", "tab\tinside", "trailing\t",
    };
    int n = 0;
    for (const QString& value : values)
        ini.WriteString("Values", QStringLiteral("K%1").arg(n++), value);
    n = 0;
    const TIniFile other(path()); // a second object sees the file as written
    for (const QString& value : values)
        EXPECT_EQ(other.ReadString("values", QStringLiteral("k%1").arg(n++), "default"), value);
    EXPECT_EQ(other.ReadSection("Values").size(), n);
}

TEST_F(IniFileTest, refusedWritesLeaveTheFileUnchanged)
{
    writeBytes("[A]\nK=1\n");
    TIniFile ini(path());
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"A", "K", "line\nbreak"}, {"A", "K", "cr\rhere"}, {"A", "K=X", "1"}, {"A", "", "1"}, {"A", "   ", "1"},
        {"A", "[B]", "1"},         {"A", ";K", "1"},       {"A]", "K", "1"},  {"", "K", "1"}, {"A\nB", "K", "1"},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), EIniFileException)
            << c.section << "/" << c.key << "/" << c.value;
    }
    EXPECT_THROW(ini.WriteString("A", "K", QStringLiteral("nul") + QChar(0)), EIniFileException);
    EXPECT_EQ(readBytes(), "[A]\nK=1\n");
}

TEST_F(IniFileTest, failedWritesNameTheFileAndChangeNothing)
{
    TIniFile inMissingFolder(m_dir.filePath("no/such/folder/x.ini"));
    try {
        inMissingFolder.WriteString("A", "B", "C");
        FAIL() << "no exception";
    } catch (const EIniFileException& e) {
        EXPECT_TRUE(e.message().contains("no/such/folder/x.ini")) << e.message().toStdString();
    }

    // A name that exists but is no readable file: reads give defaults, writes must not replace it.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.ini"));
    TIniFile folder(path("folder.ini"));
    EXPECT_EQ(folder.ReadString("A", "B", "d"), "d");
    EXPECT_THROW(folder.WriteString("A", "B", "C"), EIniFileException);
    EXPECT_THROW(folder.EraseSection("A"), EIniFileException);
    EXPECT_TRUE(QFileInfo(path("folder.ini")).isDir());
}

TEST_F(IniFileTest, filesThatHoldNoSettingsAreRefusedNotReadAsEmpty)
{
    // Over the cap (a sparse file: no disk needed), a named pipe that would block, a device that
    // would never end.
    {
        QFile big(path("big.ini"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(16 * 1024 * 1024 + 1));
    }
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.ini")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", path("zero.ini")));
    for (const char* name : {"big.ini", "fifo.ini", "zero.ini"}) {
        SCOPED_TRACE(name);
        TIniFile ini(path(name));
        try {
            ini.ReadString("A", "B", "d");
            ADD_FAILURE() << "no exception";
        } catch (const EIniFileException& e) {
            EXPECT_TRUE(e.message().startsWith("Unable to read \"" + path(name) + "\": ")) << e.message().toStdString();
        }
        EXPECT_THROW(ini.WriteString("A", "B", "C"), EIniFileException);
    }
}

TEST_F(IniFileTest, writeOnAFullDiskRaisesAndKeepsTheFile)
{
    FullDisk disk;
    TESSARY_NEED_FULL_DISK(disk);
    TIniFile ini(disk.path("tessary.ini"));
    ini.WriteString("BANCO", "CAMINHO", "/srv/dados");
    disk.fill();
    try {
        ini.WriteString("BANCO", "RELATORIOS", "/srv/relatorios");
        ADD_FAILURE() << "no exception";
    } catch (const EIniFileException& e) {
        EXPECT_TRUE(e.message().endsWith("No space left on device")) << e.message().toStdString();
    }
    EXPECT_EQ(ini.ReadSectionValues("BANCO"), QStringList{"CAMINHO=/srv/dados"});
}

TEST_F(IniFileTest, writeReplacesTheFileWholeAndKeepsItsPermissions)
{
    writeBytes("[A]\nK=1\n");
    ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    TIniFile ini(path());
    for (int i = 0; i < 20; ++i)
        ini.WriteInteger("A", "K", i);
    EXPECT_EQ(readBytes(), "[A]\nK=19\n");
    const auto ownerGroupOther = QFileDevice::Permissions(0x7077);
    EXPECT_EQ(QFile::permissions(path()) & ownerGroupOther, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Nothing but the file itself is left in the folder: no temporary files.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList({"settings.ini"}));
}

TEST_F(IniFileTest, eraseSectionAndDeleteKeyRemoveEveryOccurrence)
{
    writeBytes("[A]\n; about A\nK=1\nK=2\nL=3\n\n[B]\nK=4\n[a]\nM=5\n");
    TIniFile ini(path());
    ini.DeleteKey("a", "k");
    EXPECT_FALSE(ini.ValueExists("A", "K"));
    EXPECT_EQ(ini.ReadString("A", "L", ""), "3");
    EXPECT_EQ(readBytes(), "[A]\n; about A\nL=3\n\n[B]\nK=4\n[a]\nM=5\n");

    ini.EraseSection("A");
    EXPECT_EQ(readBytes(), "[B]\nK=4\n");
    EXPECT_FALSE(ini.SectionExists("a"));
    EXPECT_EQ(ini.ReadString("B", "K", ""), "4");

    ini.DeleteKey("B", "K");
    EXPECT_FALSE(ini.SectionExists("B")); // a section without keys does not count as existing
    EXPECT_EQ(ini.ReadSections(), QStringList({"B"}));
}

TEST_F(IniFileTest, brokenFilesReadWhatTheyCan)
{
    QByteArray junk;
    for (int i = 0; i < 4096; ++i)
        junk.append(char((i * 7919 + 13) % 256));
    writeBytes(junk + QByteArray("\n[Good]\nKey=value\n[Unclosed\nX=1\n") + junk);
    TIniFile ini(path());
    EXPECT_EQ(ini.ReadString("Good", "Key", ""), "value");
    EXPECT_EQ(ini.ReadString("Unclosed", "X", ""), "1");
    ini.ReadSections();
    ini.WriteString("Good", "Key", "new");
    EXPECT_EQ(ini.ReadString("Good", "Key", ""), "new");
    const QByteArray after = readBytes(); // the junk is still there, untouched
    EXPECT_TRUE(after.startsWith(junk));
    EXPECT_GT(after.lastIndexOf(junk), 0);
}

TEST_F(IniFileTest, listsFillStringsAfterClearingThem)
{
    writeBytes("[One]\nA=1\nB=2\n[Two]\nC=3\n");
    const TIniFile ini(path());
    TStringList list;
    list.Add("left over");
    ini.ReadSection("one", &list);
    EXPECT_EQ(list.toStringList(), QStringList({"A", "B"}));
    ini.ReadSections(&list);
    EXPECT_EQ(list.toStringList(), QStringList({"One", "Two"}));
    ini.ReadSectionValues("Two", &list);
    EXPECT_EQ(list.toStringList(), QStringList({"C=3"}));
    ini.ReadSection("none", &list);
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
