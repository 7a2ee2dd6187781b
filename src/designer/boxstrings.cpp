/*
 * Builds the strings editor dialog in code: a tool-bar panel, a status bar, and an SQL editor
 * filling the rest. It also provides the free helpers that import SQL files. Button3Click reads a
 * file through readImportedSql, which does a size-limited read, detects the encoding, rejects
 * binary content and splits lines. It then converts each line with convertImportedSqlLine and
 * appends the result to the editor. Searching goes from ProcuraTexto through the find dialog into
 * the shared TextSearchSettings, and then to ExecutaProcura, which passes those settings to the
 * editor's find. EditaStrings copies a TStrings' text in and, only on OK, back out.
 */
#include "designer/boxstrings.h"

#include "components/boxerro.h"
#include "data/formdados.h"
#include "designer/textsearchdialog.h"
#include "platform/base/stringlist.h"
#include "platform/base/wholefile.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/panel.h"
#include "platform/controls/showexception.h"
#include "platform/controls/statusbar.h"
#include "platform/controls/userservices.h"
#include "platform/db/zconnection.h"
#include "platform/translations/languagecontroller.h"

#include "designer/qsci.h"
#include "platform/translations/languagemanager.h"

#include <QRegularExpression>
#include <QShortcut>
#include <QStringDecoder>

#include <memory>

namespace {
// SQL files are a few kilobytes; a file far larger is not a script someone wants pasted in.
constexpr qint64 kMaxImportedSqlSize = 8 * 1024 * 1024;
// The information sound of a search that found nothing.
constexpr unsigned kInformationBeep = 0x40;

// Parents the button to the tool-bar panel tbMain, so tbMain must exist before the first call; the
// constructor creates it first. Top 2 and height 24 fit inside the panel's height of 28.
TButton* toolButton(TBoxStrings* box, const char* name, const char* caption, int left, int width)
{
    auto* b = new TButton(box);
    b->SetName(QString::fromLatin1(name));
    b->SetParent(box->tbMain);
    b->SetCaption(QString::fromUtf8(caption));
    b->SetBounds(left, 2, width, 24);
    // A tool-bar button is pressed with the mouse or its shortcut and never takes the focus:
    // the keys typed in the dialog go to the text.
    b->widget()->setFocusPolicy(Qt::NoFocus);
    return b;
}

// True when the bytes hold characters no text file has: a NUL or other control characters.
bool looksBinary(const QString& text)
{
    // Tab, line feed, carriage return and form feed are the only characters below 0x20 let
    // through. Any other character in that range, such as U+0000 or U+001B, marks the text as
    // binary at the first occurrence.
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r' && u != u'\f')
            return true;
    }
    return false;
}

// Gives nullopt only when a byte-order mark names an encoding and the bytes fail to decode in it.
// Without a mark, bytes that are not valid UTF-8 still always give text, through Windows-1252 when
// the decoder is available and through Latin-1 otherwise.
std::optional<QString> decodeText(const QByteArray& bytes)
{
    // A byte-order mark names the encoding.
    if (auto encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*encoding, QStringDecoder::Flag::Stateless);
        const QString text = decoder(bytes);
        if (!decoder.hasError())
            return text;
        return std::nullopt;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // Files written on Windows: its western code page, or ISO 8859-1 where that is unknown.
    QStringDecoder windows("windows-1252");
    if (windows.isValid())
        return windows(bytes);
    return QString::fromLatin1(bytes);
}
}

// The replacements run in table order, each over the whole line, so "=[" is handled before "[" and
// "]" are stripped. For example, "select * from t where id=[code];" is upper-cased to "SELECT *
// FROM T WHERE ID=[CODE];". "=[" then becomes "=:", giving "ID=:CODE];", and removing "]" and ";"
// leaves "SELECT * FROM T WHERE ID=:CODE".
QString convertImportedSqlLine(const QString& line)
{
    QString s = line;
    // Shifts only ASCII a-z by the distance from 'a' to 'A'. Letters such as é keep their case,
    // and text inside quotes is upper-cased as well.
    for (QChar& c : s)
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    static const std::pair<const char*, const char*> kReplacements[] = {
        {"\"", "'"},
        {"&", "||"},
        {"format(", "to_char("},
        {"FORMAT(", "TO_CHAR("},
        {"#", "'"},
        {"distinctrow", ""},
        {"DISTINCTROW", ""},
        {"=[", "=:"},
        {"[", ""},
        {"]", ""},
        {"!", "."},
        {"{", ""},
        {"}", ""},
        {";", ""},
    };
    for (const auto& [from, to] : kReplacements)
        s.replace(QLatin1String(from), QLatin1String(to), Qt::CaseSensitive);
    return s;
}

