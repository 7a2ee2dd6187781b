/*
 * Tests the login form and its settings helpers. The fixture builds a temporary program folder
 * with a connection properties file, an SQLite database holding one table, and a TfrmLogin bound
 * to its own TZConnection, settings file and folder. Each test drives the form by calling its
 * handlers directly: FormShow, ListChange through choose, SpeedButton2Click as OK and
 * SpeedButton1Click as Cancel, with the edits filled by type. It then checks the connection, the
 * modal result and the ini keys read back through setting. Login::storeEdits is also checked on a
 * bare Settings value, and the PostgreSQL test skips when no server is available.
 */
#include "data/login.h"

#include "data/formdados.h"

#include "platform/base/abort.h"
#include "platform/base/errors.h"
#include "platform/base/inifile.h"
#include "platform/base/language.h"
#include "platform/base/stringlist.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combobox.h"
#include "platform/controls/edit.h"
#include "platform/controls/label.h"
#include "platform/controls/userservices.h"
#include "platform/db/databaseerror.h"
#include "platform/db/zconnection.h"
#include "platform/translations/languagemanager.h"
#include "testservers.h"

#include <QApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Login::Group;

// A program folder with its connection properties file and settings file, a real SQLite database
// and the login form working on a connection of its own.
class LoginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every path below lives in this folder, so nothing can run if it could not be created.
        ASSERT_TRUE(dir.isValid());
        // The trailing slash lets file names be appended directly.
        folder = dir.path() + QLatin1Char('/');
        settingsFile = folder + QStringLiteral("tessary.ini");
        // A successful OK carries this codepage line into connection->Properties(). Removing the
        // file makes OK throw before any connection is tried.
        writeFile(QStringLiteral("tessary.dat"), "codepage=UTF8\n");
        database = folder + QStringLiteral("vendas.db");
        {
            // The scope destroys the database handle and query before removeDatabase; Qt warns
            // when a connection is removed while handles still use it. The file is left with one
            // table for the SQLite logins.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("login-setup"));
            db.setDatabaseName(database);
            ASSERT_TRUE(db.open());
            QSqlQuery(db).exec(QStringLiteral("CREATE TABLE CLIENTES (CODIGO INTEGER)"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("login-setup"));
        connection = std::make_unique<TZConnection>(nullptr);
        form = std::make_unique<TfrmLogin>(nullptr);
        // The form needs its connection, settings file and folder before FormShow reads anything.
        form->setConnection(connection.get());
        form->setSettingsFile(settingsFile);
        form->setProgramFolder(folder);
    }

    void TearDown() override
    {
        // The form is destroyed before the shared language manager is reset under it.
        form.reset();
        // The language manager is the program's: leave it as a start without login has it.
        QTemporaryDir empty;
        // Scanning an empty folder leaves only the default language, and index 0 makes it active.
        // The next test then starts with one language entry, as
        // AFirstStartShowsAdoWithDefaultsInPortuguese expects.
        LangManager().SetDefaultLanguageID(kLanguagePortugueseBrazil);
        LangManager().ScanForLangFiles(empty.path());
        LangManager().SetLanguageIndex(0);
    }

    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString setting(const QString& key) const
    {
        return TIniFile(settingsFile).ReadString(Login::kSection, key, QStringLiteral("<none>"));
    }
    void choose(int index)
    {
        form->List->SetItemIndex(index);
        // The change handler is called directly, so the kind's group loads as it would after a
        // user's pick.
        form->ListChange(form.get());
    }
    void type(const QString& host, const QString& port, const QString& db, const QString& schema, const QString& login,
              const QString& password)
    {
        // The port goes in as text, so an empty port only fails when OK converts it.
        form->edtHost->SetText(host);
        form->edtPort->SetText(port);
        form->edtDatabase->SetText(db);
        form->edtEsquema->SetText(schema);
        form->edtLogin->SetText(login);
        form->edtPassword->SetText(password);
    }

    QTemporaryDir dir;
    QString folder, settingsFile, database;
    // The connection and form are declared after dir, so they are destroyed before the temporary
    // folder is removed.
    std::unique_ptr<TZConnection> connection;
    std::unique_ptr<TfrmLogin> form;
};

