/*
 * Holds the fixed tables of palette entries, one array per palette page, and hands out a copy of a
 * page's table by tab index. Each row names the palette button, the class it creates, an optional
 * base name and hint, and whether the component is non-visual and so shown by an icon.
 * paletteGlyphClass picks the key each row's picture is drawn under, singling out the parameters
 * list.
 */
#include "designer/paletteentry.h"

#include <iterator>

namespace {

// Base names and hints follow the class name without its "T" unless given.
#define ENTRY(button, cls, nonVisual)                                                                                  \
    {                                                                                                                  \
        button, cls, nullptr, nullptr, nonVisual                                                                       \
    }
// NAMED rows supply their own base name and hint, for cases where the name should not simply be
// the class minus its first letter: "TZTable" places "Table1" rather than "ZTable1".
#define NAMED(button, cls, base, hint, nonVisual)                                                                      \
    {                                                                                                                  \
        button, cls, base, hint, nonVisual                                                                             \
    }

// Row order is button order: the first row becomes button index 1, right after the Cursor.
const PaletteEntry kPadrao[] = {
    ENTRY("BPadraoTLabel", "TLabel", false),
    ENTRY("BPadraoTEdit", "TEdit", false),
    ENTRY("BPadraoTMemo", "TMemo", false),
    ENTRY("BPadraoTButton", "TButton", false),
    ENTRY("BPadraoTCheckBox", "TCheckBox", false),
    ENTRY("BPadraoTRadioButton", "TRadioButton", false),
    ENTRY("BPadraoTListBox", "TListBox", false),
    ENTRY("BPadraoTComboBox", "TComboBox", false),
    ENTRY("BPadraoTScrollBar", "TScrollBar", false),
    ENTRY("BPadraoTGroupBox", "TGroupBox", false),
    ENTRY("BPadraoTRadioGroup", "TRadioGroup", false),
    NAMED("BPadraoTPanel", "TPanel", "Panel", "Painel", false),
};
// Each array is one page, reached through the case of paletteEntries that returns it.
const PaletteEntry kAdicional[] = {
    ENTRY("BAdicionalTBitBtn", "TBitBtn", false),
    ENTRY("BAdicionalTSpeedButton", "TSpeedButton", false),
    ENTRY("BAdicionalTMaskEdit", "TMaskEdit", false),
    ENTRY("BAdicionalTStringGrid", "TStringGrid", false),
    ENTRY("BAdicionalTImage", "TImage", false),
    ENTRY("BAdicionalTShape", "TShape", false),
    ENTRY("BAdicionalTBevel", "TBevel", false),
    ENTRY("BAdicionalTScrollBox", "TScrollBox", false),
    ENTRY("BAdicionalTCheckListBox", "TCheckListBox", false),
    ENTRY("BAdicionalTChart", "TChart", false),
};
// Button names are the keys that button() and press() look up across all pages, so a name used
// twice would only ever find its first button.
const PaletteEntry kWin32[] = {
    ENTRY("BWin32TPageControl", "TPageControl", false),
    ENTRY("BWin32TUpDown", "TUpDown", false),
    NAMED("BWin32TStatusBar", "TStatusBar", "StatusBar", "Status Bar", false),
    NAMED("BWin32TDateTimePicker", "TDateTimePicker", "DateTimePicker", "DateTimerPicker", false),
    ENTRY("BWin32TMonthCalendar", "TMonthCalendar", false),
};
// The data-access page, index 3 (kDataAccessTab). Every row here is non-visual and gets an icon
// except the parameters row, a TListBox with the fixed name "_Parametros" that is placed as a
// visible control and painted yellow by applyExtras.
const PaletteEntry kDadosAcesso[] = {
    ENTRY("BDadosAcessoTDataSource", "TDataSource", true),
    NAMED("BDadosAcessoTTable", "TZTable", "Table", "ZTable", true),
    NAMED("BDadosAcessoTZUpDateSql", "TZUpdateSQL", "UpDateSql", "ZUpDateSql", true),
    NAMED("BDadosAcessoTzQueryReadOnly", "TZReadOnlyQuery", "QueryReadOnly", "zReadOnlyQuery", true),
    NAMED("BDadosAcessoTQuery", "TZQuery", "Query", "ZQuery", true),
    ENTRY("BDadosAcessoTDBClient", "TClientDataSet", true),
    NAMED("BDadosAcessoTParametros", "TListBox", "_Parametros", "Parametros", false),
    NAMED("BDadosAcessoTIBOStoredProc", "TZStoredProc", "ZEOStoredProc", "ZStoredProc", true),
    NAMED("BDadosAcessoTDataBase", "TZConnection", "DataBase", "ZConnection", true),
};
// Button names need not carry their page's prefix: the last row here is found by name like any
// other.
const PaletteEntry kDadosControle[] = {
    ENTRY("BDadosControleTDBGrid", "TDBGrid", false),
    ENTRY("BDadosControleTDBNavigator", "TDBNavigator", false),
    ENTRY("BDadosControleTDBText", "TDBText", false),
    ENTRY("BDadosControleTDBEdit", "TDBEdit", false),
    ENTRY("BDadosControleTDBMemo", "TDBMemo", false),
    ENTRY("BDadosControleTDBImage", "TDBImage", false),
    ENTRY("BDadosControleTDBListBox", "TDBListBox", false),
    ENTRY("BDadosControleTDBComboBox", "TDBComboBox", false),
    ENTRY("BDadosControleTDBCheckBox", "TDBCheckBox", false),
    ENTRY("BDadosControleTDBRadioGroup", "TDBRadioGroup", false),
    ENTRY("BDadosControleTDBLookupListBox", "TDBLookupListBox", false),
    ENTRY("BDadosControleTDBLookupComboBox", "TDBLookupComboBox", false),
    ENTRY("BDadosControleTDBRichEdit", "TDBRichEdit", false),
    ENTRY("BAdicionalTDBChart", "TDBChart", false),
};
// The TXurSearchDialogZeos row receives the shared connection in applyExtras; TBotaoActivePage is
// the one visual row of this page.
const PaletteEntry kRulmek[] = {
    ENTRY("BRulmekXurSearchDialogDefaults", "TXurSearchDialogDefaults", true),
    NAMED("BRulmekXurSearchDialogIntl", "TXurSearchDialogInternational", "cXurSearchDialogIntl", "XurSearchDialogIntl",
          true),
    NAMED("BRulmekXurSearchDialogIBO", "TXurSearchDialogZeos", "XurSearchDialogIBO", "Dialog IBO", true),
    ENTRY("BRulmekTBotaoActivePage", "TBotaoActivePage", false),
    ENTRY("BRulmekTBotaoVxCSV", "TVxCSV", true),
};
// The TRLDetailGrid and TRLGroup rows are placed without a position, since create leaves their
// placement to the report engine; the DB text and DB memo rows take the pending field binding.
const PaletteEntry kFortesReport[] = {
    ENTRY("BFortesReportTRLReport", "TRLReport", false),
    ENTRY("BFortesReportTRLBand", "TRLBand", false),
    NAMED("BFortesReportTRLDetailGrid", "TRLDetailGrid", "RDetailGrid", "RLDetailGrid", false),
    ENTRY("BFortesReportTRLGroup", "TRLGroup", false),
    ENTRY("BFortesReportTRLSubDetail", "TRLSubDetail", false),
    ENTRY("BFortesReportTRLLabel", "TRLLabel", false),
    NAMED("BFortesReportTRLAngelLabel", "TRLAngleLabel", "RLAngleLabel", "RLAngelLabel", false),
    NAMED("BFortesReportTRLMemo", "TRLMemo", "RLMEMO", "RLMemo", false),
    NAMED("BFortesReportTRLDBMEMO", "TRLDBMemo", "RLDBMEMO", "RLDBMEMO", false),
    ENTRY("BFortesReportTRLRichText", "TRLRichText", false),
    ENTRY("BFortesReportTRLDBRichText", "TRLDBRichText", false),
    ENTRY("BFortesReportTRLImage", "TRLImage", false),
    ENTRY("BFortesReportTRLDBImage", "TRLDBImage", false),
    NAMED("BFortesReportTRLSystemInfo", "TRLSystemInfo", "RLsystemInfo", "RLSystemInfo", false),
    ENTRY("BFortesReportTRLDraw", "TRLDraw", false),
    ENTRY("BFortesReportTRLPanel", "TRLPanel", false),
    NAMED("BFortesReportTRLDBResult", "TRLDBResult", "RLDBResul", "RLDBResult", false),
    ENTRY("BFortesReportTRLBarcode", "TRLBarcode", false),
    ENTRY("BFortesReportTRLDBBarcode", "TRLDBBarcode", false),
    ENTRY("BFortesReportTRLPreview", "TRLPreview", true),
    ENTRY("BFortesReportTRLExpressionParser", "TRLExpressionParser", true),
    NAMED("BFortesReportTRLDBText", "TRLDBText", "RLDBtext", "RLDBText", false),
};
// Both rows are non-visual, and their base names drop the leading "T" explicitly.
const PaletteEntry kPython[] = {
    NAMED("BTMSScripts", "TatPascalFormScripter", "atPascalFormScripter", "TMsScriptDataBase", true),
    NAMED("BTMSDebuger", "TatScriptDebugger", "atScriptDebugger", "TmsDebuger", true),
};
// Dialogs are non-visual; ENTRY gives them the base names "OpenDialog" and "SaveDialog".
const PaletteEntry kDialogos[] = {
    ENTRY("BDialogosAbrir", "TOpenDialog", true),
    ENTRY("BDialogosSalvar", "TSaveDialog", true),
};
#undef ENTRY
#undef NAMED

} // namespace

QList<PaletteEntry> paletteEntries(int tab)
{
    // The lambda copies a whole array into a new list, so callers may keep or change the result
    // without touching the tables.
    const auto list = [](const auto& array) { return QList<PaletteEntry>(std::begin(array), std::end(array)); };
    switch (tab) {
    case 0:
        return list(kPadrao);
    case 1:
        return list(kAdicional);
    case 2:
        return list(kWin32);
    case 3:
        return list(kDadosAcesso);
    case 4:
        return list(kDadosControle);
    case 5:
        return list(kRulmek);
    case 6:
        return list(kFortesReport);
    case 7:
        return list(kPython);
    case 8:
        return list(kDialogos);
    // Any other index yields an empty list, which gives a page no component buttons.
    default:
        return {};
    }
}

QString paletteGlyphClass(const PaletteEntry& entry)
{
    // The parameters row shares the TListBox class with the ordinary list box, so its picture is
    // keyed by its fixed name; every other row, including those with a null baseName, which
    // qstrcmp accepts, uses its class name.
    return qstrcmp(entry.baseName, "_Parametros") == 0 ? QStringLiteral("_Parametros")
                                                       : QString::fromLatin1(entry.className);
}
