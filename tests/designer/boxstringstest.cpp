/*
 * Tests the strings editor TBoxStrings: how imported SQL lines are converted, how a protocol name
 * picks the SQL dialect, importing a file from disk in several encodings, the OK and Cancel
 * contract of EditaStrings, and the search dialog with its kept settings. The fixtures route the
 * open dialog, the error box and the beep through TScopedUserServices and MsgErroProc. Modal
 * dialogs are answered with answerModal, so no window waits for a user.
 */
#include "designer/boxstrings.h"
#include "designer/qsci.h"
#include "designer/sqleditor.h"
#include "designer/textsearchdialog.h"
#include "components/boxerro.h"
#include "platform/base/stringlist.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/combobox.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/statusbar.h"
#include "platform/controls/userservices.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(BoxStringsTest, ImportedSqlLinesAreConverted)
{
    // Brackets go from a name in the select list, while a bracketed name compared in the where
    // clause becomes a colon parameter. Double quotes become single, `!` becomes `.`, `#` dates
    // become quoted strings, and braces and a trailing semicolon are dropped. DISTINCTROW is
    // removed but its space stays, Format becomes TO_CHAR and `&` becomes `||`. An empty line
    // stays empty.
    const struct {
        const char* line;
        const char* converted;
    } cases[] = {
        {"select [Nome], \"x\" from T where Id=[Cod];", "SELECT NOME, 'X' FROM T WHERE ID=:COD"},
        {"select distinctrow Format(d,\"dd\") & Nome from T!x", "SELECT  TO_CHAR(D,'DD') || NOME FROM T.X"},
        {"where Data=#01/02/2024#", "WHERE DATA='01/02/2024'"},
        {"{fn now()}", "FN NOW()"},
        // Only a to z change case: accented letters stay as they are.
        {"select descrição from peças", "SELECT DESCRIçãO FROM PEçAS"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(convertImportedSqlLine(QString::fromUtf8(c.line)), QString::fromUtf8(c.converted)) << c.line;
}

TEST(BoxStringsTest, TheDialectFollowsTheProtocolsFirstFourLetters)
{
    // Matching uses only the first four letters, in any case, as the mixed-case entry shows; three
    // letters such as "fir" are not enough and give Standard, as do an empty name and any prefix
    // not listed.
    const struct {
        const char* protocol;
        SqlDialect dialect;
    } cases[] = {
        {"firebird-2.1", SqlDialect::InterBase6},
        {"interbase-6", SqlDialect::InterBase6},
        {"oracle-9i", SqlDialect::Oracle},
        {"MySQL-5", SqlDialect::MySql},
        {"mssql", SqlDialect::MsSql7},
        {"sybase", SqlDialect::Sybase},
        {"postgresql-8", SqlDialect::Standard},
        {"sqlite-3", SqlDialect::Standard},
        {"", SqlDialect::Standard},
        {"fir", SqlDialect::Standard},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sqlDialectForProtocol(QString::fromLatin1(c.protocol)), c.dialect) << c.protocol;
}

// A strings editor with its open dialog and error box answered, over files in a folder of its own.
class BoxStringsImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Errors are collected instead of shown, and the real handler is put back in TearDown.
        savedError = MsgErroProc;
        MsgErroProc = [this](const QString&, const QString& message, bool) { errors << message; };
        // Only an open dialog with a non-empty `chosen` path is accepted; otherwise the dialog
        // counts as cancelled.
        services->commonDialog = [this](TCommonDialog& dialog) {
            auto* open = qobject_cast<TOpenDialog*>(&dialog);
            if (!open || chosen.isEmpty())
                return false;
            open->SetFileName(chosen);
            return true;
        };
    }
    void TearDown() override { MsgErroProc = savedError; }

    // Writes raw bytes so each test controls the exact encoding on disk; the path is returned even
    // if the write fails, with the failed EXPECT recorded.
    QString write(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    TScopedUserServices services;
    QTemporaryDir dir;
    QString chosen;
    QStringList errors;
    std::function<void(const QString&, const QString&, bool)> savedError;
    TBoxStrings box;
};

TEST_F(BoxStringsImportTest, TextInAnyKnownEncodingIsAppendedConverted)
{
    // WriteBom makes the UTF-16 file start with a byte-order mark.
    QStringEncoder toUtf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    // The same two lines in four forms: UTF-8 with CRLF breaks, UTF-8 with a byte-order mark and
    // LF breaks, an 8-bit encoding with lone CR breaks, and UTF-16. Each must import as the same
    // converted text with LF breaks.
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"utf8.sql", QByteArray("select preço\r\nfrom T;\r\n")},
        {"bom.sql", QByteArray("\xEF\xBB\xBFselect preço\nfrom T;")},
        {"windows.sql", QByteArray("select pre\xE7o\rfrom T;\r")},
        {"utf16.sql", QByteArray(toUtf16(QStringLiteral("select preço\r\nfrom T;\r\n")))},
    };
    for (const auto& f : files) {
        chosen = write(f.name, f.bytes);
        // Resetting the text each round makes every import append to the same first line.
        box.MStrings->setText(QStringLiteral("-- antes\n"));
        box.Button3Click(&box);
        // The import appends after the existing text, drops the semicolon and leaves the accented
        // letter in its own case.
        EXPECT_EQ(box.MStrings->text(), QStringLiteral("-- antes\nSELECT PREçO\nFROM T\n")) << f.name;
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();

    // No file chosen: nothing happens.
    chosen.clear();
    // With `chosen` empty the hook returns false, so the dialog counts as cancelled and the text
    // stays unchanged.
    box.Button3Click(&box);
    EXPECT_EQ(box.MStrings->text(), QStringLiteral("-- antes\nSELECT PREçO\nFROM T\n"));
}

