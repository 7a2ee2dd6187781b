/*
 * Tests the report parameter box in its two modes. In values mode, AceitaParametros shows
 * TBoxParametros for a list of names and gives the confirmed answers back in an in-memory dataset.
 * In maintenance mode, ConfiguraParametros edits the definitions file kept in a folder.
 * Definitions are built in memory by makeDefinitions on the layout from DefineCamposParametros, or
 * saved to a folder by writeDefinitions. answerModal replaces each modal show with a callback that
 * drives the box and returns its modal result. Scoped user services collect messages and
 * exceptions as text, so error reports are checked without any box appearing.
 */
#include "data/formparametros.h"
#include "data/parametros.h"
#include "data/parametrosaceita.h"
#include "platform/base/stringlist.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combobox.h"
#include "platform/controls/edit.h"
#include "platform/controls/memo.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/label.h"
#include "platform/controls/userservices.h"
#include "platform/db/clientdataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/dbcontrols/dbdateedit.h"
#include "platform/dbcontrols/dbedit.h"
#include "platform/dbcontrols/dblists.h"

#include "platform/base/language.h"
#include "shippedlanguages.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QTest>
#include <QDate>
#include <QCoreApplication>
#include <QDir>
#include <QFocusEvent>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string_view>

namespace {

// One definition row; a tamanho of 0 leaves the size unset, and itens holds CRLF-separated choices
// that turn the editor into a list.
struct Definition {
    QString nome, descricao, tipo;
    int tamanho = 0;
    QString itens;
};

// Fills `cds` with the definitions, as a report's list holds them.
void makeDefinitions(TClientDataSet& cds, const QList<Definition>& definitions)
{
    // The fields must be defined before CreateDataSet, or the FieldByName calls below find no
    // Nome, Descricao, Tipo, Tamanho or Itens.
    DefineCamposParametros(cds);
    cds.CreateDataSet();
    for (const Definition& d : definitions) {
        cds.Append();
        cds.FieldByName(QStringLiteral("Nome"))->SetAsString(d.nome);
        cds.FieldByName(QStringLiteral("Descricao"))->SetAsString(d.descricao);
        cds.FieldByName(QStringLiteral("Tipo"))->SetAsString(d.tipo);
        // Tamanho stays null when not given, so the default size applies: TEXTO gets width 201 and
        // a maximum length of 20.
        if (d.tamanho > 0)
            cds.FieldByName(QStringLiteral("Tamanho"))->SetAsInteger(d.tamanho);
        cds.FieldByName(QStringLiteral("Itens"))->SetAsString(d.itens);
        cds.Post();
    }
}

void writeDefinitions(const QString& folder, const QList<Definition>& definitions)
{
    TClientDataSet cds;
    makeDefinitions(cds, definitions);
    // The folder must end in a separator, because the file name is appended to it as it is.
    cds.SaveToFile(folder + kArquivoDefinicoes, Db::dfXML);
}

// The values dialog with its modal show answered by the test.
class ValuesDialog : public ::testing::Test
{
protected:
    // An ASSERT failing here stops the test before its body runs.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The trailing slash lets folder + kArquivoDefinicoes form a path inside the temporary
        // folder.
        folder = dir.path() + QLatin1Char('/');
        // Messages and exceptions go into one list, so a test can search it for the name of the
        // dataset that failed.
        services->showMessage = [this](const QString& m) { messages << m; };
        services->showException = [this](const QString& m) { messages << m; };
    }

    TScopedUserServices services;
    QTemporaryDir dir;
    QString folder;
    QStringList messages;
    // Values mode: the definitions as the report's list gives them, and the values given back.
    TClientDataSet definitions, values;
};

