/*
 * Fills named script libraries with the program's boxes, input dialogs, CSV, number-to-words,
 * system and search-dialog code, and registers each library once per run. Every Init receives an
 * empty Script::Library and adds classes taken from Qt meta-objects, routines written as lambdas
 * over a CallContext, and constants. For routines that write an argument back, the trailing bit
 * mask has one bit per argument index, matching the arguments the lambda assigns.
 * registerSystemScriptLibraries pairs each library name with its Init and also appends that name
 * to the script library list.
 */
#include "components/systemscriptlibraries.h"

#include "components/boxerro.h"
#include "components/boxinformacao.h"
#include "components/boxpergunta.h"
#include "components/extensos.h"
#include "components/formataextenso.h"
#include "components/inputboxes.h"
#include "components/tbsys.h"
#include "components/vxcsv.h"
#include "components/xursearchdialog.h"
#include "components/xursearchdialogzeos.h"
#include "platform/script/lang/classinfo.h"
#include "platform/script/lang/datetime.h"
#include "platform/script/lang/library.h"
#include "platform/script/scriptlibraries.h"

#include <QMetaEnum>

using Script::CallContext;
using Script::Value;

namespace {

// The boxes' captions and the digits of ExtensoCentena were short strings: at most 255 characters.
QString shortString(const Value& v)
{
    // Text longer than 255 characters keeps only its first 255, so a 300-character caption loses
    // its last 45. Shorter text passes through unchanged.
    return v.toString().left(255);
}

// An input box's library: its form class (whose FormShow, BOkClick, FormCloseQuery and
// BCancelaClick come with it) and its accept routine, whose one argument goes in as `read` makes
// it and is written back as `write` makes it.
template <class T>
void declareInputBox(Script::Library& l, const QMetaObject* form, const char* routine,
                     std::function<quint16(T&)> accept, T (*read)(const Value&), Value (*write)(const T&))
{
    // The form class is added before the routine, so scripts can use the box's class as well as
    // the one-call routine.
    l.addClass(Script::classOf(form));
    l.addRoutine(
        QString::fromLatin1(routine), 1, 1,
        [accept, read, write](CallContext& c) {
            // The script value is converted to T, and the accept routine may change it in place.
            // The changed value is then stored in argument 0, which mask 0b1 marks as written
            // back, so the script's variable sees the accepted value. The box's quint16 answer is
            // returned as an int.
            T value = read(c.arg(0));
            const quint16 result = accept(value);
            c.arg(0) = write(value);
            return Value(int(result));
        },
        0b1);
}

// The text boxes take and give a short string; the accept routine is looked up at each call, so
// a replaced procedure variable is the one called.
void declareTextBox(Script::Library& l, const QMetaObject* form, const char* routine, const TAceitaTextoProc& accept)
{
    // The lambda captures `accept` by reference, so the procedure variable it names must live as
    // long as the library. The typed text is limited to kShortStringLength.
    declareInputBox<QString>(
        l, form, routine, [&accept](QString& text) { return accept(text, kShortStringLength); }, shortString,
        [](const QString& text) { return Value(text); });
}

} // namespace

void TatUErroLibrary::Init(Script::Library& l)
{
    l.addClass(Script::classOf(&TBoxErro::staticMetaObject));
    // Shows the error box, as the information and question boxes do theirs.
    l.addRoutine(QStringLiteral("MsgErro"), 3, 3, [](CallContext& c) {
        // Only the caption is cut to a short string; the message keeps its full length.
        MsgErro(shortString(c.arg(0)), c.arg(1).toString(), c.arg(2).toBoolean());
        return Value();
    });
}

void TatUInformacaoLibrary::Init(Script::Library& l)
{
    l.addClass(Script::classOf(&TBoxInformacao::staticMetaObject));
    l.addRoutine(QStringLiteral("MsgInformacao"), 3, 3, [](CallContext& c) {
        MsgInformacao(shortString(c.arg(0)), c.arg(1).toString(), c.arg(2).toBoolean());
        return Value();
    });
}

void TatUPerguntaLibrary::Init(Script::Library& l)
{
    // FormShow, BSimClick and BNaoClick come with the class: they run the box's own handlers.
    l.addClass(Script::classOf(&TBoxPergunta::staticMetaObject));
    l.addRoutine(QStringLiteral("MsgPergunta"), 3, 3, [](CallContext& c) {
        // The box's answer is returned to the script as an int.
        return Value(int(MsgPergunta(shortString(c.arg(0)), c.arg(1).toString(), c.arg(2).toBoolean())));
    });
}

void TatUAceitaNumeroLibrary::Init(Script::Library& l)
{
    // The number travels as an integer both ways; the script's value is narrowed to qint32 before
    // the box sees it.
    declareInputBox<qint32>(
        l, &TBoxAceitaNumero::staticMetaObject, "AceitaNumero", [](qint32& n) { return AceitaNumeroProc(n); },
        [](const Value& v) { return qint32(v.toInteger()); }, [](const qint32& n) { return Value(int(n)); });
}