TEST_F(LoginTest, AFirstStartShowsAdoWithDefaultsInPortuguese)
{
    form->FormShow(form.get());
    EXPECT_EQ(form->List->ItemIndex(), 0);
    // The list offers 16 kinds, and ado at index 0 is picked when no vIndex is stored.
    EXPECT_EQ(form->List->Items()->Count(), 16);
    const Login::Edits e = form->edits();
    // With no settings file, every text field shows "a" and the port shows "0".
    EXPECT_EQ(e.host, QStringLiteral("a"));
    EXPECT_EQ(e.database, QStringLiteral("a"));
    EXPECT_EQ(e.login, QStringLiteral("a"));
    EXPECT_EQ(e.schema, QStringLiteral("a"));
    EXPECT_EQ(e.port, QStringLiteral("0"));
    // No language files: the list holds the default language only, and it is active.
    EXPECT_EQ(form->cbLanguage->Items()->Count(), 1);
    EXPECT_EQ(form->cbLanguage->ItemIndex(), 0);
    EXPECT_EQ(interfaceLanguage(), 1046);
    EXPECT_FALSE(QFile::exists(settingsFile)) << "showing the form writes nothing";
}

// Every kind reads the keys of the group its index is tied to, and gives the connection its own
// protocol. Each group's keys hold values naming the group, so a wrong group shows.
TEST_F(LoginTest, EachKindLoadsItsGroupAndGivesItsProtocol)
{
    TIniFile ini(settingsFile);
    // Host and Esquema hold the group's own name, so loading the wrong group shows up in the
    // compared text.
    for (const QString prefix : {"OrcaSql", "LiteSql", "MySql", "PgSql", "IbSql", "MsSql", "ADOSql", "SYSql"}) {
        ini.WriteString(Login::kSection, prefix + QStringLiteral("Host"), prefix + QStringLiteral("-host"));
        ini.WriteString(Login::kSection, prefix + QStringLiteral("Esquema"), prefix + QStringLiteral("-schema"));
    }
    // Only PgSqlPort is stored, so the other kinds show their group's default port (for example
    // 3306 for MySql and 3050 for IbSql).
    ini.WriteInteger(Login::kSection, QStringLiteral("PgSqlPort"), 6543);
    QFile::remove(folder + QStringLiteral("tessary.dat")); // every OK below stops before connecting

    const struct {
        int index;
        const char* item;
        const char* protocol;
        const char* host;   // nullptr: the edits keep their text
        const char* schema; // "" when the kind does not load one
        const char* port;
    } cases[] = {
        {0, "ado", "ado", "ADOSql-host", "ADOSql-schema", "0"},
        {1, "mssql", "mssql", "MsSql-host", "MsSql-schema", "0"},
        {2, "sybase", "sybase", "SYSql-host", "SYSql-schema", "0"},
        {3, "mysql", "mysql-4.1", "MySql-host", "", "3306"},
        {4, "postgresql", "postgresql-7", "PgSql-host", "PgSql-schema", "6543"},
        {5, "interbase", "interbase-6", "IbSql-host", "", "3050"},
        {6, "firebird", "firebird-2.1", "IbSql-host", "", "3050"},
        {7, "firebirdd", "firebirdd-2.1", "IbSql-host", "", "3050"},
        {8, "firebird-2.5", "firebirdd-2.5", "LiteSql-host", "", "0"},
        {9, "sqlite", "sqlite", "LiteSql-host", "", "0"},
        {10, "sqlite-3", "sqlite-3", "OrcaSql-host", "OrcaSql-schema", "0"},
        {11, "oracle", "oracle", "SYSql-host", "SYSql-schema", "0"},
        {12, "ASA7", "ASA7", nullptr, "", "0"},
        {15, "ASA12", "ASA12", nullptr, "", "0"},
    };
    for (const auto& c : cases) {
        // The edits are reset on each round. The ASA kinds load no host, so their row expects
        // "typed" to survive.
        form->edtHost->SetText(QStringLiteral("typed"));
        form->edtPort->SetText(QStringLiteral("0"));
        choose(c.index);
        SCOPED_TRACE(c.item);
        EXPECT_EQ(form->List->Items()->Strings(c.index), QLatin1String(c.item));
        EXPECT_EQ(form->edtHost->Text(), c.host ? QLatin1String(c.host) : QLatin1String("typed"));
        EXPECT_EQ(form->edtEsquema->Text(), QLatin1String(c.schema));
        EXPECT_EQ(form->edtPort->Text(), QLatin1String(c.port));
        // OK fails on the missing properties file, yet the protocol is already set, so the
        // protocol is given before the failing step.
        EXPECT_THROW(form->SpeedButton2Click(form.get()), EComponentModelError);
        EXPECT_EQ(connection->Protocol(), QLatin1String(c.protocol));
    }
    // None of the failed OKs above wrote the index key.
    EXPECT_EQ(setting(QStringLiteral("vIndex")), QStringLiteral("<none>")) << "a failed OK keeps nothing";
}

