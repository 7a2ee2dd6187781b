#include "platform/base/language.h"
#include "platform/translations/languagecontroller.h"
#include "platform/translations/languagefile.h"
#include "platform/translations/languagemanager.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class TestFont : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER m_name)

public:
    QString m_name = QStringLiteral("Tahoma");
};

// A window and a control with the kinds of property a translation writes.
class TestControl : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER m_caption)
    Q_PROPERTY(QString Hint MEMBER m_hint)
    Q_PROPERTY(QString FieldName MEMBER m_fieldName)
    Q_PROPERTY(QObject* Font READ font)

public:
    explicit TestControl(TComponent* owner, const QString& name) : TComponent(owner) { SetName(name); }
    QObject* font() { return &m_font; }
    QString m_caption = QStringLiteral("Arquivo");
    QString m_hint = QStringLiteral("Dica");
    QString m_fieldName = QStringLiteral("NOME");
    TestFont m_font;
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

const QByteArray kEnglish = "\xEF\xBB\xBF; comment\n"
                            "[#Language]\nId=1033\nName=English\n"
                            "[Janela]\n"
                            "Caption=Window\n"
                            "Menu.Caption=&File\n"
                            "Menu.Hint=Two\\nlines\n"
                            "Menu.FieldName=NAME\n"
                            "Menu.Font.Name=Arial\n"
                            "Gone.Caption=nobody\n"
                            "Menu.NoSuchProperty=x\n"
                            "Name=Renamed\n"
                            "Menu.Name=Renamed\n"
                            "Menu.Tag=7\n";

// Leaves the program's language manager as a fresh start has it.
class LanguageTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        QTemporaryDir empty;
        LangManager().SetDefaultLanguageID(kLanguagePortugueseBrazil);
        LangManager().ScanForLangFiles(empty.path());
        LangManager().SetLanguageIndex(0);
    }
    QTemporaryDir dir;
};

TEST(LanguageFile, ReadsSectionsEscapesAndRefusesFilesWithoutALanguage)
{
    QString error;
    const auto file = TLanguageFile::parse(QString::fromUtf8(kEnglish), QStringLiteral("en.lng"), &error);
    ASSERT_TRUE(file) << error.toStdString();
    EXPECT_EQ(file->id(), 1033);
    EXPECT_EQ(file->name(), QStringLiteral("English"));
    EXPECT_EQ(file->text(QStringLiteral("JANELA"), QStringLiteral("menu.hint")), QStringLiteral("Two\nlines"));
    EXPECT_EQ(file->text(QStringLiteral("Janela"), QStringLiteral("Absent"), QStringLiteral("fb")),
              QStringLiteral("fb"));
    EXPECT_EQ(file->section(QStringLiteral("Janela")).size(), 10);

    const struct {
        const char* text;
        const char* fault;
    } broken[] = {
        {"[Janela]\nCaption=x\n", "no language identifier"},
        {"[#Language]\nId=ingles\n", "line 2"},
        {"[#Language\nId=1033\n", "line 1"},
        {"Caption=x\n[#Language]\nId=1033\n", "line 1"},
    };
    for (const auto& b : broken) {
        EXPECT_FALSE(TLanguageFile::parse(QString::fromUtf8(b.text), QStringLiteral("bad.lng"), &error)) << b.text;
        EXPECT_TRUE(error.contains(QLatin1String(b.fault)) && error.contains(QLatin1String("bad.lng")))
            << error.toStdString();
    }
}

TEST_F(LanguageTest, TheDefaultLanguageComesFirstAndItsOwnFileOnlyNamesIt)
{
    writeFile(dir.filePath(QStringLiteral("b-portugues.lng")), "[#Language]\nId=1046\nName=Português\n");
    writeFile(dir.filePath(QStringLiteral("a-english.lng")), kEnglish);
    writeFile(dir.filePath(QStringLiteral("c-broken.lng")), "[Janela]\nCaption=x\n");
    writeFile(dir.filePath(QStringLiteral("d-english-again.lng")), "[#Language]\nId=1033\nName=Other\n");
    TLanguageManager& manager = LangManager();
    manager.SetDefaultLanguageID(1046);
    manager.ScanForLangFiles(dir.path());

    ASSERT_EQ(manager.LanguageCount(), 2);
    EXPECT_EQ(manager.LanguageIDs(0), 1046);
    EXPECT_EQ(manager.LanguageNames(0), QStringLiteral("Português"));
    EXPECT_EQ(manager.LanguageIDs(1), 1033);
    EXPECT_EQ(manager.LanguageNames(1), QStringLiteral("English"));
    ASSERT_EQ(manager.scanErrors().size(), 1);
    EXPECT_TRUE(manager.scanErrors().first().contains(QLatin1String("c-broken.lng")));

    // A language that is not listed makes the default language active, and code follows it.
    manager.SetLanguageID(1045);
    EXPECT_EQ(manager.LanguageIndex(), 0);
    EXPECT_EQ(interfaceLanguage(), 1046);
    manager.SetLanguageID(1033);
    EXPECT_EQ(interfaceLanguage(), 1033);
    EXPECT_EQ(manager.text(QStringLiteral("Janela"), QStringLiteral("Caption"), QString()), QStringLiteral("Window"));
}