TEST_F(ValuesDialog, EachTypeGetsItsEditorWidthAndHint)
{
    makeDefinitions(definitions, {
                                     {"SIMNAO", "RESPOSTA", "STRING", 0, "SIM\r\nNAO\r\n"},
                                     {"TEXTO", "UM TEXTO", "STRING"},
                                     {"CURTO", "CURTO", "string", 5},
                                     {"QTD", "QUANTIDADE", "INTEIRO"},
                                     {"DTINI", "DATA INICIAL", "DATA"},
                                     {"MOMENTO", "MOMENTO", "data e hora"},
                                     {"VALOR1", "VALOR", "VALOR"},
                                 });
    // Expected editor class name and width for each parameter, in the order the names are asked.
    struct Row {
        const char* name;
        const char* editorClass;
        int width;
    };
    // Type words match in any case in this mode: "string" with size 5 gives a TDBEdit of width 25,
    // and "data e hora" gives a TDBEdit of at least 113.
    const Row rows[] = {{"SIMNAO", "TDBComboBox", 201}, {"TEXTO", "TDBEdit", 201},    {"CURTO", "TDBEdit", 25},
                        {"QTD", "TDBEdit", 45},         {"DTINI", "TDBDateEdit", 90}, {"MOMENTO", "TDBEdit", 113},
                        {"VALOR1", "TDBEdit", 93}};
    QStringList names;
    for (const Row& r : rows)
        names << QString::fromLatin1(r.name);
    bool shown = false;
    // The callback runs in place of the modal show; its mrCancel makes AceitaParametros return
    // false.
    answerModal<TBoxParametros>([&](TBoxParametros& box) -> int {
        shown = true;
        EXPECT_EQ(box.Caption(), QStringLiteral("Relatório"));
        for (int i = 0; i < int(std::size(rows)); ++i) {
            const Row& r = rows[i];
            SCOPED_TRACE(r.name);
            TWinControl* editor = box.editor(QString::fromLatin1(r.name));
            if (!editor) {
                ADD_FAILURE() << "no editor";
                continue;
            }
            EXPECT_STREQ(editor->metaObject()->className(), r.editorClass);
            // Date and time boxes grow past their design width when their font needs it.
            if (std::string_view(r.name) == "DTINI" || std::string_view(r.name) == "MOMENTO")
                EXPECT_GE(editor->Width(), r.width);
            else
                EXPECT_EQ(editor->Width(), r.width);
            // Rows are stacked in the order of the names: the editor at index 3 (QTD) sits at 3 *
            // kRowHeight.
            EXPECT_EQ(editor->Top(), i * TBoxParametros::kRowHeight);
            EXPECT_EQ(box.LinhasParametros[i].label->Caption().isEmpty(), false);
        }
        // A whole date shows: the line edit need not scroll to reach the end of the text, which
        // would hide its first digit.
        for (auto [name, value] : {std::pair{"DTINI", "28/02/2024"}, std::pair{"MOMENTO", "28/02/2024 23:58:59"}}) {
            SCOPED_TRACE(name);
            auto* line = qobject_cast<QLineEdit*>(box.editor(QString::fromLatin1(name))->widget());
            if (!line) {
                ADD_FAILURE() << "no line edit";
                continue;
            }
            line->setText(QString::fromLatin1(value));
            // The cursor rectangle's x at position 0 is where the text's first character is drawn.
            const auto firstCharacterX = [line] { return line->inputMethodQuery(Qt::ImCursorRectangle).toRect().x(); };
            line->setCursorPosition(0);
            line->grab(); // a paint scrolls the text to the cursor
            const int shown = firstCharacterX();
            line->setCursorPosition(int(line->text().size()));
            line->grab();
            line->setCursorPosition(0);
            // No paint follows the last return to position 0, so any scroll made to show the end
            // is still in place; an equal x proves no scroll happened.
            EXPECT_EQ(firstCharacterX(), shown) << "the text scrolled: its start is hidden while typing at its end";
        }
        // The two CRLF-ended items of SIMNAO become two list entries.
        auto* list = qobject_cast<TDBComboBox*>(box.editor(QStringLiteral("SIMNAO")));
        EXPECT_EQ(list->Items()->Count(), 2);
        EXPECT_EQ(qobject_cast<TDBEdit*>(box.editor(QStringLiteral("TEXTO")))->MaxLength(), 20);
        // A date hint adds a format line and the parameter name after the description; an integer
        // hint, as for QTD, has only "Informe" and the description.
        EXPECT_EQ(box.editor(QStringLiteral("DTINI"))->Hint(),
                  QStringLiteral("Informe\r\nDATA INICIAL\r\nno Formato dd/mm/aaaa\r\nDTINI"));
        EXPECT_EQ(box.editor(QStringLiteral("QTD"))->Hint(), QStringLiteral("Informe\r\nQUANTIDADE"));
        return ModalResults::mrCancel;
    });
    // The names list fixes which definitions get rows and in what order.
    EXPECT_FALSE(AceitaParametros(definitions, QStringLiteral("Relatório"), names, values));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(values.Active()) << "a cancelled dialog gives no values";
}

