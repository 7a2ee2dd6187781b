/*
 * Builds the class lists handed to RegisterClass and the script library lists handed to
 * appendScriptLibrary, and runs them in a fixed order from registerAllClasses. The project lists
 * are derived from the report lists by lookups of a pointer or a name, so moving or renaming an
 * entry in reportClassList or reportLibraryList shifts where the project's additions land. Class
 * lists hold QMetaObject pointers and keep their repeats. Library lists are plain names, repeats
 * included, appended in list order.
 */
#include "document/classregistration.h"

#include "components/botaoactivepage.h"
#include "components/systemscriptlibraries.h"
#include "components/vxcsv.h"
#include "components/xursearchdialog.h"
#include "components/xursearchdialogdefaults.h"
#include "components/xursearchdialogintl.h"
#include "components/xursearchdialogzeos.h"
#include "platform/base/classregistry.h"
#include "platform/chart/chart.h"
#include "platform/controls/buttons.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/combobox.h"
#include "platform/controls/datetimepicker.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/edit.h"
#include "platform/controls/grids.h"
#include "platform/controls/image.h"
#include "platform/controls/label.h"
#include "platform/controls/legacycontrols.h"
#include "platform/controls/listbox.h"
#include "platform/controls/memo.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/panel.h"
#include "platform/controls/radiogroup.h"
#include "platform/controls/scrollbar.h"
#include "platform/controls/shape.h"
#include "platform/controls/statusbar.h"
#include "platform/controls/systemcontrols.h"
#include "platform/controls/updown.h"
#include "platform/db/blobfield.h"
#include "platform/db/booleanfield.h"
#include "platform/db/bytesfield.h"
#include "platform/db/clientdataset.h"
#include "platform/db/datasource.h"
#include "platform/db/datetimefield.h"
#include "platform/db/numericfield.h"
#include "platform/db/stringfield.h"
#include "platform/db/zabstractdataset.h"
#include "platform/db/zconnection.h"
#include "platform/db/zquery.h"
#include "platform/db/zreadonlyquery.h"
#include "platform/db/zstoredproc.h"
#include "platform/db/ztable.h"
#include "platform/db/zupdatesql.h"
#include "platform/dbcontrols/dbcheckbox.h"
#include "platform/dbcontrols/dbedit.h"
#include "platform/dbcontrols/dbgrid.h"
#include "platform/dbcontrols/dbimage.h"
#include "platform/dbcontrols/dblists.h"
#include "platform/dbcontrols/dbnavigator.h"
#include "platform/dbcontrols/dbtext.h"
#include "platform/report/rlband.h"
#include "platform/report/rlbarcode.h"
#include "platform/report/rldbtext.h"
#include "platform/report/rldraftfilter.h"
#include "platform/report/rldraw.h"
#include "platform/report/rlexpressionparser.h"
#include "platform/report/rlfilter.h"
#include "platform/report/rlgroup.h"
#include "platform/report/rlhtmlfilter.h"
#include "platform/report/rlimage.h"
#include "platform/report/rllabel.h"
#include "platform/report/rlmemo.h"
#include "platform/report/rlpanel.h"
#include "platform/report/rlpdffilter.h"
#include "platform/report/rlpreview.h"
#include "platform/report/rlreport.h"
#include "platform/report/rlrichfilter.h"
#include "platform/report/rlrichtext.h"
#include "platform/report/rlsubdetail.h"
#include "platform/report/rlsysteminfo.h"
#include "platform/reportengine/reportengine.h"
#include "platform/script/basicformscripter.h"
#include "platform/script/pascalscripter.h"
#include "platform/script/scriptdebugger.h"
#include "platform/script/scriptlibraries.h"

#include <QStringList>

namespace {
// Gives the address of T's static meta-object, which is the same on every call, so indexOf and
// removeAll can match list entries by pointer.
template <class T> const QMetaObject* mo()
{
    return &T::staticMetaObject;
}

// Registers in list order and passes repeats through; an empty list registers nothing.
void registerAll(const QList<const QMetaObject*>& classes)
{
    for (const QMetaObject* c : classes)
        RegisterClass(c);
}

// Appends each name in order; a name listed twice is appended twice.
void appendAll(const QStringList& names)
{
    for (const QString& name : names)
        appendScriptLibrary(name);
}
}