TEST_F(LanguageTest, AControllerTranslatesItsWindowAndPutsItsTextsBack)
{
    writeFile(dir.filePath(QStringLiteral("english.lng")), kEnglish);
    TLanguageManager& manager = LangManager();
    manager.SetDefaultLanguageID(1046);
    manager.ScanForLangFiles(dir.path());
    manager.SetLanguageID(1033);

    TestControl window(nullptr, QStringLiteral("Janela"));
    window.m_caption = QStringLiteral("Janela");
    auto* menu = new TestControl(&window, QStringLiteral("Menu"));
    // Created last, as a window does: it translates at once into the active language.
    auto* controller = new TLanguageController(&window, QStringLiteral("Janela"), {QStringLiteral("*.FieldName")});
    // Lines that name no control or no text property are passed over (a language file may not
    // rename a window or change anything but its texts), and listed for the file's author.
    EXPECT_EQ(controller->unresolved(*manager.activeFile()),
              QStringList({QStringLiteral("Gone.Caption"), QStringLiteral("Menu.NoSuchProperty"),
                           QStringLiteral("Name"), QStringLiteral("Menu.Name"), QStringLiteral("Menu.Tag")}));
    EXPECT_EQ(window.Name(), QStringLiteral("Janela"));
    EXPECT_EQ(menu->Name(), QStringLiteral("Menu"));
    EXPECT_EQ(menu->Tag(), 0);
    EXPECT_EQ(window.m_caption, QStringLiteral("Window"));
    EXPECT_EQ(menu->m_caption, QStringLiteral("&File"));
    EXPECT_EQ(menu->m_hint, QStringLiteral("Two\nlines"));
    EXPECT_EQ(menu->m_font.m_name, QStringLiteral("Arial"));
    EXPECT_EQ(menu->m_fieldName, QStringLiteral("NOME")) << "an ignored property stays";

    // Back to the default language: the built texts return; and English again translates again.
    manager.SetLanguageIndex(0);
    EXPECT_EQ(window.m_caption, QStringLiteral("Janela"));
    EXPECT_EQ(menu->m_caption, QStringLiteral("Arquivo"));
    EXPECT_EQ(menu->m_hint, QStringLiteral("Dica"));
    EXPECT_EQ(menu->m_font.m_name, QStringLiteral("Tahoma"));
    manager.SetLanguageIndex(1);
    EXPECT_EQ(menu->m_caption, QStringLiteral("&File"));

    // A control freed while translated is passed over when the language changes.
    delete menu;
    manager.SetLanguageIndex(0);
    EXPECT_EQ(window.m_caption, QStringLiteral("Janela"));
}

// A text set in code comes from the file of the language code follows, else from the texts the
// program carries for that language, else it is the built text; "\s" keeps a blank at either end
// and "\r" is a carriage return.
TEST_F(LanguageTest, CodeTextsComeFromTheLanguagesFileThenItsBuiltInTextsThenTheBuiltText)
{
    writeFile(
        dir.filePath(QStringLiteral("english.lng")),
        "[#Language]\nId=1033\n[Janela]\n#Padded=\\sTwo  words\\s\n#Lines=Save?\\r\\nNow\n#Known=From the file\n");
    TLanguageManager& manager = LangManager();
    manager.SetDefaultLanguageID(1046);
    manager.ScanForLangFiles(dir.path());
    manager.addBuiltInTexts(1045, QStringLiteral("Janela"), {{QStringLiteral("#Known"), QStringLiteral("Znany")}});
    manager.addBuiltInTexts(1033, QStringLiteral("Janela"),
                            {{QStringLiteral("#Known"), QStringLiteral("Carried")},
                             {QStringLiteral("#Only"), QStringLiteral("Carried only")}});

    const struct {
        int language;
        const char* name;
        const char* expected;
    } cases[] = {
        {1033, "Padded", " Two  words "}, {1033, "Lines", "Save?\r\nNow"}, {1033, "Known", "From the file"},
        {1033, "Only", "Carried only"},   {1033, "Absent", "construído"},  {1045, "Known", "Znany"},
        {1045, "Padded", "construído"},   {1046, "Known", "construído"},
    };
    for (const auto& c : cases) {
        setInterfaceLanguage(c.language);
        EXPECT_EQ(languageText("janela", c.name, "construído"), QString::fromUtf8(c.expected)) << c.language << c.name;
    }
    EXPECT_EQ(manager.text(1033, QStringLiteral("Janela"), QStringLiteral("#Known"), QString()),
              QStringLiteral("From the file"));
}

// Qt's own dialogs follow the active language from the catalogs Qt ships, and speak English again
// when English is chosen.
TEST_F(LanguageTest, QtsOwnDialogsFollowTheActiveLanguage)
{
    writeFile(dir.filePath(QStringLiteral("english.lng")), "[#Language]\nId=1033\n");
    TLanguageManager& manager = LangManager();
    manager.SetDefaultLanguageID(kLanguagePortugueseBrazil);
    manager.ScanForLangFiles(dir.path());
    const auto saveAs = [] { return QCoreApplication::translate("QFileDialog", "Save As"); };

    manager.SetLanguageID(kLanguagePortugueseBrazil);
    EXPECT_EQ(saveAs(), QStringLiteral("Salvar como"));
    manager.SetLanguageID(kLanguageEnglish);
    EXPECT_EQ(saveAs(), QStringLiteral("Save As"));
    manager.SetLanguageID(kLanguagePortugueseBrazil);
    EXPECT_EQ(saveAs(), QStringLiteral("Salvar como"));
}

} // namespace

#include "languagetest.moc"