// What OK keeps of each kind: the columns the kind's row names, in the group of its index.
TEST(LoginSettings, OkKeepsTheFieldsOfTheKindInItsGroup)
{
    // The fields go in the order host, port, database, schema, login. The port text "99" matches
    // the number passed to storeEdits.
    const Login::Edits typed{QStringLiteral("h"), QStringLiteral("99"), QStringLiteral("d"), QStringLiteral("s"),
                             QStringLiteral("l")};
    const struct {
        int index;
        Group group;
        bool port;
        bool schema;
    } cases[] = {
        {0, Group::ADOSql, false, true},  {1, Group::MsSql, true, true},    {2, Group::SYSql, false, true},
        {3, Group::MySql, true, false},   {4, Group::PgSql, true, false},   {7, Group::IbSql, true, false},
        {8, Group::LiteSql, true, false}, {10, Group::OrcaSql, true, true}, {11, Group::SYSql, false, true},
    };
    for (const auto& c : cases) {
        Login::Settings settings;
        // Only the group tied to the index is touched; index 11, like index 2, writes SYSql.
        Login::storeEdits(settings, c.index, typed, 99);
        const Login::GroupSettings kept = settings.group(c.group);
        SCOPED_TRACE(c.index);
        EXPECT_EQ(kept.host, QStringLiteral("h"));
        EXPECT_EQ(kept.database, QStringLiteral("d"));
        EXPECT_EQ(kept.login, QStringLiteral("l"));
        // Kinds whose row keeps no port leave the group default. For example, ADOSql at index 0
        // compares against groupDefaultPort, not 99.
        EXPECT_EQ(kept.port, c.port ? 99 : Login::groupDefaultPort(c.group));
        // "a" is the schema default, the same text a first start shows.
        EXPECT_EQ(kept.schema, c.schema ? QStringLiteral("s") : QStringLiteral("a"));
        // Exactly one group entry is created for each kind.
        EXPECT_EQ(settings.groups.size(), 1);
    }
    Login::Settings none;
    // Index 14 writes into no group at all.
    Login::storeEdits(none, 14, typed, 99);
    EXPECT_TRUE(none.groups.isEmpty()) << "ASA9 keeps no group";
}