// There are two ways to fail: the file cannot be read within kMaxImportedSqlSize, or it decodes to
// nothing usable or looks binary. Either way `lines` is empty and `error` holds a translated
// message naming the file. On success `error` is empty, which is what Button3Click tests.
ImportedSql readImportedSql(const QString& fileName)
{
    QString error;
    const std::optional<QByteArray> bytes = readWholeFile(fileName, &error, kMaxImportedSqlSize);
    if (!bytes)
        return {{},
                languageText("BoxStrings", "MsgNaoLido", "Não foi possível ler o arquivo %1: %2").arg(fileName, error)};
    // Checked on the decoded text: UTF-16 text holds NUL bytes of its own.
    const std::optional<QString> text = decodeText(*bytes);
    if (!text || looksBinary(*text))
        return {{},
                languageText("BoxStrings", "MsgNaoTexto", "O arquivo %1 não é um arquivo texto: nada foi importado.")
                    .arg(fileName)};
    // Splits on CRLF, LF or a lone CR, with CRLF first in the pattern so it counts as one break.
    // "a\r\nb\n" gives "a", "b", "", and the trailing empty entry is then dropped.
    QStringList lines = text->split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // The line break that ends the file starts no line of its own.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // A U+FEFF still at the start of the decoded text is dropped, so it never reaches the first
    // SQL line.
    if (!lines.isEmpty() && lines.first().startsWith(QChar(0xFEFF)))
        lines.first().remove(0, 1);
    return {lines, {}};
}

TBoxStrings::TBoxStrings(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("BoxStrings"));
    SetCaption(QStringLiteral("Strings"));
    SetBorderIcons(TBorderIcons(biSystemMenu | biMaximize));
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetBounds(0, 0, 720, 460);

    tbMain = new TPanel(this);
    tbMain->SetName(QStringLiteral("tbMain"));
    tbMain->SetParent(this);
    tbMain->SetAlign(alTop);
    tbMain->SetHeight(28);
    tbMain->SetCaption(QString());
    // Each left edge is the previous left plus its width plus 2; for example 2 + 70 + 2 = 74 for
    // Importar SQL. The OK button is the exception, with a gap of 22 before it.
    btnSearch = toolButton(this, "btnSearch", "&Find...", 2, 70);
    btnSearch->SetOnClick(TMethod{this, QStringLiteral("actSearchExecute")});
    Button3 = toolButton(this, "Button3", "Importar SQL", 74, 96);
    Button3->SetOnClick(TMethod{this, QStringLiteral("Button3Click")});
    // Next, previous and replace stay disabled: the dialog's one search is what the editor offers.
    btnSearchNext = toolButton(this, "btnSearchNext", "Find &next", 172, 78);
    btnSearchPrev = toolButton(this, "btnSearchPrev", "Find &previous", 252, 96);
    btnReplace = toolButton(this, "btnReplace", "&Replace...", 350, 78);
    for (TButton* b : {btnSearchNext, btnSearchPrev, btnReplace})
        b->SetEnabled(false);
    BOk = toolButton(this, "BOk", "&Ok", 450, 64);
    BOk->SetModalResult(ModalResults::mrOk);
    BCancela = toolButton(this, "BCancela", "&Cancela", 516, 72);
    BCancela->SetModalResult(ModalResults::mrCancel);
    BCancela->SetCancel(true);

    Statusbar = new TStatusBar(this);
    Statusbar->SetName(QStringLiteral("Statusbar"));
    Statusbar->SetParent(this);
    Statusbar->SetAlign(alBottom);
    Statusbar->SetSimplePanel(true);

    MStrings = new TSqlEditor(this);
    MStrings->SetName(QStringLiteral("MStrings"));
    MStrings->SetParent(this);
    MStrings->SetAlign(alClient);

    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->SetName(QStringLiteral("OpenDialog1"));
    OpenDialog1->SetDefaultExt(QStringLiteral("txt"));
    OpenDialog1->SetFilter(QStringLiteral("Arquivo Texto|*.txt|Arquivo SQL|*.sql"));

    // Ctrl+F is owned by the editor widget but has window context, so it works wherever the focus
    // is in this dialog.
    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), MStrings->editor());
    find->setContext(Qt::WindowShortcut);
    QObject::connect(find, &QShortcut::activated, this, [this] { runGuarded([this] { ProcuraTexto(); }); });

    SetOnShow(TMethod{this, QStringLiteral("FormShow")});
    auto* translation = new TLanguageController(this, QStringLiteral("BoxStrings"));
    translation->SetName(QStringLiteral("DKLanguageController1"));
}

