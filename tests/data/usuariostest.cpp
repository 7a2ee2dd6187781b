#include "data/adminpassword.h"
#include "data/crypt.h"
#include "data/datasettings.h"
#include "data/formdados.h"
#include "data/frmsenhap.h"
#include "data/usuarios.h"
#include "platform/dbcontrols/dbgrid.h"

#include "platform/base/abort.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/edit.h"
#include "platform/controls/label.h"
#include "platform/controls/userservices.h"
#include "platform/db/clientdataset.h"
#include "platform/db/databaseerror.h"
#include "platform/db/field.h"
#include "platform/db/fielddefs.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr quint8 kScrambleByte = PasswordSettings::defaultScrambleByte;

// Writes a password file as older versions did: "PASSWORD" scrambled, "INSERT", nothing else.
void writeOldPasswordFile(const QString& path, const QString& clear, const QString& insert)
{
    TClientDataSet old;
    old.FieldDefs()->Add(QStringLiteral("PASSWORD"), Db::ftString, 10);
    old.FieldDefs()->Add(QStringLiteral("INSERT"), Db::ftString, 1);
    old.CreateDataSet();
    old.Append();
    old.FieldByName(QStringLiteral("PASSWORD"))->SetAsString(scramblePassword(clear, kScrambleByte));
    old.FieldByName(QStringLiteral("INSERT"))->SetAsString(insert);
    old.Post();
    old.SaveToFile(path);
}

TEST(AdminPassword, HashesAreSaltedComparedInCapitalsAndMalformedOnesMatchNothing)
{
    const QString stored = AdminPassword::hash(QStringLiteral("Segredo"), 1000);
    EXPECT_TRUE(stored.startsWith(QLatin1String("pbkdf2-sha256$1000$")));
    EXPECT_FALSE(stored.contains(QLatin1String("SEGREDO")));
    EXPECT_NE(stored, AdminPassword::hash(QStringLiteral("Segredo"), 1000)) << "a fresh salt each time";
    EXPECT_TRUE(AdminPassword::verify(QStringLiteral("SEGREDO"), stored));
    EXPECT_TRUE(AdminPassword::verify(QStringLiteral("segredo"), stored));
    EXPECT_FALSE(AdminPassword::verify(QStringLiteral("SEGREDO1"), stored));
    EXPECT_FALSE(AdminPassword::verify(QString(), stored));
    const QStringList parts = stored.split(QLatin1Char('$'));
    const QString tail = parts[2] + QLatin1Char('$') + parts[3];
    const QStringList malformed = {QString(),
                                   QStringLiteral("SEGREDO"),
                                   QStringLiteral("md5$1000$") + tail,
                                   parts[0] + QStringLiteral("$0$") + tail,
                                   parts[0] + QStringLiteral("$999999999$") + tail,
                                   parts[0] + QStringLiteral("$1000$$") + parts[3],
                                   stored + QStringLiteral("$x")};
    for (const QString& bad : malformed)
        EXPECT_FALSE(AdminPassword::verify(QString(), bad) || AdminPassword::verify(QStringLiteral("SEGREDO"), bad))
            << bad.toStdString();
    EXPECT_GT(AdminPassword::kHashFieldSize, AdminPassword::hash(QStringLiteral("x")).size());
}

TEST(AdminPassword, AnOldScrambledFileIsUpgradedOnceWhenOpened)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("parametros.cds"));
    // Set in small letters in an older users window, which the prompt could never match.
    writeOldPasswordFile(path, QStringLiteral("abc"), QStringLiteral("S"));

    TClientDataSet file;
    AdminPassword::openFile(file, path, kScrambleByte);
    const QString stored = AdminPassword::storedHash(file);
    EXPECT_TRUE(AdminPassword::verify(QStringLiteral("ABC"), stored));
    EXPECT_EQ(file.FieldByName(QStringLiteral("PASSWORD"))->AsString(), QString());
    EXPECT_EQ(file.FieldByName(QStringLiteral("INSERT"))->AsString(), QStringLiteral("S"));
    file.Close();

    // On disk: no scrambled password left, and a second open keeps the same hash.
    TClientDataSet reread;
    reread.LoadFromFile(path);
    EXPECT_EQ(reread.RecordCount(), 1);
    EXPECT_EQ(reread.FieldByName(QStringLiteral("PASSWORD"))->AsString(), QString());
    EXPECT_EQ(reread.FieldByName(AdminPassword::kHashField)->AsString(), stored);
    reread.Close();
    AdminPassword::openFile(file, path, kScrambleByte);
    EXPECT_EQ(AdminPassword::storedHash(file), stored);

    // The shipped empty file gains the field and holds no password.
    const QString empty = dir.filePath(QStringLiteral("vazio.cds"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSARY_DEMO_DIR "/parametros.cds"), empty));
    TClientDataSet fresh;
    AdminPassword::openFile(fresh, empty, kScrambleByte);
    EXPECT_EQ(AdminPassword::storedHash(fresh), QString());
    EXPECT_EQ(fresh.RecordCount(), 1);
}