// 92 entries whose order matters beyond registration: projectClassList finds TTabSheet and
// TatBasicFormScripter in this list by pointer, and its additions are placed relative to them and
// to the end.
QList<const QMetaObject*> reportClassList()
{
    // TRLImage, TRLPDFFilter, TDBChart and TBlobField are listed twice, as the report unit does.
    return {
        mo<TRLPDFFilter>(),
        mo<TRLPDFFilterDocumentInfo>(),
        mo<TRLCustomPrintFilter>(),
        mo<TRLDBImage>(),
        mo<TRLImage>(),
        mo<TRLReport>(),
        mo<TRLBand>(),
        mo<TRLDetailGrid>(),
        mo<TRLGroup>(),
        mo<TRLSubDetail>(),
        mo<TRLLabel>(),
        mo<TRLAngleLabel>(),
        mo<TRLDBText>(),
        mo<TRLMemo>(),
        mo<TRLDBMemo>(),
        mo<TRLRichText>(),
        mo<TRLDBRichText>(),
        mo<TRLImage>(),
        mo<TRLSystemInfo>(),
        mo<TRLDraw>(),
        mo<TRLPanel>(),
        mo<TRLDBResult>(),
        mo<TRLBarcode>(),
        mo<TRLPDFFilter>(),
        mo<TRLHTMLFilter>(),
        mo<TRLRichFilter>(),
        mo<TRLDraftFilter>(),
        mo<TRLDBBarcode>(),
        mo<TRLExpressionParser>(),
        mo<TZUpdateSQL>(),
        mo<TZAbstractTable>(),
        mo<TZAbstractDataset>(),
        mo<TZReadOnlyQuery>(),
        mo<TOpenDialog>(),
        mo<TSaveDialog>(),
        mo<TChart>(),
        mo<TDBChart>(),
        mo<TZTable>(),
        mo<TDataSource>(),
        mo<TZQuery>(),
        mo<TZConnection>(),
        mo<TDBNavigator>(),
        mo<TClientDataSet>(),
        mo<TDBText>(),
        mo<TDBEdit>(),
        mo<TDBMemo>(),
        mo<TDBImage>(),
        mo<TDBListBox>(),
        mo<TDBComboBox>(),
        mo<TDBCheckBox>(),
        mo<TDBRadioGroup>(),
        mo<TDBLookupListBox>(),
        mo<TDBLookupComboBox>(),
        mo<TDBRichEdit>(),
        mo<TDBGrid>(),
        mo<TDBChart>(),
        mo<TStatusBar>(),
        mo<TIntegerField>(),
        mo<TSmallintField>(),
        mo<TFloatField>(),
        mo<TWordField>(),
        mo<TBooleanField>(),
        mo<TCurrencyField>(),
        mo<TBCDField>(),
        mo<TDateField>(),
        mo<TTimeField>(),
        mo<TDateTimeField>(),
        mo<TBytesField>(),
        mo<TVarBytesField>(),
        mo<TAutoIncField>(),
        mo<TBlobField>(),
        mo<TMemoField>(),
        mo<TGraphicField>(),
        mo<TBlobField>(),
        mo<TWideStringField>(),
        mo<TLargeintField>(),
        mo<TArrayField>(),
        mo<TStringField>(),
        mo<TPageControl>(),
        mo<TUpDown>(),
        mo<TDateTimePicker>(),
        mo<TMonthCalendar>(),
        mo<TMaskEdit>(),
        mo<TCheckListBox>(),
        mo<TBotaoActivePage>(),
        mo<TTabSheet>(),
        mo<TZStoredProc>(),
        mo<TatPascalScripter>(),
        mo<TatScriptDebugger>(),
        mo<TatPascalFormScripter>(),
        mo<TatBasicFormScripter>(),
        mo<TVxCSV>(),
    };
}