TEST_F(LoginTest, OkAgainstSqliteConnectsOnceKeepsTheSettingsAndDisconnects)
{
    // English becomes a second list entry. The stored 1046 picks entry 0.
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(TESSARY_LANGUAGES_DIR "/english.lng"), folder + QStringLiteral("english.lng")));
    TIniFile(settingsFile).WriteInteger(Login::kSection, QStringLiteral("Idioma"), 1046);
    form->FormShow(form.get());
    EXPECT_EQ(form->cbLanguage->ItemIndex(), 0);
    // The language chosen in the list is kept in Idioma for the next start.
    form->cbLanguage->SetItemIndex(1);
    form->cbLanguageChange(form.get());
    // Index 10 is sqlite-3, which saves into the OrcaSql group. The schema "main" becomes the
    // connection's catalog.
    choose(10);
    type(QString(), QStringLiteral("0"), database, QStringLiteral("main"), QStringLiteral("maria"), QString());
    // No exception is expected here: the connection opens with the typed values, the settings are
    // written, and it is closed again.
    form->SpeedButton2Click(form.get());

    EXPECT_FALSE(connection->Connected()) << "after a login the connection is left closed";
    EXPECT_EQ(connection->Protocol(), QStringLiteral("sqlite-3"));
    EXPECT_EQ(connection->Database(), database);
    EXPECT_EQ(connection->Catalog(), QStringLiteral("main"));
    EXPECT_EQ(connection->Properties()->Values(QStringLiteral("codepage")), QStringLiteral("UTF8"));
    EXPECT_EQ(form->ModalResult(), ModalResults::mrOk);
    EXPECT_FALSE(form->cancelled());
    EXPECT_EQ(setting(QStringLiteral("OrcaSqlDatabase")), database);
    EXPECT_EQ(setting(QStringLiteral("OrcaSqlEsquema")), QStringLiteral("main"));
    EXPECT_EQ(setting(QStringLiteral("vUser")), QStringLiteral("maria"));
    EXPECT_EQ(setting(QStringLiteral("vIndex")), QStringLiteral("10"));
    // Choosing entry 1 stored 1033 even though 1046 was read at start.
    EXPECT_EQ(setting(QStringLiteral("Idioma")), QStringLiteral("1033"));
    // PgSqlPort was never written in this test, yet it reads 5432, so OK writes every group, with
    // defaults for the untouched ones.
    EXPECT_EQ(setting(QStringLiteral("PgSqlPort")), QStringLiteral("5432")) << "other groups keep their values";

    // A second start shows what was kept, the language chosen first.
    TfrmLogin again(nullptr);
    // The second form has no connection; showing it needs only the settings file and folder.
    again.setSettingsFile(settingsFile);
    again.setProgramFolder(folder);
    again.FormShow(&again);
    EXPECT_EQ(again.cbLanguage->ItemIndex(), 1);
    EXPECT_EQ(interfaceLanguage(), 1033);
    // After a second FormShow, the list and edits still show the kind kept by the first form's OK.
    again.FormShow(&again);
    EXPECT_EQ(again.List->ItemIndex(), 10);
    EXPECT_EQ(again.edtDatabase->Text(), database);
}

TEST_F(LoginTest, AFailedOkKeepsNothingAndLeavesTheFormOpen)
{
    form->FormShow(form.get());
    choose(9);
    // An empty port, then a database file that does not exist.
    type(QString(), QString(), database, QString(), QStringLiteral("maria"), QString());
    // An empty port fails its integer conversion before any database is opened.
    EXPECT_THROW(form->SpeedButton2Click(form.get()), EConvertError);
    type(QString(), QStringLiteral("0"), folder + QStringLiteral("nada.db"), QString(), QStringLiteral("maria"),
         QString());
    // A missing database file makes the login fail rather than create the file, and no settings
    // file appears.
    EXPECT_THROW(form->SpeedButton2Click(form.get()), EDatabaseError);
    EXPECT_FALSE(QFile::exists(settingsFile));
    EXPECT_EQ(form->ModalResult(), ModalResults::mrNone);
    bool canClose = true;
    // After failed OKs, the close query keeps the form open.
    form->FormCloseQuery(form.get(), canClose);
    EXPECT_FALSE(canClose) << "only OK and Cancel leave the form";
    quint16 key = 0x73;
    form->FormKeyDown(form.get(), key, TShiftState(Input::ssAlt));
    // With Alt held, the key handler sets the key code to zero so the form does not close.
    EXPECT_EQ(key, 0) << "Alt+F4 is swallowed";

    // Cancel marks the form cancelled, and only after that does the close query let it go.
    form->SpeedButton1Click(form.get());
    EXPECT_TRUE(form->cancelled());
    form->FormCloseQuery(form.get(), canClose);
    EXPECT_TRUE(canClose);
}