// A hash of fewer rounds than today's is replaced on the next right answer, not on a wrong one;
// the new hash opens the window as the old did.
TEST(AdminPassword, AWeakHashIsUpgradedOnTheNextRightAnswer)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("parametros.cds"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSARY_DEMO_DIR "/parametros.cds"), path));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    TClientDataSet file;
    AdminPassword::openFile(file, path, kScrambleByte);
    const QString weak = AdminPassword::hash(QStringLiteral("abc"), 1000);
    file.Edit();
    file.FieldByName(AdminPassword::kHashField)->SetAsString(weak);
    file.Post();
    file.SaveToFile();

    EXPECT_FALSE(AdminPassword::check(file, QStringLiteral("abd")));
    EXPECT_EQ(AdminPassword::storedHash(file), weak);
    ASSERT_TRUE(AdminPassword::check(file, QStringLiteral("abc")));
    const QString strong = AdminPassword::storedHash(file);
    EXPECT_TRUE(strong.startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(AdminPassword::kIterations)));
    EXPECT_GE(AdminPassword::kIterations, 600000);
    EXPECT_FALSE(AdminPassword::isWeakerThanCurrent(strong));
    file.Close();

    TClientDataSet reread;
    AdminPassword::openFile(reread, path, kScrambleByte);
    EXPECT_EQ(AdminPassword::storedHash(reread), strong);
    EXPECT_TRUE(AdminPassword::check(reread, QStringLiteral("ABC")));
    EXPECT_EQ(AdminPassword::storedHash(reread), strong) << "a current hash is left as it is";
}

// The data folder holds the users and password files; the prompt and the users window work on
// them through the data module, with every box answered here.
class UsersWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(TESSARY_DEMO_DIR "/tessary.cds"), dir.filePath(QStringLiteral("tessary.cds"))));
        ASSERT_TRUE(
            QFile::setPermissions(dir.filePath(QStringLiteral("tessary.cds")), QFile::ReadOwner | QFile::WriteOwner));
        setFormDados(new TFormDados(nullptr));
        FormDados()->CaminhoDados = dir.path();
        services->informationBox = [this](const QString& caption, const QString& message, bool) {
            boxes << caption + QStringLiteral(": ") + message;
        };
    }
    void TearDown() override { delete FormDados(); }
    QString passwordFile() const { return dir.filePath(QStringLiteral("parametros.cds")); }
    void tryPassword(TPasswordDlg& prompt, const QString& typed)
    {
        prompt.FormShow(&prompt);
        prompt.Password->SetText(typed);
        try {
            prompt.OKBtnClick(&prompt);
        } catch (const EAbort&) {
            ++refused;
        }
    }

    QTemporaryDir dir;
    TScopedUserServices services;
    QStringList boxes;
    int usersShown = 0;
    int refused = 0;
};

TEST_F(UsersWindowTest, ThePromptOpensTheUsersWindowOnlyForTheStoredPassword)
{
    TPasswordDlg prompt(nullptr);
    QObject::connect(&prompt, &TPasswordDlg::passwordAccepted, [this] { ++usersShown; });
    // An old file holding "segredo" scrambled: the prompt types capitals and still matches.
    QFile::remove(passwordFile());
    writeOldPasswordFile(passwordFile(), QStringLiteral("segredo"), QString());
    tryPassword(prompt, QStringLiteral("outra"));
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(boxes.last(), QStringLiteral("Senha: ") + TPasswordDlg::msgSenhaNaoConfere());
    EXPECT_EQ(usersShown, 0);
    tryPassword(prompt, QStringLiteral("segredo"));
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(usersShown, 1);

    // Enter in the prompt answers OK, as its default button.
    prompt.FormShow(&prompt);
    prompt.Password->SetText(QStringLiteral("SEGREDO"));
    quint16 key = 0x0D;
    prompt.FormKeyDown(&prompt, key, TShiftState());
    EXPECT_EQ(key, 0);
    EXPECT_EQ(usersShown, 2);
}