// Example of the derivation: TTabSheet is entry 86 of 92, so TCommonDialog becomes entry 87, ahead
// of TZStoredProc. Removing TatBasicFormScripter brings the count back to 92, and the three search
// dialog classes make 95.
QList<const QMetaObject*> projectClassList()
{
    // A copy to change; the edits below leave what reportClassList returns untouched.
    QList<const QMetaObject*> list = reportClassList();
    // The main window's repetition adds TCommonDialog after TTabSheet and leaves out
    // TatBasicFormScripter (already registered, so a report holding one still opens).
    list.insert(list.indexOf(mo<TTabSheet>()) + 1, mo<TCommonDialog>());
    // removeAll takes out every occurrence; the report list holds TatBasicFormScripter once, so
    // exactly one entry goes.
    list.removeAll(mo<TatBasicFormScripter>());
    // Appended after TVxCSV at the very end, so no report class moves.
    list += {mo<TXurSearchDialog>(), mo<TXurSearchDialogZeos>(), mo<TXurSearchDialogDefaults>()};
    return list;
}

// Classes the design surface can insert, in the groups the comments below mark. TMaskEdit,
// TOpenDialog and TSaveDialog are also in reportClassList, which registers them again.
QList<const QMetaObject*> designerControlClassList()
{
    return {
        // Standard controls.
        mo<TLabel>(),
        mo<TEdit>(),
        mo<TMemo>(),
        mo<TButton>(),
        mo<TCheckBox>(),
        mo<TRadioButton>(),
        mo<TListBox>(),
        mo<TComboBox>(),
        mo<TScrollBar>(),
        mo<TGroupBox>(),
        mo<TRadioGroup>(),
        mo<TPanel>(),
        // Additional controls.
        mo<TBitBtn>(),
        mo<TSpeedButton>(),
        mo<TTabSet>(),
        mo<TNotebook>(),
        mo<TMaskEdit>(),
        mo<TOutline>(),
        mo<TStringGrid>(),
        mo<TDrawGrid>(),
        mo<TImage>(),
        mo<TShape>(),
        mo<TBevel>(),
        mo<THeader>(),
        mo<TScrollBox>(),
        // Dialogs.
        mo<TOpenDialog>(),
        mo<TSaveDialog>(),
        mo<TFontDialog>(),
        mo<TColorDialog>(),
        mo<TPrintDialog>(),
        mo<TPrinterSetupDialog>(),
        mo<TFindDialog>(),
        mo<TReplaceDialog>(),
        // System components.
        mo<TTimer>(),
        mo<TPaintBox>(),
        mo<TFileListBox>(),
        mo<TDirectoryListBox>(),
        mo<TDriveComboBox>(),
        mo<TFilterComboBox>(),
        mo<TMediaPlayer>(),
    };
}

// The 58 names keep their repeats because every append is listed: AppEvnts, System, DBClient,
// RLParser and Classes appear twice each. "Classes" is also the last entry. projectLibraryList
// relies on that last entry and on "UAceitaCodigo" being present.
QStringList reportLibraryList()
{
    return {
        "DB",
        "RLReport",
        "ZAbstractRODataset",
        "UErro",
        "UPergunta",
        "UInformacao",
        "Forms",
        "AppEvnts",
        "ComStrs",
        "DateUtils",
        "AppEvnts",
        "DBCGrids",
        "DBCtrls",
        "Grids",
        "Buttons",
        "Printers",
        "VarUtils",
        "DBClient",
        "MidConst",
        "Midas",
        "ShellAPI",
        "SysUtils",
        "DBGrids",
        "Dialogs",
        "Controls",
        "Windows",
        "System",
        "UAceitaNumero",
        "UAceitaNomeDescricao",
        "UAceitaDocumento",
        "UAceitaData",
        "UAceitaCodigo",
        "UAceitaNumeroLote",
        "Mapi",
        "System",
        "Tabs",
        "DBClient",
        "RLParser",
        "cDateTime",
        "Variants",
        "VxCSV",
        "RLUtils",
        "RLFeedBack",
        "RLFilters",
        "RLFindDialog",
        "RLMetaFile",
        "RLParser",
        "RLPreview",
        "RLPreviewForm",
        "RLPrintDialog",
        "RLPrinters",
        "RLSaveDialog",
        "RLTypes",
        "Outline",
        "Graphics",
        "Classes",
        "ExtCtrls",
        "Classes",
    };
}