TEST_F(ValuesDialog, ConfirmedValuesComeBackTypedInMemory)
{
    makeDefinitions(definitions, {{"NOME", "NOME", "STRING"},
                                  {"DTINI", "DATA", "DATA"},
                                  {"DTFIM", "DATA FINAL", "DATA"},
                                  {"SOBRA", "SEM LINHA", "INTEIRO"}});
    // The callback inspects and drives the box without showing it modally.
    answerModal<TBoxParametros>([](TBoxParametros& box) -> int {
        // A name asked twice and a name without definition get no further row.
        box.AdicionaParametro(QStringLiteral("NOME"));
        box.AdicionaParametro(QStringLiteral("NAOEXISTE"));
        // The lookup ignores case: "nome" finds the row of NOME at index 0.
        EXPECT_EQ(box.ProcuraEditorParametro(QStringLiteral("nome")), 0);
        // Three names were asked, so slot 3 stays empty after both refused additions.
        EXPECT_EQ(box.LinhasParametros[3].label, nullptr);
        auto* nome = qobject_cast<TDBEdit*>(box.editor(QStringLiteral("NOME")));
        // A quote, semicolon and dashes must come back verbatim as the value.
        nome->SetText(QStringLiteral("O'Hara; --"));
        // Enter moves on to the next row's editor.
        box.Show();
        QApplication::setActiveWindow(box.widget());
        nome->lineEdit()->setFocus();
        QTest::keyClick(nome->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(box.editor(QStringLiteral("DTINI"))->widget()->hasFocus());
        box.Hide();
        // The calendar button opens a month calendar on today; the day clicked there is the value.
        auto* date = qobject_cast<TDBDateEdit*>(box.editor(QStringLiteral("DTINI")));
        // Triggering the action creates the calendar as a child of the line edit, which is where
        // findChild looks.
        date->calendarAction()->trigger();
        auto* calendar = date->lineEdit()->findChild<QCalendarWidget*>();
        if (!calendar) {
            ADD_FAILURE() << "no calendar";
            return ModalResults::mrCancel;
        }
        EXPECT_EQ(calendar->selectedDate(), QDate::currentDate());
        // Emitting clicked stands in for a mouse click; 29 February checks that a leap day is
        // taken.
        Q_EMIT calendar->clicked(QDate(2024, 2, 29));
        // An editor left empty shows nothing and hands nothing over when the user leaves it.
        auto* untouched = qobject_cast<TDBDateEdit*>(box.editor(QStringLiteral("DTFIM")));
        EXPECT_EQ(untouched->Text(), QString());
        // The focus-out event is sent directly, so no real change of focus is needed.
        QFocusEvent leave(QEvent::FocusOut);
        QCoreApplication::sendEvent(untouched->lineEdit(), &leave);
        // Clicking OK sets the modal result, which is returned as though the modal show had ended.
        box.BOk->Click();
        return box.ModalResult();
    });
    // SOBRA is defined but not asked, so it gets a field in values and stays null.
    ASSERT_TRUE(AceitaParametros(definitions, QStringLiteral("x"),
                                 {QStringLiteral("NOME"), QStringLiteral("DTINI"), QStringLiteral("DTFIM")}, values));
    // The fixture's temporary folder must stay empty during the values run.
    EXPECT_TRUE(QDir(folder).isEmpty()) << "no work file is written";
    ASSERT_TRUE(values.Active());
    ASSERT_EQ(values.RecordCount(), 1);
    EXPECT_EQ(values.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("O'Hara; --"));
    // A DATA definition makes a field of type ftDate, not a string.
    EXPECT_EQ(values.FieldByName(QStringLiteral("DTINI"))->DataType(), Db::ftDate);
    EXPECT_EQ(values.FieldByName(QStringLiteral("DTINI"))->AsDateTime().date(), QDate(2024, 2, 29));
    EXPECT_TRUE(values.FieldByName(QStringLiteral("DTFIM"))->IsNull());
    EXPECT_TRUE(values.FieldByName(QStringLiteral("SOBRA"))->IsNull());
}

TEST_F(ValuesDialog, NothingAskedOrBadDefinitionsNeverShowTheDialog)
{
    int shown = 0;
    // The comma expression counts the show and answers OK; the count staying at 0 proves the box
    // never opened.
    answerModal<TBoxParametros>([&](TBoxParametros&) { return ++shown, ModalResults::mrOk; });
    // An empty list returns true but leaves values inactive.
    EXPECT_TRUE(AceitaParametros(definitions, QStringLiteral("x"), {}, values));
    EXPECT_FALSE(values.Active()) << "an empty list asks and gives nothing";

    struct Case {
        const char* what;
        QList<Definition> definitions;
    };
    // An unknown type word and a repeated name each make the definitions fail.
    const Case cases[] = {
        {"a type word outside the list", {{"A", "A", "MOEDA"}}},
        {"a name defined twice", {{"A", "A", "STRING"}, {"A", "B", "INTEIRO"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        // A fresh dataset per case, so one case's rows cannot leak into the next.
        TClientDataSet bad;
        makeDefinitions(bad, c.definitions);
        EXPECT_FALSE(AceitaParametros(bad, QStringLiteral("x"), {QStringLiteral("A")}, values));
        // The error report names P_ParametrosDados for both faults.
        EXPECT_TRUE(messages.join(QLatin1Char('|')).contains(QStringLiteral("P_ParametrosDados")));
    }
    // Definitions that hold no data packet at all.
    TClientDataSet none;
    messages.clear();
    // A dataset never created fails earlier, and the report names P_ParametrosNomes.
    EXPECT_FALSE(AceitaParametros(none, QStringLiteral("x"), {QStringLiteral("A")}, values));
    EXPECT_TRUE(messages.join(QLatin1Char('|')).contains(QStringLiteral("P_ParametrosNomes")));
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(values.Active());
}

TEST_F(ValuesDialog, TheMaintenancePageAddsDefinitionsAndKeepsThemHoweverItCloses)
{
    // Without a definitions file the call returns 0 after reporting.
    EXPECT_EQ(ConfiguraParametros(folder), 0) << "no definitions file";
    EXPECT_TRUE(messages.join(QLatin1Char('|')).contains(QStringLiteral("P_ParametrosNomes")));
    writeDefinitions(folder, {{"UF", "ESTADO", "STRING"}, {"DIA", "DIA", "Data"}});
    answerModal<TBoxParametros>([this](TBoxParametros& box) {
        // FormShow is called by hand, since the modal show that would run it is replaced.
        box.FormShow(&box);
        EXPECT_EQ(box.Tela->ActivePage(), box.TelaManutencao);
        EXPECT_TRUE(box.BManutencao->Visible());
        box.P_ParametrosNomes->First();
        EXPECT_EQ(box.ENome->Text(), QStringLiteral("UF"));
        // Here "STRING" in capitals does not match any entry and shows "(Indefinido)", while
        // "Data" matches.
        EXPECT_EQ(box.ETipo->Text(), QStringLiteral("(Indefinido)")) << "the page matches type words exactly";
        box.P_ParametrosNomes->Next();
        EXPECT_EQ(box.ETipo->Text(), QStringLiteral("Data"));

        struct Case {
            const char* name;
            const char* type;
            bool added;
        };
        // NOVO is new with a valid type and is added; UF already exists and is not added again;
        // OUTRO has no type and is refused with error 14.
        const Case cases[] = {{"NOVO", "Hora", true}, {"UF", "Data", false}, {"OUTRO", "(Indefinido)", false}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            messages.clear();
            const int before = box.P_ParametrosNomes->RecordCount();
            box.ENome->SetText(QString::fromLatin1(c.name));
            box.ETipo->SetItemIndex(box.ETipo->Items()->IndexOf(QString::fromLatin1(c.type)));
            // The two lines typed here are stored CRLF-ended as "A\r\nB\r\n", as checked after the
            // box closes.
            box.MItens->Lines()->SetText(QStringLiteral("A\nB"));
            EXPECT_EQ(box.ETipo->Text(), QString::fromLatin1(c.type));
            box.BIncluir->Click();
            EXPECT_EQ(box.P_ParametrosNomes->RecordCount(), before + (c.added ? 1 : 0));
            // Each added name also gets a field in P_ParametrosDados; UF already had one from the
            // file.
            EXPECT_EQ(box.P_ParametrosDados->FindField(QString::fromLatin1(c.name)) != nullptr,
                      c.added || qstrcmp(c.name, "UF") == 0);
            EXPECT_EQ(messages.contains(QStringLiteral("Erro 14 na Inclusão deste Parâmetro!")),
                      qstrcmp(c.type, "(Indefinido)") == 0);
        }
        // The added name gets an editor row at once.
        EXPECT_NE(box.editor(QStringLiteral("NOVO")), nullptr);
        return ModalResults::mrCancel;
    });
    // Cancelling still leaves the added definition saved, making three rows on disk.
    EXPECT_EQ(ConfiguraParametros(folder), ModalResults::mrCancel);
    TClientDataSet definitions;
    definitions.LoadFromFile(folder + kArquivoDefinicoes);
    EXPECT_EQ(definitions.RecordCount(), 3);
    definitions.Last();
    EXPECT_EQ(definitions.FieldByName(QStringLiteral("Nome"))->AsString(), QStringLiteral("NOVO"));
    EXPECT_EQ(definitions.FieldByName(QStringLiteral("Itens"))->AsString(), QStringLiteral("A\r\nB\r\n"));
}

TEST(ParameterWorkFolder, IsPrivateAndGoesWithEverythingInIt)
{
    QString path;
    {
        ParameterWorkFolder folder;
        ASSERT_TRUE(folder.isValid());
        path = folder.path();
        EXPECT_TRUE(QDir(path).isEmpty());
        // Neither other users' read permission nor their write permission is set on the folder.
        EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::WriteOther), 0);
        GravaDefinicoesVazias(folder.definitions());
        EXPECT_TRUE(QFileInfo::exists(folder.definitions()));
    }
    // Leaving the scope removes the folder together with the definitions file written into it.
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(FormParametros, ClosingWhileADefinitionIsTypedStoresIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(kArquivoDefinicoes);
    GravaDefinicoesVazias(file);
    TFormParametros form;
    form.ArquivoDefinicoes = file;
    form.FormShow(&form);
    // The append stays pending, not posted, when the form closes.
    form.cds->Append();
    form.cds->FieldByName(QStringLiteral("Nome"))->SetAsString(QStringLiteral("UF"));
    form.cds->FieldByName(QStringLiteral("Tipo"))->SetAsString(QStringLiteral("STRING"));
    // caHide is only the starting value passed in by reference.
    TCloseAction action = TCustomForm::caHide;
    form.FormClose(&form, action);
    TClientDataSet back;
    back.LoadFromFile(file);
    ASSERT_EQ(back.RecordCount(), 1);
    EXPECT_EQ(back.FieldByName(QStringLiteral("Nome"))->AsString(), QStringLiteral("UF"));
}

} // namespace

namespace {

TEST(BoxAdicionaParametros, ANameTypedInLowerCaseIsStoredInUpperCaseAndStopsAtTen)
{
    // The shipped languages are kept for the whole test, since the language is switched below.
    const ShippedLanguages languages;
    TClientDataSet cds;
    DefineCamposParametros(cds);
    cds.CreateDataSet();
    TDataSource source;
    source.SetDataSet(&cds);
    TBoxAdicionaParametros box;
    // The box's data-aware edits work on cds through this source.
    box.bindTo(&source);
    cds.Append();
    // Eleven characters typed in small letters are stored in capitals and cut to ten:
    // "dtinicial12" becomes "DTINICIAL1".
    QTest::keyClicks(box.DBEdit2->lineEdit(), QStringLiteral("dtinicial12"));
    QTest::keyClicks(box.DBEdit3->lineEdit(), QStringLiteral("data inicial"));
    cds.Post();
    EXPECT_EQ(cds.FieldByName(QStringLiteral("Nome"))->AsString(), QStringLiteral("DTINICIAL1"));
    EXPECT_EQ(cds.FieldByName(QStringLiteral("Descricao"))->AsString(), QStringLiteral("DATA INICIAL"));

    // The current language is saved here and restored after the loop.
    const int language = interfaceLanguage();
    // The Portuguese list holds six type words including VALOR; the English one holds five without
    // it.
    for (const auto& [languageId, words] : {std::pair{kLanguagePortugueseBrazil, 6}, std::pair{kLanguageEnglish, 5}}) {
        setInterfaceLanguage(languageId);
        // Showing the box refills the type list in the current language.
        box.FormShow(&box);
        EXPECT_EQ(box.DBComboBox1->Items()->Count(), words) << languageId;
        EXPECT_EQ(box.DBComboBox1->Items()->IndexOf(QStringLiteral("VALOR")) >= 0, languageId != kLanguageEnglish);
    }
    setInterfaceLanguage(language);
}

} // namespace