// A fresh install stores no password: the prompt asks for a new one twice, refuses an empty one and
// two that differ, then stores the salted hash and opens the users window.
TEST_F(UsersWindowTest, WithNoPasswordStoredThePromptSetsTheFirstOne)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSARY_DEMO_DIR "/parametros.cds"), passwordFile()));
    ASSERT_TRUE(QFile::setPermissions(passwordFile(), QFile::ReadOwner | QFile::WriteOwner));
    TPasswordDlg prompt(nullptr);
    QObject::connect(&prompt, &TPasswordDlg::passwordAccepted, [this] { ++usersShown; });
    auto enter = [&](const QString& typed) {
        prompt.Password->SetText(typed);
        try {
            prompt.OKBtnClick(&prompt);
        } catch (const EAbort&) {
            ++refused;
        }
    };
    prompt.FormShow(&prompt);
    EXPECT_EQ(prompt.Label1->Caption(), QStringLiteral("Nova senha de administrador:"));
    enter(QString());
    EXPECT_EQ(refused, 1);
    enter(QStringLiteral("chave"));
    EXPECT_EQ(prompt.Label1->Caption(), QStringLiteral("Confirme a nova senha:"));
    EXPECT_TRUE(prompt.Password->Text().isEmpty());
    enter(QStringLiteral("outra"));
    EXPECT_EQ(refused, 2);
    EXPECT_TRUE(boxes.last().contains(QStringLiteral("não conferem"))) << boxes.last().toStdString();
    EXPECT_EQ(prompt.Label1->Caption(), QStringLiteral("Nova senha de administrador:"));
    EXPECT_EQ(usersShown, 0);

    enter(QStringLiteral("chave"));
    enter(QStringLiteral("CHAVE"));
    EXPECT_EQ(usersShown, 1);
    EXPECT_EQ(refused, 2);

    // Stored as a hash, never in the clear; the next opening asks for it as usual.
    QFile file(passwordFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains("CHAVE"));
    EXPECT_TRUE(bytes.contains("pbkdf2-sha256"));
    file.close();
    tryPassword(prompt, QStringLiteral("errada"));
    EXPECT_EQ(refused, 3);
    EXPECT_EQ(prompt.Label1->Caption(), QStringLiteral("Entre com a Senha:"));
    tryPassword(prompt, QStringLiteral("chave"));
    EXPECT_EQ(usersShown, 2);
}

TEST_F(UsersWindowTest, TheUsersWindowSetsANewPasswordAndKeepsUsersInCapitals)
{
    writeOldPasswordFile(passwordFile(), QStringLiteral("VELHA"), QStringLiteral("N"));
    TFormUsuarios users(nullptr);
    users.DoCreate();
    users.FormShow(&users);
    EXPECT_EQ(users.DBEdit1->Text(), QString()) << "the stored password is never shown";

    // An empty name is refused with the box; a name is kept in capitals and written on close.
    users.Usuarios->Append();
    EXPECT_THROW(users.Usuarios->Post(), EAbort);
    EXPECT_EQ(boxes.value(0), QStringLiteral("!!: Not Is null User"));
    users.Usuarios->FieldByName(QStringLiteral("Usuario"))->SetAsString(QStringLiteral("maria"));
    users.Usuarios->FieldByName(QStringLiteral("caminhopadrao"))->SetAsString(QStringLiteral("/relatorios"));
    users.Usuarios->Post();

    // Closing without a new password keeps the old one; with one, it replaces it.
    bool canClose = false;
    users.FormCloseQuery(&users, canClose);
    EXPECT_TRUE(canClose);
    TClientDataSet check;
    AdminPassword::openFile(check, passwordFile(), kScrambleByte);
    EXPECT_TRUE(AdminPassword::verify(QStringLiteral("VELHA"), AdminPassword::storedHash(check)));
    check.Close();
    users.FormShow(&users);
    users.DBEdit1->SetText(QStringLiteral("nova"));
    users.FormCloseQuery(&users, canClose);
    AdminPassword::openFile(check, passwordFile(), kScrambleByte);
    EXPECT_TRUE(AdminPassword::verify(QStringLiteral("NOVA"), AdminPassword::storedHash(check)));
    EXPECT_FALSE(AdminPassword::verify(QStringLiteral("VELHA"), AdminPassword::storedHash(check)));
    EXPECT_EQ(check.FieldByName(QStringLiteral("INSERT"))->AsString(), QStringLiteral("N"));

    TClientDataSet usersFile;
    usersFile.LoadFromFile(dir.filePath(QStringLiteral("tessary.cds")));
    ASSERT_EQ(usersFile.RecordCount(), 1);
    EXPECT_EQ(usersFile.FieldByName(QStringLiteral("Usuario"))->AsString(), QStringLiteral("MARIA"));
    usersFile.Close();

    // "..." empties the current user's folder and writes the file; the grid's columns keep their
    // captions over the file read again.
    users.FormShow(&users);
    users.SpeedButton2Click(&users);
    usersFile.LoadFromFile(dir.filePath(QStringLiteral("tessary.cds")));
    EXPECT_EQ(usersFile.FieldByName(QStringLiteral("caminhopadrao"))->AsString(), QString());
    EXPECT_EQ(users.DBGrid1->columnTitles(), QStringList({QStringLiteral("User"), QStringLiteral("Path")}));
}