QStringList projectLibraryList()
{
    // The report libraries without their last repeated "Classes", with the two libraries of
    // amounts in words after "UAceitaCodigo", then the project's further libraries.
    QStringList list = reportLibraryList();
    // Drops only the final "Classes"; the earlier one stays, so the project list holds it once.
    list.removeLast();
    // indexOf finds "UAceitaCodigo" at zero-based position 31, so "UExtensos" becomes entry 32,
    // just before "UAceitaNumeroLote". If the name were absent, indexOf would give -1 and the
    // insert would go to the front.
    list.insert(list.indexOf(QStringLiteral("UAceitaCodigo")) + 1, QStringLiteral("UExtensos"));
    // Looked up by the name just inserted, so "UFormataExtenso" lands right after "UExtensos".
    list.insert(list.indexOf(QStringLiteral("UExtensos")) + 1, QStringLiteral("UFormataExtenso"));
    // These 21 names bring the list to 80. Variants, SysUtils, Graphics, Midas and ShellAPI repeat
    // earlier entries, and WideStrUtils appears twice within this block; all of them are appended
    // again.
    list += {"ZAbstractDataset", "Variants",     "SysUtils", "Graphics",     "msxml",   "Midas",    "WinSock",
             "Registry",         "ShellAPI",     "Types",    "WideStrUtils", "Clipbrd", "Menus",    "Messages",
             "IniFiles",         "WideStrUtils", "ADODB",    "ADOConst",     "ADOInt",  "FileCtrl", "tbSys"};
    // The search dialog's libraries and the chart libraries.
    list += {"uXurSearchDialogZeos", "uXurSearchDialog", "Series", "DBChart", "Chart", "Series", "TeEngine"};
    // 87 names; "DBChart" sits at zero-based position 83, which registerProjectClasses uses to
    // split the list for the chart theme.
    return list;
}

// Classes only; no libraries are appended here.
void registerDesignerControlClasses()
{
    registerAll(designerControlClassList());
}

void registerReportClasses()
{
    registerAll(reportClassList());
    appendAll(reportLibraryList());
}

// Every class here is already in reportClassList, which registerReportClasses has registered by
// the time this runs from registerAllClasses.
void registerPropertyEditorClasses()
{
    registerAll({mo<TatPascalScripter>(), mo<TZUpdateSQL>(), mo<TZAbstractTable>(), mo<TZAbstractDataset>(),
                 mo<TZTable>(), mo<TDataSource>(), mo<TZQuery>(), mo<TZConnection>(), mo<TZReadOnlyQuery>()});
}

void registerProjectClasses()
{
    // Re-registers all the report classes except TatBasicFormScripter, which changes nothing for
    // them, and adds TCommonDialog and the three search dialog classes.
    registerAll(projectClassList());
    // The palette places the texts component and the preview area too; registered here so that
    // a placement finds its class and a report holding one can be read back.
    RegisterClass(mo<TXurSearchDialogInternational>());
    RegisterClass(mo<TRLPreview>());
    const QStringList libraries = projectLibraryList();
    // The chart theme is added between "DBChart" and "Chart", as the chart libraries expect it.
    const int themeAt = int(libraries.lastIndexOf(QStringLiteral("DBChart"))) + 1;
    // Example: with 87 names and "DBChart" at zero-based 83, themeAt is 84. The first 84 names are
    // appended, then the theme, then "Chart", "Series" and "TeEngine". Without "DBChart",
    // lastIndexOf would give -1 and the theme would come first.
    appendAll(libraries.mid(0, themeAt));
    registerChartTheme(QStringLiteral("TExcelTheme"));
    appendAll(libraries.mid(themeAt));
}

// The order of these calls is the order in which each engine's libraries are listed, since appends
// are never merged.
void registerAllClasses()
{
    // The program's own units register their libraries first, marked for `uses`; the lists below
    // add them again unmarked, so every engine loads them by default.
    registerSystemScriptLibraries();
    // Report components prepare, preview, print and export through the engine.
    registerReportEngine();
    // The project's registrations must stay last: they repeat and extend what the report
    // registrations put in.
    registerDesignerControlClasses();
    registerReportClasses();
    registerPropertyEditorClasses();
    registerProjectClasses();
}