TEST_F(BoxStringsImportTest, ABinaryOrUnreadableFileIsRefusedAndNothingIsAdded)
{
    box.MStrings->setText(QStringLiteral("select 1\n"));
    const QString binary = write("picture.sql", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    const QString folder = dir.path();
    // A binary file, a folder and a missing path each give exactly one error that names the path,
    // and none of them changes the text.
    for (const QString& path : {binary, folder, dir.filePath(QStringLiteral("missing.sql"))}) {
        chosen = path;
        errors.clear();
        box.Button3Click(&box);
        ASSERT_EQ(errors.size(), 1) << path.toStdString();
        EXPECT_TRUE(errors[0].contains(path)) << errors[0].toStdString();
        EXPECT_EQ(box.MStrings->text(), QStringLiteral("select 1\n"));
    }
    // After the loop errors[0] belongs to the missing file, whose message says it could not be
    // read; the binary file instead gets readImportedSql's message that it is not a text file.
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Não foi possível ler o arquivo")));
    EXPECT_EQ(readImportedSql(binary).error,
              QStringLiteral("O arquivo %1 não é um arquivo texto: nada foi importado.").arg(binary));
}

TEST(BoxStringsTest, EditaStringsWritesOnlyOnOk)
{
    TScopedUserServices modalAnswers;
    TStringList lines;
    lines.SetText(QStringLiteral("linha 1\nlinha 2\n"));
    // Starting with Cancel checks that the editor's change does not reach `lines` until a later
    // OK.
    int answer = ModalResults::mrCancel;
    // Each call shows the list's current text and replaces it in the box; only the modal result
    // decides whether the new text is copied back.
    answerModal<TBoxStrings>([&](TBoxStrings& box) {
        EXPECT_EQ(box.MStrings->text(), QStringLiteral("linha 1\nlinha 2\n"));
        box.MStrings->setText(QStringLiteral("outra\n"));
        return answer;
    });
    EXPECT_FALSE(EditaStrings(&lines));
    EXPECT_EQ(lines.Text(), QStringLiteral("linha 1\nlinha 2\n"));
    answer = ModalResults::mrOk;
    EXPECT_TRUE(EditaStrings(&lines));
    EXPECT_EQ(lines.Text(), QStringLiteral("outra\n"));
}

TEST(BoxStringsTest, EscInTheEditorCancelsTheDialog)
{
    TBoxStrings box;
    box.Show();
    box.MStrings->setText(QStringLiteral("select 1\n"));
    box.MStrings->editor()->setFocus();
    // Escape pressed in the text control itself must set Cancel as the box's modal result and
    // leave the text alone.
    QTest::keyClick(box.MStrings->editor(), Qt::Key_Escape);
    EXPECT_EQ(box.ModalResult(), ModalResults::mrCancel);
    EXPECT_EQ(box.MStrings->text(), QStringLiteral("select 1\n"));
}

// The editor's search with the find dialog answered by the test.
class BoxStringsSearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // TextSearchSettings::current() is shared by every search, so the fixture starts it empty
        // and restores it afterwards.
        savedSettings = TextSearchSettings::current();
        TextSearchSettings::current() = {};
        // Beeps are counted instead of sounded.
        services->beep = [this](unsigned) { ++beeps; };
        box.MStrings->setText(QStringLiteral("select nome\nfrom clientes\nwhere nome = 'x'\n"));
    }
    void TearDown() override { TextSearchSettings::current() = savedSettings; }

    // Answers the dialog with `text` and the options a test sets on it.
    void searchFor(const QString& text, const std::function<void(TTextSearchDialog&)>& options = {})
    {
        // Setting OK and calling FormCloseQuery by hand runs the dialog's close step, which files
        // the text into its history, before the modal answer returns OK.
        answerModal<TTextSearchDialog>([&](TTextSearchDialog& d) {
            d.SetSearchText(text);
            if (options)
                options(d);
            d.SetModalResult(ModalResults::mrOk);
            bool canClose = false;
            d.FormCloseQuery(&d, canClose);
            return int(ModalResults::mrOk);
        });
        // ProcuraTexto shows the answered dialog and then searches with what it holds.
        box.ProcuraTexto();
    }
    QString selected() const { return box.MStrings->selectedText(); }
    int selectionLine() const { return box.MStrings->selectionLine(); }

    TScopedUserServices services;
    TextSearchSettings savedSettings;
    int beeps = 0;
    TBoxStrings box;
};

