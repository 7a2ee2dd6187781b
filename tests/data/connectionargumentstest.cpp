/*
 * Checks how ConnectionArguments turns up to seven positional texts (database, user, password,
 * host, reports folder, port and protocol, in that order) into a ConnectionSettings and a reports
 * folder. The fixture writes a properties file and a stored connection, and each apply copies the
 * stored settings before the arguments overwrite them, so every test can compare against what was
 * stored. The tests pin the keep-or-empty markers, the Firebird protocol mapping and deciphering
 * under AUT. They also pin the order of the steps: an exception leaves the earlier steps done and
 * the later ones undone.
 */
#include "data/connectionarguments.h"
#include "data/crypt.h"
#include "data/datasettings.h"
#include "platform/base/errors.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class ConnectionArgumentsTest : public ::testing::Test
{
protected:
    // Every test starts from these values, so an expected value equal to a member of `stored`
    // means the argument kept that value.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        datFile = dir.filePath(QStringLiteral("tessary.dat"));
        QFile f(datFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // These two CRLF-separated lines become connection.properties in place of the stored
        // controls_cp=GET_ACP, which shows the file replaces the list rather than merging into it.
        f.write("codepage=UTF8\r\ncontrols_cp=CP_UTF16\r\n");
        f.close();
        stored.hostName = QStringLiteral("localhost");
        stored.protocol = QStringLiteral("firebirdd-2.5");
        stored.database = QStringLiteral("/srv/tessary.fdb");
        stored.user = QStringLiteral("SYSDBA");
        stored.password = QStringLiteral("masterkey");
        stored.catalog = QStringLiteral("public");
        stored.port = 3050;
        stored.properties = {QStringLiteral("controls_cp=GET_ACP")};
    }

    // Applies the arguments to a copy of `stored`; reports folder starts as the ini's value.
    void apply(const QStringList& args, bool aut = false)
    {
        // Resetting from `stored` on every call lets one test apply several argument lists without
        // one leaking into the next.
        connection = stored;
        reports = QStringLiteral("/ini/relatorios");
        ConnectionArguments(args).apply(connection, reports, aut, PasswordSettings::defaultCipherKey, datFile);
    }

    QTemporaryDir dir;
    QString datFile;
    ConnectionSettings stored;
    ConnectionSettings connection;
    QString reports;
};

// Builds the argument list from UTF-8 literals, so non-ASCII arguments keep their characters.
QStringList args(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* a : list)
        out.append(QString::fromUtf8(a));
    return out;
}

} // namespace

TEST_F(ConnectionArgumentsTest, XKeepsOrEmptiesAndAtSignsBecomeBlanks)
{
    // Positions are database, user, password, host, reports, port, protocol: "X" keeps the stored
    // value and "x" empties it, and the catalog, which has no argument, comes out empty.
    apply(args({"/dados@firma/base.fdb", "SYSDBA", "x", "X", "/rel", "X", "X"}));
    EXPECT_EQ(connection.database, QStringLiteral("/dados firma/base.fdb"));
    EXPECT_EQ(connection.user, QStringLiteral("SYSDBA"));
    EXPECT_EQ(connection.password, QString());
    EXPECT_EQ(connection.hostName, stored.hostName);
    EXPECT_EQ(connection.port, stored.port);
    EXPECT_EQ(connection.protocol, stored.protocol);
    EXPECT_EQ(connection.catalog, QString());
    EXPECT_EQ(connection.properties,
              QStringList({QStringLiteral("codepage=UTF8"), QStringLiteral("controls_cp=CP_UTF16")}));
    EXPECT_EQ(reports, QStringLiteral("/rel"));

    // The markers swap places here: "X" on the database keeps it, "x" on the user empties it, and
    // the port text 5432 is converted to a number.
    apply(args({"X", "x", "segredo", "db.local", "X", "5432", "postgresql-7"}));
    EXPECT_EQ(connection.database, stored.database);
    EXPECT_EQ(connection.user, QString());
    EXPECT_EQ(connection.password, QStringLiteral("segredo"));
    EXPECT_EQ(connection.hostName, QStringLiteral("db.local"));
    EXPECT_EQ(connection.port, 5432);
    EXPECT_EQ(connection.protocol, QStringLiteral("postgresql-7"));
    // The reports folder has no "X" rule.
    EXPECT_EQ(reports, QStringLiteral("X"));
}