TBoxStrings::~TBoxStrings() = default;

// Checks both FormDados and its connection for null, so the dialog also opens with no data module.
// The resulting empty protocol is then passed to sqlDialectForProtocol in FormShow.
QString TBoxStrings::connectionProtocol()
{
    TZConnection* connection = FormDados() ? FormDados()->VConnection() : nullptr;
    return connection ? connection->Protocol() : QString();
}

void TBoxStrings::FormShow(QObject*)
{
    // The dialect is chosen at each show rather than in the constructor, so the highlighting
    // follows a connection that changed after the dialog was made.
    MStrings->setDialect(sqlDialectForProtocol(connectionProtocol()));
    if (MStrings->CanFocus())
        SetActiveControl(MStrings);
}

void TBoxStrings::Button3Click(QObject*)
{
    if (!OpenDialog1->Execute())
        return;
    // The imported lines are converted one by one and handed to appendLines, which adds them to
    // the text already in the editor. On an error the message is shown and the editor is left
    // unchanged.
    const ImportedSql imported = readImportedSql(OpenDialog1->FileName());
    if (!imported.error.isEmpty()) {
        MsgErro(languageText("BoxStrings", "TituloImportarSql", "Importar SQL"), imported.error, true);
        return;
    }
    QStringList converted;
    for (const QString& line : imported.lines)
        converted << convertImportedSqlLine(line);
    MStrings->appendLines(converted);
}

void TBoxStrings::actSearchExecute(QObject*)
{
    ProcuraTexto();
}

void TBoxStrings::ProcuraTexto()
{
    // Clears the "not found" text left in the status bar by a previous search.
    Statusbar->SetSimpleText(QString());
    // The settings object is shared, so the dialog opens with the previous search's choices, and
    // ExecutaProcura reads the same object afterwards.
    TextSearchSettings& settings = TextSearchSettings::current();
    auto dialog = std::make_unique<TTextSearchDialog>(this);
    dialog->loadFrom(settings);
    if (dialog->ShowModal() != ModalResults::mrOk)
        return;
    dialog->storeInto(settings);
    // An empty search text still has its settings kept, but no search is run.
    if (!settings.text.isEmpty())
        ExecutaProcura(settings.backwards);
}

// Copies each shared setting into the editor's search request; only the direction comes from the
// caller.
bool TBoxStrings::ExecutaProcura(bool backwards)
{
    Statusbar->SetSimpleText(QString());
    const TextSearchSettings& settings = TextSearchSettings::current();
    TSqlEditor::Search search;
    search.text = settings.text;
    search.backwards = backwards;
    search.caseSensitive = settings.caseSensitive;
    search.wholeWords = settings.wholeWords;
    search.selectedOnly = settings.selectedOnly;
    search.fromCaret = settings.fromCaret;
    search.regularExpression = settings.regularExpression;
    if (MStrings->find(search))
        return true;
    userServices().beep(kInformationBeep);
    Statusbar->SetSimpleText(languageText("BoxStrings", "MsgNaoEncontrado", "Texto não encontrado"));
    return false;
}

// A null list returns false without showing anything. The dialog is held by a unique_ptr, so it is
// freed on OK and Cancel alike. The list is written, with the editor's whole text, only after OK.
bool EditaStrings(TStrings* Strings)
{
    if (!Strings)
        return false;
    auto box = std::make_unique<TBoxStrings>(nullptr);
    box->MStrings->setText(Strings->Text());
    if (box->ShowModal() != ModalResults::mrOk)
        return false;
    Strings->SetText(box->MStrings->text());
    return true;
}