TEST_F(LoginTest, AWrongPasswordAgainstPostgresqlKeepsNothing)
{
    const TestServer pg = TestServer::postgres();
    // The missing field says which connection detail was absent.
    if (!pg.available())
        GTEST_SKIP() << pg.missing.toStdString();
    form->FormShow(form.get());
    choose(4);
    type(pg.host, QString::number(pg.port), pg.database, QStringLiteral("public"), pg.user,
         pg.password + QStringLiteral("-wrong"));
    // A rejected password leaves the connection closed and writes no settings file.
    EXPECT_THROW(form->SpeedButton2Click(form.get()), EDatabaseError);
    EXPECT_FALSE(connection->Connected());
    EXPECT_FALSE(QFile::exists(settingsFile));

    // The right password: connected once, kept without the schema, which was the catalog.
    form->edtPassword->SetText(pg.password);
    form->SpeedButton2Click(form.get());
    // The typed schema became the catalog. PgSqlEsquema keeps the default "a" because the PgSql
    // kind saves no schema.
    EXPECT_EQ(connection->Catalog(), QStringLiteral("public"));
    EXPECT_EQ(setting(QStringLiteral("PgSqlHost")), pg.host);
    EXPECT_EQ(setting(QStringLiteral("PgSqlPort")), QString::number(pg.port));
    EXPECT_EQ(setting(QStringLiteral("PgSqlEsquema")), QStringLiteral("a"));
    EXPECT_EQ(setting(QStringLiteral("PgSqlLogin")), pg.user);
}

// The shipped language files: English is the second entry, chosen by a stored 1033, and it
// translates the form; Portuguese, the first, puts the form's own texts back.
TEST_F(LoginTest, TheLanguageListOffersTheShippedLanguages)
{
    // Both shipped files are copied; the list shows Portuguese first and English second.
    for (const char* name : {"english.lng", "portugues.lng"})
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(TESSARY_LANGUAGES_DIR "/") + QLatin1String(name), folder + QLatin1String(name)));
    TIniFile(settingsFile).WriteInteger(Login::kSection, QStringLiteral("Idioma"), 1033);
    form->FormShow(form.get());
    ASSERT_EQ(form->cbLanguage->Items()->Count(), 2);
    EXPECT_EQ(form->cbLanguage->Items()->Strings(0), QStringLiteral("Português (Brasil)"));
    EXPECT_EQ(form->cbLanguage->Items()->Strings(1), QStringLiteral("English"));
    EXPECT_EQ(form->cbLanguage->ItemIndex(), 1);
    EXPECT_EQ(interfaceLanguage(), 1033);
    // Label2 is found by name so its caption can be compared after each language change.
    auto* server = qobject_cast<TLabel*>(form->FindComponent(QStringLiteral("Label2")));
    ASSERT_TRUE(server);
    EXPECT_EQ(server->Caption(), QStringLiteral("Server:"));

    form->cbLanguage->SetItemIndex(0);
    form->cbLanguageChange(form.get());
    EXPECT_EQ(interfaceLanguage(), 1046);
    EXPECT_EQ(server->Caption(), QStringLiteral("Servidor:"));
    // Entering the list refills it and shows the first entry without changing the language.
    form->cbLanguageEnter(form.get());
    EXPECT_EQ(form->cbLanguage->ItemIndex(), 0);
    EXPECT_EQ(interfaceLanguage(), 1046);
}

// A start without arguments shows the login modally; Cancel there marks the data module so the
// start ends, and no connection is tried.
TEST_F(LoginTest, CancelOnTheLoginShownAtStartEndsTheStart)
{
    // The login service is saved here and restored after the start, so later tests see the
    // original.
    const auto saved = userServices().login;
    installLoginForm();
    setFormDados(new TFormDados(nullptr));
    bool shown = false;
    // DataModuleCreate shows the login modally and blocks. This zero timer fires from inside that
    // modal loop, finds the modal TfrmLogin and clicks Cancel on it.
    QTimer::singleShot(0, [&shown] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* login = qobject_cast<TfrmLogin*>(TControl::controlOf(w)); login && login->isModal()) {
                shown = true;
                login->SpeedButton1->Click();
            }
        }
    });
    // An empty argument list is a start without arguments, which shows the login.
    FormDados()->DataModuleCreate({}, folder);
    userServices().login = saved;
    EXPECT_TRUE(shown);
    EXPECT_TRUE(FormDados()->loginCancelled);
    EXPECT_FALSE(FormDados()->VConnection()->Connected());
    // The data module was created with no owner, so the test deletes it.
    delete FormDados();
}

} // namespace