void TatUAceitaNomeDescricaoLibrary::Init(Script::Library& l)
{
    declareTextBox(l, &TBoxAceitaNomeDescricao::staticMetaObject, "AceitaNomeDescricao", AceitaNomeDescricaoProc);
}

void TatUAceitaDocumentoLibrary::Init(Script::Library& l)
{
    declareTextBox(l, &TBoxAceitaDocumento::staticMetaObject, "AceitaDocumento", AceitaDocumentoProc);
}

void TatUAceitaDataLibrary::Init(Script::Library& l)
{
    // Dates travel as script date-time floats: the float is converted to a QDateTime for the box,
    // and the accepted date is converted back.
    declareInputBox<QDateTime>(
        l, &TBoxAceitaData::staticMetaObject, "AceitaData", [](QDateTime& d) { return AceitaDataProc(d); },
        [](const Value& v) { return Script::fromScriptDateTime(v.toFloat()); },
        [](const QDateTime& d) { return Value::dateTime(Script::toScriptDateTime(d)); });
}

void TatUAceitaCodigoLibrary::Init(Script::Library& l)
{
    declareTextBox(l, &TBoxAceitaCodigo::staticMetaObject, "AceitaCodigo", AceitaCodigoProc);
}

void TatUAceitaNumeroLoteLibrary::Init(Script::Library& l)
{
    declareTextBox(l, &TBoxAceitaNumeroLote::staticMetaObject, "AceitaNumeroLote", AceitaNumeroLoteProc);
}

void TatVxCSVLibrary::Init(Script::Library& l)
{
    // Create, CSVToDataset, DatasetToCSV and the published properties come with the class.
    l.addClass(Script::classOf(&TVxCSV::staticMetaObject));
    l.addRoutine(QStringLiteral("Register"), 0, 0, [](CallContext&) {
        TVxCSV::Register();
        return Value();
    });
    // Both members reach scripts as plain integers.
    l.addConstant(QStringLiteral("vxcsvAbort"), Value(int(TVxCSV::vxcsvAbort)));
    l.addConstant(QStringLiteral("vxcsvIgnore"), Value(int(TVxCSV::vxcsvIgnore)));
}

void TatUFormataExtensoLibrary::Init(Script::Library& l)
{
    l.addRoutine(
        QStringLiteral("FormataExtenso"), 8, 8,
        [](CallContext& c) {
            // The four output lines start empty. FormataExtenso fills them, and they are written
            // to arguments 4 to 7, which are exactly the bits set in 0b11110000.
            QString lines[4];
            FormataExtenso(qint32(c.arg(0).toInteger()), c.arg(1).toFloat(), c.arg(2).toString(), c.arg(3).toBoolean(),
                           lines[0], lines[1], lines[2], lines[3]);
            for (int i = 0; i < 4; ++i)
                c.arg(4 + i) = Value(lines[i]);
            return Value();
        },
        0b11110000);
    // The unit's password routine was never bound for scripts: it answers an empty value.
    l.addRoutine(QStringLiteral("Crypt"), 2, 2, [](CallContext&) { return Value(); });
}

void TatUExtensosLibrary::Init(Script::Library& l)
{
    l.addRoutine(QStringLiteral("ExtensoValor"), 1, 1,
                 [](CallContext& c) { return Value(ExtensoValor(c.arg(0).toFloat())); });
    l.addRoutine(QStringLiteral("ExtensoCentena"), 2, 2, [](CallContext& c) {
        // The second argument is converted to quint8, which wraps modulo 256: 3 stays 3, while 256
        // becomes 0 and 300 becomes 44.
        return Value(ExtensoCentena(shortString(c.arg(0)), quint8(c.arg(1).toInteger())));
    });
    // These two constants have fixed values, 0 and 1.
    l.addConstant(QStringLiteral("cTipoExtensoValor"), Value(0));
    l.addConstant(QStringLiteral("cTipoExtensoData"), Value(1));
}