// The users file is read when the window is shown: made at start-up without it, the window says
// nothing (the main window has told the user already); shown, it fails on the missing file.
TEST_F(UsersWindowTest, AMissingUsersFileIsToldWhenTheWindowIsShown)
{
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("tessary.cds"))));
    TFormUsuarios users(nullptr);
    EXPECT_NO_THROW(users.DoCreate());
    EXPECT_TRUE(users.Autenticacao->Active()) << "the authentication dataset is made all the same";
    EXPECT_ANY_THROW(users.FormShow(&users));
}

// The window the start makes has no controls and has run no creation handler until it is first
// shown; shown, it is the window made whole: the users read, the authentication dataset made.
TEST_F(UsersWindowTest, TheStartsWindowMakesItsControlsWhenFirstShown)
{
    writeOldPasswordFile(passwordFile(), QStringLiteral("X"), QString());
    std::unique_ptr<TFormUsuarios> users(TFormUsuarios::withControlsOnFirstShow(nullptr));
    users->DoCreate();
    EXPECT_EQ(users->Usuarios, nullptr);
    EXPECT_EQ(users->Caption(), QStringLiteral("Usuários"));
    users->Show();
    ASSERT_NE(users->Autenticacao, nullptr);
    EXPECT_TRUE(users->Autenticacao->Active());
    EXPECT_TRUE(users->Usuarios->Active());
    EXPECT_EQ(users->DBGrid1->columnTitles(), QStringList({QStringLiteral("User"), QStringLiteral("Path")}));
    EXPECT_TRUE(users->widget()->isVisible());
    TClientDataSet* made = users->Usuarios;
    users->Hide();
    users->Show(); // made once only
    EXPECT_EQ(users->Usuarios, made);
    users->Hide();
}

TEST_F(UsersWindowTest, TheAuthenticationFileHoldsEachSecretEncipheredOnce)
{
    writeOldPasswordFile(passwordFile(), QStringLiteral("X"), QString());
    TFormUsuarios users(nullptr);
    users.DoCreate();
    QStringList messages;
    services->showMessage = [&messages](const QString& m) { messages << m; };
    bool accept = false;
    const QString target = dir.filePath(QStringLiteral("autenticacao.xml"));
    services->commonDialog = [&accept, &target](TCommonDialog& dialog) {
        if (accept)
            static_cast<TSaveDialog&>(dialog).SetFileName(target);
        return accept;
    };
    users.Autenticacao->Append();
    users.Autenticacao->FieldByName(QStringLiteral("servidor"))->SetAsString(QStringLiteral("db.local"));
    users.EdtSenha->SetText(QStringLiteral("segredo"));
    users.EdtSoapUsuario->SetText(QStringLiteral("soap"));
    users.EdtSoapSenha->SetText(QStringLiteral("s0ap"));

    // A cancelled dialog writes nothing, and says nothing.
    users.SpeedButton3Click(&users);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_FALSE(QFile::exists(QStringLiteral("Daravodad.xml")));
    EXPECT_TRUE(messages.isEmpty());

    // Saved after a second post: each secret deciphers to its clear text, not to a cipher.
    accept = true;
    users.SpeedButton3Click(&users);
    ASSERT_TRUE(QFile::exists(target));
    EXPECT_EQ(messages.value(0), QStringLiteral("Foi Gerado o Arquivo..:") + target);
    TClientDataSet saved;
    saved.LoadFromFile(target);
    ASSERT_EQ(saved.RecordCount(), 1);
    EXPECT_EQ(saved.FieldByName(QStringLiteral("servidor"))->AsString(), QStringLiteral("db.local"));
    EXPECT_EQ(Crypt(QStringLiteral("D"), saved.FieldByName(QStringLiteral("password"))->AsString()),
              QStringLiteral("segredo"));
    EXPECT_EQ(Crypt(QStringLiteral("D"), saved.FieldByName(QStringLiteral("soap_user"))->AsString()),
              QStringLiteral("soap"));
    EXPECT_EQ(Crypt(QStringLiteral("D"), saved.FieldByName(QStringLiteral("soap_password"))->AsString()),
              QStringLiteral("s0ap"));

    // A soap user of ten characters does not fit once enciphered: refused, the file unchanged.
    const QByteArray before = [&] {
        QFile f(target);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    users.EdtSoapUsuario->SetText(QStringLiteral("0123456789"));
    try {
        users.SpeedButton3Click(&users);
        ADD_FAILURE() << "a secret too long was saved";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("at most 9"))) << e.message().toStdString();
    }
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);

    // "&Key" enciphers the typed database password for the command line.
    users.Edit1->SetText(QStringLiteral("masterkey"));
    users.SpeedButton4Click(&users);
    EXPECT_EQ(users.Edit1->Text().size(), 20);
    EXPECT_EQ(Crypt(QStringLiteral("D"), users.Edit1->Text()), QStringLiteral("masterkey"));
}

} // namespace