TEST_F(BoxStringsSearchTest, ASearchSelectsTheMatchAndKeepsTheSettingsForTheNextOne)
{
    // Case is ignored by default, so "NOME" selects the lower-case word on the first text line.
    searchFor(QStringLiteral("NOME"));
    EXPECT_EQ(selected(), QStringLiteral("nome"));
    EXPECT_EQ(selectionLine(), 0);

    // From the caret: the next match; without it every search runs over the whole text again.
    searchFor(QStringLiteral("NOME"), [](TTextSearchDialog& d) { d.cbSearchFromCursor->SetChecked(true); });
    EXPECT_EQ(selectionLine(), 2);
    searchFor(QStringLiteral("NOME"), [](TTextSearchDialog& d) { d.cbSearchFromCursor->SetChecked(false); });
    EXPECT_EQ(selectionLine(), 0);
    // Searching backwards over the whole text finds the last occurrence, on the third text line.
    searchFor(QStringLiteral("nome"), [](TTextSearchDialog& d) { d.SetSearchBackwards(true); });
    EXPECT_EQ(selectionLine(), 2);

    const TextSearchSettings& kept = TextSearchSettings::current();
    EXPECT_TRUE(kept.backwards);
    // The history compares texts without regard to case, as the list of a combo does.
    EXPECT_EQ(kept.history, QStringList{QStringLiteral("NOME")});
    // The kept text is the one searched last, in its own case.
    EXPECT_EQ(kept.text, QStringLiteral("nome"));
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(box.Statusbar->SimpleText().isEmpty());
}

TEST_F(BoxStringsSearchTest, NothingFoundBeepsAndSaysSo)
{
    // Case-sensitive, "NOME" does not occur: one beep, a status message and no selection.
    searchFor(QStringLiteral("NOME"), [](TTextSearchDialog& d) { d.cbSearchCaseSensitive->SetChecked(true); });
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(box.Statusbar->SimpleText(), QStringLiteral("Texto não encontrado"));
    EXPECT_TRUE(selected().isEmpty());

    // A regular expression; the dialog always starts with it off.
    searchFor(QStringLiteral("cli[a-z]+"), [](TTextSearchDialog& d) {
        EXPECT_FALSE(d.cbRegularExpression->Checked());
        d.cbRegularExpression->SetChecked(true);
    });
    EXPECT_EQ(selected(), QStringLiteral("clientes"));
    // A later successful search clears the status text.
    EXPECT_TRUE(box.Statusbar->SimpleText().isEmpty());

    // Cancelled: no search at all.
    answerModal<TTextSearchDialog>([](TTextSearchDialog&) { return int(ModalResults::mrCancel); });
    box.ProcuraTexto();
    EXPECT_EQ(beeps, 1);
}

TEST(TextSearchDialogTest, TheKeptTextStandsSelectedSoTypingReplacesIt)
{
    TTextSearchDialog d;
    TextSearchSettings kept;
    kept.text = QStringLiteral("UF");
    d.loadFrom(kept);
    d.Show();
    // The kept text starts selected, so the typed characters replace it instead of being appended.
    QTest::keyClicks(d.cbSearchText->comboBox()->lineEdit(), QStringLiteral("CODIGO"));
    EXPECT_EQ(d.SearchText(), QStringLiteral("CODIGO"));
}

TEST(TextSearchDialogTest, TheHistoryKeepsTheLastTenTextsMostRecentFirst)
{
    TTextSearchDialog d;
    QStringList texts;
    for (int i = 0; i < 12; ++i)
        texts << QStringLiteral("t%1").arg(i);
    // Twelve texts are given and only the first ten are kept.
    d.SetSearchTextHistory(texts.join(QStringLiteral("\r\n")));
    EXPECT_EQ(d.SearchTextHistory().split(QStringLiteral("\r\n")), texts.mid(0, 10));

    d.SetSearchText(QStringLiteral("t3"));
    d.SetModalResult(ModalResults::mrOk);
    bool canClose = false;
    // Closing with OK puts the searched text t3 at the front, ahead of t0, t1 and t2.
    d.FormCloseQuery(&d, canClose);
    EXPECT_TRUE(canClose);
    EXPECT_EQ(d.SearchTextHistory().split(QStringLiteral("\r\n")).mid(0, 4),
              (QStringList{QStringLiteral("t3"), QStringLiteral("t0"), QStringLiteral("t1"), QStringLiteral("t2")}));
    EXPECT_EQ(d.SearchText(), QStringLiteral("t3"));
}

} // namespace