TEST_F(ConnectionArgumentsTest, OldFirebirdProtocolIsMapped)
{
    const struct {
        const char* given;
        const char* expected;
    } cases[] = {
        {"FireBird-1.5", "firebird-2.1"},
        {"firebird-1.5", "firebird-2.1"},
        {"firebirdd-1.5", "firebirdd-1.5"}, // not the text "firebird-1.5"
        {"sqlite-3", "sqlite-3"},
    };
    // Only the first two cases match the text firebird-1.5 regardless of case, and both become
    // firebird-2.1.
    for (const auto& c : cases) {
        apply(args({"db", "u", "p", "h", "r", "1", c.given}));
        EXPECT_EQ(connection.protocol, QString::fromLatin1(c.expected)) << c.given;
    }
}

TEST_F(ConnectionArgumentsTest, EncipheredPasswordWithAut)
{
    // A fixed start byte of 77 makes the enciphered text repeatable instead of depending on a
    // random start.
    const QString enciphered =
        Crypt(QStringLiteral("C"), QStringLiteral("segredo"), PasswordSettings::defaultCipherKey, 77);
    apply({QStringLiteral("db"), QStringLiteral("u"), enciphered, QStringLiteral("h"), QStringLiteral("r"),
           QStringLiteral("1"), QStringLiteral("sqlite-3")},
          true);
    EXPECT_EQ(connection.password, QStringLiteral("segredo"));
    // Without AUT the text is the password itself.
    apply({QStringLiteral("db"), QStringLiteral("u"), enciphered, QStringLiteral("h"), QStringLiteral("r"),
           QStringLiteral("1"), QStringLiteral("sqlite-3")});
    EXPECT_EQ(connection.password, enciphered);
}

TEST_F(ConnectionArgumentsTest, FailuresStopTheLaterSteps)
{
    // Only two arguments: host and protocol become empty, then the empty port fails.
    EXPECT_THROW(apply(args({"db", "u"})), EConvertError);
    // The missing host and protocol read as empty before the port conversion throws, so the
    // password, the properties and the reports folder are never reached.
    EXPECT_EQ(connection.hostName, QString());
    EXPECT_EQ(connection.protocol, QString());
    EXPECT_EQ(connection.database, QStringLiteral("db"));
    EXPECT_EQ(connection.password, stored.password);
    EXPECT_EQ(connection.properties, stored.properties);
    EXPECT_EQ(reports, QStringLiteral("/ini/relatorios"));

    // A password the cipher cannot read, with AUT.
    EXPECT_THROW(apply(args({"db", "u", "ZZ", "h", "r", "1", "firebird-1.5"}), true), EConvertError);
    EXPECT_EQ(connection.protocol, QStringLiteral("firebird-1.5")); // the mapping comes later
    EXPECT_EQ(connection.password, stored.password);

    // A missing properties file: the reports folder keeps the ini's value.
    QFile::remove(datFile);
    // The password is set before the properties file is read, and the reports folder only after
    // that read succeeds.
    EXPECT_THROW(apply(args({"db", "u", "p", "h", "/rel", "1", "sqlite-3"})), EFilerError);
    EXPECT_EQ(connection.password, QStringLiteral("p"));
    EXPECT_EQ(reports, QStringLiteral("/ini/relatorios"));

    // A properties file that is no regular file fails at once with the reason, where reading it
    // would block the start for ever (a named pipe) or fill the memory (a link to /dev/zero).
    ASSERT_EQ(::mkfifo(QFile::encodeName(datFile).constData(), 0600), 0);
    for (const bool fifo : {true, false}) {
        if (!fifo) {
            QFile::remove(datFile);
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), datFile));
        }
        try {
            apply(args({"db", "u", "p", "h", "/rel", "1", "sqlite-3"}));
            ADD_FAILURE() << "read";
        } catch (const EFilerError& e) {
            EXPECT_TRUE(e.message().contains(datFile)
                        && e.message().endsWith(QStringLiteral("it is not a regular file")))
                << e.message().toStdString();
        }
    }
}

TEST(ConnectionArguments, AreGivenOnlyWithTheFirstTwo)
{
    // given() holds only when the first two texts exist and both are non-empty; at() past the end
    // reads as an empty text, which is how missing arguments become empty fields.
    EXPECT_FALSE(ConnectionArguments({}).given());
    EXPECT_FALSE(ConnectionArguments({QStringLiteral("db")}).given());
    EXPECT_FALSE(ConnectionArguments({QStringLiteral("db"), QString()}).given());
    EXPECT_FALSE(ConnectionArguments({QString(), QStringLiteral("u")}).given());
    EXPECT_TRUE(ConnectionArguments({QStringLiteral("db"), QStringLiteral("u")}).given());
    EXPECT_EQ(ConnectionArguments({QStringLiteral("a")}).at(7), QString());
}