void TattbSysLibrary::Init(Script::Library& l)
{
    // Registers a routine that takes no arguments and returns the text produced by `routine`.
    auto text = [&l](const char* name, QString (*routine)()) {
        l.addRoutine(QString::fromLatin1(name), 0, 0, [routine](CallContext&) { return Value(routine()); });
    };
    l.addRoutine(QStringLiteral("NetIsPresent"), 0, 0, [](CallContext&) { return Value(NetIsPresent()); });
    text("SysComputerName", SysComputerName);
    text("SysWinDir", SysWinDir);
    // The platform value is returned to scripts as an int.
    l.addRoutine(QStringLiteral("SysPlatform"), 0, 0, [](CallContext&) { return Value(int(SysPlatform())); });
    l.addRoutine(QStringLiteral("SysSetComputerName"), 1, 1,
                 [](CallContext& c) { return Value(SysSetComputerName(c.arg(0).toString())); });
    text("SysSystemDir", SysSystemDir);
    text("SysTempDir", SysTempDir);
    text("SysUserName", SysUserName);
    // The version record stays local: the script's argument is neither read nor changed.
    l.addRoutine(
        QStringLiteral("SysVersion"), 1, 1,
        [](CallContext&) {
            // SysVersion fills this local record; only its return value reaches the script.
            TOSVersionInfo info;
            return Value(SysVersion(info));
        },
        0b1);
    text("SysVersionStr", SysVersionStr);
    text("SysDocDir", SysDocDir);
    l.addRoutine(QStringLiteral("WndProcessMessages"), 1, 1, [](CallContext& c) {
        // The script's integer is taken as a window id.
        WndProcessMessages(WId(c.arg(0).toInteger()));
        return Value();
    });
    l.addRoutine(QStringLiteral("WndProcessMessagesEx"), 3, 3, [](CallContext& c) {
        WndProcessMessagesEx(WId(c.arg(0).toInteger()), qint32(c.arg(1).toInteger()), qint32(c.arg(2).toInteger()));
        return Value();
    });
}

void TatuXurSearchDialogZeosLibrary::Init(Script::Library& l)
{
    // Create (on the shared connection once set), Execute and the result routines come with the class.
    l.addClass(Script::classOf(&TXurSearchDialogZeos::staticMetaObject));
}

void TatuXurSearchDialogLibrary::Init(Script::Library& l)
{
    l.addClass(Script::classOf(&TXurSearchDialog::staticMetaObject));
    // Scripts cannot supply window classes: the standard windows stay registered.
    l.addRoutine(QStringLiteral("RegisterSearchDialogFormClass"), 1, 1, [](CallContext&) { return Value(); });
    l.addRoutine(QStringLiteral("RegisterSearchDialogPresetCustomizeFormClass"), 1, 1,
                 [](CallContext&) { return Value(); });
    // REG_LOCATION is converted from Latin-1 into a string constant.
    l.addConstant(QStringLiteral("REG_LOCATION"), Value(QString::fromLatin1(REG_LOCATION)));
    // The members of the family's enumerations, so scripts can set Store, SearchStyle and the
    // settings of the fields they add.
    for (const QMetaEnum e :
         {QMetaEnum::fromType<XurSearch::TSearchComparison>(), QMetaEnum::fromType<XurSearch::TSearchOperator>(),
          QMetaEnum::fromType<XurSearch::TSearchEmptyOperation>(), QMetaEnum::fromType<XurSearch::TSearchCase>(),
          QMetaEnum::fromType<XurSearch::TSearchStyle>(), QMetaEnum::fromType<XurSearch::TXurSearchDialogStore>()})
        for (int k = 0; k < e.keyCount(); ++k)
            l.addConstant(QString::fromLatin1(e.key(k)), Value(e.value(k)));
}

void registerSystemScriptLibraries()
{
    // A function-local static is initialised only once, even when several threads race on the
    // first call. Later calls find `done` already set and register nothing again. Libraries are
    // registered and appended in the order of the calls below.
    static const bool done = [] {
        // The library's name and Init are registered together, and the same name is appended to
        // the script library list.
        auto add = [](const QString& name, void (*init)(Script::Library&)) {
            Script::registerLibrary(name, init);
            appendScriptLibrary(name, true);
        };
        add(TatUErroLibrary::LibraryName(), TatUErroLibrary::Init);
        add(TatUInformacaoLibrary::LibraryName(), TatUInformacaoLibrary::Init);
        add(TatUPerguntaLibrary::LibraryName(), TatUPerguntaLibrary::Init);
        add(TatUAceitaNumeroLibrary::LibraryName(), TatUAceitaNumeroLibrary::Init);
        add(TatUAceitaNomeDescricaoLibrary::LibraryName(), TatUAceitaNomeDescricaoLibrary::Init);
        add(TatUAceitaDocumentoLibrary::LibraryName(), TatUAceitaDocumentoLibrary::Init);
        add(TatUAceitaDataLibrary::LibraryName(), TatUAceitaDataLibrary::Init);
        add(TatUAceitaCodigoLibrary::LibraryName(), TatUAceitaCodigoLibrary::Init);
        add(TatUAceitaNumeroLoteLibrary::LibraryName(), TatUAceitaNumeroLoteLibrary::Init);
        add(TatVxCSVLibrary::LibraryName(), TatVxCSVLibrary::Init);
        add(TatUFormataExtensoLibrary::LibraryName(), TatUFormataExtensoLibrary::Init);
        add(TatUExtensosLibrary::LibraryName(), TatUExtensosLibrary::Init);
        add(TattbSysLibrary::LibraryName(), TattbSysLibrary::Init);
        add(TatuXurSearchDialogZeosLibrary::LibraryName(), TatuXurSearchDialogZeosLibrary::Init);
        add(TatuXurSearchDialogLibrary::LibraryName(), TatuXurSearchDialogLibrary::Init);
        return true;
    }();
    (void)done;
}
